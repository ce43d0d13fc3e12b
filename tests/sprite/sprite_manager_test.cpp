/*
 * Drives the sprite batcher against a real GL back buffer. Each test writes small DDS files, binds
 * them as rows 2 and up, enters sprites into an open frame, draws, and reads back pixels and the
 * batcher's counters. The tests cover the draw calls taken when the file or blend state changes,
 * how a full packet list and bad ids are dropped, the blend and offset-colour arithmetic, the flip
 * of texture rows, sheets shared by cell rows, files without a texture, and batchers built,
 * dropped or drawn on threads other than the one holding the GL context.
 */
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <thread>

#include "kernel/tallowmir/glprocs_link.h"
#include "sprite/mmtexctrl.h"
#include "sprite/sprite_manager.h"
#include "sprite_fixture.h"

using spritetest::channel;
using spritetest::SpriteGl;
using spritetest::solidDds;

namespace {

class SpriteBatcher : public SpriteGl {
protected:
    // The batcher goes first, before the base tear-down destroys the image manager and the texture
    // table.
    void TearDown() override
    {
        m_manager.reset();
        SpriteGl::TearDown();
    }
    void makeManager(int packets) { m_manager.reset(new clSpriteManager(packets)); }

    // A sprite of file id as a w x h square at (x, y).
    void enter(int file, float x, float y, float size, nsSprite::emBlendMode mode = nsSprite::BLEND_MODE_NONE)
    {
        clSpriteEntry e(file, false);
        e.setPosition(x, y, 0);
        // Scale is the wanted size over the row's size, so a 10 x 10 file entered at size 10 gets
        // scale 1.
        e.setScale(size / m_rows[file].m_use_size_x, size / m_rows[file].m_use_size_y);
        e.setBlendMode(mode);
        EXPECT_TRUE(m_manager->entry(e));
    }
    int drawFrame()
    {
        // The order end, draw, begin leaves a frame open for the next entries, and the counts read
        // after begin are those of the frame just drawn.
        m_manager->end();
        m_manager->draw();
        m_manager->begin();
        return m_manager->getDrawCalls();
    }

    std::unique_ptr<clSpriteManager> m_manager;
};

}  // namespace

TEST_F(SpriteBatcher, BatchesOfSixtyFourOfOneStateAndOneCallPerChange)
{
    bindFiles({{solidDds(4, 4, 0xFFFF0000), 10, 10, true}, {solidDds(4, 4, 0xFF0000FF), 10, 10, true}});
    makeManager(1024);
    ASSERT_TRUE(m_manager->begin());
    EXPECT_FALSE(m_manager->begin()) << "a frame is open already";

    clear(0, 0, 0, 1);
    EXPECT_EQ(drawFrame(), 0) << "an empty frame draws nothing";

    for (int i = 0; i < 65; ++i) {
        // Sprites sit thirteen to a row, so the 65th (i = 64) lands at column 12 of row 4, (240,
        // 80), and is probed at its middle. The first 64 fill one batch, so it takes a second
        // draw.
        enter(2, float(i % 13) * 20, float(i / 13) * 20, 10);
    }
    EXPECT_EQ(drawFrame(), 2);
    EXPECT_EQ(m_manager->getDrawQuads(), 65);
    EXPECT_EQ(channel(spritetest::SpriteGl::probe(5 + 12 * 20, 5 + 4 * 20), 0), 255) << "the 65th quad is drawn";

    for (int i = 0; i < 10; ++i) {
        // Files 2 and 3 alternate, so the texture changes with every quad and ten quads take ten
        // draws.
        enter(2 + i % 2, float(i) * 20, 200, 10);
    }
    EXPECT_EQ(drawFrame(), 10);

    // Position, texture coordinates and the modulate colour, which rides
    // with the corners, do not split a batch; each quad keeps its colour.
    clSpriteEntry a(2, false), b(2, false), c(2, false);
    b.setPosition(100, 0, 0);
    b.setRotateUV(1.0f);
    c.setPosition(200, 0, 0);
    c.setModulateColor(0.5f, 1, 1, 1);
    clear(0, 0, 0, 1);
    m_manager->entry(a);
    m_manager->entry(b);
    m_manager->entry(c);
    EXPECT_EQ(drawFrame(), 1);
    EXPECT_EQ(channel(spritetest::SpriteGl::probe(5, 5), 0), 255);
    EXPECT_NEAR(channel(spritetest::SpriteGl::probe(205, 5), 0), 128, 1);
}

TEST_F(SpriteBatcher, AFullListDropsTheRestAndBadIdsAreDropped)
{
    bindFiles({{solidDds(4, 4, 0xFFFF0000), 10, 10, true}});
    makeManager(2);
    m_manager->begin();
    clSpriteEntry e(2, false);
    EXPECT_TRUE(m_manager->entry(e));
    // Rows 0 and 1 are empty and row 3 is past the table's last row, so none of these is taken.
    for (int id : {0, 1, 3, -5}) {
        clSpriteEntry bad(id, false);
        EXPECT_FALSE(m_manager->entry(bad)) << id;
    }
    EXPECT_TRUE(m_manager->entry(e));
    // Two packets fill the list, so the third entry is refused while the frame still draws the two
    // it holds.
    EXPECT_FALSE(m_manager->entry(e));
    EXPECT_EQ(m_manager->getPacketCount(), 2);
    EXPECT_EQ(drawFrame(), 1);
    EXPECT_EQ(m_manager->getDrawQuads(), 2);
}

TEST_F(SpriteBatcher, BlendModesOverAKnownBackground)
{
    // Source texel (0.8, 0.6, 0.2) with alpha 0.75 over (0.2, 0.4, 0.6) with alpha 0.5.
    bindFiles({{solidDds(4, 4, 0xBFCC9933), 20, 20, true}, {solidDds(4, 4, 0xFFCC9933), 20, 20, false}});
    makeManager(64);
    clear(0.2f, 0.4f, 0.6f, 0.5f);
    // The background is read back so that the expected values use the stored, rounded colour and
    // alpha instead of the cleared floats.
    const uint32_t bg = probe(2, 2);
    const float S[3] = {0.8f, 0.6f, 0.2f}, As = 191 / 255.0f;
    const float D[3] = {channel(bg, 0) / 255.0f, channel(bg, 1) / 255.0f, channel(bg, 2) / 255.0f};
    const float Ad = channel(bg, 3) / 255.0f;
    // Each value is clamped to 0..1 and rounded to 0..255. For mode 0 red, 0.8 * 191/255 + 0.2 *
    // 64/255 = 0.649, giving 166. For mode 3 red, 0.2 - 0.599 is below 0 and gives 0.
    auto expect = [&](int mode, int c) {
        float s = S[c], d = D[c], v = 0;
        switch (mode) {
        case 0: case 2: case 4: v = s * As + d * (1 - As); break;
        case 1: case 5: case 6: v = s * As + d; break;  // 6 keeps the blend of 5 before it
        case 3: v = d - s * As; break;
        case 7: v = s * Ad + d; break;
        case 8: v = d * As; break;
        case 9: v = d * (1 - As); break;
        case 10: v = s * Ad; break;
        case 11: v = s * d; break;
        }
        return int(std::lround(std::fmin(1.0f, std::fmax(0.0f, v)) * 255));
    };
    m_manager->begin();
    for (int mode = 0; mode < 12; ++mode) {
        // Quads of 20 pixels are placed every 40 pixels along y 40, and each is probed at its
        // middle.
        enter(2, float(40 * mode), 40, 20, nsSprite::emBlendMode(mode));
    }
    // Mode -1 takes the file's alpha flag: 0 with alpha, 2 (also source alpha) without.
    enter(2, 0, 100, 20);
    enter(3, 40, 100, 20);
    drawFrame();
    for (int mode = 0; mode < 12; ++mode) {
        uint32_t px = probe(40 * mode + 10, 50);
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(channel(px, c), expect(mode, c), 2) << "mode " << mode << " channel " << c;
        }
    }
    // Texel alpha 0xFF makes source-alpha blending s * 1 + d * 0, so file 3's quad shows the texel
    // itself.
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(channel(probe(10, 110), c), expect(0, c), 2);
        EXPECT_NEAR(channel(probe(50, 110), c), int(std::lround(S[c] * 255)), 2) << "an opaque texel replaces";
    }
    EXPECT_EQ(channel(probe(10, 70), 0), channel(bg, 0)) << "nothing outside the quads";
}

TEST_F(SpriteBatcher, OffsetColourAddsToColourNotAlpha)
{
    // Texel (0.2, 0.2, 0.2) with alpha 0.5, over black.
    bindFiles({{solidDds(4, 4, 0x80333333), 20, 20, true}});
    makeManager(64);
    clear(0, 0, 0, 1);
    m_manager->begin();
    clSpriteEntry plain(2, false), offset(2, false), alphaOnly(2, false);
    plain.setPosition(0, 0, 0);
    offset.setPosition(40, 0, 0);
    offset.setOffsetColor(0.4f, 0.0f, 0.2f, 0.5f);
    alphaOnly.setPosition(80, 0, 0);
    alphaOnly.setOffsetColor(0, 0, 0, 0.5f);
    m_manager->entry(plain);
    m_manager->entry(offset);
    m_manager->entry(alphaOnly);
    drawFrame();
    // Alpha 0x80 is 128/255, so over black each channel is (texel + offset) * alpha. Red comes to
    // (0.2 + 0.4) * 0.502 * 255 = 77, where the plain quad shows 26.
    const float a = 128 / 255.0f;
    uint32_t p = probe(10, 10), o = probe(50, 10), z = probe(90, 10);
    EXPECT_NEAR(channel(o, 0), std::lround((0.2f + 0.4f) * a * 255), 2) << "the offset is added, alpha kept";
    EXPECT_NEAR(channel(o, 1), std::lround(0.2f * a * 255), 2);
    EXPECT_NEAR(channel(o, 2), std::lround((0.2f + 0.2f) * a * 255), 2);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(channel(z, c), channel(p, c)) << "an alpha-only offset draws like none";
    }
}

TEST_F(SpriteBatcher, TextureRowsAreTakenFromTheBottom)
{
    // Stored rows: red, green, blue, white bands, first stored row first.
    bindFiles({{spritetest::bandDds(4, 16, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF}), 20, 20, true}});
    makeManager(64);
    clear(0, 0, 0, 1);
    m_manager->begin();
    // v is reversed on its way to GL. The range 0.05-0.2 reaches GL as 0.8-0.95, inside the last
    // stored band (white); 0.3-0.45 becomes 0.55-0.7, the third band (blue); 0.8-0.95 becomes
    // 0.05-0.2, the first band (red).
    struct Band {
        float v0, v1;
        uint32_t rgb;
    } bands[] = {{0.05f, 0.2f, 0xFFFFFF}, {0.3f, 0.45f, 0x0000FF}, {0.8f, 0.95f, 0xFF0000}};
    for (int i = 0; i < 3; ++i) {
        clSpriteEntry e(2, false);
        e.setPosition(float(40 * i), 0, 0);
        e.setUV(clRect2f{{0.0f, bands[i].v0}, {1.0f, bands[i].v1}});
        m_manager->entry(e);
    }
    drawFrame();
    for (int i = 0; i < 3; ++i) {
        uint32_t px = probe(40 * i + 10, 10);
        // Shifting right by 8 drops alpha and leaves RGB.
        EXPECT_EQ(px >> 8, bands[i].rgb) << "v " << bands[i].v0 << " reaches GL as " << 1 - bands[i].v0;
    }
    // The corner coordinates as uploaded for GL.
    clSpriteManager::clDrawBufferManager pass(1);
    clSpriteManager::clPacket_ packet;
    packet.m_uv[0] = {0.5f, 0.25f};
    pass.upload(&packet, 1);
    EXPECT_EQ(pass.m_uv[0].y, 0.75f);
}

// Rows that are cells of one sheet draw from the sheet's one texture: one
// bind and one draw for sprites of different cells, each showing its own
// rectangle, with the sheet loaded once while any cell is loaded.
TEST_F(SpriteBatcher, CellsOfOneSheetDrawInOneBatchEachFromItsRectangle)
{
    // Stored rows red, green, blue, white: white at the top of the picture.
    bindFiles({{spritetest::bandDds(4, 16, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF}), 20, 20, true},
               {solidDds(4, 4, 0xFF808080), 20, 20, true}});
    // The manager is rebuilt over the table with two more rows, 4 and 5. Each names the sheet's
    // file and points at row 2 together with the rectangle it shows. The file-name pointer stays
    // valid because m_names is left as it was.
    clImageResourceManager::destroy();
    const char* sheet = m_rows[2].m_file_name;
    m_rows.push_back({sheet, true, 20, 20, nsImage::SCENE_ID_NONE, 2, {{0.0f, 0.0f}, {1.0f, 0.25f}}});
    m_rows.push_back({sheet, true, 20, 20, nsImage::SCENE_ID_NONE, 2, {{0.0f, 0.5f}, {1.0f, 0.75f}}});
    ASSERT_NE(clImageResourceManager::create(m_rows.data(), int(m_rows.size())), nullptr);
    clImageResourceManager& images = clImageResourceManager::getInstance();
    makeManager(64);
    clear(0, 0, 0, 1);
    m_manager->begin();
    enter(4, 0, 0, 20);
    enter(5, 40, 0, 20);
    enter(4, 80, 0, 20);
    // Counting is on only around drawFrame, so textureBinds covers that frame's draw.
    orvaglSetCounting(true);
    orvaglResetCounts();
    EXPECT_EQ(drawFrame(), 1);
    const OrvaglCounts counts = orvaglTotalCounts();
    orvaglSetCounting(false);
    EXPECT_EQ(counts.textureBinds, 1u);
    EXPECT_EQ(probe(10, 10) >> 8, 0xFFFFFFu) << "the top quarter";
    EXPECT_EQ(probe(50, 10) >> 8, 0x00FF00u) << "the third quarter";
    EXPECT_EQ(probe(90, 10) >> 8, 0xFFFFFFu);

    // A sprite of another file breaks the batch; the sheet is bound again after it.
    m_manager->begin();
    enter(4, 0, 0, 20);
    enter(3, 40, 0, 20);
    enter(5, 80, 0, 20);
    // The order 4, 3, 5 changes texture twice, so the frame takes three draws.
    EXPECT_EQ(drawFrame(), 3);

    // The sheet is registered once, for the sheet's row, and held by its cells.
    int slots = 0;
    // Counts the texture-table slots in use for file 2, at whatever index they sit.
    for (int i = 0; i < clMMTEXCTRL::TEXTURE_MAX; ++i) {
        if (mm_control_texture->getSlot(i).counter > 0 && mm_control_texture->getSlot(i)._nFileID == 2) ++slots;
    }
    EXPECT_EQ(slots, 1);
    EXPECT_TRUE(images.isLive(2));
    EXPECT_EQ(images.getTextureDisplayID(4), images.getTextureDisplayID(2));
    images.free(4, true);
    EXPECT_TRUE(images.isLive(2)) << "cell 5 still holds the sheet";
    images.free(5, false);
    EXPECT_FALSE(images.isLive(2)) << "the last cell let go of its sheet";
    EXPECT_EQ(images.getTextureDisplayID(5), 0);
}

TEST_F(SpriteBatcher, QuadsOfAFileWithoutATextureAreNotDrawn)
{
    // The second file is 40 bytes of 1, not a DDS, so row 3 gets no texture and only row 2's quad
    // makes a draw. Whatever row 3 writes to stderr while being entered is captured.
    bindFiles({{solidDds(4, 4, 0xFFFF0000), 20, 20, true}, {std::vector<uint8_t>(40, 1), 20, 20, true}});
    makeManager(64);
    clear(0, 0, 0, 1);
    m_manager->begin();
    testing::internal::CaptureStderr();
    enter(3, 0, 0, 20);
    testing::internal::GetCapturedStderr();
    enter(2, 40, 0, 20);
    EXPECT_EQ(drawFrame(), 1);
    EXPECT_EQ(channel(probe(10, 10), 0), 0);
    EXPECT_EQ(channel(probe(50, 10), 0), 255);
}

TEST_F(SpriteBatcher, ABatcherBuiltAndDroppedOnAFiberMakesNoGlCallThere)
{
    bindFiles({{solidDds(4, 4, 0xFF00FF00), 20, 20, true}});
    clear(0, 0, 0, 1);
    std::thread([&] { m_manager.reset(new clSpriteManager(16)); }).join();
    m_manager->begin();
    enter(2, 0, 0, 20);
    EXPECT_EQ(drawFrame(), 1);
    EXPECT_EQ(channel(probe(10, 10), 1), 255) << "its buffer object was made at its first draw";
    // Dropped on another thread, the batcher queues its GL delete in the texture table, where it
    // waits until execPending runs on this thread.
    std::thread([&] { m_manager.reset(); }).join();
    EXPECT_TRUE(mm_control_texture->hasPending()) << "its delete waits for the main thread";
    mm_control_texture->execPending();
    EXPECT_FALSE(mm_control_texture->hasPending());
}

TEST_F(SpriteBatcher, WithNoGlContextABatcherDrawsNothing)
{
    bindFiles({{solidDds(4, 4, 0xFF00FF00), 20, 20, true}});
    // Its texture is made.
    makeManager(16);
    m_manager->begin();
    enter(2, 0, 0, 20);
    ASSERT_EQ(drawFrame(), 1);
    // No context is current on this thread, as in a run without a window.
    std::thread([&] {
        makeManager(16);
        m_manager->begin();
        enter(2, 0, 0, 20);
        testing::internal::CaptureStderr();
        EXPECT_EQ(drawFrame(), 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        m_manager.reset();
    }).join();
}
