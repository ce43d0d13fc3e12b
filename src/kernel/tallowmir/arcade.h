#pragma once

// Xlib defines Bool and Status as macros; the platform library uses both names.
#pragma push_macro("Bool")
#pragma push_macro("Status")
#undef Bool
#undef Status

#include "platform/amCredit.h"
#include "platform/amLib.h"
#include "platform/am_jvs.h"
#include "platform/am_sysdata.h"

// The arcade I/O layer between the game and the platform library: bring-up,
// the JVS boards, the system records and credits, and one request/acknowledge
// pair per board every service tick.

// One switch byte with its edges.
struct DIGITALSW {
    Uint8 Now;
    Uint8 Old;
    Uint8 On;   // went 0 -> 1 in this update
    Uint8 Off;  // went 1 -> 0 in this update
};

struct JVS_ANALOG {
    Uint16 Now;  // first byte high
    Uint16 Old;
    Sint16 Delta;
};

struct JVS_NODE {
    Uint8 Address;  // 0: free record
    AM_JVS_NODE_INFO NodeInfo;
    DIGITALSW System;        // bit 7: test switch
    DIGITALSW Digital[2][8];  // players 0 and 1
    JVS_ANALOG Analog[8];
    Bool bRequested;
    AM_LIB_TIME ReqTime;
    AM_JVSP_REQUEST Req;
    AM_JVSP_ACK Ack;
};

enum { ARCADE_JVS_ERROR_TABLE = 600 };

struct ARCADE_CONTEXT {
    Int m_amLibInit;
    Bool m_bBasebdAvailable;
    Int m_amDipswInit;
    Uint8 m_DipswData;
    DIGITALSW m_PushswData;
    Int m_amHmInit;
    Int m_amEepromInit;
    Int m_amJvsInit;
    Int m_JvsNodeCount;
    JVS_NODE m_JvsNode[AM_JVS_MAX_NODES];
    Int m_JvsErrorCount;
    Int m_JvsErrorTablePos;
    Int m_JvsErrorTable[ARCADE_JVS_ERROR_TABLE];
    Int m_amCreditInit;
    AM_CREDIT_NODE m_JvsPrimary;
    AM_CREDIT_NODE m_JvsSecondary;
    Int m_amBackupInit;
    AM_SYSDATA_STATIC m_Static;
    AM_SYSDATA_NETWORK_TYPE m_NetworkType;
    AM_SYSDATA_NETWORK m_Eth0;
    AM_SYSDATA_NETWORK m_Eth1;
    AM_SYSDATA_BACKUP m_Backup;
    AM_SYSDATA_CREDIT m_Credit;
    AM_SYSDATA_BOOTID_CRC m_BootIdCrc;
    Bool m_bBackupModified;
    Bool m_bEepromModified;
    Bool m_bTestMode;
};

// The lamp outputs sent to every polled board each tick. GeneralOutput0:
// 0x80 start lamp, 0x40 seat lamp, 0x20 left driver lamp, 0x10 boost lamp,
// 0x08 view change lamp, 0x04 right driver lamp, 0x02 boost lock, 0x01 unused.
// GeneralOutput1: 0x80 set while the seat may move.
typedef Uint8 tdGOut0;
typedef Uint8 tdGOut1;
enum : Uint8 {
    GOUT0_BIT_START_LAMP = 0x80,
    GOUT0_BIT_SEAT_LAMP = 0x40,
    GOUT0_BIT_VIEW_LAMP = 0x08,
};
extern tdGOut0 GeneralOutput0;
extern tdGOut1 GeneralOutput1;

extern ARCADE_CONTEXT ArcadeContext;

int ArcadeInit(Uint8 test_mode);
void ArcadeServer();
void ArcadeIdle();
void ArcadeIdle2();
bool ArcadeIsJvsError(const ARCADE_CONTEXT* context);
void ArcadeExit();
int ArcadeResetBackup();
// The platform record cleared and written: 0, or the write's error.
int ArcadeBackupInit();

#pragma pop_macro("Status")
#pragma pop_macro("Bool")
