/*
 * Drives the race's per-frame device update and checks what the steering wheel and the seat
 * receive, through recorders put in place of the real devices. The fixture builds a world with no
 * computer cars, rebuilds the ground attribute table, and hands the race a device hub wired to the
 * seat recorder and the steering recorder. Each test then sets the player car's speed and ground
 * ids through the helpers, calls updateDevice, and reads the recorders. The tests cover ground
 * feel, shocks, the unison centre pull and the seat's status and data.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kelmor/device/device.h"
#include "kelmor/car/grd_attr_data.h"
#include "kelmor/device/kelmor_device-motion_stop.h"
#include "kernel/kelmor_device-sheet.h"
#include "race_rig.h"
#include "graphics/held_window.h"
#include "support/fragile_stage.h"

using namespace nsKelmorGameDef;
using namespace racerig;

namespace {

// The steering interface's calls of one frame.
class SteerRec : public clSteerInterface {
public:
    // The unit index is masked to 0 or 1, so any unit number lands in one of the two slots.
    void setCenter(int hunit, float hv) override { center[hunit & 1] = hv; }
    void setViscosity(float ha, float hb) override
    {
        visc[0] = ha;
        visc[1] = hb;
    }
    void setVibrate(float ha, float hb) override
    {
        vib[0] = ha;
        vib[1] = hb;
    }
    void shock(int hunit, emSteerShockType hkind) override { shocks.push_back({hunit, hkind}); }
    void update() override { ++updates; }

    // The start values of 9 and -1 differ from every value the tests expect, so a call that never
    // came fails the checks.
    float center[2] = {9.0f, 9.0f};
    float visc[2] = {-1.0f, -1.0f};
    float vib[2] = {-1.0f, -1.0f};
    std::vector<std::pair<int, emSteerShockType>> shocks;
    int updates = 0;
};

// The seat's calls.
class SeatRec : public clKelmorSheetDevice {
public:
    SeatRec() : clKelmorSheetDevice(KSGS_NO, true) {}
    void setGameStatus(emKelmorSheetGameStatus hs, bool) override { statuses.push_back(hs); }
    void transData() override { ++trans; }
    void setKSCarData(const stKSCarData& hd) override { data = hd; ++datas; }
    void setBoostPower(float hp) override { boost_power = hp; }
    void setRealInput(unsigned char hs, unsigned char ha, unsigned char hb) override
    {
        input[0] = hs;
        input[1] = ha;
        input[2] = hb;
    }
    void setVibrate(float ha, float hb) override
    {
        vib[0] = ha;
        vib[1] = hb;
    }
    void shock(emSheetShockType hkind) override { shocks.push_back(hkind); }

    std::vector<emKelmorSheetGameStatus> statuses;
    int trans = 0;
    int datas = 0;
    stKSCarData data{};
    float boost_power = -1.0f;
    unsigned char input[3] = {0, 0, 0};
    float vib[2] = {-1.0f, -1.0f};
    std::vector<emSheetShockType> shocks;
};

// A race whose device hub talks to the recorders.
class RaceDevice : public ::testing::Test {
protected:
    // The world comes first and the ground table is destroyed and created again, so each test sees
    // a freshly built table. m_steer keeps a plain pointer to the recorder so it can be read after
    // being handed to the device.
    void make(emSubMode2P hsub = SUBMODE_2P_NO, int hmembers = 1)
    {
        RaceSetupParam s;
        s.computer_cars = 0;
        s.sub_mode = hsub;
        s.play_member = hmembers;
        m_world.reset(new World(s));
        clGrdAttrData::destroy();
        clGrdAttrData::create();
        m_race.reset(new clRace());
        m_race->m_device.reset(new clDevice(&m_seat, 0, true));
        m_steer = new SteerRec();
        m_race->m_device->m_steer_device.reset(m_steer);
        m_race->m_cnt = 0;
    }
    // Releases the race before the ground table and the world, the reverse of the order make
    // builds them in.
    void TearDown() override
    {
        m_race.reset();
        clGrdAttrData::destroy();
        m_world.reset();
    }
    clCarObject& car() { return *m_race->getCar(PLAYER_ID_1); }
    clPlayerCar& physics() { return *car().getCarLogic_(); }
    void speed(float hkmh)
    {
        // Dividing by 3.6 turns km/h into the force's units along z; 100 km/h gives about 27.8.
        clVector3 f(0.0f, 0.0f, hkmh / 3.6f);
        physics().setForce(&f);
    }
    void ground(tdGroundAttribute hleft, tdGroundAttribute hright)
    {
        // Clearing m_fly puts the car on the ground, so the ground ids below take effect.
        physics().m_fly = false;
        physics().m_left_grdid = hleft;
        physics().m_right_grdid = hright;
    }

    SeatRec m_seat;
    SteerRec* m_steer = nullptr;
    std::unique_ptr<World> m_world;
    std::unique_ptr<clRace> m_race;
};

}  // namespace

TEST_F(RaceDevice, GroundFeelByRowAndNothingInTheAirOrAfterTheGoal)
{
    make();
    const stGrdAttrData* ice = clGrdAttrData::getInstance().find(ICE1);
    ASSERT_NE(ice, nullptr);
    speed(100.0f);
    ground(ICE1, ICE1);
    m_race->updateDevice();
    // Both sides on the ice row make the expected values that row's figures scaled by 2 and 0.5;
    // updates counts one update() call per updateDevice.
    EXPECT_FLOAT_EQ(m_steer->visc[0], 0.5f * 2.0f * ice->m_viscosity_max_accel);
    EXPECT_FLOAT_EQ(m_steer->visc[1], 0.5f * 2.0f * ice->m_viscosity_saturate);
    EXPECT_FLOAT_EQ(m_steer->vib[1], 2.0f * ice->m_vibrate_trq * 0.5f);
    EXPECT_FLOAT_EQ(m_seat.vib[1], 2.0f * ice->m_sheet_vibrate_trq * 0.5f);
    EXPECT_EQ(m_steer->updates, 1);

    // A ground kind no row lists: 0.2 and 0.2 from each side.
    speed(0.0f);
    ground(0x40000000u, 0x40000000u);
    m_race->updateDevice();
    EXPECT_FLOAT_EQ(m_steer->visc[0], 0.2f);
    EXPECT_FLOAT_EQ(m_steer->visc[1], 0.2f);
    EXPECT_EQ(m_steer->vib[0], 0.0f);

    // In the air the viscosity drops to zero even over a known ground.
    physics().m_fly = true;
    m_race->updateDevice();
    EXPECT_EQ(m_steer->visc[0], 0.0f);

    // After the goal: no viscosity, vibration or shock.
    ground(ICE1, ICE1);
    speed(100.0f);
    m_world->rule().m_race_status = RACE_STATUS_GOAL;
    m_race->updateDevice();
    EXPECT_EQ(m_steer->visc[0], 0.0f);
    EXPECT_EQ(m_steer->visc[1], 0.0f);
    EXPECT_EQ(m_steer->vib[1], 0.0f);
    EXPECT_EQ(m_seat.vib[1], 0.0f);
    EXPECT_TRUE(m_steer->shocks.empty());
}

TEST_F(RaceDevice, ShockGoesToTheDriverOrBothWheelsAndTheSeat)
{
    make();
    speed(60.0f);
    ground(DART1, DART1);
    m_race->updateDevice();
    EXPECT_TRUE(m_steer->shocks.empty());

    // A breakable hit: one fragile shock to the current driver's wheel and the seat.
    testsupport::FragileStage fragile;
    const nsFragile::_stFragile kind = testsupport::boxKind();
    fragile.place(kind, {physics().m_tns.x, physics().m_tns.y - 5.0f, physics().m_tns.z});
    // Clearing the idle flag lets update_ run the car's own step, which detects the box placed 5
    // below it; the assertion guards that premise before the shock is checked.
    car().setIdleFlag_(false);
    car().update_();
    ASSERT_TRUE(car().isHitFragile_());
    m_race->updateDevice();
    ASSERT_EQ(m_steer->shocks.size(), 1u);
    EXPECT_EQ(m_steer->shocks[0].first, m_world->rule().getCurrentPlayer());
    EXPECT_EQ(m_steer->shocks[0].second, STEER_SHOCK_TYPE_FRAGILE);
    ASSERT_EQ(m_seat.shocks.size(), 1u);
    EXPECT_EQ(m_seat.shocks[0], SHEET_SHOCK_TYPE_FRAGILE);

    // With the effects off, nothing.
    m_race->m_steer_effect = false;
    m_race->updateDevice();
    EXPECT_EQ(m_steer->shocks.size(), 1u);
    EXPECT_EQ(m_steer->visc[0], 0.0f);
}

TEST_F(RaceDevice, UnisonPullTowardTheOtherWheel)
{
    // Unison mode with two members gives each pad its own wheel, and each wheel's centre follows
    // the other pad. The table shows the pull's size depending on speed: at 170 km/h a steer of
    // 0.5 gives 0.25, at 110 km/h a steer of 0.6 gives only 0.15.
    make(SUBMODE_2P_UNISON_MODE, 2);
    struct Case {
        float kmh, s0, s1;
        float c0, c1;
    } cases[] = {
        {170.0f, 0.4f, 0.4f, -0.2f, -0.2f},   // agreeing: pushed apart, half the other's angle
        {170.0f, 0.5f, -0.1f, -0.05f, 0.25f}, // disagreeing: pulled toward the other
        {40.0f, 0.5f, -0.1f, 0.0f, 0.0f},     // below 50 km/h no pull
        {110.0f, 0.0f, 0.6f, 0.15f, 0.0f},
    };
    for (const Case& k : cases) {
        speed(k.kmh);
        ground(DART1, DART1);
        m_world->pad(0).steer = k.s0;
        m_world->pad(1).steer = k.s1;
        m_race->updateDevice();
        EXPECT_NEAR(m_steer->center[0], k.c0, 1e-5f) << k.kmh << " " << k.s0 << " " << k.s1;
        EXPECT_NEAR(m_steer->center[1], k.c1, 1e-5f) << k.kmh << " " << k.s0 << " " << k.s1;
    }
    // A breakable hit shocks both wheels.
    testsupport::FragileStage fragile;
    const nsFragile::_stFragile kind = testsupport::boxKind();
    fragile.place(kind, {physics().m_tns.x, physics().m_tns.y - 5.0f, physics().m_tns.z});
    car().setIdleFlag_(false);
    car().update_();
    m_race->updateDevice();
    // In unison the one hit becomes a shock for wheel 0 and then wheel 1.
    ASSERT_EQ(m_steer->shocks.size(), 2u);
    EXPECT_EQ(m_steer->shocks[0].first, 0);
    EXPECT_EQ(m_steer->shocks[1].first, 1);
}

TEST_F(RaceDevice, SeatGetsTheCarDataAndWaitsUntil180)
{
    // The motion alert draws its notices: it needs GL, from the test
    // program's one window.
    ASSERT_TRUE(graphicstest::holdWindow());
    make();
    ASSERT_TRUE(clMotionControlAlert::create(true, true));
    // A wait of 0 sends the raw input on this very update.
    m_race->m_device->m_send_input_data_wait = 0;
    m_race->m_now_steer = -1.0f;
    m_race->m_now_accel = 1.0f;
    m_race->m_now_brake = 0.5f;
    // The count at 181 keeps the seat waiting and 180 lets it play. After two updates, datas and
    // trans at 2 show one car-data hand-over and one transData per update. The steer of -1, accel
    // of 1 and brake of 0.5 arrive as 0, 255 and 127.
    m_race->m_cnt = 181;
    m_race->updateDevice();
    ASSERT_FALSE(m_seat.statuses.empty());
    EXPECT_EQ(m_seat.statuses.back(), KSGS_PLAY_WAIT);
    m_race->m_cnt = 180;
    m_race->updateDevice();
    EXPECT_EQ(m_seat.statuses.back(), KSGS_PLAY);
    EXPECT_EQ(m_seat.datas, 2);
    EXPECT_EQ(m_seat.trans, 2);
    EXPECT_EQ(m_seat.input[0], 0);
    EXPECT_EQ(m_seat.input[1], 255);
    EXPECT_EQ(m_seat.input[2], 127);
    stKSCarData d;
    car().getKSCarData_(&d);
    EXPECT_EQ(m_seat.data.m_tns[0], d.m_tns[0]);

    // While the input wait runs, the raw input is zero.
    m_race->m_device->m_send_input_data_wait = 3;
    // Each update while the wait runs lowers it by one (3 to 2) and sends zero input.
    m_race->updateDevice();
    EXPECT_EQ(m_seat.input[1], 0);
    EXPECT_EQ(m_race->m_device->m_send_input_data_wait, 2);

    // The seat's motion runs on the service thread: it is handed the own
    // car's boost gauge while that car boosts, else nothing.
    EXPECT_EQ(m_seat.boost_power, 0.0f);
    // The own car is picked by the active machine id, so only that entry of the rule's car list
    // drives the seat's boost power.
    const emPlayerId own = clGameIo::getInstance().getActiveMachineId();
    m_world->rule().mimp_car_list[own].m_boost_power = 0.75f;
    m_race->updateDevice();
    EXPECT_EQ(m_seat.boost_power, 0.0f) << "a full gauge is no boost";
    m_world->rule().mimp_car_list[own].m_boost_now = true;
    m_race->updateDevice();
    EXPECT_EQ(m_seat.boost_power, 0.75f);
    clMotionControlAlert::destroy();
}
