/*
 * Keeps fog settings and sends them to GL. The mode and color go to GL as soon as they are set.
 * The switch, start, end and density are only stored, and nnPutFogSwitchGL pushes them; the
 * primitive begin calls run it with nngFogSwitch.
 */
#include <GL/gl.h>

#include "nn/nnlight.h"
#include "nn/nnsystem.h"

NNE_BOOL nngFogSwitch = NNE_FALSE;
Float nngFogStart = 0.0f;
Float nngFogEnd = 1.0f;
Float nngFogDensity = 1.0f;

void nnSetFogSwitch(NNE_BOOL on_off)
{
    nngFogSwitch = on_off;
}

NNE_BOOL nnGetFogSwitch()
{
    return nngFogSwitch;
}

void nnSetFogColor(Float r, Float g, Float b)
{
    const GLfloat c[4] = {r, g, b, 1.0f};
    glFogfv(GL_FOG_COLOR, c);
}

// Start and end are only stored until the next nnPutFogSwitchGL; nnSetFogRange is the same call.
void nnSetFogLinearGL(Float fnear, Float ffar)
{
    glFogi(GL_FOG_MODE, GL_LINEAR);
    nngFogStart = fnear;
    nngFogEnd = ffar;
}

void nnSetFogRange(Float fnear, Float ffar)
{
    nnSetFogLinearGL(fnear, ffar);
}

void nnSetFogExpGL(Float density)
{
    glFogi(GL_FOG_MODE, GL_EXP);
    nngFogDensity = density;
}

void nnSetFogExp2GL(Float density)
{
    glFogi(GL_FOG_MODE, GL_EXP2);
    nngFogDensity = density;
}

// Changes the density without changing the mode.
void nnSetFogDensityGL(Float density)
{
    nngFogDensity = density;
}

void nnPutFogSwitchGL(NNE_BOOL on_off)
{
    if (on_off) {
        glEnable(GL_FOG);
        glFogf(GL_FOG_START, nngFogStart);
        glFogf(GL_FOG_END, nngFogEnd);
        glFogf(GL_FOG_DENSITY, nngFogDensity);
    } else {
        // Off for this draw: the fog starts beyond anything drawn.
        glDisable(GL_FOG);
        // A density of 0 and a start at the far clip give a fog factor of 1 in every mode for
        // anything nearer than the far plane.
        glFogf(GL_FOG_START, nngClip3d.f_clip);
        glFogf(GL_FOG_END, nngClip3d.f_clip + 1.0f);
        glFogf(GL_FOG_DENSITY, 0.0f);
    }
}
