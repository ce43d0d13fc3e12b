/*
 * Puts a material into fixed-function GL state for the meshset being drawn. nnPutMaterial routes
 * to the user callback if one is set, else to nnPutMaterialCore, which splits the 64-bit draw flag
 * into a low word F and a high word H. Override and debug bits short-circuit to fixed or debug
 * colouring, and a repeated material returns early. Otherwise the flag, colour and logic blocks
 * are put only when they differ from the cached ones, textures fill units in order followed by
 * shadow maps and user samplers, and nnBindShaderGL runs last.
 */
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "kernel/tallowmir/glprocs_link.h"
#include "nn/nndrawdivcolor.h"
#include "nn/nndrawprim.h"
#include "nn/nnlight.h"
#include "nn/nnmaterial.h"
#include "nn/nnstdshader.h"
#include "nn/nntexture.h"

NNS_DRAWCALLBACK_VAL nngDrawCallBackVal = {};
Uint32 nngPreMatFlag = 0xFFFFFFFF;
const void* nngpPreMatColor = nullptr;
const void* nngpPreMatLogic = nullptr;
NNS_MATCTRL_COLOR nngMatCtrlDiffuse = {}, nngMatCtrlAmbient = {}, nngMatCtrlSpecular = {};
NNS_MATCTRL_ALPHA nngMatCtrlAlpha = {};
NNS_MATCTRL_ENVTEXMTX nngMatCtrlEnvTexMtx = {NNE_MATCTRL_TEXCOORDSRC_NORMAL,
                                             {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}};
Sint32 nngMatCtrlBlendMode = NNE_MATCTRL_BLEND_ALPHA;
NNS_MATCTRL_LODBIAS nngMatCtrlTexLodBias[NND_TEXTURETYPE_NUM] = {};
NNS_MATCTRL_TEXOFFSET nngMatCtrlTexOffset[NND_TEXSLOT_NUM] = {};
NNS_MATCTRL_TEXOFFSET nngMatCtrlTexOffsetGL[NND_TEXTURETYPE_NUM] = {};
Uint32 nngMatCtrlUserSamplerTexName[NNE_USER_SAMPLER_NUM] = {};

namespace {

NNS_MATERIALCALLBACK_FUNC sCallback = nullptr;

// Kind bits of standard-shader textures to their type index.
const Uint32 kKindBit[NND_TEXTURETYPE_NUM] = {
    0x1,    0x2,    0x4,     0x80,    0x100,   0x8,     0x200,   0x800,   0x10,    0x20,
    0x40,   0x1000, 0x2000,  0x4000,  0x8000,  0x10000, 0x20000, 0x40000, 0x80000, 0x400,
};

// Only an exact match counts, so a kind with two bits set, or with a bit not in kKindBit, yields
// -1. Callers then skip every per-type control. For example, 0x80 returns 3.
Sint32 textureTypeIndex(Uint32 kind)
{
    for (Sint32 k = 0; k < NND_TEXTURETYPE_NUM; ++k) {
        if (kind == kKindBit[k]) {
            return k;
        }
    }
    return -1;
}

// Rejects v outside 0 to n-1 with a message on stderr, and the setters then leave their tables
// unchanged. For n = 8, slot 8 is rejected.
bool inRange(Sint32 v, Sint32 n, const char* what)
{
    if (v >= 0 && v < n) {
        return true;
    }
    std::fprintf(stderr, "material control: %s %d is not one we know; ignored\n", what, v);
    return false;
}

// A mode outside the enumeration falls to the default branch and keeps base, the same as
// NNE_MATCTRLMODE_NONE.
Float controlled(Sint32 mode, Float base, Float ctrl)
{
    switch (mode) {
    case NNE_MATCTRLMODE_ADD:
        return base + ctrl;
    case NNE_MATCTRLMODE_MODULATE:
        return base * ctrl;
    case NNE_MATCTRLMODE_REPLACE:
        return ctrl;
    default:
        return base;
    }
}

void controlRgb(NNS_RGBA& c, const NNS_MATCTRL_COLOR& ctl)
{
    c.r = controlled(ctl.mode, c.r, ctl.r);
    c.g = controlled(ctl.mode, c.g, ctl.g);
    c.b = controlled(ctl.mode, c.b, ctl.b);
}

// This half holds bits 0 to 31 and is called F below. highFlags gives bits 32 to 63, called H.
Uint32 lowFlags(NNF_DRAWOBJ f)
{
    return Uint32(f);
}

Uint32 highFlags(NNF_DRAWOBJ f)
{
    return Uint32(f >> 32);
}

// Bits 0x60 of F override the material: 0x40 culls front faces, 0x60 culls back faces and 0x20
// disables culling. With neither bit set, twoSided disables culling, and otherwise back faces are
// culled.
void cull(Uint32 F, bool twoSided)
{
    switch (F & 0x60) {
    case 0x40:
        glEnable(GL_CULL_FACE);
        glCullFace(GL_FRONT);
        break;
    case 0x60:
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        break;
    case 0x20:
        glDisable(GL_CULL_FACE);
        break;
    default:
        if (twoSided) {
            glDisable(GL_CULL_FACE);
        } else {
            glEnable(GL_CULL_FACE);
            glCullFace(GL_BACK);
        }
        break;
    }
}

// Applies the material flag word, tested together with F. Bit 0x1 is the culling fallback, and
// either of 0x18 turns on two-sided lighting and two-sided vertex programs. 0x2, or F's 0x80,
// turns lighting off. 0x100 stops depth writes, and 0x200 to 0x1000 mask red, green, blue and
// alpha writes.
void putFlags(Uint32 fFlag, Uint32 F)
{
    cull(F, fFlag & 0x1);
    if (fFlag & 0x18) {
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
        glEnable(GL_VERTEX_PROGRAM_TWO_SIDE);
    } else {
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 0);
        glDisable(GL_VERTEX_PROGRAM_TWO_SIDE);
    }
    if ((F & 0x80) || (fFlag & 0x2)) {
        glDisable(GL_LIGHTING);
    } else {
        glEnable(GL_LIGHTING);
    }
    nnPutFogSwitchGL((nngFogSwitch && !(fFlag & 0x4)) ? NNE_TRUE : NNE_FALSE);
    glDepthMask((fFlag & 0x100) ? GL_FALSE : GL_TRUE);
    if (F & 0x80000000u) {
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    } else {
        glColorMask(!(fFlag & 0x200), !(fFlag & 0x400), !(fFlag & 0x800), !(fFlag & 0x1000));
    }
    // Stored last, so nnPutMaterialCore skips this whole step while later materials carry an equal
    // flag word.
    nngPreMatFlag = fFlag;
}

// Both colour records share the layout up to the last word.
template <typename Colour>
void putColour(GLenum face, const Colour* c, Uint32 F, Float specularScale, Uint32 lastWord)
{
    if (c->fFlag & 0x1) {
        glColorMaterial(face, GLenum(lastWord));
        glEnable(GL_COLOR_MATERIAL);
    } else {
        glDisable(GL_COLOR_MATERIAL);
    }
    glColor4f(1, 1, 1, 1);
    _glSecondaryColor3f(1, 1, 1);
    NNS_RGBA amb = c->Ambient, dif = c->Diffuse, spe = c->Specular;
    // The ambient and specular controls act only when their F bit is set and the mode is not NONE,
    // and REPLACE also forces alpha to 1. The diffuse and alpha controls go through controlled,
    // which leaves the value unchanged for NONE.
    if ((F & 0x200000) && nngMatCtrlAmbient.mode != NNE_MATCTRLMODE_NONE) {
        controlRgb(amb, nngMatCtrlAmbient);
        if (nngMatCtrlAmbient.mode == NNE_MATCTRLMODE_REPLACE) {
            amb.a = 1.0f;
        }
    }
    if (F & 0x100000) {
        controlRgb(dif, nngMatCtrlDiffuse);
    }
    if (F & 0x800000) {
        dif.a = controlled(nngMatCtrlAlpha.mode, dif.a, nngMatCtrlAlpha.alpha);
    }
    // F bit 0x400 makes specular black with alpha 1. Otherwise the scale applies first and the
    // control second: specular 0.8 with scale 0.5 gives 0.4, and an ADD control of 0.1 then gives
    // 0.5.
    if (F & 0x400) {
        spe = {0, 0, 0, 1};
    } else {
        spe.r *= specularScale;
        spe.g *= specularScale;
        spe.b *= specularScale;
        if ((F & 0x400000) && nngMatCtrlSpecular.mode != NNE_MATCTRLMODE_NONE) {
            controlRgb(spe, nngMatCtrlSpecular);
            if (nngMatCtrlSpecular.mode == NNE_MATCTRLMODE_REPLACE) {
                spe.a = 1.0f;
            }
        }
    }
    glMaterialfv(face, GL_AMBIENT, &amb.r);
    glMaterialfv(face, GL_DIFFUSE, &dif.r);
    glMaterialfv(face, GL_SPECULAR, &spe.r);
    // Shininess is clamped to the driver limit, or to 128 when that limit is not positive. In the
    // fallback case, a material value of 200 is sent as 128.
    const Float maxShine = nngGLExtensions.max_shininess > 0 ? nngGLExtensions.max_shininess : 128.0f;
    glMaterialf(face, GL_SHININESS, c->Shininess < maxShine ? c->Shininess : maxShine);
    glMaterialfv(face, GL_EMISSION, &c->Emission.r);
    // The cache holds the record's address. A different record with equal values is put again,
    // while an edited record at the same address is not.
    nngpPreMatColor = c;
}

void putStdColour(const NNS_MATERIAL_STDSHADER_COLOR* c, Uint32 F)
{
    Uint32 last;
    // SpecularIntensity serves twice. Its raw bits are passed as the glColorMaterial mode word,
    // and when fFlag bit 0x2 is set its float value is the specular scale.
    std::memcpy(&last, &c->SpecularIntensity, sizeof last);
    putColour(GL_FRONT_AND_BACK, c, F, (c->fFlag & 0x2) ? c->SpecularIntensity : 1.0f, last);
}

void putGlColour(GLenum face, const NNS_MATERIAL_GL_COLOR* c, Uint32 F)
{
    putColour(face, c, F, 1.0f, c->VtxColMaterial);
}

void putLogic(const NNS_MATERIAL_LOGIC* l, Uint32 F, Uint32 H)
{
    // F bit 0x2000000 replaces the material blend with the control mode. ALPHA blends source alpha
    // over one minus source alpha. ADD and SUBTRACT weight the source by its alpha against a
    // destination weight of one, and SUBTRACT takes the source away from the destination.
    if (F & 0x2000000) {
        glEnable(GL_BLEND);
        if (nngMatCtrlBlendMode == NNE_MATCTRL_BLEND_ALPHA) {
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            _glBlendEquation(GL_FUNC_ADD);
        } else {
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
            _glBlendEquation(nngMatCtrlBlendMode == NNE_MATCTRL_BLEND_SUBTRACT ? GL_FUNC_REVERSE_SUBTRACT
                                                                               : GL_FUNC_ADD);
        }
    } else if (l->fFlag & 0x1) {
        glEnable(GL_BLEND);
        if (l->fFlag & 0x2) {
            _glBlendFuncSeparate(l->SrcFactorRGB, l->DstFactorRGB, l->SrcFactorA, l->DstFactorA);
        } else {
            glBlendFunc(l->SrcFactorRGB, l->DstFactorRGB);
        }
        _glBlendColor(l->BlendColor.r, l->BlendColor.g, l->BlendColor.b, l->BlendColor.a);
        _glBlendEquation(l->BlendOp);
    } else {
        glDisable(GL_BLEND);
    }
    if (l->fFlag & 0x4) {
        glEnable(GL_COLOR_LOGIC_OP);
        glLogicOp(l->LogicOp);
    } else {
        glDisable(GL_COLOR_LOGIC_OP);
    }
    // H bit 0x1 turns alpha testing off, even for materials that request it with fFlag bit 0x8.
    if ((H & 0x1) || !(l->fFlag & 0x8)) {
        glDisable(GL_ALPHA_TEST);
    } else {
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(l->AlphaFunc, l->AlphaRef);
    }
    if (l->fFlag & 0x10) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(l->DepthFunc);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    nngpPreMatLogic = l;
}

// pTexInfo takes precedence over iTexIdx. An index that is negative, past nTex, or used with no
// current texture list binds nothing, so the unit keeps its previous texture.
void bindTexture(Sint32 slot, const NNS_TEXINFO* info, Sint32 texIdx)
{
    _glActiveTexture(GLenum(GL_TEXTURE0 + slot));
    if (info != nullptr) {
        glBindTexture(GL_TEXTURE_2D, info->TexName);
    } else if (texIdx >= 0 && nngCurrentTextureList != nullptr && texIdx < nngCurrentTextureList->nTex) {
        glBindTexture(GL_TEXTURE_2D, nngCurrentTextureList->pTexInfoList[texIdx].TexName);
    }
}

// Each axis goes through controlled: a material u of 0.25 with an ADD control u of 0.5 translates
// by 0.75.
void translateBy(const NNS_MATCTRL_TEXOFFSET& ctl, const NNS_TEXCOORD& off)
{
    glTranslatef(controlled(ctl.mode, off.u, ctl.u), controlled(ctl.mode, off.v, ctl.v), 0.0f);
}

// A null border, filter or LOD pointer leaves that group of parameters as the texture already has
// them. A MaxLevel of 1000, GL's default, is not sent.
void texParameters(Sint32 wrapS, Sint32 wrapT, const NNS_RGBA* border, const NNS_MATERIAL_TEXFILTER* filter,
                   const NNS_MATERIAL_TEXLOD* lod)
{
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrapS);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrapT);
    if (border != nullptr) {
        glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, &border->r);
    }
    if (filter != nullptr) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter->MagFilter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter->MinFilter);
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, filter->Anisotropy);
    }
    if (lod != nullptr) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, lod->BaseLevel);
        if (lod->MaxLevel != 1000) {
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, lod->MaxLevel);
        }
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_LOD, lod->MinLOD);
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_LOD, lod->MaxLOD);
    }
}

// The texture matrix is reset for each unit, then offset, scale and environment mapping are
// multiplied on, in that order. A per-slot offset control wins when its F bit is set. Otherwise
// the material offset applies, unless fType bit 0x40000000 is set.
void putGlTexture(Sint32 s, const NNS_MATERIAL_GL_TEXMAP& t, Uint32 F)
{
    bindTexture(s, t.pTexInfo, t.iTexIdx);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    if ((F & 0x10000000) && nngMatCtrlTexOffset[s].mode != NNE_MATCTRLMODE_NONE) {
        translateBy(nngMatCtrlTexOffset[s], t.Offset);
    } else if (!(t.fType & 0x40000000)) {
        glTranslatef(t.Offset.u, t.Offset.v, 0.0f);
    }
    if (t.fType & 0x10000) {
        glScalef(t.Scale.u, t.Scale.v, 1.0f);
    }
    // Only exact values act. 0x1 alone turns on generated s and t, and any one of 0x100 to 0x800
    // alone turns all generation off. Any other combination leaves the unit's texture-generation
    // state as it was.
    const Uint32 coords = t.fType & 0xF01;
    if (coords == 0x1) {
        glEnable(GL_TEXTURE_GEN_S);
        glEnable(GL_TEXTURE_GEN_T);
        glDisable(GL_TEXTURE_GEN_R);
        const NNS_MATRIX& cm = nngMatCtrlEnvTexMtx.mtx;
        if ((F & 0x1000000) && nngMatCtrlEnvTexMtx.texcoordsrc == NNE_MATCTRL_TEXCOORDSRC_POSITION) {
            glEnable(GL_TEXTURE_GEN_Q);
            const GLfloat sPlane[4] = {cm.M[0], cm.M[4], cm.M[8], cm.M[12]};
            const GLfloat tPlane[4] = {cm.M[1], cm.M[5], cm.M[9], cm.M[13]};
            const GLfloat qPlane[4] = {0, 0, 0, 1};
            // GL transforms eye planes by the inverse of the modelview current when glTexGen runs.
            // Loading identity therefore makes the control matrix's rows act as planes in eye
            // space, and the push and pop keep the caller's modelview.
            glMatrixMode(GL_MODELVIEW);
            glPushMatrix();
            glLoadIdentity();
            for (GLenum c : {GL_S, GL_T, GL_Q}) {
                glTexGeni(c, GL_TEXTURE_GEN_MODE, GL_EYE_LINEAR);
            }
            glTexGenfv(GL_S, GL_EYE_PLANE, sPlane);
            glTexGenfv(GL_T, GL_EYE_PLANE, tPlane);
            glTexGenfv(GL_Q, GL_EYE_PLANE, qPlane);
            glPopMatrix();
            glMatrixMode(GL_TEXTURE);
        } else {
            glDisable(GL_TEXTURE_GEN_Q);
            glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
            glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
            if (F & 0x1000000) {
                glMultMatrixf(cm.M);
            }
            glMultMatrixf(nngEnvMtx.M);
        }
    } else if (coords == 0x100 || coords == 0x200 || coords == 0x400 || coords == 0x800) {
        for (GLenum c : {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q}) {
            glDisable(c);
        }
    }
    glMatrixMode(GL_MODELVIEW);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, t.EnvMode);
    if (t.pCombine != nullptr) {
        const GLenum names[14] = {GL_COMBINE_RGB,   GL_SOURCE0_RGB,   GL_OPERAND0_RGB,   GL_SOURCE1_RGB,
                                  GL_OPERAND1_RGB,  GL_SOURCE2_RGB,   GL_OPERAND2_RGB,   GL_COMBINE_ALPHA,
                                  GL_SOURCE0_ALPHA, GL_OPERAND0_ALPHA, GL_SOURCE1_ALPHA, GL_OPERAND1_ALPHA,
                                  GL_SOURCE2_ALPHA, GL_OPERAND2_ALPHA};
        // Reads fourteen consecutive Uint16 values starting at CombineRGB, so the combine record
        // must keep its fields in the order of names.
        const Uint16* v = &t.pCombine->CombineRGB;
        for (int i = 0; i < 14; ++i) {
            glTexEnvi(GL_TEXTURE_ENV, names[i], v[i]);
        }
    }
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, &t.EnvColor.r);
    texParameters(t.WrapS, t.WrapT, t.pBorderColor, t.pFilterMode, t.pLODParam);
    // The LOD bias is texture-environment state of the active unit, so each slot keeps its own
    // bias.
    if (t.pLODParam != nullptr) {
        glTexEnvf(GL_TEXTURE_FILTER_CONTROL, GL_TEXTURE_LOD_BIAS, t.pLODParam->LODBias);
    }
}

void putStdTexture(Sint32 s, const NNS_MATERIAL_STDSHADER_TEXTURE& t, Uint32 F)
{
    bindTexture(s, t.pTexInfo, t.iTexIdx);
    // The type index is looked up only when F has the offset-control bit 0x10000000 or the
    // bias-control bit 0x4000000. Otherwise k stays -1 and the per-type controls are never read.
    const Sint32 k = (F & 0x14000000) ? textureTypeIndex(t.fType & 0xFFFFF) : -1;
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    if ((t.fType & 0xFFFFF) != 0x400) {
        if (F & 0x10000000) {
            // With the offset-control bit set, a per-type control is tried first, then the
            // per-slot one, then the material's own offset.
            if (k >= 0) {
                if (nngMatCtrlTexOffsetGL[k].mode != NNE_MATCTRLMODE_NONE) {
                    translateBy(nngMatCtrlTexOffsetGL[k], t.Offset);
                } else if (nngMatCtrlTexOffset[s].mode != NNE_MATCTRLMODE_NONE) {
                    translateBy(nngMatCtrlTexOffset[s], t.Offset);
                } else if (!(t.fType & 0x40000000)) {
                    glTranslatef(t.Offset.u, t.Offset.v, 0.0f);
                }
            }
        } else if (!(t.fType & 0x40000000)) {
            glTranslatef(t.Offset.u, t.Offset.v, 0.0f);
        }
        if (t.fType & 0x20000000) {
            glScalef(t.Scale.u, t.Scale.v, 1.0f);
        }
        // TexCoord -2 takes only the control matrix, and -1 also takes nngEnvMtx. Both apply only
        // while F bit 0x1000000 is set.
        if ((t.TexCoord == -2 || t.TexCoord == -1) && (F & 0x1000000)) {
            glMultMatrixf(nngMatCtrlEnvTexMtx.mtx.M);
            if (t.TexCoord == -1) {
                glMultMatrixf(nngEnvMtx.M);
            }
        }
    }
    glMatrixMode(GL_MODELVIEW);
    texParameters(t.WrapS, t.WrapT, t.pBorderColor, t.pFilterMode, t.pLODParam);
    // The bias is sent on every call, as 0 when there are no LOD parameters, so a value left on
    // this unit by an earlier texture is replaced. A per-type control then adjusts it.
    Float bias = t.pLODParam ? t.pLODParam->LODBias : 0.0f;
    if ((F & 0x4000000) && k >= 0) {
        bias = controlled(nngMatCtrlTexLodBias[k].mode, bias, nngMatCtrlTexLodBias[k].bias);
    }
    glTexEnvf(GL_TEXTURE_FILTER_CONTROL, GL_TEXTURE_LOD_BIAS, bias);
}

// Shadow maps and user samplers after the material's textures.
void putExtraSlots(Sint32 s, Uint32 F, Uint32 H, Sint32 units)
{
    // F bits 0x60000000 give the number of shadow maps: 0x20000000 gives one, 0x40000000 gives
    // two, and both bits give none.
    const Uint32 shadow = F & 0x60000000;
    const Sint32 nShadow = shadow == 0x20000000 ? 1 : shadow == 0x40000000 ? 2 : 0;
    for (Sint32 m = 0; m < nShadow; ++m) {
        if (s >= units) {
            return;
        }
        _glActiveTexture(GLenum(GL_TEXTURE0 + s));
        glBindTexture(GL_TEXTURE_2D, nngMatCtrlShadowMap[m].TexName);
        glMatrixMode(GL_TEXTURE);
        glLoadMatrixf(nngMatCtrlShadowMap[m].TexMtx.M);
        glMatrixMode(GL_MODELVIEW);
        ++s;
    }
    const GLenum targets[NNE_USER_SAMPLER_NUM] = {GL_TEXTURE_2D, GL_TEXTURE_2D, GL_TEXTURE_3D,
                                                  GL_TEXTURE_3D, GL_TEXTURE_CUBE_MAP, GL_TEXTURE_CUBE_MAP};
    for (Sint32 u = 0; u < NNE_USER_SAMPLER_NUM; ++u) {
        // Sampler u is enabled by H bit 0x4000000 << u, so the six samplers use bits 0x4000000 to
        // 0x80000000. Each enabled sampler takes the next free unit.
        if (!(H & (0x4000000u << u))) {
            continue;
        }
        if (s >= units) {
            return;
        }
        _glActiveTexture(GLenum(GL_TEXTURE0 + s));
        glBindTexture(targets[u], nngMatCtrlUserSamplerTexName[u]);
        ++s;
    }
}

template <typename Tex, typename Put>
void putTextures(const Tex* tex, Sint32 nTex, Uint32 F, Uint32 H, Put put)
{
    // The texture mask comes from the high word shifted back into place. A texture with no kind
    // bit in the mask is skipped and uses no unit. With four units and three textures accepted,
    // the extras start at unit 3 and only one of them fits.
    const Uint32 mask = nnGetTextureMask(NNF_DRAWOBJ(H) << 32);
    const Sint32 units = nngGLExtensions.max_texture_units > 0 ? nngGLExtensions.max_texture_units : 1;
    Sint32 s = 0;
    for (Sint32 i = 0; i < nTex && tex != nullptr; ++i) {
        if (!(tex[i].fType & mask)) {
            continue;
        }
        put(s, tex[i], F);
        if (++s >= units) {
            return;
        }
    }
    putExtraSlots(s, F, H, units);
}

// The first 32-bit word of the material record supplies the culling fallback, and bits 12 to 14 of
// F pick the colouring. Value 3 adds no colouring beyond the fixed material.
void debugView(const NNS_DRAWCALLBACK_VAL* val, Uint32 F)
{
    nnPutFixedMaterialGL();
    const NNS_MATERIALPTR* mp = val->pMaterial;
    Uint32 firstWord = 0;
    if (mp != nullptr && mp->pMaterial != nullptr) {
        std::memcpy(&firstWord, mp->pMaterial, sizeof firstWord);
    }
    cull(F, firstWord & 0x1);
    Sint32 nTex = 0;
    if (mp != nullptr && mp->pMaterial != nullptr) {
        if (mp->fType & NNF_MATTYPE_STDSHADER) {
            nTex = static_cast<const NNS_MATERIAL_STDSHADER_DESC*>(mp->pMaterial)->nTex;
        } else if (mp->fType & NNF_MATTYPE_GL) {
            nTex = static_cast<const NNS_MATERIAL_GL_DESC*>(mp->pMaterial)->nTex;
        }
    }
    switch ((F >> 12) & 7) {
    case 1:
        nnPutWireColor();
        break;
    case 2:
        nnPutColorNTexture(nTex);
        break;
    case 4:
        nnPutColorMeshset(val->iMeshset, val->iSubobject);
        break;
    case 5:
        nnPutColorMaterial(val->iMaterial);
        break;
    case 6:
        if (val->pVtxListPtr != nullptr) {
            nnPutColorNWeight(val->pVtxListPtr);
        }
        break;
    case 7:
        nnPutColorShader(val);
        break;
    default:
        break;
    }
}

}  // namespace

void nnSetMaterialCallback(NNS_MATERIALCALLBACK_FUNC func)
{
    sCallback = func;
}

NNS_MATERIALCALLBACK_FUNC nnGetMaterialCallback()
{
    return sCallback;
}

NNE_BOOL nnPutMaterial(NNS_DRAWCALLBACK_VAL* val)
{
    return sCallback ? sCallback(val) : nnPutMaterialCore(val);
}

void nnInitPreviousMaterialValueGL()
{
    // Clearing the three caches makes the next nnPutMaterialCore put flags, colour and logic in
    // full. The shader cache is reset too.
    nngPreMatFlag = 0xFFFFFFFF;
    nngpPreMatColor = nullptr;
    nngpPreMatLogic = nullptr;
    nnResetPreShaderName();
}

NNE_BOOL nnPutMaterialCore(const NNS_DRAWCALLBACK_VAL* val)
{
    const Uint32 F = lowFlags(val->DrawFlag), H = highFlags(val->DrawFlag);
    // Bits 0x300 force the fixed material, and bits 0x7000 force a debug view; both turn textures
    // off first. For example, F = 0x2000 gives view 2, nnPutColorNTexture.
    if (F & 0x7300) {
        nnPutDisableTexturesGL();
        if (F & 0x300) {
            nnPutFixedMaterialGL();
        } else {
            debugView(val, F);
        }
        return NNE_TRUE;
    }
    // The caches are cleared when iPrevMaterial is -1 or bModified is set. A repeat of the
    // previous material returns early, rebinding the shader only when H bit 0x2 is set and the
    // vertex list changed.
    if (val->iPrevMaterial == -1 || val->bModified) {
        nnInitPreviousMaterialValueGL();
    } else if (val->iPrevMaterial == val->iMaterial) {
        if ((H & 0x2) && val->iVtxList != val->iPrevVtxList) {
            nnBindShaderGL(val);
        }
        return NNE_TRUE;
    }
    const NNS_MATERIALPTR* mp = val->pMaterial;
    if (mp != nullptr && mp->pMaterial != nullptr && (mp->fType & NNF_MATTYPE_STDSHADER)) {
        const auto* d = static_cast<const NNS_MATERIAL_STDSHADER_DESC*>(mp->pMaterial);
        // Each block is put only when it differs from the cache, so consecutive materials that
        // share a flag word, colour record or logic record skip those GL calls.
        if (d->fFlag != nngPreMatFlag) {
            putFlags(d->fFlag, F);
        }
        if (d->pColor != nullptr && d->pColor != nngpPreMatColor) {
            putStdColour(d->pColor, F);
        }
        if (d->pLogic != nullptr && d->pLogic != nngpPreMatLogic) {
            putLogic(d->pLogic, F, H);
        }
        if (F & 0x800) {
            nnPutDisableTexturesGL();
        } else {
            putTextures(d->pTexDesc, d->nTex, F, H, putStdTexture);
        }
    } else if (mp != nullptr && mp->pMaterial != nullptr && (mp->fType & NNF_MATTYPE_GL)) {
        const auto* d = static_cast<const NNS_MATERIAL_GL_DESC*>(mp->pMaterial);
        if (d->fFlag != nngPreMatFlag) {
            putFlags(d->fFlag, F);
        }
        if (d->pColor != nullptr && d->pColor != nngpPreMatColor) {
            // fFlag bit 0x10, with a back colour present, puts separate front and back colours.
            if ((d->fFlag & 0x10) && d->pBackColor != nullptr) {
                putGlColour(GL_FRONT, d->pColor, F);
                putGlColour(GL_BACK, d->pBackColor, F);
            } else {
                putGlColour(GL_FRONT_AND_BACK, d->pColor, F);
            }
        }
        if (d->pLogic != nullptr && d->pLogic != nngpPreMatLogic) {
            putLogic(d->pLogic, F, H);
        }
        if (F & 0x800) {
            nnPutDisableTexturesGL();
        } else {
            putTextures(d->pTexDesc, d->nTex, F, H, putGlTexture);
        }
    }
    // Reached for both material types and for a null or unknown material, so the shader is bound
    // whenever the material changes.
    nnBindShaderGL(val);
    return NNE_TRUE;
}

// Controls.

void nnSetMaterialControlDiffuse(Sint32 mode, Float r, Float g, Float b)
{
    // The controls only store values, and a change reaches GL the next time the material is put.
    // While the same material repeats, nnPutMaterialCore returns before reading them. Colour and
    // logic are also skipped while their cached pointers match, and nnInitPreviousMaterialValueGL
    // forces a full put.
    nngMatCtrlDiffuse = {mode, r, g, b};
}

void nnSetMaterialControlAmbient(Sint32 mode, Float r, Float g, Float b)
{
    nngMatCtrlAmbient = {mode, r, g, b};
}

void nnSetMaterialControlSpecularGL(Sint32 mode, Float r, Float g, Float b)
{
    nngMatCtrlSpecular = {mode, r, g, b};
}

void nnSetMaterialControlAlpha(Sint32 mode, Float alpha)
{
    nngMatCtrlAlpha = {mode, alpha};
}

void nnSetMaterialControlBlendMode(Sint32 blend)
{
    nngMatCtrlBlendMode = blend;
}

void nnSetMaterialControlTextureOffset(Sint32 slot, Sint32 mode, Float u, Float v)
{
    if (inRange(slot, NND_TEXSLOT_NUM, "texture slot")) {
        nngMatCtrlTexOffset[slot] = {mode, u, v};
    }
}

void nnSetMaterialControlTextureOffsetGL(Sint32 textype, Sint32 mode, Float u, Float v)
{
    if (inRange(textype, NND_TEXTURETYPE_NUM, "texture type")) {
        nngMatCtrlTexOffsetGL[textype] = {mode, u, v};
    }
}

void nnSetMaterialControlTextureLodBiasGL(Sint32 textype, Sint32 mode, Float bias)
{
    if (inRange(textype, NND_TEXTURETYPE_NUM, "texture type")) {
        nngMatCtrlTexLodBias[textype] = {mode, bias};
    }
}

void nnSetMaterialControlEnvTexMatrix(Sint32 texcoordsrc, const NNS_MATRIX* mtx)
{
    nngMatCtrlEnvTexMtx.texcoordsrc = texcoordsrc;
    if (mtx != nullptr) {
        nngMatCtrlEnvTexMtx.mtx = *mtx;
    }
}

void nnSetMaterialControlShadowMapGL(Sint32 map, Uint32 texname, const NNS_MATRIX44* mtx, Float r, Float g, Float b)
{
    // map must be 0 or 1. A null mtx keeps the previous texture matrix, while the name and colour
    // are still replaced.
    if (!inRange(map, 2, "shadow map")) {
        return;
    }
    NNS_MATCTRL_SHADOWMAP& m = nngMatCtrlShadowMap[map];
    m.TexName = texname;
    if (mtx != nullptr) {
        m.TexMtx = *mtx;
    }
    m.r = r;
    m.g = g;
    m.b = b;
}

void nnSetMaterialControlUserSamplerGL(Sint32 sampler, Uint32 texname)
{
    if (inRange(sampler, NNE_USER_SAMPLER_NUM, "user sampler")) {
        nngMatCtrlUserSamplerTexName[sampler] = texname;
    }
}

void nnSetDualParaboloidMatrixGL(const NNS_MATRIX* mtx)
{
    // Entry 9 keeps its value. mtx is read without a null check, so it must point to a matrix.
    const int from[9] = {0, 1, 2, 4, 5, 6, 8, 9, 10};
    for (int i = 0; i < 9; ++i) {
        nngDualParaboloidMatrix33[i] = mtx->M[from[i]];
    }
}
