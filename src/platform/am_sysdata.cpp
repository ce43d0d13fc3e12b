/*
 * Defines where each system record's two copies live and fills records with factory defaults.
 * Every descriptor pair but one lies in the motherboard EEPROM; the backup pair lies in the
 * baseboard SRAM. Each pair's size equals the struct size the header asserts. Each init function
 * returns at once on null, then zero-fills the record and sets m_Crc to the placeholder before it
 * writes its own defaults.
 */
#include "platform/am_sysdata.h"

#include <arpa/inet.h>

#include <cstring>

namespace {

AM_BACKUP_RECORD eeprom(Uint32 address, Uint32 size)
{
    // Every EEPROM pair puts its second copy 0x200 above the first; for example, Eth0 sits at
    // 0x0B0 and at 0x2B0.
    return {&amBackupDevInfo_MbEeprom, address, size, 1, 0, {0}};
}

template <class T>
void clear(T* record)
{
    std::memset(record, 0, sizeof *record);
    record->m_Crc = AM_SYSDATA_CRC_PLACEHOLDER;
}

Uint32 ip(Uint8 a, Uint8 b, Uint8 c, Uint8 d)
{
    // Builds the dotted address high byte first, then converts it to network byte order: ip(10, 0,
    // 0, 1) is 0x0A000001 before htonl.
    return htonl((Uint32(a) << 24) | (Uint32(b) << 16) | (Uint32(c) << 8) | d);
}

}  // namespace

const AM_BACKUP_RECORD amSysDataRecord_Static[2] = {eeprom(0x000, 0x20), eeprom(0x200, 0x20)};
const AM_BACKUP_RECORD amSysDataRecord_NetworkType[2] = {eeprom(0x0A0, 0x10), eeprom(0x2A0, 0x10)};
const AM_BACKUP_RECORD amSysDataRecord_Eth0[2] = {eeprom(0x0B0, 0x20), eeprom(0x2B0, 0x20)};
const AM_BACKUP_RECORD amSysDataRecord_Eth1[2] = {eeprom(0x0D0, 0x20), eeprom(0x2D0, 0x20)};
const AM_BACKUP_RECORD amSysDataRecord_Credit[2] = {eeprom(0x100, 0x40), eeprom(0x300, 0x40)};
const AM_BACKUP_RECORD amSysDataRecord_BootIdCrc[2] = {eeprom(0x140, 0x30), eeprom(0x340, 0x30)};
const AM_BACKUP_RECORD amSysDataRecord_Backup[2] = {
    {&amBackupDevInfo_BbBuSram, 0x4000, 0x60, 1, 0, {0}},
    {&amBackupDevInfo_BbBuSram, 0x4080, 0x60, 1, 0, {0}},
};

void amSysData_InitStatic(AM_SYSDATA_STATIC* record)
{
    if (record == nullptr) return;
    clear(record);
    // Placeholder until the factory writes the cabinet's own id.
    std::memcpy(record->m_strSerialId, "AAAA-01A00000000", 17);
}

void amSysData_InitNetworkType(AM_SYSDATA_NETWORK_TYPE* record)
{
    if (record == nullptr) return;
    clear(record);
}

void amSysData_InitNetwork(AM_SYSDATA_NETWORK* record)
{
    if (record == nullptr) return;
    clear(record);
    record->m_Flag = 1;
}

void amSysData_InitNetwork0(AM_SYSDATA_NETWORK* record)
{
    if (record == nullptr) return;
    // Network0 and Network1 build on the common init, so they also carry flag 1 and leave gateway
    // and both DNS words zero.
    amSysData_InitNetwork(record);
    record->m_IpAddress = ip(10, 0, 0, 1);
    record->m_SubnetMask = ip(255, 255, 255, 0);
}

void amSysData_InitNetwork1(AM_SYSDATA_NETWORK* record)
{
    if (record == nullptr) return;
    amSysData_InitNetwork(record);
    record->m_IpAddress = ip(10, 0, 0, 2);
    record->m_SubnetMask = ip(255, 255, 255, 0);
}

void amSysData_InitCredit(AM_SYSDATA_CREDIT* record)
{
    if (record == nullptr) return;
    clear(record);
    AM_CREDIT_CONFIG& c = record->m_Config;
    c.MaxCredit = 99;
    c.MaxService = 9;
    c.Players = 4;
    c.ChuteType = 0;
    c.ServiceType = 1;
    c.Rsv05 = 0;
    c.Preset = 1;
    c.Operation = 0;
    c.CoinRate[0] = c.CoinRate[1] = 1;
    c.BonusAdder = 0;
    c.CreditRate = 1;
    for (Uint8& cost : c.Cost) cost = 1;
}

void amSysData_InitBackup(AM_SYSDATA_BACKUP* record)
{
    if (record == nullptr) return;
    clear(record);
    for (AM_CREDIT_PLAYER& p : record->m_CreditData.Player) {
        p.Base = 1;
    }
}

void amSysData_InitBootIdCrc(AM_SYSDATA_BOOTID_CRC* record)
{
    if (record == nullptr) return;
    clear(record);
}
