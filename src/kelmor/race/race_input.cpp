// Who drives each cabinet-slot car this frame: the controls, the replay, a
// linked cabinet's samples or the ghost's log; and the own frame recorded.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "kelmor/car_object.h"
#include "kelmor/playdemo/ghost_car_manager.h"
#include "kelmor/playdemo/seq_race_demo.h"
#include "kelmor/race/game_io.h"
#include "kelmor/race/race.h"
#include "kelmor/race/race_service.h"
#include "kernel/input_device.h"
#include "netbox/network.h"

using namespace nsKelmorGameDef;

namespace nsRaceRule {

int countStep(int hfps)
{
    // Above 60 frames a second 60 / F is 0: the countdown would never end.
    return hfps > 0 ? std::max(1, 60 / hfps) : 1;
}

int accelVoiceWait(int hfps) { return 5 * hfps + 390 / countStep(hfps); }

void mirrorStart(int hcnt, float* hrate, bool* hflip)
{
    const int e = 390 - hcnt;
    float rate;
    if (e <= 90) {
        rate = 0.0f;
    } else if (e < 180) {
        rate = static_cast<float>(e - 90) / 90.0f;
    } else {
        rate = -1.0f;
    }
    *hrate = rate;
    *hflip = e > 90 && (rate < 0.0f || rate >= 0.5f);
}

float unisonSteer(float hsteer0, float hsteer1, bool hmirror_flip)
{
    float s = (std::clamp(hsteer0, -1.0f, 0.25f) + std::clamp(hsteer1, -0.25f, 1.0f)) * 0.75f;
    s = std::clamp(s, -1.0f, 1.0f);
    return hmirror_flip ? -s : s;
}

float unisonPedal(float hpedal0, float hpedal1) { return std::clamp(hpedal0 + hpedal1, 0.0f, 0.5f) * 2.0f; }

int finishSpeed(float hspeed_kmh, bool hgoal)
{
    // A speed no int holds (or not a number) counts as standing still.
    int kmh = 0;
    if (std::isfinite(hspeed_kmh) && std::fabs(hspeed_kmh) < 1.0e6f) {
        kmh = static_cast<int>(hspeed_kmh);
    }
    if (hgoal) {
        return kmh == 0 ? 1 : kmh;
    }
    return kmh == 0 ? -1 : -kmh;
}

emCarId computerCarId(int hi)
{
    const int car = hi + CAR_ID_OTHER_CAR_TOP;
    return static_cast<emCarId>(car < CAR_ID_TERMINAL ? car : CAR_ID_OTHER_CAR_TOP);
}

emCarId versusCarId(int hslot, int hown_car, bool hin_room, int hroom_car)
{
    if (hin_room) {
        return static_cast<emCarId>(hroom_car);
    }
    int car = hslot + 1 + hown_car;
    if (car >= CAR_ID_PLAYER_CAR_MEMBER) {
        car -= CAR_ID_PLAYER_CAR_MEMBER;
    }
    return static_cast<emCarId>(car);
}

float ghostAlpha(float halpha, bool hrise)
{
    return hrise ? std::min(halpha + 0.05f, 0.85f) : std::max(halpha - 0.05f, 0.0f);
}

bool checkLinkedSample(const sPostureBuffer& s)
{
    const float inputs[] = {s.m_steer, s.m_accel, s.m_brake, s.m_boostPower, s.m_time, s.m_loss_time};
    for (float v : inputs) {
        if (!std::isfinite(v)) return false;
    }
    for (int i = 0; i < 3; ++i) {
        if (!std::isfinite(s.m_pos[i]) || !std::isfinite(s.m_rot[i]) || !std::isfinite(s.m_force[i])) return false;
        // Far beyond any stage and any truck's speed: a damaged sample.
        if (std::fabs(s.m_pos[i]) > 1.0e6f || std::fabs(s.m_force[i]) > 1.0e4f || std::fabs(s.m_rot[i]) > 1.0e3f) {
            return false;
        }
    }
    if (s.m_steer < -1.0f || s.m_steer > 1.0f || s.m_accel < 0.0f || s.m_accel > 1.0f || s.m_brake < 0.0f ||
        s.m_brake > 1.0f || s.m_boostPower < 0.0f || s.m_boostPower > 1.0f) {
        return false;
    }
    // Read as plain bytes: the field may hold any word the link received.
    int status = 0;
    static_assert(sizeof(status) == sizeof(s.m_race_status), "race status is one word");
    std::memcpy(&status, &s.m_race_status, sizeof(status));
    return status >= RACE_STATUS_RUNNING && status < RACE_STATUS_TERMINAL;
}

bool clampLogFrame(stDriveLogFrameData_* f)
{
    const float all[] = {f->fSteer, f->fAccel, f->fBrake, f->vecX, f->vecY, f->vecZ,
                         f->rotX,   f->rotY,   f->rotZ,   f->fBoostPower};
    for (float v : all) {
        if (!std::isfinite(v)) return false;
    }
    f->fSteer = std::clamp(f->fSteer, -1.0f, 1.0f);
    f->fAccel = std::clamp(f->fAccel, 0.0f, 1.0f);
    f->fBrake = std::clamp(f->fBrake, 0.0f, 1.0f);
    f->fBoostPower = std::clamp(f->fBoostPower, 0.0f, 1.0f);
    return true;
}

}  // namespace nsRaceRule

namespace {

clGameRule* rule()
{
    return clRaceService::isLive() ? &clRaceService::getInstance().getGameRule() : nullptr;
}

clInputInterface* device(int hindex)
{
    clInputDevice& list = clInputDevice::getInstance();
    if (hindex < 0 || hindex >= list.m_numMaxDevices) {
        return nullptr;
    }
    return list.m_device_list[hindex];
}

}  // namespace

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
                    const bool flip = io.isMirrorMode() && io.m_mirror_mode_start_flip;
                    s = nsRaceRule::unisonSteer(d0->getAnalogAX(), d1->getAnalogAX(), flip);
                    a = nsRaceRule::unisonPedal(d0->getAnalogR(), d1->getAnalogR());
                    b = nsRaceRule::unisonPedal(d0->getAnalogL(), d1->getAnalogL());
                    if (r != nullptr && r->getRaceStatus(id) != RACE_STATUS_GOAL) {
                        r->setUnisonPlayerInput(d0->getGameAnalogAX(), d1->getGameAnalogAX(), d0->getAnalogR(),
                                                d1->getAnalogR(), d0->getAnalogL(), d1->getAnalogL());
                    }
                }
                clInputInterface* d_boost = device(0);
                k = !l_demo && d_boost != nullptr && d_boost->getSW(SW_BOOST) != 0;
            }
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
                    clMatrix m;
                    m.identity();
                    m.rotateAY(sample.m_rot[1]);
                    m.rotateAZ(sample.m_rot[2]);
                    m.rotateAX(sample.m_rot[0]);
                    m.setTrans(sample.m_pos[0], sample.m_pos[1], sample.m_pos[2]);
                    car->getCarLogic_()->setPostureWithTranslate(&m);
                    const clVector3 force(sample.m_force[0], sample.m_force[1], sample.m_force[2]);
                    car->setForce_(force);
                    car->setPlayerCarData_(sample.m_car_data);
                    if (i == m_net_info.m_match_server_id && r != nullptr) {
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
            if (!sampled) {
                s = client.m_steer;
                a = client.m_accel;
                b = client.m_brake;
                k = client.m_boost;
                client.m_cumulative_average_time = std::max(0.0f, client.m_cumulative_average_time - 0.033333f);
            }
        }

        if (m_master && r != nullptr) {
            const emRaceStatus own = r->getRaceStatus(m_active_machine_id);
            if (own == RACE_STATUS_TIME_OUT || own == RACE_STATUS_GOAL ||
                (own == RACE_STATUS_RUNNING && r->getRaceStatus() == RACE_STATUS_TIME_OUT)) {
                s = a = b = 0.0f;
                k = false;
            }
        }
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
            m_view_change_cancel = k && r != nullptr && r->getBoostPower(id) >= 1.0f;
        }
        car->input_(s, a, b, k);
    }
}
