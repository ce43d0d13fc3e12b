/*
 * Holds helpers shared by the break effects. They copy the current camera matrix and step or check
 * a list of particles. They also draw the particles in use with one primitive, or draw an animated
 * model facing the camera at one particle. The last two adjust a particle inside its update:
 * slowing its horizontal speed or ending it at a frame.
 */
#include "kelmor/effect/fgl_eff_common.h"

#include <GL/gl.h>

#include <cstring>

#include "kernel/draw_object.h"
#include "kernel/draw_primitive.h"
#include "kernel/graphics.h"

void FglEffCurrentCamera(float (&hcamera)[16])
{
    std::memcpy(hcamera, clGraphics::getInstance().getView().getCameraMatrix().M, sizeof(hcamera));
}

bool FglEffUpdateList(std::vector<clEffectObject>& hlist)
{
    // The loop keeps going after the first live particle, so every particle in use is updated.
    bool alive = false;
    for (clEffectObject& o : hlist) {
        if (o.isUse() && o.update()) {
            alive = true;
        }
    }
    return alive;
}

bool FglEffCheckList(const std::vector<clEffectObject>& hlist)
{
    for (const clEffectObject& o : hlist) {
        if (o.isUse()) {
            return true;
        }
    }
    return false;
}

void FglEffDrawList(const float (&hcamera)[16], std::vector<clEffectObject>& hlist,
                    nsFglEffName::emPrimitiveName hname)
{
    clDrawPrimitive& prim = clFglEffModelList::getInstance().getDrawPrimitive(hname);
    prim.begin();
    for (clEffectObject& o : hlist) {
        if (o.isUse()) {
            o.calcMatrix(hcamera);
            o.draw(prim);
        }
    }
    prim.end();
    // Restores opaque white so colour left by the particles does not tint later drawing.
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

void FglEffDrawAnim(const float (&hcamera)[16], const clEffectObject& hobj, nsFglEffName::emObjectName hname)
{
    // The particle's matrix without its rotation, so the model faces the camera.
    clEffectObject facing = hobj;
    facing.m_Rot.zero();
    facing.calcMatrix(hcamera);
    NNS_MATRIX m;
    // Copies the 16 floats of the particle's matrix into the library matrix type the model takes.
    std::memcpy(m.M, facing.getMatrix().list, sizeof(m.M));
    clDrawObject& model = clFglEffModelList::getInstance().getDrawObject(hname);
    model.setPostureMatrix(m);
    // The object and material animations both use the particle's frame.
    model.setObjectFrame(float(hobj.getFrame()));
    model.setMaterialFrame(float(hobj.getFrame()));
    model.update(true, true);
    model.draw(DRAW_MODE_ALL);
}

void FglEffSlowDown(clEffectObject& hobj)
{
    // Speed shrinks 8% per update; after 10 updates it is 0.92^10 ≈ 0.43 of its value.
    hobj.m_TransVec.x *= 0.92f;
    hobj.m_TransVec.z *= 0.92f;
}

void FglEffEndAt(clEffectObject& hobj, int hframe)
{
    // From frame hframe on, alpha is held at 0.
    if (hobj.m_Frame >= hframe) {
        hobj.m_fAlpha = 0.0f;
    }
}
