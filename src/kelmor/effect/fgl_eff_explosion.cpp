/*
 * Builds and runs a break's explosion: one animated fireball particle and a list of black smoke
 * billboards, all set up once in the constructor from the blow's direction and the view mode. The
 * constructor chooses per-particle update procedures, and these decide how each particle slows,
 * rises and ends. update advances the fireball and the smoke list and keeps m_disp true while
 * either still reports running. draw renders the smoke first and then the fireball, both with the
 * current camera.
 */
#include "kelmor/effect/fgl_eff_explosion.h"

#include <algorithm>

#include "kelmor/effect/fgl_eff_common.h"

using namespace nsFglEffName;

void UpdateFlgExplosionAnimEffectObjective(clEffectObject& hobj)
{
    // Only the outside view applies FglEffSlowDown; both views end the fireball at frame 50.
    FglEffSlowDown(hobj);
    FglEffEndAt(hobj, 50);
}

void UpdateFlgExplosionAnimEffectSubjective(clEffectObject& hobj) { FglEffEndAt(hobj, 50); }

void UpdateSmokeBlackObjective(clEffectObject& hobj)
{
    // At frame 30, and only then, the horizontal drift is cut to 70%, so the smoke settles after
    // its throw.
    if (hobj.m_Frame == 30) {
        hobj.m_TransVec.x *= 0.7f;
        hobj.m_TransVec.z *= 0.7f;
    }
    // The position itself rises 0.2 each update, on top of whatever m_TransVec moves it.
    hobj.m_Trans.y += 0.2f;
}

void UpdateSmokeBlackSubjective(clEffectObject& hobj) { UpdateSmokeBlackObjective(hobj); }

clFglEffExplosion::clFglEffExplosion(const NNS_VECTOR& hpos, const clVector3& hforce, int hview_mode)
    : m_explosion_anim_name(OBJ_NAME_EXPLOSION),
      m_smoke_name(PRIM_NAME_SMOKE_BLACK),
      m_smoke_obj_list(SMOKE_NUM),
      m_pos(hpos.x, hpos.y, hpos.z),
      m_disp(true)
{
    // Above mode 2 nothing is set up, and m_disp keeps its true value until the first update
    // recomputes it.
    if (hview_mode > 2) {
        return;
    }
    const bool objective = hview_mode < 2;
    clVector3 d = hforce;
    d.normalize();
    // A horizontal vector at right angles to the blow, used to spread the smoke sideways. For
    // example, d = (1, 0, 0) gives side = (0, 0, 1).
    clVector3 side(-d.z, 0.0f, d.x);
    side.normalize();

    clEffectObject& e = m_explosion_anim_obj;
    e.setup();
    e.m_Trans = m_pos;
    if (objective) {
        // The outside view throws at a fixed speed along the direction and never downwards. The
        // seat view uses the raw force, with only its y clamped to zero or more.
        e.m_TransVec.init(12.0f * d.x, 10.0f * std::max(d.y, 0.0f), 12.0f * d.z);
    } else {
        e.m_TransVec.init(hforce.x, std::max(hforce.y, 0.0f), hforce.z);
    }
    e.m_Rot.init(0.0f, 180.0f, 0.0f);
    e.m_RotVec.zero();
    e.m_fScale = objective ? getRandomf(1.1f, 1.2f) : getRandomf(1.0f, 1.1f);
    e.m_fScaleVec = objective ? getRandomf(0.02f, 0.04f) : getRandomf(0.01f, 0.03f);
    e.m_fAlpha = 1.0f;
    e.m_fAlphaVec = 0.0f;
    e.m_pTargetTrans = nullptr;
    e.m_pUpdateProc = objective ? UpdateFlgExplosionAnimEffectObjective : UpdateFlgExplosionAnimEffectSubjective;

    for (clEffectObject& s : m_smoke_obj_list) {
        s.setup();
        // k spreads a puff sideways; ax and az, drawn separately, place it ahead along the blow.
        // With d = (1, 0, 0), k = 1 and ax = 27, a puff starts at m_pos + (27, 0, 1).
        const float k = objective ? getRandomf(-2.0f, 2.0f) : getRandomf(-1.0f, 1.0f);
        const float ax = objective ? getRandomf(25.0f, 30.0f) : getRandomf(0.0f, 5.0f);
        const float az = objective ? getRandomf(25.0f, 30.0f) : getRandomf(0.0f, 5.0f);
        s.m_Trans.init(m_pos.x + k * side.x + ax * d.x, m_pos.y, m_pos.z + k * side.z + az * d.z);
        if (objective) {
            // Outside, each puff keeps drifting along its own sideways offset plus 4 along the
            // blow. From the seat, it moves with the force.
            s.m_TransVec.init(k * side.x + 4.0f * d.x, getRandomf(0.4f, 1.4f), k * side.z + 4.0f * d.z);
        } else {
            s.m_TransVec.init(hforce.x, getRandomf(1.0f, 1.4f), hforce.z);
        }
        s.m_Rot.init(0.0f, 180.0f, 0.0f);
        s.m_RotVec.zero();
        s.m_fScale = 1.7f;
        s.m_fScaleVec = 0.1f;
        s.m_fAlpha = 1.0f;
        // A negative fade step drawn between -0.024 and -0.006 per update, so the puffs vanish at
        // different times.
        s.m_fAlphaVec = getRandomf(-0.006f, -0.024f);
        s.m_pTargetTrans = nullptr;
        s.m_pUpdateProc = objective ? UpdateSmokeBlackObjective : UpdateSmokeBlackSubjective;
    }
}

void clFglEffExplosion::update()
{
    // The && skips update on a fireball not in use. Its return value counts as the fireball still
    // running.
    const bool exploding = m_explosion_anim_obj.isUse() && m_explosion_anim_obj.update();
    const bool smoking = FglEffUpdateList(m_smoke_obj_list);
    m_disp = exploding || smoking;
}

void clFglEffExplosion::draw()
{
    if (!m_disp) {
        return;
    }
    float camera[16];
    FglEffCurrentCamera(camera);
    // Smoke is drawn before the fireball, so the fireball lands on top.
    FglEffDrawList(camera, m_smoke_obj_list, m_smoke_name);
    if (m_explosion_anim_obj.isUse()) {
        FglEffDrawAnim(camera, m_explosion_anim_obj, m_explosion_anim_name);
    }
}
