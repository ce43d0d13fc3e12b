#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>

#include "datawriter/course_routes.h"
#include "drive/drive_fixture.h"
#include "kelmor/drive/drive_manager.h"

typedef nsSystem::nsMath::clVector3f V;
using namespace nsKelmorGameDef;

namespace {

// An upright plane across a road that runs towards +z, at z, from x0 (its
// right end) to x1.
course::RoutePlane across(const std::string& name, float z, float x0 = -100.0f, float x1 = 100.0f)
{
    course::RoutePlane p;
    p.name = name;
    p.p[0] = {x0, 0.0f, z};
    p.p[1] = {x1, 0.0f, z};
    p.p[2] = {x0, 100.0f, z};
    p.p[3] = {x1, 100.0f, z};
    return p;
}

course::RoutePoint point(const std::string& name, float x, float z)
{
    course::RoutePoint p;
    p.name = name;
    p.at = {x, 0.0f, z};
    return p;
}

const char* const kModel = "data-kelmor/drive/stage_1/root_grd";
const char* const kNut = "data-kelmor/drive/nut/drive_grd_next_plane_order.nut";
const char* const kFunctions = "data-kelmor/drive/nut/drive_next_plane_order_function.nut";
const char* const kTable = "data-kelmor/config/ecar_point_param/ecar_point_param_grd_single_1p.csv";

// Files under the canyon's names in a working folder of their own; the node
// lists are built afresh for each fixture.
class DriveRoute : public ::testing::Test {
protected:
    void SetUp() override { clDriveLoadNodeList::destroy(); }
    void TearDown() override { clDriveLoadNodeList::destroy(); }

    void writeModel(const demodata::Model& m) { drivetest::writeModel(m_dir / kModel, m); }
    void writeRoutes(const course::RouteData& r) { writeModel(demodata::routeModel(r)); }
    void writeText(const std::string& rel, const std::string& text)
    {
        std::string error;
        ASSERT_TRUE(demodata::writeFile(m_dir / rel, text, &error)) << error;
    }
    // The common functions as a plain script of our own making, so the
    // protocol is tested apart from the data writer's scripts.
    void writeOrder(const std::string& stage_script)
    {
        writeText(kNut, stage_script);
        writeText(kFunctions,
                  "function getPlaneListSize() { ::PLANE_LIST_SIZE <- ORDER.len(); }\n"
                  "function getPlaneName(i) { ::PLANE_NAME <- ORDER[i][0]; }\n"
                  "function find(name) {\n"
                  "  for (local i = 0; i < ORDER.len(); i += 1) { if (ORDER[i][0] == name) return ORDER[i]; }\n"
                  "  return [name];\n"
                  "}\n"
                  "function getNextPlaneListSize(name) { ::NEXT_PLANE_LIST_SIZE <- find(name).len() - 1; }\n"
                  "function getNextPlaneName(name, j) { ::NEXT_PLANE_NAME <- find(name)[j + 1]; }\n");
    }
    std::unique_ptr<clDrive> drive()
    {
        return std::unique_ptr<clDrive>(new clDrive(STAGE_ID_GRAND_CANYON, GAME_MODE_SINGLE, 1));
    }

    testsupport::TempDir m_dir;
    testsupport::WorkingFolder m_in{m_dir.path()};
};

}  // namespace

TEST(DriveRouteNames, PlaneNumbers)
{
    struct Case {
        const char* name;
        int no;
    };
    const Case cases[] = {{"drive_000", -1}, {"drive_007_side_a", 7}, {"drive_0121_", 121}, {"null_A_0012_", 12},
                          {"drive_0030_", 30}, {"a0b9c12", 9}, {"", -1}, {"drive_99999999999999", 999999999}};
    for (const Case& c : cases) EXPECT_EQ(clDriveLoadNodeList::clPimpl::planeNumber(c.name), c.no) << c.name;
}

// Selection by stage x 6 + mode x 2 + members - 1: time attack uses the
// single sets, versus one set for one or two members.
TEST(DriveRouteNames, SetSelection)
{
    struct Case {
        int stage, mode, members, set;
    };
    const Case cases[] = {{0, 0, 1, 0}, {0, 0, 2, 1}, {0, 1, 1, 0},  {0, 1, 2, 1},  {0, 2, 1, 2}, {0, 2, 2, 2},
                          {1, 1, 2, 4}, {2, 2, 1, 8}, {3, 0, 2, 10}, {3, 2, 2, 11}, {4, 0, 1, -1}, {0, 3, 1, -1},
                          {0, 0, 3, -1}, {-1, 0, 1, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(clDriveLoadNodeList::setIndex(static_cast<emStageId>(c.stage), static_cast<emGameMode>(c.mode),
                                                c.members),
                  c.set)
            << c.stage << " " << c.mode << " " << c.members;
    }
}

// Plane names, numbers and side flags in node order; a pass point stands on
// the first plane whose name holds its name past the sixth character; an
// origin moves its route's points; a route without its origin keeps them.
TEST_F(DriveRoute, NodeListsReadPlanesAndPassPoints)
{
    course::RouteData r;
    r.planes = {across("drive_010", 100), across("drive_01", 200), across("drive_007_side_a", 300),
                across("drive_000", 400)};
    r.points = {{point("null_A_01", 5, 6), point("null_A_000", 1, 2), point("null_A_0001", 3, 4),
                 point("null_A_9", 0, 0)},
                {}};
    r.origins = {{1000, 0, 2000}, {0, 0, 0}};
    demodata::Model m = demodata::routeModel(r);
    writeModel(m);
    clDriveLoadNodeList::clPimpl set(STAGE_ID_GRAND_CANYON, GAME_MODE_SINGLE, 1, (m_dir / kModel + ".lno").c_str(),
                                     "missing.csv");
    ASSERT_TRUE(set.isLoaded());
    EXPECT_EQ(set.getPlaneNum(), 4);
    EXPECT_EQ(set.getPlaneIndex("drive_01"), 1);
    EXPECT_EQ(set.getPlaneIndex("null_A_01"), -1);
    EXPECT_EQ(set.getPlaneNo(2), 7);
    EXPECT_TRUE(set.isSidePlane(2));
    EXPECT_FALSE(set.isSidePlane(1));
    EXPECT_EQ(set.getPlaneNo(3), -1);
    ASSERT_EQ(set.getRootNum(), 2);
    ASSERT_EQ(set.getPassPointNum(0), 4);
    EXPECT_EQ(set.getPassPoint(0, 0)->plane_idx, 0);  // "_01" is in drive_010 first
    EXPECT_EQ(set.getPassPoint(0, 0)->plane_no, 1);
    EXPECT_EQ(set.getPassPoint(0, 1)->plane_idx, 3);  // "_000"
    EXPECT_EQ(set.getPassPoint(0, 2)->plane_idx, -1);
    EXPECT_EQ(set.getPassPoint(0, 3)->plane_idx, -1);
    EXPECT_FLOAT_EQ(set.getPassPointPos(0, 0).m_x, 5.0f);  // origin plus the point's own place
    EXPECT_FLOAT_EQ(set.getPassPointPos(0, 0).m_z, 6.0f);
    EXPECT_EQ(set.getPassPointIndex(0, 3), 1);
    EXPECT_EQ(set.getPassPointIndex(0, 1), -1);
    EXPECT_EQ(set.getPassPointIndex(1, 0), -1);  // a route with no points
    EXPECT_EQ(set.getPassPointIndex(7, 0), -1);
    EXPECT_EQ(set.getPassPoint(0, 4), nullptr);

    // drive_01 first in node order takes the point; two points on one plane:
    // the earlier one answers. Route B's origin is misnamed: its points stand
    // where they are, with a message.
    r.planes = {across("drive_01", 200), across("drive_010", 100)};
    r.points = {{point("null_A_01", 0, 0), point("null_A_01", 0, 0)}, {point("null_B_010", 7, 8)}};
    r.origins = {{0, 0, 0}, {500, 0, 500}};
    m = demodata::routeModel(r);
    for (std::string& n : m.nodeNames) {
        if (n == "ROOT_B_point") n = "ROOT_b_point";
    }
    writeModel(m);
    testing::internal::CaptureStderr();
    clDriveLoadNodeList::clPimpl again(STAGE_ID_GRAND_CANYON, GAME_MODE_SINGLE, 1,
                                       (m_dir / kModel + ".lno").c_str(), "missing.csv");
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(again.getPassPoint(0, 0)->plane_idx, 0);
    EXPECT_EQ(again.getPassPointIndex(0, 0), 0);
    EXPECT_EQ(again.getPassPointIndex(0, 1), -1);
    ASSERT_EQ(again.getPassPointNum(1), 1);
    EXPECT_FLOAT_EQ(again.getPassPointPos(1, 0).m_x, 7.0f - 500.0f);
    EXPECT_NE(said.find("ROOT_B_point"), std::string::npos) << said;
}

// Speed rows: quotes and spaces in the name go, an empty mode is 0, mode 1
// clears the second value, mode 2 reads both, later rows win, a name holding
// two points sets the first in route order, other modes and rows after the
// first empty line do nothing, an unknown name nothing.
TEST_F(DriveRoute, SpeedTableRows)
{
    course::RouteData r;
    for (int k = 1; k <= 9; ++k) r.planes.push_back(across("drive_00" + std::to_string(k) + "0_", 100.0f * k));
    r.points.resize(2);
    for (int k = 1; k <= 9; ++k) r.points[0].push_back(point("null_A_00" + std::to_string(k) + "0_", 0, 0));
    r.points[1].push_back(point("null_B_0010_", 0, 0));
    r.origins = {{0, 0, 0}, {0, 0, 0}};
    writeRoutes(r);
    writeText(kTable,
              "pass point,mode,high,low\n"
              "\" null_A_0010_ \",0,120\n"
              "null_A_0020_,,90\n"
              "null_A_0030_,2,150\n"
              "null_A_0040_,1,70,55\n"
              "null_A_0050_,3,10\n"
              "null_A_0060_,-1,10\n"
              "x null_A_0080_null_A_0070_,0,44\n"
              "null_B_0010_,2,33.5,20.25\n"
              "null_A_0999_,0,1\n"
              "null_A_0010_,0,125\n"
              "\n"
              "null_A_0090_,0,11\n");
    testing::internal::CaptureStderr();
    clDriveLoadNodeList::clPimpl set(STAGE_ID_GRAND_CANYON, GAME_MODE_SINGLE, 1, (m_dir / kModel + ".lno").c_str(),
                                     (m_dir / kTable).c_str());
    std::string said = testing::internal::GetCapturedStderr();
    struct Want {
        int root, index, mode;
        float a, b;
    };
    const Want wants[] = {{0, 0, 0, 125, 0}, {0, 1, 0, 90, 0},  {0, 2, 2, 150, 0},  {0, 3, 1, 70, 0},
                          {0, 4, 0, 300, 0}, {0, 5, 0, 300, 0}, {0, 6, 0, 44, 0},   {0, 7, 0, 300, 0},
                          {0, 8, 0, 300, 0}, {1, 0, 2, 33.5f, 20.25f}};
    for (const Want& w : wants) {
        stPassPointStatus s;
        EXPECT_TRUE(set.getPointStatus(w.root, w.index, &s));
        EXPECT_EQ(s.mode, w.mode) << w.root << " " << w.index;
        EXPECT_FLOAT_EQ(s.param[0], w.a) << w.root << " " << w.index;
        EXPECT_FLOAT_EQ(s.param[1], w.b) << w.root << " " << w.index;
        EXPECT_FLOAT_EQ(s.param[2], 0.0f);
    }
    EXPECT_NE(said.find("mode 3"), std::string::npos) << said;
    EXPECT_NE(said.find("mode -1"), std::string::npos) << said;
}

// The script protocol: names and followers come from four calls; a follower
// that is no plane reads -1, a plane given no followers has none; a missing
// script leaves no followers.
TEST_F(DriveRoute, NextPlaneOrderFromTheScript)
{
    course::RouteData r;
    r.planes = {across("drive_0010_", 100), across("drive_0020_", 200), across("drive_0030_", 300)};
    writeRoutes(r);
    writeOrder("ORDER <- [\n"
               "  [\"drive_0010_\", \"drive_0020_\", \"drive_0099_\", \"drive_0030_\"],\n"
               "  [\"drive_0020_\"],\n"
               "  [\"drive_0030_\", \"drive_0010_\"],\n"
               "];\n");
    std::unique_ptr<clDrive> d = drive();
    ASSERT_TRUE(d->m_initialized);
    EXPECT_EQ(d->m_nut_plane_name_list.size(), 3u);
    EXPECT_EQ(d->getPlane(0)->m_next_plane_idx_list, (std::vector<int>{1, -1, 2}));
    EXPECT_TRUE(d->getPlane(1)->m_next_plane_idx_list.empty());
    EXPECT_EQ(d->getPlane(2)->m_next_plane_idx_list, (std::vector<int>{0}));
    EXPECT_EQ(d->m_nut_plane_name_list["drive_0010_"][1], "drive_0099_");

    EXPECT_TRUE(d->nut_loadNextPlaneOrder_(kNut));  // again: the same
    EXPECT_EQ(d->m_nut_plane_name_list.size(), 3u);
    writeText(kNut, "ORDER <- [];\n");
    EXPECT_TRUE(d->nut_loadNextPlaneOrder_(kNut));
    EXPECT_TRUE(d->m_nut_plane_name_list.empty());
    testing::internal::CaptureStderr();
    EXPECT_TRUE(d->nut_loadNextPlaneOrder_("data-kelmor/drive/nut/none.nut"));
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(d->m_nut_plane_name_list.empty());
    EXPECT_NE(said.find("none.nut"), std::string::npos) << said;
    EXPECT_FALSE(d->nut_loadNextPlaneOrder_(nullptr));

    // Broken counts are refused, not trusted.
    writeText(kNut, "ORDER <- [];\nfunction getPlaneListSize() { ::PLANE_LIST_SIZE <- 2147483647; }\n");
    writeText(kFunctions, "");
    testing::internal::CaptureStderr();
    EXPECT_TRUE(d->nut_loadNextPlaneOrder_(kNut));
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(d->m_nut_plane_name_list.empty());
}

// Crossing: either way, ending on the line counts, starting on it does not
// count as coming from behind, and the segment's ends bound it.
TEST_F(DriveRoute, PassPlaneCrossing)
{
    course::RouteData r;
    r.planes = {across("drive_0010_", 0)};
    writeRoutes(r);
    writeOrder("ORDER <- [];\n");
    std::unique_ptr<clDrive> d = drive();
    ASSERT_TRUE(d->m_initialized);
    struct Case {
        float x0, z0, x1, z1;
        bool pass;
    };
    const Case cases[] = {{0, -10, 0, 10, true},    {0, 10, 0, -10, true},  {0, -10, 0, 0, true},
                          {0, 0, 0, 10, false},     {150, -10, 150, 10, false}, {-99, -10, -99, 10, true},
                          {-50, -10, -50, -5, false}, {-150, -10, 150, 10, true}, {0, -10, 0, -10, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(d->checkPassPlane(0, V(c.x0, 7, c.z0), V(c.x1, -7, c.z1)), c.pass)
            << c.x0 << "," << c.z0 << " -> " << c.x1 << "," << c.z1;
    }
    EXPECT_FALSE(d->checkPassPlane(-1, V(0, 0, -10), V(0, 0, 10)));
    EXPECT_FALSE(d->checkPassPlane(1, V(0, 0, -10), V(0, 0, 10)));
}

// Only main-line numbers (ending 0 or 1, below 9000, or none) take part; the
// nearest such plane ahead or behind wins, the lower index on a tie; with
// none, plane 1 while there is one.
TEST_F(DriveRoute, ForwardAndRearSearches)
{
    course::RouteData r;
    r.planes = {across("drive_0012_", 100),  across("drive_9000_", 150),
                across("drive_0010_", 200),  across("drive_0011_", 300),
                across("drive_0021_", 400),  across("drive_000_", 500),
                across("drive_0031_", 700, 300, 500), across("drive_0041_", 700, -100, 100)};
    writeRoutes(r);
    writeOrder("ORDER <- [];\n");
    std::unique_ptr<clDrive> d = drive();
    ASSERT_TRUE(d->m_initialized);
    struct Case {
        float x, z;
        int forward, rear;
    };
    const Case cases[] = {
        {0, 120, 2, 1},    // 12 and 9000 never take part; nothing behind: plane 1
        {0, 250, 3, 2},    // 10 behind, 11 ahead
        {0, 450, 5, 4},    // 21 behind, the unnumbered plane ahead
        {200, 650, 6, 5},  // as far from 31 as from 41: the lower index
        {0, 200, 3, 1},    // on plane 10 itself: neither ahead nor behind
        {40, 900, 1, 7},   // past them all
    };
    for (const Case& c : cases) {
        EXPECT_EQ(d->getForwardPlaneIndex(V(c.x, 0, c.z)), c.forward) << c.x << "," << c.z;
        EXPECT_EQ(d->getRearPlaneIndex(V(c.x, 0, c.z)), c.rear) << c.x << "," << c.z;
    }

    clDriveLoadNodeList::destroy();
    r.planes = {across("drive_0010_", 100)};
    writeRoutes(r);
    d = drive();
    ASSERT_TRUE(d->m_initialized);
    EXPECT_EQ(d->getRearPlaneIndex(V(0, 0, 50)), -1);  // plane 1 is no plane here
    EXPECT_EQ(d->getForwardPlaneIndex(V(0, 0, 50)), 0);
}

// A plane's own frame: normal along the road, base line from the greatest x
// (or z when the corners share their x), half width between the two highest
// corners, half height, the crossing segment's ends left and right.
TEST_F(DriveRoute, PlaneGeometry)
{
    course::RouteData r;
    course::RoutePlane slanted = across("drive_0010_", 0, -100, 100);
    slanted.p[1].y = 40.0f;  // left end higher
    slanted.p[3].y = 140.0f;
    course::RoutePlane side_on;
    side_on.name = "drive_0020_";
    side_on.p[0] = {5, 0, 10};  // a road towards +x: its right end at +z
    side_on.p[1] = {5, 0, -10};
    side_on.p[2] = {5, 80, 10};
    side_on.p[3] = {5, 80, -10};
    r.planes = {slanted, side_on};
    writeRoutes(r);
    writeOrder("ORDER <- [];\n");
    std::unique_ptr<clDrive> d = drive();
    ASSERT_TRUE(d->m_initialized);
    const clDrive::clPlane& a = *d->getPlane(0);
    EXPECT_NEAR(a.normal3d.m_z, 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(a.segment2d.start.m_x, 100.0f);
    EXPECT_FLOAT_EQ(a.segment2d.end.m_x, -100.0f);
    EXPECT_FLOAT_EQ(a.segment2d_length, 200.0f);
    EXPECT_FLOAT_EQ(a.m_half_width, 100.0f);
    EXPECT_FLOAT_EQ(a.m_half_height, 20.0f);  // |A.y - B.y| / 2
    EXPECT_FLOAT_EQ(a.center_hi.m_y, 120.0f);
    EXPECT_FLOAT_EQ(a.center_lo.m_y, 20.0f);
    EXPECT_FLOAT_EQ(a.m_seg_left.m_x, 100.0f);
    EXPECT_FLOAT_EQ(a.m_seg_right.m_x, -100.0f);
    EXPECT_EQ(a.m_name, "drive_0010_");
    EXPECT_EQ(a.m_plane_no, 10);

    const clDrive::clPlane& b = *d->getPlane(1);
    EXPECT_NEAR(b.normal3d.m_x, 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(b.segment2d.start.m_z, 10.0f);
    EXPECT_FLOAT_EQ(b.segment2d.end.m_z, -10.0f);
    EXPECT_FLOAT_EQ(b.m_half_width, 10.0f);
    EXPECT_FLOAT_EQ(b.m_half_height, 40.0f);  // A.y = B.y: from C
    EXPECT_EQ(d->getPlane(2), nullptr);
    EXPECT_FLOAT_EQ(d->getPlaneNormal(2).m_z, 1.0f);
}

// A route model that breaks the conventions leaves the route without planes
// and uninitialised, with a message naming the file.
TEST_F(DriveRoute, MalformedModelsAreRefused)
{
    writeOrder("ORDER <- [];\n");
    course::RouteData r;
    r.planes = {across("drive_0010_", 100), across("drive_0020_", 200)};
    struct Case {
        const char* what;
        std::function<void(demodata::Model*)> spoil;
        bool names;
    };
    const Case cases[] = {
        {"a mesh more than planes", [](demodata::Model* m) { m->nodeNames[2] = "bridge_0020_"; }, true},
        {"three corners", [](demodata::Model* m) {
             m->vtxLists[1].positions.resize(9);
             m->vtxLists[1].normals.resize(9);
             m->primLists[1].prims[0].resize(3);
         }, true},
        {"no node names", [](demodata::Model*) {}, false},
        {"a NaN corner", [](demodata::Model* m) { m->vtxLists[1].positions[4] = std::nanf(""); }, true},
        {"an infinite corner", [](demodata::Model* m) { m->vtxLists[0].positions[0] = -INFINITY; }, true},
        // Finite corners so far apart that the plane's width overflows.
        {"an overflowing plane", [](demodata::Model* m) {
             m->vtxLists[0].positions[0] = m->vtxLists[0].positions[6] = -3.0e38f;
             m->vtxLists[0].positions[3] = m->vtxLists[0].positions[9] = 3.0e38f;
         }, true},
        {"an infinite node", [](demodata::Model* m) { m->nodes[1].translation[2] = INFINITY; }, true},
    };
    for (const Case& c : cases) {
        clDriveLoadNodeList::destroy();
        demodata::Model m = demodata::routeModel(r);
        c.spoil(&m);
        std::remove((m_dir / kModel + ".lna").c_str());
        drivetest::writeModel(m_dir / kModel, m, c.names);
        testing::internal::CaptureStderr();
        std::unique_ptr<clDrive> d = drive();
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(d->m_initialized) << c.what;
        EXPECT_EQ(d->getPlaneNum(), 0) << c.what;
        EXPECT_NE(said.find("root_grd"), std::string::npos) << c.what << ": " << said;
    }
    clDriveLoadNodeList::destroy();
    std::remove((m_dir / kModel + ".lno").c_str());
    testing::internal::CaptureStderr();
    std::unique_ptr<clDrive> d = drive();
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(d->m_initialized);
    EXPECT_TRUE(clDriveLoadNodeList::getInstance().isError());
}

// The route of each car slot: the computer cars their own, the player cars
// slot 23's unless they ask for their own.
TEST_F(DriveRoute, PassPatternBySlot)
{
    course::RouteData r;
    r.planes = {across("drive_0010_", 100)};
    writeRoutes(r);
    writeOrder("ORDER <- [];\n");
    std::vector<int> routes(24);
    for (int i = 0; i < 24; ++i) routes[static_cast<size_t>(i)] = i % 3 + (i == 23 ? 7 : 0);
    clDrive d(STAGE_ID_GRAND_CANYON, GAME_MODE_SINGLE, 1, routes);
    struct Case {
        int player;
        bool own;
        int route;
    };
    const Case cases[] = {{0, false, 9}, {2, true, 2}, {3, false, 9}, {4, false, 1}, {5, true, 2}, {23, false, 9}};
    for (const Case& c : cases) {
        EXPECT_EQ(d.getPassPatternIndex(static_cast<emPlayerId>(c.player), c.own), c.route) << c.player;
    }
}
