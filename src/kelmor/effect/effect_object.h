#pragma once

#include "carcore/mmath.h"

class clDrawPrimitive;

// The particle of every effect pool: position, rotation, scale and opacity,
// each with a constant change per frame that an optional per-kind callback
// may alter. It dies in the update in which its opacity falls to its end
// opacity. Plain value, copied freely; pools keep them in vectors.
class clEffectObject {
public:
    typedef void (*tdUpdateProc)(clEffectObject&);

    clEffectObject();
    ~clEffectObject() {}

    // Makes the particle live for a new life; the creator sets the rest.
    void setup();
    // One step; returns whether the particle is still alive.
    bool update();
    // The camera-facing world matrix from a camera matrix (column order).
    void calcMatrix(const float (&hview)[16]);
    void draw(clDrawPrimitive& hprimitive) const;

    bool isUse() const { return m_bUse; }
    int getFrame() const { return m_Frame; }
    const clMatrix& getMatrix() const { return m_mWorld; }
    // The position drawn: the offset plus the followed point, when there is one.
    clVector3 getWorldTrans() const;

    clVector3 m_Trans;
    clVector3 m_Rot;  // degrees
    float m_fScale;
    float m_fAlpha;
    clVector3 m_TransVec;
    clVector3 m_RotVec;
    float m_fScaleVec;
    float m_fAlphaVec;
    float m_fEndAlpha;
    const clVector3* m_pTargetTrans;
    tdUpdateProc m_pUpdateProc;
    bool m_bUse;
    int m_Frame;
    clMatrix m_mWorld;
};

// hl + (rand() mod 65535) x (hu - hl) / 65535, in single precision.
float getRandomf(float hl, float hu);

// The camera-facing part of a camera matrix: its transpose with the last
// column cleared, so a quad drawn with it faces the camera.
void EffectBillboardMatrix(clMatrix* hret, const float (&hview)[16]);
