// Who drives each cabinet-slot car this frame: the controls, the replay, a
// linked cabinet's samples or the ghost's log; and the own frame recorded.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "kelmor/car/car_object.h"
#include "kelmor/playdemo/ghost_car_manager.h"
#include "kelmor/playdemo/seq_race_demo.h"
#include "kelmor/race/game_io.h"
#include "kelmor/race/race.h"
#include "kelmor/race/race_service.h"
#include "kernel/input_device.h"
#include "netbox/network.h"

using namespace nsKelmorGameDef;

namespace {

// Null without a live race service.
clGameRule* rule()
{
    return clRaceService::isLive() ? &clRaceService::getInstance().getGameRule() : nullptr;
}

// Bounds-checked lookup; an index in range can still give a null entry.
clInputInterface* device(int hindex)
{
    clInputDevice& list = clInputDevice::getInstance();
    if (hindex < 0 || hindex >= list.m_numMaxDevices) {
        return nullptr;
    }
    return list.m_device_list[hindex];
}

}  // namespace

// Builds one log frame from the given inputs and the car's posture: position from matrix elements
// 12 to 14 and YZX Euler angles. iBoost bit 0 is the boost input, bit 1 the rule's boosting state.
// The same frame goes to the replay and the ghost recorder; the slot's car must exist.
void clRace::replayRecordJob_(int hslot, float hsteer, float haccel, float hbrake, bool hboost)
{
    const bool rec = nsGameReplay::IsGameReplayRec();
    const bool ghost = nsGameReplay::GhostCar_IsEffective();
    if (!rec && !ghost) {
        return;
    }
    const clCarObject* car = m_car_object_list[hslot];
    const clGameRule* r = rule();
    const clMatrix& m = car->getPostureMatrix_();
    stDriveLogFrameData_ frame{};
    frame.fSteer = hsteer;
    frame.fAccel = haccel;
    frame.fBrake = hbrake;
    frame.vecX = m.list[12];
    frame.vecY = m.list[13];
    frame.vecZ = m.list[14];
    EularcalculateYZX(m, &frame.rotX, &frame.rotY, &frame.rotZ);
    const emPlayerId id = static_cast<emPlayerId>(hslot);
    frame.iBoost = (hboost ? 1 : 0) | ((r != nullptr && r->isBoostNow(id)) ? 2 : 0);
    frame.fBoostPower = r != nullptr ? r->getBoostPower(id) : 0.0f;
    if (rec) {
        nsGameReplay::GameReplayWriteFrame(frame);
    }
    if (ghost) {
        nsGameReplay::GhostCar_SetRecFrame(frame);
    }
}

// True only when a frame was read and clampLogFrame accepts it; otherwise the caller must ignore
// the frame.
bool clRace::replayPlayJob_(stDriveLogFrameData_* hframe, bool hghost)
{
    const bool got = hghost ? nsGameReplay::GhostCar_GetReplayFrame(*hframe, false)
                            : nsGameReplay::GameReplayReadFrame(*hframe, true);
    return got && nsRaceRule::clampLogFrame(hframe);
}

void clRace::inputPlayer()
{
    clGameIo& io = clGameIo::getInstance();
    clGameRule* r = rule();
    const int current = r != nullptr ? r->getCurrentPlayer() : 0;
    clInputInterface* d = device(current);

    // t is seconds since the real timer started, from this frame's time of day; it stays 0 until
    // the first play-race send and while m_top is negative.
    float t = 0.0f;
    if (m_real_timer.m_top >= 0.0 && !m_first_send) {
        const timeval& tv = clTimer::frameTod;
        const double now = static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) * 1e-6;
        t = static_cast<float>(now - m_real_timer.m_top);
    }
    m_send_real_time = m_old_send_real_time = t;

    const bool versus = io.getGameMode() == GAME_MODE_VERSUS;
    const bool unison = io.getTwoPlayerSubMode() == SUBMODE_2P_UNISON_MODE;
    for (int i = 0; i < PLAYER_ID_TERMINAL; ++i) {
        clCarObject* car = m_car_object_list[i];
        if (car == nullptr) {
            continue;
        }
        const emPlayerId id = static_cast<emPlayerId>(i);
        float s = 0.0f, a = 0.0f, b = 0.0f;
        bool k = false;
        // Own car: inputs stay 0 unless m_input_data_use is on and the needed devices exist; the
        // missing-device message prints once per race object.
        if (i == m_active_machine_id) {
            if (m_input_data_use) {
                clInputInterface* d0 = device(0);
                clInputInterface* d1 = device(1);
                const bool missing = unison ? (d0 == nullptr || d1 == nullptr) : d == nullptr;
                if (missing) {
                    if (!m_missing_device_told) {
                        std::fprintf(stderr, "race: no input device for the driver; the car gets no input\n");
                        m_missing_device_told = true;
                    }
                } else if (!unison) {
                    s = d->getGameAnalogAX();
                    a = d->getAnalogR();
                    b = d->getAnalogL();
                } else {
                    // Unison combines both pads, flipping steering only in mirror mode after the
                    // start flip; the rule gets both raw inputs until the own car reaches the
                    // goal.
                    const bool flip = io.isMirrorMode() && io.m_mirror_mode_start_flip;
                    s = nsRaceRule::unisonSteer(d0->getAnalogAX(), d1->getAnalogAX(), flip);
                    a = nsRaceRule::unisonPedal(d0->getAnalogR(), d1->getAnalogR());
                    b = nsRaceRule::unisonPedal(d0->getAnalogL(), d1->getAnalogL());
                    if (r != nullptr && r->getRaceStatus(id) != RACE_STATUS_GOAL) {
                        r->setUnisonPlayerInput(d0->getGameAnalogAX(), d1->getGameAnalogAX(), d0->getAnalogR(),
                                                d1->getAnalogR(), d0->getAnalogL(), d1->getAnalogL());
                    }
                }
                // Boost comes from device 0 in every submode, and never in a demo.
                clInputInterface* d_boost = device(0);
                k = !l_demo && d_boost != nullptr && d_boost->getSW(SW_BOOST) != 0;
            }
            // These keep the driver's inputs before the stop and replay overrides below.
            m_now_steer = s;
            m_now_accel = a;
            m_now_brake = b;
            m_now_boost = k;
            m_client_race_data_player = true;
        } else if (versus && m_net_info.m_players_state[i].m_live) {
            stNetInfo::clClient& client = m_net_info.m_clients[i];
            bool sampled = false;
            if (r == nullptr || r->getRaceStatus(id) != RACE_STATUS_GOAL) {
                sPostureBuffer sample;
                if (clNetwork::isLive() && clNetwork::getInstance().getPlayInfoFromRealTime(i, sample, t) &&
                    nsRaceRule::checkLinkedSample(sample)) {
                    sampled = true;
                    s = sample.m_steer;
                    a = sample.m_accel;
                    b = sample.m_brake;
                    k = sample.m_boost;
                    if (r != nullptr) {
                        if (r->isBoostNow(id) && !sample.m_boost) {
                            r->endBoost(id);
                        } else if (!r->isBoostNow(id) && sample.m_boost) {
                            r->startBoost(id);
                        }
                    }
                    client.setInput(s, a, b, k, sample.m_boostPower);
                    client.setRealTime(t);
                    clMatrix m = nsRaceRule::postureOf(sample.m_rot[0], sample.m_rot[1], sample.m_rot[2],
                                                       sample.m_pos[0], sample.m_pos[1], sample.m_pos[2]);
                    car->getCarLogic_()->setPostureWithTranslate(&m);
                    const clVector3 force(sample.m_force[0], sample.m_force[1], sample.m_force[2]);
                    car->setForce_(force);
                    car->setPlayerCarData_(sample.m_car_data);
                    if (i == m_net_info.m_match_server_id && r != nullptr) {
                        // Negative times clamp to 0; non-finite power levels become 0.
                        r->setTime(std::max(0.0f, sample.m_time));
                        r->setLossTime(std::max(0.0f, sample.m_loss_time));
                        float levels[4];
                        if (clNetwork::getInstance().getPowerLevel(i, levels)) {
                            for (int p = 0; p < 4; ++p) {
                                m_players_power_level[p] = std::isfinite(levels[p]) ? levels[p] : 0.0f;
                            }
                        }
                    }
                    if (!m_net_info.m_race_end && r != nullptr) {
                        r->setRaceStatus(id, sample.m_race_status);
                    }
                }
            }
            // No usable sample: repeat the client's last inputs and take one thirtieth of a second
            // off its average time, not below 0.
            if (!sampled) {
                s = client.m_steer;
                a = client.m_accel;
                b = client.m_brake;
                k = client.m_boost;
                client.m_cumulative_average_time = std::max(0.0f, client.m_cumulative_average_time - 0.033333f);
            }
        }

        // On the master every car's inputs are zeroed once the own car timed out or finished, or
        // is running after the overall race timed out.
        if (m_master && r != nullptr) {
            const emRaceStatus own = r->getRaceStatus(m_active_machine_id);
            if (own == RACE_STATUS_TIME_OUT || own == RACE_STATUS_GOAL ||
                (own == RACE_STATUS_RUNNING && r->getRaceStatus() == RACE_STATUS_TIME_OUT)) {
                s = a = b = 0.0f;
                k = false;
            }
        }
        // Recording takes the inputs after the stop override; during a replay the own car then
        // drives from the replay frame, boost from bit 0.
        if (i == m_active_machine_id) {
            replayRecordJob_(i, s, a, b, k);
            if (nsGameReplay::IsGameReplay()) {
                stDriveLogFrameData_ frame{};
                if (replayPlayJob_(&frame, false)) {
                    s = frame.fSteer;
                    a = frame.fAccel;
                    b = frame.fBrake;
                    k = (frame.iBoost & 1) != 0;
                }
            }
        }
        // The ghost drives from its log, or with zero inputs when no frame is usable; its boost
        // power and boosting state follow the log's bit 1.
        if (i == m_ghost_id && nsGameReplay::GhostCar_IsEffective()) {
            stDriveLogFrameData_ frame{};
            bool boosting = false;
            float power = 0.0f;
            if (replayPlayJob_(&frame, true)) {
                s = frame.fSteer;
                a = frame.fAccel;
                b = frame.fBrake;
                k = (frame.iBoost & 1) != 0;
                boosting = (frame.iBoost & 2) != 0;
                power = frame.fBoostPower;
            } else {
                s = a = b = 0.0f;
                k = false;
            }
            if (r != nullptr) {
                r->setBoostPower(id, power);
                if (!r->isBoostNow(id) && boosting) {
                    r->startBoost(id);
                } else if (r->isBoostNow(id) && !boosting) {
                    r->endBoost(id);
                }
            }
        }
        if (i == m_active_machine_id) {
            // Holding boost with power of 1.0 or more blocks the view change in updateGame.
            m_view_change_cancel = k && r != nullptr && r->getBoostPower(id) >= 1.0f;
        }
        car->input_(s, a, b, k);
    }
}
