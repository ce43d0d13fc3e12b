#pragma once

#include <memory>

#include "carcore/mmath.h"
#include "kelmor/effect/fgl_eff_model.h"
#include "nn/nntypes.h"

class clFglEffExplosion;
class clFglEffFire;
class clFglEffSmoke;
class clFglEffSnow;
class clFglEffIce;
class clFglEffPuff;

// One effect of a breaking object, of one kind: explosion, fire, smoke, snow
// or ice. Any other kind holds nothing and reports itself finished.
class clFglEffector {
public:
    clFglEffector(nsFglEffName::emFglEffType htype, const NNS_VECTOR& htrs, const clVector3& hforce,
                  int hview_mode);
    ~clFglEffector();

    void update();
    void draw();
    bool isDisp() const;
    // A fire follows a flying piece: its posture, then the emission point in it.
    void setMatrix(const float (&hposture)[16]);
    void setTrans(const NNS_VECTOR& htrs);

    nsFglEffName::emFglEffType getType() const { return m_effect_type; }
    // The view the effect was made for (0 and 1 from outside, 2 from the seat).
    int getViewMode() const { return m_view_mode; }
    const clFglEffExplosion* getExplosion() const { return m_explosion.get(); }
    const clFglEffFire* getFire() const { return m_fire.get(); }
    const clFglEffSmoke* getSmoke() const { return m_smoke.get(); }
    const clFglEffSnow* getSnow() const { return m_snow.get(); }
    const clFglEffIce* getIce() const { return m_ice.get(); }

private:
    void create_(const NNS_VECTOR& htrs, const clVector3& hforce, int hview_mode);
    // The smoke, snow or ice held, which share one design; null for none.
    clFglEffPuff* puff_() const;

    // Deleted in the reverse order: ice first, explosion last.
    std::unique_ptr<clFglEffExplosion> m_explosion;
    std::unique_ptr<clFglEffFire> m_fire;
    std::unique_ptr<clFglEffSmoke> m_smoke;
    std::unique_ptr<clFglEffSnow> m_snow;
    std::unique_ptr<clFglEffIce> m_ice;
    nsFglEffName::emFglEffType m_effect_type;
    int m_view_mode;
};
