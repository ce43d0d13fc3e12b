#pragma once

#include "kelmor/race/race_service.h"

// The race service parts the player car actor reaches, or null outside a
// race (the start-up test drive, a bare physics test).
namespace nsCarObjectRace {

inline clGameRule* gameRule()
{
    return clRaceService::isLive() ? clRaceService::getInstance().m_game_rule.get() : nullptr;
}

inline const clSqRaceConf* raceConf()
{
    return clRaceService::isLive() ? clRaceService::getInstance().m_race_conf.get() : nullptr;
}

inline clRaceSound* raceSound()
{
    return clRaceService::isLive() ? clRaceService::getInstance().m_race_sound.get() : nullptr;
}

inline clRaceCarCollitionReaction* reaction()
{
    return clRaceService::isLive() ? clRaceService::getInstance().m_race_car_collition_reaction.get() : nullptr;
}

}  // namespace nsCarObjectRace
