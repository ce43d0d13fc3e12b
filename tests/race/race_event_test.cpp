#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "datawriter/demo_tree.h"
#include "datawriter/race_views.h"
#include "kelmor/race/race_event.h"
#include "kelmor/race/race_light.h"
#include "nn/nnlight.h"
#include "rule_fixture.h"
#include "graphics/held_window.h"
#include "support/test_support.h"
#include "support/race_harness.h"

using namespace nsKelmorGameDef;

namespace {

// Zone scripts written by hand: the demo tree's set-up and functions with a
// stage file of the test's own.
class RaceEventZones : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(raceharness::copyWritten("race-views", demodata::writeRaceViewData, m_dir.path(), &error)) << error;
    }
    void stage(const std::string& htext) { write("data-kelmor/config/race_event_st01.nut", htext); }
    void write(const std::string& hrel, const std::string& htext)
    {
        std::string error;
        ASSERT_TRUE(demodata::writeFile(m_dir / hrel, htext, &error)) << error;
    }
    static const stHDRParam& hdrAt(clRaceEvent& hev, float hx, float hz)
    {
        hev.setCarPosition(0, hx, 3.0f, hz);
        hev.update();
        return hev.getHDRParam();
    }

    testsupport::TempDir m_dir;
    testsupport::WorkingFolder m_in{m_dir.path()};
};

// A band from the inner edge z = 0 (x -50..50) to the outer edge z = -100,
// wound I1 -> I2 -> O2 -> O1 clockwise seen from above.
const char* kBand = "[[-50, 0, 0], [50, 0, 0], [0, 0, 0], [0, 0, 0]]";
const char* kBandOut = "[[-50, 0, -100], [50, 0, -100], [0, 0, 0], [0, 0, 0]]";

std::string zone(int hevent, const std::string& hin, const std::string& hout)
{
    return "{ event = " + std::to_string(hevent) + ", inp = " + hin + ", outp = " + hout + " }";
}

const char* kParams =
    "HDR_IN <- [0.0, 10.0, 100.0, 1000.0, 1.0]\n"
    "HDR_OUT <- [1.0, 20.0, 0.0, 2000.0, 0.0]\n"
    "AMB_CUE <- 12\nAMB_IN_ICS <- 0\nAMB_OUT_ICS <- 10\n";

}  // namespace

TEST_F(RaceEventZones, BandEdgesWindingAndBlend)
{
    stage(std::string("AREA_DATA_NUM <- 2\nZONES <- [") + zone(0, kBand, kBandOut) + ", " +
          // The same band wound the other way never holds a position.
          zone(0, "[[50, 0, 0], [-50, 0, 0], [0, 0, 0], [0, 0, 0]]",
               "[[50, 0, -100], [-50, 0, -100], [0, 0, 0], [0, 0, 0]]") +
          "]\n" + kParams);
    clRaceEvent ev(STAGE_ID_GRAND_CANYON);
    ASSERT_EQ(ev.m_hdr_area_list.size(), 2u);
    const stHDRParam& def = ev.m_hdr_param_def;
    EXPECT_FLOAT_EQ(def.m_gamma_threshold, 1.0f);

    struct Case {
        float x, z;
        int area;
        float gamma;  // in 0, out 1: the blend weight itself
    } cases[] = {
        {0.0f, -50.0f, 0, 0.5f},   {0.0f, -0.01f, 0, 0.0001f}, {0.0f, -99.99f, 0, 0.9999f},
        {-30.0f, -25.0f, 0, 0.25f}, {0.0f, 0.0f, -1, 1.0f},    {0.0f, 10.0f, -1, 1.0f},
        {50.0f, -50.0f, -1, 1.0f}, {0.0f, -100.0f, -1, 1.0f}, {70.0f, -50.0f, -1, 1.0f},
    };
    for (const Case& k : cases) {
        const stHDRParam& p = hdrAt(ev, k.x, k.z);
        EXPECT_EQ(ev.getHDRAreaId(), k.area) << k.x << "," << k.z;
        EXPECT_NEAR(p.m_gamma_threshold, k.gamma, 2e-4f) << k.x << "," << k.z;
        if (k.area == 0) {
            EXPECT_NEAR(p.m_luminance_threshold, 10.0f + 10.0f * k.gamma, 2e-3f);
            EXPECT_NEAR(p.m_depth_max, 1000.0f + 1000.0f * k.gamma, 0.2f);
        }
    }
}

TEST_F(RaceEventZones, FirstZoneWinsAndEachKindKeepsItsOwnIndex)
{
    stage(std::string("AREA_DATA_NUM <- 5\nZONES <- [") + zone(0, kBand, kBandOut) + ", " +
          zone(0, "[[-50, 0, -50], [50, 0, -50], [0, 0, 0], [0, 0, 0]]",
               "[[-50, 0, -200], [50, 0, -200], [0, 0, 0], [0, 0, 0]]") +
          ", " + zone(1, kBand, kBandOut) + ", " + zone(2, kBand, kBandOut) + ", " + zone(3, kBand, kBandOut) +
          "]\n" + kParams);
    clRaceEvent ev(STAGE_ID_GRAND_CANYON);
    EXPECT_EQ(ev.m_hdr_area_list.size(), 2u);  // event 1 makes no zone
    EXPECT_EQ(ev.m_ambse_area_list.size(), 1u);
    EXPECT_EQ(ev.m_reverb_area_list.size(), 1u);
    hdrAt(ev, 0.0f, -75.0f);
    EXPECT_EQ(ev.getHDRAreaId(), 0);
    hdrAt(ev, 0.0f, -150.0f);
    EXPECT_EQ(ev.getHDRAreaId(), 1);

    // Ambient: in 0, out 10 at t = 0.55 gives 5; outside, no cue and the value kept.
    hdrAt(ev, 0.0f, -55.0f);
    int cue = 0, ctrl = 0;
    ev.getAmbientParam(&cue, &ctrl);
    EXPECT_EQ(ev.getAmbientAreaId(), 0);
    EXPECT_EQ(cue, 12);
    EXPECT_EQ(ctrl, 5);
    // The reverb gives its inner set anywhere in its band.
    EXPECT_EQ(ev.getReverbAreaId(), 0);
    const stReverbParam& r = ev.getReverbParam();
    EXPECT_EQ(r.m_environment, 3u);
    EXPECT_EQ(r.m_flags, 63u);
    EXPECT_EQ(r.m_room, -1000);
    EXPECT_FLOAT_EQ(r.m_decay_time, 2.4f);

    hdrAt(ev, 0.0f, -150.0f);
    ev.getAmbientParam(&cue, &ctrl);
    EXPECT_EQ(ev.getAmbientAreaId(), -1);
    EXPECT_EQ(cue, -1);
    EXPECT_EQ(ctrl, 5);
    EXPECT_EQ(ev.getReverbAreaId(), -1);
    EXPECT_EQ(ev.getReverbParam().m_room, -1000);  // kept
}

TEST_F(RaceEventZones, AFailedBlendGivesZerosAndNoCue)
{
    // O1 on the inner edge's line: the band holds positions, but the raised
    // inner edge never meets line I1-O1, so the blend fails.
    const char* point = "[[-150, 0, 0], [50, 0, -100], [0, 0, 0], [0, 0, 0]]";
    stage(std::string("AREA_DATA_NUM <- 3\nZONES <- [") + zone(0, kBand, point) + ", " + zone(2, kBand, point) +
          ", " + zone(3, kBand, point) + "]\n" + kParams);
    clRaceEvent ev(STAGE_ID_GRAND_CANYON);
    const stHDRParam& p = hdrAt(ev, 0.0f, -30.0f);
    EXPECT_EQ(ev.getHDRAreaId(), 0);
    EXPECT_EQ(p.m_gamma_threshold, 0.0f);
    EXPECT_EQ(p.m_depth_max, 0.0f);
    int cue = 0, ctrl = 7;
    ev.getAmbientParam(&cue, &ctrl);
    EXPECT_EQ(ev.getAmbientAreaId(), 0);
    EXPECT_EQ(cue, -1);
    EXPECT_EQ(ev.getReverbAreaId(), 0);
    EXPECT_EQ(ev.getReverbParam().m_environment, 0u);
}

TEST_F(RaceEventZones, ZoneCountZeroMissingAndCapped)
{
    stage("AREA_DATA_NUM <- 0\n");
    clRaceEvent none(STAGE_ID_GRAND_CANYON);
    hdrAt(none, 0.0f, -50.0f);
    EXPECT_EQ(none.getHDRAreaId(), -1);
    EXPECT_FLOAT_EQ(none.getHDRParam().m_depth_max, 0.92f);
    EXPECT_TRUE(none.getAreaLight1ParamPtr()->m_used);

    // Any other stage takes the dummy script.
    clRaceEvent dummy(static_cast<emStageId>(9));
    EXPECT_TRUE(dummy.m_hdr_area_list.empty());

    // A script asking for a huge number of zones gets 256, with a message.
    stage("AREA_DATA_NUM <- 100000\n");
    write("data-kelmor/config/race_event_func.nut",
          "function getDefaultHdrParam(i) {}\n"
          "function getAreaPlane(i) { ::EVENT <- 0; ::IN_P1X <- i * 1000.0; ::IN_P2X <- i * 1000.0 + 100; }\n"
          "function getHdrParam(i) {}\n");
    testing::internal::CaptureStderr();
    clRaceEvent capped(STAGE_ID_GRAND_CANYON);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(capped.m_hdr_area_list.size(), 256u);
    EXPECT_NE(said.find("256"), std::string::npos);

    // No scripts at all: no zones, zero defaults, both lights off.
    testsupport::TempDir empty;
    testsupport::WorkingFolder in(empty.path());
    clRaceEvent bare(STAGE_ID_ICE_SNOW);
    EXPECT_EQ(bare.getHDRParam().m_gamma_threshold, 0.0f);
    EXPECT_FALSE(bare.getAreaLight1ParamPtr()->m_used);
    EXPECT_FALSE(bare.getAreaLight2ParamPtr()->m_used);
}

TEST_F(RaceEventZones, NonFiniteScriptValuesReadAsZero)
{
    stage(std::string("AREA_DATA_NUM <- 1\nZONES <- [") + zone(0, kBand, kBandOut) + "]\n" +
          "HDR_IN <- [1e39, 0.0, 0.0, -3e38, 0.0]\nHDR_OUT <- [0.0, 0.0, 0.0, 3e38, 0.0]\n");
    clRaceEvent ev(STAGE_ID_GRAND_CANYON);
    const stHDRParam& p = hdrAt(ev, 0.0f, -50.0f);
    EXPECT_TRUE(std::isfinite(p.m_gamma_threshold));
    EXPECT_TRUE(std::isfinite(p.m_depth_max));
}

// Every demo stage has a glare, an ambient and a reverb zone across its road.
TEST_F(RaceEventZones, DemoStagesHaveOneZoneOfEachKind)
{
    for (int st = 0; st < 4; ++st) {
        clRaceEvent ev(static_cast<emStageId>(st));
        ASSERT_EQ(ev.m_hdr_area_list.size(), 1u) << st;
        ASSERT_EQ(ev.m_ambse_area_list.size(), 1u) << st;
        ASSERT_EQ(ev.m_reverb_area_list.size(), 1u) << st;
        // The middle of each band lies in it, and gives a blend.
        for (const clEventAreaBase* a : {static_cast<const clEventAreaBase*>(ev.m_hdr_area_list[0].get()),
                                         static_cast<const clEventAreaBase*>(ev.m_ambse_area_list[0].get()),
                                         static_cast<const clEventAreaBase*>(ev.m_reverb_area_list[0].get())}) {
            clVector3 mid((a->m_in_p[0].x + a->m_in_p[1].x + a->m_out_p[0].x + a->m_out_p[1].x) * 0.25f, 0.0f,
                          (a->m_in_p[0].z + a->m_in_p[1].z + a->m_out_p[0].z + a->m_out_p[1].z) * 0.25f);
            EXPECT_TRUE(a->chkArea(mid)) << st;
            float t = -1.0f;
            EXPECT_TRUE(a->calcWeight(mid, &t)) << st;
            EXPECT_NEAR(t, 0.5f, 0.1f) << st;
        }
    }
}

namespace {

// The race lights need a race service with its zones, and a GL context for
// the settings to be put.
class RaceLights : public RuleTest {
protected:
    void SetUp() override
    {
        RuleTest::SetUp();
        // The test program's one window: a window of its own would take the
        // GL context from every later test that draws.
        ASSERT_TRUE(graphicstest::holdWindow());
    }
    static const NNS_LIGHTDATA& light(int n) { return nngLight.LightData[n]; }
};

}  // namespace

TEST_F(RaceLights, TypesTakeTheirDefaultLight)
{
    start(GAME_MODE_SINGLE, STAGE_ID_GRAND_CANYON);
    clRaceLight l(STAGE_ID_GRAND_CANYON);
    nnInitLight();
    l.setParallelLight(5);
    EXPECT_TRUE(light(1).bEnable);
    EXPECT_FLOAT_EQ(light(1).Intensity, 0.6f);  // the second light
    EXPECT_FALSE(light(0).bEnable);
    nnInitLight();
    l.setParallelLight(-1);
    EXPECT_FLOAT_EQ(light(0).Intensity, 0.6f);
    EXPECT_FLOAT_EQ(light(0).Diffuse.r, 0.35f);

    // Rotations about Z, then Y, then X of the unit matrix, applied to (0, 0, -1).
    l.putLight();
    clMatrix m;
    m.identity();
    m.rotateAZ(0.0f);
    m.rotateAY(30.0f * 0.017453292f);
    m.rotateAX(-50.0f * 0.017453292f);
    clVector3 d;
    m.calcVector3(&d, 0.0f, 0.0f, -1.0f);
    EXPECT_NEAR(light(0).Direction.x, d.x, 1e-5f);
    EXPECT_NEAR(light(0).Direction.y, d.y, 1e-5f);
    EXPECT_NEAR(light(0).Direction.z, d.z, 1e-5f);
    EXPECT_FLOAT_EQ(light(0).Intensity, 1.0f);
    EXPECT_FLOAT_EQ(light(0).Diffuse.a, 1.0f);
}

TEST_F(RaceLights, BreakableLightsByStage)
{
    struct Case {
        emStageId stage;
        float factor;
    } cases[] = {{STAGE_ID_GRAND_CANYON, 1.0f}, {STAGE_ID_JUNGLE_MOUNTAIN, 0.5f}, {static_cast<emStageId>(7), 1.0f}};
    for (const Case& k : cases) {
        start(GAME_MODE_SINGLE, STAGE_ID_GRAND_CANYON);
        clRaceLight l(k.stage);
        stVector3 v = {0.0f, 0.0f, -2.0f};
        l.putFragileLight(v);
        EXPECT_FLOAT_EQ(light(0).Intensity, k.factor * 1.0f) << k.stage;
        EXPECT_FLOAT_EQ(light(1).Intensity, k.factor * 0.6f) << k.stage;
        // The view direction tilted by 30 degrees about the horizontal axis.
        const NNS_VECTOR& d = light(0).Direction;
        EXPECT_NEAR(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z), 1.0f, 1e-5f);
        EXPECT_NEAR(std::fabs(d.y), 0.5f, 1e-3f);
        EXPECT_NEAR(d.z, -0.8660254f, 1e-3f);
    }
}

TEST_F(RaceLights, ASwitchedOffLightStaysOffInBothArrangements)
{
    std::string text = "DEF_L2_USED <- false\nDEF_L2_INTEN <- 0.6\nDEF_L1_USED <- true\n";
    write("data-kelmor/config/race_event_setup.nut", text);
    start(GAME_MODE_SINGLE, STAGE_ID_ICE_SNOW);
    clRaceLight l(STAGE_ID_ICE_SNOW);
    l.putLight();
    EXPECT_TRUE(light(0).bEnable);
    EXPECT_FALSE(light(1).bEnable);
    l.putFragileLight({1.0f, 0.0f, 0.0f});
    EXPECT_TRUE(light(0).bEnable);
    EXPECT_FALSE(light(1).bEnable);
}
