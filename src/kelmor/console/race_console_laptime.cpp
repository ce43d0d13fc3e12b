/*
 * Writes race times, capped at 599999 ms (9:59.999), into the digit placeholders of clock
 * animations. The total clock runs in every mode; time attack adds four lap lines and a top time.
 * Each lap line is 0 hidden, 1 running or 2 fixed. setZoneTime() feeds the running line and
 * redraws every shown line, and setTrueLapTime() fixes a line and starts the next. Outside time
 * attack the line and top objects are never created, so the other methods return early or check
 * for null there.
 */
#include "kelmor/console/race_console_laptime.h"

#include "kelmor/console/console_util.h"

namespace {
// The clocks show m:ss.sss with one minute digit.
const int CLOCK_MAX_MS = 599999;

// Six digits, each 0 to 9, index the table, and slot i takes digit i.
void writeUV(clConsoleAnimObj& hobj, const int* hslots, const int* htable, const int* hdigits)
{
    for (int i = 0; i < 6; ++i) {
        hobj.replaceUV(hslots[i], htable[hdigits[i]]);
    }
}
}  // namespace

const int clRaceConsoleLapTime::NumberTable[10] = {242, 141, 90, 106, 56, 76, 21, 40, 287, 4};
const int clRaceConsoleLapTime::NumberTableAdd[10] = {87, 92, 84, 123, 78, 82, 68, 57, 61, 64};
const int clRaceConsoleLapTime::NumberTableLap[10] = {242, 141, 90, 106, 56, 76, 21, 40, 287, 4};
const int clRaceConsoleLapTime::NumberTpTime[10] = {634, 1629, 80, 1271, 1768, 1490, 716, 1391, 640, 1565};
const int clRaceConsoleLapTime::NumberTpTime_Add[10] = {308, 726, 2577, 1213, 2372, 2632, 965, 718, 1814, 1687};
const int clRaceConsoleLapTime::SLOT_TOTAL[6] = {2634, 2633, 2125, 2631, 2630, 2629};
const int clRaceConsoleLapTime::SLOT_TOTAL_ADD[6] = {2170, 2169, 2172, 2171, 2174, 2173};
const int clRaceConsoleLapTime::SLOT_LAP_RUN[6] = {2634, 2633, 2125, 2631, 2630, 2629};
const int clRaceConsoleLapTime::SLOT_LAP_FIX[6] = {1552, 1273, 1550, 1551, 1556, 1557};
const int clRaceConsoleLapTime::SLOT_TOP[6] = {634, 1629, 80, 1271, 1768, 1490};
const int clRaceConsoleLapTime::SLOT_TOP_ADD[6] = {308, 726, 2577, 1213, 2372, 2632};

clRaceConsoleLapTime::clRaceConsoleLapTime(clSpriteManager* hsprite_manager, nsKelmorGameDef::emGameMode hmode)
    : m_anim_total_time(new clConsoleAnimObj(hsprite_manager, 245, ANM_ERASE)), m_game_mode(hmode)
{
    m_anim_total_time->play(nsConsoleAnime::RANGE_TOTAL_TIME);
    if (m_game_mode != nsKelmorGameDef::GAME_MODE_TIMEATTACK) {
        return;
    }
    for (int i = 0; i < LAP_LINE_NUM; ++i) {
        m_anim_zone_time[i].reset(new clConsoleAnimObj(hsprite_manager, 208, ANM_ERASE));
        m_anim_zone_time[i]->setPosition(-16.0f, 30.0f * float(i));
        m_anim_zone_time[i]->replaceUV(1112, 41);
        m_anim_zone_time[i]->replaceUV(398, 110);
    }
    kZoneTimeState[0] = 1;
    m_anim_zone_time[0]->play(nsConsoleAnime::RANGE_LAP_LINE_RUN);
    m_anim_top_time.reset(new clConsoleAnimObj(hsprite_manager, 77, ANM_FEND));
    // The top time starts at 0.
    setTopTime(0.0f);
}

clRaceConsoleLapTime::~clRaceConsoleLapTime() {}

void clRaceConsoleLapTime::update()
{
    m_anim_total_time->update();
    if (m_game_mode != nsKelmorGameDef::GAME_MODE_TIMEATTACK) {
        return;
    }
    for (int i = 0; i < LAP_LINE_NUM; ++i) {
        if (kZoneTimeState[i] != 0) {
            m_anim_zone_time[i]->update();
        }
    }
    m_anim_top_time->update();
}

void clRaceConsoleLapTime::draw()
{
    m_anim_total_time->draw(1.0f);
    if (m_game_mode != nsKelmorGameDef::GAME_MODE_TIMEATTACK) {
        return;
    }
    for (int i = 0; i < LAP_LINE_NUM; ++i) {
        if (kZoneTimeState[i] != 0) {
            m_anim_zone_time[i]->draw(1.0f);
        }
    }
    m_anim_top_time->draw(1.0f);
}

void clRaceConsoleLapTime::setTotalTime(float seconds)
{
    int d[6];
    ConsoleTimeDigits(seconds, CLOCK_MAX_MS, d);
    writeUV(*m_anim_total_time, SLOT_TOTAL, NumberTable, d);
    // Both digit sets of the total clock take the same six digits, each through its own table.
    writeUV(*m_anim_total_time, SLOT_TOTAL_ADD, NumberTableAdd, d);
}

void clRaceConsoleLapTime::setZoneTime(float seconds)
{
    if (m_game_mode != nsKelmorGameDef::GAME_MODE_TIMEATTACK) {
        return;
    }
    // After the fourth lap no line runs: the fixed time stays.
    if (kZoneTimeState[_nNowLap] == 1) {
        m_zone_time_stack[_nNowLap] = seconds;
    }
    for (int i = 0; i < LAP_LINE_NUM; ++i) {
        if (kZoneTimeState[i] == 0) {
            continue;
        }
        int d[6];
        ConsoleTimeDigits(m_zone_time_stack[i], CLOCK_MAX_MS, d);
        writeUV(*m_anim_zone_time[i], SLOT_LAP_RUN, NumberTableLap, d);
        m_anim_zone_time[i]->replaceUV(SLOT_LAP_NUMBER, NumberTableLap[i + 1]);
    }
}

void clRaceConsoleLapTime::setTrueLapTime(float seconds, int lap)
{
    // Four lines: laps 0 to 2 start the next line; the fourth lap fixes its
    // own line and starts none; other indices name no line.
    if (m_game_mode != nsKelmorGameDef::GAME_MODE_TIMEATTACK || lap < 0 || lap >= LAP_LINE_NUM) {
        return;
    }
    kZoneTimeState[lap] = 2;
    m_anim_zone_time[_nNowLap]->play(nsConsoleAnime::RANGE_LAP_LINE_FIX);
    if (lap + 1 < LAP_LINE_NUM) {
        _nNowLap = lap + 1;
        kZoneTimeState[_nNowLap] = 1;
        m_anim_zone_time[_nNowLap]->play(nsConsoleAnime::RANGE_LAP_LINE_RUN);
    }
    // The fixed time is kept, so setZoneTime() redraws this line's run digits with it.
    m_zone_time_stack[lap] = seconds;
    int d[6];
    ConsoleTimeDigits(seconds, CLOCK_MAX_MS, d);
    writeUV(*m_anim_zone_time[lap], SLOT_LAP_FIX, NumberTableLap, d);
}

void clRaceConsoleLapTime::setTopTime(float seconds)
{
    // Null outside time attack.
    if (!m_anim_top_time) {
        return;
    }
    int d[6];
    ConsoleTimeDigits(seconds, CLOCK_MAX_MS, d);
    for (int i = 0; i < 6; ++i) {
        // The top clock takes its digits through replace() into its own placeholders, not through
        // replaceUV().
        m_anim_top_time->replace(SLOT_TOP[i], NumberTpTime[d[i]]);
        m_anim_top_time->replace(SLOT_TOP_ADD[i], NumberTpTime_Add[d[i]]);
    }
}
