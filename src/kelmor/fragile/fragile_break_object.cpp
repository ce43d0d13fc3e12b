/*
 * Runs the break of one standing object. The constructor takes the kind's break model from the
 * shared model list and makes one rigid piece per part node it finds. initialize restarts those
 * pieces with a kick and optional trail effects at each break, and update and draw then run each
 * frame until the destroy flag is set. The pieces are owned and deleted here, but the model is
 * not. With no model there are no pieces, so every later loop over them is empty.
 */
#include "kelmor/fragile/fragile_break_object.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "kelmor/effect/effect_manager.h"
#include "kelmor/fragile/fragile_model_list.h"
#include "kernel/draw_object.h"
#include "nn/nnmath.h"

namespace {

clDrawObject* breakModel(const nsFragile::_stFragile& hkind, int hvariation_id)
{
    if (!clFragileDrawObjectList::isLive()) {
        return nullptr;
    }
    return clFragileDrawObjectList::getInstance().getBreakDrawObject(hkind.m_fragile_name, hvariation_id);
}

// A kind whose pieces would have no finite inverse mass or inertia.
bool piecesPossible(const nsFragile::_stFragile& hkind)
{
    return hkind.m_mass > 0.0f && std::isfinite(hkind.m_mass) && hkind.m_rot_power != 0.0f &&
           std::isfinite(hkind.m_rot_power);
}

}  // namespace

clFragileBreakObject::clFragileBreakObject(const nsFragile::_stFragile& hfragile_obj, int hvariation_id,
                                           const NNS_MATRIX* hposture)
    : m_fragile_obj(hfragile_obj),
      m_variation_id(hvariation_id),
      _pFragileDrawObj(breakModel(hfragile_obj, hvariation_id)),
      m_posture(*hposture),
      m_live_frame(0),
      m_b_destroy(false)
{
    if (_pFragileDrawObj == nullptr) {
        return;
    }
    // A kind that fails this test keeps its model but gets no pieces, so its first update sets the
    // destroy flag.
    if (!piecesPossible(hfragile_obj)) {
        std::fprintf(stderr, "fragile: kind %d has MASS %g and ROT_POWER %g; it breaks without pieces\n",
                     int(hfragile_obj.m_fragile_name), double(hfragile_obj.m_mass), double(hfragile_obj.m_rot_power));
        return;
    }
    // Held to 0..PARTS_NUM_MAX because parts_name_list has no names beyond it; a part whose node
    // the model lacks is skipped, so the list may be shorter than the count.
    const int parts = std::min(std::max(hfragile_obj.m_parts_num, 0), nsFragile::PARTS_NUM_MAX);
    for (int i = 0; i < parts; ++i) {
        const int node = _pFragileDrawObj->getNodeIndex(nsFragile::parts_name_list[i]);
        if (node < 0) {
            continue;
        }
        NNS_ROTATE_A32 rot = {0, 0, 0};
        clFragileDrawObjectList::getInstance().getBaseNodeRotate(hfragile_obj.m_fragile_name, nsFragile::parts_name_list[i], &rot);
        NNS_MATRIX r;
        nnMakeRotateXYZMatrix(&r, rot.x, rot.y, rot.z);
        NNS_MATRIX m;
        // The piece starts at the product of its base node rotation and the posture; r has no
        // translation, so the piece's position is the posture's.
        nnMultiplyMatrix(&m, &r, hposture);
        NNS_QUATERNION q;
        nnMakeRotateMatrixQuaternion(&q, &m);
        nsSystem::nsMath::clQuaternionf bq;
        bq.set(q.x, q.y, q.z, q.w);
        const NNS_VECTOR trs = {m.M[12], m.M[13], m.M[14]};
        auto* piece = new clRigidObject(hfragile_obj.m_fragile_name, hfragile_obj.m_mass, hfragile_obj.m_air_regist, node);
        piece->setInitializeParam(&trs, bq, hfragile_obj.m_rot_power);
        m_rigid_obj_list.push_back(piece);
    }
}

clFragileBreakObject::~clFragileBreakObject()
{
    for (clRigidObject* p : m_rigid_obj_list) {
        delete p;
    }
}

void clFragileBreakObject::initialize(const NNS_MATRIX* hposture, const clVector3f& hforce, bool hisPlayer,
                                      int hcamera_mode)
{
    // Resetting here lets one object serve every break of its standing object.
    m_live_frame = 0;
    m_b_destroy = false;
    for (clRigidObject* p : m_rigid_obj_list) {
        p->initialize();
        _pFragileDrawObj->setNodeChildVisibleFlag(p->getNodeID(), true);
    }
    setForce(hforce, hisPlayer, hcamera_mode);
    // The posture is stored before the effects below, which are placed at its translation.
    m_posture = *hposture;

    if (m_fragile_obj.m_effect_track_type == 0 || !clEffectManager::isLive()) {
        return;
    }
    const NNS_VECTOR at = {m_posture.M[12], m_posture.M[13], m_posture.M[14]};
    const clVector3 still(0.0f, 0.0f, 0.0f);
    for (clRigidObject* p : m_rigid_obj_list) {
        // Each of the twelve bits from 1 to 2048 that is set in the track type makes one effector
        // per piece, at the break point and with zero velocity; a type of 5, for example, gives
        // each piece two effectors.
        for (int bit = 1; bit <= 2048; bit <<= 1) {
            if ((m_fragile_obj.m_effect_track_type & bit) != 0) {
                p->setEffectHandle(clEffectManager::getInstance().createFglEffector(
                    static_cast<nsFglEffName::emFglEffType>(bit), at, still, false));
            }
        }
    }
}

void clFragileBreakObject::setForce(const clVector3f& force, bool isPlayer, int camera_mode)
{
    clVector3f to = force;
    // For a force of (0,0,10), right is (1,0,0) and up is (0,1,0); up is crossed before
    // normalizing, which changes only its length.
    clVector3f right(force.m_z, 0.0f, -force.m_x);
    clVector3f up = to.cross(right);
    to.normalize();
    right.normalize();
    up.normalize();

    const nsFragile::_stFragile& k = m_fragile_obj;
    float kf = k.m_hit_force3, dx = k.m_hit_dispersion_x3, dy = k.m_hit_dispersion_y3, dyo = k.m_hit_dispersion_y3_ofs;
    // A player's hit uses set 2 when the camera mode is non-zero and set 1 otherwise; any other
    // hit uses set 3.
    if (isPlayer && camera_mode != 0) {
        kf = k.m_hit_force2;
        dx = k.m_hit_dispersion_x2;
        dy = k.m_hit_dispersion_y2;
        dyo = k.m_hit_dispersion_y2_ofs;
    } else if (isPlayer) {
        kf = k.m_hit_force;
        dx = k.m_hit_dispersion_x;
        dy = k.m_hit_dispersion_y;
        dyo = k.m_hit_dispersion_y_ofs;
    }

    for (clRigidObject* p : m_rigid_obj_list) {
        // Each piece draws its own tilt about right and turn about up, so the pieces spread; the
        // force itself, not its unit vector, is turned and then scaled by kf.
        const float a1 = nsFragileRandom::drawBetween(-dy, -dyo);
        const float a2 = nsFragileRandom::drawBetween(-dx, dx);
        NNS_MATRIX m;
        nnMakeUnitMatrix(&m);
        nnRotateAxisMatrix(&m, &m, right.m_x, right.m_y, right.m_z, nsFragile::toAngle(a1));
        nnRotateAxisMatrix(&m, &m, up.m_x, up.m_y, up.m_z, nsFragile::toAngle(a2));
        const NNS_VECTORFAST f = {force.m_x, force.m_y, force.m_z, 0.0f};
        NNS_VECTORFAST turned = f;
        nnTransformVectorFast(&turned, &m, &f);
        p->setForce(clVector3f(turned.x, turned.y, turned.z) * kf);
    }
}

void clFragileBreakObject::update()
{
    if (m_rigid_obj_list.empty()) {
        m_b_destroy = true;
    } else {
        int alive = 0;
        for (clRigidObject* p : m_rigid_obj_list) {
            if (!p->getVisible()) {
                continue;
            }
            // Only visible pieces step; a piece whose update returns true is hidden and no longer
            // counted.
            if (p->update()) {
                p->setVisible(false);
            } else {
                ++alive;
            }
        }
        if (alive == 0) {
            m_b_destroy = true;
        }
    }
    ++m_live_frame;
    // Whatever the pieces do, the break ends on the 121st update, since the count then passes 120.
    if (m_live_frame > LIVE_FRAME_MAX) {
        m_b_destroy = true;
    }
}

void clFragileBreakObject::draw()
{
    if (_pFragileDrawObj == nullptr) {
        return;
    }
    for (clRigidObject* p : m_rigid_obj_list) {
        _pFragileDrawObj->setNodeChildVisibleFlag(p->getNodeID(), p->getVisible());
        if (p->getVisible()) {
            clFragileDrawObjectList::setNodePosture(_pFragileDrawObj, p->getNodeID(), p->getPosture().M);
        }
    }
    // The piece postures already hold the world placement, so the model itself is drawn with the
    // unit matrix.
    NNS_MATRIX unit;
    nnMakeUnitMatrix(&unit);
    _pFragileDrawObj->setPostureMatrix(unit);
    _pFragileDrawObj->update(true, true);
    _pFragileDrawObj->draw(DRAW_MODE_ALL);
}
