#pragma once

#include "kelmor/effect/effect_object.h"
#include "kelmor/effect/fgl_eff_model.h"
#include "nn/nntypes.h"

// The one design of the smoke, snow and ice of a break: an animated model on
// one particle that starts above the object, drifts along the blow, plays
// its motion and vanishes after a fixed number of updates. The kinds differ only in the settings their model
// stands for.
class clFglEffPuff {
public:
    clFglEffPuff(nsFglEffName::emObjectName hmodel, const NNS_VECTOR& hpos, const clVector3& hforce, int hview_mode);
    ~clFglEffPuff() {}

    void update();
    void draw();
    bool isDisp() const { return m_disp; }
    void setPosition(const NNS_VECTOR& hpos) { m_pos.init(hpos.x, hpos.y, hpos.z); }

    const clEffectObject& getObject() const { return m_anim_obj; }

private:
    nsFglEffName::emObjectName m_anim_name;
    clEffectObject m_anim_obj;
    clVector3 m_pos;
    bool m_disp;
};

void UpdateFlgSmokeAnimEffectObjective(clEffectObject& hobj);
void UpdateFlgSmokeAnimEffectSubjective(clEffectObject& hobj);
void UpdateFlgSnowAnimEffectObjective(clEffectObject& hobj);
void UpdateFlgSnowAnimEffectSubjective(clEffectObject& hobj);
void UpdateFlgIceAnimEffectObjective(clEffectObject& hobj);
void UpdateFlgIceAnimEffectSubjective(clEffectObject& hobj);
