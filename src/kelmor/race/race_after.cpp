// After the goal: the versus result exchange, the cabinet outputs stopped,
// banner and result screen, the ranking entry and the name entry.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "kelmor/records/bookkeeping.h"
#include "kelmor/device/cabinet_lamps.h"
#include "kelmor/car/car_effects.h"
#include "kelmor/console/race_console.h"
#include "kelmor/console/race_console_jump_pop.h"
#include "kelmor/device/device.h"
#include "kelmor/device/kelmor_device-motion_stop.h"
#include "kelmor/playdemo/ghost_car_manager.h"
#include "kelmor/race/camera.h"
#include "kelmor/race/game_io.h"
#include "kelmor/race/game_rule.h"
#include "kelmor/race/race.h"
#include "kelmor/race/race_after_calc.h"
#include "kelmor/race/race_after_decl.h"
#include "kelmor/race/race_service.h"
#include "kelmor/records/game_backup.h"
#include "kernel/graphics.h"
#include "kernel/input_device.h"
#include "kernel/sq_app_conf.h"
#include "kernel/steer_dual_device.h"
#include "netbox/network.h"

using namespace nsKelmorGameDef;
using nsRaceAfter::stResultRecord;

namespace {

// Passed as the limit to each syncRace call for GNF_RACE_RESULT in syncRaceAfterResult, which
// calls it again every frame until it succeeds.
const int RESULT_SYNC_LIMIT = 300;
// Passed as the limit to each syncRace call for GNF_RACE_RESULT_END in the versus part of
// afterRace.
const int RESULT_END_SYNC_LIMIT = 900;
// A peer that never reports its end ends the wait as a lost link would.
const int END_COUNT_LIMIT = 900;
// Counted at 60 frames and scaled by frames(), so at a configured rate of 30 the name entry gets
// at most 1500 loop passes.
const int NAME_ENTRY_LIMIT = 3000;
// A result screen that never closes (its pictures missing) must not hold the
// cabinet for ever: a minute, then the race goes on.
const int RESULT_WAIT_LIMIT = 3600;

// Null when the race service is not live; every caller checks for it before touching the rule.
clGameRule* rule()
{
    return clRaceService::isLive() ? &clRaceService::getInstance().getGameRule() : nullptr;
}

// Null without the race service, so each goal or time-up sound below is played only when it is not
// null.
clRaceSound* sound()
{
    return clRaceService::isLive() ? &clRaceService::getInstance().getRaceSound() : nullptr;
}

// A count of frames at 60 as run at the configured rate.
int frames(int hn60)
{
    // Without a live app configuration the rate counts as 60, so counts pass through unchanged.
    const int rate = clSqAppConf::isLive() ? clSqAppConf::getInstance().m_frame_count : 60;
    // per is the whole number of 60-rate frames in one configured frame. Rates outside 1..60 give
    // 1. Examples: a rate of 30 gives per 2 and frames(360) = 180; a rate of 45 gives per 1, since
    // 60/45 is 1 in integers.
    const int per = rate > 0 && rate <= 60 ? 60 / rate : 1;
    return hn60 / per;
}

bool resultTimedOut(int* hframes)
{
    // Counts one frame per call on the caller's counter before comparing. Starting from 0 at a
    // rate of 60, the 3600th call is the first to return true.
    if (++*hframes < frames(RESULT_WAIT_LIMIT)) {
        return false;
    }
    std::fprintf(stderr, "race: the result screen did not close within a minute; going on\n");
    return true;
}

// The start or boost button of the first input device went down this frame.
bool skipPressed()
{
    // A missing device is reported once per process through the static flag. Every call then
    // returns false, so the waits on the result screen end only by their own closing or by a
    // time-out.
    clInputInterface* d = clInputDevice::isLive() ? clInputDevice::get(0) : nullptr;
    if (d == nullptr) {
        static bool s_told = false;
        if (!s_told) {
            std::fprintf(stderr, "race: no input device for the result skip; the result runs its course\n");
            s_told = true;
        }
        return false;
    }
    return d->chkSW(SW_START) || d->chkSW(SW_BOOST);
}

// The total of a car: its first lap_max gate times, gates not reached 0.
float totalTime(const clGameRule& hr, emPlayerId hid)
{
    float sum = 0.0f;
    // Bounded by both m_lap_max and LAP_TIME_MAX, so a lap max larger than the stored gate times
    // never reads past them. For example, a lap max of 3 sums gates 0, 1 and 2.
    for (int g = 0; g < hr.m_lap_max && g < clGameRule::LAP_TIME_MAX; ++g) {
        sum += hr.getLapTime(hid, g);
    }
    return sum;
}

void recordFromPacket(stResultRecord* hrec, const clNBGPGNRaceResult& hp, int hlap_max)
{
    // All GATE_MAX gate times are copied whatever m_check_point_member says. fillRecord gets that
    // count separately, so all three record sources call it the same way.
    float times[nsRaceAfter::GATE_MAX];
    for (int g = 0; g < nsRaceAfter::GATE_MAX; ++g) {
        times[g] = hp.m_check_points[g].m_time;
    }
    nsRaceAfter::fillRecord(hrec, hp.m_score, hp.m_mileage, hp.m_check_point_member, times, hlap_max);
}

// A linked cabinet's last received result.
void recordFromLink(stResultRecord* hrec, int hslot, int hlap_max)
{
    // These stay zero when the network is not live or getResultData fails. The cabinet then gets a
    // record with zero score, mileage and gates rather than none.
    uint32_t score = 0;
    float mileage = 0.0f;
    int count = 0;
    float times[nsRaceAfter::GATE_MAX] = {};
    if (clNetwork::isLive()) {
        clNetwork& net = clNetwork::getInstance();
        if (net.getResultData(hslot, &score, &mileage, &count)) {
            // At most GATE_MAX times are read, even when the received count is larger.
            for (int g = 0; g < count && g < nsRaceAfter::GATE_MAX; ++g) {
                net.getCheckPointTime(hslot, g, &times[g]);
            }
        }
    }
    nsRaceAfter::fillRecord(hrec, score, mileage, count, times, hlap_max);
}

// A cabinet that dropped out: what its car did in this race.
void recordFromCar(stResultRecord* hrec, const clGameRule::clCarWork& hw, int hlap_max)
{
    // A negative lap counts as zero gates. A cabinet that dropped out has no received score, so
    // its score is 0 and its mileage and gate times come from its car's work.
    const int gates = hw.m_lap > 0 ? hw.m_lap : 0;
    nsRaceAfter::fillRecord(hrec, 0, hw.m_mileage, gates, hw.m_lap_time, hlap_max);
}

// The records of the cabinets asked for: this one from its own packet, a
// linked one from what it sent, one that dropped out from its car.
void buildRecords(const stNetInfo& hnet, int hown_slot, const clNBGPGNRaceResult& hown, const clGameRule& hr,
                  const bool hwant[nsRaceAfter::CABINET_MAX], stResultRecord hrec[nsRaceAfter::CABINET_MAX])
{
    // Sources are tried in order: the own slot first, then a live link, then a cabinet kept live
    // after dropping. A wanted slot that matches none of these keeps the record the caller passed
    // in.
    for (int k = 0; k < nsRaceAfter::CABINET_MAX; ++k) {
        if (!hwant[k]) {
            continue;
        }
        if (k == hown_slot) {
            recordFromPacket(&hrec[k], hown, hr.m_lap_max);
        } else if (hnet.m_players_state[k].m_live) {
            recordFromLink(&hrec[k], k, hr.m_lap_max);
        } else if (hnet.m_players_state[k].m_keep_live) {
            recordFromCar(&hrec[k], hr.mimp_car_list[k], hr.m_lap_max);
        }
    }
}

bool hasResult(const clRaceConsole& hc)
{
    // Any one of the four result screens counts. Without any of them, afterRace returns at once
    // instead of waiting for a screen to close.
    return hc.resultSingle() != nullptr || hc.resultSingle2Handle() != nullptr || hc.resultVS() != nullptr ||
           hc.resultVS2Handle() != nullptr;
}

}  // namespace

void clRace::syncRaceAfterGoal()
{
    clGameRule* r = rule();
    if (r == nullptr) {
        return;
    }
    const clGameRule::clCarWork& own = r->mimp_car_list[m_active_machine_id];
    m_steer_effect = false;
    m_result_packet.init();
    // The score is the two solo works' points added together. A negative mileage is sent as 0.
    m_result_packet.m_score = uint32_t(own.m_solo_work[0].m_point + own.m_solo_work[1].m_point);
    m_result_packet.m_mileage = own.m_mileage > 0.0f ? own.m_mileage : 0.0f;
    // Clamped to 0..CHECK_POINT_MAX, so a lap count of -1 sends no gates and a count past the
    // packet's slots cannot overrun m_check_points.
    const int gates = std::min(std::max(own.m_lap, 0), int(clNBGPGNRaceResult::CHECK_POINT_MAX));
    for (int g = 0; g < gates; ++g) {
        m_result_packet.m_check_points[g].m_time = own.m_lap_time[g];
    }
    m_result_packet.m_check_point_member = gates;
    // The packet is filled for every status, but only a car at the goal goes on. For the others
    // syncRaceAfterResult later sends the packet built here.
    if (own.m_race_status != RACE_STATUS_GOAL) {
        return;
    }

    // With m_result_create set, the yield gives the draw one frame before createResult runs.
    m_result_create = true;
    yield();
    // The draw makes the result screens; a race without a picture makes them here.
    m_race_console->createResult(GAME_MODE_VERSUS);
    m_goal_effect = true;
    m_race_console->setFinish();
    m_race_console->setIsGoal();
    if (clRaceSound* s = sound()) {
        s->playGoal();
    }
    // Marks whose records enter the goal order: the own slot always, and others once seen live
    // with m_goal in any of the 30 frames. A mark, once set, is never cleared.
    bool seen[nsRaceAfter::CABINET_MAX] = {};
    seen[m_active_machine_id] = true;
    auto send = [this]() {
        if (clNetwork::isLive()) {
            clNetwork::getInstance().sendOtherMember(m_result_packet);
        }
    };
    // Thirty loop passes, not scaled by frames(). The packet is resent every pass while the race
    // keeps running.
    for (int f = 0; f < 30; ++f) {
        for (int k = 0; k < nsRaceAfter::CABINET_MAX; ++k) {
            const stNetInfo::clPlayerState& p = m_net_info.m_players_state[k];
            seen[k] = seen[k] || (p.m_live && p.m_goal);
        }
        send();
        updateAll();
        yield();
    }

    stResultRecord rec[nsRaceAfter::CABINET_MAX];
    buildRecords(m_net_info, m_active_machine_id, m_result_packet, *r, seen, rec);
    int rank[nsRaceAfter::CABINET_MAX];
    // Only non-negative ranks are written, so a cabinet left out of the order keeps its earlier
    // m_players_rank.
    nsRaceAfter::goalOrder(rec, rank);
    for (int k = 0; k < nsRaceAfter::CABINET_MAX; ++k) {
        if (rank[k] >= 0) {
            r->mimp_car_list[k].m_players_rank = rank[k];
        }
    }
    m_console_mode = 2;
    // m_players_rank is zero-based, so first place is shown as 1.
    m_race_console->setGoalRankDate(r->mimp_car_list[m_active_machine_id].m_players_rank + 1);

    for (int f = frames(60); f > 0; --f) {
        send();
        updateAll();
        yield();
    }
    // Waits until countEnded_ reaches the live member count. After END_COUNT_LIMIT unscaled passes
    // it raises a match error and leaves the match room, then goes on.
    for (int f = 0;; ++f) {
        if (countEnded_(nullptr) >= m_net_info.m_live_player_member) {
            break;
        }
        if (f >= END_COUNT_LIMIT) {
            std::fprintf(stderr, "race: a linked cabinet did not end its race in %d frames; link error\n",
                         END_COUNT_LIMIT);
            if (clNetwork::isLive()) {
                clNetwork& net = clNetwork::getInstance();
                net.raiseMatchError();
                net.getClientReceiver().disconnectMatchRoom(m_active_machine_id);
            }
            break;
        }
        updateAll();
        yield();
    }
}

void clRace::syncRaceAfterResult()
{
    clGameRule* r = rule();
    if (r == nullptr) {
        return;
    }
    auto send = [this]() {
        if (clNetwork::isLive()) {
            clNetwork::getInstance().sendOtherMember(m_result_packet);
        }
    };
    // The packet is sent before, during and after the sync, so a peer still waiting can keep
    // receiving it.
    send();
    // With one live member, or with no network, the sync is skipped and the records are built at
    // once.
    if (m_net_info.m_live_player_member > 1 && clNetwork::isLive()) {
        clNetwork& net = clNetwork::getInstance();
        for (;;) {
            updateAll();
            send();
            yield();
            // This loop has no other exit: it ends only when a syncRace call reports success.
            if (net.syncRace(GNF_RACE_RESULT, RESULT_SYNC_LIMIT)) {
                break;
            }
        }
    }
    send();

    stResultRecord rec[nsRaceAfter::CABINET_MAX];
    // Unlike at the goal, these slots are wanted whatever their goal state. Every cabinet that was
    // live or kept live gets a record.
    const bool all[nsRaceAfter::CABINET_MAX] = {true, true, true, true};
    buildRecords(m_net_info, m_active_machine_id, m_result_packet, *r, all, rec);
    // markGates fills each record's per-gate marks. They are copied into m_lap_players_rank only
    // for records marked used.
    nsRaceAfter::markGates(rec);
    for (int k = 0; k < nsRaceAfter::CABINET_MAX; ++k) {
        if (!rec[k].m_used) {
            continue;
        }
        for (int g = 0; g < nsRaceAfter::GATE_MAX; ++g) {
            r->mimp_car_list[k].m_lap_players_rank[g] = rec[k].m_gate[g].m_mark;
        }
    }
    int rank[nsRaceAfter::CABINET_MAX];
    // The winner is a slot, or negative when there is none. Only a non-negative winner updates the
    // winner and the win streak.
    const int winner = nsRaceAfter::finalOrder(rec, rank);
    for (int k = 0; k < nsRaceAfter::CABINET_MAX; ++k) {
        if (rank[k] >= 0) {
            r->mimp_car_list[k].m_players_rank = rank[k];
        }
    }
    clGameIo& io = clGameIo::getInstance();
    if (winner >= 0) {
        io.updateRaceWinner(static_cast<emPlayerId>(winner));
        io.addContinuedWinCount(static_cast<emPlayerId>(winner));
    }
    // The starting grid is written for every slot, including slots whose rank was not changed by
    // this exchange.
    r->setNoRule(true);
    for (int k = 0; k < nsRaceAfter::CABINET_MAX; ++k) {
        io.setStartingGridTable(k, r->mimp_car_list[k].m_players_rank);
    }
}

void clRace::afterRace()
{
    clGameRule* r = rule();
    if (r == nullptr) {
        return;
    }
    clGameIo& io = clGameIo::getInstance();
    const emGameMode mode = io.getGameMode();
    const bool versus = mode == GAME_MODE_VERSUS;
    const emStageId stage = io.getStageId();
    clGameRule::clCarWork& own = r->mimp_car_list[m_active_machine_id];
    const emRaceStatus result = nsRaceAfter::outcome(versus, own.m_race_status, r->m_race_status);

    // The cabinet goes quiet: lamps, seat data, motion, wheel servos, sound.
    m_race_led.reset();
    // m_actuator_safty ensures the motion alert is disabled only once, even if this runs again.
    if (m_device) {
        m_device->m_send_data = false;
        if (clMotionControlAlert::isLive() && !m_device->m_actuator_safty) {
            m_device->m_actuator_safty = true;
            clMotionControlAlert::getInstance().disable();
        }
    }
    if (clSteerDualDevice::isLive()) {
        clSteerDualDevice& dual = clSteerDualDevice::getInstance();
        // Servo output is switched off for both wheels while holding the dual device's lock.
        dual.lock();
        dual.setServoEnable(false, false);
        dual.unlock();
    }
    // The seat is told that play ended before the head lamps switch to the result pattern;
    // transData then sends the seat data.
    if (m_device && m_device->m_sheet_device != nullptr) {
        m_device->m_sheet_device->setGameStatus(KSGS_PLAY_END, true);
    }
    clHeadLed::init(LED_RESULT, 0);
    if (m_device && m_device->m_sheet_device != nullptr) {
        m_device->m_sheet_device->transData();
    }
    clRaceSound* snd = sound();
    if (snd != nullptr) {
        snd->setVolumeConfig(1, 1, 0, 0, 0, 0, -1, 0.5f, -1);
    }

    // The laps are finished when the own car's lap count reaches the rule's lap max. teamMileage
    // fills m_PlayerMileage from the rule's player mileage and this flag.
    const bool finished = own.m_lap >= r->m_lap_max;
    nsRaceAfter::teamMileage(r->m_player_mileage, finished, m_PlayerMileage);

    // The banner.
    const emRaceStatus banner = versus ? own.m_race_status : r->m_race_status;
    // In versus, if the own car is still running and the race has not timed out, no banner is
    // shown at all. For example, another cabinet has reached the goal while this one still drives.
    const bool running_on = versus && banner == RACE_STATUS_RUNNING && r->m_race_status != RACE_STATUS_TIME_OUT;
    if (!running_on) {
        if (banner == RACE_STATUS_GOAL) {
            // m_goal_effect is set by syncRaceAfterGoal after it has already shown the finish and
            // played the goal sound, so they are not repeated here.
            if (!m_goal_effect) {
                m_race_console->setFinish();
                m_race_console->setIsGoal();
                if (snd != nullptr) snd->playGoal();
            }
        } else if (result == RACE_STATUS_TIME_OUT) {
            // In versus, a time-out becomes a loss when any used car reached the goal or a loss
            // was already marked. Otherwise, and in every other mode, it shows time up.
            bool other_goal = false;
            for (int k = 0; k < PLAYER_ID_TERMINAL; ++k) {
                other_goal = other_goal || (r->mimp_car_list[k].m_used && r->mimp_car_list[k].m_race_status == RACE_STATUS_GOAL);
            }
            if (versus && (other_goal || m_lose_flag)) {
                m_lose_flag = true;
                m_race_console->setYouLose();
            } else {
                m_race_console->setTimeUp();
                m_race_console->setIsGoal();
                if (snd != nullptr) snd->playTimeUp();
            }
        }
    }

    // Outside versus, start or boost cuts the hold short; in versus the hold always runs its full
    // length.
    for (int f = frames(clRace::RESULT_HOLD); f > 0; --f) {
        updateAll();
        yield();
        if (!versus && skipPressed()) {
            break;
        }
    }
    m_result_create = true;
    yield();
    m_race_console->createResult(mode);

    int broken = 0, total = 0;
    // Without the fragile manager, both counts stay 0 and are passed as 0 to attackRate.
    if (clFragileManager::isLive()) {
        const clFragileManager& f = clFragileManager::getInstance();
        broken = static_cast<int>(f.getFragileBreakNum(clGameIo::getInstance().getActiveMachineId()));
        total = static_cast<int>(f.getFragileTotalNum());
    }
    const int attack = nsRaceAfter::attackRate(broken, total);
    m_camera->setMode(0);

    const bool unison = io.getTwoPlayerSubMode() == SUBMODE_2P_UNISON_MODE;
    if (own.m_race_status == RACE_STATUS_GOAL) {
        m_goal_flag = true;
        _nGoalCount = 0;
        // In unison mode a goal centres both steering wheels at 0.
        if (unison && m_device) {
            m_device->steer().setCenter(0, 0.0f);
            m_device->steer().setCenter(1, 0.0f);
        }
    }

    const float total_time = totalTime(*r, m_active_machine_id);
    const int points = own.m_solo_work[0].m_point + own.m_solo_work[1].m_point;
    const int landings =
        own.m_solo_work[0].m_special_jump_success_count + own.m_solo_work[1].m_special_jump_success_count;
    const clRaceConsoleJumpPop* pop = m_race_console->jumpPop();
    const clRaceConsoleJumpPop::cRaceLandData* landing_history = pop != nullptr ? &pop->getLandHistory() : nullptr;

    // Goal data is set only for a goal or a time-out, but every non-time-attack outcome then waits
    // for the result screen.
    if (mode != GAME_MODE_TIMEATTACK) {
        if (result == RACE_STATUS_GOAL || result == RACE_STATUS_TIME_OUT) {
            if (unison) {
                r->calcTeamworkPercentage();
                if (clBookkeeping::isLive()) {
                    clBookkeeping::getInstance().addTeamworkResult(r->m_teamwork_percentage);
                }
                _bStartAfterRaceHDR = true;
            }
            // Versus shows the rank from the result exchange, other modes show m_rank; both are
            // zero-based.
            const int rank_shown = (versus ? own.m_players_rank : own.m_rank) + 1;
            const bool goal_shown = finished && !(versus && m_lose_flag);
            // Only a two-player single race asks the teamwork ranking. A rank above 20 becomes 0,
            // which entryName treats as no entry.
            m_total_rank_in = 0;
            if (mode == GAME_MODE_SINGLE && r->m_play_member == 2) {
                m_total_rank_in = clTeamWorkGrade::isLive()
                                      ? clTeamWorkGrade::getInstance().GetEntryRank(r->m_teamwork_percentage, stage)
                                      : 0;
                if (m_total_rank_in > 20) {
                    m_total_rank_in = 0;
                }
            }
            m_race_console->setGoalData(goal_shown, rank_shown, total_time, points, landings, attack, mode,
                                        landing_history, m_total_rank_in < 0 ? 0 : m_total_rank_in);
            if (clBookkeeping::isLive()) {
                clBookkeeping::getInstance().endRace(total_time, m_goal_flag);
            }
        }

        m_console_mode = 1;
        if (!hasResult(*m_race_console)) {
            return;
        }
        // Versus waits for the result screen to finish or time out, then for the RESULT_END sync,
        // then for the screen to close. The sync loop has no time-out of its own; it ends only
        // when syncRace succeeds or the network is no longer live.
        if (versus) {
            int shown = 0;
            while ((m_race_console->resultVS() != nullptr || m_race_console->resultVS2Handle() != nullptr) &&
                   !m_race_console->isVSResultWaitSync() && !resultTimedOut(&shown)) {
                updateAll();
                yield();
            }
            while (clNetwork::isLive() &&
                   !clNetwork::getInstance().syncRace(GNF_RACE_RESULT_END, RESULT_END_SYNC_LIMIT)) {
                updateAll();
                yield();
            }
            m_race_console->setVSResultSyncFlag();
            int waited = 0;
            while (!m_race_console->getCloseFlg() && !resultTimedOut(&waited)) {
                updateAll();
                yield();
            }
            return;
        }
        int waited = 0;
        while (!m_race_console->getCloseFlg() && !resultTimedOut(&waited)) {
            updateAll();
            // The skip only asks the console to close. The loop still waits for getCloseFlg or the
            // time-out.
            if (skipPressed()) {
                m_race_console->setGoalClose();
            }
            yield();
        }
        return;
    }

    // Time attack.
    if (m_goal_flag && nsGameReplay::GhostCar_IsEffective()) {
        nsGameReplay::GhostCar_SetRecTotalTime(total_time);
    }
    // The time-attack rank is asked after any outcome, from the total time converted by timeMs. A
    // rank above 20 becomes 0, as in the other modes.
    m_total_rank_in = clTimeAttackGrade::isLive()
                          ? clTimeAttackGrade::getInstance().GetEntryRank(nsRaceAfter::timeMs(total_time), stage)
                          : 0;
    if (m_total_rank_in > 20) {
        m_total_rank_in = 0;
    }
    if (result != RACE_STATUS_GOAL && result != RACE_STATUS_TIME_OUT) {
        return;
    }
    stTARaceData data;
    // Every byte is set to 0xFF before the rule's speed data is copied over it. init_data is set
    // only when the data is stored.
    std::memset(&data, 0xFF, sizeof data);
    std::memcpy(data.speed_data, r->mimp_TimeAttackData.speed_data, sizeof data.speed_data);
    float laps[nsRaceAfter::TA_LAP_MAX];
    const int gates_per_lap = int(r->mimp_lap_line_list.size());
    // lapTimes fills laps from the own gate times, using the gate count per lap. Its return value
    // is passed to the console as the laps done.
    const int laps_done = nsRaceAfter::lapTimes(own.m_lap_time, clGameRule::LAP_TIME_MAX,
                                                r->getLap(m_active_machine_id, false), gates_per_lap, own.m_lap, laps);
    m_race_console->setTAGoalDate(stage, laps_done, r->m_true_lap_max, 0, total_time, laps,
                                  m_total_rank_in < 0 ? 0 : m_total_rank_in, -1, points, landing_history);
    m_console_mode = 3;
    int waited = 0;
    // Waits until the time-attack screen is gone, its status returns 7, or the wait times out.
    while (m_race_console->resultTA() != nullptr && m_race_console->getTARaceStatus() != 7 &&
           !resultTimedOut(&waited)) {
        updateAll();
        if (skipPressed()) {
            m_race_console->setTAGoalClose();
        }
        yield();
    }
    // Only a goal that ranks first replaces the stage's stored time-attack data.
    if (own.m_race_status == RACE_STATUS_GOAL && m_total_rank_in == 1 && clBackup::isLive()) {
        data.init_data = 1;
        clBackup::getInstance().getTARaceData(stage) = data;
        // A new record is kept across a power cut from this frame on.
        clBackup::getInstance().requestWrite();
    }
}

void clRace::entryName()
{
    // The yield happens only when graphics are live, giving the draw one frame with
    // m_name_entry_create set.
    m_name_entry_create = true;
    if (clGraphics::isLive()) {
        yield();
    }
    // The draw makes it; a race without a picture (or a draw that did not) makes it here.
    if (m_name_entry == nullptr) {
        m_name_entry = std::make_unique<clNameEntry>(0);
    }
    // The name entry object always exists from here on. Names are asked only after a goal ranked 1
    // to 20; the clamps above make an out-of-range rank 0.
    if (!m_goal_flag || m_total_rank_in < 1 || m_total_rank_in > 20) {
        return;
    }
    m_name_entry->setRank(m_total_rank_in);
    m_entry_draw = true;
    m_console_mode = 2;
    // Runs until the entry's run() reports done or frames(NAME_ENTRY_LIMIT) passes, with the race
    // updating each frame.
    for (int f = frames(NAME_ENTRY_LIMIT); f > 0; --f) {
        if (m_name_entry->run()) {
            break;
        }
        updateAll();
        yield();
    }
    clGameRule* r = rule();
    // Without the rule service, the names are not stored; the flags end the same way as on the
    // normal path.
    if (r == nullptr) {
        m_entry_draw = false;
        m_go_rank = true;
        return;
    }
    const clGameIo& io = clGameIo::getInstance();
    const emStageId stage = io.getStageId();
    // Both rankings use this same total time in milliseconds.
    const int time_score = nsRaceAfter::timeMs(totalTime(*r, m_active_machine_id));
    const bool motion_stop = m_device && m_device->m_motion_stop_once;
    // The new row goes into the spare entry; the sorted first twenty are stored.
    const bool stored = clRankingMemory::isLive();
    // rows is true only after a ranking table was copied into live ranking memory, so a backup
    // write is requested only then.
    bool rows = false;
    if (io.getGameMode() == GAME_MODE_TIMEATTACK && clTimeAttackGrade::isLive()) {
        rows = stored;
        clTimeAttackGrade& grade = clTimeAttackGrade::getInstance();
        clTimeAttackParam e;
        e.m_str = m_name_entry->getName(0, true);
        e.m_race_time = time_score;
        e.m_car_id = io.getCarId(m_active_machine_id);
        // The boost count and the device's motion-stop flag go into the row alongside the time.
        e.m_boost_use_num = r->mimp_car_list[m_active_machine_id].m_boost_use_count;
        e.m_motion_stop = motion_stop;
        grade.setGradeParam(e, stage, stRankingMemory::RANK_MAX);
        grade.Sort(stage);
        for (int i = 0; stored && i < stRankingMemory::RANK_MAX; ++i) {
            clRankingMemory::getInstance().setTimeRanking(grade.getGradeParam(stage, i), stage, i);
        }
    } else if (io.getGameMode() == GAME_MODE_SINGLE && r->m_play_member == 2 && clTeamWorkGrade::isLive()) {
        rows = stored;
        clTeamWorkGrade& grade = clTeamWorkGrade::getInstance();
        clTeamWorkParam e;
        // The team row has a point score of 0 and takes the names from entry slots 0 and 1.
        e.m_point_score = 0;
        e.m_str = m_name_entry->getName(0, true);
        e.m_str_2 = m_name_entry->getName(1, true);
        e.m_car_id = io.getCarId(m_active_machine_id);
        e.m_time_score = time_score;
        e.m_motion_stop = motion_stop;
        e.m_team_work = r->m_teamwork_percentage;
        e.m_boost_use = r->mimp_car_list[m_active_machine_id].m_boost_use_count;
        grade.setGradeParam(e, stage, stRankingMemory::RANK_MAX);
        grade.Sort(stage);
        for (int i = 0; stored && i < stRankingMemory::RANK_MAX; ++i) {
            clRankingMemory::getInstance().setTeamRanking(grade.getGradeParam(stage, i), stage, i);
        }
    }
    // The entered name is kept across a power cut from this frame on, not
    // only with the play's end.
    if (rows && clBackup::isLive()) {
        clBackup::getInstance().requestWrite();
    }
    // The entry stops drawing and m_go_rank is set, as on the path without a rule service.
    m_entry_draw = false;
    m_go_rank = true;
}
