/*
 * Drives force feedback on two steering units through clSteerDualDevice, one slot per unit (h is 0
 * or 1). The constructor picks the units in use. update() first runs a warm-up and a handshake
 * that sends the torque curve and enables the servos. After that, on each acknowledged frame, it
 * recomputes each unit's target with params() and sends one of that unit's five commands in turn.
 * The shock and set calls only store values that the next update reads. stop() walks the stop
 * stages with bounded resends and clears m_init, so the destructor does not repeat it.
 */
#include "kelmor/device/steer_dual.h"

#include <cmath>
#include <cstdio>

#include "kelmor/race/game_io.h"
#include "kelmor/race/race_service.h"
#include "kernel/fiber.h"
#include "kernel/sq_app_conf.h"
#include "kernel/steer_dual_device.h"

namespace {

// The step of a unit's torque level in params(): the level rises or falls by 1/45 per acknowledged
// frame, so a full fade from 0 to 1 or back takes 45 such frames.
constexpr float kFade = 1.0f / 45.0f;
// The number of acknowledged frames a typed shock lasts; with the phase reset in shock() this is
// exactly one five-phase cycle.
constexpr int kShockFrames = 5;
constexpr int kPolls = 31;   // waiting polls before a stage is queued again
constexpr int kResends = 6;  // resends of one stage at the most

float clampf(float v, float lo, float hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

// Without a live race service the player is 0; the constructor keeps only its low bit, while
// params() compares the whole value with the unit index.
int currentPlayer()
{
    return clRaceService::isLive() ? clRaceService::getInstance().getGameRule().getCurrentPlayer() : 0;
}

bool unisonMode()
{
    // False whenever game IO is not live, so a race without it is never treated as unison.
    return clGameIo::isLive() &&
           clGameIo::getInstance().getTwoPlayerSubMode() == nsKelmorGameDef::SUBMODE_2P_UNISON_MODE;
}

// The vibration (interval, torque) of a shock type from the race constants.
void shockVibration(emSteerShockType type, float* interval, float* trq)
{
    *interval = 0.0f;
    *trq = 0.0f;
    // Without a live race service both outputs stay zero, so the shock gives no vibration.
    if (!clRaceService::isLive()) {
        return;
    }
    const clSqRaceConf& c = clRaceService::getInstance().getRaceConf();
    switch (type) {
    case STEER_SHOCK_TYPE_FRAGILE: *interval = c.m_shock_fragile_hit_interval; *trq = c.m_shock_fragile_hit_trq; break;
    case STEER_SHOCK_TYPE_WALL: *interval = c.m_shock_wall_hit_interval; *trq = c.m_shock_wall_hit_trq; break;
    case STEER_SHOCK_TYPE_CAR: *interval = c.m_shock_car_hit_interval; *trq = c.m_shock_car_hit_trq; break;
    case STEER_SHOCK_TYPE_LANDING: *interval = c.m_shock_landing_interval; *trq = c.m_shock_landing_trq; break;
    case STEER_SHOCK_TYPE_TAKEDOWN: *interval = c.m_shock_takedown_interval; *trq = c.m_shock_takedown_trq; break;
    // Any other type, UNISON_MODE included, leaves both outputs at zero; params() supplies
    // UNISON_MODE's values itself.
    default: break;
    }
}

}  // namespace

clSteerDual::clSteerDual(clClock& clock, clFiber* fiber)
    : m_steer_dual_device(clSteerDualDevice::isLive() ? &clSteerDualDevice::getInstance() : nullptr),
      m_clock(clock),
      m_fiber(fiber)
{
    // Without the device, or with the steering motor turned off in the app config, m_init stays
    // false and every call except setDirectTRQ does nothing.
    if (m_steer_dual_device == nullptr || !clSqAppConf::getInstance().m_use_steer_motor) {
        return;
    }
    // The driving unit starts at full torque level and the other at zero. Example: player 3 gives
    // unit 1 level 1, curve point 0.1 and scale 0.15, and gives unit 0 all zeros.
    const int d = currentPlayer() & 1;
    const int n = clRaceService::isLive() ? clRaceService::getInstance().getGameRule().getPlayMember() : 1;
    for (int h = 0; h < 2; ++h) {
        m_trq_level[h] = h == d ? 1.0f : 0.0f;
        m_tar_prm[h].trq_curve_point = m_trq_level[h] * 0.1f;
        m_tar_prm[h].trq_curve_scale = m_trq_level[h] * 0.15f;
    }
    m_use[d] = true;
    // The second unit is used only with more than one play member; without a live race service n
    // is 1.
    if (n > 1) {
        m_use[1 - d] = true;
    }
    m_steer_dual_device->setUseFlag(m_use[0], m_use[1]);
    m_init = true;
    // Status 0 starts the warm-up: update() raises it by one per call through its default case, so
    // after twenty calls it reaches 20, and the 21st call sends the torque curve.
    m_status = 0;
}

clSteerDual::~clSteerDual()
{
    // stop() clears m_init once it has run every stage, so wheels that are already parked are not
    // stopped twice.
    if (m_init) {
        stop();
    }
}

void clSteerDual::shock(int h, emSteerShockType type)
{
    // Only FRAGILE through UNISON_MODE are accepted; NONE and TERMINAL are dropped.
    if (!m_init || h < 0 || h > 1 || type < STEER_SHOCK_TYPE_FRAGILE || type > STEER_SHOCK_TYPE_UNISON_MODE) {
        return;
    }
    // A running shock holds its place against a lower type: with WALL running, FRAGILE is ignored,
    // while CAR, or another WALL, replaces it and restarts the count.
    if (m_vibrate_time[h] > 0 && m_vibrate_type[h] > type) {
        return;
    }
    m_vibrate_type[h] = type;
    m_vibrate_time[h] = kShockFrames;
    // Restarting the cycle at phase 0 sends the shock's vibration on the next acknowledged frame.
    // Trace: that frame counts 5 to 4 and sends it; the fifth frame counts 1 to 0 and clears the
    // type; the sixth frame's phase 0 sends the ground vibration again.
    m_cur[h] = 0;
}

void clSteerDual::shock(int h, float steer, float trq, int time)
{
    // time counts acknowledged update frames; a call with a non-positive count is dropped and
    // leaves a running shock alone.
    if (!m_init || h < 0 || h > 1 || time <= 0) {
        return;
    }
    // A new call replaces the running offsets and count instead of adding to them.
    m_shock[h] = time;
    m_trq_offset[h] = clampf(trq, 0.0f, 1.0f);
    m_center_offset[h] = clampf(steer, -1.0f, 1.0f);
}

void clSteerDual::setCenter(int h, float center)
{
    if (m_init && h >= 0 && h <= 1) {
        m_center[h] = center;
    }
}

void clSteerDual::setDirectTRQ(int h, int trq)
{
    if (m_steer_dual_device != nullptr) {
        // Unlike the other setters, this needs only the device, not m_init, and passes the value
        // straight on instead of storing it for update(). Values are clamped into a byte: -5 sends
        // 0 and 300 sends 255.
        m_steer_dual_device->setDirectTRQ(h, static_cast<unsigned char>(trq < 0 ? 0 : (trq > 255 ? 255 : trq)));
    }
}

void clSteerDual::setViscosity(float max_accel, float saturate)
{
    if (m_init) {
        // These are shared by both units; params() hands them only to a driving unit, and in
        // unison mode to both.
        m_viscosity_max_accel = max_accel;
        m_viscosity_saturate = saturate;
    }
}

void clSteerDual::setVibrate(float interval, float trq)
{
    if (m_init) {
        m_vibrate_interval = interval;
        m_vibrate_trq = trq;
    }
}

// Fills m_tar_prm[h] for one unit. In unison mode both units act as drivers at full torque.
// Otherwise the driving unit fades its torque in and gets ground viscosity and vibration. The
// other unit fades out, loses viscosity and feels only some shocks, at fixed strengths.
void clSteerDual::params(int h, int current_player, bool unison)
{
    stParam& t = m_tar_prm[h];
    // The offset from shock(h, steer, trq, time) shifts the centre, and the sum is clamped: a
    // centre of 0.8 with an offset of 0.5 gives 1.0.
    const float c = clampf(m_center[h] + m_center_offset[h], -1.0f, 1.0f);
    const emSteerShockType type = m_vibrate_type[h];
    auto groundVibration = [&] {
        t.vibrate_interval = clampf(m_vibrate_interval, 0.0f, 1.0f);
        t.vibrate_trq = clampf(m_vibrate_trq, 0.0f, 1.0f);
    };
    auto ownViscosity = [&] {
        // Example: a stored max_accel of 0.3 sends 0.6; any value of 0.5 or more saturates at 1.
        t.viscosity_max_accel = clampf(2.0f * m_viscosity_max_accel, 0.0f, 1.0f);
        t.viscosity_saturate = clampf(m_viscosity_saturate, 0.0f, 1.0f);
    };
    t.center = c;
    if (unison) {
        t.trq_curve_point = 0.1f;
        // Unison has no fade: a shock's torque offset adds to the base scale of 0.15.
        t.trq_curve_scale = clampf(m_trq_offset[h] + 0.15f, 0.0f, 1.0f);
        ownViscosity();
        if (type == STEER_SHOCK_TYPE_UNISON_MODE) {
            t.vibrate_interval = 0.04f;
            t.vibrate_trq = 0.15f;
        } else if (type != STEER_SHOCK_TYPE_NONE) {
            shockVibration(type, &t.vibrate_interval, &t.vibrate_trq);
        } else {
            groundVibration();
        }
        return;
    }
    const bool driver = current_player == h;
    float& level = m_trq_level[h];
    // m_trq_level persists between frames, so a change of driver crossfades: the new driver rises
    // from its current level while the other falls, each by kFade per call.
    level = clampf(level + (driver ? kFade : -kFade), 0.0f, 1.0f);
    t.trq_curve_point = level * 0.1f;
    // Example: level 0.5 with a torque offset of 0.2 gives a point of 0.05 and a scale of 0.175.
    t.trq_curve_scale = clampf((m_trq_offset[h] + 0.15f) * level, 0.0f, 1.0f);
    if (driver) {
        ownViscosity();
        if (type >= STEER_SHOCK_TYPE_FRAGILE && type <= STEER_SHOCK_TYPE_TAKEDOWN) {
            shockVibration(type, &t.vibrate_interval, &t.vibrate_trq);
        } else {
            groundVibration();
        }
        return;
    }
    t.viscosity_max_accel = 0.0f;
    t.viscosity_saturate = 0.0f;
    // On the other member's unit, WALL, UNISON_MODE and no shock all give no vibration.
    if (type == STEER_SHOCK_TYPE_CAR || type == STEER_SHOCK_TYPE_TAKEDOWN) {
        t.vibrate_interval = 0.3f;
        t.vibrate_trq = 0.7f;
    } else if (type == STEER_SHOCK_TYPE_FRAGILE || type == STEER_SHOCK_TYPE_LANDING) {
        t.vibrate_interval = 0.3f;
        t.vibrate_trq = 0.5f;
    } else {
        t.vibrate_interval = 0.0f;
        t.vibrate_trq = 0.0f;
    }
}

void clSteerDual::update()
{
    if (!m_init) {
        return;
    }
    clSteerDualDevice& dev = *m_steer_dual_device;
    const emSteerDeviceResultCode r = dev.wait();
    // This is cleared on every call, so the error shows only on frames whose answer is NG.
    m_steer_error = false;
    // Start-up: 20 sends both torque curves, 21 waits for the answer, 22 enables the servos of the
    // used units, and 23 waits again. At a wait, NG goes back to resend and any answer other than
    // OK keeps waiting. 24 is running, where checkStatus() turns true.
    switch (m_status) {
    case 20:
        dev.lock();
        dev.setTRQCurveHalfPoint(0, m_cur_prm[0].trq_curve_point, m_cur_prm[0].trq_curve_scale);
        dev.setTRQCurveHalfPoint(1, m_cur_prm[1].trq_curve_point, m_cur_prm[1].trq_curve_scale);
        dev.unlock();
        m_status = 21;
        return;
    case 21:
        m_status = r == SDRC_OK ? 22 : (r == SDRC_NG ? 20 : 21);
        return;
    case 22:
        dev.setServoEnable(m_use[0], m_use[1]);
        m_status = 23;
        return;
    case 23:
        m_status = r == SDRC_OK ? 24 : (r == SDRC_NG ? 22 : 23);
        return;
    case 24:
        break;
    default:
        ++m_status;
        return;
    }
    if (r == SDRC_NG) {
        m_steer_error = true;
        return;
    }
    // A pending answer sends nothing and leaves the shock counters and fades untouched, so they
    // count acknowledged frames, not calls.
    if (r != SDRC_OK) {
        return;
    }
    const int current = currentPlayer();
    const bool unison = unisonMode();
    dev.lock();
    // Phase 4 of unit 0's cycle carries the servo enable for both units, once every five
    // acknowledged frames.
    if (m_cur[0] == 4) {
        dev.setServoEnable(m_use[0], m_use[1]);
    }
    for (int h = 0; h < 2; ++h) {
        if (m_shock[h] > 0 && --m_shock[h] == 0) {
            m_trq_offset[h] = 0.0f;
            m_center_offset[h] = 0.0f;
        }
        if (m_vibrate_time[h] > 0 && --m_vibrate_time[h] == 0) {
            m_vibrate_type[h] = STEER_SHOCK_TYPE_NONE;
        }
        params(h, current, unison);
        const stParam& t = m_tar_prm[h];
        switch (m_cur[h]) {
        case 0: dev.setVibrate(h, t.vibrate_interval, t.vibrate_trq); break;
        case 1: dev.setViscosity(h, t.viscosity_max_accel, t.viscosity_saturate); break;
        case 2: {
            // The centre, from -1 to 1, maps to a byte: 0 gives 128, 0.5 gives 64, and -1 gives
            // 256, which the clamp turns into 255.
            const float b = std::trunc(128.0f - 128.0f * t.center);
            dev.initCenter(h, static_cast<unsigned char>(clampf(b, 0.0f, 255.0f)));
            break;
        }
        case 3: dev.setTRQCurveHalfPoint(h, t.trq_curve_point, t.trq_curve_scale); break;
        default: break;  // the servo command above serves both
        }
        // Each unit sends one command per acknowledged frame, so a changed target reaches the
        // device within five such frames.
        m_cur[h] = (m_cur[h] + 1) % 5;
    }
    dev.unlock();
}

void clSteerDual::waitFrame()
{
    if (m_fiber != nullptr) {
        m_fiber->yield();
    } else {
        // 16666 microseconds is one frame at 60 frames a second.
        m_clock.sleepUs(16666);
    }
}

// Sends the same neutral command to both units inside one lock. The centre byte 128 is the one
// update() derives from a centre of 0, and STOP_STATUS_OFF, through the default branch, switches
// both servos off.
void clSteerDual::queueStage(emStopStatus stage)
{
    clSteerDualDevice& dev = *m_steer_dual_device;
    dev.lock();
    switch (stage) {
    case STOP_STATUS_VIBRATE:
        dev.setVibrate(0, 0.0f, 0.0f);
        dev.setVibrate(1, 0.0f, 0.0f);
        break;
    case STOP_STATUS_VISCOSITY:
        dev.setViscosity(0, 0.0f, 0.0f);
        dev.setViscosity(1, 0.0f, 0.0f);
        break;
    case STOP_STATUS_CENTER:
        dev.initCenter(0, 128);
        dev.initCenter(1, 128);
        break;
    default:
        dev.setServoEnable(false, false);
        break;
    }
    dev.unlock();
}

void clSteerDual::stop()
{
    if (!m_init || m_steer_dual_device == nullptr) {
        return;
    }
    clSteerDualDevice& dev = *m_steer_dual_device;
    // A device already in error is left as it is, with m_init still set.
    if (dev.isError()) {
        return;
    }
    bool alive[2] = {true, true};
    // A device that never answers would hold the race here for ever: the
    // first wait has the same poll limit as a stage.
    for (int polls = 0; polls < kPolls; ++polls) {
        waitFrame();
        if (dev.wait() != SDRC_WAIT || dev.isStop()) {
            break;
        }
    }
    if (dev.isError()) {
        dev.setUseFlag(false, false);
        return;
    }
    // Units whose status is NG after the first wait drop out of use before any stop command goes
    // out.
    for (int h = 0; h < 2; ++h) {
        if (dev.getStatus(h) == SDRC_NG) {
            alive[h] = false;
        }
    }
    dev.setUseFlag(alive[0], alive[1]);
    // Each stage is queued and then polled once a frame until it is answered OK or the device
    // reports stop. An NG answer, or 31 waiting polls, queues it again, up to six resends. With
    // only waiting answers, a stage gives up after seven sends of 31 polls, 217 frames.
    for (int s = STOP_STATUS_VIBRATE; s < STOP_STATUS_TERMINAL; ++s) {
        const emStopStatus stage = static_cast<emStopStatus>(s);
        queueStage(stage);
        int resends = 0;
        int waits = 0;
        for (;;) {
            waitFrame();
            const emSteerDeviceResultCode r = dev.wait();
            if (r == SDRC_OK || dev.isStop()) {
                break;
            }
            if (r == SDRC_NG || (r == SDRC_WAIT && ++waits >= kPolls)) {
                if (dev.isError() || resends >= kResends) {
                    break;
                }
                ++resends;
                waits = 0;
                queueStage(stage);
            }
        }
        // An error ends the sequence at once, leaving m_init set and the use flags as they were.
        if (dev.isError()) {
            return;
        }
        // A unit that did not answer OK to a stage is dropped from use for the rest of the
        // sequence and never taken back.
        for (int h = 0; h < 2; ++h) {
            if (alive[h] && dev.getStatus(h) != SDRC_OK) {
                alive[h] = false;
            }
        }
        dev.setUseFlag(alive[0], alive[1]);
    }
    // Both units end out of use; with m_init cleared, the destructor and every setter but
    // setDirectTRQ do nothing.
    dev.setUseFlag(false, false);
    m_init = false;
}
