/*
 * Checks the box test between cars on hand-placed boxes: the face a hit lands on, the push and
 * contact point it records, touches that do not count, the sphere pre-check, the wall rule that
 * scales the push, the pass over the registered list and the segment helpers. Boxes are set
 * through place(), and each check records its hits in the first car's hits list. TearDown clears
 * the registered list so no pointer outlives its test.
 */
#include <gtest/gtest.h>

#include "test_cars.h"

using namespace testcars;
using nsKelmorGameDef::emPlayerId;

namespace {

// LEFT is +x, UP +y and AT +z, so every box placed with them sits axis-aligned.
const V LEFT(1, 0, 0), UP(0, 1, 0), AT(0, 0, 1);

// Two axis-aligned boxes of half-sizes 1 (left), 0.5 (up), 2 (at); the first
// at the origin.
template <class A, class B>
void boxes(A& ha, B& hb, const V& hsecond)
{
    ha.place(V(0, 0, 0), LEFT, UP, AT, 1.0f, 0.5f, 2.0f);
    hb.place(hsecond, LEFT, UP, AT, 1.0f, 0.5f, 2.0f);
}

class CarCollision : public ::testing::Test {
protected:
    void TearDown() override { Collision::clear(); }
};

TEST_F(CarCollision, AxisAlignedOverlapHitsTheLeftFaceWithHalfTheOverlap)
{
    PlayerCar a;
    EnemyCar b;
    a.id = 0;
    b.id = 4;
    // The second box is 1.5 over in x and 0.5 in z: half-widths of 1 each overlap by 2 - 1.5 =
    // 0.5, and half of that, 0.25, is the push along x.
    boxes(a, b, V(1.5f, 0, 0.5f));
    // Preset so the test can see the contact point written over.
    V point(7, 7, 7);
    ASSERT_TRUE(Collision::teCheckHitOBB(a, b, &point));
    ASSERT_EQ(a.hits.size(), 1u);
    const Hit& h = a.hits[0];
    EXPECT_EQ(h.face, clOBB::OBB_ID_L);
    EXPECT_EQ(h.other, 4);
    EXPECT_NEAR(h.push.m_x, 0.25f, 0.01f);
    EXPECT_NEAR(h.push.m_y, 0.0f, 0.01f);
    EXPECT_NEAR(h.push.m_z, 0.083f, 0.01f);
    // The contact point is on box 1's left face, and handed out.
    EXPECT_NEAR(h.point.m_x, 1.0f, 1e-4f);
    EXPECT_EQ(point, h.point);
    // Seen from the other car: its right face, the push the other way.
    ASSERT_TRUE(Collision::teCheckHitOBB(b, a, nullptr));
    EXPECT_EQ(b.hits[0].face, clOBB::OBB_ID_R);
    EXPECT_NEAR(b.hits[0].push.m_x, -0.25f, 0.01f);
}

TEST_F(CarCollision, TouchesThatAreNotHits)
{
    struct Case {
        const char* what;
        V second;
        float left2, at2;
    } cases[] = {
        {"outlines meet only at a corner", V(2, 0, 4), 1.0f, 2.0f},
        {"crossings exactly at edge ends", V(2, 0, 0), 1.0f, 2.0f},
        {"same width in line, overlapping end to end", V(0, 0, 3), 1.0f, 2.0f},
        {"wholly inside the other's outline", V(0, 0, 0.5f), 0.5f, 1.0f},
        {"apart", V(2.5f, 0, 0), 1.0f, 2.0f},
        {"height gap over the half-heights", V(1.5f, 1.01f, 0.5f), 1.0f, 2.0f},
    };
    // Fresh cars each case, so no hit from an earlier case is left in the list.
    for (const Case& c : cases) {
        PlayerCar a;
        PlayerCar b;
        b.id = 1;
        a.place(V(0, 0, 0), LEFT, UP, AT, 1.0f, 0.5f, 2.0f);
        b.place(c.second, LEFT, UP, AT, c.left2, 0.5f, c.at2);
        EXPECT_FALSE(Collision::teCheckHitOBB(a, b, nullptr)) << c.what;
        EXPECT_TRUE(a.hits.empty()) << c.what;
    }
}

TEST_F(CarCollision, CentresExactlyTheRadiusSumApartGoOnToTheBoxes)
{
    // Half-lengths 3, 0, 4: a radius of exactly 5.
    PlayerCar a, b;
    // sqrt(3*3 + 0*0 + 4*4) = 5, so each radius is 5 and their sum 10: centres 10 or 9.5 apart
    // pass the sphere check, 10.001 apart do not.
    a.place(V(0, 0, 0), LEFT, UP, AT, 3.0f, 0.0f, 4.0f);
    struct Case {
        float x;
        bool on;
    } cases[] = {{10.0f, true}, {9.5f, true}, {10.001f, false}};
    for (const Case& c : cases) {
        b.place(V(c.x, 0, 0), LEFT, UP, AT, 3.0f, 0.0f, 4.0f);
        ASSERT_FLOAT_EQ(b.obb.getRadius(), 5.0f);
        EXPECT_EQ(Collision::chkSphere(a.obb, b.obb), c.on) << c.x;
    }
}

TEST_F(CarCollision, WallRule)
{
    struct Case {
        const char* what;
        bool own_wall, other_wall;
        float scale;
    } cases[] = {
        {"no wall", false, false, 1.0f},
        {"against a wall itself: hit, no push", true, false, 0.0f},
        {"the other against a wall: twice the push", false, true, 2.0f},
        {"both", true, true, 0.0f},
    };
    for (const Case& c : cases) {
        EnemyCar a;
        PlayerCar b;
        a.id = 5;
        b.id = 2;
        boxes(a, b, V(1.5f, 0, 0.5f));
        // The own wall flag zeroes the push while the hit still counts; the other's wall flag
        // doubles it; both together give zero.
        a.wall = c.own_wall;
        b.wall = c.other_wall;
        ASSERT_TRUE(Collision::teCheckHitOBB(a, b, nullptr)) << c.what;
        EXPECT_EQ(a.hits[0].face, clOBB::OBB_ID_L) << c.what;
        // The tolerance scales with the expected push, so the zero cases must stay within 0.001.
        EXPECT_NEAR(a.hits[0].push.m_x, 0.25f * c.scale, 0.01f * (c.scale + 0.1f)) << c.what;
    }
}

TEST_F(CarCollision, ListTestsEveryOtherCarAndNeverItself)
{
    PlayerCar p0, p1;
    EnemyCar e4, e5;
    p0.id = 0;
    p1.id = 1;
    e4.id = 4;
    e5.id = 5;
    p0.place(V(0, 0, 0), LEFT, UP, AT, 1.0f, 0.5f, 2.0f);
    p1.place(V(1.5f, 0, 0.5f), LEFT, UP, AT, 1.0f, 0.5f, 2.0f);
    e4.place(V(-1.5f, 0, -0.5f), LEFT, UP, AT, 1.0f, 0.5f, 2.0f);
    e5.place(V(40, 0, 0), LEFT, UP, AT, 1.0f, 0.5f, 2.0f);
    PlayerCar twin = p0;  // another entry with p0's id
    // The twin shares p0's id, so the pass skips it like p0 itself; the count still holds all five
    // entries.
    Collision::addRegistCar(&p0);
    Collision::addRegistCar(&twin);
    Collision::addRegistCar(&p1);
    Collision::addRegistCar(&e4);
    Collision::addRegistCar(&e5);
    EXPECT_EQ(Collision::getRegistCarNum(), 5);

    V untouched(3, 3, 3);
    // The list pass leaves the point as it was, unlike the single check above.
    EXPECT_TRUE(Collision::chkHitOBB(p0, &untouched));
    EXPECT_EQ(untouched, V(3, 3, 3));
    ASSERT_EQ(p0.hits.size(), 2u);
    // Hits come in registration order: p1 on p0's left face at +x, then e4 on its right at -x; e5
    // lies 40 away and is missed.
    EXPECT_EQ(p0.hits[0].other, 1);
    EXPECT_EQ(p0.hits[0].face, clOBB::OBB_ID_L);
    EXPECT_EQ(p0.hits[1].other, 4);
    EXPECT_EQ(p0.hits[1].face, clOBB::OBB_ID_R);
    EXPECT_FALSE(Collision::chkHitOBB(e5, nullptr));

    Collision::clear();
    EXPECT_EQ(Collision::getRegistCarNum(), 0);
    // After clear there is nothing left to hit.
    EXPECT_FALSE(Collision::chkHitOBB(p1, nullptr));
}

TEST_F(CarCollision, GeometryHelpers)
{
    V p(0, 9, 0);
    float r = 0, s = 0;
    // The segments cross at both their midpoints, so r and s are 0.5 and the crossing is at x 1.
    EXPECT_TRUE(Collision::calcIntersectionPoint(V(0, 0, 0), V(2, 0, 0), V(1, 0, -1), V(1, 0, 1), p, r, s));
    EXPECT_FLOAT_EQ(p.m_x, 1.0f);
    EXPECT_FLOAT_EQ(p.m_y, 9.0f);  // not touched
    EXPECT_FLOAT_EQ(r, 0.5f);
    EXPECT_FLOAT_EQ(s, 0.5f);
    // Parallel segments, at z 0 and z 1, never cross.
    EXPECT_FALSE(Collision::calcIntersectionPoint(V(0, 0, 0), V(2, 0, 0), V(0, 0, 1), V(2, 0, 1), p, r, s));

    V hit;
    // From y -1 to 3 the segment crosses the UP plane through the origin at y 0.
    EXPECT_TRUE(Collision::chkHitSegmentToPlane(V(0, -1, 0), V(0, 3, 0), V(0, 0, 0), UP, &hit));
    EXPECT_FLOAT_EQ(hit.m_y, 0.0f);
    // An end on the plane is no crossing.
    EXPECT_FALSE(Collision::chkHitSegmentToPlane(V(0, 0, 0), V(0, 3, 0), V(0, 0, 0), UP, nullptr));
    // A square of side 2 in the y 0 plane; the first segment pierces it at x 0.5 and the second
    // passes outside at x 1.5.
    const V square[4] = {V(-1, 0, -1), V(-1, 0, 1), V(1, 0, 1), V(1, 0, -1)};
    EXPECT_TRUE(Collision::chkHitSegmentToPolygon(V(0.5f, 1, 0.5f), V(0.5f, -1, 0.5f), square, 4, &hit));
    EXPECT_FALSE(Collision::chkHitSegmentToPolygon(V(1.5f, 1, 0.5f), V(1.5f, -1, 0.5f), square, 4, nullptr));
}

}  // namespace
