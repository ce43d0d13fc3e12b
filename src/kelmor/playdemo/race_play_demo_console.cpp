// The ending's console in its demo form: only the boost parts, fed from the
// recorded run's gauge, with the boost sounds off.
#include "kelmor/playdemo/race_play_demo.h"

#include "kelmor/race/race_service.h"

// The race's console declaration while it stands (it keeps no gauge), else
// the console itself.
#if __has_include("kelmor/race/race_console_decl.h")
#include "kelmor/race/race_console_decl.h"
#define ENDING_CONSOLE_BOOST 0
#else
#include "kelmor/console/race_console.h"
#define ENDING_CONSOLE_BOOST 1
#endif

using namespace nsKelmorGameDef;

void clRacePlayDemo::initConsole_()
{
#if ENDING_CONSOLE_BOOST
    m_race_console->setSoundFlag(false);
#endif
}

void clRacePlayDemo::updateConsole()
{
#if ENDING_CONSOLE_BOOST
    if (clRaceService::isLive() && clRaceService::getInstance().m_game_rule != nullptr) {
        const clGameRule& r = clRaceService::getInstance().getGameRule();
        if (r.getRaceStatus() == RACE_STATUS_RUNNING || r.getRaceStatus() == RACE_STATUS_LOSS_TIME) {
            // Its run ids 4 to 6 switch the gauge's sound off as well.
            m_race_console->setBoostGauge(r.getBoostPower(m_active_machine_id), r.isBoostNow(m_active_machine_id));
        }
    }
#endif
    m_race_console->run(m_console_mode);
}
