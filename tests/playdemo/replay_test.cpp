/*
 * Fixture tests of the game replay. They cover a recording kept in memory and played back under
 * the settings it was made with. They also cover the per-stage demo logs, which are loaded when
 * nothing was recorded or when a two-player unison team was recorded. The last test covers the cap
 * on how many frames a recording keeps.
 */
#include <gtest/gtest.h>

#include "playdemo_fixture.h"

using namespace nsGameReplay;
using namespace nsKelmorGameDef;

TEST_F(PlaydemoTest, ReplayKeepsTheRecordedRun)
{
    io().setGameMode(GAME_MODE_TIMEATTACK);
    io().setStageId(STAGE_ID_FACTORY);
    io().setCarId(PLAYER_ID_1, CAR_ID_Q3_A);
    ASSERT_TRUE(GameReplayInit(enGAME_REPLAY_MODE_REC, 3600, -1));
    EXPECT_TRUE(IsGameReplayRec());
    EXPECT_FALSE(IsGameReplayEnd());
    // Rest frames count only during play; while recording the count stays 0 and reads fail.
    EXPECT_EQ(getReplayRestFrame(), 0);
    stDriveLogFrameData_ r = record(0.0f);
    stDriveLogFrameData_ out{};
    EXPECT_FALSE(GameReplayReadFrame(out, true));
    for (int i = 0; i < 5; ++i) {
        r = record(static_cast<float>(i));
        EXPECT_TRUE(GameReplayWriteFrame(r));
    }
    // The cap is REPLAY_REC_FRAME_MAX, not the 3600 passed to init.
    EXPECT_EQ(GameReplayLog()->getFrameMax(), static_cast<unsigned>(REPLAY_REC_FRAME_MAX));

    // The menus move on; the ending replays the recorded run.
    io().setGameMode(GAME_MODE_SINGLE);
    io().setStageId(STAGE_ID_GRAND_CANYON);
    io().setCarId(PLAYER_ID_1, CAR_ID_Q1_A);
    io().setOtherCarMember(19);
    // Play after a recording restores its mode, stage and car over the menus' choices. It also
    // sets the other-car count to 0, even though 19 was set.
    ASSERT_TRUE(GameReplayInit(enGAME_REPLAY_MODE_PLAY, 1800, 0));
    EXPECT_TRUE(IsGameReplay());
    EXPECT_FALSE(IsGameReplayRec());
    EXPECT_EQ(io().getGameMode(), GAME_MODE_TIMEATTACK);
    EXPECT_EQ(io().getStageId(), STAGE_ID_FACTORY);
    EXPECT_EQ(io().getCarId(PLAYER_ID_1), CAR_ID_Q3_A);
    EXPECT_EQ(io().getOtherCarMember(), 0);
    EXPECT_EQ(getReplayRestFrame(), 1800);
    EXPECT_FALSE(GameReplayWriteFrame(r));

    // Reading without advancing gives the same record again.
    ASSERT_TRUE(GameReplayReadFrame(out, false));
    EXPECT_EQ(out.fSteer, 0.0f);
    ASSERT_TRUE(GameReplayReadFrame(out, false));
    EXPECT_EQ(out.fSteer, 0.0f);
    // The first advancing read still gives record 0, so the peeks above used nothing up.
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(IsGameReplayEnd());
        ASSERT_TRUE(GameReplayReadFrame(out, true));
        EXPECT_EQ(out.fSteer, static_cast<float>(i));
    }
    EXPECT_TRUE(IsGameReplayEnd());
    EXPECT_FALSE(GameReplayReadFrame(out, true));
    // The count is 1800 less the five reads that succeeded; the failed sixth read takes nothing.
    EXPECT_EQ(getReplayRestFrame(), 1795);

    GameReplayFinal();
    EXPECT_FALSE(IsGameReplay());
    EXPECT_EQ(GameReplayLog(), nullptr);
}

TEST_F(PlaydemoTest, ReplayOfTheDemoLogs)
{
    struct Case {
        const char* what;
        int enemies_in_file;
        int enemies;
    };
    // The enemy count in the file is held to the range 0 to 20: 25 becomes 20 and -3 becomes 0.
    const Case cases[] = {{"in range", 7, 7}, {"too many", 25, 20}, {"negative", -3, 0}};
    for (const Case& c : cases) {
        writeReplay("data-kelmor/howto_demo/replay_demo3.log", GAME_MODE_SINGLE, STAGE_ID_ICE_SNOW, CAR_ID_Q2_B,
                    c.enemies_in_file, 30);
        ASSERT_TRUE(GameReplayInit(enGAME_REPLAY_MODE_PLAY, 1800, STAGE_ID_ICE_SNOW)) << c.what;
        EXPECT_EQ(io().getOtherCarMember(), c.enemies) << c.what;
        EXPECT_EQ(io().getCarId(PLAYER_ID_1), CAR_ID_Q2_B) << c.what;
        GameReplayFinal();
    }

    // A unison team's run is not shown: the stage's demo plays, for one member.
    io().setStageId(STAGE_ID_GRAND_CANYON);
    // A recording is under way, yet with the unison submode, play ignores it and loads the
    // ice-snow demo written above, as the 30-frame count confirms. Stage, submode and play member
    // are then reset from that demo.
    ASSERT_TRUE(GameReplayInit(enGAME_REPLAY_MODE_REC, 3600, -1));
    io().setTwoPlayerSubMode(SUBMODE_2P_UNISON_MODE);
    io().setPlayMember(2);
    ASSERT_TRUE(GameReplayInit(enGAME_REPLAY_MODE_PLAY, 1800, STAGE_ID_ICE_SNOW));
    EXPECT_EQ(io().getStageId(), STAGE_ID_ICE_SNOW);
    EXPECT_EQ(io().getTwoPlayerSubMode(), SUBMODE_2P_NO);
    EXPECT_EQ(io().getPlayMember(), 1);
    EXPECT_EQ(GameReplayLog()->getFrame(), 30u);
    GameReplayFinal();

    // No demo log for the stage: false, and the replay is over at once.
    EXPECT_FALSE(GameReplayInit(enGAME_REPLAY_MODE_PLAY, 1800, STAGE_ID_FACTORY));
    EXPECT_TRUE(IsGameReplay());
    EXPECT_TRUE(IsGameReplayEnd());
    EXPECT_STREQ(GameReplayDemoFile(7), "./data-kelmor/howto_demo/replay_demo1.log");
}

TEST_F(PlaydemoTest, RecordingKeepsItsFirstTwentyThousandFrames)
{
    // The 10 passed here does not limit the recording: it takes REPLAY_REC_FRAME_MAX writes and
    // refuses the next one.
    ASSERT_TRUE(GameReplayInit(enGAME_REPLAY_MODE_REC, 10, -1));
    stDriveLogFrameData_ r = record(1.0f);
    for (int i = 0; i < REPLAY_REC_FRAME_MAX; ++i) ASSERT_TRUE(GameReplayWriteFrame(r));
    EXPECT_FALSE(GameReplayWriteFrame(r));
    EXPECT_EQ(GameReplayLog()->getFrame(), static_cast<unsigned>(REPLAY_REC_FRAME_MAX));
    EXPECT_EQ(SeqRacePlayDemo(enHOWTO_SEQ_BOOST_REC), SEQ_ID_EXIT);
}
