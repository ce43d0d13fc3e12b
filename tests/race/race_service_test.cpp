#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "carcore/grdcoll.h"
#include "kelmor/race/race_service.h"
#include "rule_fixture.h"

using namespace nsKelmorGameDef;

TEST_F(RuleTest, ServiceCreatesOnce)
{
    conf("GAME_RULE_DRIVER_CHANGE_FIRST_TIME <- 4.5\n");
    clGameRule& first = start(GAME_MODE_SINGLE, STAGE_ID_ICE_SNOW);
    clRaceService* service = &clRaceService::getInstance();
    first.m_time = 12.0f;
    EXPECT_TRUE(clRaceService::create(false));
    EXPECT_EQ(&clRaceService::getInstance(), service);
    EXPECT_EQ(&rule(), &first);
    EXPECT_FLOAT_EQ(rule().m_time, 12.0f);
    EXPECT_TRUE(service->m_race_sound->getVolumeParam(8) > 0.0f);
}

// The constants come first, the referee reads them through the published
// service, the race sound follows the referee; teardown runs the other way.
TEST_F(RuleTest, ServiceBuildsInOrderAndTearsDownInReverse)
{
    conf("GAME_RULE_DRIVER_CHANGE_FIRST_TIME <- 4.5\nGAME_RULE_DRIVER_CHANGE_TIME <- 7.0\n");
    start(GAME_MODE_TIMEATTACK, STAGE_ID_FACTORY);
    clRaceService& s = clRaceService::getInstance();
    EXPECT_FLOAT_EQ(rule().m_driver_change_after_wait, 4.5f);
    EXPECT_FLOAT_EQ(rule().m_driver_change_auto_timer, 7.0f);
    ASSERT_NE(s.m_race_sound, nullptr);
    EXPECT_TRUE(s.m_race_sound->callRecord().m_built_after_game_rule);
    EXPECT_EQ(s.m_race_sound->getGameMode(), GAME_MODE_TIMEATTACK);
    EXPECT_EQ(s.m_race_sound->getStageId(), STAGE_ID_FACTORY);
    EXPECT_EQ(s.m_center_drive, nullptr);
    EXPECT_EQ(rule().mimp_lap_line_list.size(), 4u);
    EXPECT_EQ(rule().getNumPlayers(), 0);

    // init again rebuilds: a fresh referee, the clock back at the start.
    rule().m_time = 3.0f;
    ASSERT_TRUE(s.init(false));
    EXPECT_FLOAT_EQ(rule().m_time, 55.0f + 1.0f - 1.0f / 60.0f);
    EXPECT_FALSE(s.m_race_sound->getVolumeParam(8) > 0.0f);

    clRaceSound::sm_game_rule_alive_at_destroy = false;
    clRaceService::destroy();
    EXPECT_TRUE(clRaceSound::sm_game_rule_alive_at_destroy);
}

// The managers come in the order of their dependencies: the routes and the
// mileage before the car operation manager, the mileage before the referee
// that measures the start line with it; a second init keeps the order.
TEST_F(RuleTest, ServiceBuildsItsPartsInStepOrder)
{
    const std::vector<std::string> steps = {"status",     "link",  "routes", "mileage", "operation",
                                            "referee",    "jump areas", "zones",  "sound",   "battle",
                                            "collision reactions"};
    start(GAME_MODE_SINGLE, STAGE_ID_JUNGLE_MOUNTAIN);
    clRaceService& s = clRaceService::getInstance();
    EXPECT_EQ(std::vector<std::string>(s.getBuildOrder().begin(), s.getBuildOrder().end()), steps);
    ASSERT_TRUE(s.init(false));
    EXPECT_EQ(std::vector<std::string>(s.getBuildOrder().begin(), s.getBuildOrder().end()), steps);
}

TEST_F(RuleTest, ServiceCountsTheVersusPlayers)
{
    start(GAME_MODE_VERSUS, STAGE_ID_JUNGLE_MOUNTAIN, 1, 3);
    EXPECT_EQ(rule().getNumPlayers(), 3);
    raceharness::enterMatch(3);
    start(GAME_MODE_SINGLE, STAGE_ID_JUNGLE_MOUNTAIN);
    EXPECT_EQ(rule().getNumPlayers(), 0);
}

// The gates lie at the ground height under their middles.
TEST_F(RuleTest, GatesStandOnTheGround)
{
    for (int st = 0; st < STAGE_ID_TERMINAL; ++st) {
        clGameIo::create();
        clGameIo::getInstance().setStageId(static_cast<emStageId>(st));
        clGroundColl::setGround(clGameIo::getInstance().getStageColl(), nullptr);
        start(GAME_MODE_SINGLE, static_cast<emStageId>(st));
        for (const clGameRule::clLapLine& l : rule().mimp_lap_line_list) {
            stVector3 mid = {l.m_center.m_x, 0.0f, l.m_center.m_z};
            float h = -1.0f;
            ASSERT_TRUE(clGroundColl::chkPoint(&mid, &h, nullptr, nullptr)) << st;
            EXPECT_FLOAT_EQ(l.m_lap_line_start.m_y, h) << st;
            EXPECT_FLOAT_EQ(l.m_lap_line_end.m_y, h) << st;
            EXPECT_TRUE(l.m_normal) << st;
        }
        clGroundColl::setGround(nullptr, nullptr);
    }
}

TEST(RaceService, GatePointsAndRefusal)
{
    typedef nsSystem::nsMath::clVector3f V;
    clGameIo::sStageParam p = clGameIo::l_stage_param[STAGE_ID_ICE_SNOW];
    std::vector<V> points;
    // No ground at all: a defined height of 0 for every gate.
    ASSERT_TRUE(clRaceService::makeGatePoints(p, &points));
    ASSERT_EQ(points.size(), 6u);
    for (const V& v : points) EXPECT_EQ(v.m_y, 0.0f);
    EXPECT_FLOAT_EQ(points[5].m_x, -6728.0166f);

    // On the ground, a gate with none under it keeps the height of the one before.
    clGroundColl::setGround(p.m_grd_header, nullptr);
    p.m_lap_line[1] = {{1.0e6f, 1.0e6f}, {1.0e6f + 10.0f, 1.0e6f}};
    ASSERT_TRUE(clRaceService::makeGatePoints(p, &points));
    EXPECT_NE(points[0].m_y, 0.0f);
    EXPECT_EQ(points[2].m_y, points[0].m_y);
    clGroundColl::setGround(nullptr, nullptr);
    p = clGameIo::l_stage_param[STAGE_ID_ICE_SNOW];

    // A start line whose ends coincide cannot be raced.
    p.m_lap_line[0].m_2[0] = p.m_lap_line[0].m_1[0];
    p.m_lap_line[0].m_2[1] = p.m_lap_line[0].m_1[1];
    testing::internal::CaptureStderr();
    EXPECT_FALSE(clRaceService::makeGatePoints(p, &points));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("ICE SNOW"), std::string::npos);
    p = clGameIo::l_stage_param[STAGE_ID_ICE_SNOW];
    p.m_lap_line_member = 0;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(clRaceService::makeGatePoints(p, &points));
    testing::internal::GetCapturedStderr();
}
