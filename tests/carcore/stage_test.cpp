/*
 * Runs one suite for each of four stages: SetUp loads the stage's course description, builds the
 * course from it and installs the stage's compiled ground grid as the global ground. The tests
 * then check the compiled grid and wall tables against that build, the race grid, gates and
 * section lengths against the table here, and drive ground and wall queries along the built
 * stations: the start places, points by the centre line, points on every mesh edge, moves out
 * through the walls and moves off the road's edge. TearDown clears the global ground and the layer
 * manager, so no stage's state reaches the next test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <tuple>

#include "carcore/grdcoll.h"
#include "carcore/planehitmanager.h"
#include "datawriter/course.h"
#include "kelmor/camera_coll/camera_collision_head.h"
#include "kelmor/coll/collision_head.h"

namespace {

// st names the course file and the test instance; grid, walls and camwalls point at the compiled
// tables; kinds lists every ground attribute the stage may report, flag bits included.
struct Stage {
    const char* st;
    const stGroundCollHeader* grid;
    const stPlaneHeader* walls;
    const stPlaneHeader* camwalls;
    std::vector<tdGroundAttribute> kinds;  // the ground kinds each stage uses
    std::vector<float> mileage;
    // The race's fixed grid and gates: start, grid origin (x, y, z, heading),
    // column step, row step, then x1, z1, x2, z2 of each gate.
    std::vector<float> start, origin, col, row;
    std::vector<float> gates;
};

// start, origin, col, row, gates and mileage are compared exactly with the loaded description, so
// each float must match it bit for bit.
const Stage kStages[] = {
    {"grd", &cgrd_grd_data, &cgrdw_grd_data, &cgrdw_grd_camera_data,
     {0, 0x1, 0x2, 0x4, 0x8, 0x80, 0x2000, 0x8008, 0x8080, 0x20000008, 0x20000080, 0x80000001, 0x80000002},
     {27200},
     {290.136f, 0, 1411.6393f, 90},
     {290.136f, 0, 1411.6393f, 90},
     {-5, 0, 50},
     {-100, 0, 0},
     {1242, 1830, 1242, 990}},
    {"jun", &cgrd_jun_data, &cgrdw_jun_data, &cgrdw_jun_camera_data,
     {0x1, 0x20, 0x40, 0x80, 0x8080, 0xA000, 0x20000, 0x40000, 0x80000, 0x20000080, 0x80000001, 0x80020000,
      0x80080000},
     {10100, 18700},
     {-1918.5576f, 0.5842f, -660, -180},
     {-1918.5576f, 0.5842f, -939.9931f, -180},
     {-50.1863f, 0, 20},
     {0, 0, 160},
     {-1682.0142f, -661.1549f, -2178.386f, -660.3782f, 1872.6089f, 570.1012f, 3050.8093f, 342.3562f}},
    {"ice", &cgrd_ice_data, &cgrdw_ice_data, &cgrdw_ice_camera_data,
     {0x40, 0x100, 0x800, 0x8100, 0x40000, 0x100000, 0x20000100, 0x20000800, 0x80000100, 0x80100000, 0xA0000100},
     {15400, 16300, 11400},
     {1029.9713f, 350.0429f, -2628.1802f, 132.6948f},
     {1029.9713f, 350.0429f, -2628.1802f, 132.6948f},
     {-42.788f, 0, -30.5346f},
     {-82.9431f, 0, 84.9164f},
     {1202.2863f, -2480.8462f, 859.8811f, -2845.197f, 5532.544f, 3160.873f, 4940.311f, 3603.2676f, -5548.569f,
      247.63718f, -6728.0166f, -143.98314f}},
    {"fac", &cgrd_fac_data, &cgrdw_fac_data, &cgrdw_fac_camera_data,
     {0x1, 0x4, 0x8, 0x40, 0x1000, 0x2000, 0x4000, 0x8008, 0x9000, 0xA000, 0x200000, 0x20000001, 0x20000008,
      0x20001000, 0x20002000, 0x80000008, 0x80002000, 0xA0002000},
     {15190, 12351, 12463, 11926},
     {-4421.8174f, 0, -2805.8064f, -135},
     {-4421.8174f, 0, -2805.8064f, -135},
     {86.3676f, 0, -26.3677f},
     {113.0298f, 0, 113.0059f},
     {-4239.8457f, -3129.4092f, -4668.8696f, -2700.0188f, -1200, 2484.6077f, -1200, 1915.3518f, 6106.556f, 532.0893f,
      7082.98f, -153.3213f, 6000, -3600, 6000, -2800}},
};

class CarcoreStage : public ::testing::TestWithParam<Stage> {
protected:
    void SetUp() override
    {
        const Stage& s = GetParam();
        std::string error;
        // An ASSERT in SetUp ends SetUp, and gtest then skips the test body; the loader's error
        // text goes into the message.
        ASSERT_TRUE(course::loadCourse(std::string(KELMOR_SOURCE_DIR) + "/courses/" + s.st + ".course", &m_course,
                                       &error))
            << error;
        m_built = course::buildCourse(m_course);
        // The compiled grid, not one rebuilt from the description, is what the queries run
        // against; the second argument is null here.
        clGroundColl::setGround(s.grid, nullptr);
    }
    void TearDown() override
    {
        clGroundColl::setGround(nullptr, nullptr);
        // destroy() ends the layer manager for tests that created it.
        clPlaneHitLayerManager::destroy();
    }
    bool allowed(tdGroundAttribute a) const
    {
        // A linear search for an exact match, so an attribute with any extra flag bit counts as a
        // different kind.
        const auto& k = GetParam().kinds;
        return std::find(k.begin(), k.end(), a) != k.end();
    }
    course::Course m_course;
    course::Built m_built;
};

// Lets gtest print a Stage by its name instead of its raw bytes.
void PrintTo(const Stage& s, std::ostream* os)
{
    *os << s.st;
}

}  // namespace

TEST_P(CarcoreStage, CompiledTablesFollowTheGridRulesAndTheDescription)
{
    const stGroundCollHeader& g = *GetParam().grid;
    // An empty string means the check found nothing wrong.
    EXPECT_EQ(coursegrid::checkGroundGrid(g, m_built.mesh), "");
    EXPECT_EQ(course::checkCourse(m_course, m_built, g), "");
    // Sized like a real stage.
    EXPECT_GE(g.split_x * g.split_z, 1400);
    EXPECT_GE(m_built.mesh.size(), 3000u);
    EXPECT_EQ(GetParam().walls->m_member, static_cast<int>(m_built.walls.size()));
    EXPECT_EQ(GetParam().camwalls->m_member, static_cast<int>(m_built.camwalls.size()));
    // Reads the entry just past m_member.
    EXPECT_EQ(GetParam().walls->m_list[GetParam().walls->m_member].m_v_member, 3);  // the closing zero polygon
}

TEST_P(CarcoreStage, DescriptionCarriesTheRaceGridAndGates)
{
    const Stage& s = GetParam();
    const course::Course& c = m_course;
    EXPECT_EQ(std::vector<float>({c.start.x, c.start.y, c.start.z, c.start.dir}), s.start);
    EXPECT_EQ(std::vector<float>({c.grid.x, c.grid.y, c.grid.z, c.grid.dir}), s.origin);
    EXPECT_EQ(std::vector<float>({c.gridcol.x, c.gridcol.y, c.gridcol.z}), s.col);
    EXPECT_EQ(std::vector<float>({c.gridrow.x, c.gridrow.y, c.gridrow.z}), s.row);
    std::vector<float> gates;
    // Flattens each gate into x1, z1, x2, z2 to match the table's layout.
    for (const course::Gate& g : c.gates) gates.insert(gates.end(), {g.x1, g.z1, g.x2, g.z2});
    EXPECT_EQ(gates, s.gates);
    EXPECT_EQ(c.mileage, s.mileage);
}

TEST_P(CarcoreStage, GridPlacesAndStartLieOnTheRoad)
{
    std::vector<course::GridSetting> places = course::gridPlaces(m_course);
    places.push_back(m_course.start);
    for (const course::GridSetting& p : places) {
        // Probed 1 unit above the stored height with a 10-unit offset; the height found may differ
        // by up to 40.
        stVector3 at = {p.x, p.y + 1.0f, p.z};
        float h;
        tdGroundAttribute a;
        EXPECT_TRUE(clGroundColl::chkPointHeightDifference(&at, 10.0f, &h, nullptr, &a)) << p.x << ", " << p.z;
        EXPECT_NEAR(h, p.y, 40.0f) << p.x << ", " << p.z;
    }
}

TEST_P(CarcoreStage, GatesCrossTheRoadInCourseOrderWithTheirSectionLengths)
{
    std::vector<float> len = course::sectionLengths(m_course, m_built);
    ASSERT_EQ(len.size(), GetParam().mileage.size());
    for (size_t i = 0; i < len.size(); ++i) {
        // Each section length may differ from the listed mileage by up to 2%.
        EXPECT_NEAR(len[i], GetParam().mileage[i], 0.02f * GetParam().mileage[i]) << "section " << i;
    }
    for (const course::Gate& gate : m_course.gates) {
        // Ground somewhere on the line, none at its ends.
        bool road = false;
        // 101 samples with t from 0 to 1, so both ends are tried as well as the line between them.
        for (int i = 0; i <= 100; ++i) {
            float t = static_cast<float>(i) / 100.0f;
            stVector3 p = {gate.x1 + (gate.x2 - gate.x1) * t, 0, gate.z1 + (gate.z2 - gate.z1) * t};
            float h;
            road = road || clGroundColl::chkPoint(&p, &h, nullptr, nullptr);
        }
        EXPECT_TRUE(road) << gate.x1 << ", " << gate.z1;
        stVector3 e1 = {gate.x1, 0, gate.z1}, e2 = {gate.x2, 0, gate.z2};
        float h;
        EXPECT_FALSE(clGroundColl::chkPoint(&e1, &h, nullptr, nullptr));
        EXPECT_FALSE(clGroundColl::chkPoint(&e2, &h, nullptr, nullptr));
    }
}

TEST_P(CarcoreStage, CentreLineAlwaysHasGroundOfTheStageKinds)
{
    // Four points between each pair of stations, 3 units off the centre
    // line: the centre line itself runs along mesh edges and vertices.
    std::set<tdGroundAttribute> seen;
    size_t count = m_built.stations.size();
    for (size_t j = 0; j < count * 4; ++j) {
        const course::Station& a0 = m_built.stations[j / 4];
        // The modulo pairs the last station with the first, closing the loop.
        const course::Station& a1 = m_built.stations[(j / 4 + 1) % count];
        // f takes 0.2, 0.4, 0.6 and 0.8, four points strictly between the two stations.
        float f = static_cast<float>(j % 4 + 1) / 5.0f;
        course::Station s = a0;
        // (tz, -tx) is at right angles to the station's heading (tx, tz), so the point moves 3
        // units sideways.
        s.x = a0.x + (a1.x - a0.x) * f + a0.tz * 3.0f;
        s.z = a0.z + (a1.z - a0.z) * f - a0.tx * 3.0f;
        // The higher of the two stations, so the probe 100 above it starts over the road.
        s.y = std::fmax(a0.y, a1.y);
        stVector3 p = {s.x, s.y + 100.0f, s.z};
        float h;
        tdGroundAttribute a = 0xdeadbeef;
        ASSERT_TRUE(clGroundColl::chkPoint(&p, &h, nullptr, &a)) << "u " << s.u;
        EXPECT_TRUE(allowed(a)) << std::hex << a << " at u " << s.u;
        a = 0xdeadbeef;
        ASSERT_TRUE(clGroundColl::chkPointHeightDifference(&p, 0.0f, &h, nullptr, &a)) << "u " << s.u;
        EXPECT_TRUE(allowed(a)) << std::hex << a << " at u " << s.u;
        seen.insert(a);
    }
    // At least five different kinds must appear along the centre line.
    EXPECT_GE(seen.size(), 5u);
}

TEST_P(CarcoreStage, PointsOnTriangleEdgesFindTheirRoad)
{
    // Each edge of the mesh by the bits of its ends: shared by two triangles,
    // or a border edge of one.
    auto key = [](const stVector3& v) {
        uint32_t b[3];
        std::memcpy(b, &v, sizeof b);
        return std::make_tuple(b[0], b[1], b[2]);
    };
    typedef std::tuple<uint32_t, uint32_t, uint32_t> Key;
    std::map<std::pair<Key, Key>, std::pair<int, std::pair<stVector3, stVector3>>> edges;
    for (const coursegrid::Triangle& t : m_built.mesh) {
        for (int i = 0; i < 3; ++i) {
            const stVector3 &a = t.v[i], &b = t.v[(i + 1) % 3];
            // minmax makes the key the same whichever way round a triangle lists the edge; the
            // pair keeps the use count and the ends as last seen.
            auto& e = edges[std::minmax(key(a), key(b))];
            e.first += 1;
            e.second = {a, b};
        }
    }
    // A fixed seed keeps the sampled points the same on every run.
    std::mt19937 rng(13);
    // Staying 5% away from each end keeps samples off the vertices.
    std::uniform_real_distribution<float> along(0.05f, 0.95f);
    int points[3] = {}, missed[3] = {}, wrongHeight[3] = {};
    for (const auto& entry : edges) {
        // Index 1 collects border edges and 2 shared ones; an edge used more than twice counts as
        // shared.
        int uses = std::min(entry.second.first, 2);
        const stVector3 &p = entry.second.second.first, &q = entry.second.second.second;
        for (int n = 0; n < 20; ++n) {
            float t = along(rng);
            stVector3 at = {p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t, p.z + (q.z - p.z) * t};
            float h;
            ++points[uses];
            if (!clGroundColl::chkPointHeightDifference(&at, 5.0f, &h, nullptr, nullptr)) {
                ++missed[uses];
            } else if (std::fabs(h - at.y) > 0.05f) {
                ++wrongHeight[uses];
            }
        }
    }
    ASSERT_GT(points[2], 20000);
    ASSERT_GT(points[1], 2000);
    for (int uses : {1, 2}) {
        SCOPED_TRACE(uses == 2 ? "shared edges" : "border edges");
        EXPECT_EQ(missed[uses], 0) << "of " << points[uses] << " points";
        EXPECT_EQ(wrongHeight[uses], 0) << "answered another layer";
    }
    if (std::string(GetParam().st) == "jun") {
        // On the road's border beneath the bridge.
        stVector3 under = {806.467285f, 34.45f, -2399.410156f};
        float h = 0;
        // From 5 units above the road, within reach of the offset, the road about 5 lower must be
        // found, not the bridge.
        EXPECT_TRUE(clGroundColl::chkPointHeightDifference(&under, 5.0f, &h, nullptr, nullptr));
        EXPECT_NEAR(h, 29.45f, 0.5f);
    }
}

TEST_P(CarcoreStage, WallsCatchCarsDrivingOffTheRoad)
{
    // Along every wall stretch, a move from the centre line out through the
    // wall is caught: the walls face the road.
    struct Layer {
        const stPlaneHeader* head;
        const std::vector<course::WallRun>* runs;
    };
    // The car walls and the camera walls are each checked against their own description runs.
    for (const Layer& l : {Layer{GetParam().walls, &m_course.walls}, Layer{GetParam().camwalls, &m_course.camwalls}}) {
        clPlaneHitManager layer(*l.head, 0);
        int tried = 0;
        for (const course::WallRun& run : *l.runs) {
            size_t n = m_built.stations.size();
            for (size_t j = 0; j < n; j += 3) {
                // Midway between two stations of the stretch, so the move
                // meets the middle of a wall quad.
                const course::Station& a = m_built.stations[j];
                const course::Station& b = m_built.stations[(j + 1) % n];
                auto in = [&run](float u) {
                    // A run with from greater than to wraps past the course's start: from 900 to
                    // 100 covers u ≥ 900 or u < 100.
                    return run.from <= run.to ? (u >= run.from && u < run.to) : (u >= run.from || u < run.to);
                };
                // Both stations must lie inside the run so the whole move meets the same stretch
                // of wall.
                if (!in(a.u) || !in(b.u)) continue;
                for (float side : {1.0f, -1.0f}) {
                    if ((run.sides & (side > 0 ? course::SIDE_LEFT : course::SIDE_RIGHT)) == 0) continue;
                    auto edge = [side](const course::Station& s, float out) {
                        // The lateral offset from the station's centre: the shift plus half the
                        // width plus out, on the chosen side, along (tz, -tx).
                        float r = s.shift + side * (s.width * 0.5f + out);
                        return stVector3{s.x + s.tz * r, s.y, s.z - s.tx * r};
                    };
                    // An out of -2 puts the points 2 units inside the road's edge, where ground
                    // must be found to get the height.
                    stVector3 ea = edge(a, -2.0f), eb = edge(b, -2.0f);
                    stVector3 inside = {(ea.x + eb.x) / 2, (a.y + b.y) / 2 + 50.0f, (ea.z + eb.z) / 2};
                    float h;
                    ASSERT_TRUE(clGroundColl::chkPointHeightDifference(&inside, 0.0f, &h, nullptr, nullptr));
                    // 20 past the run's offset, so the move's end lies beyond the wall.
                    stVector3 oa = edge(a, run.offset + 20.0f), ob = edge(b, run.offset + 20.0f);
                    stVector3 from = {(a.x + b.x) / 2, h + 10.0f, (a.z + b.z) / 2};
                    stVector3 to = {(oa.x + ob.x) / 2, h + 10.0f, (oa.z + ob.z) / 2};
                    stVector3 hit, nrm;
                    EXPECT_TRUE(layer.chk(from, to, hit, nrm)) << GetParam().st << " u " << a.u << " side " << side;
                    ++tried;
                }
            }
        }
        EXPECT_GT(tried, 20);
    }
}

TEST_P(CarcoreStage, LeavingTheRoadIsStoppedInsideIt)
{
    clPlaneHitLayerManager::create();
    clPlaneHitLayerManager::getInstance().createLayer(PLANE_LAYER_ID_GROUND, *GetParam().walls, 128);
    // The return counts walls added from flagged ground triangles; none is expected on these
    // stages.
    EXPECT_EQ(clGroundColl::createWall(), 0);
    int hits = 0;
    size_t count = m_built.stations.size();
    for (size_t j = 0; j < count; j += 7) {
        // One frame's move out over the left edge, midway between two
        // stations (a station's edge point is a mesh vertex).
        const course::Station& a = m_built.stations[j];
        const course::Station& b = m_built.stations[(j + 1) % count];
        course::Station s = a;
        s.x = (a.x + b.x) / 2;
        s.z = (a.z + b.z) / 2;
        s.width = (a.width + b.width) / 2;
        float lx = s.tz, lz = -s.tx;
        // The edge midway between the two stations' edge points, which a
        // road widening fast leaves off the line from the middle station.
        const float ea = a.shift + a.width * 0.5f, eb = b.shift + b.width * 0.5f;
        const float ex = (a.x + a.tz * ea + b.x + b.tz * eb) / 2, ez = (a.z - a.tx * ea + b.z - b.tx * eb) / 2;
        // Starts 4 units inside the edge and ends 4 units outside it, along the sideways
        // direction.
        stVector3 src = {ex - lx * 4.0f, s.y, ez - lz * 4.0f};
        stVector3 des = {ex + lx * 4.0f, s.y, ez + lz * 4.0f};
        stVector3 hit, n;
        float h;
        if (clGroundColl::chkPoint(&des, &h, nullptr, nullptr)) {
            continue;  // over another part of the course
        }
        // The edge test reads the cells of both ends only; keep the crossing
        // inside them.
        const stGroundCollHeader& g = *GetParam().grid;
        // Truncating (coordinate + ofs) / split size gives the cell index on each axis; moves
        // whose ends fall in different cells are skipped.
        if (static_cast<int>((src.x + g.ofs_x) / g.split_sx) != static_cast<int>((des.x + g.ofs_x) / g.split_sx) ||
            static_cast<int>((src.z + g.ofs_z) / g.split_sz) != static_cast<int>((des.z + g.ofs_z) / g.split_sz)) {
            continue;
        }
        ASSERT_TRUE(clGroundColl::chk2Point(&src, &des, &hit, &n)) << GetParam().st << " u " << s.u;
        ++hits;
        // Probing from 100 above the hit point must find ground, so the move was stopped on the
        // road.
        stVector3 back = {hit.x, s.y + 100.0f, hit.z};
        EXPECT_TRUE(clGroundColl::chkPoint(&back, &h, nullptr, nullptr)) << GetParam().st << " u " << s.u;
        // The normal's component along the outward direction (tz, -tx) must be positive.
        EXPECT_GT(n.x * s.tz - n.z * s.tx, 0.0f) << "normal points off the road at u " << s.u;
    }
    EXPECT_GT(hits, 40);
}

// Names each instance after its stage instead of a number.
INSTANTIATE_TEST_SUITE_P(Stages, CarcoreStage, ::testing::ValuesIn(kStages),
                         [](const ::testing::TestParamInfo<Stage>& i) { return std::string(i.param.st); });
