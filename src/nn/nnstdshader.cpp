/*
 * Keeps a fixed-size registry of shader variants and builds GLSL programs for them. Each variant
 * is named by 128 bits packed from a 41-word profile. Registration appends names. Records below
 * nngBuildShaderCurrentNum are built and kept sorted by nnCompareShaderName, in parallel with
 * nnsShaderNameTable, so nnSearchShaderManager can binary-search them; later records wait to be
 * built. nnConfigureShaderGL must come first, placing both tables in the caller's buffer and
 * registering the defaults. nnBuildShaderGL then writes a header for each unbuilt profile ahead of
 * the caller's shader texts, compiles and links, and records the program, which moves its record
 * into the sorted part.
 */
#include "nn/nnstdshader.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "kernel/tallowmir/glprocs_link.h"
#include "nn/nnsystem.h"

// Location is read and written as one GLint per entry of nngShaderUniformName, index for index.
static_assert(sizeof(NNS_SHADER_MANAGER::Location) == sizeof(GLint) * NND_SHADER_UNIFORM_NUM, "locations");

// Name order is the Location index order in which nnRegistCompiledShaderProfileGL queries
// uniforms.
const char* const nngShaderUniformName[NND_SHADER_UNIFORM_NUM] = {
    "nngluNumParallelLight", "nngluNumPointLight", "nngluNumSpotLight",
    "nngluPointLightFallOffEnd", "nngluPointLightFallOffScale",
    "nngluSpotLightFallOffEnd", "nngluSpotLightFallOffScale", "nngluSpotLightAngleScale",
    "nngluTexBaseAlpha", "nngluTexDecalAlpha", "nngluTexDecal2Alpha", "nngluTexDecal3Alpha",
    "nngluTexShininessLevel", "nngluTexDualParaboloidLevel", "nngluTexAddLevel",
    "nngluTexShadowColor", "nngluTexShadow2Color",
    "nngluTexUser1Param", "nngluTexUser2Param", "nngluTexUser3Param", "nngluTexUser4Param",
    "nngluTexUser5Param", "nngluTexUser6Param", "nngluTexUser7Param", "nngluTexUser8Param",
    "nngltexNormal", "nngltexBase", "nngltexDecal", "nngltexDecal2", "nngltexDecal3",
    "nngltexSpecular", "nngltexShininess", "nngltexDualParaboloid", "nngltexEnvMask",
    "nngltexModulate", "nngltexAdd", "nngltexOpacity",
    "nngltexUser1", "nngltexUser2", "nngltexUser3", "nngltexUser4",
    "nngltexUser5", "nngltexUser6", "nngltexUser7", "nngltexUser8",
    "nngltexShadow", "nngltexShadow2",
    "nngltexUserSampler2D1", "nngltexUserSampler2D2", "nngltexUserSampler3D1", "nngltexUserSampler3D2",
    "nngltexUserSamplerCube1", "nngltexUserSamplerCube2",
    "nngluDualParaboloidMatrix", "nngluUserUniform", "nngluPositionMatrix", "nngluNormalMatrix",
};

NNS_SHADER_CONFIG nngShaderConfig;
const NNS_SHADER_PROFILE nngFixedShaderProfile = {};
// The print profile is the fixed one plus a base map, so the two get distinct names.
const NNS_SHADER_PROFILE nngPrintShaderProfile = [] {
    NNS_SHADER_PROFILE p = {};
    p.bBaseMap = NNE_TRUE;
    return p;
}();
NNS_SHADER_NAME nngFixedShaderName = {0, 0};
NNS_SHADER_NAME nngPrintShaderName = {0, 0};
// Capacity, registered count and built prefix; records below nngBuildShaderCurrentNum are built
// and sorted, and those up to nngShaderCurrentNum wait to be built.
Sint32 nngShaderMaxNum = 0;
Sint32 nngShaderCurrentNum = 0;
Sint32 nngBuildShaderCurrentNum = 0;

namespace {

NNS_SHADER_NAME* nnsShaderNameTable = nullptr;
NNS_SHADER_MANAGER* nnsShaderManager = nullptr;

struct ErrorRecord {
    // GL objects and sources of the last failed build, exposed by the nnGetError getters.
    GLhandleARB vertex, fragment, program;
    const char* vertexSource;
    const char* fragmentSource;
};
ErrorRecord nnsShaderError = {};

// Field widths of the name, in profile order; TexCoord values are stored +3.
constexpr int l_fieldWidth[41] = {1, 1, 1, 2, 2, 2, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                                  1, 1, 1, 2, 1, 1, 1, 1, 1, 1, 3, 3, 3, 3, 3, 3, 3, 3, 6, 8, 3};
// The 41 widths add up to 76 bits, so a name fits in 128 with the high word only partly used.
constexpr int l_texCoordField = 30;

int fieldMin(int i)
{
    // The eight TexCoord words range from -3 to 4 and are stored plus 3 in three bits; every other
    // field starts at 0.
    return i >= l_texCoordField && i < l_texCoordField + 8 ? -3 : 0;
}

// unsigned __int128 is a GCC and Clang extension; it lets the packing shift across both 64-bit
// words.
typedef unsigned __int128 Uint128;

Uint128 wide(const NNS_SHADER_NAME& n)
{
    // low holds bits 0 to 63 and high holds bits 64 to 127; narrow is the inverse.
    return Uint128(n.high) << 64 | n.low;
}

NNS_SHADER_NAME narrow(Uint128 v)
{
    return {Uint64(v), Uint64(v >> 64)};
}

// The profile's 41 words. Copied, not read through a cast pointer: the
// compiler may assume an int read never sees a store to an NNE_BOOL member,
// and an optimised build then named a textured profile as the untextured one.
struct ProfileWords {
    Sint32 v[41];
};
static_assert(sizeof(ProfileWords) == sizeof(NNS_SHADER_PROFILE), "profile words");

ProfileWords fields(const NNS_SHADER_PROFILE* p)
{
    ProfileWords w;
    std::memcpy(w.v, p, sizeof w.v);
    return w;
}

void zeroRecord(NNS_SHADER_MANAGER* r, const NNS_SHADER_NAME& name)
{
    // Everything but the name is cleared, including ShaderType, which marks the record as unbuilt.
    std::memset(r, 0, sizeof(*r));
    r->Name = name;
}

void deletePrograms(NNS_SHADER_MANAGER* r)
{
    // Only the handles matching the type are deleted; afterwards all handles are zero, while
    // ShaderType is kept.
    if (r->ShaderType == NNE_SHADERTYPE_VP_FP) {
        for (GLuint* p : {&r->VertexProgram, &r->FragmentProgram}) {
            if (*p) {
                _glDeleteProgramsARB(1, p);
            }
        }
    } else if (r->ProgramObject) {
        _glDeleteObjectARB(r->ProgramObject);
    }
    r->ProgramObject = 0;
    r->VertexProgram = r->FragmentProgram = 0;
}

}  // namespace

// Configuration and manager.

void nnSetUpShaderConfigBasicGL(NNS_SHADER_CONFIG* config)
{
    std::memset(config, 0, sizeof(*config));
    // Half float is the one default turned on.
    config->bHalfFloat = NNE_TRUE;
}

Uint32 nnCalcShaderManageBufferSizeGL(Sint32 num)
{
    // Name table entries plus manager records, e.g. 10 shaders need 10 * (sizeof name + sizeof
    // record) bytes; zero or a negative count gives 0.
    return num > 0 ? Uint32(num) * Uint32(sizeof(NNS_SHADER_NAME) + sizeof(NNS_SHADER_MANAGER)) : 0;
}

Sint32 nnConfigureShaderGL(const NNS_SHADER_CONFIG* config, void* managebuffer, Sint32 num)
{
    nngShaderConfig = *config;
    nngShaderMaxNum = num > 0 ? num : 0;
    nnsShaderNameTable = static_cast<NNS_SHADER_NAME*>(managebuffer);
    // The manager records start right after nngShaderMaxNum name entries, the layout
    // nnCalcShaderManageBufferSizeGL sizes for.
    nnsShaderManager = reinterpret_cast<NNS_SHADER_MANAGER*>(nnsShaderNameTable + nngShaderMaxNum);
    nngShaderCurrentNum = 0;
    nngBuildShaderCurrentNum = 0;
    // Both counts reset, so earlier registrations are forgotten; the defaults are registered again
    // and the index of the last one is returned.
    return nnRegistDefaultShader();
}

Sint32 nnClearShaderProfilesGL()
{
    // Unbuilt registrations are dropped while built ones stay; then the defaults are registered
    // again, finding any that are already built.
    nngShaderCurrentNum = nngBuildShaderCurrentNum;
    return nnRegistDefaultShader();
}

void nnReleaseShaderGL()
{
    // Programs of built records are deleted and the built count is reset, so every registered
    // record then counts as unbuilt.
    for (Sint32 i = 0; i < nngBuildShaderCurrentNum; ++i) {
        deletePrograms(&nnsShaderManager[i]);
    }
    nngBuildShaderCurrentNum = 0;
}

// Profiles and names.

void nnInitShaderProfileGL(NNS_SHADER_PROFILE* profile)
{
    *profile = nngFixedShaderProfile;
}

Uint32 nnGetTextureMask(NNF_DRAWOBJ flag)
{
    // The high word of the draw flags drops texture kinds: each flag bit clears the kind bit
    // paired with it, e.g. 0x800 clears 0x8, the specular map kind in markKind.
    const Uint32 h = Uint32(flag >> 32);
    Uint32 m = 0xFFFFF;
    const Uint32 drop[][2] = {{0x400, 0x1},    {0x800, 0x8},    {0x1000, 0x200}, {0x2000, 0x400},
                              {0x4000, 0x800}, {0x8000, 0x10},  {0x10000, 0x20}, {0x20000, 0x40}};
    for (const auto& d : drop) {
        if (h & d[0]) {
            m &= ~d[1];
        }
    }
    // Eight user flags from 0x40000 clear the user kinds from 0x1000 in the same order.
    for (Uint32 u = 0; u < 8; ++u) {
        if (h & (0x40000u << u)) {
            m &= ~(0x1000u << u);
        }
    }
    return m;
}

namespace {

bool anyRGB(const NNS_RGBA& c)
{
    return c.r != 0.0f || c.g != 0.0f || c.b != 0.0f;  // a NaN counts as set
}

// Marks the texture of one kind bit in the profile; false for a kind that
// takes no coordinate slot (dual paraboloid) or none at all.
bool markKind(NNS_SHADER_PROFILE* p, Uint32 kind, Uint32 typeWord)
{
    switch (kind) {
    case 0x1:
        // Bit 0x10000000 of the texture's type word selects normal map type 2.
        p->NormalMapType = (typeWord & 0x10000000) ? 2 : 1;
        return true;
    case 0x2:
        p->bBaseMap = NNE_TRUE;
        return true;
    case 0x4:
        p->nDecalMap = 1;
        return true;
    case 0x80:
        p->nDecalMap = 2;
        return true;
    case 0x100:
        p->nDecalMap = 3;
        return true;
    case 0x8:
        p->bSpecularMap = NNE_TRUE;
        return true;
    case 0x200:
        p->bShininessMap = NNE_TRUE;
        return true;
    case 0x800:
        p->bEnvMaskMap = NNE_TRUE;
        return true;
    case 0x10:
        p->bModulateMap = NNE_TRUE;
        return true;
    case 0x20:
        p->bAddMap = NNE_TRUE;
        return true;
    case 0x40:
        p->bOpacityMap = NNE_TRUE;
        return true;
    case 0x400:
        p->bDualParaboloidMap = NNE_TRUE;
        return false;
    default:
        // One of the user kinds 0x1000 to 0x80000; u is its position, e.g. 0x4000 gives u = 2, the
        // third entry of nngShaderProfileUserMap.
        if (kind >= 0x1000 && kind <= 0x80000 && (kind & (kind - 1)) == 0) {
            int u = 0;
            while ((0x1000u << u) != kind) {
                ++u;
            }
            p->*nngShaderProfileUserMap[u] = NNE_TRUE;
            return true;
        }
        return false;  // none, several bits, or masked out
    }
}

// One standard-shader texture; k is the coordinate slot.
void addStdTexture(NNS_SHADER_PROFILE* p, const NNS_MATERIAL_STDSHADER_TEXTURE& t, Uint32 mask, Sint32* k)
{
    // Kinds that are masked out or rejected by markKind take no coordinate slot, so the slots stay
    // packed in texture order.
    if (markKind(p, t.fType & mask, t.fType)) {
        p->TexCoord[(*k)++] = t.TexCoord;
    }
}

void addGLTexture(NNS_SHADER_PROFILE* p, const NNS_MATERIAL_GL_TEXMAP& t, bool first, Uint32 mask, Sint32* k)
{
    Uint32 kind;
    // The texture environment mode decides the kind: MODULATE is the base map on the first texture
    // and a modulate map on later ones.
    switch (t.EnvMode) {
    case 0x0104:  // GL_ADD
        kind = 0x20;
        break;
    case 0x1E01:  // GL_REPLACE
        kind = 0x2;
        break;
    case 0x2100:  // GL_MODULATE
        kind = first ? 0x2 : 0x10;
        break;
    case 0x0BE2:  // GL_BLEND
        kind = 0x10;
        break;
    case 0x2101:  // GL_DECAL
    case 0x8570:  // GL_COMBINE
        kind = 0x4;
        break;
    default:
        return;  // no kind of its own: the texture adds nothing
    }
    if (!markKind(p, kind & mask, 0)) {
        return;
    }
    const Uint32 f = t.fType;
    // The first matching type bit gives the coordinate source; bit 0x1 without the four above
    // gives -1, the value nnGetPrimitive3DShaderName uses for environment coordinates.
    p->TexCoord[(*k)++] = (f & 0x100) ? 0 : (f & 0x200) ? 1 : (f & 0x400) ? 2 : (f & 0x800) ? 3 : (f & 0x1) ? -1 : 0;
}

}  // namespace

Sint32 nnSetupShaderProfile(NNS_SHADER_PROFILE* profile, const NNS_MATERIALPTR* pMat,
                            const NNS_VTXLISTPTR* pVtxListPtr, NNF_DRAWOBJ flag)
{
    NNS_SHADER_PROFILE& p = *profile;
    // Starts from the fixed profile, so only the features set below differ from it.
    p = nngFixedShaderProfile;
    const Uint32 f = Uint32(flag);
    const Uint32 h = Uint32(flag >> 32);
    const NNS_MATERIAL_STDSHADER_DESC* sd = nullptr;
    const NNS_MATERIAL_GL_DESC* gd = nullptr;
    // A standard-shader material takes precedence when both type bits are set; with neither bit,
    // -1 is returned and the profile stays the fixed one.
    if (pMat->fType & 0x2) {
        sd = static_cast<const NNS_MATERIAL_STDSHADER_DESC*>(pMat->pMaterial);
    } else if (pMat->fType & 0x1) {
        gd = static_cast<const NNS_MATERIAL_GL_DESC*>(pMat->pMaterial);
    } else {
        return -1;
    }
    const NNF_MATFLAG matFlag = sd ? sd->fFlag : gd->fFlag;
    // Materials with flag bit 0x2 skip every lighting field, which then keep the fixed profile's
    // values.
    if (!(matFlag & 0x2)) {
        p.bLighting = (f & 0x80) ? NNE_FALSE : NNE_TRUE;
        // Flag 0x400 forces specular off; otherwise 0x400000 forces it on; otherwise the material
        // colour decides, and a standard material also needs a nonzero specular intensity.
        if (f & 0x400) {
            p.bSpecular = NNE_FALSE;
        } else if (f & 0x400000) {
            p.bSpecular = NNE_TRUE;
        } else if (sd) {
            p.bSpecular = sd->pColor && sd->pColor->SpecularIntensity != 0.0f && anyRGB(sd->pColor->Specular)
                              ? NNE_TRUE
                              : NNE_FALSE;
        } else {
            p.bSpecular = gd->pColor && anyRGB(gd->pColor->Specular) ? NNE_TRUE : NNE_FALSE;
        }
        p.bTwoSidedLighting = (matFlag & 0x8) ? NNE_TRUE : NNE_FALSE;
        // Two-bit counts of fragment-lit parallel and point lights, from bits 16 and 18 of the low
        // word, 0 to 3 each.
        p.nFragParallelLight = Sint32((f >> 16) & 3);
        p.nFragPointLight = Sint32((f >> 18) & 3);
    }
    Sint32 t = 0;
    const Sint32 units = nngGLExtensions.max_texture_units;
    if (!(f & 0x800)) {
        const Uint32 mask = nnGetTextureMask(flag);
        const Sint32 nTex = sd ? sd->nTex : gd->nTex;
        const Sint32 n = nTex < units ? nTex : units;
        Sint32 k = 0;
        // t counts texture units, one for each texture looked at even if it adds nothing, while k
        // counts coordinate slots and stops the loop at 8.
        for (Sint32 i = 0; i < n && k < 8; ++i, ++t) {
            if (sd) {
                addStdTexture(&p, sd->pTexDesc[i], mask, &k);
            } else {
                addGLTexture(&p, gd->pTexDesc[i], i == 0, mask, &k);
            }
        }
        // Shadow maps take units left after the textures; two requested with one unit free fall
        // back to one, and both bits set request none.
        switch (f & 0x60000000) {
        case 0x20000000:
            if (t < units) {
                p.nShadowMap = 1;
                t += 1;
            }
            break;
        case 0x40000000:
            if (t + 1 < units) {
                p.nShadowMap = 2;
                t += 2;
            } else if (t < units) {
                p.nShadowMap = 1;
                t += 1;
            }
            break;
        default:
            break;
        }
        // Six user sampler flags from 0x4000000 in the high word, each taking a unit while one is
        // left.
        for (Uint32 s = 0; s < 6; ++s) {
            if ((h & (0x4000000u << s)) && t < units) {
                p.*nngShaderProfileUserSampler[s] = NNE_TRUE;
                t += 1;
            }
        }
    }
    // The user profile is copied only for standard materials with type bit 0x4.
    p.UserProfile = (sd && (pMat->fType & 0x4)) ? sd->UserProfile : 0;
    // Bits 2 to 9 of the high word.
    p.UserProfileDrawobj = (h >> 2) & 0xFF;
    // With high-word bit 0x2 and a GL vertex list holding a matrix-index array, the size of the
    // first such array becomes nVertexMatrixIndex.
    if ((h & 0x2) && pVtxListPtr && (pVtxListPtr->fType & 0x1)) {
        auto* v = static_cast<const NNS_VTXLIST_GL_DESC*>(pVtxListPtr->pVtxList);
        if (v->Type & NND_VTXARRAYTYPE_GL_MTXIDX) {
            for (Sint32 a = 0; a < v->nArray; ++a) {
                if (v->pArray[a].Type & NND_VTXARRAYTYPE_GL_MTXIDX) {
                    p.nVertexMatrixIndex = Uint32(v->pArray[a].Size);
                    break;
                }
            }
        }
    }
    return 0;
}

NNS_SHADER_NAME nnGetShaderNameGL(const NNS_SHADER_PROFILE* profile)
{
    const ProfileWords w = fields(profile);
    const Sint32* v = w.v;
    Uint128 name = 0;
    // Field 40 goes in first and is shifted up by every later field, so field 0 ends in the lowest
    // bits, and nnGetShaderProfileGL peels them off in reverse. The all-zero fixed profile still
    // has a nonzero name, because each TexCoord 0 is stored as 3.
    for (int i = 40; i >= 0; --i) {
        const Uint128 mask = (Uint128(1) << l_fieldWidth[i]) - 1;
        name = (name << l_fieldWidth[i]) | (Uint128(Uint32(v[i] - fieldMin(i))) & mask);
    }
    return narrow(name);
}

void nnGetShaderProfileGL(NNS_SHADER_PROFILE* profile, NNS_SHADER_NAME name)
{
    ProfileWords w;
    Uint128 bits = wide(name);
    for (int i = 0; i < 41; ++i) {
        const Uint128 mask = (Uint128(1) << l_fieldWidth[i]) - 1;
        // The sign is restored by adding the field minimum back, e.g. a stored 2 in a TexCoord
        // field gives -1.
        w.v[i] = Sint32(Uint32(bits & mask)) + fieldMin(i);
        bits >>= l_fieldWidth[i];
    }
    std::memcpy(profile, w.v, sizeof w.v);
}

NNS_SHADER_NAME nnGetPrimitive2DShaderName(NNE_BOOL bTexture)
{
    NNS_SHADER_PROFILE p = nngFixedShaderProfile;
    if (bTexture) {
        p.bBaseMap = NNE_TRUE;
        // Only the base map and its first coordinate slot differ from the fixed profile.
        p.TexCoord[0] = 0;
    }
    return nnGetShaderNameGL(&p);
}

NNS_SHADER_NAME nnGetPrimitive3DShaderName(NNE_BOOL bLighting, NNE_BOOL bTexture, NNE_PRIM_TEXCOORD texcoord)
{
    NNS_SHADER_PROFILE p = nngFixedShaderProfile;
    p.bLighting = bLighting ? NNE_TRUE : NNE_FALSE;
    if (bTexture) {
        p.bBaseMap = NNE_TRUE;
        p.TexCoord[0] = texcoord == NNE_PRIM_TEXCOORD_ENVIRONMENT ? -1 : 0;
    }
    return nnGetShaderNameGL(&p);
}

bool nnShaderNameEqual(const NNS_SHADER_NAME& a, const NNS_SHADER_NAME& b)
{
    return a.low == b.low && a.high == b.high;
}

int nnCompareShaderName(const NNS_SHADER_NAME& a, const NNS_SHADER_NAME& b)
{
    // Storage order: low first, each word least significant byte first.
    for (const auto& w : {std::make_pair(a.low, b.low), std::make_pair(a.high, b.high)}) {
        // Bytes are compared in storage order, not as numbers: a low word of 0x100 sorts before
        // 0x1 because their first bytes are 0x00 and 0x01. Insertion and search both use this
        // order.
        for (int byte = 0; byte < 8; ++byte) {
            unsigned x = unsigned(w.first >> (8 * byte)) & 0xFF;
            unsigned y = unsigned(w.second >> (8 * byte)) & 0xFF;
            if (x != y) {
                return x < y ? -1 : 1;
            }
        }
    }
    return 0;
}

// Registration.

Sint32 nnRegistShaderNameGL(NNS_SHADER_NAME name)
{
    // Registering a known name returns its existing index, so duplicates take no room.
    for (Sint32 i = 0; i < nngShaderCurrentNum; ++i) {
        if (nnShaderNameEqual(nnsShaderManager[i].Name, name)) {
            return i;
        }
    }
    // A full table returns -1 and changes nothing.
    if (nngShaderCurrentNum >= nngShaderMaxNum) {
        return -1;
    }
    zeroRecord(&nnsShaderManager[nngShaderCurrentNum], name);
    return nngShaderCurrentNum++;
}

Sint32 nnRegistShaderProfileGL(const NNS_SHADER_PROFILE* profile)
{
    return nnRegistShaderNameGL(nnGetShaderNameGL(profile));
}

Sint32 nnRegistPrimitive2DShaderGL(NNE_BOOL bTexture)
{
    return nnRegistShaderNameGL(nnGetPrimitive2DShaderName(bTexture));
}

Sint32 nnRegistPrimitive3DShaderGL(NNE_BOOL bLighting, NNE_BOOL bTexture, NNE_PRIM_TEXCOORD texcoord)
{
    return nnRegistShaderNameGL(nnGetPrimitive3DShaderName(bLighting, bTexture, texcoord));
}

Sint32 nnRegistDefaultShader()
{
    nngFixedShaderName = nnGetShaderNameGL(&nngFixedShaderProfile);
    nngPrintShaderName = nnGetShaderNameGL(&nngPrintShaderProfile);
    nnRegistShaderNameGL(nngFixedShaderName);
    nnRegistShaderNameGL(nngPrintShaderName);
    nnRegistPrimitive2DShaderGL(NNE_FALSE);
    nnRegistPrimitive2DShaderGL(NNE_TRUE);
    Sint32 r = 0;
    // Six 3D variants, unlit and lit; the value returned is the index of the last one, lit with
    // environment coordinates.
    for (NNE_BOOL lit : {NNE_FALSE, NNE_TRUE}) {
        nnRegistPrimitive3DShaderGL(lit, NNE_FALSE, NNE_PRIM_TEXCOORD_UV);
        nnRegistPrimitive3DShaderGL(lit, NNE_TRUE, NNE_PRIM_TEXCOORD_UV);
        r = nnRegistPrimitive3DShaderGL(lit, NNE_TRUE, NNE_PRIM_TEXCOORD_ENVIRONMENT);
    }
    return r;
}

Sint32 nnRegistObjectShaderProfilesGL(const NNS_OBJECT* obj, NNF_DRAWOBJ flag)
{
    for (Sint32 s = 0; s < obj->nSubobj; ++s) {
        const NNS_SUBOBJ& so = obj->pSubobjList[s];
        for (Sint32 m = 0; m < so.nMeshset; ++m) {
            const NNS_MESHSET& ms = so.pMeshsetList[m];
            NNS_SHADER_PROFILE p;
            // Stops at the first material of an unknown type or the first registration that finds
            // the table full; names registered before then stay registered.
            if (nnSetupShaderProfile(&p, &obj->pMatPtrList[ms.iMaterial], &obj->pVtxListPtrList[ms.iVtxList],
                                     flag) < 0 ||
                nnRegistShaderProfileGL(&p) < 0) {
                return -1;
            }
        }
    }
    return nngShaderCurrentNum;
}

// Enumeration.

Sint32 nnGetCurrentShaderProfileNumberGL()
{
    return nngShaderCurrentNum;
}

void nnGetShaderProfileOneGL(NNS_SHADER_PROFILE* profile, Sint32 idx)
{
    if (idx >= 0 && idx < nngShaderCurrentNum) {
        nnGetShaderProfileGL(profile, nnsShaderManager[idx].Name);
    }
}

const NNS_SHADER_NAME* nnGetShaderNameListGL()
{
    // Built entries already sit in the table in sorted order; unbuilt names are copied after them
    // in registration order.
    for (Sint32 i = nngBuildShaderCurrentNum; i < nngShaderCurrentNum; ++i) {
        nnsShaderNameTable[i] = nnsShaderManager[i].Name;
    }
    return nnsShaderNameTable;
}

Sint32 nnGetUnbuildShaderProfileNumberGL()
{
    return nngShaderCurrentNum - nngBuildShaderCurrentNum;
}

Sint32 nnGetUnbuildShaderProfileOneGL(NNS_SHADER_PROFILE* profile)
{
    // The first unbuilt record is returned; it leaves this position only when
    // nnRegistCompiledShaderProfileGL moves it into the built part.
    Sint32 n = nngShaderCurrentNum - nngBuildShaderCurrentNum;
    if (n > 0) {
        nnGetShaderProfileGL(profile, nnsShaderManager[nngBuildShaderCurrentNum].Name);
    }
    return n;
}

const NNS_SHADER_MANAGER* nnGetShaderManagerOneGL(Sint32 idx)
{
    return idx >= 0 && idx < nngShaderCurrentNum ? &nnsShaderManager[idx] : nullptr;
}

// Recording and searching.

void nnRegistCompiledShaderProfileGL(const NNS_COMPILED_SHADER* compiledShader, const NNS_SHADER_PROFILE* profile)
{
    const NNS_SHADER_NAME name = nnGetShaderNameGL(profile);
    Sint32 found = -1;
    // Unbuilt records are searched first, then built ones; a name found in neither is registered
    // now.
    for (Sint32 i = nngBuildShaderCurrentNum; i < nngShaderCurrentNum && found < 0; ++i) {
        if (nnShaderNameEqual(nnsShaderManager[i].Name, name)) {
            found = i;
        }
    }
    for (Sint32 i = 0; i < nngBuildShaderCurrentNum && found < 0; ++i) {
        if (nnShaderNameEqual(nnsShaderManager[i].Name, name)) {
            found = i;
        }
    }
    if (found < 0) {
        found = nnRegistShaderNameGL(name);
    }
    // With no room, the new program handles are deleted so they are not left behind.
    if (found < 0) {
        std::fprintf(stderr, "nnRegistCompiledShaderProfileGL: the shader manager is full; the program is dropped\n");
        NNS_SHADER_MANAGER lost = {};
        lost.ShaderType = compiledShader->ShaderType;
        lost.ProgramObject = compiledShader->ProgramObject;
        lost.VertexProgram = compiledShader->VertexProgram;
        lost.FragmentProgram = compiledShader->FragmentProgram;
        deletePrograms(&lost);
        return;
    }
    NNS_SHADER_MANAGER* rec;
    // A record that already has programs keeps its position; only its old programs are replaced.
    if (nnsShaderManager[found].ShaderType != NNE_SHADERTYPE_NONE) {
        rec = &nnsShaderManager[found];
        deletePrograms(rec);
    } else {
        // Into the built part in name order; the first unbuilt record takes
        // the found one's slot so no registration is lost.
        Sint32 built = nngBuildShaderCurrentNum;
        // The first unbuilt record moves into the found slot, which frees slot built for the built
        // part to grow into.
        nnsShaderManager[found] = nnsShaderManager[built];
        Sint32 i = built - 1;
        // Insertion step: names greater than or equal to the new one move up one place in both
        // tables. With built names A, C, D and a new B, D and C shift and B lands at index 1.
        for (; i >= 0 && nnCompareShaderName(nnsShaderNameTable[i], name) >= 0; --i) {
            nnsShaderManager[i + 1] = nnsShaderManager[i];
            nnsShaderNameTable[i + 1] = nnsShaderNameTable[i];
        }
        rec = &nnsShaderManager[i + 1];
        zeroRecord(rec, name);
        nnsShaderNameTable[i + 1] = name;
        nngBuildShaderCurrentNum = built + 1;
    }
    switch (compiledShader->ShaderType) {
    case NNE_SHADERTYPE_VP_FP:
        rec->ShaderType = NNE_SHADERTYPE_VP_FP;
        rec->ProgramObject = 0;
        rec->VertexProgram = compiledShader->VertexProgram;
        rec->FragmentProgram = compiledShader->FragmentProgram;
        break;
    case NNE_SHADERTYPE_GLSL:
        rec->ShaderType = NNE_SHADERTYPE_GLSL;
        rec->ProgramObject = compiledShader->ProgramObject;
        rec->VertexProgram = rec->FragmentProgram = 0;
        for (int u = 0; u < NND_SHADER_UNIFORM_NUM; ++u) {
            // Locations are fetched once per build; a uniform the program does not use gets -1
            // from GL.
            rec->Location[u] = _glGetUniformLocationARB(rec->ProgramObject, nngShaderUniformName[u]);
        }
        break;
    default:
        rec->ShaderType = NNE_SHADERTYPE_NONE;
        break;
    }
}

NNS_SHADER_MANAGER* nnSearchShaderManager(NNS_SHADER_NAME name)
{
    Uint32 lo = 0;
    Uint32 hi = Uint32(nngBuildShaderCurrentNum);
    // Binary search over the built prefix, narrowing to the last entry not greater than name; e.g.
    // with four names, searching for the third moves lo to 2, then hi to 3, and stops on index 2.
    while (lo + 1 < hi) {
        Uint32 mid = (lo + hi) / 2;
        if (nnCompareShaderName(nnsShaderNameTable[mid], name) > 0) {
            hi = mid;
        } else {
            lo = mid;
        }
    }
    return nnShaderNameEqual(nnsShaderNameTable[lo], name) ? &nnsShaderManager[lo] : nullptr;
}

// Header.

namespace {

class HeaderWriter {
public:
    HeaderWriter(char* at, bool cgc) : m_at(at), m_cgc(cgc)
    {
        if (m_cgc) {
            // Command-line mode opens with a define of its own; after that every value becomes a
            // -D option, separated by spaces.
            m_at += std::sprintf(m_at, "%s%s ", "-D", "NNGLD_PRECOMPILE_BY_CGC");
        }
    }
    void sw(const char* prefix, const char* name, Sint32 v)
    {
        // sw and num differ only in define mode: the space flag in % d writes ( 2) for
        // non-negative values and (-1) for negative ones.
        m_at += m_cgc ? std::sprintf(m_at, "%s%s%s=%d ", "-D", prefix, name, int(v))
                      : std::sprintf(m_at, "%s %s%s (%d)\n", "#define", prefix, name, int(v));
    }
    void num(const char* prefix, const char* name, Sint32 v)
    {
        m_at += m_cgc ? std::sprintf(m_at, "%s%s%s=%d ", "-D", prefix, name, int(v))
                      : std::sprintf(m_at, "%s %s%s (% d)\n", "#define", prefix, name, int(v));
    }
    char* at() const { return m_at; }

private:
    char* m_at;
    bool m_cgc;
};

const char* const P = "NNGLD_PROF_";
const char* const O = "NNGLD_OPT_";

}  // namespace

char* nnMakeShaderHeader(char* pHeader, const NNS_SHADER_PROFILE* profile, NNE_BOOL cgcComandMode)
{
    const NNS_SHADER_CONFIG& c = nngShaderConfig;
    const NNS_SHADER_PROFILE& p = *profile;
    HeaderWriter w(pHeader, cgcComandMode != NNE_FALSE);
    w.sw(P, "NORMALIZE_VTX_NORMAL", c.bNormalizeVertexNormal);
    w.sw(P, "RESCALE_NORMAL", c.bRescaleVertexNormal);
    w.sw(P, "VTX_SPECULAR", c.bVertexSpecular);
    w.num(P, "MAX_PARALLEL_LIGHT", c.nMaxParallelLight);
    w.num(P, "MAX_POINT_LIGHT", c.nMaxPointLight);
    w.num(P, "MAX_SPOT_LIGHT", c.nMaxSpotLight);
    w.sw(P, "LIGHT_AMBIENT", c.bLightAmbient);
    w.num(P, "POINTLIGHT_DISTATTEN", c.PointLightDistAtten);
    w.num(P, "SPOTLIGHT_DISTATTEN", c.SpotLightDistAtten);
    w.sw(P, "CALC_VTX_BINORMAL", c.bCalcBinormal);
    w.num(P, "FOG_MODEL", c.FogModel);
    w.sw(P, "DISTANCE_FOG", c.bDistanceFog);
    w.sw(P, "FRAG_FOG", c.bFragmentFog);
    w.sw(P, "MAX_USER_UNIFORM", Sint32(c.nUserUniform));
    w.sw(P, "HALF_FLOAT", c.bHalfFloat);
    w.sw(P, "NO_SCALE_ENVELOPE", c.bNoScaleEnvelope);
    w.sw(O, "LIGHTING", p.bLighting);
    w.sw(O, "SPECULAR", p.bSpecular);
    w.sw(O, "TWOSIDED_LIGHTING", p.bTwoSidedLighting);
    w.sw(O, "TANGENT_SPACE", p.NormalMapType != 0);
    w.sw(O, "FRAG_LIGHTING", p.nFragParallelLight > 0 || p.nFragPointLight > 0);
    w.num(O, "NUM_FRAG_PARALLEL_LIGHT", p.nFragParallelLight);
    w.num(O, "NUM_FRAG_POINT_LIGHT", p.nFragPointLight);

    // Present textures take unit u and coordinate slot k in table order.
    Sint32 u = 0, k = 0;
    // Slots past the eighth read 0.
    auto source = [&] { return k < 8 ? p.TexCoord[k] : 0; };
    // A present texture takes the next unit and the next coordinate slot; an absent one is written
    // as unit -1 and source 0 and takes neither.
    auto textured = [&](bool present, const char* tex, const char* coord) {
        if (present) {
            w.num(O, tex, u++);
            w.num(O, coord, source());
            ++k;
        } else {
            w.num(O, tex, -1);
            w.num(O, coord, 0);
        }
    };
    // The normal map comes first, so when present it is always unit 0 and slot 0.
    if (p.NormalMapType != 0) {
        w.num(O, "TEX_NORMAL", u++);
        w.num(O, "NORMALMAP_AXLY", p.NormalMapType == 2 ? 1 : 0);
        w.num(O, "TEXCOORD_NORMAL", source());
        ++k;
    } else {
        w.num(O, "TEX_NORMAL", -1);
        w.num(O, "NORMALMAP_AXLY", 0);
        w.num(O, "TEXCOORD_NORMAL", 0);
    }
    textured(p.bBaseMap != 0, "TEX_BASE", "TEXCOORD_BASE");
    if (p.nDecalMap <= 3) {
        textured(p.nDecalMap >= 1, "TEX_DECAL", "TEXCOORD_DECAL");
        textured(p.nDecalMap >= 2, "TEX_DECAL2", "TEXCOORD_DECAL2");
        textured(p.nDecalMap >= 3, "TEX_DECAL3", "TEXCOORD_DECAL3");
    }
    textured(p.bSpecularMap != 0, "TEX_SPECULAR", "TEXCOORD_SPECULAR");
    textured(p.bShininessMap != 0, "TEX_SHININESS", "TEXCOORD_SHININESS");
    // The dual paraboloid map takes a unit but no coordinate slot, matching markKind, which gives
    // it no TexCoord entry.
    w.num(O, "TEX_DUALPARABOLOID", p.bDualParaboloidMap ? u++ : -1);
    textured(p.bEnvMaskMap != 0, "TEX_ENVMASK", "TEXCOORD_ENVMASK");
    textured(p.bModulateMap != 0, "TEX_MODULATE", "TEXCOORD_MODULATE");
    textured(p.bAddMap != 0, "TEX_ADD", "TEXCOORD_ADD");
    textured(p.bOpacityMap != 0, "TEX_OPACITY", "TEXCOORD_OPACITY");
    for (int i = 0; i < 8; ++i) {
        char tex[16], coord[24];
        std::snprintf(tex, sizeof(tex), "TEX_USER%d", i + 1);
        std::snprintf(coord, sizeof(coord), "TEXCOORD_USER%d", i + 1);
        textured(p.*nngShaderProfileUserMap[i] != 0, tex, coord);
    }
    // Shadow maps and the six samplers take units only, no coordinates.
    if (p.nShadowMap != 3) {
        w.num(O, "TEX_SHADOW", p.nShadowMap >= 1 ? u++ : -1);
        w.num(O, "TEX_SHADOW2", p.nShadowMap >= 2 ? u++ : -1);
    }
    const char* const samplers[6] = {"TEX_SAMPLER2D1", "TEX_SAMPLER2D2",   "TEX_SAMPLER3D1",
                                     "TEX_SAMPLER3D2", "TEX_SAMPLERCUBE1", "TEX_SAMPLERCUBE2"};
    for (int i = 0; i < 6; ++i) {
        w.num(O, samplers[i], p.*nngShaderProfileUserSampler[i] ? u++ : -1);
    }
    // The user profile defines carry no prefix.
    w.num("", "NNGLD_USER_PROFILE", Sint32(p.UserProfile));
    w.num("", "NNGLD_USER_PROFILE_DRAWOBJ", Sint32(p.UserProfileDrawobj));
    w.num(O, "VERTEX_BLEND", Sint32(p.nVertexMatrixIndex));
    if (cgcComandMode) {
        *w.at() = '\0';
    }
    // Returns the end of the text so callers can append to it, as cgcCommand does.
    return w.at();
}

void nnMakeStdShaderHeaderGL(char* pHeaderBuffer, const NNS_SHADER_PROFILE* profile)
{
    // Written aside first: configuration values of many digits could run
    // past the 2800 bytes, and the area is never overrun.
    char text[4096];
    size_t len = size_t(nnMakeShaderHeader(text, profile, NNE_FALSE) - text);
    if (len > NND_SHADER_HEADER_SIZE - 1) {
        len = NND_SHADER_HEADER_SIZE - 1;
    }
    std::memcpy(pHeaderBuffer, text, len);
    // The header is always exactly NND_SHADER_HEADER_SIZE bytes, padded with spaces and ending in
    // a newline with no terminator, so shader text can follow it directly.
    std::memset(pHeaderBuffer + len, ' ', NND_SHADER_HEADER_SIZE - 1 - len);
    pHeaderBuffer[NND_SHADER_HEADER_SIZE - 1] = '\n';
}

// Building.

Uint32 nnCalcBuildShaderWorkBufferSizeGL(Uint32 vtxshadersize, Uint32 fragshadersize)
{
    // Layout: header, vertex text, terminator, header, fragment text, terminator; e.g. texts of
    // 1000 and 500 bytes need 1502 bytes plus two headers.
    return vtxshadersize + fragshadersize + 2 * NND_SHADER_HEADER_SIZE + 2;
}

void nnBindVertexAttributeGL(GLhandleARB program)
{
    // Bindings take effect at the next link, so they must precede _glLinkProgramARB; the indices
    // match the arrays nnFlushPrint disables.
    _glBindAttribLocationARB(program, 6, "nnglaTangent");
    _glBindAttribLocationARB(program, 7, "nnglaBinormal");
    _glBindAttribLocationARB(program, 5, "nnglaMtxIdx");
    _glBindAttribLocationARB(program, 1, "nnglaWeight");
}

namespace {

GLhandleARB compileOne(GLenum type, const char* text)
{
    GLhandleARB s = _glCreateShaderObjectARB(type);
    _glShaderSourceARB(s, 1, &text, nullptr);
    _glCompileShaderARB(s);
    return s;
}

GLint status(GLhandleARB object, GLenum which)
{
    GLint v = 0;
    _glGetObjectParameterivARB(object, which, &v);
    return v;
}

}  // namespace

Sint32 nnBuildShaderGL(void* workbuffer, const char* vertexshader, Uint32 vtxshadersize, const char* fragmentshader,
                       Uint32 fragshadersize)
{
    // An empty text may come without a buffer, which memcpy must not see.
    char* vtx = static_cast<char*>(workbuffer);
    if (vtxshadersize > 0) {
        // The caller's texts are copied once, each after a header-sized gap; only the headers
        // change per profile.
        std::memcpy(vtx + NND_SHADER_HEADER_SIZE, vertexshader, vtxshadersize);
    }
    vtx[NND_SHADER_HEADER_SIZE + vtxshadersize] = '\0';
    char* frag = vtx + NND_SHADER_HEADER_SIZE + vtxshadersize + 1;
    if (fragshadersize > 0) {
        std::memcpy(frag + NND_SHADER_HEADER_SIZE, fragmentshader, fragshadersize);
    }
    frag[NND_SHADER_HEADER_SIZE + fragshadersize] = '\0';
    // The sources point into the work buffer and stay readable through the getters until a build
    // completes.
    nnsShaderError = {0, 0, 0, vtx, frag};

    NNS_SHADER_PROFILE profile;
    // Each successful build moves the first unbuilt record into the built part, so the loop ends
    // when none is left; a failed profile stays first.
    while (nnGetUnbuildShaderProfileOneGL(&profile) > 0) {
        nnMakeStdShaderHeaderGL(vtx, &profile);
        // Both stages get the same header, so vertex and fragment code see the same options.
        std::memcpy(frag, vtx, NND_SHADER_HEADER_SIZE);
        GLhandleARB program = _glCreateProgramObjectARB();
        GLhandleARB vs = compileOne(GL_VERTEX_SHADER_ARB, vtx);
        if (!status(vs, GL_OBJECT_COMPILE_STATUS_ARB)) {
            _glDeleteObjectARB(program);
            nnsShaderError.vertex = vs;
            return -1;
        }
        _glAttachObjectARB(program, vs);
        // Under GL object rules a deleted shader stays alive while attached, so the program alone
        // keeps it.
        _glDeleteObjectARB(vs);
        GLhandleARB fs = compileOne(GL_FRAGMENT_SHADER_ARB, frag);
        if (!status(fs, GL_OBJECT_COMPILE_STATUS_ARB)) {
            _glDeleteObjectARB(program);
            nnsShaderError.fragment = fs;
            return -2;
        }
        _glAttachObjectARB(program, fs);
        _glDeleteObjectARB(fs);
        nnBindVertexAttributeGL(program);
        _glLinkProgramARB(program);
        // Return codes are -1 for vertex compile, -2 for fragment compile and -3 for link; on link
        // failure the program object is left undeleted and exposed through
        // nnGetErrorShaderProgramObjectGL.
        if (!status(program, GL_OBJECT_LINK_STATUS_ARB)) {
            nnsShaderError.vertex = vs;
            nnsShaderError.fragment = fs;
            nnsShaderError.program = program;
            return -3;
        }
        const NNS_COMPILED_SHADER compiled = {NNE_SHADERTYPE_GLSL, program, 0, 0};
        // Recording moves the profile's record into the sorted built part.
        nnRegistCompiledShaderProfileGL(&compiled, &profile);
    }
    nnsShaderError.vertexSource = nnsShaderError.fragmentSource = nullptr;
    return 0;
}

GLhandleARB nnGetErrorVertexShaderObjectGL()
{
    return nnsShaderError.vertex;
}

GLhandleARB nnGetErrorFragmentShaderObjectGL()
{
    return nnsShaderError.fragment;
}

GLhandleARB nnGetErrorShaderProgramObjectGL()
{
    return nnsShaderError.program;
}

const char* nnGetErrorVertexShaderSourceGL()
{
    return nnsShaderError.vertexSource;
}

const char* nnGetErrorFragmentShaderSourceGL()
{
    return nnsShaderError.fragmentSource;
}

// Cg command lines.

namespace {

Sint32 cgcCommand(char* buf, const NNS_SHADER_PROFILE* profile, const char* outfname, const char* srcfname,
                  const char* includePath, const char* cgcPath, const char* target)
{
    // Command shape: compiler, GLSL output, target profile, output file, the header as -D options,
    // an optional -I path, then the source file.
    char* at = buf + std::sprintf(buf, "%s -oglsl -profile %s -o %s ", cgcPath, target, outfname);
    at = nnMakeShaderHeader(at, profile, NNE_TRUE);
    if (includePath && *includePath) {
        at += std::sprintf(at, "-I%s ", includePath);
    }
    return std::sprintf(at, "%s", srcfname);
}

}  // namespace

Sint32 nnMakeCompileVertexShaderCommandForCgcWithPathGL(char* pCommandBuffer, const NNS_SHADER_PROFILE* profile,
                                                        const char* outfname, const char* srcfname,
                                                        const char* includePath, const char* cgcPath)
{
    return cgcCommand(pCommandBuffer, profile, outfname, srcfname, includePath, cgcPath, "vp40");
}

Sint32 nnMakeCompileFragmentShaderCommandForCgcWithPathGL(char* pCommandBuffer, const NNS_SHADER_PROFILE* profile,
                                                          const char* outfname, const char* srcfname,
                                                          const char* includePath, const char* cgcPath)
{
    return cgcCommand(pCommandBuffer, profile, outfname, srcfname, includePath, cgcPath, "fp40");
}

Sint32 nnMakeCompileVertexShaderCommandForCgcGL(char* pCommandBuffer, const NNS_SHADER_PROFILE* profile,
                                                const char* outfname, const char* srcfname, const char* includePath)
{
    return cgcCommand(pCommandBuffer, profile, outfname, srcfname, includePath, "cgc", "vp40");
}

Sint32 nnMakeCompileFragmentShaderCommandForCgcGL(char* pCommandBuffer, const NNS_SHADER_PROFILE* profile,
                                                  const char* outfname, const char* srcfname,
                                                  const char* includePath)
{
    return cgcCommand(pCommandBuffer, profile, outfname, srcfname, includePath, "cgc", "fp40");
}
