#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "carcore/grdcoll.h"
#include "carcore/planehitmanager.h"
#include "datawriter/course_grid.h"

using coursegrid::Triangle;

namespace {

// A flat quad (x0..x1, z0..z1) at height y as two triangles sharing the
// diagonal from (x0, z0) to (x1, z1).
void quad(std::vector<Triangle>* m, float x0, float z0, float x1, float z1, float y, tdGroundAttribute a1,
          tdGroundAttribute a2)
{
    m->push_back({{{x0, y, z0}, {x1, y, z1}, {x1, y, z0}}, a1});
    m->push_back({{{x0, y, z0}, {x0, y, z1}, {x1, y, z1}}, a2});
}

// Selects a built grid for one test and leaves no grid or layer behind.
class CarcoreGround : public ::testing::Test {
protected:
    void use(const std::vector<Triangle>& mesh)
    {
        m_grid = coursegrid::buildGroundGrid(mesh);
        ASSERT_TRUE(m_grid);
        ASSERT_EQ(coursegrid::checkGroundGrid(*m_grid->header(), mesh), "");
        clGroundColl::setGround(m_grid->header(), nullptr);
    }
    void TearDown() override
    {
        clGroundColl::setGround(nullptr, nullptr);
        clPlaneHitLayerManager::destroy();
    }
    std::unique_ptr<coursegrid::GroundGrid> m_grid;
};

const float kNoGround = -100000.0f;

}  // namespace

TEST_F(CarcoreGround, SharedEdgeReportsTheEarlierTriangle)
{
    std::vector<Triangle> mesh;
    quad(&mesh, 0, 0, 100, 100, 5, DART1, MUD1);
    use(mesh);
    stVector3 onDiagonal = {40, 0, 40};
    float h = 0;
    tdGroundAttribute a = 0;
    stVector3 n;
    ASSERT_TRUE(clGroundColl::chkPoint(&onDiagonal, &h, &n, &a));
    EXPECT_EQ(a, DART1);
    EXPECT_EQ(h, 5.0f);
    EXPECT_EQ(n.y, 1.0f);

    std::vector<Triangle> swapped = {mesh[1], mesh[0]};
    use(swapped);
    ASSERT_TRUE(clGroundColl::chkPoint(&onDiagonal, &h, nullptr, &a));
    EXPECT_EQ(a, MUD1);

    // Corners and outer edges are covered too.
    stVector3 corner = {100, 0, 0};
    EXPECT_TRUE(clGroundColl::chkPoint(&corner, &h, nullptr, nullptr));
}

TEST_F(CarcoreGround, HeightFollowsTheTrianglePlane)
{
    // Rising 1 in 2 toward +x.
    std::vector<Triangle> mesh = {{{{0, 0, 0}, {100, 50, 100}, {100, 50, 0}}, SNOW1}};
    use(mesh);
    stVector3 p = {80, 999, 20};
    float h = 0;
    ASSERT_TRUE(clGroundColl::chkPoint(&p, &h, nullptr, nullptr));
    EXPECT_NEAR(h, 40.0f, 1e-3f);
}

TEST_F(CarcoreGround, StackedLayersPickByHeight)
{
    std::vector<Triangle> mesh;
    quad(&mesh, 0, 0, 100, 100, 0, DART1, DART1);    // road
    quad(&mesh, 0, 0, 100, 100, 50, WOOD1, WOOD1);   // bridge over it
    use(mesh);
    float h = 0;
    tdGroundAttribute a = 0;
    stVector3 under = {30, 1, 70};
    ASSERT_TRUE(clGroundColl::chkPoint(&under, &h, nullptr, &a));
    EXPECT_EQ(a, DART1);  // first in the cell, whatever the height

    struct Case {
        float y, ofs, height;
        tdGroundAttribute attr;
    };
    const Case cases[] = {
        {1, 5, 0, DART1},     // just above the road
        {30, 0, 0, DART1},    // between the layers: the highest below
        {60, 0, 50, WOOD1},   // on the bridge
        {48, 5, 50, WOOD1},   // the offset lifts the point over the bridge
        {-10, 0, 0, DART1},   // below everything: the nearest surface
    };
    for (const Case& c : cases) {
        stVector3 p = {30, c.y, 70};
        stVector3 n = {9, 9, 9};
        ASSERT_TRUE(clGroundColl::chkPointHeightDifference(&p, c.ofs, &h, &n, &a)) << c.y;
        EXPECT_EQ(h, c.height) << c.y;
        EXPECT_EQ(a, c.attr) << c.y;
        EXPECT_EQ(n.y, 1.0f) << c.y;
    }
}

TEST_F(CarcoreGround, EmptyCellsAndPointsOffTheGrid)
{
    std::vector<Triangle> mesh;
    quad(&mesh, 0, 0, 100, 100, 0, DART1, DART1);
    quad(&mesh, 400, 0, 500, 100, 0, DART1, DART1);
    use(mesh);
    ASSERT_EQ(m_grid->header()->list[1].member, 0);

    float h = 7;
    tdGroundAttribute a = 7;
    stVector3 n = {9, 9, 9};
    stVector3 empty = {200, 0, 50};
    EXPECT_FALSE(clGroundColl::chkPoint(&empty, &h, &n, &a));
    EXPECT_EQ(h, 7.0f);
    EXPECT_FALSE(clGroundColl::chkPointHeightDifference(&empty, 0, &h, &n, &a));
    EXPECT_EQ(h, kNoGround);
    EXPECT_EQ(a, 0u);
    EXPECT_EQ(n.x, 9.0f);

    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const stVector3 outside[] = {{-200, 0, 50}, {50, 0, 200}, {nan, 0, 50}, {50, 0, nan},
                                 {inf, 0, 50},  {-inf, 0, 50}, {3e38f, 0, 50}, {50, 0, -3e38f}};
    for (const stVector3& p : outside) {
        h = 7;
        a = 7;
        EXPECT_FALSE(clGroundColl::chkPoint(&p, &h, &n, &a));
        EXPECT_EQ(h, 7.0f);
        EXPECT_FALSE(clGroundColl::chkPointHeightDifference(&p, 0, &h, &n, &a));
        EXPECT_EQ(h, kNoGround);
        EXPECT_EQ(a, 7u);  // outside the grid only the height is written
    }
    // Up to one cell below the left edge still falls into column 0, where
    // nothing covers it.
    stVector3 column0 = {-100, 0, 50};
    EXPECT_FALSE(clGroundColl::chkPointHeightDifference(&column0, 0, &h, nullptr, &a));
    EXPECT_EQ(a, 0u);

    clGroundColl::setGround(nullptr, nullptr);
    h = 7;
    stVector3 on = {50, 0, 50};
    EXPECT_FALSE(clGroundColl::chkPointHeightDifference(&on, 0, &h, nullptr, nullptr));
    EXPECT_EQ(h, 7.0f);
}

TEST_F(CarcoreGround, MovementLeavingTheMeshStopsInsideTheWallEdge)
{
    // A strip 0..300 x 0..100, with a bridge deck at 40 over part of it.
    std::vector<Triangle> mesh;
    quad(&mesh, 0, 0, 150, 100, 0, DART1, DART1);
    quad(&mesh, 150, 0, 300, 100, 0, DART1, DART1);
    quad(&mesh, 100, 60, 200, 100, 40, WOOD1, WOOD1);
    use(mesh);

    stVector3 src = {130, 40, 50}, des = {130, 40, 150}, hit, n;
    ASSERT_TRUE(clGroundColl::chk2Point(&src, &des, &hit, &n));
    EXPECT_FLOAT_EQ(hit.x, 130.0f);
    EXPECT_FLOAT_EQ(hit.z, 98.0f);
    EXPECT_EQ(hit.y, 0.0f);  // the lowest surface under the hit point
    EXPECT_FLOAT_EQ(n.z, 1.0f);
    EXPECT_EQ(n.y, 0.0f);
    EXPECT_NEAR(std::sqrt(n.x * n.x + n.z * n.z), 1.0f, 1e-6f);

    // Leaving through the left side.
    stVector3 left = {-30, 0, 20};
    ASSERT_TRUE(clGroundColl::chk2Point(&src, &left, &hit, &n));
    EXPECT_EQ(n.x, -1.0f);
    EXPECT_NEAR(hit.x, 2.0f * 160.0f / std::sqrt(160.0f * 160.0f + 30.0f * 30.0f), 1e-3f);

    // Across the inner edges and under the deck's edges: stays on ground.
    stVector3 far = {290, 0, 10};
    EXPECT_FALSE(clGroundColl::chk2Point(&src, &far, &hit, &n));
    stVector3 underDeck = {150, 0, 80};
    EXPECT_FALSE(clGroundColl::chk2Point(&src, &underDeck, &hit, &n));
}

TEST_F(CarcoreGround, CrossingWithNoGroundToFallBackOnIsNoHit)
{
    std::vector<Triangle> mesh;
    quad(&mesh, 0, 0, 300, 1, 0, DART1, DART1);  // a strip one unit wide
    use(mesh);
    stVector3 src = {150, 0, -5}, des = {150, 0, 6}, hit = {7, 7, 7}, n;
    EXPECT_FALSE(clGroundColl::chk2Point(&src, &des, &hit, &n));
    EXPECT_EQ(hit.x, 7.0f);
}

TEST_F(CarcoreGround, WallLayerPolygonsComeFirstAndAddGroundWalls)
{
    std::vector<Triangle> mesh;
    quad(&mesh, 0, 0, 300, 300, 0, DART1, DART1);
    quad(&mesh, 0, 300, 300, 400, 20, DART2 | GROUND_ATTRIBUTE_WALL, DART2);
    use(mesh);
    clPlaneHitLayerManager::create();
    // A wall across x = 100 facing -x (toward cars coming from x < 100).
    stPlane wall = {{{100, -50, 0}, {100, -50, 300}, {100, 100, 0}, {0, 0, 0}}, 3};
    stPlaneHeader head = {&wall, 1};
    clPlaneHitLayerManager::getInstance().createLayer(PLANE_LAYER_ID_GROUND, head, 128);
    EXPECT_EQ(clGroundColl::createWall(), 3);  // once for each of the flagged triangle's three cells
    stPlaneHeader other = {&wall, 1};
    clPlaneHitLayerManager::getInstance().createLayer(PLANE_LAYER_ID_GROUND, other, 128);  // a filled slot stays
    EXPECT_EQ(clPlaneHitLayerManager::getInstance().getLayer(PLANE_LAYER_ID_GROUND).size(), 4);

    stVector3 src = {50, 0, 50}, des = {150, 0, 50}, hit, n;
    ASSERT_TRUE(clGroundColl::chk2Point(&src, &des, &hit, &n));
    EXPECT_FLOAT_EQ(hit.x, 98.0f);
    EXPECT_EQ(hit.y, 0.0f);
    EXPECT_EQ(n.x, 1.0f);  // the layer reports minus the front normal
    // From behind the wall: no hit, and the move stays on the ground.
    stVector3 back = {150, 0, 60}, toFront = {50, 0, 60};
    EXPECT_FALSE(clGroundColl::chk2Point(&back, &toFront, &hit, &n));
}

TEST(CarcorePlaneHit, FrontFacesOnlyFirstInTableAndPullBack)
{
    // Two walls facing -z at z = 100 and z = 50; the farther one is first.
    stPlane walls[2] = {
        {{{100, -10, 100}, {-100, -10, 100}, {0, 100, 100}, {0, 0, 0}}, 3},
        {{{100, -10, 50}, {-100, -10, 50}, {0, 100, 50}, {0, 0, 0}}, 3},
    };
    stPlaneHeader head = {walls, 2};
    clPlaneHitManager layer(head, 0);
    stVector3 hit, n;
    ASSERT_TRUE(layer.chk({0, 1, 0}, {0, 1, 200}, hit, n));
    EXPECT_FLOAT_EQ(hit.z, 98.0f);  // the first in the table, 2 units short
    EXPECT_EQ(hit.x, 0.0f);
    EXPECT_GT(n.z, 0.0f);
    EXPECT_FALSE(layer.chk({0, 1, 200}, {0, 1, 0}, hit, n));  // from behind
    EXPECT_FALSE(layer.chk({0, 1, 0}, {0, 1, 40}, hit, n));   // short of both
    EXPECT_FALSE(layer.chk({300, 1, 0}, {300, 1, 200}, hit, n));  // beside them
    EXPECT_FALSE(layer.chk({0, 150, 0}, {0, 150, 200}, hit, n));  // over them

    stVector3 endOn;
    ASSERT_TRUE(layer.chk({0, 1, 80}, {0, 1, 100}, endOn, n));
    EXPECT_FLOAT_EQ(endOn.z, 98.0f);
    ASSERT_TRUE(layer.chk({0, 1, 100}, {0, 1, 120}, endOn, n));
    EXPECT_EQ(endOn.z, 100.0f);  // starting on the plane: the start itself
    ASSERT_TRUE(layer.chk({-20, 1, 100}, {20, 1, 100}, endOn, n));
    EXPECT_EQ(endOn.x, -20.0f);  // lying in the plane inside the edges
}

TEST(CarcorePlaneHit, NormalLengthIsTheSineOfTheFirstCorner)
{
    // 30 degrees at p0.
    stPlane tri = {{{0, 0, 0}, {0, 0, 10}, {0, 5, 8.660254f}, {0, 0, 0}}, 3};
    clPlaneHitManager::clPlaneHit hit(tri);
    float len = std::sqrt(hit.m_normal.x * hit.m_normal.x + hit.m_normal.y * hit.m_normal.y +
                          hit.m_normal.z * hit.m_normal.z);
    EXPECT_NEAR(len, 0.5f, 1e-6f);
    EXPECT_EQ(hit.m_left, 0.0f);
    EXPECT_EQ(hit.m_bottom, 10.0f);
}

TEST(CarcorePlaneHit, LayerFindsTheSamePolygonAsAScanOfTheWholeList)
{
    // Walls scattered over 3000 x 3000 at all angles, some long, one far
    // out; moves short, long, across squares and not finite.
    unsigned seed = 7;
    auto rnd = [&seed](float lo, float hi) {
        seed = seed * 1103515245u + 12345u;
        return lo + (hi - lo) * static_cast<float>((seed >> 8) & 0xffff) / 65535.0f;
    };
    std::vector<stPlane> walls;
    for (int i = 0; i < 400; ++i) {
        float x = rnd(-1500, 1500), z = rnd(-1500, 1500), a = rnd(0, 6.3f), len = rnd(20, i % 50 == 0 ? 2000 : 300);
        float x2 = x + std::cos(a) * len, z2 = z + std::sin(a) * len;
        walls.push_back({{{x, -20, z}, {x2, -20, z2}, {x2, 100, z2}, {0, 0, 0}}, 3});
    }
    stPlaneHeader head = {walls.data(), static_cast<int32_t>(walls.size())};
    clPlaneHitManager layer(head, 0);

    auto scan = [&walls](const clVector3& a, const clVector3& b, stVector3& hit, stVector3& n) {
        clPlaneHitManager::clLine2 line(a, b);
        float box[4];
        line.makeBox(box);
        for (const stPlane& w : walls) {
            if (clPlaneHitManager::clPlaneHit(w).chk(box, line, hit, n)) return true;
        }
        return false;
    };
    int hits = 0;
    for (int i = 0; i < 3000; ++i) {
        float len = i % 3 == 0 ? rnd(1, 20) : (i % 3 == 1 ? rnd(100, 600) : rnd(1000, 5000));
        float x = rnd(-1700, 1700), z = rnd(-1700, 1700), a = rnd(0, 6.3f), y = rnd(-10, 90);
        clVector3 from(x, y, z), to(x + std::cos(a) * len, y, z + std::sin(a) * len);
        stVector3 h1 = {0, 0, 0}, n1 = {0, 0, 0}, h2 = {0, 0, 0}, n2 = {0, 0, 0};
        bool got = layer.chkLoop(from, to, h1, n1);
        ASSERT_EQ(got, scan(from, to, h2, n2)) << i;
        EXPECT_EQ(std::memcmp(&h1, &h2, sizeof h1), 0) << i;
        EXPECT_EQ(std::memcmp(&n1, &n2, sizeof n1), 0) << i;
        hits += got;
    }
    EXPECT_GT(hits, 300);

    stVector3 hit, n;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    clVector3 bad(nan, 0, 0), end(10, 0, 0);
    EXPECT_EQ(layer.chkLoop(bad, end, hit, n), scan(bad, end, hit, n));

    // A polygon out of reach of the squares turns the layer to whole scans.
    layer.addPlane({{{1e30f, -20, 0}, {-1e30f, -20, 0}, {0, 100, 0}, {0, 0, 0}}, 3});
    EXPECT_TRUE(layer.chkLoop(clVector3(5000, 0, -10), clVector3(5000, 0, 10), hit, n));
}
