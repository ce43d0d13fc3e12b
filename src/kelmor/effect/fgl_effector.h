#pragma once

#include "carcore/mmath.h"
#include "kelmor/effect/fgl_eff_model.h"
#include "nn/nntypes.h"

// One effect of a breaking object, of one kind. The effect classes come with
// the breakable objects; until then an effector holds none, reports itself
// finished and is removed at the manager's next update.
class clFglEffector {
public:
    clFglEffector(nsFglEffName::emFglEffType htype, const NNS_VECTOR&, const clVector3&, int hview_mode)
        : m_effect_type(htype), m_view_mode(hview_mode)
    {
    }
    ~clFglEffector() {}

    void update() {}
    void draw() {}
    bool isDisp() const { return false; }
    void setMatrix(const float (&)[16]) {}
    void setTrans(const NNS_VECTOR&) {}
    nsFglEffName::emFglEffType getType() const { return m_effect_type; }
    int getViewMode() const { return m_view_mode; }

private:
    nsFglEffName::emFglEffType m_effect_type;
    int m_view_mode;
};
