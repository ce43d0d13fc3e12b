#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "kelmor/records/game_backup.h"
#include "records_fixture.h"

using namespace recordstest;

namespace {

// Generation n of the image: a counter, a ranking row, settings and the
// calibration all carry n, so a mixture of two generations shows.
void stamp(clBackup& b, int n)
{
    b.getBookkeeping().m_total_play_time = uint32_t(1000 + n);
    b.getRankingMemory().m_time_ranking[2][5].m_time_attack_time = uint32_t(2000 + n);
    b.getGameIo().m_total_time = uint32_t(3000 + n);
    b.getGameIo().m_difficulty = n % 5;
    b.getVolumeSetting(0).m_center = 0x4000 + n;
    b.getVolumeSetting(1).m_center = 0x4000 + n;
}

// The generation the image holds whole, or -1.
int generation(clBackup& b)
{
    const int n = int(b.getBookkeeping().m_total_play_time) - 1000;
    const bool whole = int(b.getRankingMemory().m_time_ranking[2][5].m_time_attack_time) == 2000 + n &&
                       int(b.getGameIo().m_total_time) == 3000 + n && b.getGameIo().m_difficulty == n % 5 &&
                       b.getVolumeSetting(0).m_center == 0x4000 + n && b.getVolumeSetting(1).m_center == 0x4000 + n &&
                       b.m_data2.m_steer_device[0].m_center == 0x4000 + n;
    return whole ? n : -1;
}

}  // namespace

class BackupPowerCut : public RecordsTest {
protected:
    // A child process that starts, saves generation n and is cut at SRAM
    // write request hcut_at, or killed after hkill_after_us.
    void save(int n, int hcut_at, int64_t hkill_after_us)
    {
        bcLibExit();
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            bbStandinConfig().SramCutAtWrite = hcut_at;
            if (bcLibInit() != 1 || !clBackup::create()) _exit(2);
            stamp(clBackup::getInstance(), n);
            _exit(clBackup::getInstance().write() ? 0 : 3);
        }
        if (hkill_after_us >= 0) {
            std::this_thread::sleep_for(std::chrono::microseconds(hkill_after_us));
            kill(pid, SIGKILL);
        }
        int status = 0;
        ASSERT_EQ(pid, waitpid(pid, &status, 0));
        if (WIFEXITED(status)) {
            ASSERT_EQ(0, WEXITSTATUS(status)) << "the save failed";
        }
        ASSERT_EQ(1, bcLibInit());
    }
    // What a new start finds.
    int found()
    {
        clBackup::destroy();
        EXPECT_TRUE(clBackup::create());
        const int g = generation(clBackup::getInstance());
        clBackup::destroy();
        return g;
    }
};

TEST_F(BackupPowerCut, ANewStartFindsTheOldOrTheNewImageWhole)
{
    region(0);
    save(1, -1, -1);
    ASSERT_EQ(found(), 1);
    auto start = std::chrono::steady_clock::now();
    save(2, -1, -1);
    const int64_t save_us =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
    int current = found();
    ASSERT_EQ(current, 2);

    // Write requests of one save (both copies of both records, in chunks),
    // counted here in a save of this process.
    ASSERT_TRUE(clBackup::create());
    stamp(clBackup::getInstance(), 3);
    const int before = bbStandinStats().SramWriteRequests;
    ASSERT_TRUE(clBackup::getInstance().write());
    const int requests = bbStandinStats().SramWriteRequests - before;
    current = found();
    ASSERT_EQ(current, 3);
    ASSERT_GT(requests, 4);

    std::mt19937 random(60);
    int became_new = 0, stayed_old = 0;
    for (int n = 4; n < 4 + 40; ++n) {
        SCOPED_TRACE(n);
        if (n % 3 == 0) {
            save(n, -1, std::uniform_int_distribution<int64_t>(0, save_us)(random));
        } else {
            save(n, std::uniform_int_distribution<int>(0, requests - 1)(random), -1);
        }
        const int now = found();
        ASSERT_TRUE(now == current || now == n) << "found " << now << ", had " << current;
        (now == n ? became_new : stayed_old)++;
        current = now;
    }
    EXPECT_GT(became_new, 0);
    EXPECT_GT(stayed_old, 0);

    // One more save leaves four good copies of it.
    save(100, -1, -1);
    EXPECT_EQ(found(), 100);
    const std::vector<uint8_t> mem = sram();
    for (uint32_t at : kMain) {
        EXPECT_TRUE(sealed(std::vector<uint8_t>(mem.begin() + at, mem.begin() + at + kMainSize), "KEL1-5")) << at;
        EXPECT_EQ(u32(mem, at + 16), 0x4000u + 100);
    }
    for (uint32_t at : kSmall) {
        EXPECT_TRUE(sealed(std::vector<uint8_t>(mem.begin() + at, mem.begin() + at + kSmallSize), "KEL1-1")) << at;
        EXPECT_EQ(u32(mem, at + 12), 0x4000u + 100);
    }
}
