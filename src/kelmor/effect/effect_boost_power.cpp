#include "kelmor/effect/car_eff_boost.h"
#include "kelmor/race/race_service.h"

// Apart from the flame's drawing: the race's headers and the drawing
// headers cannot meet in one unit.
float EffectBoostPower(nsKelmorGameDef::emPlayerId hplayer_id)
{
    if (!clRaceService::isLive() || !clRaceService::getInstance().m_game_rule) {
        return 1.0f;
    }
    return clRaceService::getInstance().getGameRule().getBoostPower(hplayer_id);
}
