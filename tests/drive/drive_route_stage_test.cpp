#include <gtest/gtest.h>

#include <cmath>

#include "datawriter/course_routes.h"
#include "drive/drive_fixture.h"
#include "kelmor/drive/drive_manager.h"

typedef nsSystem::nsMath::clVector3f V;
using namespace nsKelmorGameDef;

namespace {

// Each stage's routes from the demo tree's files, for single play.
class DriveRouteStage : public ::testing::TestWithParam<int>, protected drivetest::StageData {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(load(GetParam()));
        m_routes = course::buildRoutes(m_course, m_built);
        clDriveLoadNodeList::destroy();
        m_drive.reset(new clDrive(stage(), GAME_MODE_SINGLE, 1));
        ASSERT_TRUE(m_drive->m_initialized);
        ASSERT_FALSE(clDriveLoadNodeList::getInstance().isError());
    }
    void TearDown() override
    {
        m_drive.reset();
        clDriveLoadNodeList::destroy();
    }
    emStageId stage() const { return static_cast<emStageId>(GetParam()); }
    V at(size_t k, float offset = 0.0f) const
    {
        const course::Station& s = m_built.stations[k % m_built.stations.size()];
        return V(s.x + s.tz * offset, 0.0f, s.z - s.tx * offset);
    }
    // Crosses planes as the car actors do: the first follower of the current
    // plane that the move passes becomes current.
    int step(int current, const V& from, const V& to) const
    {
        const clDrive::clPlane* p = m_drive->getPlane(current);
        for (int j : p->m_next_plane_idx_list) {
            if (j >= 0 && m_drive->checkPassPlane(j, from, to)) return j;
        }
        return current;
    }

    course::RouteData m_routes;
    std::unique_ptr<clDrive> m_drive;
};

}  // namespace

// From the grid's rear plane the first followers run the main line in order,
// every plane of route A's pass points on the way, back to the start plane
// after a lap; driven round the centre line a car crosses them, or the planes
// beside them, in that order.
TEST_P(DriveRouteStage, MainLineRunsRoundFromTheGrid)
{
    const clDrive& d = *m_drive;
    const clDriveLoadNodeList& nodes = *d.m_drive_node_list;
    static const char* const start_name[] = {"drive_0001_", "drive_0030_", "drive_0001_", "drive_0001_"};
    const int start = nodes.getPlaneIndex(start_name[GetParam()]);
    ASSERT_GE(start, 0);
    std::vector<course::GridSetting> grid = course::gridPlaces(m_course);
    const clDrive::clPlane& sp = *d.getPlane(start);
    for (const course::GridSetting& g : grid) {
        EXPECT_GT((sp.m_center.m_x - g.x) * sp.normal3d.m_x + (sp.m_center.m_z - g.z) * sp.normal3d.m_z, 0.0f)
            << "grid place " << g.x << " " << g.z << " lies past the start plane";
    }
    EXPECT_EQ(d.getForwardPlaneIndex(V(grid[0].x, 0.0f, grid[0].z)), start);
    // From the rear plane of the last grid place the line reaches the start plane.
    const int rear = d.getRearPlaneIndex(V(grid.back().x, 0.0f, grid.back().z));
    ASSERT_GE(rear, 0);
    int k = rear;
    for (int i = 0; i < 12 && k != start; ++i) k = d.getPlane(k)->m_next_plane_idx_list.at(0);
    EXPECT_EQ(k, start);

    std::vector<int> seen;
    k = start;
    do {
        seen.push_back(k);
        k = d.getPlane(k)->m_next_plane_idx_list.at(0);
    } while (k != start && seen.size() < 2000u);
    EXPECT_EQ(k, start);
    int route_a_planes = 0;
    for (int i = 0; i < nodes.getPassPointNum(0); ++i) {
        int plane = nodes.getPassPoint(0, i)->plane_idx;
        ASSERT_LT(static_cast<size_t>(i), seen.size());
        EXPECT_EQ(plane, seen[static_cast<size_t>(i)]) << nodes.getPassPointName(0, i);
        ++route_a_planes;
    }
    EXPECT_EQ(route_a_planes, static_cast<int>(seen.size()));

    // Driving: from the grid front, twice round; every crossing is the next
    // plane of the line and two laps cross them all twice.
    size_t from = static_cast<size_t>(course::nearestStation(m_built, grid[0].x, grid[0].z, -1));
    int current = d.getRearPlaneIndex(at(from));
    int crossings = 0;
    const size_t n = m_built.stations.size();
    for (size_t s = from; s < from + 2 * n; ++s) {
        int next = step(current, at(s), at(s + 1));
        if (next != current) {
            // Beside planes (fork, side) stand at the main plane's place in the line.
            auto place = [&](int i) { return (d.getPlane(i)->m_plane_no - sp.m_plane_no) / 10; };
            EXPECT_EQ(place(next), (place(current) + 1) % static_cast<int>(seen.size())) << "at station " << s % n;
            ++crossings;
            current = next;
        }
    }
    EXPECT_EQ(crossings, 2 * static_cast<int>(seen.size()));
}

// Each pass point's status is what the course's speed statements put in the
// table of its kind of play; elsewhere the 300 km/h default.
TEST_P(DriveRouteStage, PassPointStatusesEqualTheTables)
{
    clDriveLoadNodeList& nodes = clDriveLoadNodeList::getInstance();
    struct Play {
        emGameMode mode;
        int members;
        int bit;
    };
    const Play plays[] = {{GAME_MODE_SINGLE, 1, 1}, {GAME_MODE_SINGLE, 2, 2}, {GAME_MODE_TIMEATTACK, 1, 1},
                          {GAME_MODE_VERSUS, 2, 4}};
    int limited = 0;
    for (const Play& play : plays) {
        nodes.setupRaceMode(stage(), play.mode, play.members);
        // The factory has no two-member table of its own.
        int bit = (GetParam() == 3 && play.bit == 2) ? 1 : play.bit;
        ASSERT_EQ(nodes.getRootNum(), static_cast<int>(m_course.routes.size()));
        for (int r = 0; r < nodes.getRootNum(); ++r) {
            ASSERT_EQ(nodes.getPassPointNum(r), static_cast<int>(m_routes.points[static_cast<size_t>(r)].size()));
            for (int i = 0; i < nodes.getPassPointNum(r); ++i) {
                const course::RoutePoint& pt = m_routes.points[static_cast<size_t>(r)][static_cast<size_t>(i)];
                stPassPointStatus want = clPassPoint::defaultStatus();
                for (const course::SpeedRun& sp : m_course.speeds) {
                    if ((sp.tables & bit) && sp.letter == r && course::inRun(pt.u, sp.from, sp.to)) {
                        want.mode = static_cast<emPassPointStatusMode>(sp.mode);
                        want.param[0] = sp.first;
                        want.param[1] = sp.mode == 2 ? sp.second : 0.0f;
                    }
                }
                stPassPointStatus got;
                EXPECT_TRUE(nodes.getPointStatus(r, i, &got));
                EXPECT_EQ(got.mode, want.mode) << pt.name;
                EXPECT_FLOAT_EQ(got.param[0], want.param[0]) << pt.name;
                EXPECT_FLOAT_EQ(got.param[1], want.param[1]) << pt.name;
                limited += got.param[0] != 300.0f ? 1 : 0;
                const V& p = nodes.getPassPointPos(r, i);
                EXPECT_NEAR(p.m_x, pt.at.x, 0.01f);
                EXPECT_NEAR(p.m_z, pt.at.z, 0.01f);
            }
        }
    }
    EXPECT_GT(limited, 0);
}

INSTANTIATE_TEST_SUITE_P(Stages, DriveRouteStage, ::testing::Range(0, 4),
                         [](const ::testing::TestParamInfo<int>& i) { return std::string(drivetest::StageData::unit(i.param)); });

// The canyon's fork: a car keeping left through it crosses the branch
// planes, one keeping right the main planes, and both meet again after it.
TEST(DriveRouteFork, TakenWhenDrivenThatWay)
{
    drivetest::StageData data;
    ASSERT_TRUE(data.load(0));
    const course::Course& c = data.m_course;
    const course::Built& b = data.m_built;
    ASSERT_TRUE(c.haveFork);
    clDriveLoadNodeList::destroy();
    clDrive d(STAGE_ID_GRAND_CANYON, GAME_MODE_SINGLE, 1);
    ASSERT_TRUE(d.m_initialized);
    const clDriveLoadNodeList& nodes = *d.m_drive_node_list;

    const size_t n = b.stations.size();
    size_t first = 0;
    while (!course::inRun(b.stations[first].u, c.forkFrom, c.forkTo)) ++first;
    first = (first + n - 8) % n;  // a little before the fork
    for (float side : {1.0f, -1.0f}) {
        auto at = [&](size_t k) {
            const course::Station& s = b.stations[k % n];
            float off = side * s.width * 0.25f;
            return V(s.x + s.tz * off, 0.0f, s.z - s.tx * off);
        };
        int current = d.getRearPlaneIndex(at(first));
        int branch = 0, main_half = 0;
        for (size_t k = first; k < first + 60; ++k) {
            for (int j : d.getPlane(current)->m_next_plane_idx_list) {
                if (j >= 0 && d.checkPassPlane(j, at(k), at(k + 1))) {
                    current = j;
                    int no = d.getPlane(j)->m_plane_no;
                    branch += no % 10 == 6 ? 1 : 0;
                    main_half += (no % 10 <= 1 && course::inRun(b.stations[k % n].u, c.forkFrom, c.forkTo)) ? 1 : 0;
                    break;
                }
            }
        }
        if (side > 0.0f) {
            EXPECT_GT(branch, 2);
            EXPECT_EQ(main_half, 0);
        } else {
            EXPECT_EQ(branch, 0);
            EXPECT_GT(main_half, 2);
        }
        EXPECT_EQ(d.getPlane(current)->m_plane_no % 10, 1);  // back on the main line after it
    }
    // Route B keeps to the branch there, route A to the main half.
    int on_branch_b = 0, on_branch_a = 0;
    for (int i = 0; i < nodes.getPassPointNum(1); ++i) {
        on_branch_b += nodes.getPlaneNo(nodes.getPassPoint(1, i)->plane_idx) % 10 == 6 ? 1 : 0;
    }
    for (int i = 0; i < nodes.getPassPointNum(0); ++i) {
        on_branch_a += nodes.getPlaneNo(nodes.getPassPoint(0, i)->plane_idx) % 10 == 6 ? 1 : 0;
    }
    EXPECT_GT(on_branch_b, 2);
    EXPECT_EQ(on_branch_a, 0);
    clDriveLoadNodeList::destroy();
}
