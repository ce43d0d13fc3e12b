/*
 * Declares the byte layouts of the stored system records, the descriptor pairs that locate their
 * copies, and the functions that give them factory defaults. Each struct starts with a 32-bit CRC
 * word. The static_asserts pin every struct size to the size its descriptors read and write.
 */
#pragma once

#include "platform/amBackup.h"
#include "platform/amCredit.h"
#include "platform/am_type.h"

// The system records kept in the motherboard EEPROM and the baseboard SRAM.
// Stored little-endian, each starting with its CRC word.

struct AM_SYSDATA_STATIC {
    Uint32 m_Crc;
    // Rsv04 and the fields like it name the reserved bytes at offset 4, right after the CRC; 4 + 9
    // + 1 + 1 + 17 gives the 32 bytes asserted below.
    Uint8 Rsv04[9];
    Uint8 m_ModelType;
    Uint8 m_Region;
    char m_strSerialId[17];
};

struct AM_SYSDATA_NETWORK_TYPE {
    Uint32 m_Crc;
    Uint8 Rsv04[8];
    Uint32 m_NetworkType;
};

struct AM_SYSDATA_NETWORK {
    Uint32 m_Crc;
    Uint8 Rsv04[4];
    Uint32 m_Flag;
    Uint32 m_IpAddress;  // network byte order
    Uint32 m_SubnetMask;
    Uint32 m_Gateway;
    Uint32 m_PrimaryDns;
    Uint32 m_SecondaryDns;
};

struct AM_SYSDATA_CREDIT {
    Uint32 m_Crc;
    Uint8 Rsv04[28];
    // After 4 CRC bytes and 28 reserved bytes, the assert of 64 leaves exactly 32 bytes for
    // AM_CREDIT_CONFIG.
    AM_CREDIT_CONFIG m_Config;
};

struct AM_SYSDATA_BACKUP {
    Uint32 m_Crc;
    Uint8 Rsv04[8];
    // After 12 bytes of CRC and reserve, the assert of 96 leaves 84 bytes for the credit data and
    // the bookkeeping together.
    AM_CREDIT_DATA m_CreditData;
    AM_CREDIT_BOOKKEEPING m_Bookkeeping;
};

struct AM_SYSDATA_BOOTID_CRC {
    Uint32 m_Crc;
    Uint8 Rsv04[4];
    Uint32 m_BootIdCrc[10];
};

// Changing any field size breaks these asserts, which keeps the structs matched to the record
// sizes in am_sysdata.cpp.
static_assert(sizeof(AM_SYSDATA_STATIC) == 32, "stored record layout");
static_assert(sizeof(AM_SYSDATA_NETWORK_TYPE) == 16, "stored record layout");
static_assert(sizeof(AM_SYSDATA_NETWORK) == 32, "stored record layout");
static_assert(sizeof(AM_SYSDATA_CREDIT) == 64, "stored record layout");
static_assert(sizeof(AM_SYSDATA_BACKUP) == 96, "stored record layout");
static_assert(sizeof(AM_SYSDATA_BOOTID_CRC) == 48, "stored record layout");

// The value that clear() in am_sysdata.cpp writes into m_Crc of each freshly initialised record.
enum : Uint32 { AM_SYSDATA_CRC_PLACEHOLDER = 0x5555AAAA };

// Descriptor pairs: first copy, second copy.
extern const AM_BACKUP_RECORD amSysDataRecord_Static[2];
extern const AM_BACKUP_RECORD amSysDataRecord_NetworkType[2];
extern const AM_BACKUP_RECORD amSysDataRecord_Eth0[2];
extern const AM_BACKUP_RECORD amSysDataRecord_Eth1[2];
extern const AM_BACKUP_RECORD amSysDataRecord_Credit[2];
extern const AM_BACKUP_RECORD amSysDataRecord_BootIdCrc[2];
extern const AM_BACKUP_RECORD amSysDataRecord_Backup[2];

void amSysData_InitStatic(AM_SYSDATA_STATIC* record);
void amSysData_InitNetworkType(AM_SYSDATA_NETWORK_TYPE* record);
void amSysData_InitNetwork(AM_SYSDATA_NETWORK* record);
void amSysData_InitNetwork0(AM_SYSDATA_NETWORK* record);
void amSysData_InitNetwork1(AM_SYSDATA_NETWORK* record);
void amSysData_InitCredit(AM_SYSDATA_CREDIT* record);
void amSysData_InitBackup(AM_SYSDATA_BACKUP* record);
void amSysData_InitBootIdCrc(AM_SYSDATA_BOOTID_CRC* record);
