#pragma once

#include "carcore/mmath.h"
#include "carcore/vector3f.h"
#include "kelmor/fragile/fragile_conf.h"
#include "nn/nncollision.h"
#include "nn/nntypes.h"

class clDrawObject;
class clFragileBreakObject;

// While clear, every standing breakable object counts as in view. The race
// draw, the replay demo and the attract scene set it with the draw objects'
// clip flag.
extern bool fragile_clip_flag;

// One breakable object standing on a stage: its placement, posture, marker
// and whether it is in play. It tests a car's motion over a frame against
// its hit shape and owns the breaking object that flies apart when it splits.
class clFragileObject {
public:
    typedef nsSystem::nsMath::clVector3f clVector3f;

    static const float LOWER_LIMIT;

    clFragileObject(const nsFragile::_stFragile& fragile_obj, const NNS_VECTOR* scl, const NNS_VECTOR* rot,
                    const NNS_VECTOR* trs, int hvariation_id, bool hicon_flag, bool offset_y);
    virtual ~clFragileObject();
    clFragileObject(const clFragileObject&) = delete;
    clFragileObject& operator=(const clFragileObject&) = delete;

    void initializeFragileParam(bool bDropY) { init_(bDropY); }
    bool clip_check_() const;
    nsFragile::emHitStatusFgl_Car hitCheck(const clVector3& v_now, const clVector3& v_prev, const clVector3& hcar_force,
                                           bool isPlayer, int camera_mode);
    void update() { m_frame = (m_frame + 1) % 40; }
    void draw() const;

    void getIconPosition(float* hx, float* hy, float* hz) const;
    void getIconFrame(float* hframe) const { *hframe = static_cast<float>(m_frame); }

    const nsFragile::_stFragile& getFragile() const { return m_fragile_obj; }
    nsFragile::emFragileId getFragileName() const { return m_fragile_obj.m_fragile_name; }
    int getTextureVariationId() const { return m_variation_id; }
    nsFragile::emHitActionType getHitActionType() const { return m_fragile_obj.m_hitAction_type; }
    const NNS_VECTOR& getTrans() const { return m_trans; }
    const NNS_MATRIX& getPosture() const { return m_posture; }
    void setPosture(const NNS_MATRIX& hposture) { m_posture = hposture; }
    const NNS_BOX& getCollisionBox() const { return m_fragile_obj.m_coll_box; }
    const clVector3f& getForce() const { return m_force; }
    void setDestroyFlag(bool hflag) { m_is_destroy = hflag; }
    bool isDestroy() const { return m_is_destroy; }
    void setIconFlag(bool hflag) { m_icon_flag = hflag; }
    bool getIconFlag() const { return m_icon_flag; }
    clFragileBreakObject* getBreakObject() const { return _pBreakObject; }
    float getHitSphere2() const { return _fHitSphere2; }
    static void setClipDist2(float hdist2) { _fClipDist2 = hdist2; }
    static float getClipDist2() { return _fClipDist2; }

private:
    void init_(bool bDropY);
    void check_lower_limit_();

    const nsFragile::_stFragile& m_fragile_obj;
    const int m_variation_id;
    clDrawObject* const _pFragileDrawObj;
    NNS_MATRIX m_base_posture;
    NNS_MATRIX m_posture;
    NNS_VECTOR m_trans;
    clVector3f m_force{0.0f, 0.0f, 0.0f};
    int m_frame;
    bool m_icon_flag;
    bool m_is_destroy;
    float _fHitSphere2;
    clFragileBreakObject* _pBreakObject;
    const NNS_VECTOR _BackupScl;
    const NNS_VECTOR _BackupRot;
    const NNS_VECTOR _BackupTrs;
    const bool _bBackupIconFlag;
    const bool _bBackupOffsetY;

    static float _fClipDist2;
};
