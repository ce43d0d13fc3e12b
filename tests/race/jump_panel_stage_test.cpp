/*
 * Drives a truck round each of the four stages with the centre-line driver and checks the stage's
 * jump panels against it. Each frame the move of the truck's front point is tested with
 * chkCarFrontPoint; a hit must carry the nearest panel's distance and pass isJumpStart, and then
 * startJump kicks the truck as a car actor would. When the truck is back on the ground, the flight
 * along the panel normal is compared with that panel's distance. After one lap every panel must
 * have been hit exactly once, and the recorded path run backwards must hit none.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <vector>

#include "kelmor/coll/collision_head.h"
#include "kelmor/race/game_io.h"
#include "kelmor/race/jump_action_area_manager.h"
#include "support/drive_harness.h"

namespace {

// Indexed by stage number in the same order as the test parameters 0 to 3; the test asserts that
// each entry is the header the stage parameters point at.
const stJumpActionPlaneHeader* const kHeaders[4] = {&jap_grd_data, &jap_jun_data, &jap_ice_data, &jap_fac_data};

stVector3 frontPoint(const clPlayerCar& hcar)
{
    const float* m = hcar.m_posture.list;
    // Elements 8 to 10 of the posture matrix give the axis along which the point is taken, 13
    // units from the truck's position.
    return {hcar.m_tns.x + 13.0f * m[8], hcar.m_tns.y + 13.0f * m[9], hcar.m_tns.z + 13.0f * m[10]};
}

// The panel of the header nearest to a hit point.
int panelNear(const stJumpActionPlaneHeader& hh, const stVector3& hp)
{
    int best = -1;
    float bd = 1e30f;
    // Each panel is placed at the x-z midpoint of its first two corners. With an empty header the
    // loop never runs and -1 comes back, which the test rejects.
    for (int i = 0; i < hh.m_member; ++i) {
        const stVector3* c = hh.m_list[i].m_p;
        float mx = (c[0].x + c[1].x) * 0.5f, mz = (c[0].z + c[1].z) * 0.5f;
        float d = std::hypot(hp.x - mx, hp.z - mz);
        if (d < bd) {
            bd = d;
            best = i;
        }
    }
    return best;
}

// What a car actor does at the start of a jump action: flight gravity and
// the kick off the panel.
void startJump(clPlayerCar& hcar, const stVector3& hnormal)
{
    // The gravity force is zeroed before the mode is switched, so the flight starts with no pull
    // already built up.
    hcar.setGravityForce(0.0f);
    hcar.setGravityMode(1);
    clVector3 up(hcar.m_posture.list[4], hcar.m_posture.list[5], hcar.m_posture.list[6]);
    float into = hcar.m_force.dot(&up);
    // Only a force pressing against the up axis (posture elements 4 to 6) has that part removed.
    // For example, a force with -3 along up loses exactly those -3, while a force with +3 along up
    // is left as it is.
    if (into < 0.0f) {
        clVector3 f = hcar.m_force;
        clVector3 u = up;
        u *= into;
        f.sub(&u);
        hcar.setForce(&f);
    }
    clVector3 dir = hcar.m_force;
    dir.normalize();
    // The kick is ten times the sum of the panel normal and the unit direction of the force, so it
    // pushes both off the panel and along the way the truck was already moving.
    clVector3 kick(10.0f * (hnormal.x + dir.x), 10.0f * (hnormal.y + dir.y), 10.0f * (hnormal.z + dir.z));
    hcar.addForce(&kick);
}

// A truck driven round each stage by the centre-line driver crosses every
// panel once from the front, jumps as a car actor starts a jump, and flies
// about the panel's distance; the same path driven backwards passes none.
class JumpPanelStage : public ::testing::TestWithParam<int> {};

TEST_P(JumpPanelStage, DrivenAlongTheCourseEveryPanelStartsAJump)
{
    int stage = GetParam();
    const stJumpActionPlaneHeader& h = *kHeaders[stage];
    ASSERT_EQ(clGameIo::getStageParam(stage)->m_jap_header, &h);
    clJumpActionAreaManager jam(h, 0);
    driveharness::DriveHarness drive(stage, 0);

    std::vector<int> starts(static_cast<size_t>(h.m_member), 0);
    std::vector<stVector3> path;
    stVector3 prev = frontPoint(drive.player());
    path.push_back(prev);
    int jumping = -1;
    int jump_frames = 0;
    int landings = 0;
    stVector3 jump_pos{}, jump_normal{};
    // The loop runs at most four minutes of frames, and it stops as soon as the harness reports a
    // finished lap.
    for (int i = 0; i < 60 * 240 && drive.report().lap_step < 0; ++i) {
        drive.drive(1);
        const clPlayerCar& car = drive.player();
        stVector3 now = frontPoint(car);
        path.push_back(now);
        stVector3 hit, normal;
        float distance = 0.0f;
        // The line is tested from this frame's point back to the previous one, which is the order
        // the car actors use.
        if (jam.chkCarFrontPoint(now, prev, hit, normal, &distance)) {
            int k = panelNear(h, hit);
            ASSERT_GE(k, 0);
            EXPECT_FLOAT_EQ(distance, h.m_list[k].m_distance) << "panel " << k;
            EXPECT_TRUE(clJumpActionAreaManager::isJumpStart(normal, now, prev)) << "panel " << k;
            ++starts[static_cast<size_t>(k)];
            jumping = k;
            jump_pos = car.m_tns;
            jump_normal = normal;
            startJump(drive.player(), normal);
            jump_frames = 0;
        }
        int off = 0;
        for (bool g : car.m_grd) off += g ? 0 : 1;
        // A landing needs at least one frame of flight after the kick and no more than one wheel
        // off the ground. Without the frame count, the start frame itself could count as a
        // landing.
        if (jumping >= 0 && ++jump_frames > 1 && off <= 1) {
            drive.player().setGravityMode(0);
            // This is the displacement since the jump start projected onto the reported normal.
            // Short flights are raised to 175 before being compared, allowing a 15% tolerance.
            float d = std::fabs(jump_normal.x * (car.m_tns.x - jump_pos.x) + jump_normal.y * (car.m_tns.y - jump_pos.y) +
                                jump_normal.z * (car.m_tns.z - jump_pos.z));
            // The panel's distance is this flight, floored at 175.
            float want = h.m_list[jumping].m_distance;
            EXPECT_NEAR(std::max(d, 175.0f), want, 0.15f * want) << "panel " << jumping;
            ++landings;
            jumping = -1;
        }
        prev = now;
    }
    ASSERT_GE(drive.report().lap_step, 0) << "the truck did not finish a lap";
    EXPECT_EQ(landings, h.m_member);
    EXPECT_EQ(drive.report().nan_hits, 0);
    for (int k = 0; k < h.m_member; ++k) {
        EXPECT_EQ(starts[static_cast<size_t>(k)], 1) << "panel " << k;
    }
    // The same path driven backwards passes no panel.
    for (size_t i = path.size() - 1; i > 0; --i) {
        stVector3 hit, normal;
        float distance = 0.0f;
        EXPECT_FALSE(jam.chkCarFrontPoint(path[i - 1], path[i], hit, normal, &distance)) << "step " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Stages, JumpPanelStage, ::testing::Values(0, 1, 2, 3),
                         [](const ::testing::TestParamInfo<int>& i) { return std::string(driveharness::stageName(i.param)); });

}  // namespace
