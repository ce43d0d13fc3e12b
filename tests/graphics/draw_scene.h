#pragma once

#include <GL/gl.h>
#include <sys/stat.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "datawriter/model_writer.h"
#include "datawriter/post_shaders.h"
#include "datawriter/std_shader.h"
#include "graphics/held_window.h"
#include "kernel/app_system.h"
#include "kernel/graphics.h"
#include "nn/nnmath.h"
#include "support/test_support.h"

namespace graphicstest {

// A scene for draw-object tests: the held frame, the application system (its
// thread is the main thread), and a working folder of the test's own with our
// standard and post shaders in it. The camera looks down -z from z = 6.
class DrawScene : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(holdWindow());
        if (!clAppSystem::isLive()) {
            ASSERT_TRUE(clAppSystem::create(m_clock));
            m_own_app = true;
        }
        std::string error;
        ASSERT_TRUE(demodata::writeStandardShader(m_dir.path(), &error)) << error;
        ASSERT_TRUE(demodata::writePostShaders(m_dir.path(), &error)) << error;
        m_cd.reset(new testsupport::ScopedChdir(m_dir.path()));
        clView& v = clGraphics::getInstance().getView();
        m_saved_view = v;
        v.setDrawRect(0, 0, 64, 64);
        v.setAspect(1.0f);
        NNS_MATRIX cam;
        nnMakeTranslateMatrix(&cam, 0.0f, 0.0f, -6.0f);
        v.setCameraMatrix(cam);
        v.setup();
        clear();
    }
    void TearDown() override
    {
        m_cd.reset();
        clGraphics::getInstance().getView() = m_saved_view;
        if (m_own_app) {
            clAppSystem::destroy();
        }
    }

    static void clear()
    {
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthMask(GL_TRUE);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    // R, G, B of a pixel of the back buffer.
    static std::vector<int> pixel(int x, int y)
    {
        uint8_t p[4] = {0, 0, 0, 0};
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return {p[0], p[1], p[2]};
    }

    std::string path(const std::string& rel) const { return m_dir / rel; }

    // Writes bytes under the test's folder, making the folders on the way.
    void write(const std::string& rel, const std::vector<uint8_t>& bytes) const
    {
        std::string full = m_dir / rel;
        for (size_t s = full.find('/', m_dir.path().size() + 1); s != std::string::npos; s = full.find('/', s + 1)) {
            ::mkdir(full.substr(0, s).c_str(), 0755);
        }
        std::ofstream(full, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    testsupport::FakeClock m_clock;
    testsupport::TempDir m_dir;
    std::unique_ptr<testsupport::ScopedChdir> m_cd;
    bool m_own_app = false;
    clView m_saved_view;
};

}  // namespace graphicstest
