#include "kelmor/sound/race_sound.h"

#include "kelmor/race/race_service.h"

namespace {

bool gameRuleBuilt()
{
    return clRaceService::isLive() && clRaceService::getInstance().m_game_rule != nullptr;
}

}  // namespace

clRaceSound::clRaceSound(nsKelmorGameDef::emGameMode hmode, nsKelmorGameDef::emStageId hstage,
                         nsKelmorGameDef::emPlayerId hactive_machine, bool his_race)
    : m_mode(hmode), m_stage(hstage), m_active_machine(hactive_machine), m_is_race(his_race),
      m_built_after_game_rule(gameRuleBuilt())
{
}

clRaceSound::~clRaceSound() { sm_game_rule_alive_at_destroy = gameRuleBuilt(); }
