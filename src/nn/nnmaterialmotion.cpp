/*
 * Makes a private, animatable copy of an object's materials inside one caller-supplied block, then
 * rewrites that copy from a material motion each frame. plan() decides per material which parts
 * (description, colour block, texture array) need copying, and both the size query and the
 * initialiser call it, so they must be given the same object and motion or the block will be too
 * small. Per frame, nnCalcMaterialMotion first restores every private material from the source
 * object, then maps the frame and applies each submotion through writeChannel and the
 * nnInterpolate* helpers. Drawing goes through nnDrawObject with the run-material cache forgotten
 * before and after the draw.
 */
#include "nn/nnmaterialmotion.h"

#include "nn/nndrawobject.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <type_traits>
#include <vector>

namespace {

constexpr Uint32 kAlign = 8;
// Eight is also the width of MatPlan::offsetBits, one bit per texture slot.
constexpr Sint32 kMaxAnimTex = 8;

// Rounds up to a multiple of kAlign, which must be a power of two for the mask to work: 13 gives
// 20 & ~7 = 16, and 16 stays 16.
Uint32 alignUp(Uint32 n)
{
    return (n + kAlign - 1) & ~(kAlign - 1);
}

// 0xE00, 0xE000 and 0x1C0000 are the unions of the three single channels before each of them, and
// writeColour writes all three components at once for them.
bool isColourChannel(Uint32 ch)
{
    switch (ch) {
    case 0x200: case 0x400: case 0x800: case 0xE00: case 0x1000: case 0x2000: case 0x4000: case 0x8000:
    case 0xE000: case 0x10000: case 0x20000: case 0x40000: case 0x80000: case 0x100000: case 0x1C0000:
        return true;
    default:
        return false;
    }
}

bool isTextureChannel(Uint32 ch)
{
    return ch == 0x200000 || ch == 0x400000 || ch == 0x800000 || ch == 0x1000000 || ch == 0x1800000;
}

// These three are a subset of isTextureChannel, so a channel that sets an offset bit also sets
// MatPlan::textures.
bool isOffsetChannel(Uint32 ch)
{
    return ch == 0x800000 || ch == 0x1000000 || ch == 0x1800000;
}

Uint32 channelOf(const NNS_SUBMOTION& s)
{
    // The low 8 bits of fType are dropped; only the channel bits above them are compared.
    return s.fType & ~0xFFu;
}

bool isMaterialMotion(const NNS_MOTION* mmot)
{
    return mmot != nullptr && (mmot->fType & NNF_MOTIONTYPE_KIND_MASK) == NNF_MOTIONTYPE_MATERIAL;
}

// 0 means the material is not handled (no description, or neither flag), 2 wins over 1 when both
// flags are set, and the other helpers cast pMaterial on this value.
Uint32 kindOf(const NNS_MATERIALPTR& mp)
{
    if (mp.pMaterial == nullptr) {
        return 0;
    }
    if (mp.fType & NNF_MATTYPE_STDSHADER) {
        return 2;
    }
    return (mp.fType & NNF_MATTYPE_GL) ? 1 : 0;
}

// What one material's channels need copied.
struct MatPlan {
    bool animated = false;
    bool colour = false;
    bool textures = false;
    Uint8 offsetBits = 0;  // textures whose animated offset must take effect
};

// A null texture array counts as zero textures, so later code never indexes a missing array.
Sint32 textureCount(const NNS_MATERIALPTR& mp, Uint32 kind)
{
    if (kind == 2) {
        const auto* d = static_cast<const NNS_MATERIAL_STDSHADER_DESC*>(mp.pMaterial);
        return d->pTexDesc ? d->nTex : 0;
    }
    const auto* d = static_cast<const NNS_MATERIAL_GL_DESC*>(mp.pMaterial);
    return d->pTexDesc ? d->nTex : 0;
}

bool hasColour(const NNS_MATERIALPTR& mp, Uint32 kind)
{
    if (kind == 2) {
        return static_cast<const NNS_MATERIAL_STDSHADER_DESC*>(mp.pMaterial)->pColor != nullptr;
    }
    return static_cast<const NNS_MATERIAL_GL_DESC*>(mp.pMaterial)->pColor != nullptr;
}

// A texture channel may name textures 0 to 7 that the material has.
bool textureInRange(const NNS_SUBMOTION& s, const NNS_MATERIALPTR& mp, Uint32 kind)
{
    return s.Id1 >= 0 && s.Id1 < kMaxAnimTex && s.Id1 < textureCount(mp, kind);
}

// A null motion copies every handled material whole; a motion of another type copies nothing. For
// a material motion, only materials named by a usable channel are copied, and each part is copied
// only when a channel on that material needs it.
std::vector<MatPlan> plan(const NNS_OBJECT* obj, const NNS_MOTION* mmot)
{
    // A negative material count yields an empty plan rather than a huge size_t allocation.
    std::vector<MatPlan> p(size_t(obj->nMaterial > 0 ? obj->nMaterial : 0));
    for (Sint32 i = 0; i < obj->nMaterial; ++i) {
        const NNS_MATERIALPTR& mp = obj->pMatPtrList[i];
        const Uint32 kind = kindOf(mp);
        if (mmot == nullptr && kind != 0) {
            p[size_t(i)].animated = true;
            p[size_t(i)].colour = hasColour(mp, kind);
            p[size_t(i)].textures = textureCount(mp, kind) > 0;
        }
    }
    if (!isMaterialMotion(mmot)) {
        return p;
    }
    for (Sint32 k = 0; k < mmot->nSubmotion; ++k) {
        const NNS_SUBMOTION& s = mmot->pSubmotion[k];
        const Sint32 m = s.Id0;
        // Submotions that name a material outside the object are ignored here and again in
        // nnCalcMaterialMotion.
        if (m < 0 || m >= obj->nMaterial) {
            continue;
        }
        const NNS_MATERIALPTR& mp = obj->pMatPtrList[m];
        const Uint32 kind = kindOf(mp);
        const Uint32 ch = channelOf(s);
        MatPlan& mat = p[size_t(m)];
        if (kind == 0) {
            continue;
        }
        if (isColourChannel(ch)) {
            // A colour channel on a material with no colour block is skipped and does not mark the
            // material animated.
            if (!hasColour(mp, kind)) {
                continue;
            }
            mat.colour = true;
        } else if (isTextureChannel(ch)) {
            if (!textureInRange(s, mp, kind)) {
                continue;
            }
            mat.textures = true;
            if (isOffsetChannel(ch)) {
                // Id1 is below 8 at this point, so the shift stays within the Uint8.
                mat.offsetBits = Uint8(mat.offsetBits | (1u << s.Id1));
            }
        } else if (ch != NND_SMOTTYPE_MAT_USER) {
            continue;
        }
        mat.animated = true;
    }
    return p;
}

Uint32 descSize(Uint32 kind)
{
    return kind == 2 ? Uint32(sizeof(NNS_MATERIAL_STDSHADER_DESC)) : Uint32(sizeof(NNS_MATERIAL_GL_DESC));
}

Uint32 colourSize(Uint32 kind)
{
    return kind == 2 ? Uint32(sizeof(NNS_MATERIAL_STDSHADER_COLOR)) : Uint32(sizeof(NNS_MATERIAL_GL_COLOR));
}

Uint32 textureSize(Uint32 kind)
{
    return kind == 2 ? Uint32(sizeof(NNS_MATERIAL_STDSHADER_TEXTURE)) : Uint32(sizeof(NNS_MATERIAL_GL_TEXMAP));
}

// The byte total must match the order and sizes that nnInitMaterialMotionObject takes: object
// header, pointer table, then, for each animated material in turn, its description, its colour
// block and its texture array, each rounded up to kAlign.
Uint32 blockSize(const NNS_OBJECT* obj, const std::vector<MatPlan>& p)
{
    // The header and table are always reserved, so an object with no animated material still needs
    // room for them.
    Uint32 n = alignUp(sizeof(NNS_OBJECT)) + alignUp(Uint32(sizeof(NNS_MATERIALPTR)) * Uint32(p.size()));
    for (size_t i = 0; i < p.size(); ++i) {
        if (!p[i].animated) {
            continue;
        }
        const NNS_MATERIALPTR& mp = obj->pMatPtrList[i];
        const Uint32 kind = kindOf(mp);
        n += alignUp(descSize(kind));
        if (p[i].colour) {
            n += alignUp(colourSize(kind));
        }
        if (p[i].textures) {
            n += alignUp(textureSize(kind) * Uint32(textureCount(mp, kind)));
        }
    }
    return n;
}

// Takes n bytes (aligned) from the block cursor.
void* take(Uint8*& at, Uint32 n)
{
    void* p = at;
    at += alignUp(n);
    return p;
}

// At entry dst.pMaterial still points at the shared source description copied into the table.
// Colour and textures are copied only when planned, which plan() allows only when the source has
// them, so src->pColor and src->pTexDesc are non-null when dereferenced.
template <typename Desc, typename Colour, typename Tex>
void copyMaterial(Uint8*& at, NNS_MATERIALPTR& dst, const MatPlan& p)
{
    const Desc* src = static_cast<const Desc*>(dst.pMaterial);
    Desc* d = static_cast<Desc*>(take(at, sizeof(Desc)));
    std::memcpy(d, src, sizeof(Desc));
    if (p.colour) {
        Colour* c = static_cast<Colour*>(take(at, sizeof(Colour)));
        std::memcpy(c, src->pColor, sizeof(Colour));
        d->pColor = c;
    }
    if (p.textures) {
        // The whole texture array is copied, not just the animated slots, because channels index
        // it by Id1.
        Tex* t = static_cast<Tex*>(take(at, Uint32(sizeof(Tex)) * Uint32(src->nTex)));
        std::memcpy(t, src->pTexDesc, sizeof(Tex) * size_t(src->nTex));
        for (Sint32 k = 0; k < src->nTex && k < kMaxAnimTex; ++k) {
            if (p.offsetBits & (1u << k)) {
                // Clears bit 0x40000000 of the copied texture's fType for each slot with an
                // animated offset, following MatPlan::offsetBits; the source texture keeps its
                // bit.
                t[k].fType &= ~0x40000000u;
            }
        }
        d->pTexDesc = t;
    }
    // From here on, dst differing from the source pointer is what marks the material as private to
    // nnCalcMaterialMotion and writeChannel.
    dst.pMaterial = d;
}

// Restores what the channels may write from the source material.
void restore(NNS_MATERIALPTR& dst, const NNS_MATERIALPTR& src, Uint32 kind)
{
    // Channels write absolute values, or for kind 1 specular intensity a product, so without this
    // reset a channel that fails to interpolate would keep last frame's value and the scaling
    // would compound frame after frame.
    if (kind == 2) {
        auto* d = static_cast<NNS_MATERIAL_STDSHADER_DESC*>(dst.pMaterial);
        const auto* s = static_cast<const NNS_MATERIAL_STDSHADER_DESC*>(src.pMaterial);
        d->User = s->User;
        // Each part is restored only when it was privately copied, so a shared source block is
        // never written.
        if (d->pColor != s->pColor && d->pColor && s->pColor) {
            d->pColor->Ambient = s->pColor->Ambient;
            d->pColor->Diffuse = s->pColor->Diffuse;
            d->pColor->Specular = s->pColor->Specular;
            d->pColor->Shininess = s->pColor->Shininess;
            d->pColor->SpecularIntensity = s->pColor->SpecularIntensity;
        }
        if (d->pTexDesc != s->pTexDesc && d->pTexDesc && s->pTexDesc) {
            for (Sint32 k = 0; k < s->nTex; ++k) {
                d->pTexDesc[k].iTexIdx = s->pTexDesc[k].iTexIdx;
                d->pTexDesc[k].Offset = s->pTexDesc[k].Offset;
                d->pTexDesc[k].Blend = s->pTexDesc[k].Blend;
            }
        }
        return;
    }
    auto* d = static_cast<NNS_MATERIAL_GL_DESC*>(dst.pMaterial);
    const auto* s = static_cast<const NNS_MATERIAL_GL_DESC*>(src.pMaterial);
    d->User = s->User;
    if (d->pColor != s->pColor && d->pColor && s->pColor) {
        d->pColor->Ambient = s->pColor->Ambient;
        d->pColor->Diffuse = s->pColor->Diffuse;
        d->pColor->Specular = s->pColor->Specular;
        d->pColor->Shininess = s->pColor->Shininess;
    }
    if (d->pTexDesc != s->pTexDesc && d->pTexDesc && s->pTexDesc) {
        for (Sint32 k = 0; k < s->nTex; ++k) {
            d->pTexDesc[k].iTexIdx = s->pTexDesc[k].iTexIdx;
            d->pTexDesc[k].Offset = s->pTexDesc[k].Offset;
            d->pTexDesc[k].EnvColor = s->pTexDesc[k].EnvColor;
        }
    }
}

void setRgb(NNS_RGBA& c, const Float v[3])
{
    c.r = v[0];
    c.g = v[1];
    c.b = v[2];
}

// Colour channels on a private colour block (both kinds share the layout of
// the fields written; kind 1 has no specular intensity).
template <typename Colour>
void writeColour(Colour* c, Uint32 ch, const NNS_SUBMOTION& s, Float frame)
{
    Float v[3];
    switch (ch) {
    case 0x200:
        nnInterpolateFloat(&c->Diffuse.r, &s, frame);
        break;
    case 0x400:
        nnInterpolateFloat(&c->Diffuse.g, &s, frame);
        break;
    case 0x800:
        nnInterpolateFloat(&c->Diffuse.b, &s, frame);
        break;
    case 0xE00:
        if (nnInterpolateFloat3(v, &s, frame)) {
            setRgb(c->Diffuse, v);
        }
        break;
    case 0x1000:
        nnInterpolateFloat(&c->Diffuse.a, &s, frame);
        break;
    case 0x2000:
        nnInterpolateFloat(&c->Specular.r, &s, frame);
        break;
    case 0x4000:
        nnInterpolateFloat(&c->Specular.g, &s, frame);
        break;
    case 0x8000:
        nnInterpolateFloat(&c->Specular.b, &s, frame);
        break;
    case 0xE000:
        if (nnInterpolateFloat3(v, &s, frame)) {
            setRgb(c->Specular, v);
        }
        break;
    case 0x10000:
        if (nnInterpolateFloat(v, &s, frame)) {
            if constexpr (std::is_same_v<Colour, NNS_MATERIAL_STDSHADER_COLOR>) {
                c->SpecularIntensity = v[0];
            } else {
                // Kind 1 has no intensity field, so the specular colour is scaled; the result
                // depends on whatever Specular holds at this point in the frame, the restored
                // value or one written by an earlier submotion.
                c->Specular.r *= v[0];
                c->Specular.g *= v[0];
                c->Specular.b *= v[0];
            }
        }
        break;
    case 0x20000:
        if (nnInterpolateFloat(v, &s, frame)) {
            // Maps 0 to 1 onto 2^2 to 2^12: v = 0 gives 4, v = 0.5 gives 128, v = 1 gives 4096.
            c->Shininess = std::exp2(10.0f * v[0] + 2.0f);
        }
        break;
    case 0x40000:
        nnInterpolateFloat(&c->Ambient.r, &s, frame);
        break;
    case 0x80000:
        nnInterpolateFloat(&c->Ambient.g, &s, frame);
        break;
    case 0x100000:
        nnInterpolateFloat(&c->Ambient.b, &s, frame);
        break;
    case 0x1C0000:
        if (nnInterpolateFloat3(v, &s, frame)) {
            setRgb(c->Ambient, v);
        }
        break;
    default:
        break;
    }
}

template <typename Tex>
void writeOffset(Tex& t, Uint32 ch, const NNS_SUBMOTION& s, Float frame)
{
    Float v[2];
    if (ch == 0x800000) {
        nnInterpolateFloat(&t.Offset.u, &s, frame);
    } else if (ch == 0x1000000) {
        nnInterpolateFloat(&t.Offset.v, &s, frame);
    } else if (ch == 0x1800000 && nnInterpolateFloat2(v, &s, frame)) {
        t.Offset.u = v[0];
        t.Offset.v = v[1];
    }
}

// The caller guarantees dst holds a private description. Colour and texture writes are further
// limited to parts that were copied, so a shared colour block or texture array is never changed.
void writeChannel(NNS_MATERIALPTR& dst, const NNS_MATERIALPTR& src, Uint32 kind, const NNS_SUBMOTION& s,
                  Float frame)
{
    const Uint32 ch = channelOf(s);
    if (ch == NND_SMOTTYPE_MAT_USER) {
        Uint32* user = kind == 2 ? &static_cast<NNS_MATERIAL_STDSHADER_DESC*>(dst.pMaterial)->User
                                 : &static_cast<NNS_MATERIAL_GL_DESC*>(dst.pMaterial)->User;
        nnInterpolateUint32(user, &s, frame);
        return;
    }
    if (kind == 2) {
        auto* d = static_cast<NNS_MATERIAL_STDSHADER_DESC*>(dst.pMaterial);
        const auto* sd = static_cast<const NNS_MATERIAL_STDSHADER_DESC*>(src.pMaterial);
        if (isColourChannel(ch)) {
            if (d->pColor != sd->pColor) {
                writeColour(d->pColor, ch, s, frame);
            }
        } else if (isTextureChannel(ch) && d->pTexDesc != sd->pTexDesc && textureInRange(s, dst, kind)) {
            NNS_MATERIAL_STDSHADER_TEXTURE& t = d->pTexDesc[s.Id1];
            if (ch == 0x200000) {
                nnInterpolateSint32(&t.iTexIdx, &s, frame);
            } else if (ch == 0x400000) {
                nnInterpolateFloat(&t.Blend, &s, frame);
            } else {
                writeOffset(t, ch, s, frame);
            }
        }
        return;
    }
    auto* d = static_cast<NNS_MATERIAL_GL_DESC*>(dst.pMaterial);
    const auto* sd = static_cast<const NNS_MATERIAL_GL_DESC*>(src.pMaterial);
    if (isColourChannel(ch)) {
        if (d->pColor != sd->pColor) {
            writeColour(d->pColor, ch, s, frame);
        }
    } else if (isTextureChannel(ch) && d->pTexDesc != sd->pTexDesc && textureInRange(s, dst, kind)) {
        NNS_MATERIAL_GL_TEXMAP& t = d->pTexDesc[s.Id1];
        Float v;
        if (ch == 0x200000) {
            nnInterpolateSint32(&t.iTexIdx, &s, frame);
        } else if (ch == 0x400000) {
            // The environment colour's alpha is not animated.
            if (nnInterpolateFloat(&v, &s, frame)) {
                t.EnvColor.r = t.EnvColor.g = t.EnvColor.b = v;
            }
        } else {
            writeOffset(t, ch, s, frame);
        }
    }
}

// Maps frame through the submotion's own rule; the keys when they fit.
template <typename Key>
const Key* keysAt(const NNS_SUBMOTION* s, Float frame, Float* mapped)
{
    if (!nnSubmotionKeysFit(s, sizeof(Key))) {
        return nullptr;
    }
    if (!nnCalcMotionFrame(mapped, s->fIPType, s->StartFrame, s->EndFrame, frame)) {
        return nullptr;
    }
    return static_cast<const Key*>(s->pKeyList);
}

Uint32 ipKind(const NNS_SUBMOTION* s)
{
    return s->fIPType & NND_SMOTIPTYPE_MASK;
}

}  // namespace

// On any false return val is left as it was. Linear and constant keys share one key layout, while
// bezier and SI-spline each need their own.
NNE_BOOL nnInterpolateFloat(Float* val, const NNS_SUBMOTION* submot, Float frame)
{
    Float f;
    switch (ipKind(submot)) {
    case NND_SMOTIPTYPE_LINEAR:
    case NND_SMOTIPTYPE_CONSTANT: {
        const auto* k = keysAt<NNS_MOTION_KEY_TRANSLATION_X>(submot, frame, &f);
        if (k == nullptr) {
            return NNE_FALSE;
        }
        if (ipKind(submot) == NND_SMOTIPTYPE_LINEAR) {
            nnInterpolateLinearF1(k, submot->nKeyFrame, f, val);
        } else {
            nnInterpolateConstantF1(k, submot->nKeyFrame, f, val);
        }
        return NNE_TRUE;
    }
    case NND_SMOTIPTYPE_BEZIER: {
        const auto* k = keysAt<NNS_MOTION_KEY_TRANSLATION_X_BEZIER>(submot, frame, &f);
        if (k == nullptr) {
            return NNE_FALSE;
        }
        nnInterpolateBezierF1(k, submot->nKeyFrame, f, val);
        return NNE_TRUE;
    }
    case NND_SMOTIPTYPE_SISPLINE: {
        const auto* k = keysAt<NNS_MOTION_KEY_TRANSLATION_X_SISPLINE>(submot, frame, &f);
        if (k == nullptr) {
            return NNE_FALSE;
        }
        nnInterpolateSISplineF1(k, submot->nKeyFrame, f, val);
        return NNE_TRUE;
    }
    default:
        return NNE_FALSE;
    }
}

// Only linear and constant interpolation are accepted for two-component values; other types return
// false.
NNE_BOOL nnInterpolateFloat2(Float* val, const NNS_SUBMOTION* submot, Float frame)
{
    const Uint32 kind = ipKind(submot);
    if (kind != NND_SMOTIPTYPE_LINEAR && kind != NND_SMOTIPTYPE_CONSTANT) {
        return NNE_FALSE;
    }
    Float f;
    const auto* k = keysAt<NNS_MOTION_KEY_TEXCOORD>(submot, frame, &f);
    if (k == nullptr) {
        return NNE_FALSE;
    }
    NNS_TEXCOORD v;
    if (kind == NND_SMOTIPTYPE_LINEAR) {
        nnInterpolateLinearF2(k, submot->nKeyFrame, f, &v);
    } else {
        nnInterpolateConstantF2(k, submot->nKeyFrame, f, &v);
    }
    val[0] = v.u;
    val[1] = v.v;
    return NNE_TRUE;
}

NNE_BOOL nnInterpolateFloat3(Float* val, const NNS_SUBMOTION* submot, Float frame)
{
    const Uint32 kind = ipKind(submot);
    if (kind != NND_SMOTIPTYPE_LINEAR && kind != NND_SMOTIPTYPE_CONSTANT) {
        return NNE_FALSE;
    }
    Float f;
    const auto* k = keysAt<NNS_MOTION_KEY_TRANSLATION_XYZ>(submot, frame, &f);
    if (k == nullptr) {
        return NNE_FALSE;
    }
    NNS_VECTOR v;
    if (kind == NND_SMOTIPTYPE_LINEAR) {
        nnInterpolateLinearF3(k, submot->nKeyFrame, f, &v);
    } else {
        nnInterpolateConstantF3(k, submot->nKeyFrame, f, &v);
    }
    val[0] = v.x;
    val[1] = v.y;
    val[2] = v.z;
    return NNE_TRUE;
}

// Trigger keys return the trigger routine's own result, while linear and constant always report
// success once the keys fit.
NNE_BOOL nnInterpolateUint32(Uint32* val, const NNS_SUBMOTION* submot, Float frame)
{
    const Uint32 kind = ipKind(submot);
    if (kind != NND_SMOTIPTYPE_LINEAR && kind != NND_SMOTIPTYPE_CONSTANT && kind != NND_SMOTIPTYPE_TRIGGER) {
        return NNE_FALSE;
    }
    Float f;
    const auto* k = keysAt<NNS_MOTION_KEY_UINT32>(submot, frame, &f);
    if (k == nullptr) {
        return NNE_FALSE;
    }
    if (kind == NND_SMOTIPTYPE_LINEAR) {
        nnInterpolateLinearU1(k, submot->nKeyFrame, f, val);
        return NNE_TRUE;
    }
    if (kind == NND_SMOTIPTYPE_CONSTANT) {
        nnInterpolateConstantU1(k, submot->nKeyFrame, f, val);
        return NNE_TRUE;
    }
    return nnInterpolateTriggerU1(k, submot->nKeyFrame, f, val);
}

// Only constant keys are accepted, so texture indices step from key to key and never blend.
NNE_BOOL nnInterpolateSint32(Sint32* val, const NNS_SUBMOTION* submot, Float frame)
{
    if (ipKind(submot) != NND_SMOTIPTYPE_CONSTANT) {
        return NNE_FALSE;
    }
    Float f;
    const auto* k = keysAt<NNS_MOTION_KEY_SINT32>(submot, frame, &f);
    if (k == nullptr) {
        return NNE_FALSE;
    }
    nnInterpolateConstantS32_1(k, submot->nKeyFrame, f, val);
    return NNE_TRUE;
}

// Pass the same object and motion later to nnInitMaterialMotionObject, since both sizes come from
// the same plan.
Uint32 nnCalcMaterialMotionObjectBufferSize(const NNS_OBJECT* obj, const NNS_MOTION* mmot)
{
    return blockSize(obj, plan(obj, mmot));
}

// mmobj must point to at least nnCalcMaterialMotionObjectBufferSize(obj, mmot) bytes, and obj's
// materials must outlive it, because unanimated table entries still point at them.
void nnInitMaterialMotionObject(NNS_MATMOTOBJ* mmobj, const NNS_OBJECT* obj, const NNS_MOTION* mmot)
{
    const std::vector<MatPlan> p = plan(obj, mmot);
    Uint8* at = reinterpret_cast<Uint8*>(mmobj);
    NNS_OBJECT* head = static_cast<NNS_OBJECT*>(take(at, sizeof(NNS_OBJECT)));
    *head = *obj;
    NNS_MATERIALPTR* table =
        static_cast<NNS_MATERIALPTR*>(take(at, Uint32(sizeof(NNS_MATERIALPTR)) * Uint32(p.size())));
    // memcpy is skipped for an empty table, where pMatPtrList may be null.
    if (!p.empty()) {
        std::memcpy(table, obj->pMatPtrList, sizeof(NNS_MATERIALPTR) * p.size());
    }
    head->pMatPtrList = table;
    for (size_t i = 0; i < p.size(); ++i) {
        if (!p[i].animated) {
            continue;
        }
        if (kindOf(table[i]) == 2) {
            copyMaterial<NNS_MATERIAL_STDSHADER_DESC, NNS_MATERIAL_STDSHADER_COLOR, NNS_MATERIAL_STDSHADER_TEXTURE>(
                at, table[i], p[i]);
        } else {
            copyMaterial<NNS_MATERIAL_GL_DESC, NNS_MATERIAL_GL_COLOR, NNS_MATERIAL_GL_TEXMAP>(at, table[i], p[i]);
        }
    }
}

// obj must be the object the block was built from, since private and shared materials are told
// apart by comparing pointers with it.
void nnCalcMaterialMotion(NNS_MATMOTOBJ* mmobj, const NNS_OBJECT* obj, const NNS_MOTION* mmot, Float frame)
{
    if (!isMaterialMotion(mmot)) {
        return;
    }
    // Only materials present in both objects are visited, which also bounds the submotion loop
    // below.
    const Sint32 n = obj->nMaterial < mmobj->nMaterial ? obj->nMaterial : mmobj->nMaterial;
    for (Sint32 i = 0; i < n; ++i) {
        NNS_MATERIALPTR& dst = mmobj->pMatPtrList[i];
        const NNS_MATERIALPTR& src = obj->pMatPtrList[i];
        const Uint32 kind = kindOf(src);
        // Restoring comes before frame mapping, so when the frame cannot be mapped the private
        // materials are left at their source values.
        if (kind != 0 && dst.pMaterial != src.pMaterial) {
            restore(dst, src, kind);
        }
    }
    Float mapped;
    if (!nnCalcMotionFrame(&mapped, mmot->fType, mmot->StartFrame, mmot->EndFrame, frame)) {
        return;
    }
    for (Sint32 k = 0; k < mmot->nSubmotion; ++k) {
        const NNS_SUBMOTION& s = mmot->pSubmotion[k];
        const Sint32 m = s.Id0;
        if (m < 0 || m >= n) {
            continue;
        }
        NNS_MATERIALPTR& dst = mmobj->pMatPtrList[m];
        const NNS_MATERIALPTR& src = obj->pMatPtrList[m];
        const Uint32 kind = kindOf(src);
        // Only private descriptions are written: the source stays untouched.
        if (kind == 0 || dst.pMaterial == src.pMaterial) {
            continue;
        }
        writeChannel(dst, src, kind, s, mapped);
    }
}

void nnDrawMaterialMotionObject(const NNS_MATMOTOBJ* mmobj, NNS_MATRIX* mtxpal, const NNF_NODESTATUS* nodestatlist,
                                NNF_SUBOBJTYPE subobjtype, NNF_DRAWOBJ flag)
{
    // The motion rewrites the materials in place between draws: a run must
    // not take them for the ones it put last time.
    nnForgetDrawObjectRunMaterial();
    nnDrawObject(mmobj, mtxpal, nodestatlist, subobjtype, flag);
    // Forgetting again keeps the next draw from taking these private materials for its last run
    // material.
    nnForgetDrawObjectRunMaterial();
}
