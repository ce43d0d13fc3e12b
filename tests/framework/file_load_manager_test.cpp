#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "datawriter/demo_tree.h"
#include "kernel/file_load_manager.h"
#include "support/test_support.h"

namespace {

using FLM = clFileLoadManager;

class FrameworkFileLoadManager : public ::testing::Test {
protected:
    std::string write(const std::string& name, const std::string& bytes)
    {
        std::string error;
        EXPECT_TRUE(demodata::writeFile(m_dir / name, bytes, &error)) << error;
        return m_dir / name;
    }
    // Polls once per "frame" as the preloading sequence does; bounded.
    static bool loadAll(FLM& m)
    {
        m.load();
        for (int frame = 0; frame < 5000; ++frame) {
            if (!m.wait()) {
                m.stop();
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    testsupport::TempDir m_dir;
    testsupport::FakeClock m_clock;
};

TEST_F(FrameworkFileLoadManager, PreloadsFilesAndHandsOutTheirBytes)
{
    FLM m(16, m_clock);
    std::string a = write("a.bin", std::string("alpha\0bytes", 11));
    std::string b = write("b.bin", "");
    std::string missing = m_dir / "missing.bin";
    EXPECT_EQ(m.entry(a.c_str()), FLM::ENTRY_REQUEST);
    EXPECT_EQ(m.entry(b.c_str()), FLM::ENTRY_REQUEST);
    EXPECT_EQ(m.entry(missing.c_str()), FLM::ENTRY_REQUEST);
    EXPECT_EQ(m.getRemainMember(), 0);

    ASSERT_TRUE(loadAll(m)) << "the loader never finished";
    EXPECT_EQ(m.getRemainMember(), 0);
    char* data = nullptr;
    int size = -1;
    ASSERT_TRUE(m.getFileData(a.c_str(), &data, &size));
    EXPECT_EQ(std::string(data, static_cast<size_t>(size)), std::string("alpha\0bytes", 11));
    ASSERT_TRUE(m.getFileData(b.c_str(), &data, &size));
    EXPECT_EQ(size, 0);

    // A missing file ends in the error state after one attempt.
    EXPECT_EQ(m.getStatus(missing.c_str()), FLM::ENTRY_ERROR_CANT_FIND);
    EXPECT_FALSE(m.getFileData(missing.c_str(), &data, &size));
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(m.getStatus((m_dir / "never.bin").c_str()), FLM::ENTRY_ERROR_CANT_FIND);

    // Once it exists, registering it again tries again, in the same entry.
    write("missing.bin", "late");
    EXPECT_EQ(m.entry(missing.c_str()), FLM::ENTRY_REQUEST);
    ASSERT_TRUE(loadAll(m));
    ASSERT_TRUE(m.getFileData(missing.c_str(), &data, &size));
    EXPECT_EQ(std::string(data, static_cast<size_t>(size)), "late");
}

TEST_F(FrameworkFileLoadManager, RecordsTheBytesActuallyRead)
{
    FLM m(4, m_clock);
    std::string f = write("shrinks.bin", "0123456789");
    EXPECT_EQ(m.entry(f.c_str()), FLM::ENTRY_REQUEST);
    write("shrinks.bin", "0123");
    ASSERT_TRUE(loadAll(m));
    char* data = nullptr;
    int size = 0;
    ASSERT_TRUE(m.getFileData(f.c_str(), &data, &size));
    EXPECT_EQ(std::string(data, static_cast<size_t>(size)), "0123");
}

TEST_F(FrameworkFileLoadManager, RegistrationLimits)
{
    FLM m(FLM::ENTRY_MAX, m_clock);
    std::string p256 = "/" + std::string(255, 'p');
    std::string p257 = "/" + std::string(256, 'p');
    EXPECT_EQ(m.entry(p256.c_str()), FLM::ENTRY_REQUEST);
    EXPECT_EQ(m.entry(p257.c_str()), FLM::ENTRY_ERROR_FILE_NAME_SIZE_OVER);
    EXPECT_EQ(m.entry(p256.c_str()), FLM::ENTRY_REQUEST);  // no second entry

    // "ab" and "ba" share a bucket; both are found.
    std::string ab = m_dir / "ab";
    std::string ba = m_dir / "ba";
    EXPECT_EQ(m.entry(ab.c_str()), FLM::ENTRY_REQUEST);
    EXPECT_EQ(m.entry(ba.c_str()), FLM::ENTRY_REQUEST);
    EXPECT_EQ(m.getStatus(ab.c_str()), FLM::ENTRY_REQUEST);
    EXPECT_EQ(m.getStatus(ba.c_str()), FLM::ENTRY_REQUEST);

    for (int i = 3; i < FLM::ENTRY_MAX; ++i) {
        ASSERT_EQ(m.entry(("/none/" + std::to_string(i)).c_str()), FLM::ENTRY_REQUEST) << i;
    }
    EXPECT_EQ(m.entry("/none/one-more"), FLM::ENTRY_ERROR_EMPTY);
    EXPECT_EQ(m.entry(ab.c_str()), FLM::ENTRY_REQUEST);  // registered paths still answer

    m.releaseAll();
    EXPECT_EQ(m.getStatus(p256.c_str()), FLM::ENTRY_ERROR_CANT_FIND);
    EXPECT_EQ(m.getStatus(ab.c_str()), FLM::ENTRY_ERROR_CANT_FIND);
    EXPECT_EQ(m.getStatus("/none/7"), FLM::ENTRY_ERROR_CANT_FIND);
    for (int i = 0; i < FLM::ENTRY_MAX; ++i) {
        ASSERT_EQ(m.entry(("/again/" + std::to_string(i)).c_str()), FLM::ENTRY_REQUEST) << i;
    }
    EXPECT_EQ(m.entry("/again/one-more"), FLM::ENTRY_ERROR_EMPTY);
}

TEST_F(FrameworkFileLoadManager, LoadWithNothingToReadChangesNothing)
{
    FLM m(4, m_clock);
    EXPECT_EQ(m.load(), FLM::REQUEST_LOAD_NO_ENTRY);
    EXPECT_FALSE(m.wait());
    EXPECT_EQ(m.getRemainMember(), 0);

    std::string f = write("x.bin", "x");
    m.entry(f.c_str());
    ASSERT_TRUE(loadAll(m));
    // Everything registered is already live: a second load has nothing to wait for.
    EXPECT_EQ(m.load(), FLM::REQUEST_LOAD_NO_ENTRY);
    EXPECT_FALSE(m.wait());
    EXPECT_EQ(m.getStatus(f.c_str()), FLM::ENTRY_LIVE);

    m.release(f.c_str());
    EXPECT_EQ(m.getStatus(f.c_str()), FLM::ENTRY_ERROR_CANT_FIND);
}

TEST_F(FrameworkFileLoadManager, ReleasingDuringALoadIsSafe)
{
    FLM m(256, m_clock);
    std::string big(64 * 1024, 'b');
    for (int i = 0; i < 200; ++i) {
        m.entry(write("f" + std::to_string(i), big).c_str());
    }
    m.load();
    m.releaseAll();
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(m.getStatus((m_dir / ("f" + std::to_string(i))).c_str()), FLM::ENTRY_ERROR_CANT_FIND);
    }
    // The manager is usable afterwards.
    std::string f = write("after.bin", "after");
    m.entry(f.c_str());
    ASSERT_TRUE(loadAll(m));
    EXPECT_EQ(m.getStatus(f.c_str()), FLM::ENTRY_LIVE);
}

}  // namespace
