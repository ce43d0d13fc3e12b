/*
 * Drives the remaining-time display through one animation object, moving among the three-digit,
 * two-digit and last-ten-seconds looks as the time falls. setTime takes the remaining seconds,
 * picks the look from the clamped whole seconds, restarts the range only when the look changes or
 * the red line is left, and writes the digit UVs. The constructor and restart_ both go through
 * applySet_, which writes either the start-up or the full column of l_replace.
 */
#include "kelmor/console/race_console_time.h"

#include "kelmor/console/console_util.h"
#include "kelmor/sound/race_sound.h"

const clRaceConsoleTime::stReplace clRaceConsoleTime::l_replace[14] = {
    {516, 230, 230},  {1722, 105, 105}, {927, 154, 154}, {898, 97, 97},    {1721, 131, 131},
    {546, 7, 7},      {1724, 1, 210},   {544, 1, 152},   {1482, 140, 140}, {1245, 60, 60},
    {1055, 195, 195}, {817, 276, 276},  {1164, 238, 238}, {224, -1, 194},
};

const int clRaceConsoleTime::timeTbl_Sec_uv[10] = {211, 210, 131, 105, 207, 206, 209, 208, 71, 130};

clRaceConsoleTime::clRaceConsoleTime(clSpriteManager* hsprite_manager)
    : m_anim_obj(new clConsoleAnimObj(hsprite_manager, 206, ANM_FEND))
{
    m_anim_obj->setPosition(0.0f, 0.0f);
    m_anim_obj->play(nsConsoleAnime::RANGE_TIME_OPEN);
    applySet_(false);
}

clRaceConsoleTime::~clRaceConsoleTime() {}

void clRaceConsoleTime::applySet_(bool hfull)
{
    for (const stReplace& r : l_replace) {
        // -1 leaves that placeholder as it is; only the last entry has it, in the start-up column.
        int uv = hfull ? r.m_full : r.m_at_construction;
        if (uv >= 0) {
            m_anim_obj->replaceUV(r.m_image, uv);
        }
    }
}

void clRaceConsoleTime::restart_(nsConsoleAnime::emRange hrange)
{
    m_anim_obj->play(hrange);
    applySet_(true);
}

void clRaceConsoleTime::update()
{
    if (!m_first_anim_end_flag) {
        // Latches true once the opening animation reports isBound and is never reset; until then a
        // change of look does not restart the range.
        m_first_anim_end_flag = m_anim_obj->isBound();
    }
    m_anim_obj->update();
}

void clRaceConsoleTime::draw()
{
    m_anim_obj->draw(1.0f);
}

void clRaceConsoleTime::setTime(float seconds)
{
    const int t = ConsoleSaturate(seconds, 0, 999);
    if (t >= 100) {
        // Restart when leaving the red line outside loss time, or when the look was not already
        // three-digit after the opening has ended.
        if ((m_is_red_line && !m_is_loss_time) || (m_now_state != TFT_IDLE_3DIG && m_first_anim_end_flag)) {
            restart_(nsConsoleAnime::RANGE_TIME_3DIG);
        }
        // Example: t = 125 takes entries 1, 2 and 5 of timeTbl_Sec_uv for the three slots.
        m_anim_obj->replaceUV(SLOT_HUNDREDS, timeTbl_Sec_uv[t / 100]);
        m_anim_obj->replaceUV(SLOT_TENS, timeTbl_Sec_uv[(t / 10) % 10]);
        m_anim_obj->replaceUV(SLOT_ONES, timeTbl_Sec_uv[t % 10]);
        m_is_red_line = false;
        m_now_state = TFT_IDLE_3DIG;
    } else if (t >= 10) {
        if ((m_is_red_line && !m_is_loss_time) || (m_now_state != TFT_IDLE_2DIG && m_first_anim_end_flag)) {
            restart_(nsConsoleAnime::RANGE_TIME_2DIG);
        }
        m_anim_obj->replace(SLOT_HUNDREDS, 1);
        m_anim_obj->replaceUV(SLOT_TENS, timeTbl_Sec_uv[t / 10]);
        m_anim_obj->replaceUV(SLOT_ONES, timeTbl_Sec_uv[t % 10]);
        m_is_red_line = false;
        m_now_state = TFT_IDLE_2DIG;
    } else {
        // The last-ten-seconds range restarts only on entering it, not every frame; in loss time
        // the two extra swaps are skipped.
        if (!m_is_red_line) {
            restart_(nsConsoleAnime::RANGE_TIME_LIMIT);
            if (!m_is_loss_time) {
                m_anim_obj->replaceUV(817, 140);
                m_anim_obj->replaceUV(1164, 60);
            }
        }
        m_anim_obj->replace(SLOT_TENS, 1);
        m_anim_obj->replaceUV(SLOT_ONES, timeTbl_Sec_uv[t]);
        // The tick sounds only when the whole second drops, such as 9 after 10, not on repeated
        // calls with the same t. m_old_time starts at 999, so the first call below ten also ticks.
        if (t < m_old_time) {
            if (clRaceSound* sound = ConsoleRaceSound()) {
                sound->playTimeLimit(t);
            }
        }
        m_is_red_line = true;
        m_now_state = TFT_TIME_LIMIT;
    }
    m_old_time = t;
}

void clRaceConsoleTime::startLossTime()
{
    // Loss time starts only once. While it is set, being on the red line no longer forces the
    // wider looks to restart.
    if (m_is_loss_time) {
        return;
    }
    m_is_loss_time = true;
    restart_(nsConsoleAnime::RANGE_TIME_LIMIT);
}
