#pragma once

// Whole races under the held window, read back as the game draws them: the
// race of the running sequence, the finished scene from the main buffers,
// and a fixture holding start-up's settings and off-screen buffers.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "datawriter/car_models.h"
#include "datawriter/post_shaders.h"
#include "datawriter/shadow_conf.h"
#include "datawriter/stage_models.h"
#include "datawriter/std_shader.h"
#include "fbo_param_list.h"
#include "graphics/held_window.h"
#include "kelmor/car/playercar.h"
#include "kelmor/race/race.h"
#include "kernel/fbo.h"
#include "kernel/sq_app_conf.h"
#include "race/race_rig.h"
#include "base/seqs.h"
#include "service/application.h"
#include "support/picture.h"
#include "support/test_support.h"
#include "support/race_harness.h"

namespace racepicture {

// The main buffers at the default main screen size, as start-up makes them.
const int kWidth = clSqAppConf::DEFAULT_MAIN_SCREEN_XSIZE, kHeight = clSqAppConf::DEFAULT_MAIN_SCREEN_YSIZE;

using racerig::currentRace;
using racerig::stopSequence;

// A buffer's colour, RGBA, bottom row first.
inline std::vector<uint8_t> bufferPixels(emDrawBufferId hid)
{
    clFrameBufferObjectManager& fbo = clFrameBufferObjectManager::getInstance();
    std::vector<uint8_t> px(size_t(fbo.getWidth(hid)) * fbo.getHeight(hid) * 4);
    glBindTexture(GL_TEXTURE_2D, fbo.getColorTextureGLId(hid));
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return px;
}

// The last finished scene (the buffer the next frame reads).
inline std::vector<uint8_t> finishedScene(const clRace& hrace)
{
    return bufferPixels(hrace.m_flip == 0 ? DRAW_BUFFER_ID_MAIN1 : DRAW_BUFFER_ID_MAIN2);
}

// A quarter-size picture, top row first: each pixel the mean of a 4 x 4
// block, which keeps the stored pictures small and edges steady.
inline testsupport::Picture quarter(const std::vector<uint8_t>& hpx)
{
    testsupport::Picture p;
    p.w = kWidth / 4;
    p.h = kHeight / 4;
    p.rgb.resize(size_t(p.w) * p.h * 3);
    for (int y = 0; y < p.h; ++y) {
        for (int x = 0; x < p.w; ++x) {
            for (int c = 0; c < 3; ++c) {
                int sum = 0;
                for (int dy = 0; dy < 4; ++dy) {
                    for (int dx = 0; dx < 4; ++dx) sum += hpx[(size_t(y * 4 + dy) * kWidth + x * 4 + dx) * 4 + c];
                }
                p.rgb[(size_t(p.h - 1 - y) * p.w + x) * 3 + c] = uint8_t((sum + 8) / 16);
            }
        }
    }
    return p;
}

// A stored picture of the quarter-size scene under hdir's reference folder.
inline bool matchesStored(const std::vector<uint8_t>& hpx, const std::string& hdir, const std::string& hname,
                          std::string* hmessage)
{
    return testsupport::matchesReference(quarter(hpx), std::string(KELMOR_SOURCE_DIR) + "/tests/" + hdir +
                                                           "/reference/" + hname + ".png",
                                         ::testing::TempDir() + hname + "_got.png", hmessage);
}

inline void dumpPicture(const std::vector<uint8_t>& hpx, const char* hpath)
{
    FILE* f = std::fopen(hpath, "wb");
    if (f == nullptr) return;
    std::fprintf(f, "P6 %d %d 255\n", kWidth, kHeight);
    for (int y = kHeight - 1; y >= 0; --y)
        for (int x = 0; x < kWidth; ++x) std::fwrite(&hpx[size_t(y * kWidth + x) * 4], 1, 3, f);
    std::fclose(f);
}

// Whether an RGB colour points within hdegrees of hrgb (0xRRGGBB) and is
// not dark.
inline bool hasHue(const uint8_t* hc, uint32_t hrgb, double hdegrees)
{
    const double b[3] = {double(hrgb >> 16 & 0xFF) + 1, double(hrgb >> 8 & 0xFF) + 1, double(hrgb & 0xFF) + 1};
    const double bb = b[0] * b[0] + b[1] * b[1] + b[2] * b[2];
    const double a[3] = {double(hc[0]), double(hc[1]), double(hc[2])};
    const double aa = a[0] * a[0] + a[1] * a[1] + a[2] * a[2];
    if (aa < 900.0) return false;
    const double c = (a[0] * b[0] + a[1] * b[1] + a[2] * b[2]) / std::sqrt(aa * bb);
    return std::acos(std::min(1.0, c)) * 180.0 / M_PI < hdegrees;
}

// Pixels of an RGBA picture whose colour points within hdegrees of hrgb.
inline int countHue(const std::vector<uint8_t>& hpx, uint32_t hrgb, double hdegrees)
{
    int n = 0;
    for (size_t i = 0; i + 3 < hpx.size(); i += 4) n += hasHue(&hpx[i], hrgb, hdegrees) ? 1 : 0;
    return n;
}

// Scene pixels of world points, through the view the race's last draw left
// (the slot above the base view keeps it).
class SceneProjection {
public:
    SceneProjection()
    {
        clGraphics& g = clGraphics::getInstance();
        g.pushView(false);
        const NNS_MATRIX& v = g.getView().getCameraMatrix();
        const NNS_MATRIX44& p = g.getView().getProjectionMatrix();
        for (int col = 0; col < 4; ++col) {
            for (int row = 0; row < 4; ++row) {
                float sum = 0.0f;
                for (int k = 0; k < 4; ++k) sum += p.M[4 * k + row] * v.M[4 * col + k];
                m_clip[4 * col + row] = sum;
            }
        }
        g.popView();
    }
    // False behind the camera or off the scene; y counts up.
    bool at(float hx, float hy, float hz, int* px, int* py) const
    {
        const float* m = m_clip;
        float c[4];
        for (int r = 0; r < 4; ++r) c[r] = m[r] * hx + m[4 + r] * hy + m[8 + r] * hz + m[12 + r];
        if (c[3] <= 0.0f || std::fabs(c[2]) >= c[3]) return false;
        *px = int((c[0] / c[3] + 1.0f) * 0.5f * kWidth);
        *py = int((c[1] / c[3] + 1.0f) * 0.5f * kHeight);
        return *px >= 0 && *py >= 0 && *px < kWidth && *py < kHeight;
    }

private:
    float m_clip[16];  // projection times camera, by columns
};

// Every frame but the ones read is drawn into one pixel: it makes all its GL
// calls, and a whole race stays cheap under the software renderer.
inline void scissorFrames(bool hon)
{
    glScissor(0, 0, 1, 1);
    hon ? glEnable(GL_SCISSOR_TEST) : glDisable(GL_SCISSOR_TEST);
}

// Which frames of a run are drawn whole: by default each is drawn into one
// pixel. A picture is read after the draw that made it, and the blur of a
// boost or a landing reads the picture before it, so both must have been
// drawn whole; reading any other is a fault of the test, and fails it.
class WholeFrames {
public:
    // The run starts drawing into one pixel.
    void start()
    {
        m_whole[0] = m_whole[1] = false;
        next(false);
    }
    // At each frame's callback, before anything reads the picture.
    void drawn()
    {
        m_whole[1] = m_whole[0];
        m_whole[0] = m_next;
        next(false);
    }
    // The next draw whole or into one pixel.
    void next(bool hwhole)
    {
        m_next = hwhole;
        scissorFrames(!hwhole);
    }
    // In the callback of frame hnow: the next draw is whole when hread
    // holds for the frame after it or the one after that.
    void ahead(int hnow, const std::function<bool(int)>& hread) { next(hread(hnow + 1) || hread(hnow + 2)); }
    // The last finished scene.
    std::vector<uint8_t> scene(const clRace& hrace) const
    {
        EXPECT_TRUE(m_whole[0] && m_whole[1]) << "a picture read, or the one before it, was drawn into one pixel";
        return finishedScene(hrace);
    }

private:
    bool m_next = false;
    bool m_whole[2] = {false, false};  // the last draw and the one before
};

// The truck set down at rest on hposture, drawn and followed by the camera
// from there at once.
inline void setBackAtRest(clPlayerCar& hcar, const clMatrix& hposture)
{
    clMatrix posture = hposture;
    hcar.setPostureWithTranslate(&posture);
    hcar.m_old_tns = hcar.m_tns;
    hcar.m_old_posture = posture;
    hcar.m_cam_posture = posture;
    hcar.m_draw_posture = posture;
    const clVector3 rest(0.0f, 0.0f, 0.0f);
    hcar.setForce(&rest);
    hcar.m_old_force = rest;
}

inline int luma(const uint8_t* hc) { return hc[0] * 3 + hc[1] * 6 + hc[2]; }
inline int luma(const std::vector<uint8_t>& hpx, size_t hi) { return luma(&hpx[hi]); }

class RaceScenePicture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(graphicstest::holdWindow());
        l_error_in = false;
        clApplication::create();
        // Start-up's settings and off-screen buffers.
        const std::string conf = m_conf.path() + "/kernel.nut";
        std::ofstream(conf) << "FRAME_COUNT <- 60\n";
        const clSqAppConf& c = *clSqAppConf::create(conf.c_str());
        ASSERT_EQ(c.m_main_screen_xsize, kWidth);
        ASSERT_EQ(c.m_main_screen_ysize, kHeight);
        fboParamListSetSize(kWidth, kHeight, c.m_screen_xsize, c.m_screen_ysize);
        ASSERT_TRUE(clFrameBufferObjectManager::create(l_fbo_param_list, DRAW_BUFFER_ID_TERMINAL));
        // A new buffer's colour is undefined: start both from black.
        clFrameBufferObjectManager& fbo = clFrameBufferObjectManager::getInstance();
        for (emDrawBufferId id : {DRAW_BUFFER_ID_MAIN1, DRAW_BUFFER_ID_MAIN2}) {
            fbo.bind(id);
            glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        fbo.unbind();
    }
    void TearDown() override
    {
        scissorFrames(false);
        clFrameBufferObjectManager::destroy();
        clApplication::destroy();
        clSqAppConf::destroy();
    }

    testsupport::TempDir m_conf;

    // The models, shaders and shadow settings of the demo tree, the stage's
    // models too unless hstage.
    static void writeData(const racerig::World& hw, bool hstage)
    {
        std::string error;
        ASSERT_TRUE(demodata::writeCarModels(hw.dir(), &error) && demodata::writeStandardShader(hw.dir(), &error) &&
                    demodata::writePostShaders(hw.dir(), &error) && demodata::writeShadowMapConf(hw.dir(), &error) &&
                    (!hstage || raceharness::copyWritten("stage-models", demodata::writeStageModels, hw.dir(), &error)))
            << error;
    }

    // Runs hrun (a race sequence), calling hframe with the race and its
    // frame number (1 = the race's first) after every frame until it
    // returns false. With hwhole, every frame is drawn into one pixel
    // unless hframe asks hwhole for it.
    static void run(racerig::World& hw, const std::function<emSeqId()>& hrun,
                    const std::function<bool(clRace&, int)>& hframe, WholeFrames* hwhole = nullptr)
    {
        int frames = 0;
        bool going = true;
        if (hwhole != nullptr) hwhole->start();
        hw.pad(0).on_frame = [&]() {
            if (hwhole != nullptr) hwhole->drawn();
            clRace* race = currentRace();
            if (race == nullptr || !going) return;
            going = hframe(*race, ++frames);
            if (!going) stopSequence();
        };
        hrun();
        hw.pad(0).on_frame = nullptr;
        scissorFrames(false);
    }
};

}  // namespace racepicture
