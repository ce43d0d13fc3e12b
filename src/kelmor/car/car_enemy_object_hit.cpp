/*
 * Resolves the car-to-car hits of one computer-driven car each frame. updateHit clears the
 * per-face hit record, lets the collision pass fill it through setCarHitState_, then reads it back
 * in updateCarHitResult_. That reader picks one face and its first hit. If a boosting player
 * struck the car, it spins the car in a takedown; otherwise it hands a collision reaction to the
 * race's reaction service and pushes the body out of the other car. updateJumpAction_ separately
 * watches a point ahead of the car for jump-area crossings and, while a started jump lasts, tilts
 * the airborne car with the driver's inputs.
 */
#include <algorithm>
#include <cmath>

#include "kelmor/car/car_collision.h"
#include "kelmor/car/car_enemy_object.h"
#include "kelmor/car/car_object_race.h"
#include "kelmor/race/car_records.h"
#include "kelmor/race/race_service.h"
#include "nn/nnmath.h"

using namespace nsKelmorGameDef;
using namespace nsCarObjectRace;

namespace {

// True for ids in the half-open player range [PLAYER_ID_1, PLAYER_ID_TERMINAL); any other id
// counts as a non-player car.
bool isPlayer(int hid) { return hid >= PLAYER_ID_1 && hid < PLAYER_ID_TERMINAL; }

nsSystem::nsMath::clVector3f toF(const clVector3& v) { return nsSystem::nsMath::clVector3f(v.x, v.y, v.z); }

// The rotation by hangle (radians) about the unit axis.
clMatrix axisRotation(const clVector3& haxis, float hangle)
{
    // Builds the quaternion (axis times sin(angle/2), cos(angle/2)); the axis is taken as already
    // unit length.
    clQuaternion q;
    const float s = std::sin(hangle * 0.5f);
    q.x = haxis.x * s;
    q.y = haxis.y * s;
    q.z = haxis.z * s;
    q.w = std::cos(hangle * 0.5f);
    clMatrix m;
    // Identity first, so any entries getMatrix3 does not write start as identity.
    m.identity();
    q.getMatrix3(&m);
    return m;
}

// Same half-angle build as axisRotation, from a raw three-float axis such as a row of a posture
// matrix.
clQuaternion axisQuaternion(const float* haxis, float hangle)
{
    clQuaternion q;
    const float s = std::sin(hangle * 0.5f);
    q.x = haxis[0] * s;
    q.y = haxis[1] * s;
    q.z = haxis[2] * s;
    q.w = std::cos(hangle * 0.5f);
    return q;
}

// The course direction ahead, or the car's own heading where the route
// has no plane ahead.
clVector3 roadNormal(const clEnemyCar& hcar)
{
    clVector3 n;
    if (!courseDirectionAhead(hcar.m_tns, &n)) {
        // Falls back to the horizontal part of the posture row at 8..10, the forward axis
        // updateJumpAction_ also uses; normalize then makes it unit length.
        n.init(hcar.m_posture.list[8], 0.0f, hcar.m_posture.list[10]);
    }
    n.normalize();
    return n;
}

}  // namespace

void clCarEnemyObject::setCarHitState_(clOBB::emObbSurfaceIndex hface, emPlayerId hother, const clVector3f& hcoll_point,
                                  const clVector3f& hoverlap)
{
    nsCarHitState::add(m_obb_hit_state, hface, hother, hcoll_point, hoverlap);
}

void clCarEnemyObject::resetCarHitResult_() { nsCarHitState::reset(m_obb_hit_state); }

void clCarEnemyObject::updateHit()
{
    // The reset must come first: add only appends, so without it last frame's hits would stay in
    // the lists.
    resetCarHitResult_();
    clCarCollision::chkHitOBB(*this, nullptr);
    updateCarHitResult_();
}

void clCarEnemyObject::updateCarHitResult_()
{
    // Face priority is left, right, front, back; only the first face with hits is acted on, and
    // only the first hit in its list.
    static const clOBB::emObbSurfaceIndex order[4] = {clOBB::OBB_ID_L, clOBB::OBB_ID_R, clOBB::OBB_ID_F,
                                                      clOBB::OBB_ID_B};
    clOBB::emObbSurfaceIndex face = clOBB::OBB_ID_TERMINAL;
    for (clOBB::emObbSurfaceIndex f : order) {
        if (m_obb_hit_state[f].is_hit && !m_obb_hit_state[f].data_list.empty()) {
            face = f;
            break;
        }
    }
    if (face == clOBB::OBB_ID_TERMINAL) {
        return;
    }
    // Set here only when the front face is the chosen one.
    if (face == clOBB::OBB_ID_F) {
        m_send_comm_data.car_hit_f = 1;
    }
    const _stHitData& hit = m_obb_hit_state[face].data_list.front();
    const int other = hit.player_id;
    clGameRule* r = gameRule();
    clRaceCarCollitionReaction* react = reaction();
    // The other car's force as it was last written to the car records.
    const clVector3 a = carRecordForce(static_cast<emPlayerId>(other));
    const bool idle = isCrashIdle_();

    // A takedown needs a player as the other car, spinning enabled in this car's status, a game
    // rule and that player boosting now. It skips both the reaction and the body push, and spins
    // the car only when its crash state is idle.
    const bool takedown = isPlayer(other) && m_car_status->m_spin_enable && r != nullptr &&
                          r->isBoostNow(static_cast<emPlayerId>(other));
    if (takedown) {
        if (idle) {
            takeDown_(other, a);
        }
        return;
    }

    if (idle && react != nullptr) {
        const clVector3& v = m_car_logic->m_force;
        const bool player = isPlayer(other);
        emCarCollitionMode mode;
        clVector3 own = v;
        clVector3 oth = a;
        // Side hit: our force is replaced by the other car's direction at our own speed, at least
        // 1. Example: a = (0,0,5) with |v| = 3 gives own = (0,0,3); with |v| = 0.5 it gives
        // (0,0,1).
        if (face == clOBB::OBB_ID_L || face == clOBB::OBB_ID_R) {
            mode = player ? CAR_COLLITION_MODE_EP_FORWARD : CAR_COLLITION_MODE_EE_FORWARD;
            own = a;
            own.normalize();
            own *= std::max(v.length(), 1.0f);
        } else if (face == clOBB::OBB_ID_F) {
            mode = player ? CAR_COLLITION_MODE_PE_BACK : CAR_COLLITION_MODE_EE_BACK;
            const float la = a.length();
            const float lv = v.length();
            // Cosine of the angle between the two forces, or 0 when either is zero. When the test
            // below fails, including for a zero force, the reaction gets our own force for both
            // cars.
            const float c = la > 0.0f && lv > 0.0f ? a.dot(&v) / (la * lv) : 0.0f;
            // About 40 degrees: the other car's motion counts only when it
            // runs about our way.
            if (!(c > nnCos(7281))) {
                oth = v;
            }
        } else {
            // Back hit: forward mode, as for the sides, but both forces are passed unchanged.
            mode = player ? CAR_COLLITION_MODE_EP_FORWARD : CAR_COLLITION_MODE_EE_FORWARD;
        }
        react->setReaction_(m_player_id, mode, toF(m_car_logic->m_tns), toF(own), toF(oth));
    }
    // Runs for every hit that is not a takedown, idle or not, after any reaction was queued.
    collBody_(other, hit.overlap);
}

void clCarEnemyObject::takeDown_(int hother, const clVector3& hother_force)
{
    clRaceCarCollitionReaction* react = reaction();
    // nr, the course direction ahead, is the spin's reference and also picks the sign of the swing
    // below.
    const clVector3 nr = roadNormal(*m_car_logic);
    clVector3 mv = hother_force;
    mv *= react != nullptr ? react->getCrashPowerEnemy() : 0.0f;
    // side is mv turned a quarter turn about the vertical in the ground plane. axis = side × mv is
    // perpendicular to both, so rotating about it swings mv toward or away from side.
    clVector3 side(-mv.z, 0.0f, mv.x);
    side.normalize();
    clVector3 axis = side.cross(&mv);
    axis.normalize();
    float t = react != nullptr ? react->getCrashDirEnemy() : 0.0f;
    // The swing sign flips when the course direction lies on side's positive half; t is in
    // degrees, converted at 0.017453292 per degree.
    if (nr.dot(&side) >= 0.0f) {
        t = -t;
    }
    const clMatrix rot = axisRotation(axis, t * 0.017453292f);
    clVector3 turned;
    rot.calcVector3(&turned, &mv);
    // Without a reaction service every crash setting is 0.
    m_car_crash->setSpinCrash(nr, turned, react != nullptr ? react->getCrashSpinEnemy() : 0.0f,
                              react != nullptr ? react->getCrashTimerEnemy() : 0);

    clGameRule* r = gameRule();
    if (r != nullptr) {
        // Credits the attacker, then cancels any reaction queued for it.
        r->addAttackCount(static_cast<emPlayerId>(hother));
    }
    if (react != nullptr) {
        react->cancel_(static_cast<emPlayerId>(hother));
    }
}

void clCarEnemyObject::collBody_(int hother, const clVector3f& hoverlap)
{
    clEnemyCar& car = *m_car_logic;
    clVector3f o(0.0f);
    carRecordPosition(static_cast<emPlayerId>(hother), &o);
    // Horizontal direction toward the other car. Scaling it by -1.1 turns it into a push of length
    // 1.1 away from that car.
    clVector3 d(o.m_x - car.m_posture.list[12], 0.0f, o.m_z - car.m_posture.list[14]);
    d.normalize();
    d *= -1.1f;
    car.m_contact.add(&d);
    // Moves the car back by 80% of the overlap; e.g. overlap (1,0,0) moves it 0.8 along −x. The
    // posture translation is kept in step with m_tns.
    clVector3 p(car.m_tns.x - 0.8f * hoverlap.m_x, car.m_tns.y - 0.8f * hoverlap.m_y,
                car.m_tns.z - 0.8f * hoverlap.m_z);
    car.m_tns = p;
    car.m_posture.setTrans(&p);
}

void clCarEnemyObject::updateJumpAction_()
{
    clEnemyCar& car = *m_car_logic;
    const float* pm = car.m_posture.list;
    // Probe point 13 units ahead along the posture's forward row.
    const clVector3 front(car.m_tns.x + 13.0f * pm[8], car.m_tns.y + 13.0f * pm[9], car.m_tns.z + 13.0f * pm[10]);
    m_pos[m_pos_index] = front;
    // Two-slot ring: after the flip, prev is the slot written last frame, so prev→front spans one
    // frame of travel.
    m_pos_index ^= 1;
    const clVector3& prev = m_pos[m_pos_index];

    if (m_jump_action_flag) {
        // Tested from the frame after the start on.
        if (car.m_landing_effect) {
            m_jump_action_flag = false;
        }
    } else if (clRaceService::isLive() && clRaceService::getInstance().m_jump_action_area_manager != nullptr) {
        const clJumpActionAreaManager& area = clRaceService::getInstance().getJumpActionAreaManager();
        stVector3 hit, normal;
        float distance = 0.0f;
        // A jump starts only when that segment crosses a jump area, the crossing counts as a
        // start, and the force length times 3.6 exceeds 100. Gravity is then switched off for the
        // car.
        if (area.chkCarFrontPoint(front, prev, hit, normal, &distance) &&
            clJumpActionAreaManager::isJumpStart(normal, front, prev) && car.m_force.length() * 3.6f > 100.0f) {
            m_jump_action_flag = true;
            car.setGravityForce(0.0f);
        }
    }

    // While the flag stays on and the car is airborne, the car pitches about the posture's first
    // row by throttle minus brake and turns about the forward row by steering. Each angle is
    // scaled and clamped from race config; without config both are 0.
    if (m_jump_action_flag && car.m_fly) {
        const clSqRaceConf* conf = raceConf();
        const float xs = conf != nullptr ? conf->m_jump_action_rotx_scale : 0.0f;
        const float xm = conf != nullptr ? conf->m_jump_action_rotx_max : 0.0f;
        const float zs = conf != nullptr ? conf->m_jump_action_rotz_scale : 0.0f;
        const float zm = conf != nullptr ? conf->m_jump_action_rotz_max : 0.0f;
        const float a = std::clamp((m_accel - m_brake) * xs, -xm, xm);
        const float b = std::clamp(m_steer * zs, -zm, zm);
        clQuaternion q = axisQuaternion(&pm[0], -a);
        const clQuaternion q2 = axisQuaternion(&pm[8], -b);
        q.mul(&q2);
        clMatrix rot;
        rot.identity();
        q.getMatrix3(&rot);
        clMatrix m = car.m_posture;
        // The rotation is applied in the car's own frame (posture times rot), and the position is
        // then restored from m_tns.
        m.mul(&rot);
        m.setTrans(&car.m_tns);
        car.m_posture = m;
        const float fx = m.list[8];
        const float fz = m.list[10];
        const float l = std::sqrt(fx * fx + fz * fz);
        // The heading is re-derived in degrees from the new forward axis; a vertical forward axis
        // (l = 0) keeps the old heading.
        if (l > 0.0f) {
            car.m_dir = std::atan2(fx / l, fz / l) * 57.29578f;
        }
    }
}
