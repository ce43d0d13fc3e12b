/*
 * Runs the flight of one broken piece. setInitializeParam stores its start point, orientation and
 * a random vector, and initialize hands them to the box body and resets the counters. setForce
 * kicks the body once, then update is called each frame until it returns true. Each update tests
 * the ground under the last posture, then steps the body and copies its matrix into m_posture and
 * m_trans. The piece finishes when its power drops below length 22, on the third ground contact,
 * on the second frame with no ground under it, or when the body's numbers stop being finite.
 */
#include "kelmor/fragile/rigid_object.h"

#include <cmath>
#include <cstdlib>

#include "carcore/grdcoll.h"
#include "kelmor/effect/effect_manager.h"
#include "kelmor/effect/fgl_effector.h"
#include "kelmor/fragile/fragile_model_list.h"
#include "nn/nnmath.h"

const float clRigidObject::GRAVITY = 9.8f;
// 484 is 22 squared.
const float clRigidObject::STOP_ADJUST_SQ = 484.0f;

namespace {

const float DRAG_FACTOR = -1.5f;
const float GROUND_PUSH_FACTOR = -80.0f;
const float WALL_REBOUND_H = -0.6f;
const float WALL_REBOUND_V = 0.6f;
const float KICK_FACTOR = 10.0f;
const float LEVER_OFFSET = 1000.0f;
const float LEVER_SPREAD = 500.0f;
const int BOUND_MAX = 2;

}  // namespace

namespace nsFragileRandom {

// rand() % 65535 lies in 0 to 65534, so the result stays below 1.
float drawU()
{
    return static_cast<float>(std::rand() % 65535) / 65535.0f;
}

float drawBetween(float ha, float hb)
{
    return ha + drawU() * (hb - ha);
}

float drawSigned(float hofs, float hspread)
{
    const float v = drawBetween(-hspread, hspread);
    // A zero draw (only with no spread) counts as positive, so the magnitude
    // never falls below the offset.
    return v + (v < 0.0f ? -hofs : hofs);
}

}  // namespace nsFragileRandom

clRigidObject::clRigidObject(nsFragile::emFragileId hkind, float hmass, float hair_regist, int hnode_id)
    : m_posture{},
      m_trans{0.0f, 0.0f, 0.0f},
      m_old_trans{0.0f, 0.0f, 0.0f},
      m_gravity(GRAVITY),
      m_mass(hmass),
      m_air_regist(hair_regist),
      m_b_visible(true),
      m_b_destroy(false),
      m_objectHandle(hkind),
      m_effhandle(-1),
      m_bound_num(0),
      m_wall_bound_num(0),
      m_nDrawObjectNodeID(hnode_id)
{
}

void clRigidObject::setInitializeParam(const NNS_VECTOR* trs, const clQuaternionf& hq, float hrot_power)
{
    _Back_trs = *trs;
    _Back_q = hq;
    // Half the power is offset and half spread, so each axis gets a magnitude from p/2 up to p
    // with a random sign; p = 4 gives 2 to 4.
    const float ofs = hrot_power * 0.5f;
    const float spread = hrot_power - ofs;
    // The vector is kept until the next call here, so each restart through initialize reuses it.
    const float z = nsFragileRandom::drawSigned(ofs, spread);
    const float y = nsFragileRandom::drawSigned(ofs, spread);
    const float x = nsFragileRandom::drawSigned(ofs, spread);
    _Back_RandomVec = clVector3f(x, y, z);
}

void clRigidObject::initialize()
{
    m_rigid.initialize(_Back_RandomVec, clVector3f(0.0f, 0.0f, 0.0f), m_mass, _Back_q);
    m_StartPos = clVector3f(_Back_trs.x, _Back_trs.y, _Back_trs.z);
    m_rigid.setPosition(m_StartPos);
    nnMakeUnitMatrix(&m_posture);
    m_posture.M[12] = m_StartPos.m_x;
    m_posture.M[13] = m_StartPos.m_y;
    m_posture.M[14] = m_StartPos.m_z;
    m_trans = {0.0f, 0.0f, 0.0f};
    m_old_trans = {0.0f, 0.0f, 0.0f};
    m_b_visible = true;
    m_b_destroy = false;
    m_gravity = GRAVITY;
    m_bound_num = 0;
    m_wall_bound_num = 0;
}

void clRigidObject::setForce(const clVector3f& force)
{
    // The hit force, scaled by 10, acts at a random lever point whose coordinates each lie 1000 to
    // 1500 from zero with a random sign; one body step follows.
    const clVector3f impulse = force * KICK_FACTOR;
    const float z = nsFragileRandom::drawSigned(LEVER_OFFSET, LEVER_SPREAD);
    const float y = nsFragileRandom::drawSigned(LEVER_OFFSET, LEVER_SPREAD);
    const float x = nsFragileRandom::drawSigned(LEVER_OFFSET, LEVER_SPREAD);
    m_rigid.addForce(clVector3f(x, y, z), impulse, false);
    m_rigid.update();
}

bool clRigidObject::bodyFinite_() const
{
    const auto& p = m_rigid.m_position;
    const auto& m = m_rigid.m_power;
    const auto& q = m_rigid.m_posture;
    return std::isfinite(p.m_x) && std::isfinite(p.m_y) && std::isfinite(p.m_z) && std::isfinite(m.m_x) &&
           std::isfinite(m.m_y) && std::isfinite(m.m_z) && std::isfinite(q.m_x) && std::isfinite(q.m_y) &&
           std::isfinite(q.m_z) && std::isfinite(q.m_w);
}

bool clRigidObject::update()
{
    const clVector3f& power = m_rigid.m_power;
    // Drag opposes horizontal power only, at 1.5 times it; vertical motion is left to gravity and
    // the ground.
    m_rigid.addForce(clVector3f(DRAG_FACTOR * power.m_x, 0.0f, DRAG_FACTOR * power.m_z));
    // The ground test uses last frame's posture; a piece it finishes is not stepped.
    map_hitcheck();
    if (m_b_destroy) {
        return m_b_destroy;
    }
    m_rigid.update();
    // A body driven off the numbers is dropped rather than drawn anywhere.
    if (!bodyFinite_()) {
        m_b_destroy = true;
        return m_b_destroy;
    }
    set_effect();

    // The body's matrix is read as rows of four; the loop transposes its 3x4 part, so b[3], b[7]
    // and b[11] land in entries 12 to 14.
    const float* b = m_rigid.getPostureMatrix().m_list;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) {
            m_posture.M[4 * c + r] = b[4 * r + c];
        }
    }
    m_posture.M[3] = 0.0f;
    m_posture.M[7] = 0.0f;
    m_posture.M[11] = 0.0f;
    m_posture.M[15] = 1.0f;

    if (m_bound_num > BOUND_MAX) {
        m_b_destroy = true;
    }
    m_trans = {b[3], b[7], b[11]};
    return m_b_destroy;
}

void clRigidObject::map_hitcheck()
{
    const stVector3 p = {m_posture.M[12], m_posture.M[13], m_posture.M[14]};
    const clVector3f lever(p.x, p.y, p.z);
    float h = 0.0f;
    stVector3 normal;
    tdGroundAttribute attr = 0;
    const bool found = clGroundColl::chkPointHeightDifference(&p, m_gravity, &h, &normal, &attr);

    if (found && p.y < h) {
        // Below the ground: pushed up against the fall, set onto the ground.
        const clVector3f push(0.0f, GROUND_PUSH_FACTOR * m_rigid.m_power.m_y, 0.0f);
        // A falling piece has negative y power, so the push is upward: power y of -5 gives 400.
        m_rigid.addForce(lever, push, false);
        m_posture.M[13] = h;
        m_rigid.setPosition(clVector3f(p.x, h, p.z));
        m_gravity = 0.0f;
        ++m_bound_num;
    } else {
        // No ground under the piece counts as a wall hit; the second finishes it.
        if (!found) {
            ++m_wall_bound_num;
            if (m_wall_bound_num > 1) {
                m_b_destroy = true;
                return;
            }
        }
        m_rigid.addForce(lever, clVector3f(0.0f, -m_gravity, 0.0f), false);
        // The pull grows each airborne frame: from 9.8 after initialize with factor 0.1 it applies
        // 9.8, 10.78, 11.76; after a ground contact it restarts from 0.
        m_gravity += GRAVITY * m_air_regist;
        if (!found) {
            const clVector3f& m = m_rigid.m_power;
            // Horizontal power is reversed at 0.6; the vertical keeps 0.6 of itself.
            m_rigid.m_power = clVector3f(WALL_REBOUND_H * m.m_x, WALL_REBOUND_V * m.m_y, WALL_REBOUND_H * m.m_z);
        }
    }
    if (m_rigid.m_power.calcLength2() < STOP_ADJUST_SQ) {
        m_b_destroy = true;
    }
}

void clRigidObject::set_effect()
{
    // A handle the manager no longer knows is cleared so the check is not repeated.
    if (m_effhandle == -1) {
        return;
    }
    if (!clEffectManager::isLive() || !clEffectManager::getInstance().checkFglEffectorHandle(m_effhandle)) {
        m_effhandle = -1;
        return;
    }
    NNS_VECTOR v = {0.0f, 0.0f, 0.0f};
    if (clFragileDrawObjectList::isLive()) {
        // The effect follows the piece's posture, offset by node eff_01 of the kind's variation 0
        // model, or by zero without the model list.
        clFragileDrawObjectList::getInstance().getNodeTranslation(m_objectHandle, 0, "eff_01", &v);
    }
    clFglEffector& eff = clEffectManager::getInstance().getFglEffector(m_effhandle);
    eff.setMatrix(m_posture.M);
    eff.setTrans(v);
}
