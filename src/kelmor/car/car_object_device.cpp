// The player car's record for the motion seat and the steering.
#include <algorithm>
#include <cmath>

#include "kelmor/car/car_object.h"
#include "kelmor/car/car_object_race.h"
#include "kernel/sq_app_conf.h"

using namespace nsKelmorGameDef;

namespace {

// Turns a hit angle into a seat direction: -29 to 29 is front, beyond plus or minus 60 is rear,
// and what remains is left for negative angles and right for positive ones. For example, 45 gives
// RIGHT, -45 gives LEFT and 61 gives REAR.
emKelmorSheetCollisionDirection fragileDirection(int hdir)
{
    if (hdir >= -29 && hdir <= 29) return KSCD_FRONT;
    if (hdir > 60 || hdir < -60) return KSCD_REAR;
    return hdir < 0 ? KSCD_LEFT : KSCD_RIGHT;
}

}  // namespace

// Fills one stKSCarData record from the car logic and this object's hit, crash, road and jump
// state. Every collision and spin field is written on every call, so a record holds nothing from
// the previous call.
void clCarObject::getKSCarData_(stKSCarData* hdata) const
{
    const clPlayerCar& car = *m_car_logic;
    const clMatrix& cam = car.m_cam_posture;
    // The camera position is written in reverse order, so element 14 goes into slot 0 and element
    // 12 into slot 2.
    hdata->m_tns[0] = cam.list[14];
    hdata->m_tns[1] = cam.list[13];
    hdata->m_tns[2] = cam.list[12];
    hdata->m_ang[0] = m_diff_angle.m_old_rx;
    hdata->m_ang[1] = m_diff_angle.m_old_ry;
    hdata->m_ang[2] = m_diff_angle.m_old_rz;

    // Felt acceleration: the car's acceleration plus the weight, in the car's frame.
    // Outside a configured run (a bare race test) the defaults hold.
    static const clSqAppConf defaults("");
    // The default configuration is a function static, built on the first call.
    const clSqAppConf& app = clSqAppConf::isLive() ? clSqAppConf::getInstance() : defaults;
    const float g = app.m_motion_gravity;
    clVector3 a = car.m_nv;
    clVector3 u(cam.list[4], cam.list[5], cam.list[6]);
    // With m_acceleration set, the part of the acceleration along the camera's up axis is removed
    // before the weight is added.
    if (app.m_acceleration) {
        float ua = u.dot(&a);
        a.x -= u.x * ua;
        a.y -= u.y * ua;
        a.z -= u.z * ua;
    }
    // Gravity enters as 2g on y minus g * u.y * u. For a level camera, u = (0,1,0), so r = (a.x,
    // a.y + g, a.z).
    clVector3 r(a.x - g * u.y * u.x, a.y + 2.0f * g - g * u.y * u.y, a.z - g * u.y * u.z);
    const clMatrix& p = car.m_posture;
    clVector3 left(p.list[0], p.list[1], p.list[2]);
    clVector3 up(p.list[4], p.list[5], p.list[6]);
    clVector3 forward(p.list[8], p.list[9], p.list[10]);
    // r is projected onto the car's left, up and forward rows from m_posture.
    float rl = r.dot(&left), ru = r.dot(&up), rf = r.dot(&forward);
    // m_change_xz swaps the left and forward components between slots 0 and 2.
    hdata->m_acc[0] = app.m_change_xz ? rf : rl;
    hdata->m_acc[1] = ru;
    hdata->m_acc[2] = app.m_change_xz ? rl : rf;

    hdata->m_coll_id = KSCI_NO;
    hdata->m_coll_dir = KSC_NO;
    hdata->m_coll_pow = KSCP_NO;
    static const clOBB::emObbSurfaceIndex faces[4] = {clOBB::OBB_ID_F, clOBB::OBB_ID_B, clOBB::OBB_ID_L,
                                                       clOBB::OBB_ID_R};
    static const emKelmorSheetCollisionDirection dirs[4] = {KSCD_FRONT, KSCD_REAR, KSCD_LEFT, KSCD_RIGHT};
    bool car_contact = false;
    // Faces are checked in the order front, rear, left, right. The first face with a listed car
    // wins, and that car's id decides between rival (id below 4) and CPU.
    for (int i = 0; i < 4 && !car_contact; ++i) {
        const stObbSurfaceHitState& s = m_obb_hit_state[faces[i]];
        if (s.data_list.empty()) continue;
        hdata->m_coll_id = s.data_list.front().player_id < 4 ? KSCI_RIVAL_CAR : KSCI_CPU_CAR;
        hdata->m_coll_dir = dirs[i];
        hdata->m_coll_pow = KSCP_POWER1;
        car_contact = true;
    }
    // A fragile-object hit is reported only when no car contact was found. Its power is the force
    // length times 0.16, clamped to 1..7, so a length of 30 gives 4.8, which becomes 4.
    if (!car_contact && m_fragile_hit_timer > 0.0f) {
        hdata->m_coll_id = KSCI_FRAGILE_OBJECT;
        hdata->m_coll_dir = fragileDirection(m_fragile_hit_dir);
        int pow = int(car.m_force.length() * 0.16f);
        hdata->m_coll_pow = emKelmorSheetCollisionPower(std::max(1, std::min(7, pow)));
    }

    hdata->m_sp_mot = KSSM_NO;
    if (m_car_crash->getMode() == tdCrash::CRASH_MODE_SPIN) {
        // The crash side flag selects a left spin; otherwise the spin is to the right.
        hdata->m_sp_mot = m_car_crash->getSideFlag() ? KSSM_SPIN_LEFT : KSSM_SPIN_RIGHT;
    }
    hdata->m_rs_left_status = m_rs_left_status;
    hdata->m_rs_right_status = m_rs_right_status;
    hdata->m_rs_left_fly = m_rs_left_fly;
    hdata->m_rs_right_fly = m_rs_right_fly;
    hdata->m_boost = isBoostNow_();
    // The fly flag is true only while the landing judge reports NOW.
    hdata->m_fly = m_car_landing_judge->getJudge() == SPECIAL_JUMP_STATUS_NOW;
    hdata->m_last_landing_dist = m_car_landing_judge->getLastDistance();
}
