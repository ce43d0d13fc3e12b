/*
 * Pure helpers for the race rules: countdown pacing, the mirror start, mixing the two players'
 * inputs in unison mode, the signed finish speed, car id choice, the ghost fade, and checks of
 * link samples and drive-log frames. None of them hold state, so they can be called in any order.
 */
#include "kelmor/race/race_rule.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace nsKelmorGameDef;

namespace nsRaceRule {

int countStep(int hfps)
{
    // Above 60 frames a second 60 / F is 0: the countdown would never end.
    return hfps > 0 ? std::max(1, 60 / hfps) : 1;
}

// At 60 fps the count step is 1, giving 300 + 390 = 690. At 30 fps the step is 2, giving 150 + 195
// = 345.
int accelVoiceWait(int hfps) { return 5 * hfps + 390 / countStep(hfps); }

void mirrorStart(int hcnt, float* hrate, bool* hflip)
{
    // e is the elapsed count out of 390. For hcnt 255, e is 135, so the rate is 0.5 and the flip
    // is on. For e of 180 or more, the rate is -1 and the flip stays on.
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
    // Each player's reach toward the other's side is capped at 0.25. With both at full left, the
    // sum is -1.25, and times 0.75 that gives -0.9375.
    float s = (std::clamp(hsteer0, -1.0f, 0.25f) + std::clamp(hsteer1, -0.25f, 1.0f)) * 0.75f;
    s = std::clamp(s, -1.0f, 1.0f);
    return hmirror_flip ? -s : s;
}

// Either player alone caps at half, so two players at 0.3 each give 0.6, clamped to 0.5, then
// doubled to 1.0.
float unisonPedal(float hpedal0, float hpedal1) { return std::clamp(hpedal0 + hpedal1, 0.0f, 0.5f) * 2.0f; }

int finishSpeed(float hspeed_kmh, bool hgoal)
{
    // A speed no int holds (or not a number) counts as standing still.
    int kmh = 0;
    if (std::isfinite(hspeed_kmh) && std::fabs(hspeed_kmh) < 1.0e6f) {
        kmh = static_cast<int>(hspeed_kmh);
    }
    // Goal speeds are positive and others negative. Zero becomes ±1, so the sign survives, and 0.5
    // km/h without a goal gives -1.
    if (hgoal) {
        return kmh == 0 ? 1 : kmh;
    }
    return kmh == 0 ? -1 : -kmh;
}

emCarId computerCarId(int hi)
{
    const int car = hi + CAR_ID_OTHER_CAR_TOP;
    // An index past the last car falls back to the first computer car.
    return static_cast<emCarId>(car < CAR_ID_TERMINAL ? car : CAR_ID_OTHER_CAR_TOP);
}

emCarId versusCarId(int hslot, int hown_car, bool hin_room, int hroom_car)
{
    if (hin_room) {
        return static_cast<emCarId>(hroom_car);
    }
    // Cars are assigned round the player cars from the one after the own car. Only one
    // CAR_ID_PLAYER_CAR_MEMBER is taken off.
    int car = hslot + 1 + hown_car;
    if (car >= CAR_ID_PLAYER_CAR_MEMBER) {
        car -= CAR_ID_PLAYER_CAR_MEMBER;
    }
    return static_cast<emCarId>(car);
}

float ghostAlpha(float halpha, bool hrise)
{
    // Each call moves the alpha 0.05 toward 0.85 when rising, or toward 0 when falling.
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
    // Only statuses from running up to, but not including, RACE_STATUS_TERMINAL pass.
    return status >= RACE_STATUS_RUNNING && status < RACE_STATUS_TERMINAL;
}

clMatrix postureOf(float hrx, float hry, float hrz, float hx, float hy, float hz)
{
    clMatrix m;
    m.identity();
    // Rotates about Y, then Z, then X, before the translation is set.
    m.rotateAY(hry);
    m.rotateAZ(hrz);
    m.rotateAX(hrx);
    m.setTrans(hx, hy, hz);
    return m;
}

bool clampLogFrame(stDriveLogFrameData_* f)
{
    const float all[] = {f->fSteer, f->fAccel, f->fBrake, f->vecX, f->vecY, f->vecZ,
                         f->rotX,   f->rotY,   f->rotZ,   f->fBoostPower};
    for (float v : all) {
        if (!std::isfinite(v)) return false;
    }
    // Once every value is known to be finite, only the inputs are clamped. Position and rotation
    // pass through unchanged.
    f->fSteer = std::clamp(f->fSteer, -1.0f, 1.0f);
    f->fAccel = std::clamp(f->fAccel, 0.0f, 1.0f);
    f->fBrake = std::clamp(f->fBrake, 0.0f, 1.0f);
    f->fBoostPower = std::clamp(f->fBoostPower, 0.0f, 1.0f);
    return true;
}

}  // namespace nsRaceRule
