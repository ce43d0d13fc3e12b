#pragma once

#include "platform/am_type.h"

// Fixed-size records in the cabinet's non-volatile memories (the motherboard
// EEPROM and the baseboard's backup SRAM), each kept twice and protected by a
// CRC-32 and optionally an 8-byte id.

struct AM_BACKUP_DEVICE {
    Uint32 m_Size;
    Uint32 m_Align;
    int (*m_pfRead)(Uint32 address, void* buffer, Uint32 size);
    int (*m_pfWrite)(const void* buffer, Uint32 address, Uint32 size);
    int (*m_pfCopy)(Uint32 src, Uint32 dst, Uint32 size);
};

struct AM_BACKUP_RECORD {
    const AM_BACKUP_DEVICE* m_pDevInfo;
    Uint32 m_StartAdr;
    Uint32 m_Size;
    Bool m_bCrc;
    Bool m_bUniqId;
    char m_strUniqId[8];
};

enum {
    AM_BACKUP_ERR_ARGUMENT = -11,
    AM_BACKUP_ERR_SRAM = -12,
    AM_BACKUP_ERR_ADDRESS = -13,
    AM_BACKUP_ERR_CRC = -14,
    AM_BACKUP_ERR_ID = -15,
    AM_BACKUP_ERR_NO_FUNCTION = -16,
};

extern const AM_BACKUP_DEVICE amBackupDevInfo_MbEeprom;
extern const AM_BACKUP_DEVICE amBackupDevInfo_BbBuSram;
extern const AM_BACKUP_DEVICE amBackupDevInfo_BbBuSram_2M;
extern const AM_BACKUP_DEVICE amBackupDevInfo_BbEeprom;

int amBackupWrapper_BbBuSramRead(Uint32 address, void* buffer, Uint32 size);
int amBackupWrapper_BbBuSramWrite(const void* buffer, Uint32 address, Uint32 size);

int amBackupInit();
int amBackupExit();
Bool amBackupIsValidAddress(const AM_BACKUP_DEVICE* device, Uint32 address, Uint32 size);
int amBackupRead(const AM_BACKUP_DEVICE* device, Uint32 address, void* buffer, Uint32 size);
int amBackupWrite(const AM_BACKUP_DEVICE* device, const void* buffer, Uint32 address, Uint32 size);
int amBackupRecordCheckValid(const AM_BACKUP_RECORD* record, const void* buffer);
int amBackupRecordValidate(const AM_BACKUP_RECORD* record, void* buffer);
int amBackupRecordRead(const AM_BACKUP_RECORD* record, void* buffer);
int amBackupRecordWrite(void* buffer, const AM_BACKUP_RECORD* record);
// records points at the first of two descriptors: the first copy, then the second.
int amBackupRecordReadDup(const AM_BACKUP_RECORD* records, void* buffer);
int amBackupRecordWriteDup(void* buffer, const AM_BACKUP_RECORD* records);

extern int amBackupDebugLevel;
