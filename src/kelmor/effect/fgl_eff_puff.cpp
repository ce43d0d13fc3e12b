/*
 * Runs one animated-model particle for the smoke, snow and ice of a break. settingOf turns the
 * model name into a fixed set of constants: start height, speed, vertical rule, scale, growth and
 * update procedures. The constructor probes the ground at the point the blow reaches, takes the
 * unit direction to it, and sets up the particle from those constants and the view mode. update
 * advances the particle and records whether it still runs; draw renders it with the current camera
 * while it does.
 */
#include "kelmor/effect/fgl_eff_puff.h"

#include <algorithm>

#include "carcore/grdcoll.h"
#include "kelmor/effect/fgl_eff_common.h"

using namespace nsFglEffName;

// Smoke and snow end at frame 60 and ice at frame 20. Only the outside views add FglEffSlowDown.
void UpdateFlgSmokeAnimEffectObjective(clEffectObject& hobj) { FglEffSlowDown(hobj); FglEffEndAt(hobj, 60); }
void UpdateFlgSmokeAnimEffectSubjective(clEffectObject& hobj) { FglEffEndAt(hobj, 60); }
void UpdateFlgSnowAnimEffectObjective(clEffectObject& hobj) { FglEffSlowDown(hobj); FglEffEndAt(hobj, 60); }
void UpdateFlgSnowAnimEffectSubjective(clEffectObject& hobj) { FglEffEndAt(hobj, 60); }
void UpdateFlgIceAnimEffectObjective(clEffectObject& hobj) { FglEffSlowDown(hobj); FglEffEndAt(hobj, 20); }
void UpdateFlgIceAnimEffectSubjective(clEffectObject& hobj) { FglEffEndAt(hobj, 20); }

namespace {

// One kind's constants; the view mode picks between the objective and subjective pair.
struct stSetting {
    float height;            // start above the position
    float speed_objective;   // horizontal speed along the blow
    float speed_subjective;
    bool lift_only;          // vertical speed 10 x max(v.y, 0), else v.y as it is
    bool random_scale;       // scale 0.3 to 0.6, else 1
    bool grows;              // scale change drawn at random, else 0
    clEffectObject::tdUpdateProc proc_objective;
    clEffectObject::tdUpdateProc proc_subjective;
};

const stSetting& settingOf(emObjectName hmodel)
{
    static const stSetting smoke = {10.0f, 24.0f, 18.0f, true, true, true, UpdateFlgSmokeAnimEffectObjective,
                                    UpdateFlgSmokeAnimEffectSubjective};
    static const stSetting snow = {20.0f, 24.0f, 18.0f, true, false, true, UpdateFlgSnowAnimEffectObjective,
                                   UpdateFlgSnowAnimEffectSubjective};
    static const stSetting ice = {20.0f, 20.0f, 18.0f, false, false, false, UpdateFlgIceAnimEffectObjective,
                                  UpdateFlgIceAnimEffectSubjective};
    // Any model other than ice or snow, explosion included, gets the smoke settings.
    return hmodel == OBJ_NAME_ICE ? ice : hmodel == OBJ_NAME_SNOW ? snow : smoke;
}

}  // namespace

clFglEffPuff::clFglEffPuff(emObjectName hmodel, const NNS_VECTOR& hpos, const clVector3& hforce, int hview_mode)
    : m_anim_name(hmodel), m_pos(hpos.x, hpos.y, hpos.z), m_disp(true)
{
    // The throw runs towards the point the blow reaches, lifted onto the
    // ground there: a blow into the ground throws the puff up, never down.
    clVector3 probe(m_pos.x + hforce.x, m_pos.y + hforce.y, m_pos.z + hforce.z);
    // When the ground check fails, ground stays 0 and probe.y keeps its value.
    float ground = 0.0f;
    if (clGroundColl::chkPointHeightDifference(&probe, 10.0f, &ground, nullptr, nullptr)) {
        probe.y = std::max(ground, probe.y);
    }
    // Unit direction from the object to the lifted probe. For example, pos (0, 0, 0), force (3,
    // -4, 0) and ground 0 give probe (3, 0, 0), so v = (1, 0, 0): a downward blow turns
    // horizontal.
    clVector3 v = probe;
    v.sub(&m_pos);
    v.normalize();
    // The ground probe runs even here, but above mode 2 the particle is never set up.
    if (hview_mode > 2) {
        return;
    }
    const stSetting& hsetting = settingOf(hmodel);
    const bool objective = hview_mode < 2;
    const float speed = objective ? hsetting.speed_objective : hsetting.speed_subjective;

    clEffectObject& o = m_anim_obj;
    o.setup();
    o.m_Trans.init(m_pos.x, m_pos.y + hsetting.height, m_pos.z);
    // Ice's vertical speed is the unit v.y, between -1 and 1, unscaled. Smoke and snow use 10 *
    // max(v.y, 0). Smoke seen from outside with v = (0.6, 0.8, 0) gets (14.4, 8, 0).
    o.m_TransVec.init(speed * v.x, hsetting.lift_only ? 10.0f * std::max(v.y, 0.0f) : v.y, speed * v.z);
    o.m_Rot.init(0.0f, 180.0f, 0.0f);
    o.m_RotVec.zero();
    o.m_fScale = hsetting.random_scale ? getRandomf(0.3f, 0.6f) : 1.0f;
    // Ice keeps its scale; smoke and snow grow faster from the seat, up to 0.04 per update against
    // 0.03.
    if (!hsetting.grows) {
        o.m_fScaleVec = 0.0f;
    } else {
        o.m_fScaleVec = objective ? getRandomf(0.01f, 0.03f) : getRandomf(0.01f, 0.04f);
    }
    o.m_fAlpha = 1.0f;
    o.m_fAlphaVec = 0.0f;
    o.m_pTargetTrans = nullptr;
    o.m_pUpdateProc = objective ? hsetting.proc_objective : hsetting.proc_subjective;
}

// The && skips update on a particle not in use, which then counts as finished.
void clFglEffPuff::update() { m_disp = m_anim_obj.isUse() && m_anim_obj.update(); }

void clFglEffPuff::draw()
{
    // Both checks are needed: m_disp starts true before any update has run.
    if (!m_disp || !m_anim_obj.isUse()) {
        return;
    }
    float camera[16];
    FglEffCurrentCamera(camera);
    FglEffDrawAnim(camera, m_anim_obj, m_anim_name);
}
