/*
 * Builds the two widgets of the name entry, with clNameEntryManager pairing one clNameEntryFrame
 * with one clNameEntryDial. The dial has a sprite batcher of its own. It draws its body, then
 * draws its glyph cells, mask and alpha-only gradient into an offscreen layer and blends that
 * layer back over the screen. Both widgets read positions from dummy boxes swapped into their
 * animations, and their destructors take those boxes back out. The owner moves the dial through
 * its setters, calls update each frame and draws afterwards.
 */
#include "kelmor/menu/seq_name_entry_part.h"

#include <GL/gl.h>

#include "kelmor/race/game_io.h"
#include "kernel/draw_line.h"
#include "kernel/fbo.h"
#include "kernel/fbo_id.h"
#include "kernel/graphics.h"
#include "sprite/sprite_manager.h"

using namespace nsKelmorGameDef;
using namespace nsNameEntry;

namespace nsNameEntry {

// 47 characters plus the terminator. The sprite index of a glyph is its character code minus 32,
// as dialDraw, decide and fontDrawFrame compute it.
const char FONT_TBL[48] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789@.,&!?*+- _";

// Each slot and dial cell gets a glyph entry of its own, so its index, position, scale and color
// are set separately.
std::unique_ptr<clSpriteRectIndexEntry> makeGlyph()
{
    return std::make_unique<clSpriteRectIndexEntry>(FONT_IMAGE, 16, 8, 0.0f, 0.0f, 64.0f, 72.0f, true);
}

}  // namespace nsNameEntry

namespace {

// Images of the dial cells: in m_dummy_pos each one is swapped for a dummy box, so cell i's glyph
// can take that box's position and color.
const int ENTRY_DIAL_TBL[8] = {2133, 2132, 2135, 2134, 2129, 2128, 2131, 2130};
// Indexed by the game mode; a mode outside 0..2 leaves image 1708 as it is.
const int GAME_MODE_TBL[3] = {1927, 1708, 1927};
const int GLYPH_ALPHA = 255;
// Four boxes for each member: frame slot k of member i uses box 4i + k.
const int FRAME_BOXES[8] = {1508, 1507, 1506, 1513, 1512, 1511, 1510, 1517};

struct stDialSet {
    int body, allow, mask, gra;
};
// Animation ids for body, arrow, mask and gradient; every method picks the same set through
// setA_().
const stDialSet SET_A = {199, 141, 21, 20};
const stDialSet SET_B = {187, 60, 182, 183};

// Ends, draws and begins the batcher again, so its sprites go to the target bound now.
void flushSprites(clSpriteManager& hsm)
{
    hsm.end();
    hsm.draw();
    hsm.begin();
}

}  // namespace

// The second argument is not used.
clNameEntryDial::clNameEntryDial(int hdial_id, int)
    : m_dial_id(hdial_id), m_sprite_manager(std::make_unique<clSpriteManager>(100))
{
    const stDialSet& s = setA_() ? SET_A : SET_B;
    m_entry_dial = std::make_unique<clConsoleAnimObj>(m_sprite_manager.get(), s.body, ANM_FEND);
    m_entry_dial->setAnim(s.body, 0, 122, ANM_FEND);
    m_dummy_pos.setAnime(s.body, ANM_FEND, 0, 122, INTERVAL);
    m_entry_allow.setAnime(s.allow, ANM_FEND, 0, 122, INTERVAL);
    m_dial_gra = std::make_unique<clConsoleAnimObj>(m_sprite_manager.get(), s.gra, ANM_FEND);
    m_dial_gra->setAnim(s.gra, 0, 122, ANM_FEND);
    // This blend mode is applied only to the gradient, which maskdraw draws with only alpha writes
    // enabled.
    m_dial_gra->setBlend(nsSprite::BLEND_MODE_DST_COLOR_ZERO);
    m_dial_mask = std::make_unique<clConsoleAnimObj>(m_sprite_manager.get(), s.mask, ANM_FEND);
    m_dial_mask->setAnim(s.mask, 0, 122, ANM_FEND);
    for (int i = 0; i < CELLS; ++i) {
        m_uv_dial[i] = makeGlyph();
        m_dummy_pos.setImageReplace(ENTRY_DIAL_TBL[i], &m_dummy_dial[i]);
        m_entry_dial->replace(ENTRY_DIAL_TBL[i], 1);
    }
    m_entry_end.setAnime(203, ANM_FLOOP, 0, 0, INTERVAL);
}

clNameEntryDial::~clNameEntryDial()
{
    // Unhooks the boxes before the m_dummy_dial array they point into is freed.
    for (int i = 0; i < CELLS; ++i) {
        m_dummy_pos.setImageReplace(ENTRY_DIAL_TBL[i], 0);
    }
}

void clNameEntryDial::setAnimeDial(ANM hanm, int hstart, int hsize, int hinterval)
{
    const stDialSet& s = setA_() ? SET_A : SET_B;
    // The console objects take a start and an end frame, while the sprite animations take a start
    // and a length, hence hstart + hsize here.
    m_entry_dial->setAnim(s.body, hstart, hstart + hsize, hanm);
    m_entry_allow.setAnime(s.allow, hanm, hstart, hsize, hinterval);
    m_dummy_pos.setAnime(s.body, hanm, hstart, hsize, hinterval);
    m_dial_mask->setAnim(s.mask, hstart, hstart + hsize, hanm);
}

void clNameEntryDial::setAnimeAllow(ANM hanm, int hstart, int hsize, int hinterval)
{
    m_entry_allow.setAnime(setA_() ? SET_A.allow : SET_B.allow, hanm, hstart, hsize, hinterval);
}

void clNameEntryDial::update()
{
    // Each call advances the dial parts two frames, and run calls this up to three times a frame,
    // so a fast turn spins the dial up to six frames.
    for (int k = 0; k < 2; ++k) {
        m_entry_dial->update();
        m_entry_allow.update();
        m_dummy_pos.update();
        m_dial_mask->update();
        m_dial_gra->update();
    }
    m_entry_end.update();
}

void clNameEntryDial::draw(bool hfont, bool hstart, bool hblank)
{
    m_dummy_pos.draw(nsSprite::BLEND_MODE_NONE, 0.0f);
    maskdraw(hfont, hstart, hblank);
    if (!hblank && m_entry_flag) {
        m_entry_end.draw(nsSprite::BLEND_MODE_NONE, 1.0f);
    }
}

void clNameEntryDial::maskdraw(bool hfont, bool hstart, bool hblank)
{
    clSpriteManager& sm = *m_sprite_manager;
    if (!sm.isBegin()) {
        sm.begin();
    }
    m_entry_dial->draw(1.0f);
    // The body is flushed to the current target before the layer is bound, so it stays out of the
    // offscreen pass.
    flushSprites(sm);
    clFrameBufferObjectManager* fbo =
        clFrameBufferObjectManager::isLive() ? &clFrameBufferObjectManager::getInstance() : nullptr;
    if (fbo != nullptr) {
        fbo->bind(DRAW_BUFFER_ID_CONSOLE_LAYER_3);
        GLfloat old[4];
        // Clears the layer to transparent and then restores the old clear color, so later clears
        // elsewhere are unchanged.
        glGetFloatv(GL_COLOR_CLEAR_VALUE, old);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glClearColor(old[0], old[1], old[2], old[3]);
    }
    if (hfont) {
        dialDraw(hstart, hblank);
    }
    m_dial_mask->draw(2.0f);
    flushSprites(sm);
    m_dial_gra->draw(8.0f);
    sm.end();
    // The gradient pass writes only alpha, which fades the glyphs and the mask in the layer
    // without changing their color.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    sm.draw();
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    sm.begin();
    if (fbo != nullptr) {
        fbo->unbind();
        // The layer is composited with source alpha over the body; without a framebuffer manager
        // everything goes straight to the current target.
        drawFBOColorBlend(DRAW_BUFFER_ID_CONSOLE_LAYER_3, 1.0f, 0.0f, 0.0f, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA,
                          true);
    }
    sm.end();
}

void clNameEntryDial::dialDraw(bool hstart, bool hblank)
{
    // A finished member shows the end mark and a member not yet started shows the start position,
    // whatever the dial was left at.
    if (hblank) {
        m_entry_str = DIAL_POS_END_MARK;
    }
    if (hstart) {
        m_entry_str = DIAL_POS_START;
    }
    const int selected = m_dial_flag ? 3 : 4;
    for (int i = 0; i < CELLS; ++i) {
        // Cell i shows position p - selected + i; index = position + 4.
        int index = (m_dial_flag ? 1 : 0) + m_entry_str + i;
        if (index > 46) {
            index -= FONT_TBL_SIZE;
        }
        clSpriteRectIndexEntry& g = *m_uv_dial[i];
        const clSpriteAnimeDummyBox& box = m_dummy_dial[i];
        // The selected cell always shows FONT_TBL[(p + 4) % FONT_TBL_SIZE]. With the flag clear it
        // is cell 4 at index p + 4; after a turn down it is cell 3 at p + 1 + 3, so only the
        // neighbouring cells shift.
        const char c = FONT_TBL[i == selected ? (m_entry_str + 4) % FONT_TBL_SIZE : index];
        g.setIndex(unsigned(c - 32));
        g.setScale(i == selected ? 1.0f : 0.75f, i == selected ? 1.0f : 0.75f);
        g.setPosition(box.getPosX() - 32.0f, box.getPosY() - 36.5f, 0.0f);
        // The boxes are placed by a draw at alpha 0, so their alpha is no
        // glyph's: the glyphs go in whole, and the gradient pass fades them
        // with the dial.
        if (i == selected) {
            g.setColorTransform(box.getFactorRed(), box.getFactorGreen(), box.getFactorBlue(), GLYPH_ALPHA,
                                box.getOffsetRed(), box.getOffsetGreen(), box.getOffsetBlue(), box.getOffsetAlpha());
            m_entry_end.setPosition(box.getPosX(), box.getPosY(), 0.0f);
        } else {
            g.setColorTransform(192, 192, 192, GLYPH_ALPHA, box.getOffsetRed(), box.getOffsetGreen(),
                                box.getOffsetBlue(), box.getOffsetAlpha());
        }
        m_sprite_manager->entry(g);
    }
    // The forced end mark is turned into a space, so a finished dial is left at DIAL_POS_SPACE.
    if (hblank && m_entry_str == DIAL_POS_END_MARK) {
        m_entry_str = DIAL_POS_SPACE;
    }
}

void clNameEntryDial::arrowdraw() { m_entry_allow.draw(nsSprite::BLEND_MODE_NONE, 1.0f); }

clNameEntryFrame::clNameEntryFrame(int hframe_id)
{
    m_entry_frame.setAnime(hframe_id, ANM_FEND, 0, 121, INTERVAL);
    if (clGameIo::isLive()) {
        const clGameIo& io = clGameIo::getInstance();
        const int mode = io.getGameMode();
        if (mode >= 0 && mode < 3) {
            m_entry_frame.setImageReplace(1708, GAME_MODE_TBL[mode]);
        }
        // Image 2302 gets the same replacement whether or not game I/O is live.
        m_entry_frame.setImageReplace(2302, 1884);
        // Unison mode overrides the mode image chosen just above.
        if (io.getTwoPlayerSubMode() == SUBMODE_2P_UNISON_MODE) {
            m_entry_frame.setImageReplace(1708, 896);
        }
    } else {
        m_entry_frame.setImageReplace(2302, 1884);
    }
    for (int i = 0; i < SLOTS; ++i) {
        // Every slot starts on frame 0 of ANIME_SLOT until the entry plays slot animations on it.
        m_name_part_frame[i].setAnime(40, ANM_FEND, 0, 1, INTERVAL);
        m_name_part_frame[i].setImageReplace(98, 1);
        m_uv_frame[i] = makeGlyph();
    }
    for (int i = 0; i < 8; ++i) {
        m_entry_frame.setImageReplace(FRAME_BOXES[i], &m_dummy_frame[i]);
    }
    m_frame_end.setAnime(72, ANM_FLOOP, 0, 0, INTERVAL);
}

clNameEntryFrame::~clNameEntryFrame()
{
    for (int i = 0; i < 8; ++i) {
        m_entry_frame.setImageReplace(FRAME_BOXES[i], 0);
    }
}

void clNameEntryFrame::update()
{
    for (clSpriteAnime& a : m_name_part_frame) {
        a.update();
    }
    m_entry_frame.update();
    m_frame_end.update();
}

void clNameEntryFrame::draw() { m_entry_frame.draw(nsSprite::BLEND_MODE_NONE, 1.0f); }

void clNameEntryFrame::backdraw()
{
    for (clSpriteAnime& a : m_name_part_frame) {
        a.draw(nsSprite::BLEND_MODE_NONE, 1.0f);
    }
}

void clNameEntryFrame::enddraw(bool hblank)
{
    // The end marker shows only while the end flag is set and the member has not finished.
    if (!hblank && m_end_flag) {
        m_frame_end.draw(nsSprite::BLEND_MODE_NONE, 1.0f);
    }
}

void clNameEntryFrame::setAnimeFramePart(int hi, int hanime_id, ANM hanm, int hstart, int hsize, int hinterval)
{
    m_name_part_frame[hi].setAnime(hanime_id, hanm, hstart, hsize, hinterval);
}

void clNameEntryFrame::setAnimeFrameParam(ANM hanm, int hstart, int hsize, int hinterval)
{
    m_entry_frame.setAnimeParam(hanm, hstart, hsize, hinterval);
}

void clNameEntryFrame::setAnimeImageReplace(int himage, int hshown) { m_entry_frame.setImageReplace(himage, hshown); }

void clNameEntryFrame::setAnimeFramePartPosition(int hi, float hx, float hy)
{
    m_name_part_frame[hi].setPosition(hx, hy);
}

void clNameEntryFrame::setAnimeFrameEndPosition(float hx, float hy) { m_frame_end.setPosition(hx, hy); }

clNameEntryManager::clNameEntryManager(int hframe_id, int hdial_id, int hdial_mask_id)
    : m_entry_frame_man(std::make_unique<clNameEntryFrame>(hframe_id)),
      m_entry_dial_man(std::make_unique<clNameEntryDial>(hdial_id, hdial_mask_id))
{
}
