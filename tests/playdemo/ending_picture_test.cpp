// The picture of the replay behind the ending: the scene read back from the
// main buffers under the held window, against a stored reference. Set
// KELMOR_WRITE_REFERENCE=1 to rewrite the reference on purpose.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <string>
#include <vector>

#include "datawriter/car_models.h"
#include "datawriter/post_shaders.h"
#include "datawriter/shadow_conf.h"
#include "datawriter/stage_models.h"
#include "datawriter/std_shader.h"
#include "fbo_param_list.h"
#include "graphics/held_window.h"
#include "playdemo/ending_fixture.h"
#include "kelmor/car/car_effects.h"
#include "kelmor/playdemo/race_play_demo.h"
#include "kelmor/playdemo/seq_race_demo.h"
#include "kernel/draw_object.h"
#include "kernel/fbo.h"
#include "kernel/sq_app_conf.h"
#include "race/race_rig.h"
#include "service/application.h"
#include "support/picture.h"

using namespace nsKelmorGameDef;
using racerig::RaceSetupParam;
using racerig::World;

namespace {

class EndingPicture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(graphicstest::holdWindow());
        // Frames are drawn into one pixel until the pictured one comes near
        // (the game never scissors).
        glScissor(0, 0, 1, 1);
        glEnable(GL_SCISSOR_TEST);
        clApplication::create();
        // Start-up's off-screen buffers.
        fboParamListSetSize(1280, 768, 1280, 768);
        ASSERT_TRUE(clFrameBufferObjectManager::create(l_fbo_param_list, DRAW_BUFFER_ID_TERMINAL));
    }
    void TearDown() override
    {
        nsGameReplay::SetReplayDemo(false);
        clFragileManager::destroy();
        clEffectManager::destroy();
        clFglEffModelList::destroy();
        clFrameBufferObjectManager::destroy();
        clApplication::destroy();
        clSqAppConf::destroy();
        glDisable(GL_SCISSOR_TEST);
    }
};

// The main screen's part of the last finished scene, shrunk by 8 in each
// direction (box average), top row first.
testsupport::Picture finishedScene(const clRacePlayDemo& hr)
{
    clFrameBufferObjectManager& fbo = clFrameBufferObjectManager::getInstance();
    const emDrawBufferId done = hr.m_flip == 0 ? DRAW_BUFFER_ID_MAIN1 : DRAW_BUFFER_ID_MAIN2;
    const int w = fbo.getWidth(done), h = fbo.getHeight(done);
    std::vector<uint8_t> px(size_t(w) * h * 4);
    glBindTexture(GL_TEXTURE_2D, fbo.getColorTextureGLId(done));
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    testsupport::Picture p;
    p.w = clSqAppConf::DEFAULT_MAIN_SCREEN_XSIZE / 8;
    p.h = clSqAppConf::DEFAULT_MAIN_SCREEN_YSIZE / 8;
    p.rgb.resize(size_t(p.w) * p.h * 3);
    for (int y = 0; y < p.h; ++y) {
        for (int x = 0; x < p.w; ++x) {
            for (int c = 0; c < 3; ++c) {
                int sum = 0;
                for (int j = 0; j < 8; ++j) {
                    for (int i = 0; i < 8; ++i) sum += px[(size_t(y * 8 + j) * w + x * 8 + i) * 4 + c];
                }
                p.rgb[(size_t(p.h - 1 - y) * p.w + x) * 3 + c] = uint8_t(sum / 64);
            }
        }
    }
    return p;
}

}  // namespace

TEST_F(EndingPicture, OneFrameMatchesItsReferenceAndClippingStartsAt354)
{
    RaceSetupParam s;
    s.stage = STAGE_ID_GRAND_CANYON;
    s.computer_cars = 3;
    World w(s, false);
    std::string error;
    ASSERT_TRUE(demodata::writeCarModels(w.dir(), &error) && demodata::writeStandardShader(w.dir(), &error) &&
                demodata::writePostShaders(w.dir(), &error) && demodata::writeShadowMapConf(w.dir(), &error) &&
                demodata::writeStageModels(w.dir(), &error))
        << error;
    // The last race's run: full throttle from the start.
    ASSERT_TRUE(nsGameReplay::GameReplayInit(nsGameReplay::enGAME_REPLAY_MODE_REC, 3600, -1));
    for (int i = 0; i < 600; ++i) {
        stDriveLogFrameData_ d{0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0, 0.0f};
        ASSERT_TRUE(nsGameReplay::GameReplayWriteFrame(d));
    }

    std::vector<int> clip;  // the object clipping after each frame
    testsupport::Picture shot;
    w.pad(0).on_frame = [&]() {
        clRacePlayDemo* r = currentEnding();
        if (r == nullptr) return;
        const bool on = DrawObjectClipFlagSet(true);
        DrawObjectClipFlagSet(on);
        clip.push_back(on ? 1 : 0);
        // A few frames before the pictured one are drawn whole too: the
        // scene read is the last one finished, not the one being drawn.
        if (r->getLoopFrame() >= 300 - 4) {
            glDisable(GL_SCISSOR_TEST);
        }
        // The start camera over the grid, the cars on it.
        if (r->getLoopFrame() == 300) {
            shot = finishedScene(*r);
            clApplication::getInstance().getSequencer()->setSeqId(SEQ_ID_EXIT, false);
        }
    };
    runEndingReplay();
    w.pad(0).on_frame = nullptr;

    // The fly-in draws the whole stage; from the countdown's 354th frame on
    // the objects are clipped to the view.
    ASSERT_GE(clip.size(), 40u);
    EXPECT_EQ(std::vector<int>(clip.begin(), clip.begin() + 36), std::vector<int>(36, 0));
    EXPECT_EQ(clip[36], 1);
    EXPECT_EQ(clip.back(), 1);
    EXPECT_TRUE(DrawObjectClipFlagSet(true)) << "clipping is on again after the replay";

    ASSERT_FALSE(shot.rgb.empty());
    std::string message;
    EXPECT_TRUE(testsupport::matchesReference(shot,
                                              std::string(KELMOR_SOURCE_DIR) + "/tests/playdemo/reference/ending.png",
                                              testing::TempDir() + "ending_got.png", &message))
        << message;
}

TEST(EndingReplayDraw, OtherCarsAreDrawnByDistanceAndSide)
{
    // A camera at (100, 0, 100) looking along -z (its z axis points back).
    float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 100, 0, 100, 1};
    struct Case {
        float x, z;
        bool drawn;
    };
    const Case cases[] = {
        {100, 100 - 1999, true},   // ahead, just inside 2000
        {100, 100 - 2000, false},  // 2000 away: never
        {100, 100 + 2500, false},  // far behind
        {100, 100 + 199, true},    // behind, but closer than 200
        {100, 100 + 201, false},   // behind, past 200
        {100 + 150, 100, true},    // beside, close
        {100 + 300, 100, false},   // beside, not in front
        {100 + 300, 100 - 10, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(clRacePlayDemo::isCarDrawn(world, clVector3(c.x, 0.0f, c.z)), c.drawn) << c.x << " " << c.z;
    }
}
