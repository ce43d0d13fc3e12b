// A standing breakable object: its hit test against a car's motion, its
// placement and its view test.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>

#include "carcore/grdcoll.h"
#include "datawriter/course_grid.h"
#include "support/fragile_stage.h"
#include "kelmor/fragile/fragile_object.h"
#include "kernel/graphics.h"
#include "nn/nnmath.h"
#include "support/gl_window.h"
#include "support/test_support.h"

namespace {

using testsupport::boxKind;
using nsFragile::HIT_ST_FC_HIGH_SPEED_HIT;
using nsFragile::HIT_ST_FC_NONE;

// Objects keep a reference to their kind: the plain box kind lives here.
const nsFragile::_stFragile kBox = boxKind();

std::unique_ptr<clFragileObject> place(const nsFragile::_stFragile& k, NNS_VECTOR at, NNS_VECTOR scl = {1, 1, 1},
                                       NNS_VECTOR rot = {0, 0, 0}, bool drop = false, bool icon = false)
{
    return std::make_unique<clFragileObject>(k, &scl, &rot, &at, 0, icon, drop);
}

// A car driving along X through z = 0, ending at x.
nsFragile::emHitStatusFgl_Car drive(clFragileObject& o, float hx, float hstep, bool hplayer = false, int hcam = 0)
{
    return o.hitCheck(clVector3(hx, 5.0f, 0.0f), clVector3(hx - hstep, 5.0f, 0.0f), clVector3(0.0f, 0.0f, 0.0f),
                      hplayer, hcam);
}

TEST(FragileObject, HardHitRecordsTheForceOfTheView)
{
    struct Case {
        float step;
        bool player;
        int camera;
        float force;  // expected length of the recorded force
    } cases[] = {
        // A slow push is lengthened to 3 units: 300 x HIT_FORCE.
        {2.0f, false, 0, 300.0f * 1.0f},
        {2.0f, false, 1, 300.0f * 1.0f},   // not a player: HIT_FORCE whatever the view
        {2.0f, true, 0, 300.0f * 1.0f},    // chase view
        {2.0f, true, 1, 300.0f * 2.0f},    // driver view: HIT_FORCE2
        {5.0f, true, 2, 500.0f * 2.0f},
        {0.0f, false, 0, 0.0f},            // standing in it: a zero force stays zero
    };
    for (const Case& c : cases) {
        auto o = place(kBox, {0.0f, 0.0f, 0.0f});
        ASSERT_EQ(drive(*o, 0.0f, c.step, c.player, c.camera), HIT_ST_FC_HIGH_SPEED_HIT) << c.step;
        EXPECT_NEAR(o->getForce().calcLength(), c.force, 1e-3f) << c.step << " " << c.player << " " << c.camera;
        if (c.step > 0.0f) {
            EXPECT_GT(o->getForce().m_x, 0.0f);  // along the car's motion
        }
    }
}

TEST(FragileObject, TippingKindsNeedSpeed)
{
    nsFragile::_stFragile k = boxKind();
    k.m_low_speed_action_type = nsFragile::LOWSPEEDACTION_TYPE_TIP;
    k.m_low_speed_border_sq = 400.0f;
    auto o = place(k, {0.0f, 0.0f, 0.0f});
    EXPECT_EQ(drive(*o, 0.0f, 20.0f), HIT_ST_FC_NONE);
    EXPECT_EQ(drive(*o, 0.0f, 20.1f), HIT_ST_FC_HIGH_SPEED_HIT);

    k.m_collision_type = nsFragile::COLLISION_TYPE_NONE;
    auto ghost = place(k, {0.0f, 0.0f, 0.0f});
    EXPECT_EQ(drive(*ghost, 0.0f, 50.0f), HIT_ST_FC_NONE);
}

TEST(FragileObject, FarCarsNeverReachTheShapeTest)
{
    // A sphere kind of radius 5: the pre-test radius squared is 35.
    nsFragile::_stFragile k = boxKind();
    k.m_collision_type = nsFragile::COLLISION_TYPE_SPHERE;
    auto o = place(k, {0.0f, 0.0f, 0.0f});
    EXPECT_FLOAT_EQ(o->getHitSphere2(), 35.0f);
    // Ending at sqrt(35) from the centre (y 5, z 0): the capsule touches.
    const float at = std::sqrt(35.0f - 25.0f);
    EXPECT_EQ(o->hitCheck(clVector3(at, 5.0f, 0.0f), clVector3(-40.0f, 5.0f, 0.0f), clVector3(0, 0, 0), false, 0),
              HIT_ST_FC_HIGH_SPEED_HIT);
    // A little farther: no hit, though the capsule still crosses the sphere.
    EXPECT_EQ(o->hitCheck(clVector3(at + 0.01f, 5.0f, 0.0f), clVector3(-40.0f, 5.0f, 0.0f), clVector3(0, 0, 0), false,
                          0),
              HIT_ST_FC_NONE);
    // Boxes square their largest squared edge once more: 400^2 + 10.
    EXPECT_FLOAT_EQ(place(kBox, {0, 0, 0})->getHitSphere2(), 160010.0f);
}

TEST(FragileObject, SphereIgnoresPlacementBoxFollowsIt)
{
    nsFragile::_stFragile sphere = boxKind();
    sphere.m_collision_type = nsFragile::COLLISION_TYPE_SPHERE;
    sphere.m_coll_sphere.r = 50.0f;
    // The centre lies 70 (or 55) behind the position, the car at the
    // position: capsule radius 10 + sphere radius 50 misses at 70; a radius
    // or an offset scaled by 2 would reach.
    sphere.m_coll_sphere.c = {0.0f, 0.0f, -70.0f};
    auto s = place(sphere, {0.0f, 0.0f, 0.0f}, {2.0f, 2.0f, 2.0f});
    EXPECT_EQ(s->hitCheck(clVector3(0, 0, 0), clVector3(-5.0f, 0, 0), clVector3(0, 0, 0), false, 0), HIT_ST_FC_NONE);
    sphere.m_coll_sphere.c = {0.0f, 0.0f, -55.0f};
    auto near = place(sphere, {0.0f, 0.0f, 0.0f}, {2.0f, 2.0f, 2.0f});
    EXPECT_EQ(near->hitCheck(clVector3(0, 0, 0), clVector3(-5.0f, 0, 0), clVector3(0, 0, 0), false, 0),
              HIT_ST_FC_HIGH_SPEED_HIT);

    // Box 10 x 10 x 4 from the origin; scaled by 2 and turned 90 degrees
    // about Y it covers x 0..8, z -20..0. A car at z -28 passes 8 from it.
    nsFragile::_stFragile box = boxKind();
    box.m_coll_box.p = {0.0f, 0.0f, 0.0f};
    box.m_coll_box.v[0] = {10.0f, 0.0f, 0.0f};
    box.m_coll_box.v[1] = {0.0f, 10.0f, 0.0f};
    box.m_coll_box.v[2] = {0.0f, 0.0f, 4.0f};
    struct Case {
        NNS_VECTOR scl;
        float turn;
        bool hit;
    } cases[] = {
        {{2, 2, 2}, 90.0f, true},
        {{1, 1, 1}, 90.0f, false},
        {{2, 2, 2}, 0.0f, false},
        {{1, 1, 1}, 0.0f, false},
    };
    for (const Case& c : cases) {
        auto o = place(box, {0.0f, 0.0f, 0.0f}, c.scl, {0.0f, c.turn, 0.0f});
        const auto st = o->hitCheck(clVector3(4.0f, 5.0f, -28.0f), clVector3(2.0f, 5.0f, -28.0f), clVector3(0, 0, 0),
                                    false, 0);
        EXPECT_EQ(st == HIT_ST_FC_HIGH_SPEED_HIT, c.hit) << c.scl.x << " " << c.turn;
    }
}

TEST(FragileObject, PlacementLimitsAndMarker)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        NNS_VECTOR at;
        bool out;
    } cases[] = {
        {{15000.0f, 0.0f, 0.0f}, false},
        {{15000.5f, 0.0f, 0.0f}, true},
        {{0.0f, -15000.5f, 0.0f}, true},
        {{0.0f, 0.0f, nan}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(place(kBox, c.at)->isDestroy(), c.out) << c.at.x << " " << c.at.y;
    }

    std::srand(3);
    auto o = place(kBox, {100.0f, 7.0f, -50.0f}, {1, 1, 1}, {0, 0, 0}, false, true);
    EXPECT_TRUE(o->getIconFlag());
    float f0 = 0.0f, f = 0.0f;
    o->getIconFrame(&f0);
    EXPECT_LT(f0, 30.0f);
    for (int i = 0; i < 40; ++i) {
        o->update();
    }
    o->getIconFrame(&f);
    EXPECT_EQ(f, f0);
    float x, y, z;
    o->getIconPosition(&x, &y, &z);
    EXPECT_EQ(x, 110.0f);  // the first edge vector of the box
    EXPECT_EQ(y, 17.0f);   // raised by 10
    EXPECT_EQ(z, -50.0f);
}

TEST(FragileObject, DropsOntoTheGroundWhereThereIsGround)
{
    auto grid = testsupport::flatGround(500.0f, 7.0f);
    clGroundColl::setGround(grid->header(), nullptr);
    auto on = place(kBox, {0.0f, 40.0f, 0.0f}, {1, 1, 1}, {0, 0, 0}, true);
    auto off = place(kBox, {3000.0f, 40.0f, 0.0f}, {1, 1, 1}, {0, 0, 0}, true);
    auto kept = place(kBox, {0.0f, 40.0f, 0.0f}, {1, 1, 1}, {0, 0, 0}, false);
    clGroundColl::setGround(nullptr, nullptr);
    EXPECT_EQ(on->getTrans().y, 7.0f);
    EXPECT_EQ(on->getPosture().M[13], 7.0f);
    EXPECT_EQ(off->getTrans().y, 40.0f);
    EXPECT_EQ(kept->getTrans().y, 40.0f);
}

// The view test reads the current view of the graphics frame.
class FragileObjectView : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!clGraphics::isLive()) {
            ASSERT_TRUE(testsupport::keepDisplayServer());
            testing::internal::CaptureStderr();
            const bool made = clGraphics::create(clGraphicParam(64, 64, 60, true), clock());
            testing::internal::GetCapturedStderr();
            ASSERT_TRUE(made);
        }
        // The camera at the origin looking down -Z: its world posture is the
        // unit matrix.
        NNS_MATRIX unit;
        nnMakeUnitMatrix(&unit);
        clGraphics::getInstance().getView().setCameraMatrix(unit, unit);
        fragile_clip_flag = true;
        clFragileObject::setClipDist2(9000000.0f);
    }
    void TearDown() override { fragile_clip_flag = true; }
    static testsupport::FakeClock& clock()
    {
        static testsupport::FakeClock* s_clock = new testsupport::FakeClock();
        return *s_clock;
    }
};

TEST_F(FragileObjectView, DrawnWithinDistanceAndSeventyDegrees)
{
    const float a71 = 71.0f * 3.14159265f / 180.0f;
    const float a69 = 69.0f * 3.14159265f / 180.0f;
    struct Case {
        NNS_VECTOR at;
        bool drawn;
    } cases[] = {
        {{0.0f, 0.0f, -3000.0f}, true},
        {{0.0f, 0.0f, -3000.1f}, false},
        {{1000.0f * std::sin(a69), 0.0f, -1000.0f * std::cos(a69)}, true},
        {{1000.0f * std::sin(a71), 0.0f, -1000.0f * std::cos(a71)}, false},
        {{0.0f, 0.0f, 100.0f}, false},  // behind the camera
    };
    for (const Case& c : cases) {
        auto o = place(kBox, c.at);
        EXPECT_EQ(o->clip_check_(), c.drawn) << c.at.x << " " << c.at.z;
        fragile_clip_flag = false;
        EXPECT_TRUE(o->clip_check_());
        fragile_clip_flag = true;
    }
}

}  // namespace
