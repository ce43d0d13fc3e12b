// Arbitrary bytes as a linked cabinet's car sample and as a drive-log frame:
// whatever the race accepts must be finite and in range before it reaches a
// car or the referee.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "kelmor/race/race_rule.h"

namespace {

void require(bool hok)
{
    if (!hok) std::abort();
}

bool finite(float v) { return std::isfinite(v); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    sPostureBuffer s;
    // The sample's plain fields, as the link's receiver copies them.
    float words[17] = {};
    std::memcpy(words, data, size < sizeof(words) ? size : sizeof(words));
    s.m_steer = words[0];
    s.m_accel = words[1];
    s.m_brake = words[2];
    s.m_boostPower = words[3];
    for (int i = 0; i < 3; ++i) {
        s.m_pos[i] = words[4 + i];
        s.m_rot[i] = words[7 + i];
        s.m_force[i] = words[10 + i];
    }
    s.m_time = words[13];
    s.m_loss_time = words[14];
    std::memcpy(&s.m_race_status, &words[15], sizeof(int));
    if (nsRaceRule::checkLinkedSample(s)) {
        require(s.m_steer >= -1.0f && s.m_steer <= 1.0f && s.m_accel >= 0.0f && s.m_accel <= 1.0f &&
                s.m_brake >= 0.0f && s.m_brake <= 1.0f && finite(s.m_time) && finite(s.m_loss_time));
        // The posture the race builds for the car.
        const clMatrix m =
            nsRaceRule::postureOf(s.m_rot[0], s.m_rot[1], s.m_rot[2], s.m_pos[0], s.m_pos[1], s.m_pos[2]);
        for (float v : m.list) require(finite(v));
        for (float v : s.m_force) require(finite(v));
    }

    stDriveLogFrameData_ f{};
    std::memcpy(&f, data, size < sizeof(f) ? size : sizeof(f));
    if (nsRaceRule::clampLogFrame(&f)) {
        const float all[] = {f.fSteer, f.fAccel, f.fBrake, f.vecX, f.vecY, f.vecZ, f.rotX, f.rotY, f.rotZ,
                             f.fBoostPower};
        for (float v : all) require(finite(v));
        require(f.fSteer >= -1.0f && f.fSteer <= 1.0f && f.fAccel >= 0.0f && f.fAccel <= 1.0f);
    }
    return 0;
}
