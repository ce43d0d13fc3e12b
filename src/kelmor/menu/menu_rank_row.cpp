/*
 * Animates and draws one row of a ranking board. Each row plays one animation (m_single) over a
 * background animation (m_back). The look's anchor images are replaced by dummy boxes whose
 * placement the animation drives, and draw puts one name glyph on each box. step advances the row
 * one frame, or three when m_rank_type is set, and moves it on the attract or after-race schedule.
 * Both schedules count m_wait, m_create and m_delete_time down to trigger the roll-in, removal and
 * flash ranges. refreshCommon sets the mark, car, place digits and plate, and setStage restarts
 * the counters for a new stage.
 */
#include "kelmor/menu/menu_rank_row.h"

#include <algorithm>

#include "kernel/graphics.h"
#include "sprite/sprite_entry.h"
#include "sprite/sprite_manager.h"

using namespace nsKelmorGameDef;

namespace {

const int INTERVAL = 10000;
const int ANIME_BACK = 46;
const int IMAGE_HIDE = 1;
const int IMAGE_PLATE = 439;
const int IMAGE_TOP_MARK = 67;
const int PLATE[4] = {1024, 227, 336, 439};
const int PLACE_DIGIT[10] = {1852, 1851, 254, 1849, 1848, 1847, 1846, 1845, 1856, 1855};
const int SMALL_CAR[6] = {2189, 1690, 441, 2298, 2114, 2113};
const int IMAGE_PLACE_TENS = 1852;
const int IMAGE_PLACE_UNITS = 1856;
const int IMAGE_SMALL_CAR = 2189;

// The name font of the first three places and of the others.
struct stFont {
    int image;
    float w, h, t;
};
const stFont FONT_TOP = {1572, 64.0f, 88.0f, 1024.0f};
const stFont FONT_LOW = {498, 52.0f, 60.0f, 512.0f};

// The top three rows sit 120 apart from -1306, and the rest 100 apart from -946. For example, rank
// 2 is at -1066, rank 3 at -946 and rank 10 at -246.
float rowY(int hrank) { return hrank < 3 ? -1306.0f + 120.0f * float(hrank) : -946.0f + 100.0f * float(hrank - 3); }

// Brake steps and adjustment of the after-race roll by entered place.
int brakeStep(int hplace) { return hplace >= 14 ? 6 : hplace >= 11 ? 7 : 8; }
// For example, place 10 gets a step of 8 and an adjustment of 4, while place 14 gets a step of 6
// and an adjustment of 0.
int brakeAdjust(int hplace)
{
    switch (hplace) {
    case 10: return 4;
    case 8: case 9: return 3;
    case 6: case 7: return 2;
    default: return 0;
    }
}

}  // namespace

const int clRankRow::DIGIT_IMAGE[10] = {1569, 1570, 1039, 121, 1577, 1579, 2081, 1583, 1547, 2071};

// m_rank_flag comes from the place (the top three use the top look), while m_rank_type holds the
// caller's hrank_flag, which picks the after-race movement in step.
clRankRow::clRankRow(const stLook& hlook, emStageId hstage_id, int hrank, bool hrank_flag)
    : m_look(hlook), m_stage_id(hstage_id), m_rank(hrank), m_rank_flag(hrank <= 2), m_rank_type(hrank_flag)
{
    const std::vector<int>& anchors = m_rank_flag ? m_look.anchors_top : m_look.anchors_low;
    // There is one dummy box per anchor. The replacements below store each box's address, so
    // m_dummy must not be resized afterwards.
    m_dummy.resize(anchors.size());
    m_back.setAnime(ANIME_BACK, ANM_FEND, 0, 220, INTERVAL);
    m_single.setAnime(m_rank_flag ? m_look.anime_top : m_look.anime_low, ANM_FEND, 0, 1, INTERVAL);
    start_();
    for (int image : m_rank_flag ? m_look.hidden_top : m_look.hidden_low) {
        m_single.setImageReplace(image, IMAGE_HIDE);
    }
    for (size_t i = 0; i < anchors.size(); ++i) {
        m_single.setImageReplace(anchors[i], &m_dummy[i]);
    }
}

// The anchors are pointed away from the boxes here, before the destructor of m_dummy runs.
clRankRow::~clRankRow()
{
    for (int anchor : m_rank_flag ? m_look.anchors_top : m_look.anchors_low) {
        m_single.setImageReplace(anchor, 0);
    }
}

// With select_again the animation is set again together with the range; otherwise only the range
// parameters change.
void clRankRow::play_(ANM hanm, int hstart, int hsize)
{
    if (m_look.select_again) {
        m_single.setAnime(m_rank_flag ? m_look.anime_top : m_look.anime_low, hanm, hstart, hsize, INTERVAL);
    } else {
        m_single.setAnimeParam(hanm, hstart, hsize, INTERVAL);
    }
}

// Counters, position and the initial range, as a new row has them.
void clRankRow::start_()
{
    m_reg_y = 0.0f;
    m_wait = 480;
    m_pos_x = 0.0f;
    m_pos_y = rowY(m_rank);
    m_single.setPosition(m_pos_x, m_pos_y);
    // Ranks from 15 up start on a 30-frame range, the others on a single frame.
    play_(ANM_FEND, 0, m_rank < 15 ? 1 : 30);
    if (m_rank == 1) {
        m_single.setImageReplace(2291, 2272);
        m_single.setImageReplace(1373, 1162);
    } else if (m_rank == 2) {
        m_single.setImageReplace(2291, 2686);
        m_single.setImageReplace(1373, 1124);
    }
    // Example, rank 4: m_delete_time 385 and m_create 260. Ranks from 15 up start m_create at -1,
    // and the rank checks in the movers keep them from rolling in.
    m_delete_time = 485 - 25 * m_rank;
    m_create = m_rank <= 14 ? 360 - 25 * m_rank : -1;
}

void clRankRow::setStage(emStageId hstage)
{
    m_stage_id = hstage;
    if (m_look.select_again) {
        m_back.setAnime(ANIME_BACK, ANM_FEND, 0, 220, INTERVAL);
    } else {
        m_back.setAnimeParam(ANM_FEND, 0, 220, INTERVAL);
    }
    start_();
}

void clRankRow::flash_()
{
    play_(ANM_FLOOP, 100, 60);
    if (m_rank_flag) {
        m_single.setImageReplace(IMAGE_TOP_MARK, m_rank == 0 ? IMAGE_TOP_MARK : IMAGE_HIDE);
    }
}

void clRankRow::step()
{
    // After-race rows advance three animation frames per step and attract rows one. The after-race
    // counters below step by 3 to match.
    for (int i = m_rank_type ? 3 : 1; i > 0; --i) {
        m_single.update();
    }
    m_back.update();
    --m_wait;
    if (m_rank_type) {
        moveAfterRace_();
    } else {
        moveAttract_();
    }
}

void clRankRow::moveAttract_()
{
    // m_pos_y grows by 4 each frame while m_wait is between 420 and 45, which is 376 frames.
    if (m_wait >= 45 && m_wait <= 420) {
        m_pos_y += 4.0f;
    }
    // Rows after the fifth play the removal range when m_delete_time reaches -60; rows up to 14
    // play the roll-in when m_create reaches -60.
    if (--m_delete_time == -60 && m_rank > 4) {
        m_delete_time = -61;
        play_(ANM_FEND, 261, 29);
    }
    if (--m_create == -60 && m_rank < 15) {
        m_create = -61;
        play_(ANM_FEND, 0, 30);
    }
    // Lit rows flash when m_create reaches -90 or when m_wait reaches 170.
    if (m_light_flag && (m_create == -90 || m_wait == 170)) {
        flash_();
    }
}

void clRankRow::moveAfterRace_()
{
    const int p = m_my_rank;
    const int r = m_rank;
    // While m_wait is 350 to 480 and the place is 15 or less, rows move by 12 - m_reg_y each
    // frame. From the frame the brake formula gives, m_reg_y rises by 1 up to 12 and the scroll
    // slows to a stop. Example, place 10: 480 + 4 - 8 * 8 = 420, so braking starts at m_wait 420
    // and m_reg_y reaches 12 at 409.
    if (m_wait >= 350 && m_wait <= 480 && p <= 15) {
        m_pos_y += 12.0f - m_reg_y;
        if (m_wait <= 480 + brakeAdjust(p) - brakeStep(p) * (18 - std::max(p, 3))) {
            m_reg_y = std::min(m_reg_y + 1.0f, 12.0f);
        }
    }
    const int create = m_create;
    m_create -= 3;
    // The counter steps by 3 and could skip over the -3 test. A value of 1 to 3 before the step is
    // forced to -3, so 7 goes to 4, then 1, then -3 instead of -2.
    if (create >= 1 && create <= 3) {
        m_create = -3;
    }
    if (r < 15 && p <= 15 && m_create == -3) {
        m_create = -4;
        // Only rows with r >= p - 3 play the roll-in; for place 10 that is rows 7 to 14.
        if (p - 2 <= r + 1) {
            play_(ANM_FEND, 0, 30);
        }
    }
    if (p <= 15) {
        const int del = m_delete_time;
        m_delete_time -= 3;
        // Removal plays only for rows with r > p + 1 and r > 4; for place 5 that is rows 7 and up.
        if (del >= 1 && del <= 3 && r > 4) {
            m_delete_time = -3;
            if (p + 2 < r + 1) {
                play_(ANM_FEND, 261, 29);
            }
        }
    } else {
        // With a place past 15 the delete counter counts down by one and no removal plays.
        --m_delete_time;
    }
    // Setting -5 makes the roll-in flash fire once. Rows from 15 up flash at m_wait 450 instead.
    if (m_light_flag && (m_create == -4 || (r >= 15 && m_wait == 450))) {
        m_create = -5;
        flash_();
    }
}

// hdigit indexes DIGIT_IMAGE and must be 0-9.
void clRankRow::showDigit(int hslot, int hdigit) { m_single.setImageReplace(hslot, DIGIT_IMAGE[hdigit]); }

void clRankRow::refreshCommon(bool hmotion_stop, int hmark_top, int hmark_low, int hcar_id, int hcar_slot_top,
                              const int (&hcar_top)[6])
{
    const int mark = m_rank_flag ? hmark_top : hmark_low;
    // With hmotion_stop the mark slot is set to image 0 instead of the mark.
    m_single.setImageReplace(m_rank_flag ? 488 : 2418, hmotion_stop ? 0 : mark);
    // A stored byte may name no player car: the slot stays empty.
    const bool car_ok = hcar_id >= 0 && hcar_id <= 5;
    if (m_rank_flag) {
        m_single.setImageReplace(hcar_slot_top, car_ok ? hcar_top[hcar_id] : IMAGE_HIDE);
    } else {
        m_single.setImageReplace(IMAGE_SMALL_CAR, car_ok ? SMALL_CAR[hcar_id] : IMAGE_HIDE);
        // The place is rank + 1; for example, rank 11 shows digits 1 and 2.
        const int place = m_rank + 1;
        m_single.setImageReplace(IMAGE_PLACE_TENS, PLACE_DIGIT[place / 10]);
        m_single.setImageReplace(IMAGE_PLACE_UNITS, PLACE_DIGIT[place % 10]);
    }
    const bool stage_ok = m_stage_id >= STAGE_ID_TOP && m_stage_id <= STAGE_ID_END;
    m_back.setImageReplace(IMAGE_PLATE, stage_ok ? PLATE[m_stage_id] : IMAGE_HIDE);
}

void clRankRow::draw(const std::string* hnames, int hcount)
{
    m_single.setPosition(m_pos_x, m_pos_y);
    m_single.draw(nsSprite::BLEND_MODE_NONE, 1.0f);
    m_back.draw(nsSprite::BLEND_MODE_NONE, 1.0f);
    clSpriteManager* sm =
        clGraphics::isLive() ? clGraphics::getInstance().getSpriteManager(clGraphics::SPRITE_PRW_0) : nullptr;
    if (sm == nullptr) {
        return;
    }
    const stFont& f = m_rank_flag ? FONT_TOP : FONT_LOW;
    const float drop = m_rank_flag ? m_look.glyph_drop_top : 0.0f;
    // The names share the boxes equally, and hcount must be at least 1. With 24 boxes and 2 names,
    // each name gets 12 boxes in order and longer names are cut.
    const int boxes = int(m_dummy.size()) / hcount;
    for (int n = 0; n < hcount; ++n) {
        const std::string& s = hnames[n];
        for (int i = 0; i < int(s.size()) && i < boxes; ++i) {
            const unsigned char c = static_cast<unsigned char>(s[size_t(i)]);
            // The font holds 0x20 to 0x5F; a stored byte outside reads as a space.
            const int g = c >= 0x20 && c <= 0x5F ? c - 0x20 : 0;
            // The font is a 16-column grid. For example, 'A' (0x41) is index 33, at column 1 and
            // row 2; with the top font, u runs from 64/1024 to 128/1024 and v from 176/1024 to
            // 264/1024.
            const float col = float(g % 16), row = float(g / 16);
            const float l = col * f.w / 1024.0f, r = (col + 1.0f) * f.w / 1024.0f;
            const float t = row * f.h / f.t, b = (row + 1.0f) * f.h / f.t;
            const clPoint2f uv[4] = {{l, t}, {r, t}, {r, b}, {l, b}};
            const clSpriteAnimeDummyBox& box = m_dummy[size_t(n * boxes + i)];
            clSpriteEntry e(f.image, true);
            e.setUV(uv);
            e.setScale(f.w / 1024.0f, f.h / f.t);
            e.setPosition(box.getPosX(), box.getPosY() + drop, 0.0f);
            e.setCenter(0.0f, 0.0f);
            // The box's colour factors and offsets are scaled by 1/256 for the sprite entry.
            e.setModulateColor(float(box.getFactorRed()) / 256.0f, float(box.getFactorGreen()) / 256.0f,
                               float(box.getFactorBlue()) / 256.0f, float(box.getFactorAlpha()) / 256.0f);
            e.setOffsetColor(float(box.getOffsetRed()) / 256.0f, float(box.getOffsetGreen()) / 256.0f,
                             float(box.getOffsetBlue()) / 256.0f, float(box.getOffsetAlpha()) / 256.0f);
            e.setBlendMode(nsSprite::BLEND_MODE_NONE);
            sm->entry(e);
        }
    }
}

clRankRow::stState clRankRow::state() const
{
    // Returns a snapshot of the counters, the position and the animation frame for reading from
    // outside.
    return {m_pos_y, m_reg_y, m_wait, m_create, m_delete_time, m_single.getFrame(), m_single.getAnm()};
}
