// The race's side of the versus link: who is still linked, cars of dropped
// cabinets, the start sync, the end of the race for this cabinet, the
// catch-up levels and the per-frame race data packet.
#include <algorithm>
#include <cmath>

#include "carcore/mmath.h"
#include "kelmor/car/car_object.h"
#include "kelmor/race/game_io.h"
#include "kelmor/race/race.h"
#include "kelmor/race/race_enemycar_comm_manager.h"
#include "kelmor/race/race_service.h"
#include "kernel/timer.h"
#include "netbox/network.h"

using namespace nsKelmorGameDef;

namespace {

// The limit handed to each syncRace call. syncFlow_ keeps calling until a call reports success.
const int SYNC_LIMIT = 300;
// Catch-up level per unit of mileage behind the leader.
const float POWER_PER_MILEAGE = 0.0015f;

clGameRule* rule()
{
    return clRaceService::isLive() ? &clRaceService::getInstance().getGameRule() : nullptr;
}

bool versusLinked()
{
    // Both versus mode and a live network are required before any link state is touched.
    return clGameIo::getInstance().getGameMode() == GAME_MODE_VERSUS && clNetwork::isLive();
}

bool validSlot(int hslot) { return hslot >= 0 && hslot < clNetwork::MEMBER; }

}  // namespace

// Runs three passes over the slots. The first marks cabinets whose link dropped and reduces the
// live count, once per cabinet, because m_live is cleared as it goes. The second records goal or
// time-out for the remaining others. The third falls back to running alone.
void stNetInfo::update(clNetwork& hnet)
{
    for (int k = 0; k < clNetwork::MEMBER; ++k) {
        clPlayerState& p = m_players_state[k];
        // The own cabinet never loses itself.
        if (p.m_live && k != m_active_machine_id && !hnet.isConnect(k)) {
            p.m_live = false;
            --m_live_player_member;
        }
    }
    for (int k = 0; k < clNetwork::MEMBER; ++k) {
        clPlayerState& p = m_players_state[k];
        if (!p.m_live || k == m_active_machine_id) {
            continue;
        }
        // A goal takes precedence over a time-out reported in the same frame. Neither flag is
        // cleared here.
        if (hnet.isGoal(k)) {
            p.m_goal = true;
        } else if (hnet.isTimeOut(k)) {
            p.m_time_out = true;
        }
    }
    // Without its match server this cabinet races on alone, as its own server.
    if (!validSlot(m_match_server_id) || !m_players_state[m_match_server_id].m_live) {
        for (int k = 0; k < clNetwork::MEMBER; ++k) {
            if (k != m_active_machine_id) {
                m_players_state[k].m_live = false;
            }
        }
        m_match_server_id = m_active_machine_id;
        m_match_owner = true;
        m_live_player_member = 1;
    }
}

void clRace::updateNet()
{
    if (!versusLinked()) {
        return;
    }
    m_net_info.update(clNetwork::getInstance());
    // Once the result screen stands no sample is read any more (until then
    // the samples carry the status), yet a goal reported later must still
    // show in that car's status.
    clGameRule* r = rule();
    if (!m_result_create || r == nullptr || m_net_info.m_race_end) {
        return;
    }
    for (int k = 0; k < clNetwork::MEMBER; ++k) {
        const stNetInfo::clPlayerState& p = m_net_info.m_players_state[k];
        const emPlayerId id = static_cast<emPlayerId>(k);
        // A car's status is raised to goal only once, and the own car is never changed here.
        if (k != m_active_machine_id && p.m_live && p.m_goal && r->getRaceStatus(id) != RACE_STATUS_GOAL) {
            r->setRaceStatus(id, RACE_STATUS_GOAL);
        }
    }
}

// The car of each dropped cabinet is switched to auto drive. Cars already on auto drive are left
// as they are.
void clRace::setupDisconnectUser()
{
    for (int k = 0; k < clNetwork::MEMBER; ++k) {
        clCarObject* car = m_car_object_list[k];
        if (car != nullptr && !m_net_info.m_players_state[k].m_live && !car->isAutoDrive_()) {
            car->setAutoDrive_(true);
        }
    }
}

// The network's block is handed over at the fixed enemy-buffer size. A frame without a block
// leaves the manager's packet unchanged.
void clRace::takeEnemyPacket()
{
    if (!clRaceService::isLive()) {
        return;
    }
    const char* block = clNetwork::getInstance().getEnemyPacket();
    if (block == nullptr) {
        return;
    }
    clRaceService::getInstance().getRaceEnemyCarCommManager().setPacket(
        reinterpret_cast<const uint8_t*>(block), clClientReceiver::ENEMY_BUFFER_SIZE);
}

// Counts the live slots that have ended the race. The own slot counts when its status is goal or
// time-out, or when it is still running while the overall race has timed out. Other slots count by
// their flags. For example, with three live slots, the own at time-out, one other at goal and one
// still running, the result is 2 and *hgoals is 1.
int clRace::countEnded_(int* hgoals) const
{
    const clGameRule* r = rule();
    int ended = 0;
    int goals = 0;
    for (int k = 0; k < clNetwork::MEMBER; ++k) {
        const stNetInfo::clPlayerState& p = m_net_info.m_players_state[k];
        if (!p.m_live) {
            continue;
        }
        if (k == m_active_machine_id) {
            const emRaceStatus s = r != nullptr ? r->getRaceStatus(m_active_machine_id) : RACE_STATUS_RUNNING;
            ended += s == RACE_STATUS_TIME_OUT || s == RACE_STATUS_GOAL ||
                     (s == RACE_STATUS_RUNNING && r != nullptr && r->getRaceStatus() == RACE_STATUS_TIME_OUT);
        } else {
            ended += p.m_goal || p.m_time_out;
        }
        goals += p.m_goal;
    }
    if (hgoals != nullptr) {
        *hgoals = goals;
    }
    return ended;
}

void clRace::syncFlow_(emGNFlowStatus hflow)
{
    // This blocks the frame loop. Each failed attempt polls the devices and yields before trying
    // again. With no live network, it only yields.
    while (clNetwork::isLive() && !clNetwork::getInstance().syncRace(hflow, SYNC_LIMIT)) {
        updateDevice();
        yield();
    }
    yield();
    // The match owner yields one frame more than the others after the sync.
    if (m_net_info.m_match_owner) {
        yield();
    }
}

void clRace::syncStartRace()
{
    // The flag is set before blocking, so it already reads true while the sync is in progress.
    m_gr_sync = true;
    syncFlow_(GNF_START_RACE);
}

void clRace::updateGameRule()
{
    clGameRule* r = rule();
    if (r == nullptr) {
        return;
    }
    // Once the race has ended for this cabinet, the rules are switched off.
    if (m_net_info.m_race_end) {
        r->setNoRule(true);
    }
    int goals = 0;
    const int ended = countEnded_(&goals);
    const emRaceStatus s = ownStatus_();
    // Nothing changes unless this cabinet's own status is time-out.
    if (s != RACE_STATUS_TIME_OUT) {
        return;
    }
    // Loss time applies only when some live slot has reached the goal and loss time remains.
    const bool loss_time = goals > 0 && r->getLossTime() > 0.0f;
    // When every live slot has ended, loss time moves the own car back to running, and then the
    // race does not end in this frame. Without loss time, the own car stays timed out and the race
    // ends for this cabinet.
    if (ended == m_net_info.m_live_player_member) {
        if (loss_time) {
            r->m_race_status = RACE_STATUS_LOSS_TIME;
            r->setRaceStatus(m_active_machine_id, RACE_STATUS_RUNNING);
        }
        const emRaceStatus own = r->getRaceStatus(m_active_machine_id);
        if (own == RACE_STATUS_TIME_OUT || (own == RACE_STATUS_RUNNING && r->getRaceStatus() == RACE_STATUS_TIME_OUT)) {
            m_net_info.m_race_end = true;
        }
    } else {
        // While other cabinets are still racing, the own car keeps running, if needed under loss
        // time.
        r->setRaceStatus(m_active_machine_id, RACE_STATUS_RUNNING);
        if (loss_time) {
            r->m_race_status = RACE_STATUS_LOSS_TIME;
        }
    }
}

void clRace::updatePowerLevel()
{
    clGameRule* r = rule();
    if (r == nullptr) {
        return;
    }
    // The leader is the live slot with the highest mileage. On a tie, the lowest slot wins.
    int leader = -1;
    float lead = 0.0f;
    for (int k = 0; k < clNetwork::MEMBER; ++k) {
        if (!m_net_info.m_players_state[k].m_live) {
            continue;
        }
        const float m = r->getMileage(static_cast<emPlayerId>(k), false);
        if (leader < 0 || m > lead) {
            leader = k;
            lead = m;
        }
    }
    // The owner recomputes every level. The leader and any dropped slot get 0, and the others get
    // their shortfall times POWER_PER_MILEAGE clamped to 0..1. For example, 400 behind gives 0.6,
    // and 1000 behind gives 1.5, clamped to 1.
    if (m_net_info.m_match_owner && leader >= 0) {
        std::fill(std::begin(m_players_power_level), std::end(m_players_power_level), 0.0f);
        for (int k = 0; k < clNetwork::MEMBER; ++k) {
            if (k == leader || !m_net_info.m_players_state[k].m_live) {
                continue;
            }
            const float behind = lead - r->getMileage(static_cast<emPlayerId>(k), false);
            m_players_power_level[k] = std::clamp(behind * POWER_PER_MILEAGE, 0.0f, 1.0f);
            if (clCarObject* car = m_car_object_list[k]) {
                car->setPowerLevel_(m_players_power_level[k]);
            }
        }
        return;
    }
    // Other cabinets apply the levels held in m_players_power_level. A non-finite level becomes 0,
    // and any other is clamped to -1..1.
    for (int k = 0; k < clNetwork::MEMBER; ++k) {
        clCarObject* car = m_car_object_list[k];
        if (car != nullptr && m_net_info.m_players_state[k].m_live) {
            const float level = m_players_power_level[k];
            car->setPowerLevel_(std::isfinite(level) ? std::clamp(level, -1.0f, 1.0f) : 0.0f);
        }
    }
}

void clRace::sendRaceData()
{
    clGameRule* r = rule();
    clCarObject* own = m_car_object_list[m_active_machine_id];
    if (r == nullptr || own == nullptr) {
        return;
    }
    clRaceEnemyCarCommManager& comm = clRaceService::getInstance().getRaceEnemyCarCommManager();
    if (m_net_info.m_match_owner) {
        size_t size = 0;
        const uint8_t* block = comm.getPacket(&size);
        // Only a block holding records beyond its header is forwarded. Otherwise the packet
        // carries no enemy block.
        const bool records = size > clNBGPGNClientRaceData::ENEMY_HEAD_SIZE;
        m_client_race_data_packet.setEnemyPacket(records ? reinterpret_cast<const char*>(block) : nullptr);
    }
    const emRaceStatus s = ownStatus_();
    // Past the own goal no input is taken any more, yet the packet goes on:
    // one lost goal packet would leave the others waiting for this car's end.
    if (!m_client_race_data_player && !(m_result_create && s == RACE_STATUS_GOAL)) {
        return;
    }
    const emPlayerId id = m_active_machine_id;
    stPlayInfo info;
    info.m_steer = m_now_steer;
    info.m_accel = m_now_accel;
    info.m_brake = m_now_brake;
    info.m_boost = r->isBoostNow(id);
    info.m_boostPower = r->getBoostPower(id);
    const clVector3& pos = own->getPosition_();
    info.m_pos[0] = pos.x;
    info.m_pos[1] = pos.y;
    info.m_pos[2] = pos.z;
    EularcalculateYZX(own->getPostureMatrix_(), &info.m_rot[0], &info.m_rot[1], &info.m_rot[2]);
    const clVector3& force = own->getForce_();
    info.m_force[0] = force.x;
    info.m_force[1] = force.y;
    info.m_force[2] = force.z;
    info.m_mileage = r->getMileage(id, false);
    own->getPlayerCarData_(&info.m_car_data);
    float real_time = 0.0f;
    // A negative m_top means the real-time timer has not started, and the time is sent as 0.
    if (m_real_timer.m_top >= 0.0) {
        const timeval& tv = clTimer::frameTod;
        real_time = static_cast<float>(static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) * 1e-6 -
                                       m_real_timer.m_top);
    }
    m_client_race_data_packet.setPlayInfo(r->getTime(), r->getLossTime(), s, m_frame, m_players_power_level, info,
                                          real_time);
    // The frame number advances once per packet built, even when no game net is found to send it.
    ++m_frame;
    clNetwork& net = clNetwork::getInstance();
    clNBGameNet* game_net = net.getGameNet();
    if (game_net == nullptr) {
        return;
    }
    // The packet goes to every live slot except this cabinet's own.
    for (int k = 0; k < clNetwork::MEMBER; ++k) {
        if (k != id && m_net_info.m_players_state[k].m_live) {
            game_net->send(k, m_client_race_data_packet);
        }
    }
}
