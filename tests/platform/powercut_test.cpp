#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>
#include <vector>

#include "platform_fixture.h"

namespace {

const AM_BACKUP_RECORD kImage[2] = {
    {&amBackupDevInfo_BbBuSram, 0xC000, 4316, 1, 1, "KEL1-5"},
    {&amBackupDevInfo_BbBuSram, 0xD0DC, 4316, 1, 1, "KEL1-5"},
};

std::vector<uint8_t> Generation(int n)
{
    std::vector<uint8_t> r(4316);
    for (size_t i = 12; i < r.size(); ++i) {
        r[i] = uint8_t(n * 31 + i);
    }
    amBackupRecordValidate(&kImage[0], r.data());
    return r;
}

// What a read finds now, without repairing anything: the generation, or -1.
int ReadGeneration(int newest)
{
    EXPECT_EQ(1, bcLibInit());
    std::vector<uint8_t> buffer(4316);
    int found = -1;
    if (amBackupRecordRead(&kImage[0], buffer.data()) == 0 ||
        amBackupRecordRead(&kImage[1], buffer.data()) == 0) {
        for (int g = newest; g >= 0 && found < 0; --g) {
            if (buffer == Generation(g)) {
                found = g;
            }
        }
    }
    bcLibExit();
    return found;
}

}  // namespace

class PlatformPowerCut : public PlatformTest {
protected:
    // A child that writes generation n and dies at SRAM write request cut_at
    // (or is killed by the parent after kill_after_us). Returns when it is gone.
    void RunWriter(int n, int cut_at, int64_t kill_after_us)
    {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            bbStandinConfig().SramCutAtWrite = cut_at;
            if (bcLibInit() != 1) {
                _exit(2);
            }
            std::vector<uint8_t> data = Generation(n);
            _exit(amBackupRecordWriteDup(data.data(), kImage) == 0 ? 0 : 3);
        }
        if (kill_after_us >= 0) {
            std::this_thread::sleep_for(std::chrono::microseconds(kill_after_us));
            kill(pid, SIGKILL);
        }
        int status = 0;
        ASSERT_EQ(pid, waitpid(pid, &status, 0));
        if (WIFEXITED(status)) {
            ASSERT_EQ(0, WEXITSTATUS(status)) << "writer failed";
        }
    }
};

TEST_F(PlatformPowerCut, RecordReadsOldOrNewAfterEveryCut)
{
    amBackupInit();
    ASSERT_EQ(1, bcLibInit());
    std::vector<uint8_t> first = Generation(0);
    ASSERT_EQ(0, amBackupRecordWriteDup(first.data(), kImage));
    bcLibExit();

    // How long an uncut write takes, for the kills that come at random times.
    auto start = std::chrono::steady_clock::now();
    RunWriter(1, -1, -1);
    int64_t write_us = std::chrono::duration_cast<std::chrono::microseconds>(
                           std::chrono::steady_clock::now() - start)
                           .count();
    int current = ReadGeneration(1);
    ASSERT_EQ(1, current);

    std::mt19937 random(12345);
    int became_new = 0, stayed_old = 0;
    const int kCuts = 80;
    for (int n = 2; n < 2 + kCuts; ++n) {
        SCOPED_TRACE("generation " + std::to_string(n));
        if (n % 3 == 0) {
            RunWriter(n, -1, std::uniform_int_distribution<int64_t>(0, write_us)(random));
        } else {
            // Any write request of the two copies (ten in all), torn in the middle.
            RunWriter(n, std::uniform_int_distribution<int>(0, 10)(random), -1);
        }
        int now = ReadGeneration(n);
        ASSERT_TRUE(now == current || now == n) << "found " << now << ", had " << current;
        (now == n ? became_new : stayed_old)++;
        current = now;
        if (n % 7 == 0) {
            // Sometimes the game reads in between, repairing the first copy.
            ASSERT_EQ(1, bcLibInit());
            std::vector<uint8_t> buffer(4316);
            ASSERT_EQ(0, amBackupRecordReadDup(kImage, buffer.data()));
            EXPECT_EQ(Generation(current), buffer);
            bcLibExit();
        }
    }
    EXPECT_GT(became_new, 0);
    EXPECT_GT(stayed_old, 0);
}
