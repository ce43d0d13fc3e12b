/*
 * Drives the position HUD through a single clConsoleAnimObj whose image slots are retargeted with
 * replace. setTotalCarPosition plays the start animation and writes the total. update latches the
 * end of that animation, and only after that does setCarPosition react. Each change of position
 * picks a rise or fall animation by the digit counts of the old and new values and fills the old
 * and new digits into that animation's slots. The tables map digits 0..9 to images, and Chinese
 * language mode swaps the suffix set.
 */
#include "kelmor/console/race_console_position.h"

#include <algorithm>

#include "kelmor/console/console_util.h"
#include "base/game_def-kelmor.h"

const int clRaceConsolePosition::numTbl_Small[10] = {2088, 2622, 1605, 105, 2685, 818, 1821, 1899, 2679, 1771};
const int clRaceConsolePosition::numTbl_Small_Add[10] = {1104, 2067, 530, 14, 1395, 911, 1119, 1630, 677, 2431};
const int clRaceConsolePosition::numTbl_Large[10] = {1390, 1390, 1626, 390, 2722, 315, 669, 2120, 928, 58};
const int clRaceConsolePosition::numTbl_Large_Add[10] = {986, 986, 662, 438, 1584, 1250, 2415, 404, 2421, 2583};
const int clRaceConsolePosition::numeralSprite[10] = {1152, 1274, 1468, 1559, 1152, 1152, 1152, 1152, 1152, 1152};
const int clRaceConsolePosition::numeralSprite_Add[10] = {113, 456, 489, 1769, 113, 113, 113, 113, 113, 113};
const int clRaceConsolePosition::numeralSprite_CN_dai[10] = {2390, 701, 326, 748, 2390, 2390, 2390, 2390, 2390, 2390};

clRaceConsolePosition::clRaceConsolePosition(clSpriteManager* hsprite_manager)
    : m_anim_obj(new clConsoleAnimObj(hsprite_manager, 98, ANM_FEND)),
      m_bChina(ConsoleLanguage() == nsKelmorGameDef::LANGUAGE_MODE_CN)
{
    m_anim_obj->setPosition(0.0f, 0.0f);
    loadAll_(true);
}

clRaceConsolePosition::~clRaceConsolePosition()
{
    loadAll_(false);
}

void clRaceConsolePosition::loadAll_(bool hload)
{
    auto each = [hload](const int* t, int n) {
        for (int i = 0; i < n; ++i) {
            if (hload) {
                ConsoleImageLoad(t[i]);
            } else {
                ConsoleImageFree(t[i]);
            }
        }
    };
    each(numTbl_Large, 10);
    each(numTbl_Large_Add, 10);
    each(numTbl_Small, 10);
    each(numTbl_Small_Add, 10);
    each(numeralSprite, 10);
    each(numeralSprite_Add, 10);
    if (m_bChina) {
        const int extra[2] = {2116, 113};
        each(numeralSprite_CN_dai, 10);
        each(extra, 2);
    }
}

void clRaceConsolePosition::suffix_(int hdigit)
{
    // Only digits 1..3 have suffix images. Every other digit maps back to the slot's own image.
    slot_(1152, numeralSprite[hdigit]);
    if (m_bChina) {
        slot_(2390, numeralSprite_CN_dai[hdigit]);
    } else {
        slot_(113, numeralSprite_Add[hdigit]);
    }
}

void clRaceConsolePosition::largeChange_(int hold, int hnew)
{
    // The old value's images go into one pair of large slots and the new value's into the other,
    // so the animation can show both.
    slot_(58, numTbl_Large[hold]);
    slot_(2583, numTbl_Large_Add[hold]);
    slot_(928, numTbl_Large[hnew]);
    slot_(2421, numTbl_Large_Add[hnew]);
    suffix_(hnew);
}

void clRaceConsolePosition::small_(int hslot, int hslot_add, int hdigit)
{
    slot_(hslot, numTbl_Small[hdigit]);
    slot_(hslot_add, numTbl_Small_Add[hdigit]);
}

void clRaceConsolePosition::keepSuffix_()
{
    // A slot written with its own id shows its own image again.
    slot_(1152, 1152);
    slot_(m_bChina ? 2390 : 113, m_bChina ? 2390 : 113);
}

void clRaceConsolePosition::setTotalCarPosition(int n)
{
    // Clamped to 0..99 so t and o stay single digits. The current position starts at the total,
    // last place. Example: 12 gives t 1 and o 2.
    const int a = std::min(std::max(n, 0), 99);
    m_total_position = m_now_position = a;
    const int t = a / 10, o = a % 10;
    if (n > 9) {
        m_anim_obj->play(nsConsoleAnime::RANGE_POS_START_2DIG);
        slot_(1605, numTbl_Small[t]);
        slot_(2088, numTbl_Small[o]);
        slot_(2622, numTbl_Small[t]);
        slot_(2679, numTbl_Small[o]);
    } else {
        m_anim_obj->play(nsConsoleAnime::RANGE_POS_START_1DIG);
        slot_(1605, numTbl_Small[o]);
        slot_(2088, 1);
        slot_(58, numTbl_Large[o]);
        slot_(1152, numeralSprite[o]);
    }
    // Lets update start latching m_start_anim_end.
    m_start_flag = true;
}

void clRaceConsolePosition::update()
{
    if (m_start_flag) {
        // Latched only after the start animation has been played. setCarPosition ignores every
        // change until this is true.
        m_start_anim_end = m_anim_obj->isBound();
    }
    // When the rise-to-first animation ends, the highlight loop starts once. Clearing m_top_flag
    // keeps it from restarting every frame.
    if (m_top_flag && m_anim_obj->isBound()) {
        m_anim_obj->play(nsConsoleAnime::RANGE_POS_FIRST_LOOP);
        m_top_flag = false;
    }
    m_anim_obj->update();
}

void clRaceConsolePosition::draw()
{
    m_anim_obj->draw(1.0f);
}

void clRaceConsolePosition::setCarPosition(int p)
{
    if (!m_start_anim_end) {
        return;
    }
    // Positions below 0 are taken as 0: no digit index may go negative.
    p = std::max(p, 0);
    const int O = m_now_position, T = m_total_position;
    // S is the value shown, capped at the total, while p itself is still stored. Example: total 8,
    // O 5, p 3 gives S 3; both values have one digit, so RISE_1DIG rolls 5 to 3.
    const int S = std::min(p, T);
    const int ST = (S / 10) % 10, SO = S % 10;
    const int OT = (O / 10) % 10, OO = O % 10;
    // An unchanged position plays nothing and leaves every slot as it is.
    if (p == O) {
        m_now_position = p;
        return;
    }
    if (p < O) {
        // On reaching first, only the old value's large slots and suffix are filled.
        if (S == 1) {
            m_anim_obj->play(nsConsoleAnime::RANGE_POS_RISE_FIRST);
            slot_(58, numTbl_Large[OO]);
            slot_(2583, numTbl_Large_Add[OO]);
            suffix_(OO);
            m_top_flag = true;
        } else if (O <= 9) {
            m_anim_obj->play(nsConsoleAnime::RANGE_POS_RISE_1DIG);
            largeChange_(OO, SO);
        } else if (S <= 9) {
            m_anim_obj->play(nsConsoleAnime::RANGE_POS_RISE_2TO1);
            small_(2622, 2067, OT);
            small_(2679, 677, OO);
            slot_(58, numTbl_Large[SO]);
            slot_(2583, numTbl_Large_Add[SO]);
            suffix_(SO);
        } else {
            m_anim_obj->play(nsConsoleAnime::RANGE_POS_RISE_2DIG);
            small_(2622, 2067, OT);
            small_(2679, 677, OO);
            small_(2622, 2067, ST);
            small_(1771, 2431, SO);
            // Two-digit views have no suffix, so the suffix slots are reset to their own images.
            keepSuffix_();
        }
    } else {
        if (S <= 9) {
            m_anim_obj->play(nsConsoleAnime::RANGE_POS_FALL_1DIG);
            largeChange_(OO, SO);
        } else if (O <= 9) {
            m_anim_obj->play(nsConsoleAnime::RANGE_POS_FALL_1TO2);
            slot_(58, numTbl_Large[OO]);
            slot_(2583, numTbl_Large_Add[OO]);
            small_(2622, 2067, ST);
            small_(2679, 677, SO);
            keepSuffix_();
        } else {
            m_anim_obj->play(nsConsoleAnime::RANGE_POS_FALL_2DIG);
            small_(2622, 2067, OT);
            small_(1771, 2431, OO);
            small_(2622, 2067, ST);
            small_(2679, 677, SO);
            keepSuffix_();
        }
    }
    // The total is rewritten on every change: tens in 1605 and units in 2088, or just the units in
    // 1605 when the total is below 10.
    if (T > 9) {
        slot_(1605, numTbl_Small[(T / 10) % 10]);
        slot_(2088, numTbl_Small[T % 10]);
    } else {
        slot_(1605, numTbl_Small[T % 10]);
        slot_(2088, 1);
    }
    m_now_position = p;
}
