/*
 * Builds the GLSL source of a standard vertex and fragment shader as text and writes the pair to
 * disk. One shared block (light uniforms, lighting, fog, varyings) opens both stages. Each stage's
 * main text holds @-marks that are filled with preprocessor-guarded blocks generated from the
 * coordinate-texture table, so the text declares and uses only the textures the profile's NNGLD_*
 * defines switch on. The text relies on those defines being placed ahead of it; only the two
 * shadow-map defines get fallbacks. writeStandardShader builds and writes the vertex stage, then
 * the fragment stage.
 */
#include "datawriter/std_shader.h"

#include "datawriter/demo_tree.h"

#include <cstring>

namespace demodata {

namespace {

// Both stages: the light uniforms, the lighting of one surface point from the
// GL light state (parallel lights first, then point lights, then spots, as
// the library numbers them), and fog from the GL fog state.
const char* const l_common = R"(
// A profile of three shadow maps has neither shadow line: no shadow map.
#ifndef NNGLD_OPT_TEX_SHADOW
#define NNGLD_OPT_TEX_SHADOW (-1)
#endif
#ifndef NNGLD_OPT_TEX_SHADOW2
#define NNGLD_OPT_TEX_SHADOW2 (-1)
#endif
uniform int nngluNumParallelLight;
uniform int nngluNumPointLight;
uniform int nngluNumSpotLight;
#if NNGLD_PROF_MAX_POINT_LIGHT > 0
uniform float nngluPointLightFallOffEnd[4];
uniform float nngluPointLightFallOffScale[4];
#endif
#if NNGLD_PROF_MAX_SPOT_LIGHT > 0
uniform float nngluSpotLightFallOffEnd[4];
uniform float nngluSpotLightFallOffScale[4];
uniform float nngluSpotLightAngleScale[4];
#endif

// Fading over the fall-off range, or GL's attenuation, by the configuration.
float distanceAtten(int model, int gl, float dist, float fallOffEnd, float fallOffScale)
{
    if (model == 0) {
        return clamp((fallOffEnd - dist) * fallOffScale, 0.0, 1.0);
    }
    float k = gl_LightSource[gl].constantAttenuation + gl_LightSource[gl].linearAttenuation * dist;
    if (model == 2) {
        k += gl_LightSource[gl].quadraticAttenuation * dist * dist;
    }
    return 1.0 / max(k, 0.000001);
}

void addLight(int gl, vec3 toLight, float atten, vec3 n, vec3 view, inout vec4 diffuse, inout vec3 specular)
{
    float nl = max(dot(n, toLight), 0.0);
    diffuse.rgb += atten * (gl_FrontLightProduct[gl].ambient.rgb + nl * gl_FrontLightProduct[gl].diffuse.rgb);
#if NNGLD_OPT_SPECULAR
    if (nl > 0.0) {
        float nh = max(dot(n, normalize(toLight + view)), 0.0);
        specular += atten * pow(nh, max(gl_FrontMaterial.shininess, 1.0)) * gl_FrontLightProduct[gl].specular.rgb;
    }
#endif
}

// Lit colour at eye-space point pos with unit normal n.
void lighting(vec3 pos, vec3 n, out vec4 diffuse, out vec3 specular)
{
    vec3 view = normalize(-pos);
    diffuse = vec4(gl_FrontMaterial.emission.rgb, gl_FrontMaterial.diffuse.a);
#if NNGLD_PROF_LIGHT_AMBIENT
    diffuse.rgb += gl_LightModel.ambient.rgb * gl_FrontMaterial.ambient.rgb;
#endif
    specular = vec3(0.0);
    for (int i = 0; i < NNGLD_PROF_MAX_PARALLEL_LIGHT; ++i) {
        if (i < nngluNumParallelLight) {
            addLight(i, normalize(gl_LightSource[i].position.xyz), 1.0, n, view, diffuse, specular);
        }
    }
#if NNGLD_PROF_MAX_POINT_LIGHT > 0
    for (int i = 0; i < NNGLD_PROF_MAX_POINT_LIGHT; ++i) {
        if (i < nngluNumPointLight) {
            int gl = nngluNumParallelLight + i;
            vec3 d = gl_LightSource[gl].position.xyz - pos;
            float dist = length(d);
            float atten = distanceAtten(NNGLD_PROF_POINTLIGHT_DISTATTEN, gl, dist, nngluPointLightFallOffEnd[i],
                                        nngluPointLightFallOffScale[i]);
            addLight(gl, d / max(dist, 0.000001), atten, n, view, diffuse, specular);
        }
    }
#endif
#if NNGLD_PROF_MAX_SPOT_LIGHT > 0
    for (int i = 0; i < NNGLD_PROF_MAX_SPOT_LIGHT; ++i) {
        if (i < nngluNumSpotLight) {
            int gl = nngluNumParallelLight + nngluNumPointLight + i;
            vec3 d = gl_LightSource[gl].position.xyz - pos;
            float dist = length(d);
            vec3 toLight = d / max(dist, 0.000001);
            // From the outer cone (GL's cut-off) to the inner one.
            float cosAngle = dot(-toLight, normalize(gl_LightSource[gl].spotDirection));
            float cone = clamp((gl_LightSource[gl].spotCosCutoff - cosAngle) * nngluSpotLightAngleScale[i], 0.0, 1.0);
            float atten = cone * distanceAtten(NNGLD_PROF_SPOTLIGHT_DISTATTEN, gl, dist, nngluSpotLightFallOffEnd[i],
                                               nngluSpotLightFallOffScale[i]);
            addLight(gl, toLight, atten, n, view, diffuse, specular);
        }
    }
#endif
}

// 1 where there is no fog, 0 where the fog colour covers everything.
float fogFactor(vec3 pos)
{
#if NNGLD_PROF_FOG_MODEL == 0
    return 1.0;
#else
#if NNGLD_PROF_DISTANCE_FOG
    float z = length(pos);
#else
    float z = abs(pos.z);
#endif
#if NNGLD_PROF_FOG_MODEL == 1
    return clamp((gl_Fog.end - z) * gl_Fog.scale, 0.0, 1.0);
#elif NNGLD_PROF_FOG_MODEL == 2
    return clamp(exp(-gl_Fog.density * z), 0.0, 1.0);
#else
    return clamp(exp(-(gl_Fog.density * z) * (gl_Fog.density * z)), 0.0, 1.0);
#endif
#endif
}

// Lighting runs per fragment with a normal map or fragment lights asked for.
#if NNGLD_OPT_LIGHTING && (NNGLD_OPT_TANGENT_SPACE || NNGLD_OPT_FRAG_LIGHTING)
#define NN_LIGHT_PER_FRAGMENT 1
#else
#define NN_LIGHT_PER_FRAGMENT 0
#endif

varying vec3 vPos;
varying vec3 vNormal;
varying vec3 vSpecular;
varying float vFog;
#if NNGLD_OPT_TANGENT_SPACE
varying vec3 vTangent;
varying vec3 vBinormal;
#endif
#if NNGLD_OPT_TEX_SHADOW >= 0
varying vec4 vShadow;
#endif
#if NNGLD_OPT_TEX_SHADOW2 >= 0
varying vec4 vShadow2;
#endif
)";

// The textures that take coordinates: define suffix and the name in our
// varyings, samplers and strength uniforms.
struct TexName {
    // Suffix pasted after NNGLD_OPT_TEX_ and NNGLD_OPT_TEXCOORD_ to form the defines that switch
    // the texture on and choose its coordinate source.
    const char* define;
    // Pasted into vTc<name>, nngltex<name> and, for user textures, nngluTex<name>Param, so the
    // fragment main's fixed references such as nngltexBase and vTcBase must match these spellings
    // exactly.
    const char* name;
};
// Nineteen entries, eleven fixed textures then USER1 to USER8; standardFragmentShader treats a
// define that begins with "USER" as a user tint, and the table order is the order of the generated
// declarations and coordinate assignments.
const TexName l_coordTextures[] = {
    {"NORMAL", "Normal"},     {"BASE", "Base"},       {"DECAL", "Decal"},   {"DECAL2", "Decal2"},
    {"DECAL3", "Decal3"},     {"SPECULAR", "Specular"}, {"SHININESS", "Shininess"}, {"ENVMASK", "EnvMask"},
    {"MODULATE", "Modulate"}, {"ADD", "Add"},         {"OPACITY", "Opacity"}, {"USER1", "User1"},
    {"USER2", "User2"},       {"USER3", "User3"},     {"USER4", "User4"},   {"USER5", "User5"},
    {"USER6", "User6"},       {"USER7", "User7"},     {"USER8", "User8"},
};

// Text for each coordinate texture, within #if NNGLD_OPT_TEX_<define> >= 0;
// "@D" stands for the define suffix and "@N" for the name.
std::string perTexture(const char* pattern)
{
    // Collects one guarded block per table entry, in table order, so the result always has
    // nineteen blocks even when the profile enables none.
    std::string out;
    for (const TexName& t : l_coordTextures) {
        // The guard is built with @D too, so the loop below fills the guard and the body together;
        // the pattern must end with a newline or "#endif" would run onto its last line.
        std::string text = std::string("#if NNGLD_OPT_TEX_@D >= 0\n") + pattern + "#endif\n";
        // Searches from the start after each replacement, which ends because no define suffix
        // contains "@D"; every occurrence is replaced, not just the first.
        for (size_t at; (at = text.find("@D")) != std::string::npos;) {
            text.replace(at, 2, t.define);
        }
        // With {"DECAL2","Decal2"} and "varying vec2 vTc@N;\n" the block becomes "#if
        // NNGLD_OPT_TEX_DECAL2 >= 0", "varying vec2 vTcDecal2;" and "#endif" on three lines.
        for (size_t at; (at = text.find("@N")) != std::string::npos;) {
            text.replace(at, 2, t.name);
        }
        // Each finished block is appended whole, so the blocks stay separate preprocessor
        // sections.
        out += text;
    }
    // The caller splices this text as is; it brings no leading or trailing indentation of its own.
    return out;
}


// Vertex main: skins with up to NNGLD_OPT_VERTEX_BLEND palette matrices, the last weight being 1
// minus the others (three bones with weights 0.5 and 0.3 give 0.2 to the third), lights per vertex
// unless lighting runs per fragment, then fills texture coordinates at @TEXCOORDS@ and projects
// into the shadow maps; texCoord applies a texture matrix only for units below 8.
const char* const l_vertexMain = R"(
#if NNGLD_OPT_VERTEX_BLEND > 0
// Palette matrices (camera included) and their normal matrices; attribute 1
// holds one weight fewer than attribute 5 holds indices: the last weight is
// what the others leave.
uniform mat4 nngluPositionMatrix[16];
uniform mat3 nngluNormalMatrix[16];
attribute vec4 nnglaWeight;
attribute vec4 nnglaMtxIdx;
#endif
#if NNGLD_OPT_TANGENT_SPACE
attribute vec3 nnglaTangent;
attribute vec3 nnglaBinormal;
#endif

// Texture coordinates from a source: a coordinate set 0-3, the sphere map
// (-1) or the reflection vector (-2), through the unit's texture matrix.
vec2 texCoord(int src, int unit, vec3 pos, vec3 n)
{
    vec4 c;
    if (src == 0) {
        c = gl_MultiTexCoord0;
    } else if (src == 1) {
        c = gl_MultiTexCoord1;
    } else if (src == 2) {
        c = gl_MultiTexCoord2;
    } else if (src == 3) {
        c = gl_MultiTexCoord3;
    } else {
        vec3 r = reflect(normalize(pos), n);
        if (src == -1) {
            float m = 2.0 * sqrt(r.x * r.x + r.y * r.y + (r.z + 1.0) * (r.z + 1.0));
            c = vec4(r.x / m + 0.5, r.y / m + 0.5, 0.0, 1.0);
        } else {
            c = vec4(r, 1.0);
        }
    }
    if (unit < 8) {
        c = gl_TextureMatrix[unit] * c;
    }
    return c.st;
}

void main()
{
    vec4 pos = gl_Vertex;
    vec3 n = gl_Normal;
#if NNGLD_OPT_VERTEX_BLEND > 0
    vec4 skinned = vec4(0.0);
    vec3 skinnedNormal = vec3(0.0);
    float rest = 1.0;
    for (int i = 0; i < NNGLD_OPT_VERTEX_BLEND; ++i) {
        float w = i < NNGLD_OPT_VERTEX_BLEND - 1 ? nnglaWeight[i] : rest;
        rest -= w;
        int m = int(nnglaMtxIdx[i] + 0.5);
        skinned += w * (nngluPositionMatrix[m] * pos);
        skinnedNormal += w * (nngluNormalMatrix[m] * n);
    }
    vec4 eye = skinned;
    n = skinnedNormal;
#else
    vec4 eye = gl_ModelViewMatrix * pos;
    n = gl_NormalMatrix * n;
#endif
#if NNGLD_PROF_NORMALIZE_VTX_NORMAL || NNGLD_OPT_LIGHTING
    n = normalize(n);
#endif
    gl_Position = gl_ProjectionMatrix * eye;
    vPos = eye.xyz / eye.w;
    vNormal = n;
    vFog = fogFactor(vPos);
#if NNGLD_OPT_TANGENT_SPACE
#if NNGLD_OPT_VERTEX_BLEND > 0
    vTangent = normalize(nngluNormalMatrix[int(nnglaMtxIdx[0] + 0.5)] * nnglaTangent);
#else
    vTangent = normalize(gl_NormalMatrix * nnglaTangent);
#endif
#if NNGLD_PROF_CALC_VTX_BINORMAL
    vBinormal = cross(n, vTangent);
#else
    vBinormal = normalize(gl_NormalMatrix * nnglaBinormal);
#endif
#endif

#if NNGLD_OPT_LIGHTING && !NN_LIGHT_PER_FRAGMENT
    vec4 diffuse;
    vec3 specular;
    lighting(vPos, n, diffuse, specular);
    gl_FrontColor = diffuse;
    vSpecular = specular;
#if NNGLD_OPT_TWOSIDED_LIGHTING
    vec4 backDiffuse;
    vec3 backSpecular;
    lighting(vPos, -n, backDiffuse, backSpecular);
    gl_BackColor = backDiffuse;
#endif
#else
    gl_FrontColor = gl_Color;
    gl_BackColor = gl_Color;
    vSpecular = vec3(0.0);
#endif

@TEXCOORDS@    // Shadow maps: their texture matrices take eye space to the light's map.
#if NNGLD_OPT_TEX_SHADOW >= 0 && NNGLD_OPT_TEX_SHADOW < 8
    vShadow = gl_TextureMatrix[NNGLD_OPT_TEX_SHADOW] * eye;
#elif NNGLD_OPT_TEX_SHADOW >= 0
    vShadow = eye;
#endif
#if NNGLD_OPT_TEX_SHADOW2 >= 0 && NNGLD_OPT_TEX_SHADOW2 < 8
    vShadow2 = gl_TextureMatrix[NNGLD_OPT_TEX_SHADOW2] * eye;
#elif NNGLD_OPT_TEX_SHADOW2 >= 0
    vShadow2 = eye;
#endif
}
)";

// Fragment main: builds the colour in a fixed order (normal map, lighting, base, decals, modulate,
// specular, environment, user tints at @USERS@, car adjustments, shadows, specular add, add
// texture, opacity, fog), so moving a step changes which layers the shadow and fog cover; a
// reflection straight along +z samples the dual-paraboloid map at (0.25, 0.5), and one along -z at
// (0.75, 0.5).
const char* const l_fragmentMain = R"(
uniform float nngluTexBaseAlpha;
uniform float nngluTexDecalAlpha;
uniform float nngluTexDecal2Alpha;
uniform float nngluTexDecal3Alpha;
uniform float nngluTexShininessLevel;
uniform float nngluTexDualParaboloidLevel;
uniform float nngluTexAddLevel;
uniform vec3 nngluTexShadowColor;
uniform vec3 nngluTexShadow2Color;
uniform mat3 nngluDualParaboloidMatrix;
#if NNGLD_PROF_MAX_USER_UNIFORM > 0
uniform vec4 nngluUserUniform[NNGLD_PROF_MAX_USER_UNIFORM];
#endif

@SAMPLERS@#if NNGLD_OPT_TEX_DUALPARABOLOID >= 0
uniform sampler2D nngltexDualParaboloid;
#endif
#if NNGLD_OPT_TEX_SHADOW >= 0
uniform sampler2DShadow nngltexShadow;
#endif
#if NNGLD_OPT_TEX_SHADOW2 >= 0
uniform sampler2DShadow nngltexShadow2;
#endif
// The application's own samplers, on the units the binding gives them.
#if NNGLD_OPT_TEX_SAMPLER2D1 >= 0
uniform sampler2D nngltexUserSampler2D1;
#endif
#if NNGLD_OPT_TEX_SAMPLER2D2 >= 0
uniform sampler2D nngltexUserSampler2D2;
#endif
#if NNGLD_OPT_TEX_SAMPLER3D1 >= 0
uniform sampler3D nngltexUserSampler3D1;
#endif
#if NNGLD_OPT_TEX_SAMPLER3D2 >= 0
uniform sampler3D nngltexUserSampler3D2;
#endif
#if NNGLD_OPT_TEX_SAMPLERCUBE1 >= 0
uniform samplerCube nngltexUserSamplerCube1;
#endif
#if NNGLD_OPT_TEX_SAMPLERCUBE2 >= 0
uniform samplerCube nngltexUserSamplerCube2;
#endif


@USERPARAMS@
void main()
{
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) {
        n = -n;
    }
#if NNGLD_OPT_TEX_NORMAL >= 0
    vec3 t = texture2D(nngltexNormal, vTcNormal).xyz * 2.0 - 1.0;
#if NNGLD_OPT_NORMALMAP_AXLY
    t = vec3(t.x, -t.y, t.z);
#endif
    n = normalize(t.x * vTangent + t.y * vBinormal + t.z * n);
#endif

    vec3 specular = vSpecular;
#if NN_LIGHT_PER_FRAGMENT
    vec4 c;
    lighting(vPos, n, c, specular);
#else
    vec4 c = gl_Color;
#endif

#if NNGLD_USER_PROFILE_DRAWOBJ >= 13 && NNGLD_USER_PROFILE_DRAWOBJ <= 15 && NNGLD_PROF_MAX_USER_UNIFORM >= 2
#define CAR_PROFILE 1
    vec4 untextured = c;
#endif
#if NNGLD_OPT_TEX_BASE >= 0
    c *= mix(vec4(1.0), texture2D(nngltexBase, vTcBase), nngluTexBaseAlpha);
#endif
#if NNGLD_OPT_TEX_DECAL >= 0
    vec4 decal = texture2D(nngltexDecal, vTcDecal);
    c.rgb = mix(c.rgb, decal.rgb, decal.a * nngluTexDecalAlpha);
#endif
#if NNGLD_OPT_TEX_DECAL2 >= 0
    vec4 decal2 = texture2D(nngltexDecal2, vTcDecal2);
    c.rgb = mix(c.rgb, decal2.rgb, decal2.a * nngluTexDecal2Alpha);
#endif
#if NNGLD_OPT_TEX_DECAL3 >= 0
    vec4 decal3 = texture2D(nngltexDecal3, vTcDecal3);
    c.rgb = mix(c.rgb, decal3.rgb, decal3.a * nngluTexDecal3Alpha);
#endif
#if NNGLD_OPT_TEX_MODULATE >= 0
    c *= texture2D(nngltexModulate, vTcModulate);
#endif
#if NNGLD_OPT_TEX_SPECULAR >= 0
    specular *= texture2D(nngltexSpecular, vTcSpecular).rgb;
#endif
#if NNGLD_OPT_TEX_SHININESS >= 0
    specular *= 1.0 + nngluTexShininessLevel * texture2D(nngltexShininess, vTcShininess).r;
#endif
#if NNGLD_OPT_TEX_DUALPARABOLOID >= 0
    // The environment of the reflection, front half left, back half right.
    vec3 r = nngluDualParaboloidMatrix * reflect(normalize(vPos), n);
    vec2 st = r.xy / (1.0 + abs(r.z)) * vec2(0.25, 0.5) + vec2(r.z >= 0.0 ? 0.25 : 0.75, 0.5);
    float envLevel = nngluTexDualParaboloidLevel;
#if NNGLD_OPT_TEX_ENVMASK >= 0
    envLevel *= texture2D(nngltexEnvMask, vTcEnvMask).r;
#endif
    c.rgb += texture2D(nngltexDualParaboloid, st).rgb * envLevel;
#endif
@USERS@#ifdef CAR_PROFILE
    // A car (tyres 13, bodies 14 and 15). Uniform 1 weights the textures
    // against the plain lit colour: (x + y) / 2 for a stage or colour
    // texture's material, plus (z + w) / 2 for the others. Uniform 0
    // darkens by damage (x) and browns by dirt (y).
    vec4 u1 = nngluUserUniform[1];
    c.rgb = mix(untextured.rgb, c.rgb, clamp((u1.x + u1.y + u1.z + u1.w) * 0.5, 0.0, 1.0));
    vec4 u0 = nngluUserUniform[0];
    c.rgb *= 1.0 - 0.6 * clamp(u0.x, 0.0, 1.0);
    vec3 dirt = vec3(0.45, 0.32, 0.18) * (dot(c.rgb, vec3(1.0)) * 0.9);
    c.rgb = mix(c.rgb, dirt, 0.7 * clamp(u0.y, 0.0, 1.0));
#endif
    // Shadowed light leaves the shadow colour.
#if NNGLD_OPT_TEX_SHADOW >= 0
    c.rgb *= mix(nngluTexShadowColor, vec3(1.0), shadow2DProj(nngltexShadow, vShadow).r);
#endif
#if NNGLD_OPT_TEX_SHADOW2 >= 0
    c.rgb *= mix(nngluTexShadow2Color, vec3(1.0), shadow2DProj(nngltexShadow2, vShadow2).r);
#endif
    c.rgb += specular;
#if NNGLD_OPT_TEX_ADD >= 0
    c.rgb += texture2D(nngltexAdd, vTcAdd).rgb * nngluTexAddLevel;
#endif
#if NNGLD_OPT_TEX_OPACITY >= 0
    c.a *= texture2D(nngltexOpacity, vTcOpacity).r;
#endif
#if NNGLD_PROF_FRAG_FOG
    float fog = fogFactor(vPos);
#else
    float fog = vFog;
#endif
    c.rgb = mix(gl_Fog.color.rgb, c.rgb, fog);
#if NNGLD_USER_PROFILE_DRAWOBJ == 2 || NNGLD_USER_PROFILE_DRAWOBJ == 4
    // A shadow caster: a light's map holds how lit each texel is.
    c.rgb = vec3(0.0);
#endif
    gl_FragColor = c;
}
)";

}  // namespace

namespace {

// Replaces only the first occurrence of mark and returns the text unchanged when the mark is
// absent; each mark appears once in its template, and the text is taken by value so the constant
// templates stay intact.
std::string fillMark(std::string text, const char* mark, const std::string& with)
{
    // "@USERS@" is not a substring of "@USERPARAMS@", so the two fragment marks cannot be mistaken
    // for each other whichever is filled first.
    size_t at = text.find(mark);
    // The replacement length is the mark's own length, so the mark's characters vanish entirely
    // and the generated text takes their place.
    return at == std::string::npos ? text : text.replace(at, std::strlen(mark), with);
}

}  // namespace

// The vertex stage is the header comment, the shared block, one coordinate varying per texture,
// then the vertex main.
std::string standardVertexShader()
{
    // Each enabled texture gets its coordinate from source NNGLD_OPT_TEXCOORD_<suffix> and texture
    // matrix NNGLD_OPT_TEX_<suffix>; the mark sits after vPos and n are set, which texCoord reads
    // for the sphere-map and reflection sources.
    std::string main = fillMark(l_vertexMain, "@TEXCOORDS@",
                            perTexture("    vTc@N = texCoord(NNGLD_OPT_TEXCOORD_@D, NNGLD_OPT_TEX_@D, vPos, n);\n"));
    // The shared block must come first because it defines fogFactor, lighting and the varyings
    // that main uses; the vTc varyings come after it and before main for the same reason.
    return std::string("// Standard shader, vertex stage; the profile's defines stand in front.\n") + l_common +
           perTexture("varying vec2 vTc@N;\n") + main;
}

// The fragment stage has the same prefix as the vertex stage, so both declare identical varyings
// under identical guards and the two stages link.
std::string standardFragmentShader()
{
    // samplers receives the fixed textures' declarations, userSamplers the user textures' samplers
    // with their strength uniforms, and users the user textures' tint code.
    std::string samplers, userSamplers, users;
    // One pass over the table fills all three strings, so a user texture's declaration and its use
    // are generated from the same entry.
    for (const TexName& t : l_coordTextures) {
        // Every generated block shares this guard, so a texture's sampler and its use appear or
        // vanish together.
        const std::string tex = std::string("#if NNGLD_OPT_TEX_") + t.define + " >= 0\n";
        // Compares only the first four characters, so USER1 to USER8 take the user branch and all
        // eleven other entries take the plain-sampler branch.
        if (std::strncmp(t.define, "USER", 4) != 0) {
            // Fixed textures get only a sampler; their use is written out in the fragment main
            // under the same guard.
            samplers += tex + "uniform sampler2D nngltex" + t.name + ";\n#endif\n";
            // Skips the user-texture text so a fixed texture adds nothing to userSamplers or
            // users.
            continue;
        }
        // A user texture tints by its strength.
        userSamplers += tex + "uniform sampler2D nngltex" + t.name + ";\nuniform float nngluTex" + t.name +
                        "Param;\n#endif\n";
        // The tint blends from no change to full multiplication by the texel: Param 0 leaves the
        // colour, Param 1 multiplies by the texel, and Param 0.5 with a texel of 0.2 multiplies by
        // 0.6.
        users += tex + "    c.rgb *= mix(vec3(1.0), texture2D(nngltex" + t.name + ", vTc" + t.name +
                 ").rgb, nngluTex" + t.name + "Param);\n#endif\n";
    }
    // @SAMPLERS@ is directly followed by "#if" in the template; the generated text ends with a
    // newline, so that directive stays on its own line.
    std::string main = fillMark(l_fragmentMain, "@SAMPLERS@", samplers);
    // User samplers and strength uniforms land just before main, after the application's own
    // samplers.
    main = fillMark(main, "@USERPARAMS@", userSamplers);
    // The tints run after the environment reflection and before the car adjustments and shadows,
    // so shadows and fog also darken a tinted colour.
    main = fillMark(main, "@USERS@", users);
    // The varying list is generated by the same perTexture pattern as in the vertex stage, so
    // names and guards match between the stages.
    return std::string("// Standard shader, fragment stage; the profile's defines stand in front.\n") + l_common +
           perTexture("varying vec2 vTc@N;\n") + main;
}

// Returns false as soon as one write reports failure, leaving the message, if any, in error.
bool writeStandardShader(const std::string& dir, std::string* error)
{
    // The && stops after a failed vertex write, so the fragment file is then not written; a
    // success needs both files written under data-global/nnstdshader.
    return writeFile(dir + "/data-global/nnstdshader/nnstdshader.vert", standardVertexShader(), error) &&
           writeFile(dir + "/data-global/nnstdshader/nnstdshader.frag", standardFragmentShader(), error);
}

}  // namespace demodata
