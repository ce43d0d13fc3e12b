// The select scene as the menu core draws it with its glare: each car and
// stage position of the camera tracks seen on the demo tree's select map.
// Set KELMOR_WRITE_REFERENCE=1 to rewrite the pictures on purpose.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <memory>
#include <string>

#include "datawriter/car_models.h"
#include "datawriter/menu_data.h"
#include "datawriter/post_shaders.h"
#include "datawriter/std_shader.h"
#include "fbo_param_list.h"
#include "graphics/held_window.h"
#include "kelmor/car/draw_object_cache.h"
#include "kelmor/effect/hdr.h"
#include "kelmor/menu/menu_core.h"
#include "kelmor/race/game_io.h"
#include "kernel/fbo.h"
#include "kernel/graphics.h"
#include "support/picture.h"
#include "support/test_support.h"

namespace {

// The core looks the select map up in the draw object cache by this path.
const char* const kMap = "data-kelmor/menu/map/selectmap2.lno";

class MenuScene : public ::testing::Test {
protected:
    // The window comes first so that a GL context exists. The demo shaders, car models and menu
    // data are written into the folder before entering it. The graphics view is saved here and put
    // back in TearDown.
    void SetUp() override
    {
        ASSERT_TRUE(graphicstest::holdWindow());
        std::string error;
        ASSERT_TRUE(demodata::writeStandardShader(m_dir.path(), &error)) << error;
        ASSERT_TRUE(demodata::writePostShaders(m_dir.path(), &error)) << error;
        ASSERT_TRUE(demodata::writeCarModels(m_dir.path(), &error)) << error;
        ASSERT_TRUE(demodata::writeMenuData(m_dir.path(), &error)) << error;
        m_cd = std::make_unique<testsupport::ScopedChdir>(m_dir.path());
        // 64×64 buffers match the viewport and the picture read back.
        fboParamListSetSize(64, 64, 64, 64);
        ASSERT_TRUE(clFrameBufferObjectManager::create(l_fbo_param_list, DRAW_BUFFER_ID_TERMINAL));
        clHDR::initClass();
        clGameIo::create();
        m_saved_view = clGraphics::getInstance().getView();
    }
    void TearDown() override
    {
        clMenuCore::destroy();
        // The cache exists only once Core has run, and a case can stop before that.
        if (clDrawObjectCache::isLive()) {
            clDrawObjectCache::destroy();
        }
        clGameIo::destroy();
        clHDR::freeClass();
        clFrameBufferObjectManager::destroy();
        // The graphics view is shared state, so it is put back for later cases.
        clGraphics::getInstance().getView() = m_saved_view;
        glViewport(0, 0, 64, 64);
        m_cd.reset();
    }
    // The cache, and the map in it when asked for, must exist before the core is created and loads
    // its graphics.
    clMenuCore& Core(bool with_map)
    {
        clDrawObjectCache::create(8);
        if (with_map) {
            clDrawObjectCache::load(kMap, clDrawObjectCache::LOAD_KEY_DEFAULT, clDrawObjectCache::kLOAD_DEFAULT);
        }
        clMenuCore& core = *clMenuCore::create();
        core.loadGraphic();
        return core;
    }
    // Giving the same track and position at both ends with rate 0 selects exactly that position.
    // Each shot clears to opaque black, draws, checks for a GL error and reads the 64×64 buffer
    // back.
    static testsupport::Picture Shoot(clMenuCore& core, clMenuCore::emMotion track, int pos)
    {
        clMenuCore::stCamera c;
        c.type = clMenuCore::stCamera::TYPE_MOTION_POS;
        c.motion_pos = {track, pos, track, pos, 0.0f};
        core.setCamera(c);
        glViewport(0, 0, 64, 64);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        core.drawModel();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        return testsupport::readBackBuffer(64, 64);
    }
    static void Rgb(const testsupport::Picture& p, int x, int y, int* rgb)
    {
        // Rows are w pixels of 3 bytes each. For the centre (32,32) of a 64-wide picture the
        // offset is (32 × 64 + 32) × 3 = 6240.
        const uint8_t* px = &p.rgb[(static_cast<size_t>(y) * p.w + x) * 3];
        rgb[0] = px[0];
        rgb[1] = px[1];
        rgb[2] = px[2];
    }
    // Angle in degrees between two colours as directions, so the light's
    // strength does not matter.
    static float Hue(const int* rgb, uint32_t want)
    {
        // Splits the 0xRRGGBB reference into its red, green and blue parts.
        const float w[3] = {float(want >> 16 & 0xFF), float(want >> 8 & 0xFF), float(want & 0xFF)};
        float dot = 0, a = 0, b = 0;
        for (int i = 0; i < 3; ++i) {
            dot += rgb[i] * w[i];
            a += float(rgb[i] * rgb[i]);
            b += w[i] * w[i];
        }
        // Black has no direction, so it scores 180°, the worst angle, and fails any closeness
        // check.
        if (a <= 0 || b <= 0) {
            return 180.0f;
        }
        // fmin keeps rounding above 1 out of acos. 57.29578 turns radians into degrees: (100,0,0)
        // against 0xFF0000 gives a cosine of 1 and an angle of 0.
        return std::acos(std::fmin(1.0f, dot / std::sqrt(a * b))) * 57.29578f;
    }

    testsupport::TempDir m_dir;
    std::unique_ptr<testsupport::ScopedChdir> m_cd;
    clView m_saved_view;
};

TEST_F(MenuScene, EachStagePositionShowsItsLandmarkCentred)
{
    clMenuCore& core = Core(true);
    for (int s = 0; s < 4; ++s) {
        const testsupport::Picture p = Shoot(core, clMenuCore::MOTION_STAGE_SELECT, s);
        int rgb[3];
        Rgb(p, 32, 32, rgb);
        // The centre pixel must be within 12° of the colour of that stage's landmark.
        EXPECT_LT(Hue(rgb, demodata::selectMapLandmarkRgb(s)), 12.0f)
            << "stage " << s << ": " << rgb[0] << " " << rgb[1] << " " << rgb[2];
        std::string message;
        const std::string name = "stage_" + std::to_string(s) + ".png";
        // A picture that differs is written as got_<name> into the temporary folder.
        EXPECT_TRUE(testsupport::matchesReference(p, std::string(KELMOR_SOURCE_DIR) + "/tests/menu/reference/" + name,
                                                  m_dir / ("got_" + name), &message))
            << message;
    }
}

TEST_F(MenuScene, EachCarPositionShowsItsCar)
{
    clMenuCore& core = Core(true);
    for (int car = 0; car < 6; ++car) {
        // A body draw object shows that the core found that car's model.
        ASSERT_NE(core.getCarBodyDrawObject(car), nullptr);
        const testsupport::Picture p = Shoot(core, clMenuCore::MOTION_CAR_SELECT, car);
        // The cars wear their source textures here (no cabinet colour chosen).
        int rgb[3];
        Rgb(p, 32, 32, rgb);
        EXPECT_LT(Hue(rgb, demodata::carSourceRgb()), 15.0f)
            << "car " << car << ": " << rgb[0] << " " << rgb[1] << " " << rgb[2];
        std::string message;
        const std::string name = "car_" + std::to_string(car) + ".png";
        EXPECT_TRUE(testsupport::matchesReference(p, std::string(KELMOR_SOURCE_DIR) + "/tests/menu/reference/" + name,
                                                  m_dir / ("got_" + name), &message))
            << message;
    }
    // Two draws in a row use the two main buffers in turn.
    const int flip = core.getFlip();
    core.drawModel();
    // The flip index alternates between 0 and 1.
    EXPECT_EQ(core.getFlip(), 1 - flip);
}

TEST_F(MenuScene, WithoutTheMapOnlyTheCarsAreDrawn)
{
    // Stderr is captured so the missing-map message can be counted over two shots.
    testing::internal::CaptureStderr();
    clMenuCore& core = Core(false);
    const testsupport::Picture a = Shoot(core, clMenuCore::MOTION_STAGE_SELECT, 0);
    Shoot(core, clMenuCore::MOTION_STAGE_SELECT, 1);
    const std::string said = testing::internal::GetCapturedStderr();
    // find equal to rfind means the message appears at most once; the next check shows it appears
    // at all, so it is said exactly once.
    EXPECT_EQ(said.find("selectmap2.lno is not in the model cache"), said.rfind("selectmap2.lno is not in the model cache"))
        << said;
    EXPECT_NE(said.find("selectmap2.lno is not in the model cache"), std::string::npos) << said;
    int rgb[3];
    Rgb(a, 32, 32, rgb);
    // Without the map the centre pixel is far from the landmark's colour.
    EXPECT_GT(Hue(rgb, demodata::selectMapLandmarkRgb(0)), 12.0f) << "no landmark without the map";
}

}  // namespace
