/*
 * Full races through the race harness check that recorded runs play back exactly. The first test
 * records a time-attack run as the ghost frame by frame and saves it with its total time. A second
 * race then reads the ghost back one record a frame and checks it against a copy kept in memory.
 * The other test records through the game replay, then drives a new race only from the replayed
 * steer, accel and brake under another random seed, and expects the same positions.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "datawriter/demo_tree.h"
#include "kelmor/playdemo/ghost_car_manager.h"
#include "kelmor/playdemo/seq_race_demo.h"
#include "kelmor/race/game_io.h"
#include "base/root_path.h"
#include "support/race_harness.h"

using namespace nsGameReplay;
using namespace nsKelmorGameDef;

namespace {

raceharness::Setup timeAttack()
{
    raceharness::Setup s;
    s.stage = STAGE_ID_GRAND_CANYON;
    s.mode = GAME_MODE_TIMEATTACK;
    return s;
}

}  // namespace

// A time-attack race records its run as the ghost; the next race on the
// stage plays it back one record a frame, in step with the recording.
TEST(PlaydemoRace, GhostOfOneRaceRunsBesideTheNext)
{
    testsupport::TempDir root;
    std::string error;
    ASSERT_TRUE(demodata::makeDirs(root / "home/disk9/ghost", &error)) << error;
    SetRootPath(root.path());

    std::vector<stDriveLogFrameData_> recorded;
    float total = 0.0f;
    {
        raceharness::RaceHarness race(timeAttack());
        clGameRule& r = race.rule();
        GhostCar_Initialize(GHOST_REC_FRAME_MAX);
        EXPECT_TRUE(GhostCar_IsReplayEnd());  // nothing to race against yet
        // Runs to the goal or for at most 60*60*5 = 18000 frames; a run cut off by that cap fails
        // the goal check below.
        while (r.getRaceStatus(race.ownSlot()) == RACE_STATUS_RUNNING && race.frames() < 60 * 60 * 5) {
            race.frame(false);
            stDriveLogFrameData_ d = race.driveLogRecord();
            ASSERT_TRUE(GhostCar_SetRecFrame(d));
            recorded.push_back(d);
        }
        ASSERT_EQ(r.getRaceStatus(race.ownSlot()), RACE_STATUS_GOAL);
        total = r.getTotalTime(race.ownSlot());
        // Set before Finalize; the next race's Initialize reads back this exact value.
        GhostCar_SetRecTotalTime(total);
        GhostCar_Finalize(false);
    }

    raceharness::RaceHarness race(timeAttack());
    GhostCar_Initialize(GHOST_REC_FRAME_MAX);
    float ghost_time = 0.0f;
    ASSERT_TRUE(GhostCar_GetReplayTotalTime(&ghost_time));
    EXPECT_EQ(ghost_time, total);
    for (size_t k = 0; k < recorded.size(); ++k) {
        race.frame(false);
        stDriveLogFrameData_ inputs, pose;
        ASSERT_TRUE(GhostCar_GetReplayFrame(inputs, false)) << k;
        // Both reads must give record k, so together they move the ghost on by exactly one record
        // a frame.
        ASSERT_TRUE(GhostCar_GetReplayFrame(pose, true)) << k;
        ASSERT_EQ(pose.vecX, recorded[k].vecX) << "frame " << k;
        ASSERT_EQ(pose.vecZ, recorded[k].vecZ) << "frame " << k;
        ASSERT_EQ(pose.rotY, recorded[k].rotY) << "frame " << k;
        ASSERT_EQ(inputs.fSteer, recorded[k].fSteer) << "frame " << k;
    }
    EXPECT_TRUE(GhostCar_IsReplayEnd());
    GhostCar_Finalize(false);
    SetRootPath("");
}

// Replays hold inputs only: the simulation drives the recorded run again to
// the same places, whatever the random numbers do.
TEST(PlaydemoRace, RecordedRunReplaysToTheSamePositions)
{
    const int frames = 60 * 20;
    std::vector<stDriveLogFrameData_> recorded;
    // Recording uses seed 1 and playback seed 977, so equal positions show that the run depends on
    // its inputs alone.
    srand(1);
    {
        raceharness::RaceHarness race(timeAttack());
        ASSERT_TRUE(GameReplayInit(enGAME_REPLAY_MODE_REC, 3600, -1));
        for (int k = 0; k < frames; ++k) {
            race.frame(false);
            stDriveLogFrameData_ d = race.driveLogRecord();
            ASSERT_TRUE(GameReplayWriteFrame(d));
            recorded.push_back(d);
        }
    }
    srand(977);
    raceharness::RaceHarness race(timeAttack());
    ASSERT_TRUE(GameReplayInit(enGAME_REPLAY_MODE_PLAY, frames, STAGE_ID_GRAND_CANYON));
    for (int k = 0; k < frames; ++k) {
        ASSERT_FALSE(IsGameReplayEnd()) << k;
        stDriveLogFrameData_ in;
        ASSERT_TRUE(GameReplayReadFrame(in, true)) << k;
        // Only steer, accel and brake from the record reach the car; its stored position is never
        // fed back.
        race.frameWith({in.fSteer, in.fAccel, in.fBrake}, false);
        stDriveLogFrameData_ now = race.driveLogRecord();
        ASSERT_EQ(now.vecX, recorded[k].vecX) << "frame " << k;
        ASSERT_EQ(now.vecY, recorded[k].vecY) << "frame " << k;
        ASSERT_EQ(now.vecZ, recorded[k].vecZ) << "frame " << k;
    }
    // After exactly frames advancing reads, a play of frames frames is used up.
    EXPECT_TRUE(IsGameReplayEnd());
    GameReplayFinal();
}
