#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "kernel/tallowmir/glprocs_link.h"
#include "nn/nnstdshader.h"
#include "nn/nnsystem.h"
#include "support/gl_window.h"
#include "support/shader_profile.h"

namespace {

// A manager of `num` records over a buffer of exactly the measured size.
struct Manager {
    // The buffer holds nnCalcShaderManageBufferSizeGL(num) bytes rounded up to whole 8-byte words
    // plus one spare word: 100 bytes gives 13 words, or 104 bytes. With no config given, the basic
    // configuration is used.
    explicit Manager(Sint32 num, const NNS_SHADER_CONFIG* config = nullptr)
        : buf(nnCalcShaderManageBufferSizeGL(num) / 8 + 1)
    {
        NNS_SHADER_CONFIG basic;
        nnSetUpShaderConfigBasicGL(&basic);
        last = nnConfigureShaderGL(config ? config : &basic, buf.data(), num);
    }
    // Storage handed to nnConfigureShaderGL; it is sized from the same num that is passed there.
    std::vector<Uint64> buf;
    // Result of nnConfigureShaderGL: 5 for a fresh manager of 16 (the index of the last of six
    // default records), or -1 when num is too small, as with 3.
    Sint32 last;
};

// Decodes a name back into a full profile; the round-trip tests compare it byte for byte with the
// profile the name came from.
NNS_SHADER_PROFILE profileOf(const NNS_SHADER_NAME& n)
{
    NNS_SHADER_PROFILE p;
    nnGetShaderProfileGL(&p, n);
    return p;
}

// A standard-shader material with the given textures (kind, coordinate source).
struct StdMaterial {
    // Each (kind, source) pair becomes one texture entry with Blend 1. desc points into color and
    // texs, and ptr points at desc, so a copied StdMaterial would still point into the original's
    // members.
    StdMaterial(std::initializer_list<std::pair<Uint32, Sint32>> textures, Uint32 flag = 0)
    {
        color.Specular = {0, 0, 0, 1};
        desc.fFlag = flag;
        desc.pColor = &color;
        for (const auto& t : textures) {
            NNS_MATERIAL_STDSHADER_TEXTURE tex = {};
            tex.fType = t.first;
            tex.TexCoord = t.second;
            tex.Blend = 1;
            texs.push_back(tex);
        }
        // The count and data pointer are read only after the loop, when texs no longer grows and
        // reallocates.
        desc.nTex = Sint32(texs.size());
        desc.pTexDesc = texs.data();
        ptr.fType = 0x2;
        ptr.pMaterial = &desc;
    }
    // Derives a profile with the given draw flags; every material built here is expected to derive
    // with result 0.
    NNS_SHADER_PROFILE derive(NNF_DRAWOBJ flag = 0)
    {
        NNS_SHADER_PROFILE p;
        EXPECT_EQ(nnSetupShaderProfile(&p, &ptr, nullptr, flag), 0);
        return p;
    }
    NNS_MATERIAL_STDSHADER_COLOR color = {};
    NNS_MATERIAL_STDSHADER_DESC desc = {};
    std::vector<NNS_MATERIAL_STDSHADER_TEXTURE> texs;
    NNS_MATERIALPTR ptr;
};

// The writer fills exactly NND_SHADER_HEADER_SIZE bytes; the header test checks that this is 2800,
// ending in a newline and padded with spaces.
std::string header(const NNS_SHADER_PROFILE& p)
{
    std::string h(NND_SHADER_HEADER_SIZE, '\0');
    nnMakeStdShaderHeaderGL(&h[0], &p);
    return h;
}

// The match takes in the leading "#define " and the trailing newline, so "NNGLD_OPT_TEX_BASE ( 1)"
// cannot match a longer line that merely begins with the same text.
bool hasLine(const std::string& h, const std::string& line)
{
    return h.find("#define " + line + "\n") != std::string::npos;
}

}  // namespace

TEST(NnShaderProfile, FreshManagerHoldsTheSixDefaults)
{
    Manager m(16);
    // Six default records take indices 0 to 5, and none of them is built yet.
    EXPECT_EQ(m.last, 5);
    EXPECT_EQ(nnGetCurrentShaderProfileNumberGL(), 6);
    EXPECT_EQ(nnGetUnbuildShaderProfileNumberGL(), 6);
    EXPECT_TRUE(nnShaderNameEqual(nngFixedShaderName, NNS_SHADER_NAME{Uint64(0x6DB6DB) << 35, 0}))
        << "eight zero coordinate sources stored as 3";
    NNS_SHADER_PROFILE first;
    // The call returns the number of unbuilt records and copies out the first, which byte-compares
    // equal to the fixed profile.
    EXPECT_EQ(nnGetUnbuildShaderProfileOneGL(&first), 6);
    EXPECT_EQ(std::memcmp(&first, &nngFixedShaderProfile, sizeof(first)), 0);
    NNS_SHADER_PROFILE env = profileOf(nnGetPrimitive3DShaderName(NNE_TRUE, NNE_TRUE, NNE_PRIM_TEXCOORD_ENVIRONMENT));
    EXPECT_EQ(env.bLighting, NNE_TRUE);
    EXPECT_EQ(env.TexCoord[0], -1);
    // This profile is already among the defaults, so registering it returns its existing index 5
    // instead of adding a seventh record.
    EXPECT_EQ(nnRegistShaderProfileGL(&env), 5);

    // Again the same index; into a full manager -1 and nothing changes.
    Manager small(7);
    // In the seven-record manager, the first distinct profile takes index 6 and fills it.
    NNS_SHADER_PROFILE p = nngFixedShaderProfile;
    p.nShadowMap = 1;
    EXPECT_EQ(nnRegistShaderProfileGL(&p), 6);
    // A duplicate is found by its name and returns its existing index, not -1.
    EXPECT_EQ(nnRegistShaderProfileGL(&p), 6);
    p.nShadowMap = 2;
    // A second new profile has no room, so it is refused and the count stays 7.
    EXPECT_EQ(nnRegistShaderProfileGL(&p), -1);
    EXPECT_EQ(nnGetCurrentShaderProfileNumberGL(), 7);
    // Three records cannot even hold the six defaults, so configuration itself fails.
    Manager tooSmall(3);
    EXPECT_EQ(tooSmall.last, -1);
}

// Each primitive program's name carries the lighting and base map asked for:
// a textured quad must not be drawn with the untextured program (an
// optimised build once lost the flags set just before the name was made).
TEST(NnShaderProfile, PrimitiveNamesCarryTheirLightingAndBaseMap)
{
    // A primitive program's name, and the lighting flag, base-map flag and first coordinate source
    // that its decoded profile must carry; -1 is the environment coordinate source.
    struct Case {
        NNS_SHADER_NAME name;
        NNE_BOOL lit, base;
        Sint32 coord;
    };
    const Case cases[] = {
        {nnGetPrimitive2DShaderName(NNE_FALSE), NNE_FALSE, NNE_FALSE, 0},
        {nnGetPrimitive2DShaderName(NNE_TRUE), NNE_FALSE, NNE_TRUE, 0},
        {nnGetPrimitive3DShaderName(NNE_FALSE, NNE_TRUE, NNE_PRIM_TEXCOORD_UV), NNE_FALSE, NNE_TRUE, 0},
        {nnGetPrimitive3DShaderName(NNE_TRUE, NNE_FALSE, NNE_PRIM_TEXCOORD_UV), NNE_TRUE, NNE_FALSE, 0},
        {nnGetPrimitive3DShaderName(NNE_TRUE, NNE_TRUE, NNE_PRIM_TEXCOORD_UV), NNE_TRUE, NNE_TRUE, 0},
        {nnGetPrimitive3DShaderName(NNE_FALSE, NNE_TRUE, NNE_PRIM_TEXCOORD_ENVIRONMENT), NNE_FALSE, NNE_TRUE, -1},
    };
    for (const Case& c : cases) {
        const NNS_SHADER_PROFILE p = profileOf(c.name);
        // &c - cases prints the failing row's index.
        EXPECT_EQ(p.bLighting, c.lit) << &c - cases;
        EXPECT_EQ(p.bBaseMap, c.base) << &c - cases;
        EXPECT_EQ(p.TexCoord[0], c.coord) << &c - cases;
    }
    // The fixed program's name is the one of no lighting and no texture.
    EXPECT_TRUE(nnShaderNameEqual(nnGetPrimitive3DShaderName(NNE_FALSE, NNE_FALSE, NNE_PRIM_TEXCOORD_UV),
                                  nnGetShaderNameGL(&nngFixedShaderProfile)));
}

TEST(NnShaderProfile, NamesRoundTripOverEveryFieldsRange)
{
    // Bit widths of the 41 profile fields in name order; they add up to the 76 bits that the
    // assertion in the random loop below checks.
    const int width[41] = {1, 1, 1, 2, 2, 2, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                           1, 1, 2, 1, 1, 1, 1, 1, 1, 3, 3, 3, 3, 3, 3, 3, 3, 6, 8, 3};
    for (int f = 0; f < 41; ++f) {
        // Fields 30 to 37 are the eight coordinate sources and start at -3, so a 3-bit one spans
        // -3 to 4; every other field spans 0 up to 2^width - 1.
        const int lo = (f >= 30 && f < 38) ? -3 : 0;
        for (int v = lo; v < lo + (1 << width[f]); ++v) {
            // Each trial starts from the fixed profile, so only field f differs from it and a
            // failure names the one field that does not survive.
            NNS_SHADER_PROFILE p = nngFixedShaderProfile;
            testsupport::setProfileField(p, f, v);
            NNS_SHADER_PROFILE back = profileOf(nnGetShaderNameGL(&p));
            ASSERT_EQ(std::memcmp(&p, &back, sizeof(p)), 0) << "field " << f << " value " << v;
        }
    }
    std::mt19937 rng(15);
    for (int i = 0; i < 500; ++i) {
        // All 41 fields are written below, so p takes its contents from setProfileField alone.
        NNS_SHADER_PROFILE p;
        int bit = 0;
        for (int f = 0; f < 41; ++f) {
            const int lo = (f >= 30 && f < 38) ? -3 : 0;
            testsupport::setProfileField(p, f, lo + int(rng() % (1u << width[f])));
            bit += width[f];
        }
        ASSERT_EQ(bit, 76);
        NNS_SHADER_NAME n = nnGetShaderNameGL(&p);
        // 76 bits fill the 64 of low and 12 of high, so high shifted right by 12 must be zero.
        EXPECT_EQ(n.high >> 12, 0u) << "bits 76 to 127 stay 0";
        NNS_SHADER_PROFILE back = profileOf(n);
        ASSERT_EQ(std::memcmp(&p, &back, sizeof(p)), 0);
    }
    // The fixed profile's low word, which the first test also checks through nngFixedShaderName.
    const Uint64 zeroCoords = Uint64(0x6DB6DB) << 35;
    NNS_SHADER_PROFILE uv = nngFixedShaderProfile;
    uv.UserProfile = 0x3F;
    uv.UserProfileDrawobj = 1;
    NNS_SHADER_NAME n = nnGetShaderNameGL(&uv);
    // UserProfile 0x3F has six bits: five land at bits 59 to 63 of low, and the sixth is bit 0 of
    // high. UserProfileDrawobj 1 sets bit 1 of high, so high reads 3.
    EXPECT_EQ(n.low, zeroCoords | Uint64(0x1F) << 59) << "UserProfile crosses from low into high";
    EXPECT_EQ(n.high, 0x1u | 0x2u);
    uv = nngFixedShaderProfile;
    uv.TexCoord[0] = -3;
    // Source -3 turns bits 35 to 37 to zero where source 0 had them set, so each stored source is
    // the value plus 3.
    EXPECT_EQ(nnGetShaderNameGL(&uv).low, zeroCoords & ~(Uint64(7) << 35));
}

TEST(NnShaderProfile, DerivationFollowsMaterialsAndFlags)
{
    // A global unit limit that derivation reads; 16 keeps it from cutting anything until the
    // shadow-map block lowers it and then puts it back.
    nngGLExtensions.max_texture_units = 16;
    {
        // A normal map, then a base map on coordinate set 1.
        StdMaterial m({{0x1, 0}, {0x2, 1}});
        // Header slots follow texture order: the normal map takes slot 0 and the base map slot 1.
        // The normal map alone turns on lighting and tangent space.
        NNS_SHADER_PROFILE p = m.derive();
        EXPECT_EQ(p.bLighting, NNE_TRUE);
        EXPECT_EQ(p.NormalMapType, 1);
        EXPECT_EQ(p.TexCoord[1], 1);
        std::string h = header(p);
        EXPECT_TRUE(hasLine(h, "NNGLD_OPT_TEX_NORMAL ( 0)"));
        EXPECT_TRUE(hasLine(h, "NNGLD_OPT_TEXCOORD_NORMAL ( 0)"));
        EXPECT_TRUE(hasLine(h, "NNGLD_OPT_TEX_BASE ( 1)"));
        EXPECT_TRUE(hasLine(h, "NNGLD_OPT_TEXCOORD_BASE ( 1)"));
        EXPECT_TRUE(hasLine(h, "NNGLD_OPT_TANGENT_SPACE (1)"));
    }
    {
        // Shininess, dual paraboloid, environment mask.
        StdMaterial m({{0x200, 2}, {0x400, 3}, {0x800, 1}});
        // The dual paraboloid map takes texture slot 1 but no coordinate entry, so the mask's
        // source 1 goes into TexCoord[1] right after the shininess map's source 2.
        NNS_SHADER_PROFILE p = m.derive();
        EXPECT_EQ(p.TexCoord[0], 2);
        EXPECT_EQ(p.TexCoord[1], 1);
        std::string h = header(p);
        EXPECT_TRUE(hasLine(h, "NNGLD_OPT_TEX_SHININESS ( 0)"));
        EXPECT_TRUE(hasLine(h, "NNGLD_OPT_TEX_DUALPARABOLOID ( 1)"));
        EXPECT_TRUE(hasLine(h, "NNGLD_OPT_TEX_ENVMASK ( 2)"));
        EXPECT_TRUE(hasLine(h, "NNGLD_OPT_TEXCOORD_ENVMASK ( 1)"));
    }
    {
        // F 0x800: no textures, shadow maps or user samplers.
        StdMaterial m({{0x2, 0}, {0x4, 0}});
        // Flags in both the low and high words of the draw flag are set at once; the base and
        // decal maps that the material lists are dropped.
        NNS_SHADER_PROFILE p = m.derive(0x800 | 0x20000000 | (NNF_DRAWOBJ(0x4000000) << 32));
        EXPECT_EQ(p.bBaseMap, NNE_FALSE);
        EXPECT_EQ(p.nDecalMap, 0);
        EXPECT_EQ(p.nShadowMap, 0);
        EXPECT_EQ(p.bUserSampler2D1, NNE_FALSE);
    }
    {
        // Two shadow maps asked for with one unit left: one.
        nngGLExtensions.max_texture_units = 2;
        StdMaterial m({{0x2, 0}});
        // The base map uses one of the two units, so only one of the two requested shadow maps
        // fits; with three units both do.
        EXPECT_EQ(m.derive(0x40000000).nShadowMap, 1);
        nngGLExtensions.max_texture_units = 3;
        EXPECT_EQ(m.derive(0x40000000).nShadowMap, 2);
        nngGLExtensions.max_texture_units = 16;
    }
    {
        // A ninth texture with coordinates does not reach the profile.
        StdMaterial m({{0x1000, 0}, {0x2000, 1}, {0x4000, 2}, {0x8000, 3}, {0x10000, 0}, {0x20000, 1},
                       {0x40000, 2}, {0x80000, 3}, {0x2, 1}});
        // The eight user maps take all eight coordinate entries in order, so the base map listed
        // ninth is dropped and TexCoord[7] holds the eighth map's source 3.
        NNS_SHADER_PROFILE p = m.derive();
        EXPECT_EQ(p.bUser8Map, NNE_TRUE);
        EXPECT_EQ(p.bBaseMap, NNE_FALSE);
        EXPECT_EQ(p.TexCoord[7], 3);
    }
    {
        // Masked kinds are skipped; specular comes from the colour block.
        StdMaterial m({{0x1, 0}, {0x8, 0}});
        m.color.SpecularIntensity = 1;
        m.color.Specular = {0.5f, 0, 0, 1};
        // The high-word flag masks the normal map, so the specular map becomes the first texture
        // with coordinate entry 0. bSpecular comes from the colour block's nonzero intensity and
        // red.
        NNS_SHADER_PROFILE p = m.derive(NNF_DRAWOBJ(0x400) << 32);
        EXPECT_EQ(p.NormalMapType, 0);
        EXPECT_EQ(p.bSpecularMap, NNE_TRUE);
        EXPECT_EQ(p.TexCoord[0], 0);
        EXPECT_EQ(p.bSpecular, NNE_TRUE);
        // Low-word flag 0x400 turns specular off and 0x80 turns lighting off for the same
        // material; material flag 0x2 makes it unlit on its own.
        EXPECT_EQ(m.derive(0x400).bSpecular, NNE_FALSE);
        EXPECT_EQ(m.derive(0x80).bLighting, NNE_FALSE);
        StdMaterial unlit({}, 0x2);
        EXPECT_EQ(unlit.derive().bLighting, NNE_FALSE);
    }
    {
        // Materials that differ only in colour values share a name.
        StdMaterial a({{0x2, 0}}), b({{0x2, 0}});
        a.color.Diffuse = {1, 0, 0, 1};
        b.color.Diffuse = {0, 0, 1, 0.5f};
        NNS_SHADER_PROFILE pa = a.derive(), pb = b.derive();
        // Colour values do not enter the profile, so both materials share one program.
        EXPECT_TRUE(nnShaderNameEqual(nnGetShaderNameGL(&pa), nnGetShaderNameGL(&pb)));
    }
    NNS_MATERIALPTR none = {0x8, nullptr};
    NNS_SHADER_PROFILE p;
    // A material pointer of type 0x8 with no material is refused with -1.
    EXPECT_EQ(nnSetupShaderProfile(&p, &none, nullptr, 0), -1);
}

TEST(NnShaderProfile, HeaderIsExactlyTheAreaAndReadsAsWritten)
{
    NNS_SHADER_CONFIG c;
    nnSetUpShaderConfigBasicGL(&c);
    // The header's PROF lines come from the configuration of the manager in force, here the basic
    // one.
    Manager m(8, &c);
    std::string fixed = header(nngFixedShaderProfile);
    ASSERT_EQ(fixed.size(), 2800u);
    EXPECT_EQ(fixed.back(), '\n');
    const char* const golden =
        "#define NNGLD_PROF_NORMALIZE_VTX_NORMAL (0)\n#define NNGLD_PROF_RESCALE_NORMAL (0)\n"
        "#define NNGLD_PROF_VTX_SPECULAR (0)\n#define NNGLD_PROF_MAX_PARALLEL_LIGHT ( 0)\n"
        "#define NNGLD_PROF_MAX_POINT_LIGHT ( 0)\n#define NNGLD_PROF_MAX_SPOT_LIGHT ( 0)\n"
        "#define NNGLD_PROF_LIGHT_AMBIENT (0)\n#define NNGLD_PROF_POINTLIGHT_DISTATTEN ( 0)\n"
        "#define NNGLD_PROF_SPOTLIGHT_DISTATTEN ( 0)\n#define NNGLD_PROF_CALC_VTX_BINORMAL (0)\n"
        "#define NNGLD_PROF_FOG_MODEL ( 0)\n#define NNGLD_PROF_DISTANCE_FOG (0)\n"
        "#define NNGLD_PROF_FRAG_FOG (0)\n#define NNGLD_PROF_MAX_USER_UNIFORM (0)\n"
        "#define NNGLD_PROF_HALF_FLOAT (1)\n#define NNGLD_PROF_NO_SCALE_ENVELOPE (0)\n"
        "#define NNGLD_OPT_LIGHTING (0)\n#define NNGLD_OPT_SPECULAR (0)\n"
        "#define NNGLD_OPT_TWOSIDED_LIGHTING (0)\n#define NNGLD_OPT_TANGENT_SPACE (0)\n"
        "#define NNGLD_OPT_FRAG_LIGHTING (0)\n#define NNGLD_OPT_NUM_FRAG_PARALLEL_LIGHT ( 0)\n"
        "#define NNGLD_OPT_NUM_FRAG_POINT_LIGHT ( 0)\n#define NNGLD_OPT_TEX_NORMAL (-1)\n"
        "#define NNGLD_OPT_NORMALMAP_AXLY ( 0)\n#define NNGLD_OPT_TEXCOORD_NORMAL ( 0)\n"
        "#define NNGLD_OPT_TEX_BASE (-1)\n#define NNGLD_OPT_TEXCOORD_BASE ( 0)\n"
        "#define NNGLD_OPT_TEX_DECAL (-1)\n#define NNGLD_OPT_TEXCOORD_DECAL ( 0)\n"
        "#define NNGLD_OPT_TEX_DECAL2 (-1)\n#define NNGLD_OPT_TEXCOORD_DECAL2 ( 0)\n"
        "#define NNGLD_OPT_TEX_DECAL3 (-1)\n#define NNGLD_OPT_TEXCOORD_DECAL3 ( 0)\n"
        "#define NNGLD_OPT_TEX_SPECULAR (-1)\n#define NNGLD_OPT_TEXCOORD_SPECULAR ( 0)\n"
        "#define NNGLD_OPT_TEX_SHININESS (-1)\n#define NNGLD_OPT_TEXCOORD_SHININESS ( 0)\n"
        "#define NNGLD_OPT_TEX_DUALPARABOLOID (-1)\n#define NNGLD_OPT_TEX_ENVMASK (-1)\n"
        "#define NNGLD_OPT_TEXCOORD_ENVMASK ( 0)\n#define NNGLD_OPT_TEX_MODULATE (-1)\n"
        "#define NNGLD_OPT_TEXCOORD_MODULATE ( 0)\n#define NNGLD_OPT_TEX_ADD (-1)\n"
        "#define NNGLD_OPT_TEXCOORD_ADD ( 0)\n#define NNGLD_OPT_TEX_OPACITY (-1)\n"
        "#define NNGLD_OPT_TEXCOORD_OPACITY ( 0)\n#define NNGLD_OPT_TEX_USER1 (-1)\n"
        "#define NNGLD_OPT_TEXCOORD_USER1 ( 0)\n#define NNGLD_OPT_TEX_USER2 (-1)\n"
        "#define NNGLD_OPT_TEXCOORD_USER2 ( 0)\n#define NNGLD_OPT_TEX_USER3 (-1)\n"
        "#define NNGLD_OPT_TEXCOORD_USER3 ( 0)\n#define NNGLD_OPT_TEX_USER4 (-1)\n"
        "#define NNGLD_OPT_TEXCOORD_USER4 ( 0)\n#define NNGLD_OPT_TEX_USER5 (-1)\n"
        "#define NNGLD_OPT_TEXCOORD_USER5 ( 0)\n#define NNGLD_OPT_TEX_USER6 (-1)\n"
        "#define NNGLD_OPT_TEXCOORD_USER6 ( 0)\n#define NNGLD_OPT_TEX_USER7 (-1)\n"
        "#define NNGLD_OPT_TEXCOORD_USER7 ( 0)\n#define NNGLD_OPT_TEX_USER8 (-1)\n"
        "#define NNGLD_OPT_TEXCOORD_USER8 ( 0)\n#define NNGLD_OPT_TEX_SHADOW (-1)\n"
        "#define NNGLD_OPT_TEX_SHADOW2 (-1)\n#define NNGLD_OPT_TEX_SAMPLER2D1 (-1)\n"
        "#define NNGLD_OPT_TEX_SAMPLER2D2 (-1)\n#define NNGLD_OPT_TEX_SAMPLER3D1 (-1)\n"
        "#define NNGLD_OPT_TEX_SAMPLER3D2 (-1)\n#define NNGLD_OPT_TEX_SAMPLERCUBE1 (-1)\n"
        "#define NNGLD_OPT_TEX_SAMPLERCUBE2 (-1)\n#define NNGLD_USER_PROFILE ( 0)\n"
        "#define NNGLD_USER_PROFILE_DRAWOBJ ( 0)\n#define NNGLD_OPT_VERTEX_BLEND ( 0)\n";
    const size_t n = std::strlen(golden);
    EXPECT_EQ(fixed.substr(0, n), golden);
    // Past the golden text only spaces follow, up to the final newline at byte 2799.
    EXPECT_EQ(fixed.find_first_not_of(' ', n), 2799u) << "spaces up to the last byte";

    // The kernel's configuration and a lit, base-mapped, shadowed, skinned profile.
    c.bNormalizeVertexNormal = NNE_TRUE;
    c.nMaxParallelLight = 2;
    c.bLightAmbient = NNE_TRUE;
    c.nUserUniform = 2;
    c.bHalfFloat = NNE_FALSE;
    // Reconfiguring is what brings the changed config into the header; the manager configured at
    // the start of this test would still give the basic lines.
    Manager k(8, &c);
    // Texture slots come out numbered 0 to 4 in the order of the header lines: base, decal,
    // decal2, the shadow map, then cube sampler 2. A coordinate source of -1 prints as (-1).
    NNS_SHADER_PROFILE p = nngFixedShaderProfile;
    p.bLighting = NNE_TRUE;
    p.bBaseMap = NNE_TRUE;
    p.TexCoord[0] = 1;
    p.nDecalMap = 2;
    p.TexCoord[1] = -1;
    p.TexCoord[2] = 0;
    p.nShadowMap = 1;
    p.bUserSamplerCube2 = NNE_TRUE;
    p.nVertexMatrixIndex = 4;
    p.UserProfileDrawobj = 200;
    std::string h = header(p);
    ASSERT_EQ(h.size(), 2800u);
    // The fixed profile's text with these lines changed, and nothing else.
    std::string want = golden;
    // Each pair replaces the first occurrence of the old line in the fixed profile's text; 200
    // widens its line, and the space padding absorbs the extra width.
    const char* const changed[][2] = {
        {"NNGLD_PROF_NORMALIZE_VTX_NORMAL (0)", "NNGLD_PROF_NORMALIZE_VTX_NORMAL (1)"},
        {"NNGLD_PROF_MAX_PARALLEL_LIGHT ( 0)", "NNGLD_PROF_MAX_PARALLEL_LIGHT ( 2)"},
        {"NNGLD_PROF_LIGHT_AMBIENT (0)", "NNGLD_PROF_LIGHT_AMBIENT (1)"},
        {"NNGLD_PROF_MAX_USER_UNIFORM (0)", "NNGLD_PROF_MAX_USER_UNIFORM (2)"},
        {"NNGLD_PROF_HALF_FLOAT (1)", "NNGLD_PROF_HALF_FLOAT (0)"},
        {"NNGLD_OPT_LIGHTING (0)", "NNGLD_OPT_LIGHTING (1)"},
        {"NNGLD_OPT_TEX_BASE (-1)", "NNGLD_OPT_TEX_BASE ( 0)"},
        {"NNGLD_OPT_TEXCOORD_BASE ( 0)", "NNGLD_OPT_TEXCOORD_BASE ( 1)"},
        {"NNGLD_OPT_TEX_DECAL (-1)", "NNGLD_OPT_TEX_DECAL ( 1)"},
        {"NNGLD_OPT_TEXCOORD_DECAL ( 0)", "NNGLD_OPT_TEXCOORD_DECAL (-1)"},
        {"NNGLD_OPT_TEX_DECAL2 (-1)", "NNGLD_OPT_TEX_DECAL2 ( 2)"},
        {"NNGLD_OPT_TEX_SHADOW (-1)", "NNGLD_OPT_TEX_SHADOW ( 3)"},
        {"NNGLD_OPT_TEX_SAMPLERCUBE2 (-1)", "NNGLD_OPT_TEX_SAMPLERCUBE2 ( 4)"},
        {"NNGLD_USER_PROFILE_DRAWOBJ ( 0)", "NNGLD_USER_PROFILE_DRAWOBJ ( 200)"},
        {"NNGLD_OPT_VERTEX_BLEND ( 0)", "NNGLD_OPT_VERTEX_BLEND ( 4)"},
    };
    for (const auto& c : changed) {
        // The search takes in the newline so only a whole line matches, and the replacement covers
        // c[0]'s length alone, keeping that newline.
        size_t at = want.find(std::string(c[0]) + "\n");
        ASSERT_NE(at, std::string::npos) << c[0];
        want.replace(at, std::strlen(c[0]), c[1]);
    }
    EXPECT_EQ(h.substr(0, want.size()), want);
    EXPECT_EQ(h.find_first_not_of(' ', want.size()), 2799u);

    // The largest configuration values still leave the area intact.
    c.nMaxParallelLight = c.nMaxPointLight = c.nMaxSpotLight = -2147483647;
    c.PointLightDistAtten = c.SpotLightDistAtten = c.FogModel = -2147483647;
    c.nUserUniform = 2147483647;
    Manager big(8, &c);
    // A sentinel byte at index 2800, just past the area, shows whether the writer stays within
    // NND_SHADER_HEADER_SIZE.
    std::string wide(2801, 'X');
    nnMakeStdShaderHeaderGL(&wide[0], &p);
    EXPECT_EQ(wide[2799], '\n');
    EXPECT_EQ(wide[2800], 'X');

    char cmd[4096];
    // The command begins with the compiler, profile, output file and precompile define, then one
    // -D name=value per header line, and ends with the include directory and the source file.
    nnMakeCompileFragmentShaderCommandForCgcGL(cmd, &nngFixedShaderProfile, "out.fp", "std.frag", "inc");
    EXPECT_EQ(std::string(cmd).rfind("cgc -oglsl -profile fp40 -o out.fp -DNNGLD_PRECOMPILE_BY_CGC -DNNGLD_PROF_", 0), 0u)
        << cmd;
    EXPECT_NE(std::string(cmd).find("-DNNGLD_OPT_VERTEX_BLEND=0 -Iinc std.frag"), std::string::npos) << cmd;
}

TEST(NnShaderProfile, RandomRegisterAndRecordKeepsTheManagerOrdered)
{
    // A fixed seed makes every run repeat the same sequence of steps.
    std::mt19937 rng(18);
    Manager m(64);
    std::vector<NNS_SHADER_NAME> known;
    for (int i = 0; i < 6; ++i) {
        // known holds the name of every record registered so far, starting with the six defaults.
        known.push_back(nnGetShaderManagerOneGL(i)->Name);
    }
    // Only five small fields vary, so profiles repeat often and the duplicate paths are exercised.
    auto randomProfile = [&] {
        NNS_SHADER_PROFILE p = nngFixedShaderProfile;
        p.bLighting = NNE_BOOL(rng() & 1);
        p.bBaseMap = NNE_BOOL(rng() & 1);
        p.nShadowMap = Sint32(rng() % 3);
        p.TexCoord[0] = Sint32(rng() % 4) - 1;
        p.UserProfileDrawobj = rng() % 5;
        return p;
    };
    for (int step = 0; step < 400; ++step) {
        NNS_SHADER_PROFILE p = randomProfile();
        // About a third of the steps register; the others record a compiled shader either for the
        // first waiting profile or for a random record that may already be built.
        if (rng() % 3 == 0) {
            Sint32 at = nnRegistShaderProfileGL(&p);
            if (at >= 0 && std::none_of(known.begin(), known.end(), [&](const NNS_SHADER_NAME& n) {
                    return nnShaderNameEqual(n, nnGetShaderNameGL(&p));
                })) {
                known.push_back(nnGetShaderNameGL(&p));
            }
        } else if (nnGetUnbuildShaderProfileNumberGL() > 0 || rng() % 2) {
            NNS_SHADER_PROFILE q;
            if (nnGetUnbuildShaderProfileOneGL(&q) > 0 && rng() % 2) {
                p = q;
            } else {
                nnGetShaderProfileOneGL(&p, Sint32(rng() % Uint32(nnGetCurrentShaderProfileNumberGL())));
            }
            const NNS_COMPILED_SHADER fake = {NNE_SHADERTYPE_VP_FP, 0, 0, 0};
            nnRegistCompiledShaderProfileGL(&fake, &p);
        }
        // Invariants.
        const Sint32 built = nngBuildShaderCurrentNum;
        const Sint32 total = nnGetCurrentShaderProfileNumberGL();
        ASSERT_LE(built, total);
        // Every registration that returned an index and carried a new name must still be present.
        ASSERT_EQ(size_t(total), known.size()) << "no registration lost";
        const NNS_SHADER_NAME* table = nnGetShaderNameListGL();
        for (Sint32 i = 0; i < total; ++i) {
            const NNS_SHADER_MANAGER* r = nnGetShaderManagerOneGL(i);
            ASSERT_TRUE(nnShaderNameEqual(table[i], r->Name));
            // Built records come first and carry a nonzero ShaderType; waiting records follow and
            // carry zero.
            ASSERT_EQ(r->ShaderType != 0, i < built) << "step " << step << " record " << i;
            if (i > 0 && i < built) {
                // Built records stay strictly sorted by name, which the search below relies on.
                ASSERT_LT(nnCompareShaderName(table[i - 1], table[i]), 0);
            }
            for (Sint32 j = 0; j < i; ++j) {
                ASSERT_FALSE(nnShaderNameEqual(table[i], table[j]));
            }
        }
        for (const NNS_SHADER_NAME& n : known) {
            // The search runs only when at least one record is built; otherwise r is taken as
            // null.
            const NNS_SHADER_MANAGER* r = built > 0 ? nnSearchShaderManager(n) : nullptr;
            bool isBuilt = false;
            for (Sint32 i = 0; i < built; ++i) {
                isBuilt |= nnShaderNameEqual(nnGetShaderManagerOneGL(i)->Name, n);
            }
            ASSERT_EQ(r != nullptr, isBuilt);
        }
    }
    EXPECT_GT(nngBuildShaderCurrentNum, 10);
    nnClearShaderProfilesGL();
    // After clearing, the total still equals built plus unbuilt.
    EXPECT_EQ(nnGetCurrentShaderProfileNumberGL(), nngBuildShaderCurrentNum + nnGetUnbuildShaderProfileNumberGL());
}

namespace {

// A small pair that reads the header's switches, standing in for the
// standard shader in the build tests.
const char l_vert[] = "void main()\n{\n    gl_TexCoord[0] = gl_MultiTexCoord0;\n"
                      "    gl_FrontColor = gl_Color;\n    gl_Position = ftransform();\n}\n";
// The base sampler and the halving of the colour exist only under the header's switches, so which
// programs declare nngltexBase depends on each profile.
const char l_frag[] = "#if NNGLD_OPT_TEX_BASE >= 0\nuniform sampler2D nngltexBase;\n#endif\n"
                      "void main()\n{\n    vec4 c = gl_Color;\n"
                      "#if NNGLD_OPT_TEX_BASE >= 0\n    c *= texture2D(nngltexBase, gl_TexCoord[0].st);\n#endif\n"
                      "#if NNGLD_OPT_LIGHTING\n    c.rgb *= 0.5;\n#endif\n    gl_FragColor = c;\n}\n";
// A syntax error that makes the fragment compile fail.
const char l_badFrag[] = "void main()\n{\n    gl_FragColor = vec4(1.0) +;\n}\n";

}  // namespace

TEST(NnShaderProfile, BuildCompilesEveryWaitingProfileAndStopsAtAnError)
{
    testsupport::GlWindow win;
    ASSERT_TRUE(win.open(32, 32));
    Manager m(16);
    NNS_SHADER_PROFILE lit = nngFixedShaderProfile;
    lit.bLighting = NNE_TRUE;
    lit.nShadowMap = 1;
    nnRegistShaderProfileGL(&lit);
    // Lengths exclude the terminating null; the work buffer is both sources plus 5602 bytes.
    std::vector<char> work(nnCalcBuildShaderWorkBufferSizeGL(sizeof(l_vert) - 1, sizeof(l_badFrag) - 1));
    ASSERT_EQ(work.size(), sizeof(l_vert) - 1 + sizeof(l_badFrag) - 1 + 5602);

    // A fragment compile error returns -2 with nothing built. The error record holds the fragment
    // object and the full source, which is the header followed by the given text.
    EXPECT_EQ(nnBuildShaderGL(work.data(), l_vert, sizeof(l_vert) - 1, l_badFrag, sizeof(l_badFrag) - 1), -2);
    EXPECT_EQ(nngBuildShaderCurrentNum, 0);
    EXPECT_NE(nnGetErrorFragmentShaderObjectGL(), 0u);
    ASSERT_NE(nnGetErrorFragmentShaderSourceGL(), nullptr);
    EXPECT_EQ(std::string(nnGetErrorFragmentShaderSourceGL()).rfind("#define NNGLD_PROF_NORMALIZE_VTX_NORMAL (0)\n", 0),
              0u);
    EXPECT_NE(std::string(nnGetErrorFragmentShaderSourceGL()).find("vec4(1.0) +;"), std::string::npos);
    // The caller owns the object handed over in the error record and deletes it.
    _glDeleteObjectARB(nnGetErrorFragmentShaderObjectGL());

    work.resize(nnCalcBuildShaderWorkBufferSizeGL(sizeof(l_vert) - 1, sizeof(l_frag) - 1));
    EXPECT_EQ(nnBuildShaderGL(work.data(), l_vert, sizeof(l_vert) - 1, l_frag, sizeof(l_frag) - 1), 0);
    EXPECT_EQ(nnGetErrorFragmentShaderSourceGL(), nullptr);
    // Seven means the six defaults plus the lit profile, and none is left waiting.
    EXPECT_EQ(nngBuildShaderCurrentNum, 7);
    EXPECT_EQ(nnGetUnbuildShaderProfileNumberGL(), 0);
    // The print shader's profile uses a base map, so its program has a sampler location; the fixed
    // profile has none and gets -1.
    NNS_SHADER_MANAGER* base = nnSearchShaderManager(nngPrintShaderName);
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->ShaderType, NNE_SHADERTYPE_GLSL);
    EXPECT_GE(base->TexBaseSamplerLocation, 0);
    EXPECT_EQ(base->NumParallelLightLocation, -1);
    EXPECT_EQ(nnSearchShaderManager(nngFixedShaderName)->TexBaseSamplerLocation, -1);
    EXPECT_NE(nnSearchShaderManager(nnGetShaderNameGL(&lit)), nullptr);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    // Releasing the shaders resets the built count to zero.
    nnReleaseShaderGL();
    EXPECT_EQ(nngBuildShaderCurrentNum, 0);
    nnClearShaderProfilesGL();
}

namespace {

// Program objects made and deleted through the proc table.
int g_programsMade = 0, g_objectsDeleted = 0;
// Handles made during the counted build; countDeleteObject counts only deletions of these, not of
// shader objects.
std::vector<GLhandleARB> g_programs;
_PFNGLCREATEPROGRAMOBJECTARBPROC g_realCreateProgram;
_PFNGLDELETEOBJECTARBPROC g_realDeleteObject;

// Counts the call, keeps the handle and forwards to the real entry saved before the swap.
GLhandleARB APIENTRY countCreateProgram()
{
    ++g_programsMade;
    g_programs.push_back(g_realCreateProgram());
    return g_programs.back();
}

// Adds one for each recorded program handle equal to h, then deletes as usual.
void APIENTRY countDeleteObject(GLhandleARB h)
{
    for (GLhandleARB p : g_programs) {
        g_objectsDeleted += p == h;
    }
    g_realDeleteObject(h);
}

}  // namespace

// A failed build leaves no program behind but the one its error record
// hands over for the link log (the caller reads and deletes it).
TEST(NnShaderProfile, AFailedBuildDeletesItsProgram)
{
    testsupport::GlWindow win;
    ASSERT_TRUE(win.open(32, 32));
    const char badVert[] = "void main()\n{\n    gl_Position = ;\n}\n";
    // Compiles, but calls a function no stage defines: the link fails.
    const char unlinkedFrag[] = "vec4 missing();\nvoid main()\n{\n    gl_FragColor = missing();\n}\n";
    struct Case {
        const char* what;
        const char* vert;
        const char* frag;
        Sint32 result;
        int programsLeft;  // handed over in the error record
    } cases[] = {
        {"vertex compile error", badVert, l_frag, -1, 0},
        {"fragment compile error", l_vert, l_badFrag, -2, 0},
        {"link error", l_vert, unlinkedFrag, -3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Manager m(8);
        // Counters are reset for each case, since the wrappers accumulate across calls.
        g_programsMade = g_objectsDeleted = 0;
        g_programs.clear();
        // The real entries are saved before the wrappers go in and are restored right after the
        // build, so the test's own deletions below are not counted.
        g_realCreateProgram = _glCreateProgramObjectARB;
        g_realDeleteObject = _glDeleteObjectARB;
        _glCreateProgramObjectARB = countCreateProgram;
        _glDeleteObjectARB = countDeleteObject;
        const Uint32 vn = Uint32(std::strlen(c.vert)), fn = Uint32(std::strlen(c.frag));
        std::vector<char> work(nnCalcBuildShaderWorkBufferSizeGL(vn, fn));
        EXPECT_EQ(nnBuildShaderGL(work.data(), c.vert, vn, c.frag, fn), c.result);
        _glCreateProgramObjectARB = g_realCreateProgram;
        _glDeleteObjectARB = g_realDeleteObject;
        // Each case makes exactly one program; the compile errors delete it, while the link error
        // leaves it to the error record.
        EXPECT_EQ(g_programsMade, 1);
        EXPECT_EQ(g_programsMade - g_objectsDeleted, c.programsLeft);
        EXPECT_EQ(nnGetErrorShaderProgramObjectGL() != 0, c.programsLeft == 1);
        // Every object that the error record hands over is deleted here, leaving the GL error
        // state clean.
        for (GLhandleARB h : {nnGetErrorVertexShaderObjectGL(), nnGetErrorFragmentShaderObjectGL(),
                              nnGetErrorShaderProgramObjectGL()}) {
            if (h != 0) {
                _glDeleteObjectARB(h);
            }
        }
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        nnClearShaderProfilesGL();
    }
}

TEST(NnShaderProfile, RecordingWithoutRoomIsRefused)
{
    // Six records are filled by the defaults alone.
    Manager m(6);
    NNS_SHADER_PROFILE p = nngFixedShaderProfile;
    p.nShadowMap = 2;
    const NNS_COMPILED_SHADER compiled = {NNE_SHADERTYPE_VP_FP, 0, 0, 0};
    testing::internal::CaptureStderr();
    // The profile has never been registered, so recording it needs a new record; it is refused
    // with a message on stderr, and nothing is built or added.
    nnRegistCompiledShaderProfileGL(&compiled, &p);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("shader manager is full"), std::string::npos) << err;
    EXPECT_EQ(nngBuildShaderCurrentNum, 0);
    EXPECT_EQ(nnGetCurrentShaderProfileNumberGL(), 6);
}
