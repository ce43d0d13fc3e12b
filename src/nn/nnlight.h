/*
 * Declares the fixed-layout light records as stored in model files, and a per-slot NNS_LIGHTDATA
 * able to hold the fields of any of them. The per-field setters address a slot by index.
 * nnSetLight takes an untyped record pointer together with the NNF_LIGHTTYPE bit naming its
 * layout, and the nnSetUp* functions fill such a record from loose values. The shader-facing
 * counts and fall-off arrays and the fog globals are shared state read by other drawing code; the
 * material layer, for one, reads nngFogSwitch.
 */
#pragma once

#include "nn/nnobject.h"

// The light table of eight lights, its setters, and the step that turns it
// into GL lights (in eye space of the light matrix) and into the counts and
// fall-off tables the standard shader reads. Fog is a global switch.

typedef Uint32 NNF_LIGHTTYPE;

// Each type is a single bit, so a type can be tested with a mask. NNE_LIGHTTYPE_MASK is the OR of
// all seven: 0x3F for the six model types plus 0x10000 for the GL type.
enum : Uint32 {
    NNE_LIGHTTYPE_PARALLEL = 0x1,
    NNE_LIGHTTYPE_POINT = 0x2,
    NNE_LIGHTTYPE_TARGET_SPOT = 0x4,
    NNE_LIGHTTYPE_ROTATION_SPOT = 0x8,
    NNE_LIGHTTYPE_TARGET_DIRECTIONAL = 0x10,
    NNE_LIGHTTYPE_ROTATION_DIRECTIONAL = 0x20,
    NNE_LIGHTTYPE_STANDARD_GL = 0x10000,
    NNE_LIGHTTYPE_MASK = 0x1003F,
};

// Values 0 to 7 index NNS_LIGHT::LightData, and NNE_LIGHT_MAX sizes that array. NNE_LIGHT_ALL lies
// past the array, so it is not an index into it.
enum NNE_LIGHT {
    NNE_LIGHT_0 = 0,
    NNE_LIGHT_1,
    NNE_LIGHT_2,
    NNE_LIGHT_3,
    NNE_LIGHT_4,
    NNE_LIGHT_5,
    NNE_LIGHT_6,
    NNE_LIGHT_7,
    NNE_LIGHT_MAX = 8,
    NNE_LIGHT_ALL = 9,
};

// Records of the model file's light chunk (layouts fixed).
struct NNS_LIGHT_PARALLEL {
    Uint32 User;
    NNS_RGBA Color;
    Float Intensity;
    NNS_VECTOR Direction;
};

struct NNS_LIGHT_POINT {
    Uint32 User;
    NNS_RGBA Color;
    Float Intensity;
    NNS_VECTOR Position;
    Float FallOffStart;
    Float FallOffEnd;
};

struct NNS_LIGHT_TARGET_SPOT {
    Uint32 User;
    NNS_RGBA Color;
    Float Intensity;
    NNS_VECTOR Position;
    NNS_VECTOR Target;
    Angle32 InnerAngle;
    Angle32 OuterAngle;
    Float FallOffStart;
    Float FallOffEnd;
};

struct NNS_LIGHT_ROTATION_SPOT {
    Uint32 User;
    NNS_RGBA Color;
    Float Intensity;
    NNS_VECTOR Position;
    Sint32 RotType;
    NNS_ROTATE_A32 Rotation;
    Angle32 InnerAngle;
    Angle32 OuterAngle;
    Float FallOffStart;
    Float FallOffEnd;
};

struct NNS_LIGHT_TARGET_DIRECTIONAL {
    Uint32 User;
    NNS_RGBA Color;
    Float Intensity;
    NNS_VECTOR Position;
    NNS_VECTOR Target;
    Float InnerRange;
    Float OuterRange;
    Float FallOffStart;
    Float FallOffEnd;
};

struct NNS_LIGHT_ROTATION_DIRECTIONAL {
    Uint32 User;
    NNS_RGBA Color;
    Float Intensity;
    NNS_VECTOR Position;
    Sint32 RotType;
    NNS_ROTATE_A32 Rotation;
    Float InnerRange;
    Float OuterRange;
    Float FallOffStart;
    Float FallOffEnd;
};

// Fields follow the fixed-function GL light parameters, so Position has four components as the
// position passed to glLight does.
struct NNS_LIGHT_STANDARD_GL {
    Uint32 User;
    NNS_RGBA Ambient;
    NNS_RGBA Diffuse;
    NNS_RGBA Specular;
    Float Position[4];
    NNS_VECTOR SpotDirection;
    Float SpotExponent;
    Float SpotCutoff;
    Float ConstantAttenuation;
    Float LinearAttenuation;
    Float QuadraticAttenuation;
};

// These sizes pin each struct to the byte length of its record in the file, so adding, removing or
// reordering a field stops the build instead of misreading loaded data.
static_assert(sizeof(NNS_LIGHT_PARALLEL) == 36, "light layout");
static_assert(sizeof(NNS_LIGHT_POINT) == 44, "light layout");
static_assert(sizeof(NNS_LIGHT_TARGET_SPOT) == 64, "light layout");
static_assert(sizeof(NNS_LIGHT_ROTATION_SPOT) == 68, "light layout");
static_assert(sizeof(NNS_LIGHT_TARGET_DIRECTIONAL) == 64, "light layout");
static_assert(sizeof(NNS_LIGHT_ROTATION_DIRECTIONAL) == 68, "light layout");
static_assert(sizeof(NNS_LIGHT_STANDARD_GL) == 100, "light layout");

// Holds the union of the fields of every record above, so a light of any type fits in one
// fixed-size slot.
struct NNS_LIGHTDATA {
    NNE_BOOL bEnable;
    NNF_LIGHTTYPE fType;
    Float Intensity;
    NNS_RGBA Ambient;
    NNS_RGBA Diffuse;
    NNS_RGBA Specular;
    NNS_VECTOR Direction;
    Float Position[4];
    NNS_VECTOR Target;
    Sint32 RotType;
    NNS_ROTATE_A32 Rotation;
    Angle32 InnerAngle;
    Angle32 OuterAngle;
    Float InnerRange;
    Float OuterRange;
    Float FallOffStart;
    Float FallOffEnd;
    Float SpotExponent;
    Float SpotCutoff;
    Float ConstantAttenuation;
    Float LinearAttenuation;
    Float QuadraticAttenuation;
};

// AmbientColor is a single scene-wide value, separate from each slot's own Ambient field.
struct NNS_LIGHT {
    NNS_RGBA AmbientColor;
    NNS_LIGHTDATA LightData[NNE_LIGHT_MAX];
};

extern NNS_LIGHT nngLight;
extern NNS_MATRIX nngLightMtx;

// What the standard shader reads, by a light's index among its class.
extern Sint32 nngNumParallelLight;
extern Sint32 nngNumPointLight;
extern Sint32 nngNumSpotLight;
// The fall-off arrays are four long, so there is room for at most four point and four spot
// entries.
extern Float nngPointLightFallOffEnd[4];
extern Float nngPointLightFallOffScale[4];
extern Float nngSpotLightFallOffEnd[4];
extern Float nngSpotLightFallOffScale[4];
extern Float nngSpotLightAngleScale[4];

void nnInitLight();
void nnSetLightSwitch(Sint32 no, NNE_BOOL on_off);
void nnSetLightType(Sint32 no, NNF_LIGHTTYPE type);
void nnSetLightIntensity(Sint32 no, Float intensity);
void nnSetLightAmbientGL(Sint32 no, Float r, Float g, Float b);
void nnSetLightDiffuseGL(Sint32 no, Float r, Float g, Float b);
void nnSetLightSpecularGL(Sint32 no, Float r, Float g, Float b);
void nnSetLightColor(Sint32 no, Float r, Float g, Float b);
void nnSetLightAlpha(Sint32 no, Float a);
void nnSetAmbientColor(Float r, Float g, Float b);
void nnSetLightDirection(Sint32 no, Float x, Float y, Float z);
void nnSetLightPosition(Sint32 no, Float x, Float y, Float z);
void nnSetLightTarget(Sint32 no, Float x, Float y, Float z);
void nnSetLightRotation(Sint32 no, Sint32 rottype, Angle32 rotx, Angle32 roty, Angle32 rotz);
void nnSetLightAngle(Sint32 no, Angle32 innerangle, Angle32 outerangle);
void nnSetLightSpotEffectGL(Sint32 no, Float exp, Float cutoff);
void nnSetLightRange(Sint32 no, Float innerrange, Float outerrange);
void nnSetLightFallOff(Sint32 no, Float falloffstart, Float falloffend);
void nnSetLightAttenuationGL(Sint32 no, Float cnst, Float lin, Float quad);
// light must point to the record struct whose NNE_LIGHTTYPE bit is passed as type. The pointer is
// untyped, so the compiler does not catch a mismatched pair.
void nnSetLight(Sint32 no, const void* light, NNF_LIGHTTYPE type);

void nnSetUpParallelLight(NNS_LIGHT_PARALLEL* light, const NNS_RGBA* color, Float inten, const NNS_VECTOR* dir);
void nnSetUpPointLight(NNS_LIGHT_POINT* light, const NNS_RGBA* color, Float inten, const NNS_VECTOR* pos,
                       Float falloffstart, Float falloffend);
void nnSetUpTargetSpotLight(NNS_LIGHT_TARGET_SPOT* light, const NNS_RGBA* color, Float inten, const NNS_VECTOR* pos,
                            const NNS_VECTOR* target, Angle32 innerangle, Angle32 outerangle, Float falloffstart,
                            Float falloffend);
void nnSetUpRotationSpotLight(NNS_LIGHT_ROTATION_SPOT* light, const NNS_RGBA* color, Float inten,
                              const NNS_VECTOR* pos, Sint32 rottype, const NNS_ROTATE_A32* rotation,
                              Angle32 innerangle, Angle32 outerangle, Float falloffstart, Float falloffend);
void nnSetUpTargetDirectionalLight(NNS_LIGHT_TARGET_DIRECTIONAL* light, const NNS_RGBA* color, Float inten,
                                   const NNS_VECTOR* pos, const NNS_VECTOR* target, Float innerrange,
                                   Float outerrange, Float falloffstart, Float falloffend);
void nnSetUpRotationDirectionalLight(NNS_LIGHT_ROTATION_DIRECTIONAL* light, const NNS_RGBA* color, Float inten,
                                     const NNS_VECTOR* pos, Sint32 rottype, const NNS_ROTATE_A32* rotation,
                                     Float innerrange, Float outerrange, Float falloffstart, Float falloffend);
void nnSetUpStandardLightGL(NNS_LIGHT_STANDARD_GL* light, const NNS_RGBA* ambient, const NNS_RGBA* diffuse,
                            const NNS_RGBA* specular, const Float* position, const NNS_VECTOR* direction,
                            Float expornent, Float cutoff, Float cnstattn, Float linattn, Float quadattn);
Uint32 nnEstimateLightBufferSize(NNF_LIGHTTYPE type);

void nnSetLightMatrix(const NNS_MATRIX* mtx);
void nnPutLightSettings();

// Fog.
extern NNE_BOOL nngFogSwitch;
extern Float nngFogStart;
extern Float nngFogEnd;
extern Float nngFogDensity;

void nnSetFogSwitch(NNE_BOOL on_off);
NNE_BOOL nnGetFogSwitch();
void nnSetFogColor(Float r, Float g, Float b);
void nnSetFogLinearGL(Float fnear, Float ffar);
void nnSetFogRange(Float fnear, Float ffar);
void nnSetFogExpGL(Float density);
void nnSetFogExp2GL(Float density);
void nnSetFogDensityGL(Float density);
// Takes the on or off value to apply now. Material drawing calls it with nngFogSwitch, forced off
// for any material whose flag word has bit 0x4 set. nngFogSwitch is therefore the global request,
// and this call applies the per-material result.
void nnPutFogSwitchGL(NNE_BOOL on_off);
