#pragma once

#include <vector>

#include "kelmor/effect/effect_object.h"
#include "kelmor/effect/fgl_eff_model.h"
#include "nn/nntypes.h"

// A break's explosion: an animated fireball thrown along the blow and eight
// black smoke billboards rising where the object stood. Seen from outside
// (view modes 0 and 1) it is thrown ahead; from the driver's seat (2) it
// travels with the car; above 2 nothing starts.
class clFglEffExplosion {
public:
    clFglEffExplosion(const NNS_VECTOR& hpos, const clVector3& hforce, int hview_mode);
    ~clFglEffExplosion() {}

    void update();
    void draw();
    bool isDisp() const { return m_disp; }
    void setPosition(const NNS_VECTOR& hpos) { m_pos.init(hpos.x, hpos.y, hpos.z); }

    const clEffectObject& getExplosion() const { return m_explosion_anim_obj; }
    const std::vector<clEffectObject>& getSmoke() const { return m_smoke_obj_list; }

private:
    static const int SMOKE_NUM = 8;

    nsFglEffName::emObjectName m_explosion_anim_name;
    clEffectObject m_explosion_anim_obj;
    nsFglEffName::emPrimitiveName m_smoke_name;
    std::vector<clEffectObject> m_smoke_obj_list;
    clVector3 m_pos;
    bool m_disp;
};

void UpdateFlgExplosionAnimEffectObjective(clEffectObject& hobj);
void UpdateFlgExplosionAnimEffectSubjective(clEffectObject& hobj);
void UpdateSmokeBlackObjective(clEffectObject& hobj);
void UpdateSmokeBlackSubjective(clEffectObject& hobj);
