#pragma once

#include <vector>

#include "kelmor/effect/effect_object.h"
#include "kelmor/effect/fgl_eff_model.h"
#include "nn/nntypes.h"

// A break's fire: shrinking flames with black and grey smoke rising above
// them. It emits during its first 30 updates, but only in an update it was
// asked to (at its start, and after each move), so a fire on a flying piece
// follows the piece while a fire left where it was burns one flame out.
class clFglEffFire {
public:
    // The force and the view mode are not used: the fire looks the same from
    // every view.
    clFglEffFire(const NNS_VECTOR& hpos, const clVector3& hforce, int hview_mode);
    ~clFglEffFire() {}

    void update();
    void draw();
    bool isDisp() const { return m_disp; }
    void setPosture(const float (&hposture)[16]);
    void setPosition(const NNS_VECTOR& hpos);

    const std::vector<clEffectObject>& getFire() const { return m_fire_obj_list; }
    const std::vector<clEffectObject>& getSmokeBlack() const { return m_smoke_blk_obj_list; }
    const std::vector<clEffectObject>& getSmokeGray() const { return m_smoke_gry_obj_list; }

private:
    static const int FIRE_NUM = 4;
    static const int SMOKE_NUM = 24;
    static const int EMIT_FRAMES = 30;

    void createEffect_(int hframe);

    nsFglEffName::emPrimitiveName m_fire_name;
    std::vector<clEffectObject> m_fire_obj_list;
    nsFglEffName::emPrimitiveName m_smoke_blk_name;
    std::vector<clEffectObject> m_smoke_blk_obj_list;
    nsFglEffName::emPrimitiveName m_smoke_gry_name;
    std::vector<clEffectObject> m_smoke_gry_obj_list;
    clVector3 m_pos;  // in the space of m_posture
    NNS_MATRIX m_posture;
    int m_frame;
    bool m_isCreate;
    bool m_disp;
};

void UpdateFlgFire(clEffectObject& hobj);
