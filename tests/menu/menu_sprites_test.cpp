// The menus' sprite displays (time, loading gauges), read as the sprites
// and replacements they hand the batcher.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "datawriter/menu_sprites.h"
#include "datawriter/sprite_set.h"
#include "fbo_param_list.h"
#include "menu/sprite_suite.h"
#include "kelmor/menu/TimeDist.h"
#include "kelmor/menu/loading_bar.h"
#include "kelmor/menu/menu_core.h"
#include "kelmor/menu/menu_util.h"
#include "kelmor/menu/wakeup_loading.h"
#include "kernel/fbo.h"
#include "kernel/graphics.h"
#include "sprite/sprite_entry.h"
#include "sprite/sprite_id.h"
#include "sprite/sprite_manager.h"
#include "support/picture.h"

namespace {

class MenuSprites : public menutest::SpriteSuite {
protected:

    static float Left(const clSpriteManager::clPacket_& p)
    {
        float x = p.m_vertex.m_p[0].x;
        for (const clPoint3f& c : p.m_vertex.m_p) {
            x = std::min(x, c.x);
        }
        return x;
    }
    static float Top(const clSpriteManager::clPacket_& p)
    {
        float y = p.m_vertex.m_p[0].y;
        for (const clPoint3f& c : p.m_vertex.m_p) {
            y = std::min(y, c.y);
        }
        return y;
    }
    static float LeftU(const clSpriteManager::clPacket_& p)
    {
        float u = p.m_uv[0].x;
        for (const clPoint2f& c : p.m_uv) {
            u = std::min(u, c.x);
        }
        return u;
    }

};

TEST_F(MenuSprites, WakeupGaugeWritesItsTextDotsAndPercentInFontCells)
{
    clSpriteManager& m = *clGraphics::getInstance().getSpriteManager(clGraphics::SPRITE_PRW_0);
    const struct {
        int updates;
        float percent;
        const char* text;
        const char* per;
    } cases[] = {{0, 0.0f, "NOW INITIALIZING", "0%"},      {7, 0.5f, "NOW INITIALIZING", "50%"},
                 {8, 0.999f, "NOW INITIALIZING.", "99%"},  {23, 1.0f, "NOW INITIALIZING..", "100%"},
                 {31, 0.25f, "NOW INITIALIZING...", "25%"}, {32, 0.0f, "NOW INITIALIZING", "0%"},
                 {0, std::numeric_limits<float>::quiet_NaN(), "NOW INITIALIZING", "0%"}};
    for (const auto& c : cases) {
        clWakeupLoading w;
        for (int i = 0; i < c.updates; ++i) {
            w.update();
        }
        w.setPercent(c.percent);
        m.end();  // the graphics keep their batch open between frames
        ASSERT_TRUE(m.begin());
        w.draw(false);
        const std::string text = c.text;
        const std::string per = c.per;
        ASSERT_EQ(m.getPacketCount(), int(text.size() + per.size())) << c.updates << " " << c.percent;
        for (size_t j = 0; j < text.size() + per.size(); ++j) {
            const clSpriteManager::clPacket_& p = m.getPacket(int(j));
            const bool in_text = j < text.size();
            const size_t k = in_text ? j : j - text.size();
            const char ch = in_text ? text[k] : per[k];
            const int cell = ch - 32;
            EXPECT_FLOAT_EQ(Left(p), (in_text ? 100.0f : 1000.0f) + 44.0f * float(k)) << c.updates << " " << j;
            EXPECT_FLOAT_EQ(Top(p), in_text ? 600.0f : 672.0f) << c.updates << " " << j;
            EXPECT_NEAR(LeftU(p), float((cell % 16) * 44) / 1024.0f, 1e-5f) << "'" << ch << "'";
        }
        m.end();
    }
}

TEST_F(MenuSprites, WakeupGaugeClearsToTheClearColourOnlyWhenAsked)
{
    clGraphics& g = clGraphics::getInstance();
    float cr, cg, cb, ca;
    g.getClearColor(&cr, &cg, &cb, &ca);
    clSpriteManager& m = *g.getSpriteManager(clGraphics::SPRITE_PRW_0);
    for (bool clear : {false, true}) {
        glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        m.end();
        ASSERT_TRUE(m.begin());
        clWakeupLoading().draw(clear);
        m.end();
        uint8_t px[4];
        glReadBuffer(GL_BACK);
        glReadPixels(2, 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
        EXPECT_EQ(px[1], clear ? uint8_t(std::lround(cg * 255.0f)) : 255) << clear;
        EXPECT_EQ(px[0], clear ? uint8_t(std::lround(cr * 255.0f)) : 0) << clear;
    }
}

TEST_F(MenuSprites, LoadingBarSheetUncoversTheBarByProgress)
{
    clSpriteManager m(16);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float in;
        float progress;
    } cases[] = {{-0.5f, 0.0f}, {0.0f, 0.0f}, {0.25f, 0.25f}, {1.0f, 1.0f}, {2.0f, 1.0f}, {nan, 0.0f}};
    clLoadingBar bar(&m);
    for (const auto& c : cases) {
        bar.setOffset(c.in);
        EXPECT_EQ(bar.getOffset(), c.progress) << c.in;
        bar.update();
        ASSERT_TRUE(m.begin());
        bar.draw();
        // The bar, the black sheet, then the frame's four sides.
        ASSERT_EQ(m.getPacketCount(), 6);
        EXPECT_FLOAT_EQ(Left(m.getPacket(0)), demodata::MENU_LOADING_X);
        EXPECT_FLOAT_EQ(Left(m.getPacket(1)), demodata::MENU_LOADING_X + 600.0f * c.progress) << c.in;
        m.end();
    }
}

// The slots of the time display and the digit each shows (-1 hidden).
struct Slots {
    int tens, tens_same, tens_red, units, units_red, units_roll, tens_roll;
};

Slots Read(const clTimeDist& t)
{
    using namespace nsSpriteId;
    return {t.getSlotDigit(IMAGE_ID_SEL_COMMON_TIME_0), t.getSlotDigit(IMAGE_ID_SEL_COMMON_TIME_6),
            t.getSlotDigit(IMAGE_ID_SEL_COMMON_TIME_1), t.getSlotDigit(IMAGE_ID_SEL_COMMON_TIME_4),
            t.getSlotDigit(IMAGE_ID_SEL_COMMON_TIME_3), t.getSlotDigit(IMAGE_ID_SEL_COMMON_TIME_5),
            t.getSlotDigit(IMAGE_ID_SEL_COMMON_TIME_2)};
}

void ExpectSlots(const Slots& got, const Slots& want, const std::string& what)
{
    EXPECT_EQ(got.tens, want.tens) << what;
    EXPECT_EQ(got.tens_same, want.tens_same) << what;
    EXPECT_EQ(got.tens_red, want.tens_red) << what;
    EXPECT_EQ(got.units, want.units) << what;
    EXPECT_EQ(got.units_red, want.units_red) << what;
    EXPECT_EQ(got.units_roll, want.units_roll) << what;
    EXPECT_EQ(got.tens_roll, want.tens_roll) << what;
}

TEST_F(MenuSprites, TimeShowsRedDigitsAtTheThresholdAndRollsTenUpdates)
{
    // Steady values at red threshold 9: 10 in the plain slots, 9 in the red
    // ones, from before the first update (a screen may draw first).
    {
        clTimeDist t(9, 10, 1000.0f, 100.0f);
        ExpectSlots(Read(t), {-1, 1, -1, 0, -1, -1, -1}, "10 before an update");
        t.update();
        ExpectSlots(Read(t), {-1, 1, -1, 0, -1, -1, -1}, "10");
    }
    {
        clTimeDist t(9, 9, 1000.0f, 100.0f);
        t.update();
        ExpectSlots(Read(t), {-1, -1, 0, -1, 9, -1, -1}, "9");
    }
    {
        clTimeDist t(9, 150, 1000.0f, 100.0f);
        EXPECT_EQ(t.getTime(), 99);
    }
    // 10 -> 9: for ten updates the new digits also stand in the roll slots;
    // the new tens in the roll slot only, so the 0 shows once.
    clTimeDist t(9, 10, 1000.0f, 100.0f);
    t.update();
    t.setTime(9);
    for (int i = 1; i <= 10; ++i) {
        t.update();
        ExpectSlots(Read(t), {-1, -1, -1, -1, 9, 9, 0}, "roll update " + std::to_string(i));
    }
    t.update();
    ExpectSlots(Read(t), {-1, -1, 0, -1, 9, -1, -1}, "after the roll's first part");
    // The same value again changes nothing, even during the roll.
    t.setTime(9);
    for (int i = 12; i < 60; ++i) {
        t.update();
    }
    // 25 -> 24 keeps the tens: the unchanged-tens slot, no tens roll.
    t.setTime(25);
    for (int i = 0; i < 60; ++i) {
        t.update();
    }
    t.setTime(24);
    t.update();
    ExpectSlots(Read(t), {-1, 2, -1, 4, -1, 4, -1}, "25 -> 24");
    // A roll of the tens alone (15 -> 25): the units drop in with the new
    // tens, for the roll's first part hides the resting units.
    clTimeDist jump(9, 15, 1000.0f, 100.0f);
    jump.update();
    jump.setTime(25);
    for (int i = 1; i <= 10; ++i) {
        jump.update();
        ExpectSlots(Read(jump), {2, -1, -1, 5, -1, 5, 2}, "15 -> 25, roll update " + std::to_string(i));
    }
    jump.update();
    ExpectSlots(Read(jump), {2, -1, -1, 5, -1, -1, -1}, "15 -> 25 after the roll's first part");
}

}  // namespace

namespace {

class MenuSpriteLayers : public menutest::SpriteSuite {
protected:
    void SetUp() override
    {
        SpriteSuite::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        fboParamListSetSize(64, 64, 64, 64);
        ASSERT_TRUE(clFrameBufferObjectManager::isLive() ||
                    clFrameBufferObjectManager::create(l_fbo_param_list, DRAW_BUFFER_ID_TERMINAL));
        testing::internal::CaptureStderr();  // the menu settings are not in the sprite folder
        clMenuCore::create();
        testing::internal::GetCapturedStderr();
        loadImageSprite(CARD);
    }
    void TearDown() override
    {
        freeImageSprite(CARD, true);
        clMenuCore::destroy();
        clFrameBufferObjectManager::destroy();
    }
    // The card entered on the main layer over a dark blue screen, flushed
    // directly or through the off-screen layer. The clear colour's alpha is
    // 0 as the frame's is: the layer is cleared with it.
    static testsupport::Picture Flush(bool huse_buf, bool hblend_add)
    {
        clMenuCore& core = clMenuCore::getInstance();
        glViewport(0, 0, 64, 64);
        glClearColor(0.0f, 0.0f, 0.5f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        clSpriteEntry card(CARD, true);
        card.setPosition(0.0f, 0.0f, 0.0f);
        card.setScale(8.0f, 8.0f);
        card.setCenter(0.0f, 0.0f);
        core.beginSprite();
        core.getSpriteManager(clMenuCore::SPR_LAYER_MAIN)->entry(card);
        core.endSprite();
        core.drawSprite(huse_buf, hblend_add);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        return testsupport::readBackBuffer(64, 64);
    }
    static const int CARD = 2585;
};

}  // namespace

// The sprites flushed through the off-screen layer land where a direct flush
// puts them; with additive blending the layer adds onto the picture beneath,
// and where it is empty the picture stays.
TEST_F(MenuSpriteLayers, OffScreenFlushMatchesTheDirectOneAndAddsWhenAsked)
{
    const testsupport::Picture direct = Flush(false, false);
    const testsupport::Picture layered = Flush(true, false);
    const testsupport::Picture added = Flush(true, true);
    const uint32_t card = demodata::spriteCardColor(CARD);
    const int blue[3] = {0, 0, 128};
    int card_pixels = 0;
    int differ = 0;
    for (size_t i = 0; i + 2 < direct.rgb.size(); i += 3) {
        const int d[3] = {direct.rgb[i], direct.rgb[i + 1], direct.rgb[i + 2]};
        const int l[3] = {layered.rgb[i], layered.rgb[i + 1], layered.rgb[i + 2]};
        const int a[3] = {added.rgb[i], added.rgb[i + 1], added.rgb[i + 2]};
        const uint32_t lrgb = uint32_t(l[0]) << 16 | uint32_t(l[1]) << 8 | uint32_t(l[2]);
        differ += testsupport::rgbNear(d, lrgb) ? 0 : 1;
        if (testsupport::rgbNear(d, card)) {
            ++card_pixels;
            // Card plus the blue beneath, each channel at most full.
            const uint32_t sum = uint32_t(std::min(255, int(card >> 16 & 0xFF) + blue[0])) << 16 |
                                 uint32_t(std::min(255, int(card >> 8 & 0xFF) + blue[1])) << 8 |
                                 uint32_t(std::min(255, int(card & 0xFF) + blue[2]));
            EXPECT_TRUE(testsupport::rgbNear(a, sum)) << "pixel " << i / 3;
        } else if (testsupport::rgbNear(d, 0x000080)) {
            EXPECT_TRUE(testsupport::rgbNear(a, 0x000080)) << "pixel " << i / 3;
        }
    }
    EXPECT_GT(card_pixels, 0) << "the card is on the screen";
    EXPECT_LT(card_pixels, 64 * 64) << "and not all over it";
    EXPECT_LE(differ, 64 * 64 / 100) << "the off-screen flush shows what the direct one does";
}
