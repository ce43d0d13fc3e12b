/*
 * Builds a player panel from three copies of one looping animation, each showing a different
 * subset of its images. Layer 0 holds the shape in the cabinet colour, layer 1 the colour overlay,
 * and layer 2 the texts: player number, own-panel marks, entry or rematch text, wins and the
 * playing mark. The constructor does all image replacement once. setState restarts every layer on
 * the range for the new state, update advances the state and the layers, and placeLayers copies
 * the box's position, scale and colour onto all three before either subclass draws them. The wait
 * entry part draws through the menu core, the continue part through m_spr_mng.
 */
#include "kelmor/menu/menu_player_panel.h"

#include <cstdio>

#include "kelmor/menu/menu_core.h"
#include "kelmor/menu/menu_util.h"
#include "kelmor/race/game_io.h"
#include "sprite/sprite_id.h"
#include "sprite/sprite_manager.h"

namespace {

using namespace nsSpriteId;

// Playback for each state, indexed by emState from ST_IN to ST_ENTRY_LOOP. ST_OUT's index 5 is
// outside the table, and setState never reads it.
const stAnimData ANIM_DATA[5] = {
    {ANM_FEND, 1, 39}, {ANM_FLOOP, 41, 59}, {ANM_FLOOP, 41, 59}, {ANM_FEND, 101, 29}, {ANM_FLOOP, 131, 59},
};

// Player-number text by player number 0-3.
const int REPLACE_NB_TO[4] = {IMAGE_ID_SEL_WAIT_1P_CUS, IMAGE_ID_SEL_WAIT_2P_CUS, IMAGE_ID_SEL_WAIT_3P_CUS,
                              IMAGE_ID_SEL_WAIT_4P_CUS};
// Shape and overlay images by cabinet colour, which is checked to be 0-3 before it is used as an
// index.
const int REPLACE_COL_TO[4] = {IMAGE_ID_SEL_WAIT_1P_SHAPE, IMAGE_ID_SEL_WAIT_2P_SHAPE, IMAGE_ID_SEL_WAIT_3P_SHAPE,
                               IMAGE_ID_SEL_WAIT_4P_SHAPE};
const int REPLACE_COL_ADD_TO[4] = {IMAGE_ID_SEL_WAIT_1P_SHAPE_ADD, IMAGE_ID_SEL_WAIT_2P_SHAPE_ADD,
                                   IMAGE_ID_SEL_WAIT_3P_SHAPE_ADD, IMAGE_ID_SEL_WAIT_4P_SHAPE_ADD};
// Digit images for the wins count, indexed by the digit's value 0-9.
const int REPLACE_WINS_NUMBER[10] = {
    IMAGE_ID_SEL_CONTINUE_WIN_0_CUS, IMAGE_ID_SEL_CONTINUE_WIN_1_CUS, IMAGE_ID_SEL_CONTINUE_WIN_2_CUS,
    IMAGE_ID_SEL_CONTINUE_WIN_3_CUS, IMAGE_ID_SEL_CONTINUE_WIN_4_CUS, IMAGE_ID_SEL_CONTINUE_WIN_5_CUS,
    IMAGE_ID_SEL_CONTINUE_WIN_6_CUS, IMAGE_ID_SEL_CONTINUE_WIN_7_CUS, IMAGE_ID_SEL_CONTINUE_WIN_8_CUS,
    IMAGE_ID_SEL_CONTINUE_WIN_9_CUS};

void hide(clSpriteAnime& ha, std::initializer_list<int> himages)
{
    for (int image : himages) {
        ha.setImageReplace(image, IMAGE_ID_HIDE);
    }
}

// Text images that are hidden on the panel of an inactive player.
const int kOwnPanel[] = {IMAGE_ID_SEL_WAIT_GLAY_YOU, IMAGE_ID_SEL_WAIT_YOU_CUS, IMAGE_ID_SEL_WAIT_YOU_W1_CUS,
                         IMAGE_ID_SEL_WAIT_YOU_W2_CUS, IMAGE_ID_SEL_WAIT_YOU_W3_CUS};

}  // namespace

clMenuPlayerPanel::clMenuPlayerPanel(emNumber hnumber, bool hactive, int hwins, clSpriteManager* hmng)
    : m_spr_mng(hmng), m_number(hnumber), m_active(hactive)
{
    // A continue panel without a manager gets one of its own. m_own_mng keeps that manager alive
    // for as long as the panel lives.
    if (hwins >= 0 && m_spr_mng == nullptr) {
        m_own_mng = std::make_unique<clSpriteManager>(100);
        m_spr_mng = m_own_mng.get();
    }
    // An out-of-range number would index the four-entry tables below, so it falls back to the
    // first player.
    if (m_number < NUM_1 || m_number > NUM_4) {
        std::fprintf(stderr, "menu panel: player %d refused (players 0-3); the first player's panel\n",
                     static_cast<int>(m_number));
        m_number = NUM_1;
    }
    const bool cont = hwins >= 0;
    // All three layers play the same animation. The hide calls below leave shapes on layer 0, the
    // colour overlay on layer 1 and the texts on layer 2.
    for (int i = 0; i < 3; ++i) {
        m_anim[i] = std::make_unique<clSpriteAnime>(m_spr_mng);
        m_anim[i]->setAnime(ANIME_ID_SEL_WAIT_P_CUS, ANM_FLOOP, 0, 0, 10000);
    }
    for (int i : {1, 2}) {
        hide(*m_anim[i], {IMAGE_ID_SEL_WAIT_1P_SHAPE, IMAGE_ID_SEL_WAIT_GLAY_W_1, IMAGE_ID_SEL_WAIT_GLAY_W_2,
                          IMAGE_ID_SEL_WAIT_GLAY_W_3});
    }
    for (int i : {0, 2}) {
        hide(*m_anim[i], {IMAGE_ID_SEL_WAIT_1P_SHAPE_ADD});
    }
    for (int i : {0, 1}) {
        hide(*m_anim[i], {IMAGE_ID_SEL_WAIT_2P_CUS, IMAGE_ID_SEL_WAIT_GLAY_YOU, IMAGE_ID_SEL_WAIT_YOU_CUS,
                          IMAGE_ID_SEL_WAIT_YOU_W1_CUS, IMAGE_ID_SEL_WAIT_YOU_W2_CUS, IMAGE_ID_SEL_WAIT_YOU_W3_CUS,
                          IMAGE_ID_SEL_WAIT_ENTRY});
    }
    for (auto& a : m_anim) {
        // These images are hidden on every layer; the code below may show them again on layer 2
        // only.
        hide(*a, {IMAGE_ID_SEL_WAIT_2P_SHAPE, IMAGE_ID_SEL_WAIT_2P_NAME, IMAGE_ID_SEL_WAIT_PLAY,
                  IMAGE_ID_SEL_CONTINUE_WIN_0_CUS, IMAGE_ID_SEL_CONTINUE_WIN_8_CUS, IMAGE_ID_SEL_CONTINUE_WIN});
    }
    clSpriteAnime& text = *m_anim[2];
    if (!m_active) {
        for (int image : kOwnPanel) {
            text.setImageReplace(image, IMAGE_ID_HIDE);
        }
    }
    text.setImageReplace(IMAGE_ID_SEL_WAIT_2P_CUS, REPLACE_NB_TO[m_number]);
    if (cont) {
        text.setImageReplace(IMAGE_ID_SEL_WAIT_ENTRY, IMAGE_ID_SEL_WAIT_REMATCH);
        // Wins are capped at 99 and shown in two digit slots. For example, 42 puts 4 in the WIN_8
        // slot and 2 in the WIN_0 slot, and 7 hides the tens slot. With 0 wins, both digits and
        // the wins label stay hidden.
        const int w = hwins > 99 ? 99 : hwins;
        if (w > 0) {
            text.setImageReplace(IMAGE_ID_SEL_CONTINUE_WIN_8_CUS,
                                 w > 9 ? REPLACE_WINS_NUMBER[(w / 10) % 10] : IMAGE_ID_HIDE);
            text.setImageReplace(IMAGE_ID_SEL_CONTINUE_WIN_0_CUS, REPLACE_WINS_NUMBER[w % 10]);
            // Replacing the label with itself undoes the hide applied to all layers above.
            text.setImageReplace(IMAGE_ID_SEL_CONTINUE_WIN, IMAGE_ID_SEL_CONTINUE_WIN);
        }
    }
    // The cabinet colour comes from the game I/O when it is live, otherwise from the player
    // number. An out-of-range colour falls back to the player number, which is already 0-3 by now.
    int colour = clGameIo::isLive()
                     ? static_cast<int>(clGameIo::getInstance().getCabinetColor(
                           static_cast<nsKelmorGameDef::emPlayerId>(m_number)))
                     : static_cast<int>(m_number);
    if (colour < 0 || colour > 3) {
        std::fprintf(stderr, "menu panel: cabinet colour %d of player %d refused (colours 0-3); the player's own\n",
                     colour, static_cast<int>(m_number));
        colour = m_number;
    }
    m_anim[0]->setImageReplace(IMAGE_ID_SEL_WAIT_1P_SHAPE, REPLACE_COL_TO[colour]);
    m_anim[1]->setImageReplace(IMAGE_ID_SEL_WAIT_1P_SHAPE_ADD, REPLACE_COL_ADD_TO[colour]);
}

clMenuPlayerPanel::~clMenuPlayerPanel() {}

void clMenuPlayerPanel::setState(emState hs)
{
    m_state = hs;
    // ST_NONE stops drawing and updating and leaves the layers untouched.
    if (hs == ST_NONE) {
        return;
    }
    // ST_OUT keeps the current ranges playing. The playing mark shows only in ST_PLAYING and is
    // hidden for every other state, ST_OUT included.
    if (hs != ST_OUT) {
        for (auto& a : m_anim) {
            startAnimRow(*a, ANIME_ID_SEL_WAIT_P_CUS, ANIM_DATA[hs]);
        }
    }
    m_anim[2]->setImageReplace(IMAGE_ID_SEL_WAIT_PLAY, hs == ST_PLAYING ? IMAGE_ID_SEL_WAIT_PLAY : IMAGE_ID_HIDE);
}

void clMenuPlayerPanel::update()
{
    switch (m_state) {
    case ST_NONE:
        return;
    case ST_IN:
    case ST_ENTRY:
        // The one-shot in and entry ranges move on to their loops once layer 0 reaches its bound.
        // Layer 0 stands in for all three layers because they were started together.
        if (m_anim[0]->isBound()) {
            setState(m_state == ST_IN ? ST_LOOP : ST_ENTRY_LOOP);
        } else {
            m_count = 0.0f;
        }
        break;
    case ST_OUT:
        // Gone ten updates after it was sent out.
        m_count += 0.1f;
        if (m_count >= 1.0f) {
            m_count = 1.0f;
            m_state = ST_NONE;
        }
        break;
    default:
        m_count = 0.0f;
        break;
    }
    for (auto& a : m_anim) {
        a->update();
    }
}

// A panel in ST_NONE counts as bound even though its layers are not checked.
bool clMenuPlayerPanel::isBound() const { return m_state == ST_NONE || m_anim[0]->isBound(); }

// Runs just before drawing, so every layer takes the box's current position, scale and colour
// transform.
void clMenuPlayerPanel::placeLayers()
{
    for (auto& a : m_anim) {
        a->setPosition(getPosX(), getPosY());
        a->setScale(getScaleX(), getScaleY());
        a->setColorTransform(getFactorRed(), getFactorGreen(), getFactorBlue(), getFactorAlpha(), getOffsetRed(),
                             getOffsetGreen(), getOffsetBlue(), getOffsetAlpha());
    }
}

void clMenuPlayerPanel::loadSprite() { loadAnimeSprites(ANIME_ID_SEL_WAIT_P_CUS); }

void clMenuPlayerPanel::freeSprite() { freeAnimeSprites(ANIME_ID_SEL_WAIT_P_CUS); }

// Passing -1 for wins selects the wait entry texts, and this panel draws on the menu core's main
// layer.
clMenuWaitEntryPart::clMenuWaitEntryPart(emNumber hnumber, bool hactive)
    : clMenuPlayerPanel(hnumber, hactive, -1, menuMainLayer())
{
}

void clMenuWaitEntryPart::draw()
{
    // Nothing is drawn without the menu core. The three layers are batched between beginSprite and
    // endSprite and drawn together.
    if (m_state == ST_NONE || !clMenuCore::isLive()) {
        return;
    }
    placeLayers();
    clMenuCore& core = clMenuCore::getInstance();
    core.beginSprite();
    for (auto& a : m_anim) {
        a->draw(nsSprite::BLEND_MODE_NONE, 1.0f);
    }
    core.endSprite();
    core.drawSprite(false, false);
}

// Negative wins are raised to 0, so this panel always takes the continue path with the rematch
// text and shows no wins.
clMenuContinuePart::clMenuContinuePart(emNumber hnumber, int hwins, bool hactive, clSpriteManager* hmng)
    : clMenuPlayerPanel(hnumber, hactive, hwins < 0 ? 0 : hwins, hmng)
{
}

void clMenuContinuePart::draw()
{
    if (m_state == ST_NONE) {
        return;
    }
    placeLayers();
    // m_spr_mng is either hmng or the manager the panel owns, and it is never null here.
    m_spr_mng->begin();
    for (auto& a : m_anim) {
        a->draw(nsSprite::BLEND_MODE_NONE, 1.0f);
    }
    m_spr_mng->end();
    m_spr_mng->draw();
}
