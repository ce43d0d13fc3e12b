#pragma once

#include <string>

#include "platform/am_jvs.h"
#include "platform/am_sysdata.h"
#include "platform/arcade/tcl_type.h"

// The platform data the test menus reach: wrappers over the system records in
// backup memory, a snapshot of the operating system's facts, and the JVS
// nodes. Each class's m_this is its last constructed object.

class TCL_STATIC_INFO {
public:
    static TCL_STATIC_INFO* m_this;
    explicit TCL_STATIC_INFO(AM_SYSDATA_STATIC* image = nullptr);
    ~TCL_STATIC_INFO();
    // The platform function's result; -1 without an image.
    Int Load();
    Int Save();
    AM_SYSDATA_STATIC* m_pStaticSetting;
};

class TCL_NETWORK_TYPE {
public:
    static TCL_NETWORK_TYPE* m_this;
    explicit TCL_NETWORK_TYPE(AM_SYSDATA_NETWORK_TYPE* image = nullptr);
    ~TCL_NETWORK_TYPE();
    Int Load();
    Int Save();
    AM_SYSDATA_NETWORK_TYPE* m_pNetworkTypeSetting;
};

// Index 0 is the main interface's record; every other index shares the
// second record.
class TCL_NETWORK_CONFIG {
public:
    explicit TCL_NETWORK_CONFIG(int ix, AM_SYSDATA_NETWORK* image = nullptr);
    void SelectDevice(Int index);
    Int Load();
    Int Save();
    int m_ix;
    const AM_BACKUP_RECORD* m_pDevInfo;
    AM_SYSDATA_NETWORK* m_pNetworkSetting;
};

class TCL_CREDIT_CONFIG {
public:
    static TCL_CREDIT_CONFIG* m_this;
    explicit TCL_CREDIT_CONFIG(AM_SYSDATA_CREDIT* image = nullptr);
    ~TCL_CREDIT_CONFIG();
    Int Load();
    // Brings the backup image up to date from the credit library first.
    Int Save();
    AM_SYSDATA_CREDIT* m_pCreditConfigSetting;
};

class TCL_BACKUP_INFO {
public:
    static TCL_BACKUP_INFO* m_this;
    explicit TCL_BACKUP_INFO(AM_SYSDATA_BACKUP* image = nullptr);
    ~TCL_BACKUP_INFO();
    Int Load();
    Int Save();
    AM_SYSDATA_BACKUP* m_pBackupInfo;
};

struct TCL_OS_SETTING {
    char m_strKernel[16];
    char m_strBootVer[8];
    Uint32 m_MemorySize;   // megabytes
    Uint32 m_StorageSize;  // megabytes
    char m_strStorageModel[64];
    char m_strVideoModel[64];
    char m_strSoundModel[64];
};

// Read from kernel files under the path root; no command is run.
class TCL_OS_INFO {
public:
    static TCL_OS_INFO* m_this;
    TCL_OS_INFO();
    ~TCL_OS_INFO();
    // 0 at the first fact that cannot be read; what came before is kept.
    Bool Load();
    TCL_OS_SETTING m_OsSetting;
};

// The snapshot's readers, on the contents of one file.
// MemTotal of a meminfo text in megabytes; false without the line.
bool TclOsParseMemTotal(const std::string& meminfo, Uint32* megabytes);
// The model word of the device at bus 1, device 0, function 0 in a
// "/proc/pci" text; false without it.
bool TclOsParsePciModel(const std::string& pci, std::string* model);
// A leading decimal number; false without digits or past 32 bits.
bool TclOsParseDecimal(const std::string& text, Uint32* value);

class TCL_SWITCH_DATA {
public:
    static TCL_SWITCH_DATA* m_this;
    TCL_SWITCH_DATA(Uint8* pushsw = nullptr, AM_JVS_NODE_INFO* info = nullptr, AM_JVSP_REQUEST* request = nullptr,
                    AM_JVSP_ACK* ack = nullptr);
    ~TCL_SWITCH_DATA();
    Uint8* m_pPushSwData;
    AM_JVS_NODE_INFO* m_pJvsNodeInfo;
    AM_JVSP_REQUEST* m_pJvsRequest;
    AM_JVSP_ACK* m_pJvsAcknowledge;
};

class TCL_JVS_CONTEXT {
public:
    static TCL_JVS_CONTEXT* m_this;
    TCL_JVS_CONTEXT();
    ~TCL_JVS_CONTEXT();
    Int m_NodeCount;
    AM_JVS_NODE_INFO m_NodeInfo[AM_JVS_MAX_NODES];
    AM_JVSP_REQUEST* m_pJvsRequest[AM_JVS_MAX_NODES];
    AM_JVSP_ACK* m_pJvsAcknowledge[AM_JVS_MAX_NODES];
};

class TCL_BOOT {
public:
    static TCL_BOOT* m_this;
    explicit TCL_BOOT(const void* boot = nullptr);
    ~TCL_BOOT();
    Uint8 m_Boot[64];
};

class TCL_DATA {
public:
    static TCL_DATA* m_this;
    TCL_DATA();
    TCL_DATA(AM_SYSDATA_STATIC* static_info, AM_SYSDATA_NETWORK_TYPE* network_type, AM_SYSDATA_NETWORK* main,
             AM_SYSDATA_NETWORK* extended, AM_SYSDATA_NETWORK* debug, AM_SYSDATA_CREDIT* credit,
             AM_SYSDATA_BACKUP* backup, const void* boot = nullptr);
    ~TCL_DATA();

    TCL_STATIC_INFO m_StaticInfo;
    TCL_OS_INFO m_OsInfo;
    TCL_NETWORK_TYPE m_NetworkType;
    TCL_NETWORK_CONFIG m_NetworkConfigMain;
    TCL_NETWORK_CONFIG m_NetworkConfigExtended;
    TCL_NETWORK_CONFIG m_NetworkConfigDebug;
    TCL_CREDIT_CONFIG m_CreditConfig;
    TCL_BACKUP_INFO m_BackupInfo;
    TCL_SWITCH_DATA m_SwitchData;
    TCL_JVS_CONTEXT m_JvsContext;
    TCL_BOOT m_Boot;
};
