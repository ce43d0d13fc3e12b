// The race's side of the versus link, a step at a time: linked cabinets on
// loopback UDP in one match room, this process's race built on the test's
// thread in one slot, scripted peers in the others.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "kelmor/car/car_enemy_object.h"
#include "kelmor/car/car_object.h"
#include "kelmor/race/race_enemycar_comm_manager.h"
#include "kelmor/race/race_service.h"
#include "kelmor/race/race.h"
#include "netbox/network.h"
#include "race/race_rig.h"
#include "support/test_support.h"
#include "support/versus_link.h"

using namespace nsKelmorGameDef;
using racerig::RaceSetupParam;
using racerig::World;

namespace {

class VersusNet : public ::testing::Test {
protected:
    // hmembers linked cabinets, this one in slot hown.
    void make(int hnet, int hmembers, emPlayerId hown)
    {
        m_match = std::make_unique<versuslink::Match>(hnet, hmembers, hown);
        ASSERT_TRUE(m_match->form());
        RaceSetupParam s;
        s.mode = GAME_MODE_VERSUS;
        s.own = hown;
        s.versus_entered = hmembers;
        s.computer_cars = 2;
        m_world = std::make_unique<World>(s);
        m_race = std::make_unique<clRace>();
        m_race->setInputDataUse(true);
    }
    void TearDown() override
    {
        m_race.reset();
        m_world.reset();
        m_match.reset();
    }
    // A peer's race data: its status, as the race sends it each frame.
    void sendStatus(int hslot, emRaceStatus hstatus)
    {
        stPlayInfo info;
        const float power[4] = {};
        clNBGPGNClientRaceData p;
        p.setPlayInfo(30.0f, 0.0f, hstatus, m_frame++, power, info, 0.0f);
        m_match->peer(hslot)->sendOtherMember(p);
    }
    // Frames of the link long enough for a silent member to be dropped.
    void outlastTimeOut() { m_match->frames(clNBServer::TIME_OUT / 2 + 5, true); }
    stNetInfo& net() { return m_race->getNetInfo(); }
    clGameRule& rule() { return m_world->rule(); }

    std::unique_ptr<versuslink::Match> m_match;
    std::unique_ptr<World> m_world;
    std::unique_ptr<clRace> m_race;
    uint16_t m_frame = 0;
};

}  // namespace

// A cabinet whose link goes quiet is dropped: its car drives on under an
// automatic driver, and it counts no more for the end of the race or the
// catch-up levels.
TEST_F(VersusNet, ADroppedCabinetDrivesOnAndNoLongerCounts)
{
    make(70, 3, PLAYER_ID_1);
    ASSERT_TRUE(net().m_match_owner);
    ASSERT_EQ(net().m_live_player_member, 3);
    m_race->updateNet();
    EXPECT_EQ(net().m_live_player_member, 3) << "every link is up";

    m_match->drop(2);
    outlastTimeOut();
    m_race->updateNet();
    EXPECT_FALSE(net().m_players_state[2].m_live);
    EXPECT_TRUE(net().m_players_state[1].m_live);
    EXPECT_EQ(net().m_live_player_member, 2);
    EXPECT_TRUE(net().m_match_owner);
    m_race->setupDisconnectUser();
    EXPECT_TRUE(m_race->getCar(2)->isAutoDrive_());
    EXPECT_FALSE(m_race->getCar(1)->isAutoDrive_());

    // The dropped car far ahead leads nobody.
    rule().mimp_car_list[0].m_mileage = 1000.0f;
    rule().mimp_car_list[1].m_mileage = 500.0f;
    rule().mimp_car_list[2].m_mileage = 9000.0f;
    m_race->updatePowerLevel();
    EXPECT_FLOAT_EQ(m_race->getCar(1)->getPowerLevel_(), 0.75f);
    EXPECT_EQ(m_race->getCar(0)->getPowerLevel_(), 0.0f);

    // Its end is not waited for: this cabinet's time runs out after the
    // other live one reached the goal, with no loss time left.
    sendStatus(1, RACE_STATUS_GOAL);
    m_match->frames(2, true);
    m_race->updateNet();
    EXPECT_TRUE(net().m_players_state[1].m_goal);
    rule().setLossTime(0.0f);
    rule().setRaceStatus(PLAYER_ID_1, RACE_STATUS_TIME_OUT);
    m_race->updateGameRule();
    EXPECT_TRUE(net().m_race_end);
}

// Without its match server the cabinet races on alone as its own server.
TEST_F(VersusNet, WithoutItsMatchServerTheCabinetRacesAlone)
{
    make(71, 3, PLAYER_ID_2);
    ASSERT_FALSE(net().m_match_owner);
    ASSERT_EQ(net().m_match_server_id, 0);
    m_match->drop(0);
    outlastTimeOut();
    m_race->updateNet();
    EXPECT_TRUE(net().m_match_owner);
    EXPECT_EQ(net().m_match_server_id, 1);
    EXPECT_EQ(net().m_live_player_member, 1);
    EXPECT_FALSE(net().m_players_state[2].m_live) << "the other member is let go too";
    EXPECT_TRUE(net().m_players_state[1].m_live);
}

// The own time running out, against what the other live cabinet reported.
TEST_F(VersusNet, OwnTimeOutAgainstTheOthers)
{
    struct Case {
        const char* name;
        emRaceStatus other;  // what the other cabinet reports (running: nothing)
        float loss_time;
        emRaceStatus race_after, own_after;
        bool race_end;
    } cases[] = {
        {"the other finished, loss time left: race on", RACE_STATUS_GOAL, 9.0f, RACE_STATUS_LOSS_TIME,
         RACE_STATUS_RUNNING, false},
        {"the other finished, no loss time: the end", RACE_STATUS_GOAL, 0.0f, RACE_STATUS_RUNNING,
         RACE_STATUS_TIME_OUT, true},
        {"both timed out: the end", RACE_STATUS_TIME_OUT, 9.0f, RACE_STATUS_RUNNING, RACE_STATUS_TIME_OUT, true},
        {"the other still running: wait running", RACE_STATUS_RUNNING, 9.0f, RACE_STATUS_RUNNING,
         RACE_STATUS_RUNNING, false},
    };
    int net_id = 72;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        make(net_id++, 2, PLAYER_ID_1);
        if (c.other != RACE_STATUS_RUNNING) sendStatus(1, c.other);
        m_match->frames(2, true);
        m_race->updateNet();
        rule().setLossTime(c.loss_time);
        rule().setRaceStatus(PLAYER_ID_1, RACE_STATUS_TIME_OUT);
        m_race->updateGameRule();
        EXPECT_EQ(rule().getRaceStatus(), c.race_after);
        EXPECT_EQ(rule().getRaceStatus(PLAYER_ID_1), c.own_after);
        EXPECT_EQ(net().m_race_end, c.race_end);
        EXPECT_FALSE(rule().m_no_rule);
        // From the next frame on the rules are off once the race has ended.
        m_race->updateGameRule();
        EXPECT_EQ(rule().m_no_rule, c.race_end);
        TearDown();
    }
}

// The match server gives each car behind the leader a level of 0.0015 per
// unit behind, held to 1; the others take the server's levels, held to -1..1.
TEST_F(VersusNet, CatchUpLevels)
{
    make(76, 4, PLAYER_ID_1);
    const float mileage[4] = {1200.0f, 1200.0f, 700.0f, -300.0f};
    for (int k = 0; k < 4; ++k) rule().mimp_car_list[k].m_mileage = mileage[k];
    m_race->updatePowerLevel();
    const float want[4] = {0.0f, 0.0f, 0.75f, 1.0f};  // a tie leads with the lower slot; below 0 counts as 0
    for (int k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(m_race->getCar(k)->getPowerLevel_(), want[k]) << k;
        EXPECT_FLOAT_EQ(m_race->m_players_power_level[k], want[k]) << k;
    }
    TearDown();

    make(77, 3, PLAYER_ID_2);
    const float from_server[4] = {0.5f, 3.0f, -2.0f, 0.25f};
    for (int k = 0; k < 4; ++k) m_race->m_players_power_level[k] = from_server[k];
    m_race->updatePowerLevel();
    EXPECT_FLOAT_EQ(m_race->getCar(0)->getPowerLevel_(), 0.5f);
    EXPECT_FLOAT_EQ(m_race->getCar(1)->getPowerLevel_(), 1.0f);
    EXPECT_FLOAT_EQ(m_race->getCar(2)->getPowerLevel_(), -1.0f);
}

// Once the own car is through the goal the result screen stands and no more
// samples are read; a goal the other cabinet reports afterwards still shows
// in its car's race status.
TEST_F(VersusNet, AGoalReportedAfterTheOwnGoalIsShown)
{
    make(79, 2, PLAYER_ID_1);
    rule().setRaceStatus(PLAYER_ID_1, RACE_STATUS_GOAL);
    m_race->m_result_create = true;
    m_race->updateNet();
    ASSERT_EQ(rule().getRaceStatus(PLAYER_ID_2), RACE_STATUS_RUNNING);

    sendStatus(1, RACE_STATUS_GOAL);
    m_match->frames(2, true);
    m_race->updateNet();
    EXPECT_TRUE(net().m_players_state[1].m_goal);
    EXPECT_EQ(rule().getRaceStatus(PLAYER_ID_2), RACE_STATUS_GOAL);
    EXPECT_EQ(rule().getRaceStatus(PLAYER_ID_1), RACE_STATUS_GOAL);
}

// Past the own goal no input is taken, but the race data goes on saying the
// car has finished, so a lost packet does not hide the goal from the others.
TEST_F(VersusNet, PastTheOwnGoalTheRaceDataGoesOn)
{
    make(80, 2, PLAYER_ID_1);
    rule().setRaceStatus(PLAYER_ID_1, RACE_STATUS_GOAL);
    m_race->m_result_create = true;
    for (int f = 0; f < 3; ++f) {
        m_race->m_client_race_data_player = false;
        m_race->sendRaceData();
    }
    EXPECT_EQ(m_race->m_frame, 3);
    m_match->frames(2, true);
    EXPECT_TRUE(m_match->peer(1)->isGoal(0));
}

// The race data packet: sent to every other live cabinet only in frames
// whose input was taken, with the own car's place, status and the levels;
// the match server's carries the computer cars.
TEST_F(VersusNet, TheRaceDataReachesTheOtherCabinets)
{
    make(78, 3, PLAYER_ID_1);
    m_match->drop(2);
    outlastTimeOut();
    m_race->updateNet();
    ASSERT_EQ(net().m_live_player_member, 2);

    m_race->m_client_race_data_player = false;
    m_race->sendRaceData();
    EXPECT_EQ(m_race->m_frame, 0) << "no input taken: nothing sent";

    m_race->inputPlayer();
    ASSERT_TRUE(m_race->m_client_race_data_player);
    rule().mimp_car_list[0].m_mileage = 1000.0f;
    rule().mimp_car_list[1].m_mileage = 500.0f;
    m_race->updatePowerLevel();
    rule().setTime(42.5f);
    rule().setRaceStatus(PLAYER_ID_1, RACE_STATUS_TIME_OUT);
    // The computer cars' states of this frame, as the server sends them.
    clRaceEnemyCarCommManager& comm = clRaceService::getInstance().getRaceEnemyCarCommManager();
    for (clCarEnemyObject* car : m_race->m_car_enemy_object_list) car->update();
    size_t block = 0;
    comm.getPacket(&block);
    m_race->sendRaceData();
    EXPECT_EQ(m_race->m_frame, 1);
    m_match->frames(2, true);

    clNetwork& peer = *m_match->peer(1);
    sPostureBuffer got;
    ASSERT_TRUE(peer.getPlayInfoFromRealTime(0, got, 0.0f));
    const clVector3& at = m_race->getCar(0)->getPosition_();
    EXPECT_FLOAT_EQ(got.m_pos[0], at.x);
    EXPECT_FLOAT_EQ(got.m_pos[2], at.z);
    EXPECT_FLOAT_EQ(got.m_time, 42.5f);
    EXPECT_FLOAT_EQ(got.m_mileage, 1000.0f);
    EXPECT_TRUE(peer.isTimeOut(0));
    float levels[4];
    ASSERT_TRUE(peer.getPowerLevel(0, levels));
    EXPECT_FLOAT_EQ(levels[1], 0.75f);
    if (block > clNBGPGNClientRaceData::ENEMY_HEAD_SIZE) {
        const char* enemy = peer.getEnemyPacket();
        int32_t size = 0;
        std::memcpy(&size, enemy, 4);
        EXPECT_EQ(static_cast<size_t>(size), block) << "the computer cars' block";
    } else {
        ADD_FAILURE() << "no computer car record to send";
    }
}

// The race data's real time runs on the frame clock: the time of day set an
// hour either way mid-race moves neither what this cabinet sends nor the age
// of what it receives, so the other cabinet's samples stay inside the
// half-second window and keep driving its car.
TEST_F(VersusNet, ATimeOfDayStepMovesNeitherTheRaceTimeNorASampleAge)
{
    const int64_t hour = 3600LL * 1000000;
    const int64_t frame_us = 16667;
    for (const int64_t step : {hour, -hour}) {
        SCOPED_TRACE(step > 0 ? "an hour forward" : "an hour back");
        make(step > 0 ? 79 : 80, 2, PLAYER_ID_1);
        testsupport::FakeClock clock;
        m_race->m_first_send = false;
        m_race->m_real_timer.startReal(clock);
        clNetwork& peer = *m_match->peer(1);
        for (int f = 1; f <= 60; ++f) {
            if (f == 40) clock.stepWall(step);
            clock.advance(frame_us);
            clTimer::markFrame(clock);
            const float want = static_cast<float>(f * frame_us) * 1e-6f;
            // The other cabinet, on a steady clock too, sends this frame's sample.
            stPlayInfo info;
            info.m_steer = 0.01f * static_cast<float>(f % 50);
            info.m_accel = 1.0f;
            const float power[4] = {};
            clNBGPGNClientRaceData p;
            p.setPlayInfo(1.0f, 0.0f, RACE_STATUS_RUNNING, m_frame++, power, info, want);
            peer.sendOtherMember(p);
            m_match->frames(1, true);

            m_race->inputPlayer();
            ASSERT_NEAR(m_race->m_send_real_time, want, 1e-4f) << "frame " << f;
            const stNetInfo::clClient& other = net().m_clients[1];
            ASSERT_FLOAT_EQ(other.m_real_time, m_race->m_send_real_time) << "frame " << f << ": no fresh sample";
            ASSERT_FLOAT_EQ(other.m_steer, info.m_steer) << "frame " << f;

            m_race->sendRaceData();
            m_match->frames(1, true);
            sPostureBuffer got;
            ASSERT_TRUE(peer.getPlayInfoFromRealTime(0, got, want)) << "frame " << f << ": sample too old";
            ASSERT_NEAR(got.m_real_time, want, 1e-4f) << "frame " << f;
        }
        TearDown();
    }
    clTimer::frameTod = timeval{};
}
