/*
 * Defines the data a motion is made of and declares the routines that evaluate it. A type word is
 * split into a kind and a frame rule; there are channel bits for submotion types, interpolation
 * kinds, one key record per value layout, and the record passed to a user-motion callback. Each
 * interpolator reads an array of nKey records of one layout and writes the value for a frame. The
 * channel evaluators work per submotion, and nnCalcMotionFrame maps a frame by a frame rule. The
 * static_asserts hold the key records at the byte sizes the key lists are read with.
 */
#pragma once

#include "nn/nnobject.h"

// Motion key records, frame rules, interpolators and the channel evaluators of
// node motions. Key lists are read as the record their channel implies; an
// evaluator leaves a submotion whose keys are smaller than that record (or
// that has no key) alone and reports it as not evaluated.

// NNF_MOTIONTYPE: motion kind and frame rule.
enum : Uint32 {
    // The kind occupies the low five bits under KIND_MASK; NODE and MATERIAL fall inside it, while
    // TRIGGER at 0x40 lies outside.
    NNF_MOTIONTYPE_NODE = 0x1,
    NNF_MOTIONTYPE_KIND_MASK = 0x1F,
    NNF_MOTIONTYPE_MATERIAL = 0x10,
    NNF_MOTIONTYPE_TRIGGER = 0x40,
    // FRAME_MASK covers the four frame rules below, from 0x10000 to 0x80000.
    NNF_MOTIONTYPE_FRAME_MASK = 0x1F0000,
    NNF_MOTIONTYPE_INRANGE = 0x10000,
    NNF_MOTIONTYPE_CLAMP = 0x20000,
    NNF_MOTIONTYPE_REPEAT = 0x40000,
    NNF_MOTIONTYPE_PINGPONG = 0x80000,
};

// NNF_SUBMOTION_TYPE channels of node motions.
enum : Uint32 {
    // Channel bits begin at 0x100, above the low byte, and the axis bits of a group OR into its
    // XYZ value: 0x100 | 0x200 | 0x400 = 0x700. The material channels reuse these bits, 0x200
    // being also NND_SMOTTYPE_MAT_DIFFUSE_R, so a bit names a channel only together with the
    // motion kind.
    NND_SMOTTYPE_TRANSLATION_X = 0x100,
    NND_SMOTTYPE_TRANSLATION_Y = 0x200,
    NND_SMOTTYPE_TRANSLATION_Z = 0x400,
    NND_SMOTTYPE_TRANSLATION_XYZ = 0x700,
    NND_SMOTTYPE_ROTATION_X = 0x800,
    NND_SMOTTYPE_ROTATION_Y = 0x1000,
    NND_SMOTTYPE_ROTATION_Z = 0x2000,
    NND_SMOTTYPE_ROTATION_XYZ = 0x3800,
    NND_SMOTTYPE_QUARTERNION = 0x4000,
    // The three Euler bits plus QUARTERNION, 0x3800 | 0x4000, so the mask matches either rotation
    // form.
    NND_SMOTTYPE_ROTATION_MASK = 0x7800,
    NND_SMOTTYPE_SCALING_X = 0x8000,
    NND_SMOTTYPE_SCALING_Y = 0x10000,
    NND_SMOTTYPE_SCALING_Z = 0x20000,
    NND_SMOTTYPE_SCALING_XYZ = 0x38000,
    NND_SMOTTYPE_USER_UINT32 = 0x40000,
    NND_SMOTTYPE_USER_FLOAT = 0x80000,
    NND_SMOTTYPE_NODEHIDE = 0x100000,
    // VALUETYPE_MASK lies in the low byte below every channel bit, with ANGLE16 among its bits, so
    // value type and channel share one fType without overlap.
    NND_SMOTTYPE_VALUETYPE_MASK = 0x1C,
    NND_SMOTTYPE_ANGLE16 = 0x10,
};

// NNF_SMOTIPTYPE interpolation kinds (fIPType & 0xE77).
enum : Uint32 {
    // The mask covers every kind named here; LERP, SLERP and SQUAD match the interpolators below
    // whose output is an NNS_QUATERNION.
    NND_SMOTIPTYPE_MASK = 0xE77,
    NND_SMOTIPTYPE_LINEAR = 0x2,
    NND_SMOTIPTYPE_CONSTANT = 0x4,
    NND_SMOTIPTYPE_BEZIER = 0x10,
    NND_SMOTIPTYPE_SISPLINE = 0x20,
    NND_SMOTIPTYPE_TRIGGER = 0x40,
    NND_SMOTIPTYPE_LERP = 0x200,
    NND_SMOTIPTYPE_SLERP = 0x400,
    NND_SMOTIPTYPE_SQUAD = 0x800,
};

// In and Out are 2D points, so a bezier key is 16 bytes longer than its plain key, 24 bytes in
// all.
struct NNS_MOTION_BEZIER_HANDLE {
    NNS_VECTOR2D In;
    NNS_VECTOR2D Out;
};

// One float per side, making a spline key 8 bytes longer than its plain key.
struct NNS_MOTION_SI_SPLINE_HANDLE {
    Float In;
    Float Out;
};

struct NNS_MOTION_KEY_TRANSLATION_X {
    Float Frame;
    Float Value;
};
struct NNS_MOTION_KEY_TRANSLATION_X_BEZIER {
    Float Frame;
    Float Value;
    NNS_MOTION_BEZIER_HANDLE Bhandle;
};
struct NNS_MOTION_KEY_TRANSLATION_X_SISPLINE {
    Float Frame;
    Float Value;
    NNS_MOTION_SI_SPLINE_HANDLE Shandle;
};
// The 12-byte check below pins NNS_TEXCOORD at 8 bytes after the Float frame.
struct NNS_MOTION_KEY_TEXCOORD {
    Float Frame;
    NNS_TEXCOORD Value;
};
struct NNS_MOTION_KEY_TRANSLATION_XYZ {
    Float Frame;
    NNS_VECTOR Value;
};
struct NNS_MOTION_KEY_QUATERNION {
    Float Frame;
    NNS_QUATERNION Value;
};
struct NNS_MOTION_KEY_ROTATION_X {
    Float Frame;
    Angle32 Value;
};
struct NNS_MOTION_KEY_ROTATION_X_BEZIER {
    Float Frame;
    Angle32 Value;
    NNS_MOTION_BEZIER_HANDLE Bhandle;
};
struct NNS_MOTION_KEY_ROTATION_X_SISPLINE {
    Float Frame;
    Angle32 Value;
    NNS_MOTION_SI_SPLINE_HANDLE Shandle;
};
struct NNS_MOTION_KEY_ROTATION_XYZ {
    Float Frame;
    NNS_ROTATE_A32 Value;
};
// The A16 keys store the frame as Sint16, so key frames are whole numbers from −32768 to 32767,
// and the record is 4 bytes.
struct NNS_MOTION_KEY_ROTATION_X_A16 {
    Sint16 Frame;
    Angle16 Value;
};
struct NNS_MOTION_KEY_ROTATION_X_A16_SISPLINE {
    Sint16 Frame;
    Angle16 Value;
    NNS_MOTION_SI_SPLINE_HANDLE Shandle;
};
// Three Angle16 values follow the frame: 2 + 6 = 8 bytes, as checked below.
struct NNS_MOTION_KEY_ROTATION_XYZ_A16 {
    Sint16 Frame;
    NNS_ROTATE_A16 Value;
};
struct NNS_MOTION_KEY_SINT32 {
    Float Frame;
    Sint32 Value;
};
struct NNS_MOTION_KEY_UINT32 {
    Float Frame;
    Uint32 Value;
};

// Key lists are read with these records as their stride, so each record must keep the size checked
// here; padding or a new field would shift every key after the first.
static_assert(sizeof(NNS_MOTION_KEY_TRANSLATION_X_BEZIER) == 24, "key layout");
static_assert(sizeof(NNS_MOTION_KEY_TEXCOORD) == 12, "key layout");
static_assert(sizeof(NNS_MOTION_KEY_QUATERNION) == 20, "key layout");
static_assert(sizeof(NNS_MOTION_KEY_ROTATION_X_A16) == 4, "key layout");
static_assert(sizeof(NNS_MOTION_KEY_ROTATION_X_A16_SISPLINE) == 12, "key layout");
static_assert(sizeof(NNS_MOTION_KEY_ROTATION_XYZ_A16) == 8, "key layout");

// The record handed to the user-motion callback.
struct NNS_NODEUSRMOT_CALLBACK_VAL {
    Sint32 iNode;
    Float Frame;
    // IValue and FValue share the same four bytes, so only one of them carries the value at a
    // time.
    union {
        Uint32 IValue;
        Float FValue;
    };
    const NNS_MOTION* pMotion;
    Sint32 iSubmot;
    NNF_SUBMOTION_TYPE fSubmotType;
    NNF_SMOTIPTYPE fSubmotIPType;
    const NNS_OBJECT* pObject;
};
// The callback gets a non-const pointer, so it may change the record it is handed.
typedef void (*NNS_NODEUSRMOT_CALLBACK_FUNC)(NNS_NODEUSRMOT_CALLBACK_VAL* val);

// Process-wide user-motion settings (the node module sets them).
extern NNS_NODEUSRMOT_CALLBACK_FUNC nngNodeUserMotionCallbackFunc;
// As globals, one callback and one trigger time are shared by every motion evaluated and every
// caller.
extern Float nngNodeUserMotionTriggerTime;

// Maps a frame by a frame rule; 1 when the motion or channel applies.
Sint32 nnCalcMotionFrame(Float* dstframe, NNF_MOTIONTYPE fType, Float startframe, Float endframe,
                         Float frame);

Float nnSolveBezier(Float f0, Float h0, Float f1, Float h1, Float frame);
void nnRotXYZtoQuat(NNS_QUATERNION* dst, Angle32 rx, Angle32 ry, Angle32 rz, NNF_NODETYPE rtype);

// Interpolators.
void nnInterpolateConstantF1(const NNS_MOTION_KEY_TRANSLATION_X* vk, Sint32 nKey, Float frame, Float* val);
// Each interpolator reads nKey records from vk, whose type fixes the stride, and writes the value
// at frame through val.
void nnInterpolateLinearF1(const NNS_MOTION_KEY_TRANSLATION_X* vk, Sint32 nKey, Float frame, Float* val);
void nnInterpolateBezierF1(const NNS_MOTION_KEY_TRANSLATION_X_BEZIER* vk, Sint32 nKey, Float frame,
                           Float* val);
void nnInterpolateSISplineF1(const NNS_MOTION_KEY_TRANSLATION_X_SISPLINE* vk, Sint32 nKey, Float frame,
                             Float* val);
void nnInterpolateConstantF2(const NNS_MOTION_KEY_TEXCOORD* vk, Sint32 nKey, Float frame, NNS_TEXCOORD* val);
void nnInterpolateLinearF2(const NNS_MOTION_KEY_TEXCOORD* vk, Sint32 nKey, Float frame, NNS_TEXCOORD* val);
void nnInterpolateConstantF3(const NNS_MOTION_KEY_TRANSLATION_XYZ* vk, Sint32 nKey, Float frame,
                             NNS_VECTOR* val);
void nnInterpolateLinearF3(const NNS_MOTION_KEY_TRANSLATION_XYZ* vk, Sint32 nKey, Float frame,
                           NNS_VECTOR* val);
void nnInterpolateConstantA32_1(const NNS_MOTION_KEY_ROTATION_X* vk, Sint32 nKey, Float frame, Angle32* val);
void nnInterpolateLinearA32_1(const NNS_MOTION_KEY_ROTATION_X* vk, Sint32 nKey, Float frame, Angle32* val);
void nnInterpolateBezierA32_1(const NNS_MOTION_KEY_ROTATION_X_BEZIER* vk, Sint32 nKey, Float frame,
                              Angle32* val);
void nnInterpolateSISplineA32_1(const NNS_MOTION_KEY_ROTATION_X_SISPLINE* vk, Sint32 nKey, Float frame,
                                Angle32* val);
void nnInterpolateConstantA32_3(const NNS_MOTION_KEY_ROTATION_XYZ* vk, Sint32 nKey, Float frame,
                                NNS_ROTATE_A32* val);
void nnInterpolateLinearA32_3(const NNS_MOTION_KEY_ROTATION_XYZ* vk, Sint32 nKey, Float frame,
                              NNS_ROTATE_A32* val);
// Euler keys go in and an NNS_QUATERNION comes out; rtype is the same NNF_NODETYPE that
// nnRotXYZtoQuat takes with three angles.
void nnInterpolateLerpA32_3(const NNS_MOTION_KEY_ROTATION_XYZ* vk, Sint32 nKey, Float frame,
                            NNS_QUATERNION* val, NNF_NODETYPE rtype);
void nnInterpolateSlerpA32_3(const NNS_MOTION_KEY_ROTATION_XYZ* vk, Sint32 nKey, Float frame,
                             NNS_QUATERNION* val, NNF_NODETYPE rtype);
void nnInterpolateSquadA32_3(const NNS_MOTION_KEY_ROTATION_XYZ* vk, Sint32 nKey, Float frame,
                             NNS_QUATERNION* val, NNF_NODETYPE rtype);
// A Float frame is accepted even though these keys store Sint16 frames.
void nnInterpolateConstantA16_1(const NNS_MOTION_KEY_ROTATION_X_A16* vk, Sint32 nKey, Float frame,
                                Angle16* val);
void nnInterpolateLinearA16_1(const NNS_MOTION_KEY_ROTATION_X_A16* vk, Sint32 nKey, Float frame, Angle16* val);
void nnInterpolateSISplineA16_1(const NNS_MOTION_KEY_ROTATION_X_A16_SISPLINE* vk, Sint32 nKey, Float frame,
                                Angle16* val);
void nnInterpolateConstantA16_3(const NNS_MOTION_KEY_ROTATION_XYZ_A16* vk, Sint32 nKey, Float frame,
                                NNS_ROTATE_A16* val);
void nnInterpolateLinearA16_3(const NNS_MOTION_KEY_ROTATION_XYZ_A16* vk, Sint32 nKey, Float frame,
                              NNS_ROTATE_A16* val);
void nnInterpolateLerpA16_3(const NNS_MOTION_KEY_ROTATION_XYZ_A16* vk, Sint32 nKey, Float frame,
                            NNS_QUATERNION* val, NNF_NODETYPE rtype);
void nnInterpolateSlerpA16_3(const NNS_MOTION_KEY_ROTATION_XYZ_A16* vk, Sint32 nKey, Float frame,
                             NNS_QUATERNION* val, NNF_NODETYPE rtype);
void nnInterpolateSquadA16_3(const NNS_MOTION_KEY_ROTATION_XYZ_A16* vk, Sint32 nKey, Float frame,
                             NNS_QUATERNION* val, NNF_NODETYPE rtype);
void nnInterpolateConstantQuat_4(const NNS_MOTION_KEY_QUATERNION* vk, Sint32 nKey, Float frame,
                                 NNS_QUATERNION* val);
void nnInterpolateLerpQuat_4(const NNS_MOTION_KEY_QUATERNION* vk, Sint32 nKey, Float frame,
                             NNS_QUATERNION* val);
void nnInterpolateSlerpQuat_4(const NNS_MOTION_KEY_QUATERNION* vk, Sint32 nKey, Float frame,
                              NNS_QUATERNION* val);
void nnInterpolateSquadQuat_4(const NNS_MOTION_KEY_QUATERNION* vk, Sint32 nKey, Float frame,
                              NNS_QUATERNION* val);
void nnInterpolateConstantS32_1(const NNS_MOTION_KEY_SINT32* vk, Sint32 nKey, Float frame, Sint32* val);
void nnInterpolateConstantU1(const NNS_MOTION_KEY_UINT32* vk, Sint32 nKey, Float frame, Uint32* val);
void nnInterpolateLinearU1(const NNS_MOTION_KEY_UINT32* vk, Sint32 nKey, Float frame, Uint32* val);
// The only interpolator here that returns a value, an NNE_BOOL, besides writing val.
NNE_BOOL nnInterpolateTriggerU1(const NNS_MOTION_KEY_UINT32* vk, Sint32 nKey, Float frame, Uint32* val);

// Channel evaluators of node motions, at the channel's mapped frame.
Sint32 nnCalcMotionTranslate(const NNS_SUBMOTION* submot, Float frame, NNS_VECTOR* tv);
Sint32 nnCalcMotionScale(const NNS_SUBMOTION* submot, Float frame, NNS_VECTOR* sv);
// Has outputs for both rotation forms: Euler angles in rv and a quaternion in rq.
Sint32 nnCalcMotionRotate(const NNS_SUBMOTION* submot, Float frame, NNS_ROTATE_A32* rv,
                          NNS_QUATERNION* rq, NNF_NODETYPE rtype);
NNE_BOOL nnCalcMotionUserData(NNS_NODEUSRMOT_CALLBACK_VAL* val, const NNS_SUBMOTION* submot, Float frame);
Sint32 nnCalcMotionNodeHide(const NNS_SUBMOTION* submot, Float frame);

// Whether a submotion holds at least one key of `recordSize` bytes per key.
bool nnSubmotionKeysFit(const NNS_SUBMOTION* submot, Uint32 recordSize);

// Float to integer as the interpolators truncate: toward zero, saturated at
// the type's range, NaN giving 0, so no data makes the conversion undefined.
Sint32 nnTruncateToSint32(Float f);
// By that rule a negative input gives 0 and 3.9 gives 3; the Sint32 form maps −2.7 to −2.
Uint32 nnTruncateToUint32(Float f);
