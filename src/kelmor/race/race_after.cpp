// After the goal, until the result, name entry and ranking steps are built:
// the race ends as soon as the own car is through.
#include "kelmor/playdemo/ghost_car_manager.h"
#include "kelmor/race/game_io.h"
#include "kelmor/race/race.h"
#include "kelmor/race/race_service.h"

using namespace nsKelmorGameDef;

void clRace::afterRace()
{
    if (!clRaceService::isLive()) {
        return;
    }
    const clGameRule& r = clRaceService::getInstance().getGameRule();
    m_goal_flag = r.getRaceStatus(m_active_machine_id) == RACE_STATUS_GOAL;
    // A time-attack run through the goal is the ghost to beat.
    if (clGameIo::getInstance().getGameMode() == GAME_MODE_TIMEATTACK && m_goal_flag &&
        nsGameReplay::GhostCar_IsEffective()) {
        nsGameReplay::GhostCar_SetRecTotalTime(r.getTotalTime(m_active_machine_id));
    }
}

void clRace::entryName() {}

void clRace::syncRaceAfterGoal() {}

void clRace::syncRaceAfterResult() {}
