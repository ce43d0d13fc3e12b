// The HUD feed: once a frame while the race runs (or runs on in loss time),
// the referee's values, the cars and the camera go to the race console.
#include <algorithm>

#include "kelmor/car/car_enemy_object.h"
#include "kelmor/car/car_object.h"
#include "kelmor/console/console_util.h"
#include "kelmor/console/race_console.h"
#include "kelmor/race/camera.h"
#include "kelmor/race/game_io.h"
#include "kelmor/race/game_rule.h"
#include "kelmor/race/race.h"
#include "kelmor/race/race_service.h"
#include "netbox/network.h"

using namespace nsKelmorGameDef;

namespace {

// The lap of a gate count: 0 until the first gate; 0 too on a stage
// without gates.
int lapOf(int hgates_crossed, int hgates)
{
    return hgates_crossed < 0 || hgates <= 0 ? 0 : hgates_crossed / hgates;
}

}  // namespace

void clRace::updateConsole()
{
    if (!clRaceService::isLive() || m_race_console == nullptr) {
        return;
    }
    clGameRule& r = clRaceService::getInstance().getGameRule();
    clRaceConsole& hud = *m_race_console;
    const emGameMode mode = clGameIo::getInstance().getGameMode();
    const bool versus = mode == GAME_MODE_VERSUS;
    const emPlayerId own = m_active_machine_id;
    const clGameRule::clCarWork& work = r.mimp_car_list[own];
    const int gates = static_cast<int>(r.mimp_lap_line_list.size());

    // Loss time: every cabinet that has finished is marked once; the first
    // one also starts the display (the console keeps both once-only).
    if (versus && r.getRaceStatus() == RACE_STATUS_LOSS_TIME) {
        for (int i = PLAYER_ID_TOP; i <= PLAYER_ID_END; ++i) {
            const emPlayerId p = static_cast<emPlayerId>(i);
            if (r.isCarLive(p) && r.getRaceStatus(p) == RACE_STATUS_GOAL) {
                hud.setupLossTime(p);
                hud.setGoalPlayerLossTime(p);
            }
        }
    }

    if (r.getRaceStatus() == RACE_STATUS_RUNNING) {
        hud.setTimeLimit(r.getTime());
    } else if (versus && r.getRaceStatus() == RACE_STATUS_LOSS_TIME) {
        hud.setTimeLimit(r.getLossTime());
    }

    const int lap = lapOf(work.m_lap, gates);
    if (work.m_lap_update) {
        hud.setLap(lap);
    }
    if (mode == GAME_MODE_TIMEATTACK && lap != _nLapBackup) {
        hud.setLapTime_LapOver(r.getTrueLapTime(own, _nLapBackup), _nLapBackup);
        _nLapBackup = lap;
    }
    hud.setTotalTime(r.getTotalTime(own));
    if (mode == GAME_MODE_TIMEATTACK) {
        // Before the first gate no section of a lap is under way by the
        // count: the lap line shows 0, not the section's running time.
        hud.setLapTime(work.m_lap < 0 ? 0.0f : r.getTrueLapTime(own, _nLapBackup));
    }
    // The section just closed, or 0 before the first gate. The referee keeps
    // 20 sections; it reads 0 past them.
    hud.setTimeExtend(r.m_add_time, r.getLapTime(own, std::clamp(work.m_lap - 1, 0, 99)));

    for (int i = PLAYER_ID_TOP; i <= PLAYER_ID_END; ++i) {
        if (const clCarObject* car = m_car_object_list[i]) {
            hud.setPosition(static_cast<emPlayerId>(i), car->getPosition_(), 0.0f);
        }
    }
    if (mode == GAME_MODE_SINGLE) {
        for (const clCarEnemyObject* car : m_car_enemy_object_list) {
            hud.setPosition(car->getPlayerId_(), car->getPosition(), 0.0f);
        }
    }
    if (m_camera != nullptr) {
        hud.setCameraPosition(m_camera->getPositionX(), m_camera->getPositionY(), m_camera->getPositionZ());
    }

    if (versus) {
        exchangeRanks_();
    }
    hud.setRank(versus ? work.m_players_rank : work.m_rank);

    hud.setBoostGauge(work.m_boost_power, work.m_boost_now);
    const clCarObject* car = m_car_object_list[own];
    hud.setBoostPoint(car != nullptr ? car->getFragileHitBoostPoint_() : 0);
    const int kmh = car != nullptr ? ConsoleSaturate(car->getSpeedKM_(), 0, 99999) : 0;
    hud.setSpeed(kmh);
    r.setSpeed(kmh);

    if (m_cnt == 0) {
        hud.setStartFlag(true);
    }
    if (clCarObject::isTakeDownFlag()) {
        hud.startTakeDown();
    }
}

void clRace::exchangeRanks_()
{
    if (!clNetwork::isLive() || !clRaceService::isLive()) {
        return;
    }
    clNetwork& net = clNetwork::getInstance();
    clGameRule& r = clRaceService::getInstance().getGameRule();
    if (m_net_info.m_match_owner) {
        clNBGPGNRaceInfo info;
        info.setRank(r.getPlayersRank(PLAYER_ID_1), r.getPlayersRank(PLAYER_ID_2), r.getPlayersRank(PLAYER_ID_3),
                     r.getPlayersRank(PLAYER_ID_4));
        net.sendOtherMember(info);
        return;
    }
    if (m_result_create) {
        return;
    }
    int ranks[4];
    if (!net.getRanks(m_net_info.m_match_server_id, ranks)) {
        return;
    }
    for (int i = PLAYER_ID_TOP; i <= PLAYER_ID_END; ++i) {
        const emPlayerId p = static_cast<emPlayerId>(i);
        if (r.isCarLive(p) && ranks[i] >= 0) {
            r.setPlayersRank(p, ranks[i]);
        }
    }
}
