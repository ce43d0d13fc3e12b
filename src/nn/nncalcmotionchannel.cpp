// Channel evaluators of node motions: each picks the key record from the
// channel's value type and interpolation kind, and evaluates only when the
// submotion's keys are at least that record wide.
#include "nn/nnmotion.h"

// Returns true only when the key list is non-null, holds at least one key, and each key's stride
// KeySize is at least recordSize. The size is cast to Sint32, so a negative KeySize always fails.
// Every evaluator below goes through this check before it casts pKeyList.
bool nnSubmotionKeysFit(const NNS_SUBMOTION* submot, Uint32 recordSize)
{
    return submot->pKeyList && submot->nKeyFrame >= 1 && submot->KeySize >= Sint32(recordSize);
}

namespace {

// Gives the key list as records of K, or nullptr when the keys are narrower than K. Callers then
// read nKeyFrame records of K, so the fit check is what keeps those reads inside each key.
template <class K>
const K* keysOf(const NNS_SUBMOTION* s)
{
    return nnSubmotionKeysFit(s, sizeof(K)) ? static_cast<const K*>(s->pKeyList) : nullptr;
}

// Only the bits under NND_SMOTIPTYPE_MASK choose the interpolation; any other bits in fIPType are
// ignored.
Uint32 ipKind(const NNS_SUBMOTION* s)
{
    return s->fIPType & NND_SMOTIPTYPE_MASK;
}

// One value by linear, constant, Bezier or SI spline keys of the records
// Plain, Bez and Si.
template <class Plain, class Bez, class Si, class Out>
bool evalSingle(const NNS_SUBMOTION* s, Float frame, Out* out, void (*linear)(const Plain*, Sint32, Float, Out*),
                void (*constant)(const Plain*, Sint32, Float, Out*), void (*bezier)(const Bez*, Sint32, Float, Out*),
                void (*si)(const Si*, Sint32, Float, Out*))
{
    // On false nothing is written to out. False comes from an unknown kind, from keys narrower
    // than the kind's record, or from Bezier keys when no bezier function was passed.
    switch (ipKind(s)) {
    case NND_SMOTIPTYPE_LINEAR:
    case NND_SMOTIPTYPE_CONSTANT:
        // Linear and constant keys share the Plain record; the kind is read again to pick which
        // function to call.
        if (auto* k = keysOf<Plain>(s)) {
            (ipKind(s) == NND_SMOTIPTYPE_LINEAR ? linear : constant)(k, s->nKeyFrame, frame, out);
            return true;
        }
        return false;
    case NND_SMOTIPTYPE_BEZIER:
        // A null bezier pointer makes Bezier keys unevaluable even when they fit.
        if (auto* k = keysOf<Bez>(s); k && bezier) {
            bezier(k, s->nKeyFrame, frame, out);
            return true;
        }
        return false;
    case NND_SMOTIPTYPE_SISPLINE:
        if (auto* k = keysOf<Si>(s)) {
            si(k, s->nKeyFrame, frame, out);
            return true;
        }
        return false;
    default:
        return false;
    }
}

// A single float channel; its Bezier and SI spline keys use their own records, chosen by
// evalSingle.
bool evalF1(const NNS_SUBMOTION* s, Float frame, Float* out)
{
    return evalSingle(s, frame, out, nnInterpolateLinearF1, nnInterpolateConstantF1, nnInterpolateBezierF1,
                      nnInterpolateSISplineF1);
}

// Translation and scaling share their channel layout, three bits apart.
Sint32 evalVector(const NNS_SUBMOTION* s, Float frame, NNS_VECTOR* v, Uint32 xBit)
{
    // The mask xBit * 7 covers xBit, 2·xBit and 4·xBit, which are the X, Y and Z bits of the
    // channel.
    Uint32 bits = s->fType & (xBit * 7);
    // With all three bits set, the keys hold X, Y and Z together. Only linear and constant are
    // handled here; any other kind returns 0 and leaves v unchanged. Scaling also reads the
    // translation XYZ record.
    if (bits == xBit * 7) {
        auto* k = keysOf<NNS_MOTION_KEY_TRANSLATION_XYZ>(s);
        if (!k) {
            return 0;
        }
        switch (ipKind(s)) {
        case NND_SMOTIPTYPE_LINEAR:
            nnInterpolateLinearF3(k, s->nKeyFrame, frame, v);
            return 1;
        case NND_SMOTIPTYPE_CONSTANT:
            nnInterpolateConstantF3(k, s->nKeyFrame, frame, v);
            return 1;
        default:
            return 0;
        }
    }
    // Exactly one bit picks that component of v. Two bits, or none, give nullptr and return 0,
    // with nothing written.
    Float* out = bits == xBit ? &v->x : bits == xBit * 2 ? &v->y : bits == xBit * 4 ? &v->z : nullptr;
    return out && evalF1(s, frame, out) ? 1 : 0;
}

bool evalA32(const NNS_SUBMOTION* s, Float frame, Angle32* out)
{
    return evalSingle(s, frame, out, nnInterpolateLinearA32_1, nnInterpolateConstantA32_1, nnInterpolateBezierA32_1,
                      nnInterpolateSISplineA32_1);
}

// A single Angle16 angle of another kind writes nothing and, like its
// Angle32 twin, counts as not evaluated.
bool evalA16(const NNS_SUBMOTION* s, Float frame, Angle32* out)
{
    // The Angle16 result lands in a local first, so on failure out keeps its previous value.
    Angle16 a = 0;
    // This typed null lets the template deduce the Bezier record type, and it makes Angle16 Bezier
    // keys return false.
    void (*noBezier)(const NNS_MOTION_KEY_ROTATION_X_A16*, Sint32, Float, Angle16*) = nullptr;
    if (!evalSingle(s, frame, &a, nnInterpolateLinearA16_1, nnInterpolateConstantA16_1, noBezier,
                    nnInterpolateSISplineA16_1)) {
        return false;
    }
    *out = Angle32(a);
    return true;
}

// The return code tells the caller which output holds the result. 1 means Euler angles were
// written to rv; 2 means a quaternion was written to rq, built with rtype; 0 means nothing was
// written.
Sint32 evalEuler3A32(const NNS_SUBMOTION* s, Float frame, NNS_ROTATE_A32* rv, NNS_QUATERNION* rq,
                     NNF_NODETYPE rtype)
{
    auto* k = keysOf<NNS_MOTION_KEY_ROTATION_XYZ>(s);
    if (!k) {
        return 0;
    }
    switch (ipKind(s)) {
    case NND_SMOTIPTYPE_LINEAR:
        nnInterpolateLinearA32_3(k, s->nKeyFrame, frame, rv);
        return 1;
    case NND_SMOTIPTYPE_CONSTANT:
        nnInterpolateConstantA32_3(k, s->nKeyFrame, frame, rv);
        return 1;
    case NND_SMOTIPTYPE_LERP:
        nnInterpolateLerpA32_3(k, s->nKeyFrame, frame, rq, rtype);
        return 2;
    case NND_SMOTIPTYPE_SLERP:
        nnInterpolateSlerpA32_3(k, s->nKeyFrame, frame, rq, rtype);
        return 2;
    case NND_SMOTIPTYPE_SQUAD:
        nnInterpolateSquadA32_3(k, s->nKeyFrame, frame, rq, rtype);
        return 2;
    default:
        return 0;
    }
}

// Linear and constant results go through an NNS_ROTATE_A16 and are widened into rv, giving code 1.
// The quaternion kinds write rq directly and return 2.
Sint32 evalEuler3A16(const NNS_SUBMOTION* s, Float frame, NNS_ROTATE_A32* rv, NNS_QUATERNION* rq,
                     NNF_NODETYPE rtype)
{
    auto* k = keysOf<NNS_MOTION_KEY_ROTATION_XYZ_A16>(s);
    if (!k) {
        return 0;
    }
    NNS_ROTATE_A16 r;
    switch (ipKind(s)) {
    case NND_SMOTIPTYPE_LINEAR:
        nnInterpolateLinearA16_3(k, s->nKeyFrame, frame, &r);
        break;
    case NND_SMOTIPTYPE_CONSTANT:
        nnInterpolateConstantA16_3(k, s->nKeyFrame, frame, &r);
        break;
    case NND_SMOTIPTYPE_LERP:
        nnInterpolateLerpA16_3(k, s->nKeyFrame, frame, rq, rtype);
        return 2;
    case NND_SMOTIPTYPE_SLERP:
        nnInterpolateSlerpA16_3(k, s->nKeyFrame, frame, rq, rtype);
        return 2;
    case NND_SMOTIPTYPE_SQUAD:
        nnInterpolateSquadA16_3(k, s->nKeyFrame, frame, rq, rtype);
        return 2;
    default:
        return 0;
    }
    rv->x = r.x;
    rv->y = r.y;
    rv->z = r.z;
    return 1;
}

// Quaternion keys have no linear case. Every supported kind writes rq and returns 2, so rv is
// never touched here.
Sint32 evalQuat(const NNS_SUBMOTION* s, Float frame, NNS_QUATERNION* rq)
{
    auto* k = keysOf<NNS_MOTION_KEY_QUATERNION>(s);
    if (!k) {
        return 0;
    }
    switch (ipKind(s)) {
    case NND_SMOTIPTYPE_CONSTANT:
        nnInterpolateConstantQuat_4(k, s->nKeyFrame, frame, rq);
        return 2;
    case NND_SMOTIPTYPE_LERP:
        nnInterpolateLerpQuat_4(k, s->nKeyFrame, frame, rq);
        return 2;
    case NND_SMOTIPTYPE_SLERP:
        nnInterpolateSlerpQuat_4(k, s->nKeyFrame, frame, rq);
        return 2;
    case NND_SMOTIPTYPE_SQUAD:
        nnInterpolateSquadQuat_4(k, s->nKeyFrame, frame, rq);
        return 2;
    default:
        return 0;
    }
}

}  // namespace

// Returns 1 when tv was written, else 0. Only the components named by the channel bits change.
Sint32 nnCalcMotionTranslate(const NNS_SUBMOTION* submot, Float frame, NNS_VECTOR* tv)
{
    return evalVector(submot, frame, tv, NND_SMOTTYPE_TRANSLATION_X);
}

Sint32 nnCalcMotionScale(const NNS_SUBMOTION* submot, Float frame, NNS_VECTOR* sv)
{
    return evalVector(submot, frame, sv, NND_SMOTTYPE_SCALING_X);
}

// Returns the evaluator's code: 0 for nothing written, 1 for rv, 2 for rq. A single-axis channel
// writes only its own component of rv.
Sint32 nnCalcMotionRotate(const NNS_SUBMOTION* submot, Float frame, NNS_ROTATE_A32* rv, NNS_QUATERNION* rq,
                          NNF_NODETYPE rtype)
{
    Uint32 bits = submot->fType & NND_SMOTTYPE_ROTATION_MASK;
    // Any value type other than NND_SMOTTYPE_ANGLE16 is read as Angle32.
    bool a16 = (submot->fType & NND_SMOTTYPE_VALUETYPE_MASK) == NND_SMOTTYPE_ANGLE16;
    switch (bits) {
    case NND_SMOTTYPE_ROTATION_X:
    case NND_SMOTTYPE_ROTATION_Y:
    case NND_SMOTTYPE_ROTATION_Z: {
        Angle32* out = bits == NND_SMOTTYPE_ROTATION_X ? &rv->x : bits == NND_SMOTTYPE_ROTATION_Y ? &rv->y : &rv->z;
        return (a16 ? evalA16(submot, frame, out) : evalA32(submot, frame, out)) ? 1 : 0;
    }
    case NND_SMOTTYPE_ROTATION_XYZ:
        return a16 ? evalEuler3A16(submot, frame, rv, rq, rtype) : evalEuler3A32(submot, frame, rv, rq, rtype);
    case NND_SMOTTYPE_QUARTERNION:
        return evalQuat(submot, frame, rq);
    default:
        return 0;
    }
}

// With no user-motion callback registered, this returns NNE_FALSE and writes nothing to val.
NNE_BOOL nnCalcMotionUserData(NNS_NODEUSRMOT_CALLBACK_VAL* val, const NNS_SUBMOTION* submot, Float frame)
{
    if (!nngNodeUserMotionCallbackFunc) {
        return NNE_FALSE;
    }
    // IValue is cleared before either the integer or the float path runs.
    val->IValue = 0;
    if (submot->fType & NND_SMOTTYPE_USER_UINT32) {
        auto* k = keysOf<NNS_MOTION_KEY_UINT32>(submot);
        if (!k) {
            return NNE_FALSE;  // keys too short to read
        }
        // An interpolation kind not listed here leaves IValue at 0 and still returns NNE_TRUE.
        switch (ipKind(submot)) {
        case NND_SMOTIPTYPE_LINEAR:
            nnInterpolateLinearU1(k, submot->nKeyFrame, frame, &val->IValue);
            break;
        case NND_SMOTIPTYPE_CONSTANT:
            nnInterpolateConstantU1(k, submot->nKeyFrame, frame, &val->IValue);
            break;
        case NND_SMOTIPTYPE_TRIGGER:
            // For trigger keys, the result of nnInterpolateTriggerU1 is returned as is.
            return nnInterpolateTriggerU1(k, submot->nKeyFrame, frame, &val->IValue);
        default:
            break;
        }
        return NNE_TRUE;
    }
    // The fit check uses the record matching the interpolation kind, which is the same record
    // evalF1 will read. The result of evalF1 is not consulted.
    Uint32 ip = ipKind(submot);
    Uint32 record = ip == NND_SMOTIPTYPE_BEZIER     ? sizeof(NNS_MOTION_KEY_TRANSLATION_X_BEZIER)
                    : ip == NND_SMOTIPTYPE_SISPLINE ? sizeof(NNS_MOTION_KEY_TRANSLATION_X_SISPLINE)
                                                    : sizeof(NNS_MOTION_KEY_TRANSLATION_X);
    if (!nnSubmotionKeysFit(submot, record)) {
        return NNE_FALSE;
    }
    evalF1(submot, frame, &val->FValue);
    return NNE_TRUE;
}

// Returns the constant-interpolated Sint32 value. It returns 0 when the kind is not constant or
// the keys do not fit, so 0 is also what a stored value of 0 looks like.
Sint32 nnCalcMotionNodeHide(const NNS_SUBMOTION* submot, Float frame)
{
    auto* k = keysOf<NNS_MOTION_KEY_SINT32>(submot);
    if (ipKind(submot) != NND_SMOTIPTYPE_CONSTANT || !k) {
        return 0;
    }
    Sint32 v = 0;
    nnInterpolateConstantS32_1(k, submot->nKeyFrame, frame, &v);
    return v;
}
