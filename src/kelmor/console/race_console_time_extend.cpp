/*
 * Shows the time added at a check point or lap on one animation. start_ begins the chosen range
 * and sets the fixed placeholders only when nothing is running, then writes the two added-time
 * digits in two digit styles. setExtendLapPoint also writes six lap-time digits. update clears the
 * running flag when the animation reports isBound, so the next call restarts the range.
 */
#include "kelmor/console/race_console_time_extend.h"

#include <algorithm>

#include "kelmor/console/console_util.h"

namespace {
const int ANIME_ID = 93;
}

const int clRaceConsoleTimeExtend::NumberTbl_uv[10] = {132, 99, 58, 113, 254, 259, 258, 186, 149, 197};
const int clRaceConsoleTimeExtend::NumberTbl2_uv[10] = {222, 223, 224, 225, 226, 227, 228, 229, 119, 2};
const int clRaceConsoleTimeExtend::NumberTbl3_uv[10] = {242, 141, 90, 106, 56, 76, 21, 40, 287, 4};

clRaceConsoleTimeExtend::clRaceConsoleTimeExtend(clSpriteManager* hsprite_manager)
    : m_anim_obj(new clConsoleAnimObj(hsprite_manager, ANIME_ID, ANM_ERASE))
{
    m_anim_obj->setPosition(0.0f, 0.0f);
}

clRaceConsoleTimeExtend::~clRaceConsoleTimeExtend() {}

void clRaceConsoleTimeExtend::setTotalLap(int n)
{
    // Held to one digit, 0 to 9.
    m_lap_total = std::min(std::max(n, 0), 9);
}

void clRaceConsoleTimeExtend::start_(nsConsoleAnime::emRange hrange, int n)
{
    // A call while the banner is still running only rewrites the digits without restarting the
    // range, so a quick second extend changes the number in place.
    if (!is_animetion) {
        const nsConsoleAnime::stRange& r = nsConsoleAnime::l_range[hrange];
        m_anim_obj->setAnim(ANIME_ID, r.m_first, r.m_end, r.m_mode);
        m_anim_obj->replaceUV(2593, 43);
        m_anim_obj->replaceUV(511, 27);
        m_anim_obj->replaceUV(1748, 135);
        m_anim_obj->replaceUV(1070, 48);
        m_anim_obj->replaceUV(2105, 201);
        is_animetion = true;
    }
    // Two digits: the added time is held to 0..99.
    n = std::min(std::max(n, 0), 99);
    // Example: n = 37 takes index 3 for the tens and index 7 for the ones, in both tables.
    m_anim_obj->replaceUV(1598, NumberTbl_uv[n / 10]);
    m_anim_obj->replaceUV(2026, NumberTbl_uv[n % 10]);
    m_anim_obj->replaceUV(1735, NumberTbl2_uv[n / 10]);
    m_anim_obj->replaceUV(2409, NumberTbl2_uv[n % 10]);
}

void clRaceConsoleTimeExtend::setExtendCheckPoint(int n)
{
    start_(nsConsoleAnime::RANGE_EXTEND_CHECK, n);
}

void clRaceConsoleTimeExtend::setExtendLapPoint(int n, float lap_time)
{
    start_(nsConsoleAnime::RANGE_EXTEND_LAP, n);
    // One minute digit: the lap time is held to 9:59.999.
    int d[6];
    ConsoleTimeDigits(lap_time, 599999, d);
    // Each of the six digits indexes NumberTbl3_uv, so each must be 0 to 9.
    m_anim_obj->replaceUV(2634, NumberTbl3_uv[d[0]]);
    m_anim_obj->replaceUV(2125, NumberTbl3_uv[d[1]]);
    m_anim_obj->replaceUV(2631, NumberTbl3_uv[d[2]]);
    m_anim_obj->replaceUV(2630, NumberTbl3_uv[d[3]]);
    m_anim_obj->replaceUV(2629, NumberTbl3_uv[d[4]]);
    m_anim_obj->replaceUV(2628, NumberTbl3_uv[d[5]]);
}

void clRaceConsoleTimeExtend::update()
{
    m_anim_obj->update();
    if (m_anim_obj->isBound()) {
        is_animetion = false;
    }
}

void clRaceConsoleTimeExtend::draw() const
{
    m_anim_obj->draw(1.0f);
}
