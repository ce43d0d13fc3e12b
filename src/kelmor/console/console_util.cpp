/*
 * Gives the HUD parts null-checked access to the live race services and the sprite language. It
 * also provides a saturating float-to-int conversion, and the split of a time into six clock
 * digits that is built on it.
 */
#include "kelmor/console/console_util.h"

#include <cmath>

#include "kelmor/race/game_io.h"
#include "kelmor/race/race_service.h"
#include "sprite/sprite_data.h"

clRaceSound* ConsoleRaceSound()
{
    return clRaceService::isLive() ? clRaceService::getInstance().m_race_sound.get() : nullptr;
}

clGameRule* ConsoleGameRule()
{
    return clRaceService::isLive() ? clRaceService::getInstance().m_game_rule.get() : nullptr;
}

clGameIo* ConsoleGameIo()
{
    return clGameIo::isLive() ? &clGameIo::getInstance() : nullptr;
}

int ConsoleLanguage()
{
    return SpriteLanguageSetting();
}

int ConsoleSaturate(double hvalue, int hlo, int hhi)
{
    // NaN fails every comparison, so it is caught here first. For example, (2.7, 0, 9) gives 2 and
    // (-3.5, 0, 9) gives 0.
    if (std::isnan(hvalue) || hvalue <= double(hlo)) {
        return hlo;
    }
    if (hvalue >= double(hhi)) {
        return hhi;
    }
    return int(std::trunc(hvalue));
}

int ConsoleSaturate(float hvalue, int hlo, int hhi)
{
    return ConsoleSaturate(double(hvalue), hlo, hhi);
}

void ConsoleTimeDigits(float hseconds, int hmax_ms, int hdigits[6])
{
    // The product in single precision, as the clocks compute it.
    int ms = ConsoleSaturate(hseconds * 1000.0f, 0, hmax_ms);
    // With 83.5 s, ms is 83500 and the digits come out 1, 2, 3, 5, 0, 0. The minutes digit keeps
    // only its last figure.
    hdigits[0] = (ms / 60000) % 10;
    ms %= 60000;
    hdigits[1] = ms / 10000;
    ms %= 10000;
    hdigits[2] = ms / 1000;
    ms %= 1000;
    hdigits[3] = ms / 100;
    ms %= 100;
    hdigits[4] = ms / 10;
    hdigits[5] = ms % 10;
}
