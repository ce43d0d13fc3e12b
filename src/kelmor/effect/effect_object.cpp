/*
 * Steps and places the particles used by every effect pool. update runs an optional callback, then
 * adds each per-frame change. calcMatrix builds a camera-facing world matrix, and draw passes it
 * to a primitive with the opacity. getRandomf supplies the random ranges, and checkVector reports
 * non-finite positions or rotations on each step.
 */
#include "kelmor/effect/effect_object.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "kernel/draw_primitive.h"
#include "base/UtilDefs.h"

namespace {

const double l_deg_to_rad = 3.14159265358979323846 / 180.0;

void checkVector(const clVector3& hv)
{
    // Every particle passes here each frame: count only when a component is
    // not finite (a finite sum may still overflow, which counts nothing).
    if (!std::isfinite(hv.x + hv.y + hv.z)) {
        FloatValueIsNaN(hv.x);
        FloatValueIsNaN(hv.y);
        FloatValueIsNaN(hv.z);
    }
}

}  // namespace

float getRandomf(float hl, float hu)
{
    // r runs from 0 to 65534, so the result can equal hl but stays just short of hu. Example:
    // getRandomf(10, 20) with r = 32767 gives about 15.0.
    const int r = std::rand() % 65535;
    return hl + float(r) * (hu - hl) / 65535.0f;
}

void EffectBillboardMatrix(clMatrix* hret, const float (&hview)[16])
{
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 3; ++c) {
            // Element (r, c) takes the view's element (c, r) for the first three columns, and the
            // fourth column is then reset to (0, 0, 0, 1).
            hret->list[4 * r + c] = hview[4 * c + r];
        }
    }
    hret->list[3] = 0.0f;
    hret->list[7] = 0.0f;
    hret->list[11] = 0.0f;
    hret->list[15] = 1.0f;
}

clEffectObject::clEffectObject()
    : m_Trans(0.0f, 0.0f, 0.0f),
      m_Rot(0.0f, 0.0f, 0.0f),
      m_fScale(0.0f),
      m_fAlpha(0.0f),
      m_TransVec(0.0f, 0.0f, 0.0f),
      m_RotVec(0.0f, 0.0f, 0.0f),
      m_fScaleVec(0.0f),
      m_fAlphaVec(0.0f),
      m_fEndAlpha(0.0f),
      m_pTargetTrans(nullptr),
      m_pUpdateProc(nullptr),
      m_bUse(false),
      m_Frame(0)
{
    m_mWorld.identity();
}

void clEffectObject::setup()
{
    m_bUse = true;
    m_Frame = 0;
    m_pUpdateProc = nullptr;
    m_fEndAlpha = 0.0f;
}

bool clEffectObject::update()
{
    if (!m_bUse) {
        return false;
    }
    // The callback runs before the per-frame changes are added, so it can alter the changes used
    // in this same step.
    if (m_pUpdateProc != nullptr) {
        m_pUpdateProc(*this);
    }
    ++m_Frame;
    m_Trans.x += m_TransVec.x;
    m_Trans.y += m_TransVec.y;
    m_Trans.z += m_TransVec.z;
    m_Rot.x += m_RotVec.x;
    m_Rot.y += m_RotVec.y;
    m_Rot.z += m_RotVec.z;
    checkVector(m_Trans);
    checkVector(m_Rot);
    m_fScale += m_fScaleVec;
    m_fAlpha += m_fAlphaVec;
    // A not-a-number opacity ends the particle too.
    if (!(m_fAlpha > m_fEndAlpha)) {
        m_bUse = false;
        // The followed point is dropped with the life, so a dead particle keeps no pointer.
        m_pTargetTrans = nullptr;
    }
    return m_bUse;
}

clVector3 clEffectObject::getWorldTrans() const
{
    clVector3 t = m_Trans;
    if (m_pTargetTrans != nullptr) {
        t.x += m_pTargetTrans->x;
        t.y += m_pTargetTrans->y;
        t.z += m_pTargetTrans->z;
    }
    return t;
}

void clEffectObject::calcMatrix(const float (&hview)[16])
{
    EffectBillboardMatrix(&m_mWorld, hview);
    // Scale, X, Y and Z rotations (converted to radians) and translation are multiplied onto the
    // billboard in that order. A scale of 1 or a zero angle skips its multiply.
    if (m_fScale != 1.0f) {
        clMatrix s;
        s.identity();
        s.list[0] = m_fScale;
        s.list[5] = m_fScale;
        s.list[10] = m_fScale;
        m_mWorld.mul(&s);
    }
    if (m_Rot.x != 0.0f) {
        m_mWorld.rotateAX(float(double(m_Rot.x) * l_deg_to_rad));
    }
    if (m_Rot.y != 0.0f) {
        m_mWorld.rotateAY(float(double(m_Rot.y) * l_deg_to_rad));
    }
    if (m_Rot.z != 0.0f) {
        m_mWorld.rotateAZ(float(double(m_Rot.z) * l_deg_to_rad));
    }
    clMatrix t;
    t.identity();
    const clVector3 p = getWorldTrans();
    t.setTrans(p.x, p.y, p.z);
    m_mWorld.mul(&t);
}

void clEffectObject::draw(clDrawPrimitive& hprimitive) const
{
    if (!m_bUse) {
        return;
    }
    NNS_MATRIX m;
    // The matrix is copied whole into the library's matrix type.
    std::memcpy(m.M, m_mWorld.list, sizeof(m.M));
    hprimitive.draw(m, m_fAlpha);
}
