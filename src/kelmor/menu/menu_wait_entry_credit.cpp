/*
 * Shows the credit prompt as three parts per request: intro, repeat and out, in PART_DATA rows
 * state*3 to state*3+2. When idle, update() starts the requested intro. It then repeats while the
 * request holds, otherwise plays the out part and goes idle, so a changed request waits for the
 * current one to finish.
 */
#include "kelmor/menu/menu_wait_entry_credit.h"

#include "kelmor/records/game_backup.h"
#include "kelmor/menu/menu_util.h"
#include "sprite/sprite_id.h"

namespace {

using namespace nsSpriteId;

const stAnimData PART_DATA[9] = {
    {ANM_FEND, 21, 19},  {ANM_FEND, 41, 29},  {ANM_FEND, 101, 19}, {ANM_FEND, 301, 19}, {ANM_FEND, 321, 19},
    {ANM_FEND, 381, 19}, {ANM_FEND, 441, 19}, {ANM_FEND, 461, 29}, {ANM_FEND, 521, 19},
};

// The credit digits 0 to 9.
const int SPR_ID_CREDIT[10] = {
    IMAGE_ID_SEL_WAIT_CREDIT_0, IMAGE_ID_SEL_WAIT_CREDIT_1, IMAGE_ID_SEL_WAIT_CREDIT_2, IMAGE_ID_SEL_WAIT_CREDIT_3,
    IMAGE_ID_SEL_WAIT_CREDIT_4, IMAGE_ID_SEL_WAIT_CREDIT_5, IMAGE_ID_SEL_WAIT_CREDIT_6, IMAGE_ID_SEL_WAIT_CREDIT_7,
    IMAGE_ID_SEL_WAIT_CREDIT_8, IMAGE_ID_SEL_WAIT_CREDIT_9,
};

}  // namespace

clMenuWaitEntryCredit::clMenuWaitEntryCredit(int hneed_credit, clSpriteManager* hmng, bool hcontinue)
    : _bContinue(hcontinue), m_sprite_manager(hmng)
{
    // A null manager puts the animation on the menu core's main layer, and draw() then goes
    // through the core.
    m_anim = std::make_unique<clSpriteAnime>(hmng != nullptr ? hmng : menuMainLayer());
    if (clBackup::isLive() && clBackup::getInstance().getGameIo().m_language_mode == nsKelmorGameDef::LANGUAGE_MODE_US) {
        m_anim->setPosition(0.0f, -24.0f);
    }
    setNeedCredit(hneed_credit);
}

void clMenuWaitEntryCredit::setNeedCredit(int hn)
{
    // Negatives count as 0, and below 10 the tens digit is hidden. From 100 up only the last two
    // digits show, so 123 shows 23.
    const int n = hn < 0 ? 0 : hn;
    m_need_credit = n;
    m_anim->setImageReplace(IMAGE_ID_SEL_WAIT_CREDIT_0, SPR_ID_CREDIT[n % 10]);
    // The tens placeholder is the picture of an 8.
    m_anim->setImageReplace(IMAGE_ID_SEL_WAIT_CREDIT_8, n > 9 ? SPR_ID_CREDIT[(n / 10) % 10] : IMAGE_ID_HIDE);
    if (_bContinue) {
        m_anim->setImageReplace(IMAGE_ID_SEL_WAIT_CREDIT_CREDIT, IMAGE_ID_SEL_WAIT_CREDIT_CONTINUE_CUS);
    }
}

void clMenuWaitEntryCredit::startPart(int hpart)
{
    m_anim_st = hpart;
    // hpart must be 0 to 8.
    startAnimRow(*m_anim, ANIME_ID_SEL_WAIT_CREDIT, PART_DATA[hpart]);
}

void clMenuWaitEntryCredit::update()
{
    const int r = m_state;
    const int p = m_anim_st;
    if (p == -1) {
        if (r == ST_NONE) {
            return;
        }
        startPart(r * 3);
    } else if (m_anim->isBound()) {
        if (p == 2 || p == 5 || p == 8) {
            // An out part leaves the widget idle; the next update starts whatever request is set
            // by then, or nothing for ST_NONE.
            m_anim_st = -1;
            return;
        }
        // Repeat while the request holds, else play the part out.
        const int group = p / 3;
        // Example: part 1 of ST_INS_COIN is on show and the request is now ST_PRESS_START. Part 1
        // ends, part 2 plays out, the widget idles, then part 6 starts.
        startPart(group * 3 + (r == group ? 1 : 2));
    }
    m_anim->update();
}

void clMenuWaitEntryCredit::draw()
{
    if (m_anim_st == -1) {
        return;
    }
    // A widget given its own manager draws straight into it, without the core's begin, end and
    // flush.
    if (m_sprite_manager != nullptr) {
        m_anim->draw(nsSprite::BLEND_MODE_NONE, 1.0f);
        return;
    }
    drawThroughMenuCore(*m_anim);
}

void clMenuWaitEntryCredit::loadSprite() { loadAnimeSprites(ANIME_ID_SEL_WAIT_CREDIT); }

void clMenuWaitEntryCredit::freeSprite() { freeAnimeSprites(ANIME_ID_SEL_WAIT_CREDIT); }
