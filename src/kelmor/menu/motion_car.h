#pragma once

#include "kelmor/menu/motion_data.h"
#include "nn/nntypes.h"

class clDrawObject;

// Poses one car's body and tyre models from model motion entries, for the
// car select's decided car.
class clMotionCar {
public:
    struct stInitParam {
        float scale;
        emModelMotionData root;
        emModelMotionData center;
        emModelMotionData tire[4];  // rear right, front right, front left, rear left
    };

    explicit clMotionCar(const stInitParam& hparam);
    virtual ~clMotionCar() = default;

    void update(float hframe, bool hswitch_scene);
    void setupBodyPosture(clDrawObject& hmodel) const;
    void setupTirePosture(clDrawObject& hmodel) const;

    const NNS_MATRIX& getPostureMatrix() const { return m_posture_matrix; }
    const NNS_MATRIX& getBodyMatrix() const { return m_body_matrix; }
    const NNS_MATRIX& getTireMatrix() const { return m_tire_matrix; }
    float getTireRot() const { return m_tire_rot; }
    float getTireY(int hindex) const { return m_tire_y[hindex]; }
    const NNS_VECTOR& getForce() const { return m_force; }

private:
    const stInitParam m_param;
    NNS_MATRIX m_posture_matrix;
    NNS_MATRIX m_body_matrix;
    NNS_MATRIX m_tire_matrix;
    float m_tire_rot = 0.0f;
    float m_tire_y[4] = {};
    NNS_VECTOR m_force = {0.0f, 0.0f, 0.0f};
};
