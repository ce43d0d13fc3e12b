/*
 * Shows the lap counter as an animation whose placeholder images are replaced by lap digits.
 * setTotalLap() fills in the total. setLap() takes the laps completed and plays a lap change, or,
 * when the new lap equals the total, the final-lap range with its sound and banner. update()
 * switches a finished final-lap range to its loop. The digit images stay loaded for the part's
 * lifetime.
 */
#include "kelmor/console/race_console_lap_count.h"

#include "kelmor/console/console_util.h"
#include "kelmor/sound/race_sound.h"

namespace {
// Loaded in the constructor and freed in the destructor, one reference each.
const int l_images[] = {2519, 967, 519, 1400, 1538, 1580, 1697, 2367, 36};

// Digits exist for 1 to 4; any other count shows nothing (image 1): a digit
// of the count modulo something would read as another number of laps.
int digitIndex(int n)
{
    return n >= 1 && n <= 4 ? n : 0;
}
}  // namespace

// Index 0 is the image used for no digit and 1 to 4 are the lap digits; each table serves its own
// set of placeholders.
const int clRaceConsoleLapCount::nLapNumTable[5] = {1, 2519, 967, 519, 1400};
const int clRaceConsoleLapCount::nLapNumTable_add[5] = {1, 1538, 1580, 1697, 2367};

clRaceConsoleLapCount::clRaceConsoleLapCount(clSpriteManager* hsprite_manager, nsKelmorGameDef::emGameMode hmode)
    : m_game_mode(hmode)
{
    for (int id : l_images) {
        ConsoleImageLoad(id);
    }
    m_anim_obj.reset(new clConsoleAnimObj(hsprite_manager, 123, ANM_FEND));
    m_anim_obj_finallap.reset(new clConsoleAnimObj(hsprite_manager, 216, ANM_ERASE));
    m_anim_obj->play(nsConsoleAnime::RANGE_LAP_OPEN);
    // The counter opens showing lap 1 in its old place.
    m_anim_obj->replace(SLOT_OLD, 2519);
}

clRaceConsoleLapCount::~clRaceConsoleLapCount()
{
    for (int id : l_images) {
        ConsoleImageFree(id);
    }
}

// A total outside 1 to 4 puts image 1 in the total places; a one-lap race starts straight in the
// final range.
void clRaceConsoleLapCount::setTotalLap(int total)
{
    m_anim_obj->replace(SLOT_TOTAL, nLapNumTable[digitIndex(total)]);
    m_anim_obj->replace(SLOT_OLD_ADD, nLapNumTable_add[digitIndex(total)]);
    m_total_lap = total;
    if (total == 1) {
        m_anim_obj->play(nsConsoleAnime::RANGE_LAP_FINAL);
        m_final_lap_flag = true;
    }
}

void clRaceConsoleLapCount::setLap(int completed)
{
    if (!m_start_anim_end) {
        return;
    }
    // Lap numbers are kept within 1 to 6. Example with a total of 3: completed 1 gives now 2 and
    // old 1 and plays a change. Completed 2 gives now 3, equal to the total, and plays the final
    // range.
    auto clamp16 = [](long v) { return int(v < 1 ? 1 : (v > 6 ? 6 : v)); };
    const int now = clamp16(long(completed) + 1);
    const int old = clamp16(completed);
    if (now != m_total_lap) {
        m_anim_obj->play(nsConsoleAnime::RANGE_LAP_CHANGE);
        m_anim_obj->replace(SLOT_OLD, nLapNumTable[digitIndex(old)]);
        m_anim_obj->replace(SLOT_NEW, nLapNumTable[digitIndex(now)]);
        m_anim_obj->replace(SLOT_OLD_ADD, nLapNumTable_add[digitIndex(old)]);
        m_anim_obj->replace(SLOT_NEW_ADD, nLapNumTable_add[digitIndex(now)]);
    } else {
        const int r = m_total_lap;
        m_anim_obj->play(nsConsoleAnime::RANGE_LAP_FINAL);
        m_anim_obj->replace(SLOT_OLD, nLapNumTable[digitIndex(old)]);
        m_anim_obj->replace(SLOT_TOTAL, nLapNumTable[digitIndex(r)]);
        m_anim_obj->replace(SLOT_NEW, nLapNumTable[digitIndex(now)]);
        m_anim_obj->replace(SLOT_OLD_ADD, nLapNumTable_add[digitIndex(old)]);
        m_anim_obj->replace(SLOT_TOTAL_ADD, nLapNumTable_add[digitIndex(r)]);
        m_anim_obj->replace(SLOT_NEW_ADD, nLapNumTable_add[digitIndex(now)]);
        m_final_lap_flag = true;
        if (clRaceSound* sound = ConsoleRaceSound()) {
            sound->playFinalLap();
        }
        m_anim_obj_finallap->play(nsConsoleAnime::RANGE_FINAL_LAP_BANNER);
    }
    m_now_lap = now;
}

void clRaceConsoleLapCount::update()
{
    if (m_start_flag) {
        // m_start_flag is never cleared here, so m_start_anim_end follows whichever counter range
        // is playing. setLap() is ignored until that range reaches its bound.
        m_start_anim_end = m_anim_obj->isBound();
    }
    // A final range that has finished moves once to its loop.
    if (m_final_lap_flag && m_anim_obj->isBound()) {
        m_anim_obj->play(nsConsoleAnime::RANGE_LAP_FINAL_LOOP);
        m_final_lap_flag = false;
    }
    m_anim_obj->update();
    m_anim_obj_finallap->update();
}

void clRaceConsoleLapCount::draw()
{
    m_anim_obj->draw(1.0f);
    m_anim_obj_finallap->draw(1.0f);
}
