/*
 * Poses a car from model motion entries sampled at a frame. update() builds the posture matrix
 * from the root entry, the body matrix from it plus the centre entry's rotation and height, and
 * the tyre matrix. It also computes a force vector, the tyre angle and the tyre heights. The setup
 * calls copy these into draw objects, so update() must run first to show the current frame.
 */
#include "kelmor/menu/motion_car.h"

#include "kernel/draw_object.h"
#include "nn/nnmath.h"
#include "nn/nnmotion.h"

clMotionCar::clMotionCar(const stInitParam& hparam) : m_param(hparam)
{
    nnMakeUnitMatrix(&m_posture_matrix);
    nnMakeUnitMatrix(&m_body_matrix);
    nnMakeUnitMatrix(&m_tire_matrix);
}

void clMotionCar::update(float hframe, bool hswitch_scene)
{
    using M = stModelMotionData;
    const M& root = MODEL_MOTION_DATA(m_param.root);
    const M& center = MODEL_MOTION_DATA(m_param.center);

    // The force spans two frames, backwards from hframe or forwards on a scene switch: hframe 10
    // uses frames 8 to 10, or 10 to 12.
    const float f0 = hswitch_scene ? hframe : hframe - 2.0f;
    const float f1 = hswitch_scene ? hframe + 2.0f : hframe;
    m_force.x = root.getValue(M::TRANSLATION_X, f1) - root.getValue(M::TRANSLATION_X, f0);
    m_force.y = root.getValue(M::TRANSLATION_Y, f1) - root.getValue(M::TRANSLATION_Y, f0);
    m_force.z = root.getValue(M::TRANSLATION_Z, f1) - root.getValue(M::TRANSLATION_Z, f0);

    root.makeMatrix(hframe, &m_posture_matrix);

    NNS_MATRIX c;
    center.makeRotateMatrix(hframe, &c);
    const float center_y = center.getValue(M::TRANSLATION_Y, hframe);
    const float scale = m_param.scale;
    if (scale > 0.0f) {
        NNS_MATRIX s;
        nnMakeScaleMatrix(&s, scale, scale, scale);
        nnMultiplyMatrix(&m_body_matrix, &s, &m_posture_matrix);
        // Elements 12 to 14 are restored from the posture matrix, so the scale does not reach
        // them.
        for (int i = 12; i < 15; ++i) {
            m_body_matrix.M[i] = m_posture_matrix.M[i];
        }
        nnMultiplyMatrix(&m_body_matrix, &m_body_matrix, &c);
        // The centre's height is divided by the scale, as the tyre heights are below.
        m_body_matrix.M[13] += center_y / scale;
        nnMultiplyMatrix(&m_tire_matrix, &s, &m_posture_matrix);
        for (int i = 12; i < 15; ++i) {
            m_tire_matrix.M[i] = m_posture_matrix.M[i];
        }
    } else {
        nnMultiplyMatrix(&m_body_matrix, &m_posture_matrix, &c);
        m_body_matrix.M[13] += center_y * 0.1f;
        m_tire_matrix = m_posture_matrix;
    }

    const NNS_VECTORFAST force = {m_force.x, m_force.y, m_force.z, 0.0f};
    // The tyres turn by the length of the two-frame force, wrapped by a single subtraction.
    m_tire_rot += nnLengthVectorFast(&force);
    if (m_tire_rot >= 360.0f) {
        m_tire_rot -= 360.0f;
    }

    for (int i = 0; i < 4; ++i) {
        const float y = MODEL_MOTION_DATA(m_param.tire[i]).getValue(M::TRANSLATION_Y, hframe);
        m_tire_y[i] = scale > 0.0f ? y / scale : y;
    }
}

void clMotionCar::setupBodyPosture(clDrawObject& hmodel) const { hmodel.setPostureMatrix(m_body_matrix); }

void clMotionCar::setupTirePosture(clDrawObject& hmodel) const
{
    static const char* const kNodes[4] = {"TIRE_MESH_RR", "TIRE_MESH_FR", "TIRE_MESH_FL", "TIRE_MESH_RL"};
    hmodel.setPostureMatrix(m_tire_matrix);
    const NNS_ROTATE_A32 r = {nnTruncateToSint32(m_tire_rot * 182.04443f), 0, 0};
    for (int i = 0; i < 4; ++i) {
        const int node = hmodel.getNodeIndex(kNodes[i]);
        // Nodes the model lacks are skipped, and all four tyres share one angle.
        if (node < 0) {
            continue;
        }
        if (NNS_VECTOR* t = hmodel.getNodeTranslation(node)) {
            t->y = m_tire_y[i];
        }
        // Clears the node's "rotation is zero" flag as it sets the angle.
        hmodel.setNodeRotate(node, r);
    }
}
