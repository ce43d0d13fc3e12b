// The boot's screens under Xvfb: the seat's and the steering's waiting
// screens and an error screen, each against its stored picture, the error
// card also at probe pixels.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "boot/boot_rig.h"
#include "datawriter/sprite_set.h"
#include "kernel/graphics.h"
#include "service/net_init.h"
#include "service/sheet_init_mdx.h"
#include "service/steer_init.h"
#include "service/wakeup_error_disp.h"
#include "sprite/image_resource_manager.h"
#include "sprite/mmtexctrl.h"
#include "sprite/sprite_data.h"
#include "support/gl_window.h"
#include "support/picture.h"
#include "support/test_support.h"

using namespace boottest;

namespace {

// Draws whole boot frames into the held window and compares them with stored pictures. SetUp
// copies the demo sprite set into the test directory and changes into it before making the texture
// controller and the image resource manager. TearDown undoes these steps in reverse order.
class BootPicture : public BootRig {
protected:
    void SetUp() override
    {
        BootRig::SetUp();
        ASSERT_TRUE(holdScreen()) << "needs an X display (scripts/with-display)";
        std::string error;
        ASSERT_TRUE(testsupport::copyDemoSpriteSet(m_dir.path(), &error)) << error;
        m_cwd = std::make_unique<testsupport::ScopedChdir>(m_dir.path());
        // This is also called in TearDown, so the latch is cleared both before and after each
        // test.
        SpriteLanguageUnlatch();
        ASSERT_TRUE(mmCreateTextureControler());
        ASSERT_NE(clImageResourceManager::create(ImageListGet(), ImageListMemberGet()), nullptr);
    }
    void TearDown() override
    {
        clImageResourceManager::destroy();
        mmDestoryTextureControler();
        SpriteLanguageUnlatch();
        m_cwd.reset();
        // Any GL error left by the test's drawing fails the test here, before the rig is torn
        // down.
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        BootRig::TearDown();
    }
    // The drawing half of a boot frame, whole, left in the back buffer.
    testsupport::Picture Draw(const std::function<void()>& hdraw)
    {
        // StartCabinet leaves a 1 x 1 scissor enabled, so without this only one pixel of the
        // picture would be drawn.
        glDisable(GL_SCISSOR_TEST);
        clGraphics& g = clGraphics::getInstance();
        g.clearGraphicBuffer();
        g.begin();
        hdraw();
        g.end();
        // This is the size of the window that holdScreen makes.
        return testsupport::readBackBuffer(1280, 768);
    }
    void Matches(const testsupport::Picture& p, const std::string& name)
    {
        std::string message;
        EXPECT_TRUE(testsupport::matchesReference(p, std::string(KELMOR_SOURCE_DIR) + "/tests/boot/reference/" + name,
                                                  m_dir / ("got_" + name), &message))
            << message;
    }
    static bool Near(const testsupport::Picture& p, int x, int y, uint32_t rgb)
    {
        // Each pixel is three bytes and each row is w pixels, so (394, 140) on the 1280-wide
        // picture starts at byte (140 * 1280 + 394) * 3 = 538782.
        const uint8_t* px = &p.rgb[size_t(y * p.w + x) * 3];
        const int got[3] = {px[0], px[1], px[2]};
        return testsupport::rgbNear(got, rgb);
    }

    std::unique_ptr<testsupport::ScopedChdir> m_cwd;
};

}  // namespace

TEST_F(BootPicture, WaitingScreensAndAnErrorScreen)
{
    StartCabinet();
    clSheetInitMDX seat;
    Matches(Draw([&] { seat.draw(); }), "seat.png");
    clSteerInit steer;
    Matches(Draw([&] { steer.draw(); }), "steering.png");
    // The card of error 1303 hangs centred from (640, 130).
    const testsupport::Picture error = Draw([] { DispWakeupError(ERROR_ID_1303); });
    const uint32_t card = demodata::spriteCardColor(clErrorDisp::getImageId(ERROR_ID_1303));
    // Columns 394 and 886 lie 246 pixels either side of 640, and rows 140 and 248 lie 10 and 118
    // below 130. The card must therefore be at least 493 pixels wide and 119 tall.
    EXPECT_TRUE(Near(error, 394, 140, card));
    EXPECT_TRUE(Near(error, 886, 248, card));
    EXPECT_FALSE(Near(error, 640, 120, card)) << "nothing above the card's top";
    Matches(error, "error_1303.png");
}

TEST_F(BootPicture, LinkScreenShowsThisCabinetBrightAndTheOthersGrey)
{
    StartCabinet();
    const char* const rows[3] = {"CHECKING NOW", "COMMUNICATION OK", "CONNECT OK"};
    const testsupport::Picture link = Draw([&] { DispNetInit(rows, 3, 1, 0, true); });
    // The brightest red of a row's text cells (16 x 16 pixels a cell).
    const auto brightest = [&](int hcol, int hrow, int hlen) {
        int most = 0;
        for (int y = hrow * 16; y < hrow * 16 + 16; ++y) {
            for (int x = hcol * 16; x < (hcol + hlen) * 16; ++x) {
                most = std::max(most, int(link.rgb[size_t(y * link.w + x) * 3]));
            }
        }
        return most;
    };
    // About 128 is the grey of another cabinet's row, about 255 is the bright of this cabinet's
    // row and of the title, and 0 is a row with nothing drawn.
    EXPECT_NEAR(brightest(2, 4, 9), 128, 8) << "cabinet 1 is another";
    EXPECT_NEAR(brightest(2, 7, 9), 255, 8) << "cabinet 2 is this one";
    EXPECT_NEAR(brightest(15, 10, 10), 128, 8);
    EXPECT_NEAR(brightest(1, 2, 21), 255, 8) << "the title";
    EXPECT_EQ(brightest(2, 13, 9), 0) << "no fourth cabinet";
    Matches(link, "link.png");
}
