#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <random>
#include <thread>

#include "playdemo_fixture.h"

using namespace nsGameReplay;
using namespace nsKelmorGameDef;

class GhostTest : public PlaydemoTest {
protected:
    void SetUp() override
    {
        PlaydemoTest::SetUp();
        makeDirs("home/disk9/ghost");
        makeDirs("data-kelmor/ghost_car");
        io().setGameMode(GAME_MODE_TIMEATTACK);
        io().setStageId(STAGE_ID_JUNGLE_MOUNTAIN);
        io().setCarId(PLAYER_ID_1, CAR_ID_Q2_A);
    }
    std::string saved() { return GhostCar_SavedFile(STAGE_ID_JUNGLE_MOUNTAIN); }
    std::string shipped() { return m_dir / GhostCar_ShippedFile(STAGE_ID_JUNGLE_MOUNTAIN).substr(2); }
    // One time-attack race: a run of hframes frames finishing in htime (0: no goal).
    void race(float htime, int hframes = 10)
    {
        GhostCar_Initialize(GHOST_REC_FRAME_MAX);
        for (int i = 0; i < hframes; ++i) {
            stDriveLogFrameData_ r = record(static_cast<float>(i));
            GhostCar_SetRecFrame(r);
        }
        GhostCar_SetRecTotalTime(htime);
        GhostCar_Finalize(false);
    }
    float savedTime()
    {
        clCarDriveLog4GhostCar g;
        return g.LoadLogFile(clCarDriveLog4GhostCar::VERSION, saved().c_str()) ? g.m_fTotalTime : -1.0f;
    }
};

TEST_F(GhostTest, SavesOnlyAFasterRun)
{
    EXPECT_EQ(saved(), m_dir.path() + "/home/disk9/ghost/ghost_car_stage2.log");
    EXPECT_TRUE(GhostCar_SavedFile(4).empty());

    struct Step {
        float time;
        float saved_after;
    };
    // No ghost yet: anything finished beats 9999.999 s; a time-out never saves.
    const Step steps[] = {{0.0f, -1.0f}, {96.0f, 96.0f}, {95.5f, 95.5f}, {95.5f, 95.5f}, {97.0f, 95.5f},
                          {NAN, 95.5f},  {95.0f, 95.0f}};
    for (const Step& s : steps) {
        race(s.time);
        EXPECT_EQ(savedTime(), s.saved_after) << s.time;
    }
    EXPECT_FALSE(GhostCar_IsEffective());
    stDriveLogFrameData_ r;
    EXPECT_FALSE(GhostCar_GetReplayFrame(r, true));
    EXPECT_TRUE(GhostCar_IsReplayEnd());
}

TEST_F(GhostTest, SavedBeforeShippedAndDamagedFilesFallBack)
{
    writeGhost(shipped(), CAR_ID_Q1_B, 120.0f, 6);
    // Only the shipped one.
    GhostCar_Initialize(GHOST_REC_FRAME_MAX);
    int car = -1;
    float t = 0.0f;
    ASSERT_TRUE(GhostCar_GetReplayCarId(&car));
    EXPECT_EQ(car, CAR_ID_Q1_B);
    GhostCar_Finalize(false);

    struct Case {
        const char* what;
        std::function<void()> make_saved;
        float want;
    };
    const Case cases[] = {
        {"a saved ghost", [&] { writeGhost(saved(), CAR_ID_Q3_B, 99.0f); }, 99.0f},
        {"a saved file of the replay version",
         [&] { writeReplay("home/disk9/ghost/ghost_car_stage2.log", 1, 1, 2, 0, 5); }, 120.0f},
        {"a saved ghost without time", [&] { writeGhost(saved(), CAR_ID_Q3_B, 0.0f); }, 120.0f},
        {"a saved ghost whose time is not a number", [&] { writeGhost(saved(), CAR_ID_Q3_B, NAN); }, 120.0f},
        {"a saved ghost whose time lost its exponent", [&] { writeGhost(saved(), CAR_ID_Q3_B, 5e-18f); }, 120.0f},
        {"a saved ghost faster than one frame", [&] { writeGhost(saved(), CAR_ID_Q3_B, 0.0166f); }, 120.0f},
        {"a saved ghost of one frame's time", [&] { writeGhost(saved(), CAR_ID_Q3_B, 1.0f / 60.0f); }, 1.0f / 60.0f},
    };
    for (const Case& c : cases) {
        c.make_saved();
        testing::internal::CaptureStderr();
        GhostCar_Initialize(GHOST_REC_FRAME_MAX);
        testing::internal::GetCapturedStderr();
        ASSERT_TRUE(GhostCar_GetReplayTotalTime(&t)) << c.what;
        EXPECT_EQ(t, c.want) << c.what;
        EXPECT_FALSE(GhostCar_GetReplayTotalTime(nullptr));
        GhostCar_Finalize(false);
    }

    // A damaged saved ghost no longer blocks a save; neither file: 9999.999 s.
    unlink(shipped().c_str());
    for (float damaged : {0.0f, 5e-18f}) {
        writeGhost(saved(), CAR_ID_Q3_B, damaged);
        testing::internal::CaptureStderr();
        race(500.0f);
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(savedTime(), 500.0f) << damaged;
        EXPECT_NE(said.find("ghost_car_stage2.log"), std::string::npos) << said;
    }
}

// Whatever lies at a ghost's path, the race starts at once without that
// ghost, and the file is named once.
TEST_F(GhostTest, ForeignFilesAtTheGhostPathsAreRefusedByName)
{
    for (const testsupport::ForeignFile& k : testsupport::FOREIGN_FILES) {
        for (const std::string& path : {saved(), shipped()}) {
            SCOPED_TRACE(std::string(k.what) + " at " + path);
            std::filesystem::remove_all(saved());
            std::filesystem::remove_all(shipped());
            k.make(path);
            testing::internal::CaptureStderr();
            GhostCar_Initialize(GHOST_REC_FRAME_MAX);
            const std::string said = testing::internal::GetCapturedStderr();
            float t = 0.0f;
            EXPECT_FALSE(GhostCar_GetReplayTotalTime(&t));
            EXPECT_TRUE(GhostCar_IsEffective());
            const std::string name = path == saved() ? saved() : GhostCar_ShippedFile(STAGE_ID_JUNGLE_MOUNTAIN);
            size_t at = said.find(name);
            ASSERT_NE(at, std::string::npos) << said;
            EXPECT_EQ(said.find(name, at + 1), std::string::npos) << said;
            GhostCar_Finalize(false);
        }
    }
}

// A bit flipped in a stored ghost time: a time no run could have is refused,
// the race runs without that ghost, and the next finished run is saved.
// However the records look, no more is left out of the run than a race
// records around it.
TEST_F(GhostTest, AGhostTimeNoRunCouldHaveIsRefused)
{
    // A 150 s run on the jungle, recorded as a race records it: the 390
    // countdown frames and the first of the run standing on the grid place,
    // the run, and two frames past the goal with every input 0; the same with
    // the 360 of a result held after the goal; and as the demo tree's ghosts
    // are, exactly its 9000 timed frames. Then records that tell nothing of
    // where the run lies: the automatic driver's, whose inputs are 0 in every
    // record; records zeroed by damage; and a driver who stands 20 s after GO.
    auto moving = [](int i) {
        stDriveLogFrameData_ r = record(static_cast<float>(i));
        r.vecX = 100.0f + 0.5f * static_cast<float>(i);
        return r;
    };
    auto raced = [&](int i) {
        if (i <= 390) {
            stDriveLogFrameData_ r = moving(0);
            r.fAccel = 1.0f;  // revving on the grid
            return r;
        }
        stDriveLogFrameData_ r = moving(i - 390);
        if (i > 390 + 9000) {
            r.fSteer = r.fAccel = r.fBrake = 0.0f;
        }
        return r;
    };
    auto automatic = [&](int i) {
        stDriveLogFrameData_ r = raced(i);
        r.fSteer = r.fAccel = r.fBrake = 0.0f;
        return r;
    };
    auto zeroed = [](int) { return stDriveLogFrameData_{}; };
    auto standing = [&](int i) {
        stDriveLogFrameData_ r = raced(std::max(0, i - 1200));
        if (i > 390 + 9000) {
            r.fSteer = r.fAccel = r.fBrake = 0.0f;
        }
        return r;
    };
    const int held = 391 + 9000 + 360;
    struct Shape {
        const char* what;
        int frames;
        std::function<stDriveLogFrameData_(int)> at;
    } shapes[] = {{"as raced", 391 + 9000 + 2, raced},
                  {"raced with the result held", held, raced},
                  {"timed frames only", 9000, moving},
                  {"by the automatic driver", held, automatic},
                  {"zeroed by damage", held, zeroed},
                  {"standing 20 s after GO", held, standing}};
    // At most 1 s less than its timed frames allow; at most the jungle's
    // clock: 75 s, 6 more at the easiest setting, the second it starts over,
    // (27 + 1) + (20 + 1) s of extensions in each of 3 laps, and a frame of
    // standing clock for each second added.
    const float shortest = 149.0f;
    const float longest = 75.0f + 6.0f + 1.0f + 147.0f + 147.0f / 60.0f;
    const float honest = 150.0f;
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.what);
        auto write = [&](float t) {
            clCarDriveLog4GhostCar g;
            g.InitLog(shape.frames, CAR_ID_Q1_A, 0.0f);
            ASSERT_TRUE(g.StartRec());
            for (int i = 0; i < shape.frames; ++i) g.UpdateRec(shape.at(i));
            ASSERT_TRUE(g.endSaveLog(saved().c_str(), t));
        };
        // Records a short run, ends it in ht and checks it was saved.
        auto finishRun = [&](float ht) {
            for (int i = 0; i < 10; ++i) {
                stDriveLogFrameData_ r = record(static_cast<float>(i));
                GhostCar_SetRecFrame(r);
            }
            GhostCar_SetRecTotalTime(ht);
            GhostCar_Finalize(false);
            EXPECT_EQ(savedTime(), ht);
        };
        uint32_t bits;
        std::memcpy(&bits, &honest, 4);
        int refused = 0;
        for (int b = 0; b < 32; ++b) {
            const uint32_t flipped_bits = bits ^ (1u << b);
            float t;
            std::memcpy(&t, &flipped_bits, 4);
            SCOPED_TRACE("bit " + std::to_string(b) + ": " + std::to_string(t) + " s");
            const bool plausible = t > shortest + 0.01f && t < longest - 0.01f;
            const bool implausible = !(t > shortest - 0.05f && t < longest + 0.01f);
            write(t);
            testing::internal::CaptureStderr();
            GhostCar_Initialize(GHOST_REC_FRAME_MAX);
            const std::string said = testing::internal::GetCapturedStderr();
            float got = 0.0f;
            const bool shown = GhostCar_GetReplayTotalTime(&got);
            if (plausible) {
                EXPECT_TRUE(shown) << said;
            }
            if (implausible) {
                ++refused;
                EXPECT_FALSE(shown);
                EXPECT_NE(said.find(saved()), std::string::npos) << said;
            }
            // An honest run just under the shortest plausible time beats any
            // ghost shown, and is saved over a refused one.
            finishRun(148.5f);
        }
        // The sign, all eight exponent bits (9.375 s and 37.5 s among them),
        // and the three mantissa bits that take 2, 4 or 16 s off.
        EXPECT_EQ(refused, 12);

        // Times written in, from 1.1 s too short down: each refused, and an
        // honest 149.5 s run saved after it.
        for (float t : {148.9f, 136.5f, 100.0f, 5.0f}) {
            SCOPED_TRACE(std::to_string(t) + " s written in");
            write(t);
            testing::internal::CaptureStderr();
            GhostCar_Initialize(GHOST_REC_FRAME_MAX);
            testing::internal::GetCapturedStderr();
            float got = 0.0f;
            EXPECT_FALSE(GhostCar_GetReplayTotalTime(&got));
            finishRun(149.5f);
        }
    }
}

TEST_F(GhostTest, ARunPastTheCapacityKeepsItsFirstFramesAndItsTime)
{
    GhostCar_Initialize(GHOST_REC_FRAME_MAX);
    stDriveLogFrameData_ r = record(3.0f);
    for (unsigned i = 0; i < GHOST_REC_FRAME_MAX; ++i) ASSERT_TRUE(GhostCar_SetRecFrame(r));
    EXPECT_FALSE(GhostCar_SetRecFrame(r));
    GhostCar_SetRecTotalTime(301.25f);
    GhostCar_Finalize(false);
    clCarDriveLog4GhostCar g;
    ASSERT_TRUE(g.LoadLogFile(clCarDriveLog4GhostCar::VERSION, saved().c_str()));
    EXPECT_EQ(g.getFrame(), GHOST_REC_FRAME_MAX);
    EXPECT_EQ(g.m_fTotalTime, 301.25f);
    EXPECT_EQ(g.m_iCarId, CAR_ID_Q2_A);
}

TEST_F(GhostTest, PlaysOneRecordAFrame)
{
    writeGhost(saved(), CAR_ID_Q1_A, 80.0f, 3);
    GhostCar_Initialize(GHOST_REC_FRAME_MAX);
    EXPECT_TRUE(GhostCar_IsEffective());
    stDriveLogFrameData_ r;
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(GhostCar_IsReplayEnd());
        ASSERT_TRUE(GhostCar_GetReplayFrame(r, false));
        EXPECT_EQ(r.fSteer, static_cast<float>(i));
        ASSERT_TRUE(GhostCar_GetReplayFrame(r, true));
        EXPECT_EQ(r.fSteer, static_cast<float>(i));
    }
    EXPECT_TRUE(GhostCar_IsReplayEnd());
    EXPECT_FALSE(GhostCar_GetReplayFrame(r, true));
}

// A cabinet switched off while it saves: every later read finds the old
// ghost or the new one, whole. The cut lands at a seeded random moment from
// the start of a save to a little past its end.
TEST_F(GhostTest, ASaveCutAtAnyMomentLeavesOneWholeGhost)
{
    // How long one save of a full run takes on this disk.
    auto spanUs = [&] {
        clCarDriveLog4GhostCar g;
        g.InitLog(static_cast<int>(GHOST_REC_FRAME_MAX), CAR_ID_Q1_A, 0.0f);
        EXPECT_TRUE(g.StartRec());
        for (unsigned i = 0; i < GHOST_REC_FRAME_MAX; ++i) g.UpdateRec(record(1.0f));
        const std::string scratch = m_dir / "home/disk9/ghost/scratch.log";
        auto t0 = std::chrono::steady_clock::now();
        EXPECT_TRUE(g.endSaveLog(scratch.c_str(), 100.0f));
        auto t1 = std::chrono::steady_clock::now();
        unlink(scratch.c_str());
        return std::chrono::duration_cast<std::chrono::microseconds>(t1 - t0).count();
    }();
    std::mt19937 rng(53);
    std::uniform_int_distribution<long> at(0, spanUs + spanUs / 4 + 1);

    writeGhost(saved(), CAR_ID_Q1_A, 200.0f, 100);
    int cut_inside = 0;
    for (int round = 0; round < 40; ++round) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(ready[0]);
            fclose(stderr);
            // Saves over and over, 18000 frames each, every run faster than
            // any before it, so each one is written.
            for (int k = 0;; ++k) {
                GhostCar_Initialize(GHOST_REC_FRAME_MAX);
                stDriveLogFrameData_ r = record(static_cast<float>(k));
                for (unsigned i = 0; i < GHOST_REC_FRAME_MAX; ++i) GhostCar_SetRecFrame(r);
                GhostCar_SetRecTotalTime(150.0f - 0.01f * static_cast<float>(round) - 0.0001f * static_cast<float>(k));
                char b = 1;
                if (write(ready[1], &b, 1) != 1) _exit(1);
                GhostCar_Finalize(false);
            }
        }
        close(ready[1]);
        // Let it get a varying way into its saves, then cut the next one.
        char b;
        for (int k = 0; k < 1 + round % 3; ++k) ASSERT_EQ(read(ready[0], &b, 1), 1);
        std::this_thread::sleep_for(std::chrono::microseconds(at(rng)));
        kill(child, SIGKILL);
        int status;
        waitpid(child, &status, 0);
        close(ready[0]);

        clCarDriveLog4GhostCar g;
        ASSERT_TRUE(g.LoadLogFile(clCarDriveLog4GhostCar::VERSION, saved().c_str())) << "round " << round;
        if (g.m_fTotalTime == 200.0f) {
            EXPECT_EQ(g.getFrame(), 100u);
        } else {
            EXPECT_EQ(g.getFrame(), GHOST_REC_FRAME_MAX) << "round " << round;
            EXPECT_LT(g.m_fTotalTime, 150.001f);
            stDriveLogFrameData_ first, last;
            ASSERT_TRUE(g.ReadLog(0, &first));
            ASSERT_TRUE(g.ReadLog(GHOST_REC_FRAME_MAX - 1, &last));
            EXPECT_EQ(first.fSteer, last.fSteer);
        }
        // A cut inside a save leaves its temporary file, never the ghost's name.
        DIR* d = opendir((m_dir / "home/disk9/ghost").c_str());
        ASSERT_NE(d, nullptr);
        while (dirent* e = readdir(d)) {
            if (std::strncmp(e->d_name, "ghost_car_stage2.log.tmp.", 25) == 0) {
                ++cut_inside;
                unlinkat(dirfd(d), e->d_name, 0);
            }
        }
        closedir(d);
    }
    RecordProperty("cuts_inside_a_save", cut_inside);
}

TEST_F(GhostTest, DestroyEmptiesTheFolderAndNothingElse)
{
    std::string folder = m_dir / "home/disk9/ghost";
    writeGhost(saved(), CAR_ID_Q1_A, 80.0f);
    makeDirs("home/disk9/ghost/old/deeper");
    std::ofstream(folder + "/old/deeper/x.log") << "x";
    std::ofstream(folder + "/.hidden") << "x";
    makeDirs("outside");
    std::ofstream(m_dir / "outside/keep.log") << "keep";
    ASSERT_EQ(symlink((m_dir / "outside").c_str(), (folder + "/link_to_outside").c_str()), 0);
    ASSERT_EQ(symlink((m_dir / "outside/keep.log").c_str(), (folder + "/link_to_file").c_str()), 0);

    EXPECT_EQ(ghostDestory(), DIRECTORY_OK);
    EXPECT_EQ(rmdir(folder.c_str()), 0) << "the folder is left empty";
    std::ifstream keep(m_dir / "outside/keep.log");
    std::string text;
    keep >> text;
    EXPECT_EQ(text, "keep");

    // No folder at all.
    testing::internal::CaptureStderr();
    EXPECT_EQ(ghostDestory(), DIRECTORY_NG);
    testing::internal::GetCapturedStderr();
}

TEST_F(GhostTest, DestroyReportsAnEntryItCannotRemove)
{
    std::string folder = m_dir / "home/disk9/ghost";
    makeDirs("home/disk9/ghost/locked");
    std::ofstream(folder + "/locked/x.log") << "x";
    writeGhost(saved(), CAR_ID_Q1_A, 80.0f);
    ASSERT_EQ(chmod((folder + "/locked").c_str(), 0555), 0);
    ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
    ASSERT_EQ(chmod(m_dir.path().c_str(), 0755), 0);
    // As root every entry can go; run the removal as an ordinary user.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
        fclose(stderr);
        _exit(ghostDestory() == DIRECTORY_NG ? 0 : 1);
    }
    int status;
    waitpid(child, &status, 0);
    chmod((folder + "/locked").c_str(), 0755);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    struct stat st;
    EXPECT_EQ(stat((folder + "/locked/x.log").c_str(), &st), 0);
    // It got into the folder: what it could remove is gone.
    EXPECT_NE(stat(saved().c_str(), &st), 0);
}
