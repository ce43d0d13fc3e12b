#pragma once

#include <vector>

#include "kelmor/fragile/fragile_conf.h"
#include "kelmor/fragile/rigid_object.h"
#include "nn/nntypes.h"

class clDrawObject;

// The broken form of a standing object: its kind's break model, whose part
// nodes are the pieces, and one rigid piece per part. Built once with its
// standing object and started again at every break.
class clFragileBreakObject {
public:
    typedef nsSystem::nsMath::clVector3f clVector3f;

    static const int LIVE_FRAME_MAX = 120;

    clFragileBreakObject(const nsFragile::_stFragile& hfragile_obj, int hvariation_id, const NNS_MATRIX* hposture);
    virtual ~clFragileBreakObject();
    clFragileBreakObject(const clFragileBreakObject&) = delete;
    clFragileBreakObject& operator=(const clFragileBreakObject&) = delete;

    void initialize(const NNS_MATRIX* hposture, const clVector3f& hforce, bool hisPlayer, int hcamera_mode);
    void setForce(const clVector3f& force, bool isPlayer, int camera_mode);
    void update();
    void draw();

    bool getDestroyFlag() const { return m_b_destroy; }
    nsFragile::emHitActionType getHitActionType() const { return m_fragile_obj.m_hitAction_type; }
    const std::vector<clRigidObject*>& getRigidObjects() const { return m_rigid_obj_list; }
    int getLiveFrame() const { return m_live_frame; }

private:
    const nsFragile::_stFragile& m_fragile_obj;
    const int m_variation_id;
    clDrawObject* const _pFragileDrawObj;
    NNS_MATRIX m_posture;
    std::vector<clRigidObject*> m_rigid_obj_list;
    int m_live_frame;
    bool m_b_destroy;
};
