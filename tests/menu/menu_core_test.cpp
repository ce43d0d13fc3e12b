/*
 * Checks how the menu core evaluates its cameras, builds its light vector and behaves before any
 * models or sound exist. Each case writes a menu config into a temporary folder, changes into that
 * folder and creates the core there, so the core reads that config. TearDown destroys the core
 * before leaving the folder. Cameras come in the three kinds the core accepts: a constant view, a
 * position on one motion track or a blend of two, and a free frame. getConstantCamera turns each
 * back into seven values, compared from posx on. The car views are worked out by hand from the
 * select layout.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "datawriter/demo_tree.h"
#include "kelmor/menu/menu_core.h"
#include "kernel/draw_object.h"
#include "support/test_support.h"

namespace {

using Cam = clMenuCore::stCamera;

// A core in a folder of its own, with the menu settings given.
class MenuCore : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The core is destroyed before the folder guard is dropped, the reverse of the order Make
        // sets them up.
        clMenuCore::destroy();
        m_cd.reset();
    }
    // An empty config string writes an empty file. A core must be destroyed before Make is called
    // again, as the light case does on each pass.
    clMenuCore& Make(const std::string& config)
    {
        std::string error;
        EXPECT_TRUE(demodata::writeFile(m_dir / "data-kelmor/menu/config.nut", config, &error)) << error;
        // Resetting first makes the old guard restore its directory before the new guard is built.
        // Assigning straight over it would build the new guard first and only then run the old
        // guard's restore.
        m_cd.reset();
        m_cd = std::make_unique<testsupport::ScopedChdir>(m_dir.path());
        return *clMenuCore::create();
    }
    static Cam Constant(float px, float py, float pz, float ix, float iy, float iz, float roll)
    {
        Cam c;
        c.type = Cam::TYPE_CONSTANT;
        c.constant = {px, py, pz, ix, iy, iz, roll};
        return c;
    }
    static Cam Pos(clMenuCore::emMotion a, int pa, clMenuCore::emMotion b, int pb, float rate)
    {
        Cam c;
        c.type = Cam::TYPE_MOTION_POS;
        c.motion_pos = {a, pa, b, pb, rate};
        return c;
    }
    static Cam Frame(clMenuCore::emMotion id, float frame)
    {
        Cam c;
        c.type = Cam::TYPE_MOTION_FRAME;
        c.motion_frame = {id, frame};
        return c;
    }
    // out is preset to a motion type, so finding TYPE_CONSTANT afterwards shows that
    // getConstantCamera really wrote it.
    static Cam::stConstant Eval(clMenuCore& core, const Cam& c)
    {
        core.setCamera(c);
        Cam out;
        out.type = Cam::TYPE_MOTION_FRAME;
        core.getConstantCamera(&out);
        EXPECT_EQ(out.type, Cam::TYPE_CONSTANT);
        return out.constant;
    }

    testsupport::TempDir m_dir;
    std::unique_ptr<testsupport::ScopedChdir> m_cd;
};

void ExpectView(const Cam::stConstant& got, const float (&want)[7], float tol, const char* what)
{
    // Reads the seven floats as an array from posx on, in the same order Constant fills them:
    // position, target, roll.
    const float* g = &got.posx;
    for (int i = 0; i < 7; ++i) {
        EXPECT_NEAR(g[i], want[i], tol) << what << " value " << i;
    }
}

// Where the car-select track looks at car k: the first car's shot moved to
// the car's place (the numbers of the select layout, by hand).
void CarView(int k, float (&out)[7])
{
    const float car[6][3] = {{1409.3607f, -95.7561f, -3404.2007f}, {1347.0206f, -97.9138f, -3299.6106f},
                             {1221.1649f, -102.0219f, -3440.4397f}, {1048.2010f, -103.8949f, -3473.8513f},
                             {1052.7979f, -96.4224f, -3659.8562f}, {1237.1261f, -103.5091f, -3569.5667f}};
    const float eye0[3] = {1397.79f, -87.52f, -3445.05f};
    const float at0[3] = {1417.54f, -82.94f, -3405.68f};
    const float roll[6] = {22, -12, -12, 25, -15, 9};
    // Eye and target both move by the car's offset from car 0, so every car is seen from the same
    // relative shot. For car 2, eye x is 1221.1649 + 1397.79 − 1409.3607 ≈ 1209.59.
    for (int i = 0; i < 3; ++i) {
        out[i] = car[k][i] + eye0[i] - car[0][i];
        out[3 + i] = car[k][i] + at0[i] - car[0][i];
    }
    // Roll is not offset: each car keeps its own.
    out[6] = roll[k];
}

TEST_F(MenuCore, CameraEvaluatesPositionsFramesAndBlends)
{
    clMenuCore& core = Make("");
    float car0[7];
    float car2[7];
    float car3[7];
    CarView(0, car0);
    CarView(2, car2);
    CarView(3, car3);

    const float constant[7] = {1, 2, 3, 4, 5, 6, 7};
    // Zero tolerance, because a constant camera must come back exactly as it was set.
    ExpectView(Eval(core, Constant(1, 2, 3, 4, 5, 6, 7)), constant, 0.0f, "constant");
    // Equal track and position: the rate does not matter.
    for (float rate : {0.0f, 0.4f, 1.0f}) {
        ExpectView(Eval(core, Pos(clMenuCore::MOTION_CAR_SELECT, 2, clMenuCore::MOTION_CAR_SELECT, 2, rate)), car2,
                   1e-2f, "car 2");
    }
    ExpectView(Eval(core, Pos(clMenuCore::MOTION_CAR_SELECT, 3, clMenuCore::MOTION_CAR_SELECT, 3, 0.9f)), car3, 1e-2f,
               "car 3");
    // A move without a record on the track: frame 0.
    ExpectView(Eval(core, Pos(clMenuCore::MOTION_CAR_SELECT, 0, clMenuCore::MOTION_CAR_SELECT, 3, 0.5f)), car0, 1e-2f,
               "no record");
    // The move 2 -> 3 at its end is car 3; at its start car 2.
    ExpectView(Eval(core, Pos(clMenuCore::MOTION_CAR_SELECT, 2, clMenuCore::MOTION_CAR_SELECT, 3, 1.0f)), car3, 1e-2f,
               "move end");
    // At rate 0 the move has not started, so the view is still that of car 2.
    ExpectView(Eval(core, Pos(clMenuCore::MOTION_CAR_SELECT, 2, clMenuCore::MOTION_CAR_SELECT, 3, 0.0f)), car2, 1e-2f,
               "move start");
    // Two tracks: every value, roll included, blends by the rate.
    const Cam::stConstant stage0 = Eval(core, Pos(clMenuCore::MOTION_STAGE_SELECT, 0, clMenuCore::MOTION_STAGE_SELECT, 0, 0));
    // The expected blend is linear in every value: car0 + (stage0 − car0) × rate, so a rate of
    // 0.25 keeps three quarters of car 0.
    const float* s0 = &stage0.posx;
    float blend[7];
    for (int i = 0; i < 7; ++i) {
        blend[i] = car0[i] + (s0[i] - car0[i]) * 0.25f;
    }
    ExpectView(Eval(core, Pos(clMenuCore::MOTION_CAR_SELECT, 0, clMenuCore::MOTION_STAGE_SELECT, 0, 0.25f)), blend,
               1e-2f, "blend");
    // Car 0's roll is 22, so 22 × 0.75 = 16.5 holds only if stage 0's roll is 0. Roll is blended
    // like the other values, not kept from one end.
    EXPECT_NEAR(blend[6], 22.0f * 0.75f, 1e-3f);
    // A free frame of a decide shot.
    EXPECT_EQ(Eval(core, Frame(clMenuCore::MOTION_CAR_SELECT_DECIDE_Q2A, 0.0f)).roll, -12.0f);
    // A track past the table keeps the last good view.
    ExpectView(Eval(core, Frame(static_cast<clMenuCore::emMotion>(12), 5.0f)), car2, 0.0f + 1e-2f, "frame 12");
    // MOTION_TERM and MOTION_COMMON also fall outside the table, so the result is still the view
    // held over, that of car 2.
    ExpectView(Eval(core, Pos(clMenuCore::MOTION_TERM, 0, clMenuCore::MOTION_COMMON, 0, 0.5f)), car2, 1e-2f,
               "term");
}

TEST_F(MenuCore, LightTiltsDownByTheDirectionSetting)
{
    // r is 1/√2. It normalises the 0.5 setting, whose horizontal and downward parts are equal.
    const float r = 1.0f / std::sqrt(2.0f);
    const struct {
        const char* direction;
        float x, y, z;
    } cases[] = {{"1.0", 0.0f, -1.0f, 0.0f},  {"2.5", 0.0f, -1.0f, 0.0f}, {"0.0", 0.6f, 0.0f, 0.8f},
                 {"-1.0", 0.6f, 0.0f, 0.8f}, {"0.5", 0.6f * r, -r, 0.8f * r}};
    // Settings of 1 or more point straight down, and settings of 0 or less point level along the
    // camera's horizontal look direction. From (0,10,0) towards (3,0,4), that direction is
    // (3,0,4)/5 = (0.6, 0, 0.8).
    for (const auto& c : cases) {
        clMenuCore& core = Make(std::string("LIGHT_DIRECTION <- ") + c.direction + "\n");
        core.setCamera(Constant(0, 10, 0, 3, 0, 4, 0));
        core.makeLightVector();
        EXPECT_NEAR(core.getLightVector()[0], c.x, 1e-5f) << c.direction;
        EXPECT_NEAR(core.getLightVector()[1], c.y, 1e-5f) << c.direction;
        EXPECT_NEAR(core.getLightVector()[2], c.z, 1e-5f) << c.direction;
        // Looking straight down there is no horizontal direction to tilt.
        core.setCamera(Constant(5, 10, 5, 5, 0, 5, 0));
        core.makeLightVector();
        // Exactly −1 whatever the direction setting.
        EXPECT_EQ(core.getLightVector()[1], -1.0f) << c.direction;
        // Destroyed so that the next Make builds a fresh core that reads the next config.
        clMenuCore::destroy();
    }
}

TEST_F(MenuCore, DrawsNothingBeforeTheModelsAreLoaded)
{
    clMenuCore& core = Make("BGM_VOLUME <- 0.5\n");
    // DrawObjectClipFlagSet returns the previous flag, so setting it and at once putting it back
    // reads it without changing it.
    const bool clip_before = DrawObjectClipFlagSet(true);
    DrawObjectClipFlagSet(clip_before);
    EXPECT_FALSE(clip_before) << "the core switches clipping off";
    EXPECT_EQ(core.getCarBodyDrawObject(0), nullptr);
    EXPECT_EQ(core.getCarTireDrawObject(5), nullptr);
    const int flip = core.getFlip();
    core.drawModel();
    // With no models loaded, drawModel leaves the flip index where it was.
    EXPECT_EQ(core.getFlip(), flip);
    // Without sound the effects have no handles and play nothing.
    EXPECT_EQ(core.getSEHandle(clMenuCore::SE_TIME_ALARM2), -1);
    core.playSE(clMenuCore::SE_TIME_ALARM2);
    // Voice numbers below zero and far above any table must be ignored without playing.
    core.playVoice(-3);
    core.playVoice(100000);
    EXPECT_FALSE(core.isPlayVoice());
    clMenuCore::destroy();
    // Returns true, the value the flag had before the core was made.
    EXPECT_TRUE(DrawObjectClipFlagSet(true)) << "restored when the core goes";
}

}  // namespace
