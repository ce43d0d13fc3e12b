/*
 * Keeps one table of light settings in nngLight and turns it into fixed-function OpenGL lights.
 * Per-slot setters write single fields and ignore slot numbers outside 0..NNE_LIGHT_MAX - 1.
 * nnSetLight fills a slot from one of the typed light structs that the nnSetUp* helpers build.
 * nnPutLightSettings then loads nngLightMtx, caps parallel, point and spot lights at four each,
 * numbers the GL lights by class and fills the per-class fall-off tables. nnInitLight sets the
 * defaults, and no setter touches GL until nnPutLightSettings runs.
 */
#include "nn/nnlight.h"

#include <GL/gl.h>

#include <cmath>

#include "nn/nnmath.h"

NNS_LIGHT nngLight;
// Modelview loaded before the lights are sent, so GL takes light positions and directions in its
// space; identity until nnSetLightMatrix.
NNS_MATRIX nngLightMtx = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};

// Counts of each class sent by the last nnPutLightSettings.
Sint32 nngNumParallelLight = 0;
Sint32 nngNumPointLight = 0;
Sint32 nngNumSpotLight = 0;
// Fall-off tables, indexed by a light's place within its class as numbered by nnPutLightSettings;
// only the first count entries are written.
Float nngPointLightFallOffEnd[4];
Float nngPointLightFallOffScale[4];
Float nngSpotLightFallOffEnd[4];
Float nngSpotLightFallOffScale[4];
Float nngSpotLightAngleScale[4];

namespace {

// Every setter goes through this, so an out-of-range number is ignored.
NNS_LIGHTDATA* slot(Sint32 no)
{
    return no >= 0 && no < NNE_LIGHT_MAX ? &nngLight.LightData[no] : nullptr;
}

void setRGB(NNS_RGBA* c, Float r, Float g, Float b)
{
    c->r = r;
    c->g = g;
    c->b = b;
}

enum LightClass { CLASS_PARALLEL, CLASS_POINT, CLASS_SPOT, CLASS_OTHER };

LightClass classOf(NNF_LIGHTTYPE type)
{
    // STANDARD_GL and unknown types fall to CLASS_OTHER, which has no cap of four and no fall-off
    // tables.
    switch (type & NNE_LIGHTTYPE_MASK) {
    case NNE_LIGHTTYPE_PARALLEL:
    case NNE_LIGHTTYPE_TARGET_DIRECTIONAL:
    case NNE_LIGHTTYPE_ROTATION_DIRECTIONAL:
        return CLASS_PARALLEL;
    case NNE_LIGHTTYPE_POINT:
        return CLASS_POINT;
    case NNE_LIGHTTYPE_TARGET_SPOT:
    case NNE_LIGHTTYPE_ROTATION_SPOT:
        return CLASS_SPOT;
    default:
        return CLASS_OTHER;
    }
}

// 1 / range, or 1e12 for a range too small to divide by.
Float fallOffScale(Float start, Float end)
{
    // E.g. start 2, end 10 gives 0.125; an empty or reversed range gives 1e12.
    Float d = end - start;
    return d > 1e-12f ? 1.0f / d : 1e12f;
}

// Equal inner and outer angles leave no angle to fade over: a steep edge.
Float angleScale(Angle32 inner, Angle32 outer)
{
    Float d = nnCos(outer) - nnCos(inner);
    return std::fabs(d) > 1e-12f ? 1.0f / d : -1e12f;
}

void normalise(Float v[3])
{
    // A zero vector is left as it is rather than divided by zero.
    Float len = nnSqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (len > 0.0f) {
        v[0] /= len;
        v[1] /= len;
        v[2] /= len;
    }
}

// GL takes a cut-off of 0 to 90 degrees, or 180 for no cone. A wider cone
// than GL can hold is cut to 90 degrees, so no light falls outside it.
Float glSpotCutoff(Float c)
{
    if (c == 180.0f) {
        return c;
    }
    return c > 90.0f ? 90.0f : c >= 0.0f ? c : 0.0f;
}

// GL takes a spot exponent of 0 to 128.
Float glSpotExponent(Float e)
{
    return e > 128.0f ? 128.0f : e >= 0.0f ? e : 0.0f;
}

void scaled(GLfloat out[4], const NNS_RGBA& c, Float k)
{
    out[0] = c.r * k;
    out[1] = c.g * k;
    out[2] = c.b * k;
    // Intensity scales colour but not alpha.
    out[3] = c.a;
}

void putLight(GLenum gl, const NNS_LIGHTDATA& l)
{
    const Uint32 type = l.fType & NNE_LIGHTTYPE_MASK;
    glEnable(gl);
    const Float k = l.Intensity;
    GLfloat c[4];
    scaled(c, l.Ambient, k);
    glLightfv(gl, GL_AMBIENT, c);
    scaled(c, l.Diffuse, k);
    glLightfv(gl, GL_DIFFUSE, c);
    scaled(c, l.Specular, k);
    glLightfv(gl, GL_SPECULAR, c);

    // In GL a w of 0 makes a directional light whose vector points toward the light.
    // Target-directional lights therefore use position minus target, and parallel ones the negated
    // Direction. Other types send the stored position.
    GLfloat pos[4] = {l.Position[0], l.Position[1], l.Position[2], l.Position[3]};
    if (type == NNE_LIGHTTYPE_TARGET_DIRECTIONAL) {
        Float d[3] = {l.Position[0] - l.Target.x, l.Position[1] - l.Target.y, l.Position[2] - l.Target.z};
        normalise(d);
        pos[0] = d[0], pos[1] = d[1], pos[2] = d[2], pos[3] = 0.0f;
    } else if (type == NNE_LIGHTTYPE_PARALLEL || type == NNE_LIGHTTYPE_ROTATION_DIRECTIONAL) {
        pos[0] = -l.Direction.x, pos[1] = -l.Direction.y, pos[2] = -l.Direction.z, pos[3] = 0.0f;
    }
    glLightfv(gl, GL_POSITION, pos);

    GLfloat dir[3] = {l.Direction.x, l.Direction.y, l.Direction.z};
    // Target spots aim from position to target; other types send Direction as set by
    // nnSetLightDirection, nnSetLightRotation or STANDARD_GL.
    if (type == NNE_LIGHTTYPE_TARGET_SPOT) {
        dir[0] = l.Target.x - l.Position[0];
        dir[1] = l.Target.y - l.Position[1];
        dir[2] = l.Target.z - l.Position[2];
        normalise(dir);
    }
    glLightfv(gl, GL_SPOT_DIRECTION, dir);

    // Types other than spots and STANDARD_GL get exponent 0 and cutoff 180, GL's uncut light.
    // Attenuation is kept only for these and point lights; the rest get 1, 0, 0, which is no
    // attenuation.
    const bool spotLike = type == NNE_LIGHTTYPE_TARGET_SPOT || type == NNE_LIGHTTYPE_ROTATION_SPOT ||
                          type == NNE_LIGHTTYPE_STANDARD_GL;
    glLightf(gl, GL_SPOT_EXPONENT, spotLike ? glSpotExponent(l.SpotExponent) : 0.0f);
    glLightf(gl, GL_SPOT_CUTOFF, spotLike ? glSpotCutoff(l.SpotCutoff) : 180.0f);
    const bool attenuated = spotLike || type == NNE_LIGHTTYPE_POINT;
    glLightf(gl, GL_CONSTANT_ATTENUATION, attenuated ? l.ConstantAttenuation : 1.0f);
    glLightf(gl, GL_LINEAR_ATTENUATION, attenuated ? l.LinearAttenuation : 0.0f);
    glLightf(gl, GL_QUADRATIC_ATTENUATION, attenuated ? l.QuadraticAttenuation : 0.0f);
}

}  // namespace

void nnInitLight()
{
    // Defaults: all slots off, parallel, white diffuse and specular, no ambient, pointing down -Z,
    // positional at the origin, no attenuation, and ranges and fall-off at 1e12.
    nngLight.AmbientColor = {0.2f, 0.2f, 0.2f, 1.0f};
    for (NNS_LIGHTDATA& l : nngLight.LightData) {
        l.bEnable = NNE_FALSE;
        l.fType = NNE_LIGHTTYPE_PARALLEL;
        l.Intensity = 1.0f;
        l.Ambient = {0, 0, 0, 1};
        l.Diffuse = l.Specular = {1, 1, 1, 1};
        l.Direction = {0, 0, -1};
        l.Position[0] = l.Position[1] = l.Position[2] = 0.0f;
        l.Position[3] = 1.0f;
        l.Target = {0, 0, 0};
        l.RotType = 0;
        l.Rotation = {0, 0, 0};
        l.InnerAngle = l.OuterAngle = 0x4000;
        l.InnerRange = l.OuterRange = l.FallOffStart = l.FallOffEnd = 1e12f;
        l.ConstantAttenuation = 1.0f;
        l.LinearAttenuation = 0.0f;
        l.QuadraticAttenuation = 0.0f;
    }
}

void nnSetLightSwitch(Sint32 no, NNE_BOOL on_off)
{
    if (NNS_LIGHTDATA* l = slot(no)) {
        l->bEnable = on_off;
    }
}

void nnSetLightType(Sint32 no, NNF_LIGHTTYPE type)
{
    if (NNS_LIGHTDATA* l = slot(no)) {
        l->fType = type;
    }
}

void nnSetLightIntensity(Sint32 no, Float intensity)
{
    if (NNS_LIGHTDATA* l = slot(no)) {
        l->Intensity = intensity;
    }
}

void nnSetLightAmbientGL(Sint32 no, Float r, Float g, Float b)
{
    if (NNS_LIGHTDATA* l = slot(no)) {
        setRGB(&l->Ambient, r, g, b);
    }
}

void nnSetLightDiffuseGL(Sint32 no, Float r, Float g, Float b)
{
    if (NNS_LIGHTDATA* l = slot(no)) {
        setRGB(&l->Diffuse, r, g, b);
    }
}

void nnSetLightSpecularGL(Sint32 no, Float r, Float g, Float b)
{
    if (NNS_LIGHTDATA* l = slot(no)) {
        setRGB(&l->Specular, r, g, b);
    }
}

void nnSetLightColor(Sint32 no, Float r, Float g, Float b)
{
    // Sets diffuse and specular together; ambient and alpha are left alone.
    nnSetLightDiffuseGL(no, r, g, b);
    nnSetLightSpecularGL(no, r, g, b);
}

void nnSetLightAlpha(Sint32 no, Float a)
{
    // Only diffuse alpha changes; GL takes ambient and specular alpha from their own fields.
    if (NNS_LIGHTDATA* l = slot(no)) {
        l->Diffuse.a = a;
    }
}

void nnSetAmbientColor(Float r, Float g, Float b)
{
    setRGB(&nngLight.AmbientColor, r, g, b);
}

void nnSetLightDirection(Sint32 no, Float x, Float y, Float z)
{
    if (NNS_LIGHTDATA* l = slot(no)) {
        l->Direction = {x, y, z};
    }
}

void nnSetLightPosition(Sint32 no, Float x, Float y, Float z)
{
    if (NNS_LIGHTDATA* l = slot(no)) {
        l->Position[0] = x;
        l->Position[1] = y;
        l->Position[2] = z;
        // w 1 marks a positional light for GL.
        l->Position[3] = 1.0f;
    }
}

void nnSetLightTarget(Sint32 no, Float x, Float y, Float z)
{
    if (NNS_LIGHTDATA* l = slot(no)) {
        l->Target = {x, y, z};
    }
}

// Stores the rotation and derives Direction from it, so it replaces any direction set before.
void nnSetLightRotation(Sint32 no, Sint32 rottype, Angle32 rotx, Angle32 roty, Angle32 rotz)
{
    NNS_LIGHTDATA* l = slot(no);
    if (!l) {
        return;
    }
    l->RotType = rottype;
    l->Rotation = {rotx, roty, rotz};
    Float sx, cx, sy, cy, sz, cz;
    nnSinCos(rotx, &sx, &cx);
    nnSinCos(roty, &sy, &cy);
    nnSinCos(rotz, &sz, &cz);
    // The rotation of (0, 0, -1) in the given order.
    if (rottype == NNE_ROTATETYPE_XZY) {
        l->Direction = {-cy * sz * sx - sy * cx, sx * cz, sx * sz * sy - cy * cx};
    } else if (rottype == NNE_ROTATETYPE_ZXY) {
        l->Direction = {-sy * cx, sx, -cx * cy};
    } else {
        // Any rottype other than XZY and ZXY takes this XYZ form.
        l->Direction = {-cz * sy * cx - sz * sx, -cx * sy * sz + cz * sx, -cx * cy};
    }
}

void nnSetLightAngle(Sint32 no, Angle32 innerangle, Angle32 outerangle)
{
    if (NNS_LIGHTDATA* l = slot(no)) {
        l->InnerAngle = innerangle;
        l->OuterAngle = outerangle;
        l->SpotExponent = 0.0f;
        // The outer angle becomes GL's cutoff in degrees at 65536 units a turn, e.g. 0x2000 gives
        // 45. Exponent 0 gives a hard edge, and the inner angle is used only for
        // nngSpotLightAngleScale.
        l->SpotCutoff = Float(outerangle) * 360.0f / 65536.0f;
    }
}

void nnSetLightSpotEffectGL(Sint32 no, Float exp, Float cutoff)
{
    if (NNS_LIGHTDATA* l = slot(no)) {
        l->SpotExponent = exp;
        l->SpotCutoff = cutoff;
    }
}

void nnSetLightRange(Sint32 no, Float innerrange, Float outerrange)
{
    if (NNS_LIGHTDATA* l = slot(no)) {
        l->InnerRange = innerrange;
        l->OuterRange = outerrange;
    }
}

void nnSetLightFallOff(Sint32 no, Float falloffstart, Float falloffend)
{
    if (NNS_LIGHTDATA* l = slot(no)) {
        // Replaces any GL attenuation with a pure quadratic 1 / start^2, so light is at half
        // strength at distance start: start 2 gives 0.25, and 1 / (1 + 0.25 * 4) = 0.5. FallOffEnd
        // feeds only the fall-off tables.
        l->FallOffStart = falloffstart;
        l->FallOffEnd = falloffend;
        l->ConstantAttenuation = 1.0f;
        l->LinearAttenuation = 0.0f;
        l->QuadraticAttenuation = falloffstart > 1e-12f ? 1.0f / (falloffstart * falloffstart) : 1e12f;
    }
}

void nnSetLightAttenuationGL(Sint32 no, Float cnst, Float lin, Float quad)
{
    // Overrides what nnSetLightFallOff derived; a later nnSetLightFallOff or nnSetLight overwrites
    // it in turn.
    if (NNS_LIGHTDATA* l = slot(no)) {
        l->ConstantAttenuation = cnst;
        l->LinearAttenuation = lin;
        l->QuadraticAttenuation = quad;
    }
}

namespace {

// Works on any light struct with Color and Intensity fields.
template <class L>
void setCommon(Sint32 no, const L* l)
{
    nnSetLightColor(no, l->Color.r, l->Color.g, l->Color.b);
    nnSetLightIntensity(no, l->Intensity);
}

template <class L>
void setPosition(Sint32 no, const L* l)
{
    nnSetLightPosition(no, l->Position.x, l->Position.y, l->Position.z);
}

}  // namespace

// Stores the full type, flags included, but dispatches on the masked type, so light must point to
// the struct matching that masked type. Each case calls the public setters in turn. Parallel
// lights keep whatever position the slot had, which putLight ignores for them.
void nnSetLight(Sint32 no, const void* light, NNF_LIGHTTYPE type)
{
    NNS_LIGHTDATA* d = slot(no);
    if (!d) {
        return;
    }
    d->fType = type;
    switch (type & NNE_LIGHTTYPE_MASK) {
    case NNE_LIGHTTYPE_PARALLEL: {
        auto* l = static_cast<const NNS_LIGHT_PARALLEL*>(light);
        setCommon(no, l);
        nnSetLightDirection(no, l->Direction.x, l->Direction.y, l->Direction.z);
        break;
    }
    case NNE_LIGHTTYPE_POINT: {
        auto* l = static_cast<const NNS_LIGHT_POINT*>(light);
        setCommon(no, l);
        setPosition(no, l);
        nnSetLightFallOff(no, l->FallOffStart, l->FallOffEnd);
        break;
    }
    case NNE_LIGHTTYPE_TARGET_SPOT: {
        auto* l = static_cast<const NNS_LIGHT_TARGET_SPOT*>(light);
        setCommon(no, l);
        setPosition(no, l);
        nnSetLightTarget(no, l->Target.x, l->Target.y, l->Target.z);
        nnSetLightAngle(no, l->InnerAngle, l->OuterAngle);
        nnSetLightFallOff(no, l->FallOffStart, l->FallOffEnd);
        break;
    }
    case NNE_LIGHTTYPE_ROTATION_SPOT: {
        auto* l = static_cast<const NNS_LIGHT_ROTATION_SPOT*>(light);
        setCommon(no, l);
        setPosition(no, l);
        nnSetLightRotation(no, l->RotType, l->Rotation.x, l->Rotation.y, l->Rotation.z);
        nnSetLightAngle(no, l->InnerAngle, l->OuterAngle);
        nnSetLightFallOff(no, l->FallOffStart, l->FallOffEnd);
        break;
    }
    case NNE_LIGHTTYPE_TARGET_DIRECTIONAL: {
        auto* l = static_cast<const NNS_LIGHT_TARGET_DIRECTIONAL*>(light);
        setCommon(no, l);
        setPosition(no, l);
        nnSetLightTarget(no, l->Target.x, l->Target.y, l->Target.z);
        // Directional lights store only their ranges; the struct's fall-off fields are not passed
        // on.
        nnSetLightRange(no, l->InnerRange, l->OuterRange);
        break;
    }
    case NNE_LIGHTTYPE_ROTATION_DIRECTIONAL: {
        auto* l = static_cast<const NNS_LIGHT_ROTATION_DIRECTIONAL*>(light);
        setCommon(no, l);
        setPosition(no, l);
        nnSetLightRotation(no, l->RotType, l->Rotation.x, l->Rotation.y, l->Rotation.z);
        nnSetLightRange(no, l->InnerRange, l->OuterRange);
        break;
    }
    case NNE_LIGHTTYPE_STANDARD_GL: {
        auto* l = static_cast<const NNS_LIGHT_STANDARD_GL*>(light);
        // Copies the GL parameters straight across with intensity 1, and returns before the
        // ambient is cleared, so it keeps its own ambient.
        d->Intensity = 1.0f;
        d->Ambient = l->Ambient;
        d->Diffuse = l->Diffuse;
        d->Specular = l->Specular;
        for (int i = 0; i < 4; ++i) {
            d->Position[i] = l->Position[i];
        }
        d->Direction = l->SpotDirection;
        d->SpotExponent = l->SpotExponent;
        d->SpotCutoff = l->SpotCutoff;
        d->ConstantAttenuation = l->ConstantAttenuation;
        d->LinearAttenuation = l->LinearAttenuation;
        d->QuadraticAttenuation = l->QuadraticAttenuation;
        return;
    }
    // Unknown types keep the new fType but nothing else.
    default:
        return;
    }
    // Typed lights carry no ambient of their own, so theirs is zeroed; scene ambient comes from
    // AmbientColor.
    nnSetLightAmbientGL(no, 0, 0, 0);
}

// Each nnSetUp* helper fills the caller's struct by copying from every pointer, with no pointer
// checked.
void nnSetUpParallelLight(NNS_LIGHT_PARALLEL* light, const NNS_RGBA* color, Float inten, const NNS_VECTOR* dir)
{
    light->Color = *color;
    light->Intensity = inten;
    light->Direction = *dir;
}

void nnSetUpPointLight(NNS_LIGHT_POINT* light, const NNS_RGBA* color, Float inten, const NNS_VECTOR* pos,
                       Float falloffstart, Float falloffend)
{
    light->Color = *color;
    light->Intensity = inten;
    light->Position = *pos;
    light->FallOffStart = falloffstart;
    light->FallOffEnd = falloffend;
}

void nnSetUpTargetSpotLight(NNS_LIGHT_TARGET_SPOT* light, const NNS_RGBA* color, Float inten, const NNS_VECTOR* pos,
                            const NNS_VECTOR* target, Angle32 innerangle, Angle32 outerangle, Float falloffstart,
                            Float falloffend)
{
    light->Color = *color;
    light->Intensity = inten;
    light->Position = *pos;
    light->Target = *target;
    light->InnerAngle = innerangle;
    light->OuterAngle = outerangle;
    light->FallOffStart = falloffstart;
    light->FallOffEnd = falloffend;
}

void nnSetUpRotationSpotLight(NNS_LIGHT_ROTATION_SPOT* light, const NNS_RGBA* color, Float inten,
                              const NNS_VECTOR* pos, Sint32 rottype, const NNS_ROTATE_A32* rotation,
                              Angle32 innerangle, Angle32 outerangle, Float falloffstart, Float falloffend)
{
    light->Color = *color;
    light->Intensity = inten;
    light->Position = *pos;
    light->RotType = rottype;
    light->Rotation = *rotation;
    light->InnerAngle = innerangle;
    light->OuterAngle = outerangle;
    light->FallOffStart = falloffstart;
    light->FallOffEnd = falloffend;
}

void nnSetUpTargetDirectionalLight(NNS_LIGHT_TARGET_DIRECTIONAL* light, const NNS_RGBA* color, Float inten,
                                   const NNS_VECTOR* pos, const NNS_VECTOR* target, Float innerrange,
                                   Float outerrange, Float falloffstart, Float falloffend)
{
    light->Color = *color;
    light->Intensity = inten;
    light->Position = *pos;
    light->Target = *target;
    light->InnerRange = innerrange;
    light->OuterRange = outerrange;
    light->FallOffStart = falloffstart;
    light->FallOffEnd = falloffend;
}

void nnSetUpRotationDirectionalLight(NNS_LIGHT_ROTATION_DIRECTIONAL* light, const NNS_RGBA* color, Float inten,
                                     const NNS_VECTOR* pos, Sint32 rottype, const NNS_ROTATE_A32* rotation,
                                     Float innerrange, Float outerrange, Float falloffstart, Float falloffend)
{
    light->Color = *color;
    light->Intensity = inten;
    light->Position = *pos;
    light->RotType = rottype;
    light->Rotation = *rotation;
    light->InnerRange = innerrange;
    light->OuterRange = outerrange;
    light->FallOffStart = falloffstart;
    light->FallOffEnd = falloffend;
}

void nnSetUpStandardLightGL(NNS_LIGHT_STANDARD_GL* light, const NNS_RGBA* ambient, const NNS_RGBA* diffuse,
                            const NNS_RGBA* specular, const Float* position, const NNS_VECTOR* direction,
                            Float expornent, Float cutoff, Float cnstattn, Float linattn, Float quadattn)
{
    light->Ambient = *ambient;
    light->Diffuse = *diffuse;
    light->Specular = *specular;
    for (int i = 0; i < 4; ++i) {
        light->Position[i] = position[i];
    }
    light->SpotDirection = *direction;
    light->SpotExponent = expornent;
    light->SpotCutoff = cutoff;
    light->ConstantAttenuation = cnstattn;
    light->LinearAttenuation = linattn;
    light->QuadraticAttenuation = quadattn;
}

Uint32 nnEstimateLightBufferSize(NNF_LIGHTTYPE type)
{
    // Switches on the exact type, so a type with flag bits set gets the STANDARD_GL size.
    switch (type) {
    case NNE_LIGHTTYPE_PARALLEL:
        return sizeof(NNS_LIGHT_PARALLEL);
    case NNE_LIGHTTYPE_POINT:
        return sizeof(NNS_LIGHT_POINT);
    case NNE_LIGHTTYPE_TARGET_SPOT:
        return sizeof(NNS_LIGHT_TARGET_SPOT);
    case NNE_LIGHTTYPE_ROTATION_SPOT:
        return sizeof(NNS_LIGHT_ROTATION_SPOT);
    case NNE_LIGHTTYPE_TARGET_DIRECTIONAL:
        return sizeof(NNS_LIGHT_TARGET_DIRECTIONAL);
    case NNE_LIGHTTYPE_ROTATION_DIRECTIONAL:
        return sizeof(NNS_LIGHT_ROTATION_DIRECTIONAL);
    default:
        return sizeof(NNS_LIGHT_STANDARD_GL);
    }
}

void nnSetLightMatrix(const NNS_MATRIX* mtx)
{
    // Null restores the identity.
    if (mtx) {
        nngLightMtx = *mtx;
    } else {
        nnMakeUnitMatrix(&nngLightMtx);
    }
}

void nnPutLightSettings()
{
    // GL transforms light positions and spot directions by the modelview current when they are
    // set, so the light matrix is loaded first.
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(nngLightMtx.M);
    const GLfloat ambient[4] = {nngLight.AmbientColor.r, nngLight.AmbientColor.g, nngLight.AmbientColor.b,
                                nngLight.AmbientColor.a};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);

    // A class holds four lights at most; later ones are switched off.
    Sint32 count[4] = {0, 0, 0, 0};
    for (NNS_LIGHTDATA& l : nngLight.LightData) {
        if (!l.bEnable) {
            continue;
        }
        LightClass c = classOf(l.fType);
        // CLASS_OTHER lights are neither counted nor capped here, but the second pass still sends
        // them, numbered after the spots.
        if (c == CLASS_OTHER) {
            continue;
        }
        if (count[c] < 4) {
            ++count[c];
        } else {
            // Excess lights are switched off in nngLight itself, so they stay off on later calls
            // until enabled again.
            l.bEnable = NNE_FALSE;
        }
    }
    nngNumParallelLight = count[CLASS_PARALLEL];
    nngNumPointLight = count[CLASS_POINT];
    nngNumSpotLight = count[CLASS_SPOT];

    // GL numbers in class order: parallels, points, spots, then the rest.
    const Sint32 first[4] = {0, count[CLASS_PARALLEL], count[CLASS_PARALLEL] + count[CLASS_POINT],
                             count[CLASS_PARALLEL] + count[CLASS_POINT] + count[CLASS_SPOT]};
    Sint32 index[4] = {0, 0, 0, 0};
    Sint32 used = 0;
    for (const NNS_LIGHTDATA& l : nngLight.LightData) {
        if (!l.bEnable) {
            continue;
        }
        LightClass c = classOf(l.fType);
        // i is the light's place in its class and indexes the fall-off tables. E.g. with 2
        // parallel, 1 point and 3 spot lights, first is {0, 2, 3, 6}, and the third spot becomes
        // GL_LIGHT5 with table index 2.
        Sint32 i = index[c]++;
        putLight(GLenum(GL_LIGHT0 + first[c] + i), l);
        ++used;
        if (c == CLASS_SPOT) {
            nngSpotLightFallOffEnd[i] = l.FallOffEnd;
            nngSpotLightFallOffScale[i] = fallOffScale(l.FallOffStart, l.FallOffEnd);
            nngSpotLightAngleScale[i] = angleScale(l.InnerAngle, l.OuterAngle);
        } else if (c == CLASS_POINT) {
            nngPointLightFallOffEnd[i] = l.FallOffEnd;
            nngPointLightFallOffScale[i] = fallOffScale(l.FallOffStart, l.FallOffEnd);
        }
    }
    // GL lights from used up to NNE_LIGHT_MAX - 1 are turned off, so lights sent by an earlier
    // call do not stay on.
    for (Sint32 n = used; n < NNE_LIGHT_MAX; ++n) {
        glDisable(GLenum(GL_LIGHT0 + n));
    }
}
