/*
 * Checks the collision reaction component on top of the drive harness's cars. The fixture writes a
 * reaction script into a temporary folder, builds the component from it, and registers the player
 * truck and two computer trucks. Each test calls setReaction(), update() or updateSideBySide() and
 * reads back the stored reaction and the forces, directions and postures written onto the cars.
 * The tests cover script keys, a missing script, the force chosen for each collision direction,
 * how long a force is held, when a running reaction is replaced, the side-by-side push, and
 * refused car ids.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "datawriter/car_hit_scripts.h"
#include "datawriter/demo_tree.h"
#include "kelmor/race/race_car_collition_reaction.h"
#include "support/drive_harness.h"
#include "support/test_support.h"

using namespace nsKelmorGameDef;

namespace {

typedef nsSystem::nsMath::clVector3f V;

// The reactions over the drive harness's physics: the player truck in slot
// 0, computer trucks in slots 4 and 5, read from a script in a folder of its
// own.
class Reaction : public ::testing::Test {
protected:
    // Every test starts from the demo script; tests that need other values call script() again.
    void SetUp() override { script(demodata::carCollitionReactionNutText()); }

    // The component reads its script only when it is built, so each new text is written first and
    // then a fresh component is built and registered; reset() deletes the old one.
    void script(const std::string& htext)
    {
        std::string error;
        ASSERT_TRUE(demodata::writeFile(path(), htext, &error)) << error;
        m_reaction.reset(new clRaceCarCollitionReaction(path().c_str()));
        m_reaction->registPlayerCar(&m_drive.player());
        // The first registered computer truck, enemy(0), is the car addressed as PLAYER_COM_TOP in
        // the tests below.
        m_reaction->registEnemyCar(&m_drive.enemy(0));
        m_reaction->registEnemyCar(&m_drive.enemy(1));
    }
    std::string path() const { return m_dir / "car_collition_reaction.nut"; }
    clRaceCarCollitionReaction& r() { return *m_reaction; }
    // Turns a car's clVector3 force into the test vector type so it can be compared.
    static V force(const clVector3& hv) { return V(hv.x, hv.y, hv.z); }
    static void setForce(clPlayerCar& hcar, float hx, float hy, float hz)
    {
        clVector3 v(hx, hy, hz);
        hcar.setForce(&v);
    }

    testsupport::TempDir m_dir;
    driveharness::DriveHarness m_drive{driveharness::STAGE_GRD, 2};
    std::unique_ptr<clRaceCarCollitionReaction> m_reaction;
};

TEST_F(Reaction, ScriptKeysAndTheComputerRowsReadThePlayerEnemyKeys)
{
    // EE keys in the script are not read: the EE rows are the PE rows.
    script(demodata::carCollitionReactionNutText() + "CAR_COLL_EE_FORWARD_SCALE <- 9.0\nCAR_COLL_EE_BACK_TIME <- 99\n");
    // back 0 and 1 step from each FORWARD mode to its BACK mode, so both directions are compared.
    for (int back = 0; back < 2; ++back) {
        const auto& ee = r().getParam(static_cast<emCarCollitionMode>(CAR_COLLITION_MODE_EE_FORWARD + back));
        const auto& pe = r().getParam(static_cast<emCarCollitionMode>(CAR_COLLITION_MODE_PE_FORWARD + back));
        EXPECT_FLOAT_EQ(ee.speed_scale, pe.speed_scale);
        EXPECT_EQ(ee.speed_scale_time, pe.speed_scale_time);
        EXPECT_EQ(ee.multiple_reaction_enable, pe.multiple_reaction_enable);
    }
    // These values come from the demo script text.
    EXPECT_FLOAT_EQ(r().getParam(CAR_COLLITION_MODE_EP_FORWARD).speed_scale, 1.1f);
    EXPECT_EQ(r().getParam(CAR_COLLITION_MODE_PP_BACK).speed_scale_time, 15);
    EXPECT_TRUE(r().getParam(CAR_COLLITION_MODE_PP_FORWARD).multiple_reaction_enable);
    EXPECT_FLOAT_EQ(r().getCrashDir(), 20.0f);
    EXPECT_FLOAT_EQ(r().getCrashSpin(), 0.5f);
    EXPECT_EQ(r().getCrashTimer(), 40);
    EXPECT_FLOAT_EQ(r().getCrashPowerEnemy(), 0.9f);
    EXPECT_FLOAT_EQ(r().getCrashSpinEnemy(), -0.6f);
    EXPECT_EQ(r().getCrashTimerEnemy(), 50);
    EXPECT_NE(r().getCrashSpin(), 0.0f);
    EXPECT_NE(r().getCrashSpinEnemy(), 0.0f);
}

TEST_F(Reaction, MissingScriptIsReportedByNameAndLeavesZeros)
{
    // The constructor names the missing file on stderr and leaves every parameter at zero, the EE
    // rows included.
    testing::internal::CaptureStderr();
    clRaceCarCollitionReaction none((m_dir / "absent.nut").c_str());
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("absent.nut"), std::string::npos) << said;
    EXPECT_FLOAT_EQ(none.getParam(CAR_COLLITION_MODE_PP_FORWARD).speed_scale, 0.0f);
    EXPECT_EQ(none.getParam(CAR_COLLITION_MODE_EE_BACK).speed_scale_time, 0);
    EXPECT_FLOAT_EQ(none.getCrashSpin(), 0.0f);
    EXPECT_EQ(none.getCrashTimerEnemy(), 0);
}

TEST_F(Reaction, ReactionForceByDirection)
{
    // PP FORWARD scales by 2, PP BACK by 0.5 and PE BACK by 0.
    script("CAR_COLL_PP_FORWARD_SCALE <- 2.0\nCAR_COLL_PP_FORWARD_TIME <- 5\n"
           "CAR_COLL_PP_BACK_SCALE <- 0.5\nCAR_COLL_PP_BACK_TIME <- 5\n"
           "CAR_COLL_PE_BACK_SCALE <- 0.0\nCAR_COLL_PE_BACK_TIME <- 5\n");
    // Worked cases: BACK gives (3,0,4) * 0.5 = (1.5,0,2). FORWARD takes the other's direction
    // (0,0,-1) at the own speed 5 and doubles it to (0,0,-10). An upward y of 12 is cut to 5 and
    // then halved to 2.5, while -12 just halves to -6. FORWARD turns speed 10 into (0,10,0), cuts
    // y to 5 and doubles it back to 10.
    struct Case {
        const char* what;
        emCarCollitionMode mode;
        V own, other, want;
    } cases[] = {
        {"BACK keeps the own vector", CAR_COLLITION_MODE_PP_BACK, V(3, 0, 4), V(0, 0, -9), V(1.5f, 0, 2)},
        {"FORWARD: the other's direction at the own speed", CAR_COLLITION_MODE_PP_FORWARD, V(3, 0, 4), V(0, 0, -9),
         V(0, 0, -10)},
        {"FORWARD with the other standing still", CAR_COLLITION_MODE_PP_FORWARD, V(3, 0, 4), V(0, 0, 0), V(0, 0, 0)},
        {"FORWARD with the own car standing still", CAR_COLLITION_MODE_PP_FORWARD, V(0, 0, 0), V(1, 0, 0),
         V(0, 0, 0)},
        {"y capped at 5 before the scale", CAR_COLLITION_MODE_PP_BACK, V(0, 12, 0), V(1, 0, 0), V(0, 2.5f, 0)},
        {"a downward part is not limited", CAR_COLLITION_MODE_PP_BACK, V(0, -12, 0), V(1, 0, 0), V(0, -6, 0)},
        {"FORWARD y capped after the turn", CAR_COLLITION_MODE_PP_FORWARD, V(0, 0, 10), V(0, 1, 0), V(0, 10, 0)},
        {"SCALE 0 holds the car still", CAR_COLLITION_MODE_PE_BACK, V(30, 0, 40), V(1, 0, 0), V(0, 0, 0)},
    };
    for (const Case& c : cases) {
        // Cancel first, since a running reaction may block the next request, as
        // MultipleFlagDecidesWhetherARunningReactionIsReplaced shows.
        r().cancel(PLAYER_ID_1);
        r().setReaction(PLAYER_ID_1, c.mode, V(0, 0, 0), c.own, c.other);
        const V& f = r().getReaction(PLAYER_ID_1).force;
        EXPECT_NEAR(f.m_x, c.want.m_x, 1e-4f) << c.what;
        EXPECT_NEAR(f.m_y, c.want.m_y, 1e-4f) << c.what;
        EXPECT_NEAR(f.m_z, c.want.m_z, 1e-4f) << c.what;
        // The mode asked for is the mode stored, even when the force comes out zero.
        EXPECT_EQ(r().getReaction(PLAYER_ID_1).mode, c.mode) << c.what;
    }
}

TEST_F(Reaction, ForceHeldForTimeLessOneFramesThenReleased)
{
    // EP FORWARD holds for a time of 4 and PE BACK, whose row also serves EE BACK, for 1.
    script("CAR_COLL_EP_FORWARD_SCALE <- 1.0\nCAR_COLL_EP_FORWARD_TIME <- 4\n"
           "CAR_COLL_PE_BACK_SCALE <- 1.0\nCAR_COLL_PE_BACK_TIME <- 1\n");
    clPlayerCar& car = m_drive.player();
    clEnemyCar& e4 = m_drive.enemy(0);
    // The first pass ends the zeroed records without writing a force.
    setForce(car, 7, 0, 0);
    r().update();
    EXPECT_FLOAT_EQ(car.m_force.x, 7.0f);

    // An own vector (0,0,2) turned to the other's direction (1,0,0) at scale 1 gives (2,0,0).
    r().setReaction(PLAYER_ID_1, CAR_COLLITION_MODE_EP_FORWARD, V(0, 0, 0), V(0, 0, 2), V(1, 0, 0));
    r().setReaction(PLAYER_COM_TOP, CAR_COLLITION_MODE_EE_BACK, V(0, 0, 0), V(0, 0, 3), V(1, 0, 0));
    int written = 0;
    for (int frame = 0; frame < 6; ++frame) {
        // Forces are reset to (9,0,9) every frame, so a frame counts only if update() wrote the
        // reaction force.
        setForce(car, 9, 0, 9);
        r().update();
        if (car.m_force.x == 2.0f && car.m_force.z == 0.0f) ++written;
    }
    // A time of 4 writes on 3 of the 6 frames, and the reaction then ends as TERMINAL.
    EXPECT_EQ(written, 3);
    EXPECT_EQ(r().getReaction(PLAYER_ID_1).mode, CAR_COLLITION_MODE_TERMINAL);
    // A reaction of time 1 never writes; one car ending leaves the others.
    EXPECT_EQ(r().getReaction(PLAYER_COM_TOP).mode, CAR_COLLITION_MODE_TERMINAL);
    // Car e4 never receives the (0,0,3) that its EE BACK reaction would have written.
    EXPECT_NE(e4.m_force.z, 3.0f);
}

TEST_F(Reaction, MultipleFlagDecidesWhetherARunningReactionIsReplaced)
{
    // PP FORWARD may be replaced while it runs; PP BACK may not.
    script("CAR_COLL_PP_FORWARD_SCALE <- 1.0\nCAR_COLL_PP_FORWARD_TIME <- 10\nCAR_COLL_PP_FORWARD_MULTIPLE <- true\n"
           "CAR_COLL_PP_BACK_SCALE <- 1.0\nCAR_COLL_PP_BACK_TIME <- 10\nCAR_COLL_PP_BACK_MULTIPLE <- false\n");
    r().cancel(PLAYER_ID_1);
    // BACK is running and cannot be replaced, so the FORWARD request is dropped.
    r().setReaction(PLAYER_ID_1, CAR_COLLITION_MODE_PP_BACK, V(0, 0, 0), V(1, 0, 0), V(0, 0, 0));
    r().setReaction(PLAYER_ID_1, CAR_COLLITION_MODE_PP_FORWARD, V(0, 0, 0), V(1, 0, 0), V(0, 0, 1));
    EXPECT_EQ(r().getReaction(PLAYER_ID_1).mode, CAR_COLLITION_MODE_PP_BACK);

    r().cancel(PLAYER_ID_1);
    // FORWARD is running and can be replaced, so BACK takes over with the own vector (2,0,0) at
    // scale 1.
    r().setReaction(PLAYER_ID_1, CAR_COLLITION_MODE_PP_FORWARD, V(0, 0, 0), V(1, 0, 0), V(0, 0, 1));
    r().setReaction(PLAYER_ID_1, CAR_COLLITION_MODE_PP_BACK, V(0, 0, 0), V(2, 0, 0), V(0, 0, 0));
    EXPECT_EQ(r().getReaction(PLAYER_ID_1).mode, CAR_COLLITION_MODE_PP_BACK);
    EXPECT_FLOAT_EQ(r().getReaction(PLAYER_ID_1).force.m_x, 2.0f);
}

TEST_F(Reaction, SideBySidePush)
{
    clPlayerCar& car = m_drive.player();
    clEnemyCar& e4 = m_drive.enemy(0);
    // A push happens when both steering values share a side or are zero; opposite signs, or a car
    // moving at only 0.05, leave both forces alone.
    struct Case {
        const char* what;
        float steer1, steer2;
        V f1, f2;
        bool pushed;
    } cases[] = {
        {"same side", 0.3f, 0.1f, V(0, 0, 10), V(10, 0, 0), true},
        {"both straight", 0.0f, 0.0f, V(0, 0, 10), V(10, 0, 0), true},
        {"both left", -0.3f, -0.5f, V(0, 0, 10), V(10, 0, 0), true},
        {"opposite steering", -0.3f, 0.2f, V(0, 0, 10), V(10, 0, 0), false},
        {"one standing", 0.1f, 0.1f, V(0, 0, 10), V(0.05f, 0, 0), false},
    };
    for (const Case& c : cases) {
        // A fresh component for each case, so no reaction or push from the previous case carries
        // over.
        script(demodata::carCollitionReactionNutText());
        car.m_exec_steer = c.steer1;
        e4.m_exec_steer = c.steer2;
        setForce(car, c.f1.m_x, c.f1.m_y, c.f1.m_z);
        clVector3 f2(c.f2.m_x, c.f2.m_y, c.f2.m_z);
        e4.setForce(&f2);
        // A running EP FORWARD reaction on the player, used below to show that the push cancels
        // it.
        r().setReaction(PLAYER_ID_1, CAR_COLLITION_MODE_EP_FORWARD, V(0, 0, 0), V(0, 0, 4), V(0, 0, 1));
        // The player's force points along z (0 degrees) and e4's along x (90 degrees).
        r().updateSideBySide(PLAYER_ID_1, PLAYER_COM_TOP);
        V n1 = force(car.m_force), n2 = force(e4.m_force);
        if (!c.pushed) {
            EXPECT_FLOAT_EQ(n1.m_z, c.f1.m_z) << c.what;
            EXPECT_FLOAT_EQ(n2.m_x, c.f2.m_x) << c.what;
            continue;
        }
        // Each turns a quarter of the right angle, 22.5 degrees, and keeps its speed.
        EXPECT_NEAR(n1.calcLength(), 10.0f, 1e-4f) << c.what;
        EXPECT_NEAR(n2.calcLength(), 10.0f, 1e-4f) << c.what;
        // 57.29578 converts radians to degrees; 22.5 = 0 + 90/4 and 67.5 = 90 - 90/4.
        EXPECT_NEAR(std::atan2(n1.m_x, n1.m_z) * 57.29578f, 22.5f, 1e-3f) << c.what;
        EXPECT_NEAR(std::atan2(n2.m_x, n2.m_z) * 57.29578f, 67.5f, 1e-3f) << c.what;
        // The bodies turn with their forces.
        EXPECT_NEAR(car.m_posture.list[8], n1.m_x / 10.0f, 1e-4f) << c.what;
        EXPECT_NEAR(car.m_dir, 22.5f, 1e-3f) << c.what;
        EXPECT_NEAR(e4.m_dir, 67.5f, 1e-3f) << c.what;
        // The push cancels the running reaction in the frame's pass.
        r().update();
        EXPECT_EQ(r().getReaction(PLAYER_ID_1).mode, CAR_COLLITION_MODE_TERMINAL) << c.what;
        // The force z is left as the push set it, so the cancelled reaction writes nothing over
        // it.
        EXPECT_NEAR(car.m_force.z, n1.m_z, 1e-5f) << c.what;
    }
}

TEST_F(Reaction, CarIdsOutOfRangeAreRefused)
{
    testing::internal::CaptureStderr();
    // 24 is one past slot 23, the last slot the status tests use; the other bad ids are negative,
    // far too large, or PLAYER_ID_NO.
    r().setReaction(static_cast<emPlayerId>(24), CAR_COLLITION_MODE_PP_BACK, V(0, 0, 0), V(1, 0, 0), V(0, 0, 0));
    r().setReaction(PLAYER_ID_NO, CAR_COLLITION_MODE_PP_BACK, V(0, 0, 0), V(1, 0, 0), V(0, 0, 0));
    r().cancel(static_cast<emPlayerId>(-7));
    r().cancel(static_cast<emPlayerId>(99));
    r().updateSideBySide(PLAYER_ID_1, static_cast<emPlayerId>(30));
    r().updateSideBySide(static_cast<emPlayerId>(-2), PLAYER_ID_1);
    r().updateSideBySide(PLAYER_COM_TOP, PLAYER_ID_1);
    std::string said = testing::internal::GetCapturedStderr();
    // At least one of these calls reports "out of range" on stderr.
    EXPECT_NE(said.find("out of range"), std::string::npos);
    // A final update() has to return normally after all the refused calls.
    r().update();
}

}  // namespace
