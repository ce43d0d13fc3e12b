// The player car's engine, ground, squeal, boost and wall sounds.
#include "kelmor/car/car_object.h"
#include "kelmor/car/car_object_race.h"

using namespace nsKelmorGameDef;

namespace {

// Cue of the common cue sheet for a car-to-car hit.
const int CUE_CAR_HIT = 48;

// A sound control value held to 0..hhi while still a float: a speed or an
// engine speed gone wild, or NaN, must not reach an undefined cast.
int controlValue(float hv, int hhi)
{
    return hv >= float(hhi) ? hhi : (hv > 0.0f ? static_cast<int>(hv) : 0);
}

}  // namespace

void clCarObject::updateSound_()
{
    clRaceSound* sound = nsCarObjectRace::raceSound();
    if (sound == nullptr) {
        return;
    }
    const clPlayerCar& car = *m_car_logic;
    const int h = m_se_handle;
    const float speed = car.m_force.length() * 3.6f;

    // The race sound takes positions with x and z exchanged.
    if (m_focus_flag) {
        const clMatrix& cam = car.m_cam_posture;
        sound->setListener(cam.list[14], cam.list[13], cam.list[12], car.m_dir);
    }

    if (isActiveMachine_()) {
        const bool boost = isBoostNow_();
        if (boost) {
            sound->setBoostVolume(h, m_effector.getBoostFlameScale());
        }
        clGameRule* rule = nsCarObjectRace::gameRule();
        if (rule != nullptr && rule->getRaceStatus() == RACE_STATUS_RUNNING) {
            sound->setWallHit(h, m_wallhit_timer > 0, car.m_wall_hit_angle);
            if (m_car_hit_flag) {
                sound->playOneShot(CUE_CAR_HIT, 0);
            }
        }
        tdGroundAttribute left = JUMP1, right = JUMP1;
        if (!car.m_fly) {
            getGroundAttribute_(&left, &right);
        }
        sound->setGrdAttr(h, left, right, left, right);

        const int c = controlValue(car.m_engine_over_force ? 0.2f * car.m_engine.m_rpm : speed * 5.0f,
                                   (car.m_fly || boost) ? 1000 : 875);
        sound->setCtrlEngine(h, c, m_accel, m_brake, m_idle_flag, speed, car.m_fDriftActionParam > 0.0f, true);
        sound->setCtrlGrd(h, c);

        if (!car.m_fly && car.m_skid_flag) {
            if (!m_se_skid_flag) {
                sound->playSqueal(h);
                m_se_skid_flag = true;
            }
            sound->setCtrlSqueal(h, 850 + controlValue(4000.0f * car.m_grip, 150));
        } else if (m_se_skid_flag) {
            sound->stopSqueal(h);
            m_se_skid_flag = false;
        }
        if (rule != nullptr && rule->getBoostPower(m_player_id) == 0.0f) {
            sound->stopBoost(h);
        }
    } else {
        const int c = controlValue(0.2f * car.m_engine.m_rpm, 1000);
        sound->setCtrlEngine(h, c, m_accel, m_brake, false, speed, false, true);
    }
    sound->setPosition(h, car.m_tns.z, car.m_tns.y, car.m_tns.x);
}
