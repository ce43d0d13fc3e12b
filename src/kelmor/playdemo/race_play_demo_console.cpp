// The ending's console in its demo form: only the boost parts, fed from the
// recorded run's gauge, with the boost sounds off.
#include "kelmor/playdemo/race_play_demo.h"

#include "kelmor/console/race_console.h"
#include "kelmor/race/race_service.h"

using namespace nsKelmorGameDef;

void clRacePlayDemo::initConsole_()
{
    m_race_console->setSoundFlag(false);
}

void clRacePlayDemo::updateConsole()
{
    if (clRaceService::isLive() && clRaceService::getInstance().m_game_rule != nullptr) {
        const clGameRule& r = clRaceService::getInstance().getGameRule();
        if (r.getRaceStatus() == RACE_STATUS_RUNNING || r.getRaceStatus() == RACE_STATUS_LOSS_TIME) {
            // Its run ids 4 to 6 switch the gauge's sound off as well.
            m_race_console->setBoostGauge(r.getBoostPower(m_active_machine_id), r.isBoostNow(m_active_machine_id));
        }
    }
    m_race_console->run(m_console_mode);
}
