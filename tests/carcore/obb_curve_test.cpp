/*
 * Checks the oriented box and the Catmull-Rom curve lookups on small hand-made inputs. The box
 * keeps a centre, three unit axes and three lengths; its radius follows each setter, but its
 * corner points change only when update() runs, so getSurface returns what the last update
 * computed. The curve tests run forward lookups (key to value) and inverse ones (value to key)
 * over a seven-point engine table, including keys at or past its ends, NaN, a table cut to three
 * points and a table holding a NaN value.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "carcore/curve.h"
#include "carcore/obb.h"

using nsSystem::nsMath::clVector3f;

namespace {

// Exact comparison; the box corners here come out as whole numbers.
void expectVec(const clVector3f& v, float x, float y, float z)
{
    EXPECT_EQ(v.m_x, x);
    EXPECT_EQ(v.m_y, y);
    EXPECT_EQ(v.m_z, z);
}

// Axes lie along the world axes and each length is a half-extent: corners sit at ±10, ±8 and ±22.
// update() must run before corners can be read.
clOBB playerBox()
{
    clOBB b;
    b.setPosition(clVector3f(0, 0, 0));
    b.setPostureLeft(clVector3f(1, 0, 0));
    b.setPostureUp(clVector3f(0, 1, 0));
    b.setPostureAt(clVector3f(0, 0, 1));
    b.setLengthLeft(10);
    b.setLengthUp(8);
    b.setLengthAt(22);
    b.update();
    return b;
}

// The computer-car engine curve.
const stCurve kEngine[] = {{0, 0},          {500, 8.638889f},  {1000, 17.277779f}, {2000, 25.944447f},
                           {3000, 34.555557f}, {4000, 43.194447f}, {5000, 68.055557f}};

}  // namespace

TEST(CarcoreObb, DefaultBoxIsAllZero)
{
    clOBB b;
    // A default box reports radius 0 and writes zero corners over the 9s.
    EXPECT_EQ(b.getRadius(), 0.0f);
    clVector3f face[4] = {clVector3f(9), clVector3f(9), clVector3f(9), clVector3f(9)};
    b.getSurface(clOBB::OBB_ID_F, face);
    for (const auto& v : face) expectVec(v, 0, 0, 0);
}

TEST(CarcoreObb, CornersFacesAndRadiusOfThePlayerBox)
{
    clOBB b = playerBox();
    EXPECT_FLOAT_EQ(b.getRadius(), 25.455844f);
    // The radius is the half-diagonal: √(10² + 8² + 22²) = √648 ≈ 25.4558.
    EXPECT_EQ(b.getRadius(), std::sqrt(648.0f));

    struct Case {
        clOBB::emObbSurfaceIndex face;
        float v[4][3];
    };
    // Each face lists its four corners in the order getSurface writes them; the front lies at +22
    // along the At axis and the left at +10 along the Left axis.
    const Case cases[] = {
        {clOBB::OBB_ID_F, {{-10, 8, 22}, {10, 8, 22}, {10, -8, 22}, {-10, -8, 22}}},
        {clOBB::OBB_ID_B, {{10, 8, -22}, {-10, 8, -22}, {-10, -8, -22}, {10, -8, -22}}},
        {clOBB::OBB_ID_L, {{10, 8, 22}, {10, 8, -22}, {10, -8, -22}, {10, -8, 22}}},
        {clOBB::OBB_ID_R, {{-10, 8, -22}, {-10, 8, 22}, {-10, -8, 22}, {-10, -8, -22}}},
        {clOBB::OBB_ID_U, {{10, 8, 22}, {-10, 8, 22}, {-10, 8, -22}, {10, 8, -22}}},
        {clOBB::OBB_ID_D, {{-10, -8, 22}, {10, -8, 22}, {10, -8, -22}, {-10, -8, -22}}},
    };
    for (const Case& c : cases) {
        clVector3f got[4];
        b.getSurface(c.face, got);
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(testing::Message() << "face " << c.face << " corner " << i);
            expectVec(got[i], c.v[i][0], c.v[i][1], c.v[i][2]);
        }
    }

    clVector3f untouched[4] = {clVector3f(5), clVector3f(5), clVector3f(5), clVector3f(5)};
    // OBB_ID_TERMINAL names no face, so nothing is written.
    b.getSurface(clOBB::OBB_ID_TERMINAL, untouched);
    for (const auto& v : untouched) expectVec(v, 5, 5, 5);
}

TEST(CarcoreObb, SettersRecomputeRadiusButNotCorners)
{
    clOBB b = playerBox();
    b.setLengthUp(0);
    // With the up length 0 the radius becomes √(100 + 0 + 484) = √584 at once, without update().
    EXPECT_EQ(b.getRadius(), std::sqrt(584.0f));
    b.setPosition(clVector3f(100, 0, 0));
    b.setPostureAt(clVector3f(0, 0, -1));
    clVector3f f[4];
    b.getSurface(clOBB::OBB_ID_F, f);
    expectVec(f[0], -10, 8, 22);  // stale until update
    b.update();
    b.getSurface(clOBB::OBB_ID_F, f);
    // After update, Left is still (1,0,0), so the corner's -10 plus the new centre's 100 gives 90;
    // the height is 0 and the front now lies at z = -22.
    expectVec(f[0], 90, 0, -22);
}

TEST(CarcoreCurve, ForwardLookup)
{
    struct Case {
        float key;
        bool ok;
        float value;
    };
    // Keys past the last point return true with the last value; 0 and below return false and write
    // 0; 250 gives half of 8.638889 because the first three points lie on one line.
    const Case cases[] = {
        {5000, true, 68.055557f}, {7000, true, 68.055557f}, {0, false, 0},
        {-3, false, 0},           {1000, true, 17.277779f}, {250, true, 4.3194447f},
    };
    for (const Case& c : cases) {
        float r = -1;
        EXPECT_EQ(clCurveCatmullRom::calcCurve(kEngine, 7, c.key, &r), c.ok) << c.key;
        EXPECT_FLOAT_EQ(r, c.value) << c.key;
    }
    float nan = -1;
    // A NaN key fails and writes 0 over the -1.
    EXPECT_FALSE(clCurveCatmullRom::calcCurve(kEngine, 7, std::nanf(""), &nan));
    EXPECT_EQ(nan, 0.0f);

    // Through every point (the first only when its key is above 0).
    for (int i = 1; i < 7; ++i) {
        float r = -1;
        ASSERT_TRUE(clCurveCatmullRom::calcCurve(kEngine, 7, kEngine[i].key, &r));
        EXPECT_FLOAT_EQ(r, kEngine[i].value) << i;
    }
    // Between points the cubic segment is used.
    float mid;
    // 2500 is midway between 2000 and 3000, so the cubic gets the values at 1000 to 4000 with t =
    // 0.5.
    clCurveCatmullRom::calcCurve(kEngine, 7, 2500, &mid);
    EXPECT_FLOAT_EQ(mid, clCurveCatmullRom::calcCurve(17.277779f, 25.944447f, 34.555557f, 43.194447f, 0.5f));
    float last;
    // 4500 is in the last segment, which has no point after it, so the three-value form is used.
    clCurveCatmullRom::calcCurve(kEngine, 7, 4500, &last);
    EXPECT_FLOAT_EQ(last, clCurveCatmullRom::calcCurveLast(34.555557f, 43.194447f, 68.055557f, 0.5f));
}

TEST(CarcoreCurve, InverseLookupAndShortTables)
{
    float r = -1;
    EXPECT_TRUE(clCurveCatmullRom::calcCurve2(kEngine, 7, 68.055557f, &r));
    EXPECT_EQ(r, 5000.0f);
    // Any value at or above the top value returns the top key, 5000.
    EXPECT_TRUE(clCurveCatmullRom::calcCurve2(kEngine, 7, 90.0f, &r));
    EXPECT_EQ(r, 5000.0f);
    EXPECT_TRUE(clCurveCatmullRom::calcCurve2(kEngine, 7, 17.277779f, &r));
    EXPECT_FLOAT_EQ(r, 1000.0f);

    // With a count of 3 both lookups return false for every key, inside or outside the three
    // points, and write nothing, unlike the seven-point misses above, which write 0.
    for (float x : {-1.0f, 0.0f, 100.0f, 1000.0f, 5000.0f}) {
        float untouched = 123;
        EXPECT_FALSE(clCurveCatmullRom::calcCurve(kEngine, 3, x, &untouched));
        EXPECT_FALSE(clCurveCatmullRom::calcCurve2(kEngine, 3, x, &untouched));
        EXPECT_EQ(untouched, 123.0f);
    }

    // The speed curve's values come from a script: one that is not a number
    // just below the top must not send the search past the table's end.
    stCurve broken[5] = {{0, 0}, {500, 10}, {1000, 20}, {2000, std::nanf("")}, {3000, 50}};
    EXPECT_TRUE(clCurveCatmullRom::calcCurve2(broken, 5, 30.0f, &r));
}
