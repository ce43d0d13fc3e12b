#pragma once

#include "carcore/mmath.h"
#include "kelmor/fragile/fragile_conf.h"
#include "nn/nntypes.h"
#include "service/rigid.h"

// One flying piece of a broken stage object: a box body kicked by the hit,
// pulled down harder the longer it flies, slowed by drag, bounced on the
// course ground and finished once it has slowed, touched ground three times
// or lost the ground twice.
class clRigidObject {
public:
    typedef nsSystem::nsMath::clVector3f clVector3f;
    typedef nsSystem::nsMath::clQuaternionf clQuaternionf;

    static const float GRAVITY;
    static const float STOP_ADJUST_SQ;

    clRigidObject(nsFragile::emFragileId hkind, float hmass, float hair_regist, int hnode_id);
    virtual ~clRigidObject() {}

    void setInitializeParam(const NNS_VECTOR* trs, const clQuaternionf& hq, float hrot_power);
    void initialize();
    void setForce(const clVector3f& force);
    bool update();
    void map_hitcheck();
    void set_effect();

    const NNS_MATRIX& getPosture() const { return m_posture; }
    const NNS_VECTOR& getTrans() const { return m_trans; }
    int getNodeID() const { return m_nDrawObjectNodeID; }
    bool getDestroyFlag() const { return m_b_destroy; }
    void setVisible(bool hvisible) { m_b_visible = hvisible; }
    bool getVisible() const { return m_b_visible; }
    void setEffectHandle(int hhandle) { m_effhandle = hhandle; }
    int getEffectHandle() const { return m_effhandle; }
    float getGravity() const { return m_gravity; }
    int getBoundNum() const { return m_bound_num; }
    int getWallBoundNum() const { return m_wall_bound_num; }
    const clVector3f& getEdge() const { return _Back_RandomVec; }
    // The body, for the breaking object's callers that watch a piece fly.
    nsSystem::nsMath::clRigidBodyTensorBox& getRigid() { return m_rigid; }

private:
    bool bodyFinite_() const;

    nsSystem::nsMath::clRigidBodyTensorBox m_rigid;
    NNS_MATRIX m_posture;
    NNS_VECTOR m_trans;
    stVector3 m_old_trans;
    float m_gravity;
    const float m_mass;
    const float m_air_regist;
    bool m_b_visible;
    bool m_b_destroy;
    const nsFragile::emFragileId m_objectHandle;
    int m_effhandle;
    int m_bound_num;
    int m_wall_bound_num;
    clVector3f m_StartPos{0.0f, 0.0f, 0.0f};
    const int m_nDrawObjectNodeID;
    NNS_VECTOR _Back_trs{0.0f, 0.0f, 0.0f};
    clQuaternionf _Back_q;
    clVector3f _Back_RandomVec{0.0f, 0.0f, 0.0f};
};

// The break's random draws: U in [0, 1), a draw between two values, and a
// signed draw whose magnitude lies between hofs and hofs + hspread.
namespace nsFragileRandom {
float drawU();
float drawBetween(float ha, float hb);
float drawSigned(float hofs, float hspread);
}  // namespace nsFragileRandom
