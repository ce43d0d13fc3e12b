// The race's device output: seat data and status, the steering's unison
// pull, ground feel and shocks, the race lamps and the head lamps' stop state.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "kelmor/device/cabinet_lamps.h"
#include "kelmor/car/car_object.h"
#include "kelmor/console/race_console.h"
#include "kelmor/device/device.h"
#include "kelmor/car/grd_attr_data.h"
#include "kelmor/device/kelmor_device-motion_stop.h"
#include "kelmor/race/game_io.h"
#include "kelmor/race/race.h"
#include "kelmor/race/race_service.h"
#include "kelmor/records/game_backup.h"
#include "kernel/debug_font.h"
#include "kernel/input_device.h"

using namespace nsKelmorGameDef;

namespace {

// Clamps to 0..255 before the cast, because converting a float outside the range of unsigned char
// is undefined. Fractions are cut off, so 191.9 gives 191.
unsigned char toByte(float hv)
{
    float v = std::max(0.0f, std::min(255.0f, hv));
    return static_cast<unsigned char>(v);
}

// Returns null when the device list is not live or the index is outside it. The slot itself may
// hold null too, so callers check the result either way.
clInputInterface* inputDevice(int hindex)
{
    if (!clInputDevice::isLive()) return nullptr;
    clInputDevice& list = clInputDevice::getInstance();
    if (hindex < 0 || hindex >= list.m_numMaxDevices) return nullptr;
    return list.m_device_list[hindex];
}

// The unison display on the race console: the handle bounce (the sine of
// its bounce phase while the wheels clash, else 0) and the lamps' state.
float unisonBounce(const clRaceConsole* hconsole) { return hconsole != nullptr ? hconsole->getHandleBounce() : 0.0f; }

// Only contact and combine pass through. Any other value from the console, or having no console,
// reads as separate.
emUnisonState unisonState(const clRaceConsole* hconsole)
{
    const int s = hconsole != nullptr ? hconsole->getUnisonState() : UNISON_STATE_SEPARATE;
    return s == UNISON_STATE_CONTACT || s == UNISON_STATE_COMBINE ? emUnisonState(s) : UNISON_STATE_SEPARATE;
}

// Each steering shock kind maps to the seat's matching kind. The unison-mode shock and any
// unlisted kind map to none.
emSheetShockType sheetShockOf(emSteerShockType hkind)
{
    switch (hkind) {
    case STEER_SHOCK_TYPE_FRAGILE: return SHEET_SHOCK_TYPE_FRAGILE;
    case STEER_SHOCK_TYPE_WALL: return SHEET_SHOCK_TYPE_WALL;
    case STEER_SHOCK_TYPE_CAR: return SHEET_SHOCK_TYPE_CAR;
    case STEER_SHOCK_TYPE_LANDING: return SHEET_SHOCK_TYPE_LANDING;
    case STEER_SHOCK_TYPE_TAKEDOWN: return SHEET_SHOCK_TYPE_TAKEDOWN;
    default: return SHEET_SHOCK_TYPE_NONE;
    }
}

}  // namespace

// Does nothing unless the device and this cabinet's car both exist. The machine id is
// bounds-checked against the car list before indexing.
void clRace::updateDevice()
{
    clDevice* dev = m_device.get();
    clCarObject* car = (m_active_machine_id >= 0 && m_active_machine_id < int(m_car_object_list.size()))
                           ? m_car_object_list[m_active_machine_id]
                           : nullptr;
    if (dev == nullptr || car == nullptr) {
        return;
    }
    clKelmorSheetDevice* seat = dev->m_sheet_device;
    clSteerInterface& steer = *dev->m_steer_device;
    const clGameIo& io = clGameIo::getInstance();
    const bool unison = io.getTwoPlayerSubMode() == SUBMODE_2P_UNISON_MODE;
    // The rule may be absent. Later steps then treat the race as unfinished, send no boost power,
    // and shock wheel 0.
    const clGameRule* rule = clRaceService::isLive() ? &clRaceService::getInstance().getGameRule() : nullptr;

    // 1. The attract race moves the seat on its own.
    if (m_cnt == 178 && l_demo && l_sheet && seat != nullptr) {
        seat->setGameStatus(KSGS_ADVERTISE_DEMO_RACE, true);
        seat->transData();
    }
    // 2. This cabinet's car data.
    stKSCarData data;
    car->getKSCarData_(&data);
    // 3. A played race starts the seat.
    if (m_cnt == 178 && !l_demo && !l_initialize_race && seat != nullptr && clBackup::isLive() &&
        clBackup::getInstance().m_data.m_hard_setting.m_motion_level != 0) {
        seat->raceStart();
    }
    // 4. Seat data.
    if (dev->m_sheet && seat != nullptr) {
        if (dev->m_send_data) {
            unsigned char s = 0, a = 0, b = 0;
            // While the input wait counter is 1 or more, zeros go out. Steering maps -1..1 onto
            // 0..256, clamped: -1 gives 0, 0 gives 128, and +1 gives 255.
            if (dev->m_send_input_data_wait < 1) {
                s = toByte(m_now_steer * 128.0f + 128.0f);
                a = toByte(m_now_accel * 255.0f);
                b = toByte(m_now_brake * 255.0f);
            }
            // The seat status changes only while the motion alert is live and not in stop mode.
            // Once the frame count passes 180 it reads play-wait instead of play.
            if (clMotionControlAlert::isLive() &&
                clMotionControlAlert::getInstance().getAlertMode() != MOTION_CONTROL_ALERT_MODE_STOP) {
                seat->setGameStatus(m_cnt > 180 ? KSGS_PLAY_WAIT : KSGS_PLAY, false);
            }
            seat->setKSCarData(data);
            const emPlayerId me = io.getActiveMachineId();
            // Boost power reaches the seat only while this cabinet's player boosts; otherwise it
            // is 0.
            seat->setBoostPower(rule != nullptr && rule->isBoostNow(me) ? rule->getBoostPower(me) : 0.0f);
            seat->setRealInput(s, a, b);
        }
        seat->transData();
    }

    // The length of the car's force vector serves as its speed for the wheel pull, ground feel and
    // head lamps.
    const float speed = car->getForce_().length();
    // 5. Two players on one car: each wheel is pulled toward (or away from) the other's.
    if (!m_goal_flag && unison) {
        clInputInterface* d0 = inputDevice(0);
        clInputInterface* d1 = inputDevice(1);
        float s0 = 0.0f, s1 = 0.0f;
        if (d0 != nullptr && d1 != nullptr) {
            s0 = d0->getAnalogAX();
            s1 = d1->getAnalogAX();
        } else if (!m_missing_device_told) {
            std::fprintf(stderr, "race: an input device of the unison pair is missing; no wheel pull\n");
            m_missing_device_told = true;
        }
        // Each wheel's centre follows the other wheel's input times w. The pull points toward it
        // when the wheels differ by 0.2 or more, and away from it otherwise. k ramps from 0 at
        // speed×3.6 = 50 to 1 at 170. At speed 30: (108 − 50) / 120 = 0.483, so w = ±0.242.
        float sign = std::fabs(s1 - s0) >= 0.2f ? 1.0f : -1.0f;
        float k = std::max(0.0f, std::min((speed * 3.6f - 50.0f) / 120.0f, 1.0f));
        float w = k * sign * 0.5f;
        steer.setCenter(0, s1 * w);
        steer.setCenter(1, s0 * w);
        const float bounce = unisonBounce(m_race_console.get());
        DebugString(30, 27, "Handle Bounce : %+5.3f", bounce);
        // Both wheels get the unison shock on every frame the bounce stays above 0.9.
        if (bounce > 0.9f) {
            steer.shock(0, STEER_SHOCK_TYPE_UNISON_MODE);
            steer.shock(1, STEER_SHOCK_TYPE_UNISON_MODE);
        }
    }

    // 6. Ground feel under the two wheel sides.
    const bool finished =
        rule != nullptr && (rule->getRaceStatus() == RACE_STATUS_GOAL || rule->getRaceStatus() == RACE_STATUS_TIME_OUT);
    float visc[2] = {0.0f, 0.0f}, vib[2] = {0.0f, 0.0f}, seat_vib[2] = {0.0f, 0.0f};
    // While the car is in the air, every ground-feel value stays 0.
    if (!car->chkFly_()) {
        tdGroundAttribute sides[2];
        car->getGroundAttribute_(&sides[0], &sides[1]);
        float acc = 0.0f, sat = 0.0f, vi = 0.0f, vt = 0.0f, si = 0.0f, st = 0.0f;
        for (tdGroundAttribute attr : sides) {
            const stGrdAttrData* row = clGrdAttrData::isLive() ? clGrdAttrData::getInstance().find(attr) : nullptr;
            // A ground attribute with no table row adds 0.2 to both viscosity terms and nothing to
            // vibration.
            if (row == nullptr) {
                acc += 0.2f;
                sat += 0.2f;
                continue;
            }
            acc += row->m_viscosity_max_accel;
            sat += row->m_viscosity_saturate;
            vi += row->m_vibrate_interval;
            vt += row->m_vibrate_trq;
            si += row->m_sheet_vibrate_interval;
            st += row->m_sheet_vibrate_trq;
        }
        // f rises from 0 to 0.5 as speed goes from 0 to about 27.8; at speed 10 it is 0.18.
        // Viscosity is the mean of the two sides. The vibration sums times f reach that mean only
        // at full speed.
        float f = std::max(0.0f, std::min(speed * 0.036f, 1.0f)) * 0.5f;
        visc[0] = 0.5f * acc;
        visc[1] = 0.5f * sat;
        vib[0] = vi * f;
        vib[1] = vt * f;
        seat_vib[0] = si * f;
        seat_vib[1] = st * f;
    }
    // The zeros are still sent, so values from the previous frame do not linger on the wheel or
    // seat.
    if (finished || !m_steer_effect) {
        visc[0] = visc[1] = vib[0] = vib[1] = seat_vib[0] = seat_vib[1] = 0.0f;
    }
    steer.setViscosity(visc[0], visc[1]);
    steer.setVibrate(vib[0], vib[1]);
    if (seat != nullptr) {
        seat->setVibrate(seat_vib[0], seat_vib[1]);
    }

    // 7. At most one shock a frame; landing and takedown stay pending while shocks are off.
    if (!finished && m_steer_effect) {
        // Priority is landing, then takedown, car hit, fragile, then wall. Only the landing and
        // takedown flags are cleared here, so while shocks are off they stay set and fire later. A
        // car hit counts as fragile only when the other car was hit with power 0.
        emSteerShockType kind = STEER_SHOCK_TYPE_NONE;
        if (clCarObject::isLandingFlag()) {
            clCarObject::clearLandingFlag();
            kind = STEER_SHOCK_TYPE_LANDING;
        } else if (clCarObject::isTakeDownFlag()) {
            clCarObject::clearTakeDownFlag();
            kind = STEER_SHOCK_TYPE_TAKEDOWN;
        } else if (car->isHitCar_()) {
            kind = (!car->isHitOtherCar_() || car->getHitOtherCarPow_() != 0) ? STEER_SHOCK_TYPE_CAR
                                                                               : STEER_SHOCK_TYPE_FRAGILE;
        } else if (car->isHitFragile_()) {
            kind = STEER_SHOCK_TYPE_FRAGILE;
        } else if (car->isHitWall_()) {
            kind = STEER_SHOCK_TYPE_WALL;
        }
        if (kind != STEER_SHOCK_TYPE_NONE) {
            if (unison) {
                steer.shock(0, kind);
                steer.shock(1, kind);
            } else {
                // Without unison, only the current player's wheel is shocked, or wheel 0 with no
                // rule.
                steer.shock(rule != nullptr ? rule->getCurrentPlayer() : 0, kind);
            }
            if (seat != nullptr) {
                seat->shock(sheetShockOf(kind));
            }
        }
    }

    // 8. Race lamps.
    if (m_race_led != nullptr && !l_demo) {
        if (unison) {
            // The unison state is set before run so the lamps use this frame's value.
            m_race_led->setUnisonState(unisonState(m_race_console.get()));
        }
        m_race_led->run(m_active_machine_id, false);
    }
    // 9. Head lamps stop while the car stands.
    clHeadLed::setStop(!(speed * 3.6f > 0.0f));
    // 10, 11. The steering step, the input wait and the seat's wake-up notice.
    dev->update();
}
