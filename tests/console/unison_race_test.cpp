// Two players on one car in a race: each wheel on a pad of its own, the
// race's console and device output run frame by frame, the steering read
// through a recorder in the device hub and the lamps through the race's.
#include <memory>
#include <utility>
#include <vector>

#include "carcore/grdcoll.h"
#include "console_fixture.h"
#include "kelmor/device/cabinet_lamps.h"
#include "kelmor/car/car_object.h"
#include "kelmor/device/device.h"
#include "kelmor/car/playercar.h"
#include "kelmor/race/game_io.h"
#include "kelmor/race/race.h"
#include "race/race_rig.h"

using namespace nsKelmorGameDef;

namespace {

// The steering's shocks and wheel pulls.
class SteerShocks : public clSteerInterface {
public:
    void setCenter(int hunit, float hv) override { center[hunit & 1] = hv; }
    void shock(int hunit, emSteerShockType hkind) override { shocks.push_back({hunit, hkind}); }
    float center[2] = {0.0f, 0.0f};
    std::vector<std::pair<int, emSteerShockType>> shocks;
};

class UnisonRace : public ConsoleTest {
protected:
    void SetUp() override
    {
        ConsoleTest::SetUp();
        startRace(GAME_MODE_SINGLE, STAGE_ID_GRAND_CANYON, 2, SUBMODE_2P_UNISON_MODE);
        clGameIo::getInstance().setOtherCarMember(0);
        racerig::installPads(&m_pad[0], &m_pad[1]);
        clGroundColl::setGround(clGameIo::getStageParam(STAGE_ID_GRAND_CANYON)->m_grd_header, nullptr);
        m_race = std::make_unique<clRace>();
        m_race->m_device.reset(new clDevice(nullptr, 0, false));
        m_steer = new SteerShocks();
        m_race->m_device->m_steer_device.reset(m_steer);
        m_race->m_cnt = 0;
        m_race->getConsole()->setCountDownConsoleDisp(true);  // the race has started
        ownCar().m_race_status = RACE_STATUS_RUNNING;
        // On dirt at 150 km/h, standing in place.
        clPlayerCar& car = *m_race->getCar(own())->getCarLogic_();
        clVector3 v(0.0f, 0.0f, 150.0f / 3.6f);
        car.setForce(&v);
        car.m_fly = false;
        car.m_left_grdid = car.m_right_grdid = DART1;
    }
    void TearDown() override
    {
        m_race.reset();
        clInputDevice::destroy();
        ConsoleTest::TearDown();
    }
    // The two wheels.
    void wheels(float hleft, float hright)
    {
        m_pad[0]->steer = hleft;
        m_pad[1]->steer = hright;
    }
    // One race frame's console feed, console step and device output; the
    // shocks it gave.
    std::vector<std::pair<int, emSteerShockType>> frame()
    {
        m_steer->shocks.clear();
        m_race->updateConsole();
        m_race->getConsole()->run(0);
        m_race->updateDevice();
        return m_steer->shocks;
    }
    int lamps() const { return m_race->getRaceLed()->getUnisonState(); }

    racerig::Pad* m_pad[2] = {nullptr, nullptr};
    SteerShocks* m_steer = nullptr;
    std::unique_ptr<clRace> m_race;
};

}  // namespace

// Agreeing at speed, the two icons join and stars fly to the gauge, each
// adding 0.02 as it arrives; the lamps read CONTACT, and nothing shakes.
TEST_F(UnisonRace, AgreeingWheelsEarnStarsThatFillTheGauge)
{
    const clRaceConsoleUnisonMode& unison = *m_race->getConsole()->unisonMode();
    rule().setBoostPower(own(), 0.1f);
    wheels(0.1f, 0.35f);
    std::vector<float> gains;
    float before = rule().getBoostPower(own());
    for (int f = 0; f < 150; ++f) {
        EXPECT_TRUE(frame().empty()) << f;
        const float now = rule().getBoostPower(own());
        if (now != before) gains.push_back(now - before);
        before = now;
    }
    EXPECT_EQ(unison.contactMode(), 1);
    EXPECT_TRUE(unison.isGoodUnion());
    EXPECT_EQ(lamps(), UNISON_STATE_CONTACT);
    EXPECT_GE(unison.starNum(), 3);
    ASSERT_GE(gains.size(), 2u) << unison.starNum() << " stars";
    for (float g : gains) EXPECT_NEAR(g, 0.02f, 1e-5f);
    EXPECT_NEAR(rule().getBoostPower(own()), 0.1f + 0.02f * gains.size(), 1e-5f);
    EXPECT_EQ(rule().m_unison_star_num, unison.starNum());
}

// Crossed over, the wheels clash: the lamps read COMBINE, and both wheels get
// a unison shock on each frame whose bounce passes 0.9, on no other. Apart
// again, the lamps go back to SEPARATE.
TEST_F(UnisonRace, ClashingWheelsShakeBothWheelsOnTheBounce)
{
    const clRaceConsole& hud = *m_race->getConsole();
    wheels(0.5f, 0.0f);
    int shaken = 0, calm = 0;
    for (int f = 0; f < 40; ++f) {
        const auto shocks = frame();
        if (hud.unisonMode()->contactMode() != 3) {
            EXPECT_TRUE(shocks.empty()) << f;
            continue;
        }
        EXPECT_EQ(lamps(), UNISON_STATE_COMBINE) << f;
        if (hud.getHandleBounce() > 0.9f) {
            ++shaken;
            ASSERT_EQ(shocks.size(), 2u) << f;
            EXPECT_EQ(shocks[0], std::make_pair(0, STEER_SHOCK_TYPE_UNISON_MODE));
            EXPECT_EQ(shocks[1], std::make_pair(1, STEER_SHOCK_TYPE_UNISON_MODE));
        } else {
            ++calm;
            EXPECT_TRUE(shocks.empty()) << f << " bounce " << hud.getHandleBounce();
        }
    }
    // Three frames in every ten of the bounce's cycle pass 0.9.
    EXPECT_GE(shaken, 9);
    EXPECT_GE(calm, 21);

    wheels(-0.6f, 0.6f);
    for (int f = 0; f < 30; ++f) EXPECT_TRUE(frame().empty()) << f;
    EXPECT_EQ(hud.unisonMode()->contactMode(), 0);
    EXPECT_EQ(lamps(), UNISON_STATE_SEPARATE);
}
