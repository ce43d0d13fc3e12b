/*
 * Checks the replay and ghost logs that demodata writes, once for each of the four stages. The
 * fixture writes the logs and car tune scripts into a temporary folder, makes it the root path and
 * working folder, and creates clGameIo. One test feeds the replay's inputs to a DriveHarness from
 * the grid; the other walks the ghost's frames and probes each position against the stage's
 * ground.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "carcore/grdcoll.h"
#include "datawriter/car_tune.h"
#include "datawriter/drive_logs.h"
#include "kelmor/playdemo/ghost_car_manager.h"
#include "kelmor/playdemo/seq_race_demo.h"
#include "kelmor/race/game_io.h"
#include "base/root_path.h"
#include "support/drive_harness.h"
#include "support/test_support.h"

using namespace nsGameReplay;
using namespace nsKelmorGameDef;

class PlaydemoShipped : public ::testing::TestWithParam<int> {
protected:
    // A failed write stops SetUp before SetRootPath and clGameIo::create, and gtest then skips the
    // test body.
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(demodata::writeDriveLogs(m_dir.path(), &error)) << error;
        ASSERT_TRUE(demodata::writeCarTuneScripts(m_dir.path(), &error)) << error;
        SetRootPath(m_dir.path());
        clGameIo::create();
    }
    void TearDown() override
    {
        // Replay and ghost state go first, then clGameIo, and the root path is cleared; each
        // parameter's fixture gets its own temporary folder.
        GameReplayFinal();
        GhostCar_Finalize(false);
        clGameIo::destroy();
        SetRootPath("");
    }
    testsupport::TempDir m_dir;
    // Declared after m_dir, so it is built from an m_dir that already exists and is destroyed
    // before it.
    testsupport::WorkingFolder m_in{m_dir.path()};
};

// The attract replay of each stage still drives the stage: replayed from the
// cabinet car's grid place, the truck stays on the road and ends where it
// ended when the log was recorded.
TEST_P(PlaydemoShipped, ReplayStillDrivesItsStage)
{
    const int stage = GetParam();
    // Play mode with an 1800-frame limit; the init itself must put the stage, single mode and 19
    // computer cars into clGameIo, as checked below.
    ASSERT_TRUE(GameReplayInit(enGAME_REPLAY_MODE_PLAY, 1800, stage));
    clGameIo& io = clGameIo::getInstance();
    EXPECT_EQ(io.getStageId(), stage);
    EXPECT_EQ(io.getGameMode(), GAME_MODE_SINGLE);
    EXPECT_EQ(io.getOtherCarMember(), 19);
    EXPECT_EQ(getReplayRestFrame(), 1800);

    stGridSetting g = io.getGridSettingParam(io.getActiveMachineId());
    driveharness::DriveHarness drive(stage, {g.m_x, g.m_z, g.m_dir}, {});
    stDriveLogFrameData_ in{};
    int frames = 0;
    while (!IsGameReplayEnd()) {
        ASSERT_TRUE(GameReplayReadFrame(in, true)) << frames;
        drive.step({in.fSteer, in.fAccel, in.fBrake});
        ++frames;
    }
    EXPECT_EQ(frames, 1800);
    EXPECT_EQ(drive.report().player_off_grid, 0);
    EXPECT_GT(drive.report().player_progress, 3000.0f);
    const stVector3& at = drive.player().m_tns;
    // in still holds the last record read, so the truck must end within 1 unit of that record's x
    // and z.
    EXPECT_LT(std::hypot(at.x - in.vecX, at.z - in.vecZ), 1.0f) << "the replay no longer follows its recording";
}

// The shipped ghost is a whole time-attack run on the stage's ground.
TEST_P(PlaydemoShipped, GhostIsAWholeRunOnTheGround)
{
    const int stage = GetParam();
    clGameIo& io = clGameIo::getInstance();
    io.setGameMode(GAME_MODE_TIMEATTACK);
    io.setStageId(static_cast<emStageId>(stage));
    GhostCar_Initialize(GHOST_REC_FRAME_MAX);
    float total = 0.0f;
    int car = -1;
    ASSERT_TRUE(GhostCar_GetReplayTotalTime(&total));
    ASSERT_TRUE(GhostCar_GetReplayCarId(&car));
    EXPECT_GT(total, 60.0f);
    EXPECT_LT(total, 300.0f);
    EXPECT_GE(car, CAR_ID_PLAYER_CAR_TOP);
    EXPECT_LE(car, CAR_ID_PLAYER_CAR_END);
    clGroundColl::setGround(io.getStageColl(), nullptr);
    int frames = 0;
    int off = 0;
    stDriveLogFrameData_ r;
    while (GhostCar_GetReplayFrame(r, true)) {
        // Each probe starts 100 units above the recorded point; a frame whose probe finds no
        // ground is counted in off.
        stVector3 p = {r.vecX, r.vecY + 100.0f, r.vecZ};
        float h;
        off += clGroundColl::chkPoint(&p, &h, nullptr, nullptr) ? 0 : 1;
        ++frames;
    }
    clGroundColl::setGround(nullptr, nullptr);
    EXPECT_EQ(off, 0);
    // At 60 frames a second, the 0.05 s tolerance allows three frames between the record count and
    // the stored total time.
    EXPECT_NEAR(frames / 60.0f, total, 0.05f);
}

INSTANTIATE_TEST_SUITE_P(Stages, PlaydemoShipped, ::testing::Range(0, 4),
                         [](const ::testing::TestParamInfo<int>& i) { return driveharness::stageName(i.param); });
