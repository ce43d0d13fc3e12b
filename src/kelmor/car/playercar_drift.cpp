/*
 * Runs the player's drift mode as a small state machine over clPlayerCar's public fields.
 * execDriftMode is the per-step driver. It ramps the drift strength and starts a drift either from
 * the two unison wheels or from a brake followed by steering. It ends the drift on low speed, a
 * wall hit, or too long near straight, using startDrift and endDrift to reset the counters.
 * limitSpeed pulls down speed above the start speed while drifting, and turn advances the heading
 * and offset from a steering amount. correctAngle turns the heading against the slip and decays
 * the offset, and motionAngle tilts the drawn body by the offset.
 */
#include "kelmor/car/playercar_drift.h"

#include <algorithm>
#include <cmath>

#include "kernel/input_device.h"
#include "kelmor/car/car_posture.h"
#include "kelmor/race/game_io.h"
#include "kelmor/race/race_service.h"
#include "kelmor/car/playercar.h"

using namespace nsCarPosture;

namespace nsPlayerCarDrift {


namespace {

bool unisonSteering()
{
    // Without game io there is no unison mode.
    if (!clGameIo::isLive()) {
        return false;
    }
    const clGameIo& io = clGameIo::getInstance();
    return io.m_sub_mode_2p == nsKelmorGameDef::SUBMODE_2P_UNISON_MODE && !io.m_ending;
}

// The two wheels of a unison car; with fewer than two input devices there is
// no two-wheel start.
bool readUnisonWheels(float* hw0, float* hw1)
{
    // Input devices 0 and 1 are the two wheels.
    const clInputInterface* d0 = clInputDevice::get(0);
    const clInputInterface* d1 = clInputDevice::get(1);
    if (d0 == nullptr || d1 == nullptr) {
        return false;
    }
    *hw0 = d0->getGameAnalogAX();
    *hw1 = d1->getGameAnalogAX();
    return true;
}

bool ownCar(const clPlayerCar& car)
{
    // Without game io, the car with player id 0 counts as the own car.
    int own = clGameIo::isLive() ? clGameIo::getInstance().getActiveMachineId() : 0;
    return car.m_playerid == own;
}

void requestVoice(int hvoice, float hratio)
{
    // Does nothing when there is no race service or no race sound.
    if (clRaceService::isLive() && clRaceService::getInstance().m_race_sound != nullptr) {
        clRaceService::getInstance().getRaceSound().playStreamVoice_Global(hvoice, hratio);
    }
}

// An offset of zero counts as the positive side.
int sideOf(float hofs) { return hofs < 0.0f ? -1 : 1; }

}  // namespace

void startDrift(clPlayerCar& car, float hspeed_kmh)
{
    // Closing the brake window and clearing the sums makes the end-of-drift averages cover only
    // this drift.
    car.m_iDriftModeStep = 0;
    car.m_iDriftModeCount = 0;
    car.m_fDriftStartSpeed = hspeed_kmh;
    car.m_bDriftStartFlag = true;
    car.m_nDriftCounter = 0;
    car.m_fDriftSpeedSum = 0.0f;
    car.m_fDriftAngleSum = 0.0f;
}

void endDrift(clPlayerCar& car)
{
    car.m_iDriftModeStep = 0;
    car.m_iDriftModeCount = 0;
    car.m_iDriftEndCounter = 0;
    // The end count is reloaded, so shortenings from the last drift do not carry over.
    // m_fDriftActionParam is not reset and ramps down from the next call.
    car.m_iDriftEndCount = car.m_iDriftMode_EndCount;
    car.m_iDriftEndCheck = 0;
    car.m_bDriftStartFlag = false;
}

void execDriftMode(clPlayerCar& car, float v, float a, float b, float s)
{
    // D1: strength ramp.
    float p = car.m_fDriftActionParam + (car.m_bDriftStartFlag ? 0.033333335f : -0.033333335f);
    // 0.033333335 is about 1/30, so the strength goes from 0 to 1 in 30 calls.
    car.m_fDriftActionParam = clampf(chk(p), 0.0f, 1.0f);

    // D2: both players turn their wheels fully the same way.
    if (unisonSteering()) {
        float w0 = 0.0f;
        float w1 = 0.0f;
        // Both wheels must be near full lock the same way: 0.8 and 0.8 give a sum of 1.6 and a
        // difference of 0. This also restarts a drift that is already running.
        if (readUnisonWheels(&w0, &w1) && std::fabs(w0 + w1) > 1.5f && std::fabs(w0 - w1) < 0.15f) {
            startDrift(car, v);
        }
    }

    // D3: a brake at speed opens the window, then hard steering with the
    // accelerator down starts the drift.
    bool straight_to_run = false;
    if (!car.m_bDriftStartFlag) {
        if (car.m_iDriftModeStep == 0) {
            // With the default start speed of 50, a brake above 0.2 opens a window of 15 counts.
            if (v > car.m_fDriftMode_StartSpeed && b > 0.2f) {
                car.m_iDriftModeStep = 1;
                car.m_iDriftModeCount = 15;
                straight_to_run = true;
            }
        } else if (car.m_iDriftModeStep == 1 && v > car.m_fDriftMode_StartSpeed) {
            // When no drift starts, the count also drops again below, so it loses 2 per call. The
            // start test passes until the eighth call (count 0), and that call's second decrement
            // closes the window.
            --car.m_iDriftModeCount;
            if (car.m_iDriftModeCount >= 0 && a > 0.5f && std::fabs(s) > 0.7f) {
                startDrift(car, v);
                straight_to_run = true;
            }
        }
    }
    // A call that just opened the window or started a drift skips the countdown and the low-speed
    // exit.
    if (!straight_to_run) {
        if (car.m_iDriftModeStep == 1) {
            --car.m_iDriftModeCount;
            if (car.m_iDriftModeCount < 0) {
                car.m_iDriftModeStep = 0;
                car.m_iDriftModeCount = 0;
            }
        }
        // Dropping below the start speed ends the drift and skips the rest.
        if (v < car.m_fDriftMode_StartSpeed) {
            endDrift(car);
            car.m_fDriftStartSpeed = 0.0f;
            return;
        }
    }

    // D4: the running drift.
    if (!car.m_bDriftStartFlag) {
        car.m_iDriftEndCounter = 0;
        return;
    }
    // The sums grow while the flag is set, even during the strength ramp.
    ++car.m_nDriftCounter;
    car.m_fDriftSpeedSum = chk(car.m_fDriftSpeedSum + v);
    car.m_fDriftAngleSum = chk(car.m_fDriftAngleSum + std::fabs(car.m_dir_ofs));
    // The end checks wait until the ramp has reached exactly 1, which clampf allows.
    if (car.m_fDriftActionParam != 1.0f) {
        return;
    }
    if (car.m_wallhit_front || car.m_wallhit_rea) {
        // Execution goes on with the counters just reset.
        endDrift(car);
    }
    float ofs = car.m_dir_ofs;
    if (std::fabs(ofs) >= car.m_fDriftMode_EndAngle) {
        // Each swing through the end angle to the other side shortens the drift.
        if (car.m_iDriftEndCheck != 0 && sideOf(ofs) != car.m_iDriftEndCheck) {
            // Removes a quarter of the count: 30 gives 23, then 23 gives 18, always kept between 0
            // and the configured count.
            int n = car.m_iDriftEndCount - car.m_iDriftEndCount / 4;
            car.m_iDriftEndCount = std::max(std::min(n, car.m_iDriftMode_EndCount), 0);
            car.m_iDriftEndCheck = 0;
        }
        car.m_iDriftEndCounter = 0;
        return;
    }
    if (car.m_iDriftEndCheck == 0 && ofs != 0.0f) {
        // Remembers which side the offset was on once it came back inside the end angle.
        car.m_iDriftEndCheck = sideOf(ofs);
    }
    ++car.m_iDriftEndCounter;
    // The drift ends after more than m_iDriftEndCount calls in a row inside the end angle.
    if (car.m_iDriftEndCounter <= car.m_iDriftEndCount) {
        return;
    }
    endDrift(car);
    // A long, fast, even drift that ends straight earns the voice.
    if (ownCar(car) && car.m_nDriftCounter > 120) {
        float n = static_cast<float>(car.m_nDriftCounter);
        float mean_angle = chk(car.m_fDriftAngleSum / n);
        float mean_speed = chk(car.m_fDriftSpeedSum / n);
        // For example, a mean angle of 10, a mean speed of 170 and a final offset of 4 (under 5)
        // play the voice.
        if (std::fabs(ofs) < 0.5f * mean_angle && mean_speed > 160.0f && mean_angle > 8.0f && mean_angle < 15.0f) {
            requestVoice(DRIFT_VOICE_ID, 1.0f);
        }
    }
}

float limitSpeed(const clPlayerCar& car, float q)
{
    // The start speed is kept in km/h and compared with m/s as it is.
    if (car.m_bDriftStartFlag && q > car.m_fDriftStartSpeed) {
        // With a start speed of 100 and q = 120, an offset of 5 gives 110, an offset of 10 gives
        // 100, and 30 or more gives the cap factor 3, which gives 60.
        q = chk(q - (q - car.m_fDriftStartSpeed) * clampf(chk(0.1f * std::fabs(car.m_dir_ofs)), 0.0f, 3.0f));
    }
    return q;
}

void turn(clPlayerCar& car, float tau)
{
    bool active = car.m_bDriftStartFlag;
    if (car.m_steer > 0.0f) {
        // The offset moves a fraction Add toward tau·Power: with tau 1, Power 200, Add 0.002 and
        // offset 0, the result is 0.4. A steer of exactly 0 takes the other branch.
        car.m_dir_ofs = chk(car.m_dir_ofs + (tau * car.m_fDriftMode_Power - car.m_dir_ofs) * car.m_fDriftMode_Add);
        // Outside a drift the heading turns by tau. During a drift it is scaled by Under (2) when
        // the offset lies on the steering side, and by InvSteer (0.3) otherwise.
        float k = !active ? 1.0f : (car.m_dir_ofs >= 0.0f ? car.m_fDriftMode_Under : car.m_fDriftMode_InvSteer);
        car.m_dir = chk(car.m_dir + tau * k);
    } else {
        car.m_dir_ofs = chk(car.m_dir_ofs + (-tau * car.m_fDriftMode_Power - car.m_dir_ofs) * car.m_fDriftMode_Add);
        float k = !active ? 1.0f : (car.m_dir_ofs > 0.0f ? car.m_fDriftMode_InvSteer : car.m_fDriftMode_Under);
        car.m_dir = chk(car.m_dir - tau * k);
    }
    car.m_dir_ofs = clampf(car.m_dir_ofs, -car.m_fDriftMode_Max, car.m_fDriftMode_Max);
}

void correctAngle(clPlayerCar& car, float s)
{
    const stCarStatus* st = car.m_car_status;
    clVector3 a = flatUnit(car.m_force.x, car.m_force.z);
    clVector3 b = flatUnit(car.m_mv.x, car.m_mv.z);
    // The 2D cross product of the flattened velocity and m_mv is the sine of the angle between
    // them, and asin turns it into degrees: at 90° apart it gives 1, so delta is 90 before the
    // range clamp.
    float cr = clampf(chk(a.x * b.z - a.z * b.x), -1.0f, 1.0f);
    float delta = chk(static_cast<float>(static_cast<double>(std::asin(cr)) * 57.29577951308232));
    delta = clampf(delta, -st->m_drift_angle_range, st->m_drift_angle_range);
    // Past the drift angle, the skid flag is set and the heading turns against delta. With no
    // steering and a small delta, the heading moves by delta·m_drift_recover.
    if (std::fabs(delta) > st->m_drift_angle) {
        car.m_skid_flag = true;
        if (st->m_drift_mode != 0) {
            car.m_dir = chk(car.m_dir - delta * (std::fabs(s) + st->m_drift_a_offset) * st->m_drift_a_scale);
        } else {
            car.m_dir = chk(car.m_dir - (delta * st->m_drift_k_keep - delta * 0.5f * st->m_drift_k_steer * s));
        }
    } else if (car.m_steer == 0.0f) {
        car.m_dir = chk(car.m_dir + delta * st->m_drift_recover);
    }
    // The offset decays by 0.0075 when delta is at least 8 and by 0.015 otherwise: an offset of 20
    // becomes 19.85 or 19.7.
    float back = std::fabs(delta) >= car.m_fDriftMode_ReturnAngle ? car.m_fDriftMode_ReturnOutAdd
                                                                  : car.m_fDriftMode_ReturnInAdd;
    car.m_dir_ofs = chk(car.m_dir_ofs * (1.0f - back));
}

void motionAngle(clPlayerCar& car)
{
    // Uses the posture's third basis row as the body axis.
    clVector3 f(car.m_posture.list[8], car.m_posture.list[9], car.m_posture.list[10]);
    clVector3 u = unitOf(car.m_force);
    float limit = 60.0f;
    if (u.length2() != 0.0f && f.length2() != 0.0f) {
        clVector3 fu = unitOf(f);
        float d = clampf(fu.dot(&u), -1.0f, 1.0f);
        // gamma is the angle in degrees between the body axis and the velocity. The limit shrinks
        // with it: a gamma of 20 leaves a limit of 40. With either vector zero, the limit stays at
        // 60.
        float gamma = chk(static_cast<float>(static_cast<double>(1.5707964f - std::asin(d)) * 57.29577951308232));
        limit = clampf(60.0f - gamma, 0.0f, 60.0f);
    }
    // With no ground slip, full strength and an offset of 10, the target is 10 degrees.
    float target = clampf(
        chk((car.m_fGroundSlipBodyAnglePer * car.m_fGroundSlip + car.m_fDriftActionParam) * car.m_dir_ofs), -limit,
        limit);
    // Closes 60% of the remaining gap on each call.
    car.m_fDriftMotionAngle = chk(car.m_fDriftMotionAngle + (target - car.m_fDriftMotionAngle) * 0.6f);
    // Only the drawn posture turns; the physics posture stays as it was.
    car.m_draw_posture.rotateAY(degToRad(car.m_fDriftMotionAngle));
}

}  // namespace nsPlayerCarDrift
