#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kernel/graphics.h"
#include "support/gl_window.h"
#include "support/test_support.h"

namespace graphicstest {

// The construction steps of the held graphics frame, in the order they ran.
inline std::vector<std::string>& constructLog()
{
    static std::vector<std::string> s_log;
    return s_log;
}

inline testsupport::FakeClock& heldClock()
{
    static testsupport::FakeClock* s_clock = new testsupport::FakeClock();
    return *s_clock;
}

// A 64 x 64 graphics frame held for the whole test program, on a clock of
// the test's own: Mesa keeps a little memory of each shader variant it
// compiles until the program ends, which a window closed between tests
// would show as a leak of ours.
inline bool holdWindow()
{
    if (!clGraphics::isLive()) {
        if (!testsupport::keepDisplayServer()) {
            return false;
        }
        clGraphics::sm_construct_log = [](const char* step) { constructLog().push_back(step); };
        testing::internal::CaptureStderr();  // the screen-mode and shader-source messages
        bool made = clGraphics::create(clGraphicParam(64, 64, 60, true), heldClock());
        testing::internal::GetCapturedStderr();
        clGraphics::sm_construct_log = nullptr;
        if (!made) {
            return false;
        }
    }
    glViewport(0, 0, 64, 64);
    return true;
}

}  // namespace graphicstest

#include "datawriter/sprite_set.h"
#include "sprite/image_resource_manager.h"
#include "sprite/mmtexctrl.h"
#include "sprite/sprite_data.h"

namespace graphicstest {

// The demo sprite set in a folder of the test's own, which is the working
// folder while this lives, with the texture table and image manager over it.
class DemoSprites {
public:
    DemoSprites()
    {
        std::string error;
        m_ok = testsupport::copyDemoSpriteSet(m_dir.path(), &error) && mmCreateTextureControler();
        EXPECT_TRUE(m_ok) << error;
        m_cd.reset(new testsupport::ScopedChdir(m_dir.path()));
        m_ok = m_ok && clImageResourceManager::create(ImageListGet(), ImageListMemberGet()) != nullptr;
    }
    ~DemoSprites()
    {
        clImageResourceManager::destroy();
        mmDestoryTextureControler();
    }
    bool ok() const { return m_ok; }

private:
    testsupport::TempDir m_dir;
    std::unique_ptr<testsupport::ScopedChdir> m_cd;
    bool m_ok = false;
};

// Red, green and blue of a read-back pixel within tol (the graphics frame's
// window keeps no alpha).
inline ::testing::AssertionResult near(uint32_t got, uint32_t want, int tol = 2)
{
    for (int s = 8; s < 32; s += 8) {
        int d = int((got >> s) & 0xFF) - int((want >> s) & 0xFF);
        if (d > tol || d < -tol) {
            return ::testing::AssertionFailure() << std::hex << "got 0x" << got << ", want 0x" << want;
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace graphicstest
