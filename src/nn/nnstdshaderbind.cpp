// Binding a standard-shader program and filling its uniforms (GLSL) or local
// parameters (assembly programs).
#include <GL/gl.h>

#include <algorithm>

#include "kernel/tallowmir/glprocs_link.h"
#include "nn/nndrawdivcolor.h"
#include "nn/nnlight.h"
#include "nn/nnmaterial.h"
#include "nn/nnstdshader.h"

// Record bound by the last bindNamed, or null after its lookup failed. nnBindShaderGL,
// nnPutShaderUniformMatrices and nnPutUserUniformGL read it as the program to feed.
NNS_SHADER_MANAGER* nngCurrentShaderManager = nullptr;
// Name of the program the last nnBindShaderGL set up. All bits set means none, so the next call
// treats any other name as new, rebinds and uploads the per-program values.
NNS_SHADER_NAME nngPreShaderName = {~Uint64(0), ~Uint64(0)};
// User vec4 values stored by nnSetUserUniformGL. The first nUserUniform rows, at most 256, are
// sent on each program change and by nnPutUserUniformGL.
Float nngUserUniform[256][4];

namespace {

const GLenum l_vertexProgram = 0x8620;    // GL_VERTEX_PROGRAM_ARB
const GLenum l_fragmentProgram = 0x8804;  // GL_FRAGMENT_PROGRAM_ARB

// Returns to fixed function: no GLSL program and both assembly targets disabled.
void unbind()
{
    _glUseProgramObjectARB(0);
    glDisable(l_vertexProgram);
    glDisable(l_fragmentProgram);
}

// Assembly records bind both programs and enable their targets with GLSL off; GLSL records do the
// reverse. A record of any other type changes no state.
void bindRecord(const NNS_SHADER_MANAGER* r)
{
    if (r->ShaderType == NNE_SHADERTYPE_VP_FP) {
        _glBindProgramARB(l_vertexProgram, r->VertexProgram);
        _glBindProgramARB(l_fragmentProgram, r->FragmentProgram);
        _glUseProgramObjectARB(0);
        glEnable(l_vertexProgram);
        glEnable(l_fragmentProgram);
    } else if (r->ShaderType == NNE_SHADERTYPE_GLSL) {
        glDisable(l_vertexProgram);
        glDisable(l_fragmentProgram);
        _glUseProgramObjectARB(r->ProgramObject);
    }
}

// Sends a scalar as one assembly local parameter: the value in x and zeros in y, z and w.
void local(GLenum target, GLuint index, Float v)
{
    _glProgramLocalParameter4fARB(target, index, v, 0.0f, 0.0f, 0.0f);
}

struct Counts {
    Sint32 parallel, point, spot;
};

// Light counts from the light module, each limited to the configured shader maximum.
Counts cappedCounts()
{
    return {std::min(nngNumParallelLight, nngShaderConfig.nMaxParallelLight),
            std::min(nngNumPointLight, nngShaderConfig.nMaxPointLight),
            std::min(nngNumSpotLight, nngShaderConfig.nMaxSpotLight)};
}

void uploadLights(const NNS_SHADER_MANAGER* r)
{
    const Counts c = cappedCounts();
    // The per-light arrays go out for at most four lights of each kind; a negative count sends
    // none.
    const Sint32 point = std::max(0, std::min(c.point, 4));
    const Sint32 spot = std::max(0, std::min(c.spot, 4));
    if (r->ShaderType == NNE_SHADERTYPE_GLSL) {
        _glUniform1iARB(r->NumParallelLightLocation, c.parallel);
        _glUniform1iARB(r->NumPointLightLocation, c.point);
        _glUniform1iARB(r->NumSpotLightLocation, c.spot);
        if (point > 0) {
            _glUniform1fvARB(r->PointLightFallOffEndLocation, point, nngPointLightFallOffEnd);
            _glUniform1fvARB(r->PointLightFallOffScaleLocation, point, nngPointLightFallOffScale);
        }
        if (spot > 0) {
            _glUniform1fvARB(r->SpotLightFallOffEndLocation, spot, nngSpotLightFallOffEnd);
            _glUniform1fvARB(r->SpotLightFallOffScaleLocation, spot, nngSpotLightFallOffScale);
            _glUniform1fvARB(r->SpotLightAngleScaleLocation, spot, nngSpotLightAngleScale);
        }
        return;
    }
    // Assembly layout: vertex locals 0-2 hold the counts, 3-6 and 7-10 the point fall-off end and
    // scale, and 11-14, 15-18 and 19-22 the spot end, scale and angle scale. Fragment locals 0-3
    // and 4-7 repeat the point values.
    local(l_vertexProgram, 0, Float(c.parallel));
    local(l_vertexProgram, 1, Float(c.point));
    local(l_vertexProgram, 2, Float(c.spot));
    for (Sint32 i = 0; i < point; ++i) {
        local(l_vertexProgram, GLuint(3 + i), nngPointLightFallOffEnd[i]);
        local(l_vertexProgram, GLuint(7 + i), nngPointLightFallOffScale[i]);
        local(l_fragmentProgram, GLuint(i), nngPointLightFallOffEnd[i]);
        local(l_fragmentProgram, GLuint(4 + i), nngPointLightFallOffScale[i]);
    }
    for (Sint32 i = 0; i < spot; ++i) {
        local(l_vertexProgram, GLuint(11 + i), nngSpotLightFallOffEnd[i]);
        local(l_vertexProgram, GLuint(15 + i), nngSpotLightFallOffScale[i]);
        local(l_vertexProgram, GLuint(19 + i), nngSpotLightAngleScale[i]);
    }
}

// Sends the first nUserUniform rows, at most 256, and nothing when that count is zero. GLSL takes
// them as one vec4 array in a single call.
void uploadUserUniforms(const NNS_SHADER_MANAGER* r)
{
    const Uint32 n = std::min<Uint32>(nngShaderConfig.nUserUniform, 256);
    if (n == 0) {
        return;
    }
    if (r->ShaderType == NNE_SHADERTYPE_GLSL) {
        _glUniform4fvARB(r->UserUniformLocation, GLsizei(n), &nngUserUniform[0][0]);
        return;
    }
    for (Uint32 u = 0; u < n; ++u) {
        // Row u goes to vertex local 143 + u and fragment local 28 + u, above the matrices and
        // material values the other uploads place below those bases.
        _glProgramLocalParameter4fvARB(l_vertexProgram, 143 + u, nngUserUniform[u]);
        _glProgramLocalParameter4fvARB(l_fragmentProgram, 28 + u, nngUserUniform[u]);
    }
}

// The per-program values of a material's program.
void uploadProgram(const NNS_SHADER_MANAGER* r, const NNS_SHADER_PROFILE& p, bool stdMaterial)
{
    uploadLights(r);
    if (r->ShaderType == NNE_SHADERTYPE_GLSL) {
        // Samplers in the header's unit order.
        GLint unit = 0;
        // Gives each present map the next texture unit, so units depend on which maps exist. With
        // no normal map, a base map and nDecalMap 2, base gets unit 0, decal 1 and decal2 2.
        auto sampler = [&](bool present, GLint location) {
            if (present) {
                _glUniform1iARB(location, unit++);
            }
        };
        sampler(p.NormalMapType != 0, r->TexNormalSamplerLocation);
        sampler(p.bBaseMap != 0, r->TexBaseSamplerLocation);
        // nDecalMap counts decal layers: 1 binds decal, 2 adds decal2, 3 adds decal3, and other
        // values bind none.
        sampler(p.nDecalMap >= 1 && p.nDecalMap <= 3, r->TexDecalSamplerLocation);
        sampler(p.nDecalMap >= 2 && p.nDecalMap <= 3, r->TexDecal2SamplerLocation);
        sampler(p.nDecalMap == 3, r->TexDecal3SamplerLocation);
        sampler(p.bSpecularMap != 0, r->TexSpecularSamplerLocation);
        sampler(p.bShininessMap != 0, r->TexShininessSamplerLocation);
        sampler(p.bDualParaboloidMap != 0, r->TexDualParaboloidSamplerLocation);
        sampler(p.bEnvMaskMap != 0, r->TexEnvMaskSamplerLocation);
        sampler(p.bModulateMap != 0, r->TexModulateSamplerLocation);
        sampler(p.bAddMap != 0, r->TexAddSamplerLocation);
        sampler(p.bOpacityMap != 0, r->TexOpacitySamplerLocation);
        for (int i = 0; i < 8; ++i) {
            sampler(p.*nngShaderProfileUserMap[i] != 0, r->TexUserSamplerLocation[i]);
        }
        _glUniformMatrix3fvARB(r->DualParaboloidMatrixLocation, 1, GL_FALSE, nngDualParaboloidMatrix33);
        const GLint shadowSampler[2] = {r->TexShadowSamplerLocation, r->TexShadow2SamplerLocation};
        const GLint shadowColor[2] = {r->TexShadowColorLocation, r->TexShadow2ColorLocation};
        // nShadowMap 1 or 2 binds that many shadow samplers and colours after the user maps; 3
        // binds neither.
        for (int s = 0; s < 2 && p.nShadowMap != 3; ++s) {
            if (s < p.nShadowMap) {
                _glUniform1iARB(shadowSampler[s], unit++);
                const GLfloat col[3] = {nngMatCtrlShadowMap[s].r, nngMatCtrlShadowMap[s].g, nngMatCtrlShadowMap[s].b};
                _glUniform3fvARB(shadowColor[s], 1, col);
            }
        }
        const GLint userLocation[6] = {r->TexUserSampler2D1Location, r->TexUserSampler2D2Location,
                                       r->TexUserSampler3D1Location, r->TexUserSampler3D2Location,
                                       r->TexUserSamplerCube1Location, r->TexUserSamplerCube2Location};
        for (int i = 0; i < 6; ++i) {
            sampler(p.*nngShaderProfileUserSampler[i] != 0, userLocation[i]);
        }
    } else {
        // Standard materials get the dual-paraboloid matrix as fragment locals 25-27, starting at
        // elements 0, 3 and 6.
        if (stdMaterial) {
            const Float* m = nngDualParaboloidMatrix33;
            _glProgramLocalParameter4fvARB(l_fragmentProgram, 25, m);
            _glProgramLocalParameter4fvARB(l_fragmentProgram, 26, m + 3);
            _glProgramLocalParameter4fvARB(l_fragmentProgram, 27, m + 6);
        }
        // Shadow colours go to fragment locals 15 and 16, alpha 0, for min(nShadowMap, 2) maps.
        for (int s = 0; s < p.nShadowMap && s < 2; ++s) {
            const GLfloat col[4] = {nngMatCtrlShadowMap[s].r, nngMatCtrlShadowMap[s].g, nngMatCtrlShadowMap[s].b, 0};
            _glProgramLocalParameter4fvARB(l_fragmentProgram, GLuint(15 + s), col);
        }
    }
    uploadUserUniforms(r);
}

// Sends one scalar per texture: a GLSL uniform, or the nonzero assembly indices given. Index 0
// means that stage has no such parameter.
void strength(const NNS_SHADER_MANAGER* r, GLint location, GLuint vertexIndex, GLuint fragmentIndex, Float v)
{
    if (r->ShaderType == NNE_SHADERTYPE_GLSL) {
        _glUniform1fARB(location, v);
        return;
    }
    if (vertexIndex) {
        local(l_vertexProgram, vertexIndex, v);
    }
    if (fragmentIndex) {
        local(l_fragmentProgram, fragmentIndex, v);
    }
}

// Texture strengths: the Blend of each texture, by kind in canonical order.
void uploadStrengths(const NNS_SHADER_MANAGER* r, const NNS_MATERIALPTR* mat)
{
    if (mat->fType & 0x2) {
        auto* d = static_cast<const NNS_MATERIAL_STDSHADER_DESC*>(mat->pMaterial);
        // e walks pTexDesc in step with the set bits. Bit 0x1 takes descriptor 0 with no strength,
        // so the next kind starts at 1.
        Sint32 e = (d->fTexType & 0x1) ? 1 : 0;
        struct Kind {
            Uint32 bit;
            GLint location;
            GLuint vertexIndex, fragmentIndex;
        };
        // Kinds are listed in descriptor order, not bit order. -2 marks kinds that own a
        // descriptor but send no strength. Fragment locals 8-14 hold the strengths.
        const Kind kinds[] = {
            {0x2, r->TexBaseAlphaLocation, 0, 8},         {0x4, r->TexDecalAlphaLocation, 0, 9},
            {0x80, r->TexDecal2AlphaLocation, 0, 10},     {0x100, r->TexDecal3AlphaLocation, 0, 11},
            {0x8, -2, 0, 0},                              {0x200, r->TexShininessLevelLocation, 0, 12},
            {0x400, r->TexDualParaboloidLevelLocation, 0, 13}, {0x800, -2, 0, 0},
            {0x10, -2, 0, 0},                             {0x20, r->TexAddLevelLocation, 0, 14},
            {0x40, -2, 0, 0},
        };
        for (const Kind& k : kinds) {
            if (d->fTexType & k.bit) {
                // Every set bit advances e, sent or not, so later kinds keep their descriptor. For
                // example, fTexType 0x1|0x2|0x20 sends descriptor 1 as base and 2 as add. Indices
                // past nTex are skipped.
                if (k.location != -2 && e < d->nTex) {
                    strength(r, k.location, k.vertexIndex, k.fragmentIndex, d->pTexDesc[e].Blend);
                }
                ++e;
            }
        }
        // User maps follow, bits 0x1000 to 0x80000, with strengths at vertex locals 23-30 and
        // fragment locals 17-24.
        for (Uint32 u = 0; u < 8; ++u) {
            if (d->fTexType & (0x1000u << u)) {
                if (e < d->nTex) {
                    strength(r, r->TexUserParamLocation[u], 22 + u + 1, 16 + u + 1, d->pTexDesc[e].Blend);
                }
                ++e;
            }
        }
    } else if (mat->fType & 0x1) {
        // Materials with bit 0x1 and not 0x2 get full base and decal strength.
        strength(r, r->TexBaseAlphaLocation, 0, 8, 1.0f);
        strength(r, r->TexDecalAlphaLocation, 0, 9, 1.0f);
    }
}

// Makes the named record current and binds it; null when none is built.
NNS_SHADER_MANAGER* bindNamed(const NNS_SHADER_NAME& name)
{
    // Stores the lookup result even when null, so later calls see that no program is current.
    nngCurrentShaderManager = nnSearchShaderManager(name);
    if (nngCurrentShaderManager) {
        bindRecord(nngCurrentShaderManager);
    }
    return nngCurrentShaderManager;
}

// Sets texture unit 0 at full strength: GLSL sets the sampler and alpha, assembly sets fragment
// local 8.
void baseSampler(const NNS_SHADER_MANAGER* r)
{
    if (r->ShaderType == NNE_SHADERTYPE_GLSL) {
        _glUniform1iARB(r->TexBaseSamplerLocation, 0);
        _glUniform1fARB(r->TexBaseAlphaLocation, 1.0f);
    } else {
        local(l_fragmentProgram, 8, 1.0f);
    }
}

}  // namespace

// Forces the next nnBindShaderGL to rebind and re-upload the per-program values.
void nnResetPreShaderName()
{
    nngPreShaderName = {~Uint64(0), ~Uint64(0)};
}

void nnBindShaderGL(const NNS_DRAWCALLBACK_VAL* val)
{
    // With no shaders built, drawing falls back to fixed function.
    if (nngBuildShaderCurrentNum < 1) {
        unbind();
        return;
    }
    NNS_SHADER_PROFILE profile;
    nnSetupShaderProfile(&profile, val->pMaterial, val->pVtxListPtr, val->DrawFlag);
    const NNS_SHADER_NAME name = nnGetShaderNameGL(&profile);
    // A repeat of the last name skips the bind and the per-program uploads. If that name had no
    // record, nothing more is sent.
    const bool sameProgram = nnShaderNameEqual(name, nngPreShaderName);
    if (sameProgram) {
        if (!nngCurrentShaderManager) {
            return;
        }
    } else {
        // An unbuilt program resets the last name, so the next call looks it up again, and drawing
        // uses the fixed shader.
        if (!bindNamed(name)) {
            nnResetPreShaderName();
            nnBindFixedShaderGL();
            return;
        }
        uploadProgram(nngCurrentShaderManager, profile, (val->pMaterial->fType & 0x2) != 0);
    }
    // Strengths belong to the material, so they are resent on a program change, a different
    // material index or a modified flag.
    if (!sameProgram || val->iMaterial != val->iPrevMaterial || val->bModified) {
        uploadStrengths(nngCurrentShaderManager, val->pMaterial);
    }
    nngPreShaderName = name;
}

void nnPutShaderUniformMatrices(NNS_MATRIX* pMtxPal, const Uint16* pMtxIdx, Sint32 nMtxIdx)
{
    const NNS_SHADER_MANAGER* r = nngCurrentShaderManager;
    if (!r) {
        return;
    }
    // Sends at most 16 palette matrices; a negative count sends none. Each gets its position
    // matrix and the inverse transpose of its upper 3x3 for normals.
    const Sint32 n = std::max(0, std::min(nMtxIdx, 16));
    GLfloat pos[16][16];
    GLfloat nrm[16][9];
    for (Sint32 j = 0; j < n; ++j) {
        const Float* m = pMtxPal[pMtxIdx[j]].M;
        std::copy(m, m + 16, pos[j]);
        // Inverse transpose of the upper 3x3: cofactors over the determinant.
        const Float a = m[0], b = m[4], c = m[8], d = m[1], e = m[5], f = m[9], g = m[2], h = m[6], i = m[10];
        const Float co[9] = {e * i - f * h, -(d * i - f * g), d * h - e * g,  -(b * i - c * h), a * i - c * g,
                             -(a * h - b * g), b * f - c * e, -(a * f - c * d), a * e - b * d};
        const Float det = a * co[0] + b * co[1] + c * co[2];
        // co holds the cofactors row by row; GL takes the matrix column by column.
        const Float cols[9] = {co[0], co[3], co[6], co[1], co[4], co[7], co[2], co[5], co[8]};
        for (int k = 0; k < 9; ++k) {
            // A singular 3x3 gives a zero normal matrix. Uniform scale 2 gives cofactors 4 on the
            // diagonal and det 8, so 0.5 on the diagonal.
            nrm[j][k] = det != 0.0f ? cols[k] / det : 0.0f;
        }
    }
    if (r->ShaderType == NNE_SHADERTYPE_GLSL) {
        _glUniformMatrix4fvARB(r->PositionMatrixLocation, n, GL_FALSE, &pos[0][0]);
        _glUniformMatrix3fvARB(r->NormalMatrixLocation, n, GL_FALSE, &nrm[0][0]);
    } else if (r->ShaderType == NNE_SHADERTYPE_VP_FP) {
        // Matrix j fills vertex locals 31 + 4j to 34 + 4j column by column, and its normal columns
        // fill 95 + 3j to 97 + 3j. Sixteen matrices end at local 142, below the user base of 143.
        for (Sint32 j = 0; j < n; ++j) {
            for (int col = 0; col < 4; ++col) {
                _glProgramLocalParameter4fvARB(l_vertexProgram, GLuint(31 + 4 * j + col), &pos[j][4 * col]);
            }
            for (int k = 0; k < 3; ++k) {
                GLfloat v[4] = {nrm[j][3 * k], nrm[j][3 * k + 1], nrm[j][3 * k + 2], k < 2 ? nrm[j][3 * k + 3] : 0};
                _glProgramLocalParameter4fvARB(l_vertexProgram, GLuint(95 + 3 * j + k), v);
            }
        }
    }
}

void nnBindFixedShaderGL()
{
    // Also the fallback when a requested program is missing; if this one is missing too, fixed
    // function is used.
    if (nngBuildShaderCurrentNum < 1 || !bindNamed(nngFixedShaderName)) {
        unbind();
    }
}

void nnBindPrintShaderGL()
{
    if (nngBuildShaderCurrentNum < 1 || !bindNamed(nngPrintShaderName)) {
        unbind();
        return;
    }
    baseSampler(nngCurrentShaderManager);
}

void nnBindPrimitive2DShaderGL(NNE_BOOL bTexture)
{
    if (nngBuildShaderCurrentNum < 1) {
        unbind();
        return;
    }
    if (!bindNamed(nnGetPrimitive2DShaderName(bTexture))) {
        nnBindFixedShaderGL();
        return;
    }
    // Untextured GLSL needs no sampler, but assembly programs always get base strength 1 in
    // fragment local 8.
    if (bTexture || nngCurrentShaderManager->ShaderType == NNE_SHADERTYPE_VP_FP) {
        baseSampler(nngCurrentShaderManager);
    }
}

void nnBindPrimitive3DShaderGL(NNE_BOOL bLighting, NNE_BOOL bTexture, NNE_PRIM_TEXCOORD texcoord)
{
    if (nngBuildShaderCurrentNum < 1) {
        unbind();
        return;
    }
    if (!bindNamed(nnGetPrimitive3DShaderName(bLighting, bTexture, texcoord))) {
        nnBindFixedShaderGL();
        return;
    }
    if (bLighting) {
        uploadLights(nngCurrentShaderManager);
    }
    if (bTexture) {
        baseSampler(nngCurrentShaderManager);
    }
}

void nnSetUserUniformGL(Sint32 idx, Float x, Float y, Float z, Float w)
{
    // Indices outside 0-255 are ignored. Stored values reach the program at its next upload.
    if (idx < 0 || idx > 255) {
        return;
    }
    nngUserUniform[idx][0] = x;
    nngUserUniform[idx][1] = y;
    nngUserUniform[idx][2] = z;
    nngUserUniform[idx][3] = w;
}

// Resends the user values to the current program, if any, without changing the bind.
void nnPutUserUniformGL(const NNS_DRAWCALLBACK_VAL* /*val*/)
{
    if (nngCurrentShaderManager) {
        uploadUserUniforms(nngCurrentShaderManager);
    }
}

void nnPutColorShader(const NNS_DRAWCALLBACK_VAL* val)
{
    const NNS_OBJECT* obj = val->pObject;
    const NNS_MESHSET& ms = obj->pSubobjList[val->iSubobject].pMeshsetList[val->iMeshset];
    NNS_SHADER_PROFILE p;
    // Builds the profile as for drawing but with draw-flag bits 0x7000 cleared, so those bits do
    // not change the name.
    nnSetupShaderProfile(&p, val->pMaterial, &obj->pVtxListPtrList[ms.iVtxList], val->DrawFlag & ~NNF_DRAWOBJ(0x7000));
    const NNS_SHADER_NAME name = nnGetShaderNameGL(&p);
    if (nngBuildShaderCurrentNum >= 1 && nnSearchShaderManager(name)) {
        // When the program exists, the colour is seeded with the name's four 32-bit words;
        // otherwise it is opaque black.
        const Uint32 seeds[4] = {Uint32(name.low), Uint32(name.low >> 32), Uint32(name.high),
                                 Uint32(name.high >> 32)};
        nnSetDivColorRandomA(4, seeds);
    } else {
        glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
    }
}
