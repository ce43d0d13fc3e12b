#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "drive/drive_fixture.h"
#include "kelmor/drive/drive_mileage.h"

using drivetest::ringGates;
using drivetest::writeModel;
typedef nsSystem::nsMath::clVector3f V;

namespace {

const float kR = 1000.0f;
const int kN = 8;

class DriveMileageRing : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string file = writeModel(m_dir / "ring", demodata::mileageModel(ringGates(kN, kR)));
        m_mileage.reset(new clDriveMileage(nsKelmorGameDef::STAGE_ID_GRAND_CANYON, file.c_str()));
        ASSERT_TRUE(m_mileage->isInitialized());
    }
    static V onRing(float hangle, float hr = kR) { return V(hr * std::cos(hangle), 50.0f, hr * std::sin(hangle)); }
    testsupport::TempDir m_dir;
    std::unique_ptr<clDriveMileage> m_mileage;
};

}  // namespace

TEST_F(DriveMileageRing, MeasuresAlongTheGateChain)
{
    const clDriveMileage& m = *m_mileage;
    float chord = 2.0f * kR * std::sin(3.14159265f / kN);
    EXPECT_NEAR(m.getStageMileage(), kN * chord, 0.01f);
    EXPECT_EQ(m.getPlaneNum(), kN);
    // Halfway along the chord from gate 2 to gate 3, on lap 1.
    V a = onRing(2 * 6.2831853f / kN), b = onRing(3 * 6.2831853f / kN);
    V half((a.m_x + b.m_x) * 0.5f, 0.0f, (a.m_z + b.m_z) * 0.5f);
    EXPECT_NEAR(m.calcMileage(1, half), m.getStageMileage() + 2.5f * chord, 0.05f);
    EXPECT_EQ(m.getForwardPlaneIndex(half), 3);
    // Just before the start plane the lap is nearly done; just after, it begins.
    EXPECT_NEAR(m.calcMileage(0, onRing(-0.001f)), m.getStageMileage(), 2.0f);
    EXPECT_NEAR(m.calcMileage(0, onRing(0.001f)), 0.0f, 2.0f);
    EXPECT_EQ(m.getForwardPlaneIndex(onRing(-0.001f)), 0);
    // Planes face along the course (anticlockwise).
    V n0 = m.getPlaneNormal(0);
    EXPECT_NEAR(n0.m_z, 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(m.getPlaneNormal(kN).m_z, 1.0f);
    EXPECT_FLOAT_EQ(m.getPlaneNormal(-1).m_x, 0.0f);
}

TEST_F(DriveMileageRing, FarFromEveryPlaneFallsBackToPlaneZero)
{
    // Farther than about 2828.4 from every centre, plane 0 is the candidate;
    // the answer is 0 when it lies ahead, else 1.
    const clDriveMileage& m = *m_mileage;
    EXPECT_EQ(m.getForwardPlaneIndex(V(0.0f, 0.0f, -4000.0f)), 0);  // plane 0 faces +z: ahead
    EXPECT_EQ(m.getForwardPlaneIndex(V(0.0f, 0.0f, 4000.0f)), 1);   // behind plane 0
    // Level with a centre along its normal counts as passed.
    EXPECT_EQ(m.getForwardPlaneIndex(V(kR + 20.0f, 0.0f, 0.0f)), 1);
}

TEST_F(DriveMileageRing, StartPlaneCrossings)
{
    struct Case {
        V prev, now;
        int want;
    };
    const Case cases[] = {
        {V(kR, 0, -10), V(kR, 0, 10), 1},               // forward through the gate
        {V(kR, 0, 10), V(kR, 0, -10), 2},               // back through it
        {V(kR, 0, 10), V(kR, 0, 0), 2},                 // ending on the plane from in front
        {V(kR, 0, 0), V(kR, 0, 10), 1},                 // starting on it counts as behind
        {V(kR, 0, -0.0005f), V(kR + 0.001f, 0, 0.0005f), 0},  // too small a move
        {V(kR + 400, 0, -10), V(kR + 400, 0, 10), 0},   // beside the gate
        {V(kR, 0, 10), V(kR, 0, 30), 0},                // in front all along
    };
    for (const Case& c : cases) {
        EXPECT_EQ(m_mileage->chkStartPlaneCross(c.prev, c.now), c.want)
            << c.prev.m_x << "," << c.prev.m_z << " -> " << c.now.m_x << "," << c.now.m_z;
    }
    float delta = -1.0f;
    V at;
    EXPECT_EQ(m_mileage->chkStartPlaneCross(V(kR, 0, -10), V(kR, 0, 30), &at, &delta), 1);
    EXPECT_FLOAT_EQ(delta, 0.25f);
    EXPECT_NEAR(at.m_x, kR, 1e-3f);
    EXPECT_NEAR(at.m_z, 0.0f, 1e-3f);
}

TEST(DriveMileage, GateNamesOrderTheCourseByteByByte)
{
    // Ten gates named mileage_1 .. mileage_10 round the ring: mileage_10 sorts
    // before mileage_2, so the second plane is the last gate of the ring.
    testsupport::TempDir dir;
    demodata::Model m = demodata::mileageModel(ringGates(10, kR));
    for (int k = 0; k < 10; ++k) m.nodeNames[static_cast<size_t>(k + 1)] = "mileage_" + std::to_string(k + 1);
    m.nodeNames[0] = "Mileage_root";  // capital M: not a gate
    std::string file = writeModel(dir / "named", m);
    clDriveMileage mileage(nsKelmorGameDef::STAGE_ID_ICE_SNOW, file.c_str());
    ASSERT_TRUE(mileage.isInitialized());
    ASSERT_EQ(mileage.getPlaneNum(), 10);
    V c1 = mileage.getPlane(1).center2d;
    EXPECT_NEAR(c1.m_x, kR * std::cos(6.2831853f * 9 / 10), 0.5f);
    EXPECT_NEAR(c1.m_z, kR * std::sin(6.2831853f * 9 / 10), 0.5f);
}

TEST(DriveMileage, ModelsThatBreakTheConventionsAreRefused)
{
    testsupport::TempDir dir;
    struct Case {
        const char* name;
        void (*spoil)(demodata::Model&);
        bool names;
    };
    const Case cases[] = {
        {"fewer gates than meshes", [](demodata::Model& m) { m.nodeNames[3] = "marker"; }, true},
        {"two gates of one name", [](demodata::Model& m) { m.nodeNames[3] = m.nodeNames[2]; }, true},
        {"a plane among the gates", [](demodata::Model& m) { m.nodeNames[2] = "mileage_plane_2"; }, true},
        {"three-vertex gate",
         [](demodata::Model& m) {
             m.vtxLists[1].positions.resize(9);
             m.primLists[1].prims[0] = {0, 1, 2};
         },
         true},
        {"triangle list gate", [](demodata::Model& m) { m.primLists[1].mode = 4; }, true},
        {"fan gate", [](demodata::Model& m) { m.primLists[1].mode = 6; }, true},
        {"index past the vertices", [](demodata::Model& m) { m.primLists[2].prims[0] = {0, 1, 2, 7}; }, true},
        {"too few indices", [](demodata::Model& m) { m.primLists[2].prims[0] = {0, 1, 2}; }, true},
        {"no node names", [](demodata::Model&) {}, false},
    };
    for (const Case& c : cases) {
        demodata::Model m = demodata::mileageModel(ringGates(4, kR));
        c.spoil(m);
        std::string file = writeModel(dir / c.name, m, c.names);
        clDriveMileage mileage(nsKelmorGameDef::STAGE_ID_FACTORY, file.c_str());
        EXPECT_FALSE(mileage.isInitialized()) << c.name;
        EXPECT_EQ(mileage.getPlaneNum(), 0) << c.name;
        EXPECT_EQ(mileage.getForwardPlaneIndex(V(kR, 0, 0)), -1) << c.name;
        EXPECT_EQ(mileage.calcMileage(2, V(kR, 0, 0)), 0.0f) << c.name;
        EXPECT_EQ(mileage.chkStartPlaneCross(V(kR, 0, -10), V(kR, 0, 10)), 0) << c.name;
        EXPECT_EQ(mileage.getStageMileage(), 0.0f) << c.name;
    }
    // Under two gates, a missing file, a stage outside the table.
    std::string one = writeModel(dir / "one", demodata::mileageModel(ringGates(1, kR)));
    EXPECT_FALSE(clDriveMileage(nsKelmorGameDef::STAGE_ID_FACTORY, one.c_str()).isInitialized());
    EXPECT_FALSE(clDriveMileage(nsKelmorGameDef::STAGE_ID_FACTORY, (dir / "absent.lno").c_str()).isInitialized());
    EXPECT_FALSE(clDriveMileage(static_cast<nsKelmorGameDef::emStageId>(4)).isInitialized());
    EXPECT_FALSE(clDriveMileage(static_cast<nsKelmorGameDef::emStageId>(-1)).isInitialized());
}

// A gate's name comes from the model file: it reaches the log escaped, so a
// garbled name cannot write control bytes to the operator's terminal.
TEST(DriveMileage, AGateNameIsLoggedEscaped)
{
    testsupport::TempDir dir;
    demodata::Model m = demodata::mileageModel(ringGates(4, kR));
    m.nodeNames[2] = m.nodeNames[3] = "mileage\x1b]0;owned\x07";
    std::string file = writeModel(dir / "garbled", m);
    testing::internal::CaptureStderr();
    clDriveMileage mileage(nsKelmorGameDef::STAGE_ID_FACTORY, file.c_str());
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(mileage.isInitialized());
    EXPECT_NE(said.find("two gates named mileage\\x1B]0;owned\\x07"), std::string::npos) << said;
    EXPECT_EQ(said.find('\x1b'), std::string::npos) << said;
}

// A gate holding a NaN or infinite value, or gates so far apart that a length
// overflows, would give every car a NaN mileage: the model is refused, with
// its name.
TEST(DriveMileage, NonFiniteModelsAreRefused)
{
    testsupport::TempDir dir;
    struct Case {
        const char* name;
        void (*spoil)(demodata::Model&);
    };
    const Case cases[] = {
        {"nan_corner", [](demodata::Model& m) { m.vtxLists[1].positions[0] = std::nanf(""); }},
        {"nan_height", [](demodata::Model& m) { m.vtxLists[2].positions[10] = std::nanf(""); }},
        {"infinite_corner", [](demodata::Model& m) { m.vtxLists[0].positions[5] = INFINITY; }},
        {"minus_infinite_corner", [](demodata::Model& m) { m.vtxLists[3].positions[9] = -INFINITY; }},
        // Finite corners, but the gate's own width overflows: its plane is not finite.
        {"overflowing_plane",
         [](demodata::Model& m) {
             std::vector<float>& p = m.vtxLists[1].positions;
             p[0] = p[6] = -3.0e38f;
             p[3] = p[9] = 3.0e38f;
         }},
        // A whole gate far out: its plane is finite, the distance to it is not.
        {"overflowing_length",
         [](demodata::Model& m) {
             std::vector<float>& p = m.vtxLists[2].positions;
             for (int k = 0; k < 4; ++k) p[static_cast<size_t>(3 * k)] += 1.0e20f;
         }},
    };
    for (const Case& c : cases) {
        demodata::Model m = demodata::mileageModel(ringGates(4, kR));
        c.spoil(m);
        std::string file = writeModel(dir / c.name, m);
        testing::internal::CaptureStderr();
        clDriveMileage mileage(nsKelmorGameDef::STAGE_ID_JUNGLE_MOUNTAIN, file.c_str());
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(mileage.isInitialized()) << c.name;
        EXPECT_EQ(mileage.getStageMileage(), 0.0f) << c.name;
        EXPECT_EQ(mileage.calcMileage(1, V(kR, 0, 10)), 0.0f) << c.name;
        EXPECT_NE(said.find(file), std::string::npos) << c.name << ": " << said;
    }
}

// Cars walked round each stage at offsets across the road: the mileage grows
// smoothly, also where the course passes over another part of itself (the
// jungle's bridge), where the nearest gate may belong to the other road; and
// away from such places it is exactly the whole-course search's answer.
class DriveMileageStage : public ::testing::TestWithParam<int> {};

TEST_P(DriveMileageStage, MileageStaysOnItsOwnRoad)
{
    const int stage = GetParam();
    drivetest::StageData d;
    ASSERT_TRUE(d.load(stage));
    clDriveMileage m(static_cast<nsKelmorGameDef::emStageId>(stage));
    ASSERT_TRUE(m.isInitialized());
    const course::Built& b = d.m_built;
    const std::vector<course::Station>& st = b.stations;
    const float s0 = course::gateCrossing(b, d.m_course.gates[0]);

    // Whether another stretch of the course passes within 1000 of a point.
    auto nearOtherRoad = [&](float x, float z, float s) {
        for (const course::Station& o : st) {
            float along = std::fabs(o.s - s);
            along = std::min(along, b.length - along);
            if (along > 1500.0f && std::hypot(o.x - x, o.z - z) < 1000.0f) return true;
        }
        return false;
    };

    int differs_near = 0;
    for (float side : {-0.95f, -0.6f, -0.3f, 0.0f, 0.3f, 0.6f, 0.95f}) {
        int lap = -1;
        int plane = -1;
        V prev;
        float prev_mileage = 0.0f;
        const float step = 10.0f;
        // Off the start line's exact place, where the forward plane and the
        // start-plane crossing take the plane itself to opposite sides.
        const float first = s0 - 203.7f;
        for (float s = first; s < s0 + b.length + 200.0f; s += step) {
            const course::Station c = course::stationAt(b, s);
            const float off = c.shift + side * c.width * 0.5f;
            const V p(c.x + c.tz * off, c.y, c.z - c.tx * off);
            if (s > first) {
                int cross = m.chkStartPlaneCross(prev, p);
                lap += cross == 1 ? 1 : (cross == 2 ? -1 : 0);
            }
            const float got = m.calcMileageFrom(lap, p, &plane);
            const float whole = m.calcMileage(lap, p);
            if (s > first) {
                // Near the road's edge in a bend the measure wavers by tens
                // between gates; the other road lies thousands away.
                EXPECT_GT(got - prev_mileage, -100.0f) << "side " << side << " at s " << s;
                EXPECT_LT(got - prev_mileage, 100.0f) << "side " << side << " at s " << s;
            }
            if (got != whole) {
                EXPECT_TRUE(nearOtherRoad(c.x, c.z, std::fmod(s + b.length, b.length)))
                    << "side " << side << " at s " << s << ": " << got << " for " << whole;
                ++differs_near;
            }
            prev = p;
            prev_mileage = got;
        }
        // Past the start line twice: the start, then a whole lap.
        EXPECT_EQ(lap, 1) << "side " << side;
    }
    // The jungle's bridge is where the whole-course search goes wrong.
    if (stage == nsKelmorGameDef::STAGE_ID_JUNGLE_MOUNTAIN) {
        EXPECT_GT(differs_near, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Stages, DriveMileageStage, ::testing::Range(0, 4),
                         [](const ::testing::TestParamInfo<int>& i) { return std::string(drivetest::StageData::unit(i.param)); });
