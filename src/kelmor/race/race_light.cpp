/*
 * Programs the graphics library's lights 0 and 1 for a race scene. putLight resets the lights and
 * loads each one from the race event's area light parameters, turning each light's Euler angles
 * into a direction. putFragileLight instead aims both lights along the given view direction tilted
 * by a per-stage angle, and scales their intensities. Both paths finish by binding the lights to
 * the camera matrix and committing them. Without a live race service holding an event, the lights
 * are only reset and committed.
 */
#include "kelmor/race/race_light.h"

#include <cmath>

#include "carcore/mmath.h"
#include "kelmor/race/race_event.h"
#include "kelmor/race/race_service.h"
#include "kelmor/race/race_camera_view.h"
#include "kernel/view.h"
#include "nn/nnlight.h"
#include "nn/nnmath.h"

namespace {

// Tilt in degrees and intensity factor of the breakable objects' lights, per stage.
const float FragileLightParam[4][2] = {
    {30.0f, 1.0f},
    {30.0f, 0.5f},
    {30.0f, 1.0f},
    {30.0f, 1.0f},
};

// π / 180.
const double DEG_TO_RAD = 0.017453292519943295;

// Alpha is always 1, and the light is switched on or off by the parameter's m_used flag.
void programLight(int hno, const sParallelLight& hl, float hx, float hy, float hz, float hinten)
{
    nnSetLightAlpha(hno, 1.0f);
    nnSetLightSwitch(hno, hl.m_used ? NNE_TRUE : NNE_FALSE);
    nnSetLightDiffuseGL(hno, hl.m_color[0], hl.m_color[1], hl.m_color[2]);
    nnSetLightAmbientGL(hno, hl.m_ambient[0], hl.m_ambient[1], hl.m_ambient[2]);
    nnSetLightDirection(hno, hx, hy, hz);
    nnSetLightIntensity(hno, hinten);
}

void putSettings()
{
    // Both light paths end here, so the lights are always committed against the current camera
    // matrix.
    nnSetLightMatrix(&raceCameraView().getCameraMatrix());
    nnPutLightSettings();
}

}  // namespace

const clRaceEvent* clRaceLight::raceEvent_()
{
    if (!clRaceService::isLive() || !clRaceService::getInstance().m_race_event) {
        return nullptr;
    }
    return clRaceService::getInstance().m_race_event.get();
}

void clRaceLight::putLight()
{
    nnInitLight();
    setParallelLight(0);
    setParallelLight(1);
    putSettings();
}

void clRaceLight::setParallelLight(int type)
{
    const clRaceEvent* ev = raceEvent_();
    if (ev == nullptr) {
        return;
    }
    const sParallelLight& l = type == 0 ? *ev->getAreaLight1ParamPtr() : *ev->getAreaLight2ParamPtr();
    // The slot is clamped separately from the choice of parameters. For example, type -3 programs
    // slot 0 from the second light.
    int no = type < 0 ? 0 : (type > 1 ? 1 : type);
    clMatrix m;
    m.identity();
    // m_dir holds degrees. Rotating about Z, then Y, then X turns the forward vector (0, 0, -1)
    // into the light's direction.
    m.rotateAZ(float(l.m_dir[2] * DEG_TO_RAD));
    m.rotateAY(float(l.m_dir[1] * DEG_TO_RAD));
    m.rotateAX(float(l.m_dir[0] * DEG_TO_RAD));
    clVector3 d;
    m.calcVector3(&d, 0.0f, 0.0f, -1.0f);
    d.normalize();
    programLight(no, l, d.x, d.y, d.z, l.m_inten);
}

void clRaceLight::putFragileLight(const stVector3& hv)
{
    // A stage outside the table takes the first stage's row.
    int stage = (m_stage_id >= 0 && m_stage_id < 4) ? m_stage_id : 0;
    float tilt = FragileLightParam[stage][0];
    float factor = FragileLightParam[stage][1];

    NNS_VECTOR v = {hv.x, hv.y, hv.z};
    float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // A zero-length vector is left unnormalised.
    if (len > 0.0f) {
        v.x /= len;
        v.y /= len;
        v.z /= len;
    }
    NNS_MATRIX rot;
    // The axis (v.z, 0, -v.x) is horizontal and perpendicular to v, so v is pitched by the tilt.
    // The degrees are scaled by 182.04443 (65536 / 360) into Angle32 units.
    nnMakeRotateAxisMatrix(&rot, v.z, 0.0f, -v.x, Angle32(tilt * 182.04443f));
    NNS_VECTOR d;
    nnTransformNormalVector(&d, &rot, &v);
    nnNormalizeVector(&d, &d);

    nnInitLight();
    const clRaceEvent* ev = raceEvent_();
    if (ev != nullptr) {
        const sParallelLight& l1 = *ev->getAreaLight1ParamPtr();
        const sParallelLight& l2 = *ev->getAreaLight2ParamPtr();
        // The stage factor scales each light's own intensity. Stage 1, for instance, halves both.
        programLight(0, l1, d.x, d.y, d.z, factor * l1.m_inten);
        programLight(1, l2, d.x, d.y, d.z, factor * l2.m_inten);
    }
    putSettings();
}
