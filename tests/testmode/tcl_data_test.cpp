/*
 * Checks how TCL_OS_INFO::Load builds its OS snapshot from kernel files written under the
 * fixture's m_dir, and how TCL_DATA's wrappers set and clear their static m_this pointers. Put
 * writes each fake file. PutCabinet lays down a cabinet with no second disk. Each test then adds
 * or damages files, calls Load and reads the fields of m_OsSetting.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/arcade/tcl_data.h"
#include "support/test_support.h"

namespace {

class TestModeData : public testsupport::RootedTest {
protected:
    void Put(const std::string& rel, const std::string& text)
    {
        // m_dir is joined with the relative path and turned into a string, so nested paths such as
        // proc/sys/kernel work once their folders exist.
        const std::string path = m_dir / rel;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // Binary mode keeps each newline exactly as given. The temporary stream flushes and closes
        // at the end of the statement, so the file is complete before Load reads it.
        std::ofstream(path, std::ios::binary) << text;
    }
    // A cabinet's kernel files without a second disk: a 2.4 kernel's PCI
    // list and an audio function from a maker that is not the preferred one.
    void PutCabinet()
    {
        Put("proc/sys/kernel/osrelease", "2.6.18-kel\n");
        Put("proc/meminfo", "MemTotal:      1048576 kB\nMemFree:        524288 kB\n");
        Put("proc/pci",
            "PCI devices found:\n"
            "  Bus  0, device   0, function  0:\n"
            "    Host bridge: Intel Corporation 82865G (rev 2).\n"
            "  Bus  1, device   0, function  0:\n"
            "    VGA compatible controller: nVidia Corporation GeForce FX 5700 (rev 161).\n");
        Put("sys/bus/pci/devices/0000:00:1f.5/class", "0x040100\n");
        Put("sys/bus/pci/devices/0000:00:1f.5/vendor", "0x8086\n");
        Put("sys/bus/pci/devices/0000:00:1f.5/device", "0x24d5\n");
    }
};

}  // namespace

TEST_F(TestModeData, SnapshotWithoutASecondDiskStopsAtTheStorageStep)
{
    PutCabinet();
    TCL_OS_INFO info;
    // Load returns 0 because no second disk is found.
    EXPECT_EQ(info.Load(), 0);
    const TCL_OS_SETTING& s = info.m_OsSetting;
    EXPECT_STREQ(s.m_strKernel, "2.6.18-kel");
    // 1048576 kB of MemTotal is 1024 MB.
    EXPECT_EQ(s.m_MemorySize, 1024u);
    EXPECT_STREQ(s.m_strVideoModel, "GeForce");
    // The preferred maker's reply is empty, so any audio function answers.
    EXPECT_STREQ(s.m_strSoundModel, "8086:24d5");
    EXPECT_EQ(s.m_StorageSize, 0u);
    EXPECT_STREQ(s.m_strStorageModel, "");
}

TEST_F(TestModeData, SnapshotReadsTheDiskFromEitherSource)
{
    PutCabinet();
    Put("sys/bus/pci/devices/0000:02:01.0/class", "0x040100\n");
    Put("sys/bus/pci/devices/0000:02:01.0/vendor", "0x1102\n");
    Put("sys/bus/pci/devices/0000:02:01.0/device", "0x0007\n");
    Put("sys/block/sdb/size", "8388608\n");
    Put("sys/block/sdb/device/model", "SYSFS DISK\n");
    TCL_OS_INFO info;
    // With a second disk found, Load returns 1.
    EXPECT_EQ(info.Load(), 1);
    EXPECT_STREQ(info.m_OsSetting.m_strSoundModel, "1102:0007");
    // The sysfs size counts 512-byte sectors: 8388608 × 512 bytes is 4096 MB.
    EXPECT_EQ(info.m_OsSetting.m_StorageSize, 4096u);
    EXPECT_STREQ(info.m_OsSetting.m_strStorageModel, "SYSFS DISK");
    // The old kernel's files win over sysfs.
    Put("proc/ide/hdb/capacity", "40021632\n");
    Put("proc/ide/hdb/model", "IDE DISK\n");
    EXPECT_EQ(info.Load(), 1);
    // The IDE capacity is also in sectors: 40021632 / 2048 is 19541.8, kept as 19541.
    EXPECT_EQ(info.m_OsSetting.m_StorageSize, 19541u);
    EXPECT_STREQ(info.m_OsSetting.m_strStorageModel, "IDE DISK");
}

TEST_F(TestModeData, DamagedKernelFilesEndTheSnapshotWithoutHarm)
{
    struct Case {
        const char* file;
        std::string text;
        const char* kernel;  // what the kernel field holds afterwards
        const char* video;
    };
    const Case cases[] = {
        // An empty or overlong release is cut, and the snapshot goes on.
        {"proc/sys/kernel/osrelease", "", "", "GeForce"},
        {"proc/sys/kernel/osrelease", std::string(40, 'k'), "kkkkkkkkkkkkkkk", "GeForce"},
        {"proc/meminfo", "MemFree: 12 kB\n", "2.6.18-kel", ""},
        {"proc/meminfo", "MemTotal: 99999999999 kB\n", "2.6.18-kel", ""},
        {"proc/pci", "  Bus  1, device   0, function  0:", "2.6.18-kel", ""},
    };
    for (const Case& c : cases) {
        PutCabinet();
        Put(c.file, c.text);
        TCL_OS_INFO info;
        // The file and text are printed only when a case fails, to name which case it was.
        EXPECT_EQ(info.Load(), 0) << c.file << " " << c.text;
        EXPECT_STREQ(info.m_OsSetting.m_strKernel, c.kernel);
        EXPECT_STREQ(info.m_OsSetting.m_strVideoModel, c.video);
    }
}

TEST_F(TestModeData, WrappersRegisterThemselves)
{
    PutCabinet();
    {
        TCL_DATA data;
        EXPECT_EQ(TCL_DATA::m_this, &data);
        EXPECT_EQ(TCL_OS_INFO::m_this, &data.m_OsInfo);
        EXPECT_EQ(TCL_JVS_CONTEXT::m_this, &data.m_JvsContext);
        EXPECT_EQ(data.m_JvsContext.m_NodeCount, 0);
        EXPECT_EQ(data.m_OsInfo.m_OsSetting.m_MemorySize, 1024u);
        // Without images the wrappers have nothing to read or write.
        EXPECT_EQ(data.m_BackupInfo.Load(), -1);
        EXPECT_EQ(data.m_CreditConfig.Save(), -1);
    }
    // Destruction at the end of the block resets both pointers to null.
    EXPECT_EQ(TCL_DATA::m_this, nullptr);
    EXPECT_EQ(TCL_OS_INFO::m_this, nullptr);
}
