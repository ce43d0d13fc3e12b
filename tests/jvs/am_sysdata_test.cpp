// System records: their defaults, and where each field sits in the stored bytes.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <cstddef>
#include <cstring>

#include "platform/am_sysdata.h"

TEST(JvsSysData, StoredFieldOffsets)
{
    // These offsets pin the byte layout of the stored records. Moving a field would change how
    // bytes already written to storage are read back.
    EXPECT_EQ(offsetof(AM_SYSDATA_STATIC, m_ModelType), 13u);
    EXPECT_EQ(offsetof(AM_SYSDATA_STATIC, m_Region), 14u);
    EXPECT_EQ(offsetof(AM_SYSDATA_STATIC, m_strSerialId), 15u);
    EXPECT_EQ(offsetof(AM_SYSDATA_NETWORK_TYPE, m_NetworkType), 12u);
    EXPECT_EQ(offsetof(AM_SYSDATA_NETWORK, m_Flag), 8u);
    EXPECT_EQ(offsetof(AM_SYSDATA_NETWORK, m_SecondaryDns), 28u);
    EXPECT_EQ(offsetof(AM_SYSDATA_CREDIT, m_Config), 32u);
    EXPECT_EQ(offsetof(AM_SYSDATA_BACKUP, m_CreditData), 12u);
    EXPECT_EQ(offsetof(AM_SYSDATA_BACKUP, m_Bookkeeping), 32u);
    EXPECT_EQ(offsetof(AM_SYSDATA_BOOTID_CRC, m_BootIdCrc), 8u);
}

TEST(JvsSysData, Defaults)
{
    AM_SYSDATA_STATIC st;
    // Filling with 0xAB first shows that the init function writes each checked field itself
    // instead of relying on zeroed memory.
    std::memset(&st, 0xAB, sizeof st);
    amSysData_InitStatic(&st);
    EXPECT_EQ(st.m_Crc, 0x5555AAAAu);
    EXPECT_EQ(st.m_Region, 0);
    // The default serial id is a 16-character string with '-' at index 4.
    EXPECT_EQ(std::strlen(st.m_strSerialId), 16u);
    EXPECT_EQ(st.m_strSerialId[4], '-');

    struct Case {
        void (*init)(AM_SYSDATA_NETWORK*);
        const char* address;
        const char* netmask;
    };
    for (const Case& c : {Case{amSysData_InitNetwork, "0.0.0.0", "0.0.0.0"},
                          Case{amSysData_InitNetwork0, "10.0.0.1", "255.255.255.0"},
                          Case{amSysData_InitNetwork1, "10.0.0.2", "255.255.255.0"}}) {
        AM_SYSDATA_NETWORK n;
        std::memset(&n, 0xAB, sizeof n);
        c.init(&n);
        char a[16], m[16];
        inet_ntop(AF_INET, &n.m_IpAddress, a, sizeof a);
        inet_ntop(AF_INET, &n.m_SubnetMask, m, sizeof m);
        EXPECT_STREQ(a, c.address);
        EXPECT_STREQ(m, c.netmask);
        EXPECT_EQ(n.m_Flag, 1u);
        // The OR is 0 only if the gateway and both DNS fields are all 0.
        EXPECT_EQ(n.m_Gateway | n.m_PrimaryDns | n.m_SecondaryDns, 0u);
    }

    AM_SYSDATA_CREDIT cr;
    amSysData_InitCredit(&cr);
    // The first 20 bytes of the default credit configuration are compared byte by byte.
    const Uint8 config[] = {99, 9, 4, 0, 1, 0, 1, 0, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    EXPECT_EQ(std::memcmp(&cr.m_Config, config, sizeof config), 0);

    AM_SYSDATA_BACKUP b;
    std::memset(&b, 0xAB, sizeof b);
    amSysData_InitBackup(&b);
    // Every player gets base 1 and all other counters 0.
    for (const AM_CREDIT_PLAYER& p : b.m_CreditData.Player) {
        EXPECT_EQ(p.Base, 1);
        EXPECT_EQ(p.Credit | p.Remain | p.CoinsInRow | p.ServicesInRow, 0);
    }
    EXPECT_EQ(b.m_Bookkeeping.TotalCoin, 0u);
    // A null pointer is accepted.
    amSysData_InitBackup(nullptr);  // does nothing
}
