// The race's own rules, its set-up by mode and the input each cabinet-slot
// car is given. The race object is built on the test's thread, as a race
// sequence builds it, and its frame steps are called directly.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>

#include "kelmor/device/cabinet_lamps.h"
#include "kelmor/car/car_enemy_object.h"
#include "kelmor/console/race_console.h"
#include "kelmor/car/draw_object_cache.h"
#include "kelmor/fragile/fragile_object.h"
#include "kelmor/playdemo/ghost_car_manager.h"
#include "kelmor/race/race.h"
#include "kelmor/race/stage.h"
#include "kelmor/records/race_grade.h"
#include "kelmor/records/rank_time_attack.h"
#include "kelmor/records/game_backup.h"
#include "kernel/draw_object.h"
#include "netbox/network.h"
#include "race/race_rig.h"
#include "support/seat_lamp_board.h"

using namespace nsKelmorGameDef;
using racerig::RaceSetupParam;
using racerig::World;

namespace {

// NaN and Inf feed the range checks below: a linked sample or log frame holding either must be
// rejected, and finishSpeed must not turn NaN into a speed.
const float NaN = std::numeric_limits<float>::quiet_NaN();
const float Inf = std::numeric_limits<float>::infinity();

}  // namespace

// Each case pairs a frame rate with the countdown step and accelerator voice wait the rules must
// give; at 30 and 20 frames the wait is the 60-frame 690 divided by the step (345, 230), while 120
// and 0 have their own expected values, 990 and 390.
TEST(RaceRule, CountdownStepAndAcceleratorVoiceWaitByFrameRate)
{
    struct Case {
        int fps, step, voice;
    };
    // Above 60 frames a second the step would be 0 and the count never end.
    const Case cases[] = {{60, 1, 690}, {30, 2, 345}, {20, 3, 230}, {120, 1, 990}, {0, 1, 390}};
    // The frame rate is streamed with each failure so a failing case is named.
    for (const Case& c : cases) {
        EXPECT_EQ(nsRaceRule::countStep(c.fps), c.step) << c.fps;
        EXPECT_EQ(nsRaceRule::accelVoiceWait(c.fps), c.voice) << c.fps;
    }
}

// The cases trace the mirror start as the count falls: rate 0 from 389 down to 300, then rising by
// 1/90 per count, e.g. 256 gives (300 - 256) / 90 = 44/90, with the flip set from 255 (rate 0.5)
// on, and from 210 down the rate pinned at -1.
TEST(RaceRule, MirrorStartFlipsHalfWayAndEndsUnflippedRate)
{
    struct Case {
        int cnt;
        float rate;
        bool flip;
    };
    const Case cases[] = {{389, 0.0f, false}, {300, 0.0f, false}, {299, 1.0f / 90.0f, false},
                          {256, 44.0f / 90.0f, false}, {255, 0.5f, true}, {211, 89.0f / 90.0f, true},
                          {210, -1.0f, true}, {0, -1.0f, true}};
    for (const Case& c : cases) {
        // The rate starts at 7 so a case expecting 0 shows mirrorStart really wrote the output.
        float rate = 7.0f;
        bool flip = false;
        nsRaceRule::mirrorStart(c.cnt, &rate, &flip);
        EXPECT_FLOAT_EQ(rate, c.rate) << c.cnt;
        EXPECT_EQ(flip, c.flip) << c.cnt;
    }
}

TEST(RaceRule, TwoMembersInputMerge)
{
    struct Case {
        float s0, s1;
        bool flip;
        float want;
    };
    // One member at full lock with the other centred gives 0.75, both at full give 0.9375 rather
    // than summing past 1, the flip negates, and opposite halves cancel to 0.
    const Case steer[] = {{-1, 0, false, -0.75f}, {0, 1, false, 0.75f},     {-1, -1, false, -0.9375f},
                          {1, 1, false, 0.9375f}, {-1, -1, true, 0.9375f}, {0.5f, -0.5f, false, 0.0f}};
    for (const Case& c : steer) {
        EXPECT_FLOAT_EQ(nsRaceRule::unisonSteer(c.s0, c.s1, c.flip), c.want) << c.s0 << " " << c.s1;
    }
    // The expected pedal values fit twice the sum capped at 1: 0.25 and 0.25 give 1, 0.1 and 0
    // give 0.2, and 1 and 1 stay at 1.
    EXPECT_FLOAT_EQ(nsRaceRule::unisonPedal(0.5f, 0.0f), 1.0f);
    EXPECT_FLOAT_EQ(nsRaceRule::unisonPedal(0.25f, 0.25f), 1.0f);
    EXPECT_FLOAT_EQ(nsRaceRule::unisonPedal(1.0f, 1.0f), 1.0f);
    EXPECT_FLOAT_EQ(nsRaceRule::unisonPedal(0.1f, 0.0f), 0.2f);
}

TEST(RaceRule, FinishSpeedSignAndGhostOpacitySteps)
{
    // Speeds are truncated (123.7 to 123) but never below 1 in size (0.4 to 1); the false flag
    // gives the negative, and 0 or NaN still give -1.
    EXPECT_EQ(nsRaceRule::finishSpeed(123.7f, true), 123);
    EXPECT_EQ(nsRaceRule::finishSpeed(0.4f, true), 1);
    EXPECT_EQ(nsRaceRule::finishSpeed(88.0f, false), -88);
    EXPECT_EQ(nsRaceRule::finishSpeed(0.0f, false), -1);
    EXPECT_EQ(nsRaceRule::finishSpeed(NaN, false), -1);

    // From the start's 0.6 up to 0.85 in 5 frames; down to 0 in 0.05 steps.
    float a = 0.6f;
    int frames = 0;
    // The 100-frame cap ends the loop if ghostAlpha never reaches 0.85; five frames from 0.6 means
    // steps of 0.05.
    while (a < 0.85f && frames < 100) {
        a = nsRaceRule::ghostAlpha(a, true);
        ++frames;
    }
    EXPECT_EQ(frames, 5);
    EXPECT_FLOAT_EQ(nsRaceRule::ghostAlpha(0.85f, true), 0.85f);
    // NEAR because 0.85 less 0.05 is not exactly 0.8 in float; the next line shows a fade step
    // below 0 stops at 0.
    EXPECT_NEAR(nsRaceRule::ghostAlpha(0.85f, false), 0.8f, 1e-6f);
    EXPECT_FLOAT_EQ(nsRaceRule::ghostAlpha(0.02f, false), 0.0f);
}

TEST(RaceRule, LinkedSampleAndLogFrameChecks)
{
    // The good sample sits inside every range, and each bad lambda changes one field of a copy of
    // it, so each rejection is tied to that one field.
    sPostureBuffer good;
    good.m_steer = -0.5f;
    good.m_accel = 1.0f;
    good.m_pos[0] = 1200.0f;
    good.m_force[2] = 40.0f;
    EXPECT_TRUE(nsRaceRule::checkLinkedSample(good));
    const std::function<void(sPostureBuffer&)> bad[] = {
        [](sPostureBuffer& s) { s.m_steer = NaN; },
        [](sPostureBuffer& s) { s.m_accel = 1.5f; },
        [](sPostureBuffer& s) { s.m_brake = -0.1f; },
        [](sPostureBuffer& s) { s.m_pos[1] = Inf; },
        [](sPostureBuffer& s) { s.m_rot[2] = NaN; },
        [](sPostureBuffer& s) { s.m_force[0] = 1.0e9f; },
        [](sPostureBuffer& s) { s.m_time = NaN; },
        [](sPostureBuffer& s) { s.m_boostPower = 2.0f; },
        [](sPostureBuffer& s) {
            // memcpy writes a raw 9 into the status field without an enum cast; the sample must
            // still be rejected.
            const int nine = 9;
            std::memcpy(&s.m_race_status, &nine, sizeof(nine));
        },
    };
    for (size_t i = 0; i < sizeof(bad) / sizeof(bad[0]); ++i) {
        sPostureBuffer s = good;
        bad[i](s);
        EXPECT_FALSE(nsRaceRule::checkLinkedSample(s)) << "case " << i;
    }

    // clampLogFrame pulls out-of-range controls back in place (steer to -1, accel to 1, brake to
    // 0, boost power to 1) and returns true; a non-finite position makes it return false instead.
    stDriveLogFrameData_ f{};
    f.fSteer = -3.0f;
    f.fAccel = 2.0f;
    f.fBrake = -1.0f;
    f.fBoostPower = 7.0f;
    ASSERT_TRUE(nsRaceRule::clampLogFrame(&f));
    EXPECT_EQ(f.fSteer, -1.0f);
    EXPECT_EQ(f.fAccel, 1.0f);
    EXPECT_EQ(f.fBrake, 0.0f);
    EXPECT_EQ(f.fBoostPower, 1.0f);
    f.vecY = NaN;
    EXPECT_FALSE(nsRaceRule::clampLogFrame(&f));
}

TEST(RaceRule, ComputerCarIdsWrapAfterTheLastCar)
{
    // Index 21 comes back to the first computer car, so indices 0 to 20 give 21 distinct ids.
    EXPECT_EQ(nsRaceRule::computerCarId(0), CAR_ID_Q1_OC1);
    EXPECT_EQ(nsRaceRule::computerCarId(20), CAR_ID_Q3_OC7);
    EXPECT_EQ(nsRaceRule::computerCarId(21), CAR_ID_Q1_OC1);  // the 22nd
}

TEST(RaceRule, VersusCarOfASlotOutsideTheOwnRoom)
{
    // (slot + 1 + own car), less 6 from 6 on; the room's own choice inside it.
    EXPECT_EQ(nsRaceRule::versusCarId(3, CAR_ID_Q3_A, false, CAR_ID_Q1_B), CAR_ID_Q2_A);
    EXPECT_EQ(nsRaceRule::versusCarId(1, CAR_ID_Q3_A, false, CAR_ID_Q1_B), CAR_ID_Q1_A);
    EXPECT_EQ(nsRaceRule::versusCarId(0, CAR_ID_Q1_A, false, CAR_ID_Q1_B), CAR_ID_Q1_B);
    // With the in-room flag set, the room's choice is taken whatever the slot.
    EXPECT_EQ(nsRaceRule::versusCarId(3, CAR_ID_Q3_A, true, CAR_ID_Q1_B), CAR_ID_Q1_B);
}

// --- set-up --------------------------------------------------------------

TEST(RaceSetup, SingleRaceOwnCarOnThePlayerOnePlaceWhateverItsSlot)
{
    // The own car is put on slot 3 but must stand on player one's grid place, while slots 0, 1 and
    // 2 stay empty.
    RaceSetupParam s;
    s.own = PLAYER_ID_3;
    // The lamp board is set up and lit before the World so frame() later reports what the race's
    // lamp logic did to it.
    testsupport::SeatLampBoard lamp;
    ASSERT_TRUE(lamp.ok());
    lamp.light();
    World w(s);
    clRace race;
    EXPECT_EQ(race.getActiveMachineId(), PLAYER_ID_3);
    ASSERT_NE(race.getCar(PLAYER_ID_3), nullptr);
    for (int i : {0, 1, 3}) EXPECT_EQ(race.getCar(i), nullptr);
    const stGridSetting place = clGameIo::getInstance().getGridSettingParam(PLAYER_ID_1);
    const clCarObjectParam& p = race.getCar(PLAYER_ID_3)->getCarParam_();
    EXPECT_EQ(p.m_x, place.m_x);
    EXPECT_EQ(p.m_z, place.m_z);
    EXPECT_EQ(p.m_dir, place.m_dir);
    EXPECT_EQ(p.m_color, CABINET_COLOR_TERMINAL);

    // By default 19 computer cars follow the top player and car ids in order, each on the grid
    // place of its own player id.
    ASSERT_EQ(race.getEnemyCars().size(), 19u);
    for (int i = 0; i < 19; ++i) {
        const clCarEnemyObject& e = *race.getEnemyCars()[i];
        EXPECT_EQ(e.getPlayerId_(), PLAYER_COM_TOP + i);
        EXPECT_EQ(e.getCarParam_().m_car_id, CAR_ID_OTHER_CAR_TOP + i);
        const stGridSetting g = clGameIo::getInstance().getGridSettingParam(static_cast<emPlayerId>(PLAYER_COM_TOP + i));
        EXPECT_EQ(e.getCarParam_().m_x, g.m_x);
    }
    EXPECT_EQ(race.getGhostId(), PLAYER_ID_NO);
    // 690 is the 60-frame voice wait from the first test.
    EXPECT_EQ(race.getCount(), 390);
    EXPECT_EQ(race.getAccelVoiceWait(), 690);
    // 19 computer cars and the own car.
    ASSERT_NE(race.getConsole()->position(), nullptr);
    EXPECT_EQ(race.getConsole()->position()->getNowPosition(), 20);
    // The single race's seat lamp: dark while the car stands with the pedal
    // up, lit once it moves.
    clHeadLed::setStop(true);
    EXPECT_FALSE(lamp.frame());
    clHeadLed::setStop(false);
    EXPECT_TRUE(lamp.frame());
}

// A request for 25 computer cars is held to 20, the last one taking index 19's car, CAR_ID_Q3_OC6.
TEST(RaceSetup, ComputerCarsAreHeldToTwenty)
{
    RaceSetupParam s;
    s.computer_cars = 25;
    World w(s);
    clRace race;
    EXPECT_EQ(race.getEnemyCars().size(), 20u);
    EXPECT_EQ(race.getEnemyCars().back()->getCarParam_().m_car_id, CAR_ID_Q3_OC6);
}

TEST(RaceSetup, VersusCarsOfTheEnteredCabinets)
{
    // With four cabinets entered, every slot 0 to 3 has a car, slot 2 stands where the starting
    // grid table puts it, and 10 computer cars fill the field.
    RaceSetupParam s;
    s.mode = GAME_MODE_VERSUS;
    s.car = CAR_ID_Q3_A;  // 4
    s.versus_entered = 4;
    testsupport::SeatLampBoard lamp;
    ASSERT_TRUE(lamp.ok());
    lamp.light();
    World w(s);
    clRace race;
    for (int i = 0; i < 4; ++i) ASSERT_NE(race.getCar(i), nullptr) << i;
    const stGridSetting g = clGameIo::getInstance().getGridSettingParam(
        static_cast<emPlayerId>(clGameIo::getInstance().getStartingGridTable(2)));
    EXPECT_EQ(race.getCar(2)->getCarParam_().m_x, g.m_x);
    EXPECT_EQ(race.getEnemyCars().size(), 10u);
    // The linked race's seat lamp: with this cabinet in no match room it is
    // left as it was, where the single race's would go dark.
    clHeadLed::setStop(true);
    EXPECT_TRUE(lamp.frame());
}

// The own car is on slot 4, so the ghost takes slot 1 and no computer cars are added; the first
// race sits in a block so it is gone before the replay race is built.
TEST(RaceSetup, TimeAttackGhostOnTheNextSlotButNotDuringAReplay)
{
    RaceSetupParam s;
    s.mode = GAME_MODE_TIMEATTACK;
    s.own = PLAYER_ID_4;
    World w(s);
    clTimeAttackParam top;
    // A stored top time for this stage is what gives the race a ghost to run.
    top.m_race_time = 700000;
    clTimeAttackGrade::getInstance().setGradeParam(top, STAGE_ID_GRAND_CANYON, 0);
    {
        clRace race;
        EXPECT_EQ(race.getGhostId(), PLAYER_ID_1);
        ASSERT_NE(race.getCar(PLAYER_ID_1), nullptr);
        EXPECT_TRUE(race.getCar(PLAYER_ID_1)->getCarParam_().m_ghost);
        EXPECT_TRUE(w.rule().isGhost(PLAYER_ID_1));
        EXPECT_TRUE(race.getEnemyCars().empty());
    }

    // A replay log of a time-attack run, loaded as the attract replay does.
    ASSERT_TRUE(nsGameReplay::GameReplayInit(nsGameReplay::enGAME_REPLAY_MODE_REC, 10, -1));
    ASSERT_TRUE(nsGameReplay::GameReplayInit(nsGameReplay::enGAME_REPLAY_MODE_PLAY, 10, STAGE_ID_GRAND_CANYON));
    clGameIo::getInstance().setGameMode(GAME_MODE_TIMEATTACK);
    clRace replay;
    EXPECT_EQ(replay.getGhostId(), PLAYER_ID_NO);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(replay.getCar(i) != nullptr, i == PLAYER_ID_4) << i;
}

TEST(RaceSetup, AttractReplaySoundFollowsTheSetting)
{
    RaceSetupParam s;
    World w(s);
    clBackup* backup = &clBackup::getInstance();
    // l_demo makes each race an attract demo.
    l_demo = true;
    for (bool on : {false, true}) {
        backup->getGameIo().m_adv_sound = on;
        // The volumes are reset to 0.3 on each pass so the first pass cannot leave its values for
        // the second; with adv_sound on, parameter 2 drops to 0 and parameter 8 rises to 1, while
        // off both stay at 0.3.
        w.sound().setVolumeConfig(0.3f, 0.3f, 0.3f, 0.3f, 0.3f, 0.3f, 0.3f, 0.3f, 0.3f);
        clRace race;
        const float want_player = on ? 0.0f : 0.3f;
        const float want_voice = on ? 1.0f : 0.3f;
        EXPECT_FLOAT_EQ(w.sound().getVolumeParam(2), want_player) << on;
        EXPECT_FLOAT_EQ(w.sound().getVolumeParam(8), want_voice) << on;
        EXPECT_TRUE(w.sound().isEnable());
    }
}

TEST(RaceSetup, TheStageTakesItsModelsFromTheCache)
{
    RaceSetupParam s;
    s.stage = STAGE_ID_ICE_SNOW;
    World w(s);
    // The cache is made before the race so the stage loads its models into it.
    clDrawObjectCache::create(8);
    std::vector<const char*> paths;
    {
        clRace race;
        auto* stage = dynamic_cast<clStageDefault*>(race.getStage()->getInterface());
        ASSERT_NE(stage, nullptr);
        // Every stage model the stage holds must be the very object cached under that model's
        // path.
        for (int k = 0; k < STAGE_MODEL_TERMINAL; ++k) {
            const char* path = getStageModelParam(l_stage_params[STAGE_ID_ICE_SNOW], static_cast<emStageModel>(k)).m_path;
            paths.push_back(path);
            ASSERT_NE(clDrawObjectCache::getObject(path), nullptr) << path;
            EXPECT_EQ(stage->getModel(static_cast<emStageModel>(k)), clDrawObjectCache::getObject(path)) << path;
        }
    }
    // They stay for the race's result screens, until race models are released.
    for (const char* path : paths) EXPECT_NE(clDrawObjectCache::getObject(path), nullptr) << path;
    // Releasing the race load key removes the stage models; destroy ends the cache so later tests
    // start without it.
    clDrawObjectCache::releaseFromKey(clDrawObjectCache::LOAD_KEY_RACE);
    for (const char* path : paths) EXPECT_EQ(clDrawObjectCache::getObject(path), nullptr) << path;
    clDrawObjectCache::destroy();
}

TEST(RaceSetup, TearDownTurnsViewClippingBackOn)
{
    RaceSetupParam s;
    World w(s);
    {
        clRace race;
        // The countdown draws with clipping off.
        DrawObjectClipFlagSet(false);
        fragile_clip_flag = false;
    }
    EXPECT_TRUE(DrawObjectClipFlagSet(true));
    EXPECT_TRUE(fragile_clip_flag);
}

// --- input ---------------------------------------------------------------

class RaceInput : public ::testing::Test {
protected:
    // The World is built first and the hook runs before the race, so a hook can put things in
    // place, such as a ghost log, that the race picks up when it is built; the race is then made
    // master and told to use input data.
    void make(const RaceSetupParam& s, const std::function<void()>& hbefore_race = nullptr)
    {
        m_world = std::make_unique<World>(s);
        if (hbefore_race) {
            hbefore_race();
        }
        m_race = std::make_unique<clRace>();
        m_race->setMaster();
        m_race->setInputDataUse(true);
    }
    // Objects go in reverse of make, with the ghost replay finalised between so a log loaded by a
    // hook is not left for the next test.
    void TearDown() override
    {
        m_race.reset();
        nsGameReplay::GhostCar_Finalize(false);
        m_world.reset();
    }
    // Reads the input a slot's car was last given.
    void input(int hslot, float* hs, float* ha, float* hb) { m_race->getCar(hslot)->getInput_(hs, ha, hb); }

    std::unique_ptr<World> m_world;
    std::unique_ptr<clRace> m_race;
};

TEST_F(RaceInput, OneDriverTakesTheGameSteeringAndTheBoostEdge)
{
    // Pad 0 has raw steer 0.4 but game steer -0.4; the race must publish and give the car the game
    // steer, and the pressed boost shows as k.
    make(RaceSetupParam());
    racerig::Pad& p = m_world->pad(0);
    p.steer = 0.4f;
    p.game_steer = -0.4f;  // the mirror flip, as the device applies it
    p.game_steer_set = true;
    p.accel = 0.7f;
    p.brake = 0.2f;
    p.pressed = SW_BOOST;
    m_race->inputPlayer();
    float s, a, b;
    bool k;
    m_race->getNowInput(&s, &a, &b, &k);
    EXPECT_FLOAT_EQ(s, -0.4f);
    EXPECT_FLOAT_EQ(a, 0.7f);
    EXPECT_FLOAT_EQ(b, 0.2f);
    EXPECT_TRUE(k);
    input(0, &s, &a, &b);
    EXPECT_FLOAT_EQ(s, -0.4f);

    // In a demonstration the boost button does nothing.
    l_demo = true;
    m_race->inputPlayer();
    m_race->getNowInput(&s, &a, &b, &k);
    EXPECT_FALSE(k);
}

TEST_F(RaceInput, TwoMembersShareTheCarAndFeedTheUnisonMeasure)
{
    // Both members steer full left with accel 0.25, so the car gets the merged values from
    // TwoMembersInputMerge: -0.9375 steer and a full pedal from 0.25 and 0.25.
    RaceSetupParam s;
    s.play_member = 2;
    s.sub_mode = SUBMODE_2P_UNISON_MODE;
    make(s);
    m_world->pad(0).steer = -1.0f;
    m_world->pad(1).steer = -1.0f;
    m_world->pad(0).accel = 0.25f;
    m_world->pad(1).accel = 0.25f;
    m_race->inputPlayer();
    float st, a, b;
    input(0, &st, &a, &b);
    EXPECT_FLOAT_EQ(st, -0.9375f);
    EXPECT_FLOAT_EQ(a, 1.0f);
    EXPECT_FLOAT_EQ(b, 0.0f);

    // Mirror race flipped: the merged steering is negated after the clamp.
    clGameIo::getInstance().setMirrorMode(true);
    clGameIo::getInstance().setMirrorModeStartFlip(true);
    m_race->inputPlayer();
    input(0, &st, &a, &b);
    EXPECT_FLOAT_EQ(st, 0.9375f);
}

TEST_F(RaceInput, AMissingDeviceGivesNoInputAndOneMessage)
{
    RaceSetupParam s;
    s.play_member = 2;
    s.sub_mode = SUBMODE_2P_UNISON_MODE;
    make(s);
    m_world->pad(0).accel = 1.0f;
    // A device count of 1 leaves member two with no device; two frames run, and find equal to
    // rfind means the message appears exactly once.
    clInputDevice::getInstance().m_numMaxDevices = 1;
    testing::internal::CaptureStderr();
    m_race->inputPlayer();
    m_race->inputPlayer();
    const std::string err = testing::internal::GetCapturedStderr();
    // The count is put back before the checks, so a failed expectation cannot leave it at 1.
    clInputDevice::getInstance().m_numMaxDevices = 2;
    float st, a, b;
    input(0, &st, &a, &b);
    // Pad 0 holds accel 1, yet the shared car gets none.
    EXPECT_EQ(a, 0.0f);
    EXPECT_EQ(err.find("no input device"), err.rfind("no input device"));
    EXPECT_NE(err.find("no input device"), std::string::npos);
}

TEST_F(RaceInput, FinishFreezesEveryCarButTheGhostFollowsItsLog)
{
    // A ghost log of three frames, each with its own input, boost and place.
    auto frameOf = [](int k) {
        stDriveLogFrameData_ f{};
        f.fSteer = -0.2f + 0.3f * static_cast<float>(k);
        f.fAccel = 0.9f - 0.1f * static_cast<float>(k);
        f.fBrake = 0.6f * static_cast<float>(k == 2);
        f.vecX = 100.0f + 10.0f * static_cast<float>(k);
        f.vecY = 5.0f;
        f.vecZ = 200.0f - 20.0f * static_cast<float>(k);
        f.iBoost = k == 0 ? 0 : k == 1 ? 3 : 2;  // pressed, then boosting
        f.fBoostPower = 0.25f * static_cast<float>(k + 1);
        return f;
    };
    RaceSetupParam s;
    s.mode = GAME_MODE_TIMEATTACK;
    // Before the race is built, the hook records the three frames for CAR_ID_Q2_A, saves them
    // under the test's directory and loads the file as the ghost replay.
    make(s, [&] {
        clCarDriveLog4GhostCar log;
        log.InitLog(3, CAR_ID_Q2_A, 0.0f);
        ASSERT_TRUE(log.StartRec());
        for (int k = 0; k < 3; ++k) {
            ASSERT_TRUE(log.UpdateRec(frameOf(k)));
        }
        const std::string path = m_world->dir() + "/ghost.log";
        ASSERT_TRUE(log.endSaveLog(path.c_str(), 61.5f));
        nsGameReplay::GhostCar_Initialize(nsGameReplay::GHOST_REC_FRAME_MAX);
        ASSERT_TRUE(nsGameReplay::GhostCar_LoadReplayFile(path.c_str()));
    });
    const emPlayerId ghost = m_race->getGhostId();
    // The own car has the default slot, so the ghost is on slot 2.
    ASSERT_EQ(ghost, PLAYER_ID_2);
    m_world->pad(0).accel = 1.0f;
    m_world->pad(0).steer = 0.5f;
    // With the own car at the goal it is given zero input each frame, though getNowInput still
    // publishes the pad.
    m_world->rule().setRaceStatus(PLAYER_ID_1, RACE_STATUS_GOAL);

    float st, a, b;
    bool k;
    for (int f = 0; f < 3; ++f) {
        SCOPED_TRACE(f);
        m_race->updateGame();
        input(0, &st, &a, &b);
        EXPECT_EQ(a, 0.0f);
        EXPECT_EQ(st, 0.0f);
        m_race->getNowInput(&st, &a, &b, &k);
        EXPECT_FLOAT_EQ(a, 1.0f);  // the controls, as published
        EXPECT_FLOAT_EQ(st, 0.5f);

        // The ghost drives on from its log: input, boost and place.
        const stDriveLogFrameData_ want = frameOf(f);
        input(ghost, &st, &a, &b);
        EXPECT_FLOAT_EQ(st, want.fSteer);
        EXPECT_FLOAT_EQ(a, want.fAccel);
        // The ghost's brake passes through the pedal dead zone: frame 2's 0.6 gives (0.6 - 0.2) *
        // 1.25 = 0.5, while a zero brake stays 0.
        EXPECT_FLOAT_EQ(b, want.fBrake > 0.0f ? (want.fBrake - 0.2f) * 1.25f : 0.0f);  // the pedal's dead zone
        EXPECT_FLOAT_EQ(m_world->rule().getBoostPower(ghost), want.fBoostPower);
        // Boosting follows bit 2 of iBoost, so values 3 and 2 boost and 0 does not.
        EXPECT_EQ(m_world->rule().isBoostNow(ghost), (want.iBoost & 2) != 0);
        const clVector3& at = m_race->getCar(ghost)->getPosition_();
        EXPECT_FLOAT_EQ(at.x, want.vecX);
        EXPECT_FLOAT_EQ(at.y, want.vecY);
        EXPECT_FLOAT_EQ(at.z, want.vecZ);
    }
    // Past its last frame the ghost gets no input and its boost ends.
    m_race->updateGame();
    input(ghost, &st, &a, &b);
    EXPECT_EQ(a, 0.0f);
    EXPECT_EQ(m_world->rule().getBoostPower(ghost), 0.0f);
    EXPECT_FALSE(m_world->rule().isBoostNow(ghost));

    // Loss time changes nothing.
    m_world->rule().setRaceStatus(PLAYER_ID_1, RACE_STATUS_LOSS_TIME);
    m_race->inputPlayer();
    input(0, &st, &a, &b);
    EXPECT_FLOAT_EQ(a, 1.0f);
}

TEST_F(RaceInput, ALinkedCarWithoutSamplesRepeatsItsLastInput)
{
    // With two cabinets entered, slot 1 is a linked car whose input is taken from its client's
    // last sample.
    RaceSetupParam s;
    s.mode = GAME_MODE_VERSUS;
    s.versus_entered = 2;
    make(s);
    stNetInfo& net = m_race->getNetInfo();
    ASSERT_TRUE(net.m_players_state[1].m_live);
    net.m_clients[1].setInput(0.25f, 0.75f, 0.0f, false, 0.0f);
    net.m_clients[1].m_cumulative_average_time = 0.05f;
    // The race clock runs; the cabinet's last sample is far behind it.
    m_race->m_first_send = false;
    m_race->m_real_timer.m_top = 0.0;
    clTimer::frameTod = timeval{100, 0};
    m_race->inputPlayer();
    float st, a, b;
    input(1, &st, &a, &b);
    EXPECT_FLOAT_EQ(st, 0.25f);
    EXPECT_FLOAT_EQ(a, 0.75f);
    // Each frame without a sample takes one 30-frame step, 0.033333 s, off the average time: 0.05
    // becomes about 0.0167, and the next frame floors it at 0 rather than going negative.
    EXPECT_NEAR(net.m_clients[1].m_cumulative_average_time, 0.05f - 0.033333f, 1e-6f);
    m_race->inputPlayer();
    EXPECT_EQ(net.m_clients[1].m_cumulative_average_time, 0.0f);

    // A cabinet that is not live keeps zero input.
    net.m_players_state[1].m_live = false;
    m_race->inputPlayer();
    input(1, &st, &a, &b);
    EXPECT_EQ(a, 0.0f);
    // The frame time is cleared so later tests do not start 100 seconds in.
    clTimer::frameTod = timeval{};
}
