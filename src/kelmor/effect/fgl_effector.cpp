/*
 * Holds one break effect of a single type and forwards update, draw, visibility and moves to it.
 * create_ compares the type with exact values, so only smoke, explosion, fire, snow and ice create
 * anything. A combined mask such as SMOKE | FIRE = 18 creates nothing. With nothing held, every
 * call does nothing and isDisp returns false.
 */
#include "kelmor/effect/fgl_effector.h"

#include "kelmor/effect/fgl_eff_explosion.h"
#include "kelmor/effect/fgl_eff_fire.h"
#include "kelmor/effect/fgl_eff_ice.h"
#include "kelmor/effect/fgl_eff_smoke.h"
#include "kelmor/effect/fgl_eff_snow.h"

using namespace nsFglEffName;

clFglEffector::clFglEffector(emFglEffType htype, const NNS_VECTOR& htrs, const clVector3& hforce, int hview_mode)
    : m_effect_type(htype), m_view_mode(hview_mode)
{
    create_(htrs, hforce, hview_mode);
}

clFglEffector::~clFglEffector() {}

void clFglEffector::create_(const NNS_VECTOR& htrs, const clVector3& hforce, int hview_mode)
{
    switch (m_effect_type) {
    // Exact matches only; any other value falls to default and leaves every pointer null.
    case FGLEFF_TYPE_SMOKE: m_smoke.reset(new clFglEffSmoke(htrs, hforce, hview_mode)); break;
    case FGLEFF_TYPE_EXPLOSION: m_explosion.reset(new clFglEffExplosion(htrs, hforce, hview_mode)); break;
    case FGLEFF_TYPE_FIRE: m_fire.reset(new clFglEffFire(htrs, hforce, hview_mode)); break;
    case FGLEFF_TYPE_SNOW: m_snow.reset(new clFglEffSnow(htrs, hforce, hview_mode)); break;
    case FGLEFF_TYPE_ICE: m_ice.reset(new clFglEffIce(htrs, hforce, hview_mode)); break;
    default: break;
    }
}

// create_ fills at most one of the three, so this order only decides which is tried first. With
// none, m_ice.get() supplies the null.
clFglEffPuff* clFglEffector::puff_() const
{
    if (m_smoke) return m_smoke.get();
    if (m_snow) return m_snow.get();
    return m_ice.get();
}

void clFglEffector::update()
{
    if (m_explosion) m_explosion->update();
    if (m_fire) m_fire->update();
    if (puff_() != nullptr) puff_()->update();
}

void clFglEffector::draw()
{
    if (m_explosion) m_explosion->draw();
    if (m_fire) m_fire->draw();
    if (puff_() != nullptr) puff_()->draw();
}

bool clFglEffector::isDisp() const
{
    // Answers for the first effect held; only one can be.
    if (m_explosion) return m_explosion->isDisp();
    if (m_fire) return m_fire->isDisp();
    return puff_() != nullptr && puff_()->isDisp();
}

void clFglEffector::setMatrix(const float (&hposture)[16])
{
    // Only the fire uses a posture; the other kinds ignore it.
    if (m_fire) m_fire->setPosture(hposture);
}

void clFglEffector::setTrans(const NNS_VECTOR& htrs)
{
    if (m_explosion) m_explosion->setPosition(htrs);
    // The fire re-emits at the new point on its next update, while m_frame is still below 30.
    if (m_fire) m_fire->setPosition(htrs);
    if (puff_() != nullptr) puff_()->setPosition(htrs);
}
