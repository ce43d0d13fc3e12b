/*
 * Test fixture for the glare (clHDR) passes on a GL window held for the whole suite. The suite
 * step holds the window, loads the demo sprites and writes the post shaders to the working folder.
 * Each test then sizes the frame buffer table to 320x192, creates the frame buffer manager, builds
 * the glare's programs and sets the view's draw rect, and TearDown undoes these in reverse order.
 * The static helpers clear rectangles of a buffer, clear the target and read single pixels back as
 * packed RGB.
 */
#pragma once

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdint>
#include <memory>
#include <string>

#include "datawriter/post_shaders.h"
#include "fbo_param_list.h"
#include "graphics/held_window.h"
#include "kelmor/effect/hdr.h"
#include "kernel/fbo.h"
#include "kernel/graphics.h"

namespace effecttest {

// Small scene buffers and a screen-sized target, the demo sprites and post
// shaders in the working folder, and the glare's programs made.
class Glow : public ::testing::Test {
public:
    static const int W = 320;
    static const int H = 192;

    static void SetUpTestSuite()
    {
        // An ASSERT here only returns from the suite step and leaves s_sprites null, so each test
        // then fails at the check in SetUp.
        ASSERT_TRUE(graphicstest::holdWindow());
        s_sprites = new graphicstest::DemoSprites();
        std::string error;
        ASSERT_TRUE(demodata::writePostShaders(".", &error)) << error;
    }
    static void TearDownTestSuite()
    {
        delete s_sprites;
        s_sprites = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(s_sprites != nullptr && s_sprites->ok());
        fboParamListSetSize(W, H, W, H);
        ASSERT_TRUE(clFrameBufferObjectManager::create(l_fbo_param_list, DRAW_BUFFER_ID_TERMINAL));
        // Any text holding "GL error" printed while the programs are built fails the test.
        testing::internal::CaptureStderr();
        clHDR::initClass();
        const std::string made = testing::internal::GetCapturedStderr();
        EXPECT_EQ(made.find("GL error"), std::string::npos) << made;
        clGraphics::getInstance().getView().setDrawRect(0, 0, W, H);
    }
    void TearDown() override
    {
        clHDR::freeClass();
        clFrameBufferObjectManager::destroy();
        glViewport(0, 0, 64, 64);
    }

    static clFrameBufferObjectManager& fbo() { return clFrameBufferObjectManager::getInstance(); }

    // Fills a rectangle of a buffer (fractions of its size, origin bottom left).
    static void fill(emDrawBufferId id, float x0, float y0, float x1, float y1, float r, float g, float b,
                     float a = 1.0f)
    {
        fbo().bind(id);
        const int w = fbo().getWidth(id), h = fbo().getHeight(id);
        glViewport(0, 0, w, h);
        glEnable(GL_SCISSOR_TEST);
        // Fractions become pixels by truncation: x0 = 0.4 on a 320-wide buffer starts the scissor
        // at 128, and y0 = 0.35 on 192 rows starts it at 67.
        glScissor(int(x0 * w), int(y0 * h), int((x1 - x0) * w), int((y1 - y0) * h));
        glClearColor(r, g, b, a);
        glClearDepth(0.5);
        glDepthMask(GL_TRUE);
        // Depth, cleared to 0.5, is touched only when the buffer has a depth texture; the clear
        // depth goes back to 1.0 afterwards.
        glClear(GL_COLOR_BUFFER_BIT | (fbo().getDepthTextureGLId(id) != 0 ? GL_DEPTH_BUFFER_BIT : 0));
        glDisable(GL_SCISSOR_TEST);
        glClearDepth(1.0);
    }

    // The target the passes draw into: the first console layer, cleared.
    static void bindTarget(float r = 0, float g = 0, float b = 0)
    {
        fill(DRAW_BUFFER_ID_CONSOLE_LAYER, 0, 0, 1, 1, r, g, b);
        // fill left the viewport at the buffer's own size, but the passes expect W x H.
        glViewport(0, 0, W, H);
    }

    // RGB of the bound buffer at fractions of its size.
    static uint32_t probe(float fx, float fy, int w = W, int h = H)
    {
        uint8_t px[4] = {0, 0, 0, 0};
        // Pass the buffer's own size when probing a buffer that is not W x H, as the glare buffer
        // checks do with 128.
        glReadPixels(int(fx * w), int(fy * h), 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
        // Alpha is dropped: a read of (51, 102, 153, a) returns 0x336699.
        return (uint32_t(px[0]) << 16) | (uint32_t(px[1]) << 8) | px[2];
    }
    static int red(uint32_t c) { return int(c >> 16) & 0xFF; }
    static int green(uint32_t c) { return int(c >> 8) & 0xFF; }
    static int blue(uint32_t c) { return int(c) & 0xFF; }

    static graphicstest::DemoSprites* s_sprites;
};

// An inline definition, so every test file that includes this header shares one pointer.
inline graphicstest::DemoSprites* Glow::s_sprites = nullptr;

}  // namespace effecttest
