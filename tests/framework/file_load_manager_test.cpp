/*
 * Tests clFileLoadManager, which keeps files registered by path and reads them in the background.
 * entry registers a path, load starts the reading, and wait is polled until it returns false;
 * getFileData then hands out a file's bytes, while getStatus reports each path's state. The
 * fixture writes files into a temporary folder and supplies the clock, and loadAll follows the
 * polling order the tests rely on. The cases cover binary and empty files, missing paths that are
 * retried, the path length and entry count limits, releasing while reading, and paths that are not
 * regular files, which must neither block nor load.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

#include "datawriter/demo_tree.h"
#include "kernel/file_load_manager.h"
#include "kernel/tallowmir/smptex.h"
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
            // wait returning false ends the load, and only then is stop called; after 5000 polls
            // of at least 1 ms each the helper gives up and returns false, so a stuck loader fails
            // the test.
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
    // An inner NUL byte and the bytes after it must come back, so the data is measured by size,
    // not by a terminator.
    std::string a = write("a.bin", std::string("alpha\0bytes", 11));
    std::string b = write("b.bin", "");
    std::string missing = m_dir / "missing.bin";
    EXPECT_EQ(m.entry(a.c_str()), FLM::ENTRY_REQUEST);
    EXPECT_EQ(m.entry(b.c_str()), FLM::ENTRY_REQUEST);
    EXPECT_EQ(m.entry(missing.c_str()), FLM::ENTRY_REQUEST);
    // Registering alone leaves the remaining count at zero, and it is zero again after loadAll.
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
    // A failed lookup clears both outputs, to nullptr and 0.
    EXPECT_FALSE(m.getFileData(missing.c_str(), &data, &size));
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 0);
    // A path that was never registered gives the same status as one whose read failed.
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
    // The file shrinks after it is registered, so the check shows the size comes from what load
    // reads, not from the file as it was at entry.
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
    // A 256-character path is accepted and a 257-character one is rejected, so the limit counts
    // the whole path, including the leading slash.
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

    // p256, ab and ba hold the first three entries, so this loop fills exactly ENTRY_MAX and the
    // next new path finds no free entry.
    for (int i = 3; i < FLM::ENTRY_MAX; ++i) {
        ASSERT_EQ(m.entry(("/none/" + std::to_string(i)).c_str()), FLM::ENTRY_REQUEST) << i;
    }
    EXPECT_EQ(m.entry("/none/one-more"), FLM::ENTRY_ERROR_EMPTY);
    EXPECT_EQ(m.entry(ab.c_str()), FLM::ENTRY_REQUEST);  // registered paths still answer

    m.releaseAll();
    EXPECT_EQ(m.getStatus(p256.c_str()), FLM::ENTRY_ERROR_CANT_FIND);
    EXPECT_EQ(m.getStatus(ab.c_str()), FLM::ENTRY_ERROR_CANT_FIND);
    EXPECT_EQ(m.getStatus("/none/7"), FLM::ENTRY_ERROR_CANT_FIND);
    // After releaseAll every entry is free again: ENTRY_MAX new paths fit, and one more does not.
    for (int i = 0; i < FLM::ENTRY_MAX; ++i) {
        ASSERT_EQ(m.entry(("/again/" + std::to_string(i)).c_str()), FLM::ENTRY_REQUEST) << i;
    }
    EXPECT_EQ(m.entry("/again/one-more"), FLM::ENTRY_ERROR_EMPTY);
}

TEST_F(FrameworkFileLoadManager, LoadWithNothingToReadChangesNothing)
{
    FLM m(4, m_clock);
    // With no entries, load refuses at once and wait reports nothing pending.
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

    // Releasing one path forgets it entirely, not just its data.
    m.release(f.c_str());
    EXPECT_EQ(m.getStatus(f.c_str()), FLM::ENTRY_ERROR_CANT_FIND);
}

TEST_F(FrameworkFileLoadManager, ReleasingDuringALoadIsSafe)
{
    FLM m(256, m_clock);
    // 200 files of 64 KiB make it likely that releaseAll lands while the reader is still busy.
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

// Frees a reader stuck in opening a FIFO (by opening its other end) so that
// such a fault fails the test instead of hanging it; counts how often.
class FifoWatchdog {
public:
    explicit FifoWatchdog(const std::string& fifo)
        : m_thread([this, fifo] {
              std::unique_lock<std::mutex> lock(m_mutex);
              // Each 2 s timeout before finish counts as a fire. Opening the write end without
              // blocking lets a reader stuck opening the FIFO return; when no reader waits, the
              // open fails and there is nothing to close.
              while (!m_cv.wait_for(lock, std::chrono::seconds(2), [this] { return m_done; })) {
                  ++m_fired;
                  int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
                  if (fd >= 0) {
                      close(fd);
                  }
              }
          })
    {
    }
    // Sets the flag under the lock so the waiting thread cannot miss it, then wakes the thread,
    // joins it and returns how many timeouts passed.
    int finish()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_done = true;
        }
        m_cv.notify_all();
        m_thread.join();
        return m_fired;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_done = false;
    int m_fired = 0;
    // Declared last so the thread starts only after the mutex, condition variable and counters it
    // uses are built.
    std::thread m_thread;
};

TEST_F(FrameworkFileLoadManager, PathsThatAreNoRegularFileNeverBlock)
{
    const std::string fifo = m_dir / "fifo", device = m_dir / "device", sock = m_dir / "socket";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(symlink("/dev/zero", device.c_str()), 0);  // a character device that never ends
    int s = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(s, 0);
    sockaddr_un addr = {};
    addr.sun_family = AF_UNIX;
    // sun_path must hold the path and its terminating NUL, which the copy below includes.
    ASSERT_LT(sock.size(), sizeof addr.sun_path);
    std::memcpy(addr.sun_path, sock.c_str(), sock.size() + 1);
    ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    const std::string file = write("file.bin", "bytes");

    // Created before any reading, so every 2 s the section below runs without finishing adds a
    // fire.
    FifoWatchdog watchdog(fifo);
    // Captures standard error so the test can check that each rejected path is reported by name.
    testing::internal::CaptureStderr();
    {
        FLM m(8, m_clock);
        for (const std::string& p : {fifo, device, sock, file}) {
            EXPECT_EQ(m.entry(p.c_str()), FLM::ENTRY_REQUEST) << p;
        }
        EXPECT_TRUE(loadAll(m)) << "the loader never finished";
        for (const std::string& p : {fifo, device, sock}) {
            EXPECT_EQ(m.getStatus(p.c_str()), FLM::ENTRY_ERROR_CANT_FIND) << p;
        }
        EXPECT_EQ(m.getStatus(file.c_str()), FLM::ENTRY_LIVE);
    }  // the destructor returns

    // The rendering kernel's readers, which read what the cache does not hold.
    std::vector<char> buf(64);
    smpBinSetFilePath("");
    for (const std::string& p : {fifo, device, sock}) {
        // The kernel's direct readers must refuse the same paths: the binary reader returns -1 and
        // the texture loader returns nullptr.
        EXPECT_EQ(smpBinReadFile(p.c_str(), buf.data(), Uint32(buf.size())), -1) << p;
        int size = 0;
        EXPECT_EQ(smpTexLoadFile(p.c_str(), &size), nullptr) << p;
    }
    std::string err = testing::internal::GetCapturedStderr();
    // Zero fires means the loads, the manager's destructor and the direct reads together finished
    // within the watchdog's first 2 s.
    EXPECT_EQ(watchdog.finish(), 0) << "a reader blocked on the FIFO";
    for (const std::string& p : {fifo, device, sock}) {
        EXPECT_NE(err.find(p + ": not a regular file"), std::string::npos) << err;
    }
    close(s);
}

}  // namespace
