/*
 * Places one breakable stage object from its table entry and saved placement, tests each frame's
 * car motion against it, and draws its shared standing model. The constructor keeps scale, turn
 * and position, and init_ builds the posture from them, so initializeFragileParam can later return
 * the object to the same start. For split kinds, the breaking object gets a pointer to m_posture
 * and reads whatever posture this object holds. hitCheck does not move the object: it stores the
 * push in m_force and returns a status.
 */
#include "kelmor/fragile/fragile_object.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "carcore/grdcoll.h"
#include "kelmor/effect/effect_manager.h"
#include "kelmor/fragile/fragile_break_object.h"
#include "kelmor/fragile/fragile_model_list.h"
#include "kernel/graphics.h"
#include "nn/nnmath.h"

// Starts set, so distance and view clipping apply until a draw path clears it.
bool fragile_clip_flag = true;

const float clFragileObject::LOWER_LIMIT = 15000.0f;
// 9000000 is 3000 squared, so objects farther than 3000 from the camera are clipped.
float clFragileObject::_fClipDist2 = 9000000.0f;

namespace {

const float CAPSULE_RADIUS = 10.0f;
const float MIN_HIT_LENGTH = 3.0f;
const float HIT_FORCE_SCALE = 100.0f;
// cos 70 degrees: the half-angle of the view test.
const float VIEW_COS = 0.34202f;

float lengthSq(const NNS_VECTOR& v)
{
    return v.x * v.x + v.y * v.y + v.z * v.z;
}

// Squared radius of the cheap distance pre-test in hitCheck, with 10 added as slack; a sphere of
// radius 5 gives 35.
float hitSphere2(const nsFragile::_stFragile& k)
{
    if (k.m_collision_type == nsFragile::COLLISION_TYPE_BOX) {
        float m = 0.0f;
        for (const NNS_VECTOR& e : k.m_coll_box.v) {
            m = std::max(m, lengthSq(e));
        }
        // m is a squared length squared once more: a wide pre-test.
        return m * m + 10.0f;
    }
    return k.m_coll_sphere.r * k.m_coll_sphere.r + 10.0f;
}

// Null when the model list does not exist; draw then skips the object.
clDrawObject* standingModel(const nsFragile::_stFragile& k, int hvariation_id)
{
    if (!clFragileDrawObjectList::isLive()) {
        return nullptr;
    }
    return clFragileDrawObjectList::getInstance().getDrawObject(k.m_fragile_name, hvariation_id);
}

}  // namespace

clFragileObject::clFragileObject(const nsFragile::_stFragile& fragile_obj, const NNS_VECTOR* scl,
                                 const NNS_VECTOR* rot, const NNS_VECTOR* trs, int hvariation_id, bool hicon_flag,
                                 bool offset_y)
    : m_fragile_obj(fragile_obj),
      m_variation_id(hvariation_id),
      _pFragileDrawObj(standingModel(fragile_obj, hvariation_id)),
      m_base_posture{},
      m_posture{},
      m_trans{0.0f, 0.0f, 0.0f},
      m_frame(0),
      m_icon_flag(hicon_flag),
      m_is_destroy(false),
      _fHitSphere2(hitSphere2(fragile_obj)),
      _pBreakObject(nullptr),
      _BackupScl(*scl),
      _BackupRot(*rot),
      _BackupTrs(*trs),
      _bBackupIconFlag(hicon_flag),
      _bBackupOffsetY(offset_y)
{
    mathChk(_fHitSphere2);
    // init_ runs in the body because it reads the backup members, which are declared last; scl,
    // rot and trs must be non-null.
    init_(offset_y);
    // Made after init_ so the posture it points at already holds the placement; deleted with this
    // object.
    if (fragile_obj.m_hitAction_type == nsFragile::HITACTION_TYPE_SPLIT) {
        _pBreakObject = new clFragileBreakObject(fragile_obj, m_variation_id, &m_posture);
    }
}

clFragileObject::~clFragileObject()
{
    delete _pBreakObject;
}

// Resets everything from the backups, so it serves both the first placement and later restarts;
// the marker frame starts at a random 0 to 29.
void clFragileObject::init_(bool bDropY)
{
    m_icon_flag = _bBackupIconFlag;
    m_frame = std::rand() % 30;
    nnMakeUnitMatrix(&m_base_posture);
    nnScaleMatrix(&m_base_posture, &m_base_posture, _BackupScl.x, _BackupScl.y, _BackupScl.z);
    nnRotateXYZMatrix(&m_base_posture, &m_base_posture, nsFragile::toAngle(_BackupRot.x),
                      nsFragile::toAngle(_BackupRot.y), nsFragile::toAngle(_BackupRot.z));
    m_trans = _BackupTrs;
    nnMakeUnitMatrix(&m_posture);
    m_force.zero();
    m_is_destroy = false;
    // With no ground found under the position, the saved height is kept.
    if (bDropY) {
        const stVector3 at = {m_trans.x, m_trans.y, m_trans.z};
        float h = 0.0f;
        if (clGroundColl::chkPointHeightDifference(&at, 0.0f, &h, nullptr, nullptr)) {
            m_trans.y = h;
        }
    }
    m_posture = m_base_posture;
    m_posture.M[12] = m_trans.x;
    m_posture.M[13] = m_trans.y;
    m_posture.M[14] = m_trans.z;
    check_lower_limit_();
}

// Out of play once any coordinate lies beyond 15000 either way, e.g. y = -15001.
void clFragileObject::check_lower_limit_()
{
    for (float c : {m_trans.x, m_trans.y, m_trans.z}) {
        // A position that is not a number is out of play as well.
        if (!(c >= -LOWER_LIMIT && c <= LOWER_LIMIT)) {
            m_is_destroy = true;
        }
    }
}

// Drawn when within the clip distance and when the direction from object to camera lies within 70
// degrees of the third axis of the inverse camera matrix, whose entries 12 to 14 hold the camera
// position.
bool clFragileObject::clip_check_() const
{
    if (!fragile_clip_flag) {
        return true;
    }
    const NNS_MATRIX& inv = clGraphics::getInstance().getView().getInvertCameraMatrix();
    NNS_VECTOR v = {inv.M[12] - m_trans.x, inv.M[13] - m_trans.y, inv.M[14] - m_trans.z};
    if (lengthSq(v) > _fClipDist2) {
        return false;
    }
    NNS_VECTOR back = {inv.M[8], inv.M[9], inv.M[10]};
    nnNormalizeVector(&v, &v);
    nnNormalizeVector(&back, &back);
    return nnDotProductVector(&v, &back) >= VIEW_COS;
}

// A hit needs a collision type, a pass of the distance pre-test, and the capsule from the previous
// to the current car point touching the hit shape; every hit returns HIGH_SPEED_HIT.
nsFragile::emHitStatusFgl_Car clFragileObject::hitCheck(const clVector3& v_now, const clVector3& v_prev,
                                                        const clVector3&, bool isPlayer, int camera_mode)
{
    const nsFragile::_stFragile& k = m_fragile_obj;
    if (k.m_collision_type == nsFragile::COLLISION_TYPE_NONE) {
        return nsFragile::HIT_ST_FC_NONE;
    }
    const NNS_VECTOR d = {m_trans.x - v_now.x, m_trans.y - v_now.y, m_trans.z - v_now.z};
    if (lengthSq(d) > _fHitSphere2) {
        return nsFragile::HIT_ST_FC_NONE;
    }
    NNS_CAPSULE capsule;
    capsule.c1 = {v_now.x, v_now.y, v_now.z};
    capsule.c2 = {v_prev.x, v_prev.y, v_prev.z};
    capsule.r = CAPSULE_RADIUS;
    if (k.m_collision_type == nsFragile::COLLISION_TYPE_BOX) {
        NNS_BOX box;
        // The box follows the full posture: its centre is transformed as a point and its axes as
        // directions, so scale and turn apply.
        nnTransformVector(&box.p, &m_posture, &k.m_coll_box.p);
        for (int i = 0; i < 3; ++i) {
            nnTransformNormalVector(&box.v[i], &m_posture, &k.m_coll_box.v[i]);
        }
        if (nnCheckCollisionBC(&box, &capsule) != NNE_TRUE) {
            return nsFragile::HIT_ST_FC_NONE;
        }
    } else {
        // The sphere follows the position only: placement scale and turn do
        // not apply to it.
        NNS_SPHERE sphere;
        sphere.c = {k.m_coll_sphere.c.x + m_trans.x, k.m_coll_sphere.c.y + m_trans.y, k.m_coll_sphere.c.z + m_trans.z};
        sphere.r = k.m_coll_sphere.r;
        if (nnCheckCollisionSC(&sphere, &capsule) != NNE_TRUE) {
            return nsFragile::HIT_ST_FC_NONE;
        }
    }

    clVector3f movement(v_now.x - v_prev.x, v_now.y - v_prev.y, v_now.z - v_prev.z);
    const float l2 = movement.calcLength2();
    // A tip kind gives no hit when the squared frame movement does not exceed its border.
    if (k.m_low_speed_action_type == nsFragile::LOWSPEEDACTION_TYPE_TIP && !(l2 > k.m_low_speed_border_sq)) {
        return nsFragile::HIT_ST_FC_NONE;
    }
    // Short moves are lengthened to 3, e.g. a move of length 1.5 doubles.
    if (l2 < MIN_HIT_LENGTH * MIN_HIT_LENGTH) {
        movement.normalize();
        movement *= MIN_HIT_LENGTH;
    }
    // A move of length 3 with force 0.5 gives a push of 150.
    const float mult = HIT_FORCE_SCALE * ((isPlayer && camera_mode != 0) ? k.m_hit_force2 : k.m_hit_force);
    m_force = movement * mult;

    if (k.m_effect_type != 0 && clEffectManager::isLive()) {
        const clVector3 move(movement.m_x, movement.m_y, movement.m_z);
        // Each of the twelve low bits raises its own effect, the bit value being the effect type.
        for (int bit = 1; bit <= 2048; bit <<= 1) {
            if ((k.m_effect_type & bit) != 0) {
                clEffectManager::getInstance().createFglEffector(static_cast<nsFglEffName::emFglEffType>(bit), m_trans,
                                                                 move, isPlayer);
            }
        }
    }
    return nsFragile::HIT_ST_FC_HIGH_SPEED_HIT;
}

void clFragileObject::draw() const
{
    if (_pFragileDrawObj != nullptr && clFragileDrawObjectList::isLive()) {
        clFragileDrawObjectList::getInstance().draw(_pFragileDrawObj, m_posture.M);
    }
}

void clFragileObject::getIconPosition(float* hx, float* hy, float* hz) const
{
    // The marker sits at the position plus the first box axis, raised 10.
    const NNS_VECTOR& e = m_fragile_obj.m_coll_box.v[0];
    *hx = m_trans.x + e.x;
    *hy = m_trans.y + e.y + 10.0f;
    *hz = m_trans.z + e.z;
}
