/*
 * Declares the data behind one standard shader that is built in many variants. A profile of flags
 * and counts describes one variant, and it is packed into a two-word name that serves as the key
 * for a manager record. Records live in a caller-supplied manage buffer that is sized from the
 * same count that nnConfigureShaderGL receives. A record is filled during the batch build, where a
 * generated define header goes in front of the shared sources, and draw code later finds the
 * record by name, binds it and uploads uniforms through its cached locations. Global counters
 * track the capacity, the registered count and the built count.
 */
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>

#include "nn/nnobject.h"
#include "nn/nnobjectmeasure.h"

// Standard shader profiles: what a material, vertex list and draw flags ask
// of the one standard shader, the 76-bit names that key them, the manager
// that registers, builds, orders and finds them, the define header put in
// front of the sources, and the batch build.

struct NNS_SHADER_PROFILE {
    NNE_BOOL bLighting;
    NNE_BOOL bSpecular;
    NNE_BOOL bTwoSidedLighting;
    Sint32 nFragParallelLight;
    Sint32 nFragPointLight;
    Sint32 NormalMapType;
    NNE_BOOL bBaseMap;
    Sint32 nDecalMap;
    NNE_BOOL bSpecularMap;
    NNE_BOOL bShininessMap;
    NNE_BOOL bDualParaboloidMap;
    NNE_BOOL bEnvMaskMap;
    NNE_BOOL bModulateMap;
    NNE_BOOL bAddMap;
    NNE_BOOL bOpacityMap;
    NNE_BOOL bUser1Map, bUser2Map, bUser3Map, bUser4Map, bUser5Map, bUser6Map, bUser7Map, bUser8Map;
    Sint32 nShadowMap;
    NNE_BOOL bUserSampler2D1, bUserSampler2D2, bUserSampler3D1, bUserSampler3D2, bUserSamplerCube1,
        bUserSamplerCube2;
    Sint32 TexCoord[8];  // 0-3 a coordinate set, -1 environment, -2 environment control matrix
    Uint32 UserProfile;
    Uint32 UserProfileDrawobj;
    Uint32 nVertexMatrixIndex;
};
// The profile holds 41 members, each four bytes wide with no padding: 3 lighting flags, 3 counts,
// 9 map fields, 8 user maps, the shadow count, 6 user samplers, 8 TexCoord slots and 3 trailing
// words. Adding, removing or widening a member trips this assert until the count is changed to
// match.
static_assert(sizeof(NNS_SHADER_PROFILE) == 41 * 4, "profile layout");

// The user maps and the user samplers in field order, for loops over them:
// a pointer stepped from the first member past its end is undefined, and an
// optimising compiler may assume it never reaches the next one.
inline constexpr NNE_BOOL NNS_SHADER_PROFILE::*nngShaderProfileUserMap[8] = {
    &NNS_SHADER_PROFILE::bUser1Map, &NNS_SHADER_PROFILE::bUser2Map, &NNS_SHADER_PROFILE::bUser3Map,
    &NNS_SHADER_PROFILE::bUser4Map, &NNS_SHADER_PROFILE::bUser5Map, &NNS_SHADER_PROFILE::bUser6Map,
    &NNS_SHADER_PROFILE::bUser7Map, &NNS_SHADER_PROFILE::bUser8Map};
// The index order is 2D1, 2D2, 3D1, 3D2, Cube1, Cube2, which is the same order as the six
// TexUserSampler...Location fields of the manager, so index i of this table and the i-th of those
// locations describe the same sampler.
inline constexpr NNE_BOOL NNS_SHADER_PROFILE::*nngShaderProfileUserSampler[6] = {
    &NNS_SHADER_PROFILE::bUserSampler2D1, &NNS_SHADER_PROFILE::bUserSampler2D2,
    &NNS_SHADER_PROFILE::bUserSampler3D1, &NNS_SHADER_PROFILE::bUserSampler3D2,
    &NNS_SHADER_PROFILE::bUserSamplerCube1, &NNS_SHADER_PROFILE::bUserSamplerCube2};

// The name is a plain two-word value, so it is passed and returned by value, compared with
// nnShaderNameEqual and ordered with nnCompareShaderName. The all-ones pattern is taken by
// nngPreShaderName to mean none.
struct NNS_SHADER_NAME {
    Uint64 low;
    Uint64 high;
};

// These values are stored in the Sint32 fields PointLightDistAtten and SpotLightDistAtten, so
// nothing limits those fields to the values listed here.
enum NNE_ATTEN { NNE_ATTEN_CONSTANT = 0, NNE_ATTEN_INVLINEAR = 1, NNE_ATTEN_INVQUADRATIC = 2 };
// These values are stored in the Sint32 field FogModel. Zero is the value for no fog.
enum NNE_FOG { NNE_FOG_NONE = 0, NNE_FOG_LINEAR = 1, NNE_FOG_EXP = 2, NNE_FOG_EXP2 = 3 };

// This is the type of the global nngShaderConfig, which nnConfigureShaderGL receives by pointer
// and nnSetUpShaderConfigBasicGL fills.
struct NNS_SHADER_CONFIG {
    NNE_BOOL bNormalizeVertexNormal;
    NNE_BOOL bRescaleVertexNormal;
    Sint32 nMaxParallelLight;
    Sint32 nMaxPointLight;
    Sint32 nMaxSpotLight;
    NNE_BOOL bLightAmbient;
    Sint32 PointLightDistAtten;
    Sint32 SpotLightDistAtten;
    Sint32 FogModel;
    NNE_BOOL bDistanceFog;
    NNE_BOOL bFragmentFog;
    // This is a count of four-float user uniforms. The values behind them are the rows of
    // nngUserUniform, which has 256 rows.
    Uint32 nUserUniform;
    NNE_BOOL bHalfFloat;
    NNE_BOOL bNoScaleEnvelope;
    NNE_BOOL bVertexSpecular;
    NNE_BOOL bCalcBinormal;
};

// This value is stored in the ShaderType field of both the manager and the compiled records. NONE
// is zero, so a zero-filled record reads as having no shader.
enum NNE_SHADERTYPE { NNE_SHADERTYPE_NONE = 0, NNE_SHADERTYPE_GLSL = 1, NNE_SHADERTYPE_VP_FP = 2 };

// The 57 cached uniform locations of a program, in record order.
constexpr int NND_SHADER_UNIFORM_NUM = 57;
// Entry i is the uniform name whose location is cached in Location[i] of a manager record.
extern const char* const nngShaderUniformName[NND_SHADER_UNIFORM_NUM];

struct NNS_SHADER_MANAGER {
    // This is the key that nnSearchShaderManager and the enumeration calls match against.
    NNS_SHADER_NAME Name;
    Sint32 ShaderType;
    GLhandleARB ProgramObject;
    GLuint VertexProgram;
    GLuint FragmentProgram;
    // The union lets one loop fill Location[i] from nngShaderUniformName while the draw code reads
    // the named members. The anonymous struct must keep exactly 57 GLints, in the same order as
    // the name table, or a name lands on the wrong member. Its groups count 17 light and level
    // locations, 8 user params, 5 plus 4 plus 3 map samplers, 8 user samplers, 2 shadow samplers,
    // 6 typed user samplers and 4 matrices.
    union {
        GLint Location[NND_SHADER_UNIFORM_NUM];
        struct {
            GLint NumParallelLightLocation, NumPointLightLocation, NumSpotLightLocation;
            GLint PointLightFallOffEndLocation, PointLightFallOffScaleLocation;
            GLint SpotLightFallOffEndLocation, SpotLightFallOffScaleLocation, SpotLightAngleScaleLocation;
            GLint TexBaseAlphaLocation, TexDecalAlphaLocation, TexDecal2AlphaLocation, TexDecal3AlphaLocation;
            GLint TexShininessLevelLocation, TexDualParaboloidLevelLocation, TexAddLevelLocation;
            GLint TexShadowColorLocation, TexShadow2ColorLocation;
            // This array has one slot per user map, matching the eight bUserNMap flags.
            GLint TexUserParamLocation[8];
            GLint TexNormalSamplerLocation, TexBaseSamplerLocation, TexDecalSamplerLocation,
                TexDecal2SamplerLocation, TexDecal3SamplerLocation;
            GLint TexSpecularSamplerLocation, TexShininessSamplerLocation, TexDualParaboloidSamplerLocation,
                TexEnvMaskSamplerLocation;
            GLint TexModulateSamplerLocation, TexAddSamplerLocation, TexOpacitySamplerLocation;
            // This array has eight slots, indexed in the same order as nngShaderProfileUserMap.
            GLint TexUserSamplerLocation[8];
            GLint TexShadowSamplerLocation, TexShadow2SamplerLocation;
            GLint TexUserSampler2D1Location, TexUserSampler2D2Location, TexUserSampler3D1Location,
                TexUserSampler3D2Location, TexUserSamplerCube1Location, TexUserSamplerCube2Location;
            GLint DualParaboloidMatrixLocation, UserUniformLocation, PositionMatrixLocation, NormalMatrixLocation;
        };
    };
};

// This record carries the same handle fields as a manager record but has no name and no uniform
// locations. nnRegistCompiledShaderProfileGL pairs it with a profile.
struct NNS_COMPILED_SHADER {
    Sint32 ShaderType;
    GLhandleARB ProgramObject;
    GLuint VertexProgram;
    GLuint FragmentProgram;
};

// This chooses the texture coordinate source for the 3D primitive shader variants that
// nnGetPrimitive3DShaderName and nnRegistPrimitive3DShaderGL name.
enum NNE_PRIM_TEXCOORD { NNE_PRIM_TEXCOORD_UV = 0, NNE_PRIM_TEXCOORD_ENVIRONMENT = 1 };

constexpr Uint32 NND_SHADER_HEADER_SIZE = 2800;

extern NNS_SHADER_CONFIG nngShaderConfig;
extern const NNS_SHADER_PROFILE nngFixedShaderProfile;
extern const NNS_SHADER_PROFILE nngPrintShaderProfile;
extern NNS_SHADER_NAME nngFixedShaderName;
extern NNS_SHADER_NAME nngPrintShaderName;
// This is the record capacity of the manage buffer, next to the registered count and the built
// count.
extern Sint32 nngShaderMaxNum;
extern Sint32 nngShaderCurrentNum;
// Records past the built count are registered but not yet built, and
// nnGetUnbuildShaderProfileNumberGL reports how many of these there are.
extern Sint32 nngBuildShaderCurrentNum;

// Configuration and manager.
void nnSetUpShaderConfigBasicGL(NNS_SHADER_CONFIG* config);
Uint32 nnCalcShaderManageBufferSizeGL(Sint32 num);
Sint32 nnConfigureShaderGL(const NNS_SHADER_CONFIG* config, void* managebuffer, Sint32 num);
Sint32 nnClearShaderProfilesGL();
void nnReleaseShaderGL();

// Profiles and names.
void nnInitShaderProfileGL(NNS_SHADER_PROFILE* profile);
Uint32 nnGetTextureMask(NNF_DRAWOBJ flag);
// The profile is derived from the material, the vertex list and the draw flags together, so the
// same material drawn with different flags can need a different variant.
Sint32 nnSetupShaderProfile(NNS_SHADER_PROFILE* profile, const NNS_MATERIALPTR* pMat,
                            const NNS_VTXLISTPTR* pVtxListPtr, NNF_DRAWOBJ flag);
NNS_SHADER_NAME nnGetShaderNameGL(const NNS_SHADER_PROFILE* profile);
void nnGetShaderProfileGL(NNS_SHADER_PROFILE* profile, NNS_SHADER_NAME name);
NNS_SHADER_NAME nnGetPrimitive2DShaderName(NNE_BOOL bTexture);
NNS_SHADER_NAME nnGetPrimitive3DShaderName(NNE_BOOL bLighting, NNE_BOOL bTexture, NNE_PRIM_TEXCOORD texcoord);
bool nnShaderNameEqual(const NNS_SHADER_NAME& a, const NNS_SHADER_NAME& b);
// Byte order of the stored names: <0, 0 or >0.
int nnCompareShaderName(const NNS_SHADER_NAME& a, const NNS_SHADER_NAME& b);

// Registration.
Sint32 nnRegistShaderNameGL(NNS_SHADER_NAME name);
Sint32 nnRegistShaderProfileGL(const NNS_SHADER_PROFILE* profile);
Sint32 nnRegistPrimitive2DShaderGL(NNE_BOOL bTexture);
Sint32 nnRegistPrimitive3DShaderGL(NNE_BOOL bLighting, NNE_BOOL bTexture, NNE_PRIM_TEXCOORD texcoord);
Sint32 nnRegistDefaultShader();
Sint32 nnRegistObjectShaderProfilesGL(const NNS_OBJECT* obj, NNF_DRAWOBJ flag);

// Enumeration.
Sint32 nnGetCurrentShaderProfileNumberGL();
void nnGetShaderProfileOneGL(NNS_SHADER_PROFILE* profile, Sint32 idx);
const NNS_SHADER_NAME* nnGetShaderNameListGL();
Sint32 nnGetUnbuildShaderProfileNumberGL();
Sint32 nnGetUnbuildShaderProfileOneGL(NNS_SHADER_PROFILE* profile);
// The record at idx (0 <= idx < registered count).
const NNS_SHADER_MANAGER* nnGetShaderManagerOneGL(Sint32 idx);

// Building.
Uint32 nnCalcBuildShaderWorkBufferSizeGL(Uint32 vtxshadersize, Uint32 fragshadersize);
char* nnMakeShaderHeader(char* pHeader, const NNS_SHADER_PROFILE* profile, NNE_BOOL cgcComandMode);
void nnMakeStdShaderHeaderGL(char* pHeaderBuffer, const NNS_SHADER_PROFILE* profile);
// The work buffer is sized by nnCalcBuildShaderWorkBufferSizeGL from the same two source sizes.
Sint32 nnBuildShaderGL(void* workbuffer, const char* vertexshader, Uint32 vtxshadersize, const char* fragmentshader,
                       Uint32 fragshadersize);
void nnBindVertexAttributeGL(GLhandleARB program);
// This registers an already compiled program under the profile passed with it, instead of building
// from source.
void nnRegistCompiledShaderProfileGL(const NNS_COMPILED_SHADER* compiledShader, const NNS_SHADER_PROFILE* profile);
// These five getters expose the objects and sources of a failed build, for reading the error logs.
GLhandleARB nnGetErrorVertexShaderObjectGL();
GLhandleARB nnGetErrorFragmentShaderObjectGL();
GLhandleARB nnGetErrorShaderProgramObjectGL();
const char* nnGetErrorVertexShaderSourceGL();
const char* nnGetErrorFragmentShaderSourceGL();

// Command lines for an offline Cg compiler (the caller appends its options).
Sint32 nnMakeCompileVertexShaderCommandForCgcWithPathGL(char* pCommandBuffer, const NNS_SHADER_PROFILE* profile,
                                                        const char* outfname, const char* srcfname,
                                                        const char* includePath, const char* cgcPath);
Sint32 nnMakeCompileFragmentShaderCommandForCgcWithPathGL(char* pCommandBuffer, const NNS_SHADER_PROFILE* profile,
                                                          const char* outfname, const char* srcfname,
                                                          const char* includePath, const char* cgcPath);
// These overloads take no cgc path, unlike the WithPath forms above.
Sint32 nnMakeCompileVertexShaderCommandForCgcGL(char* pCommandBuffer, const NNS_SHADER_PROFILE* profile,
                                                const char* outfname, const char* srcfname, const char* includePath);
Sint32 nnMakeCompileFragmentShaderCommandForCgcGL(char* pCommandBuffer, const NNS_SHADER_PROFILE* profile,
                                                  const char* outfname, const char* srcfname,
                                                  const char* includePath);

// The built record with that name, or null (only with at least one built).
NNS_SHADER_MANAGER* nnSearchShaderManager(NNS_SHADER_NAME name);

// Binding and uniform upload.
struct NNS_DRAWCALLBACK_VAL;

extern NNS_SHADER_MANAGER* nngCurrentShaderManager;
extern NNS_SHADER_NAME nngPreShaderName;  // all ones: none
// There are 256 rows of four floats. nnSetUserUniformGL writes one row by idx, and
// nnPutUserUniformGL uploads them for a draw.
extern Float nngUserUniform[256][4];

void nnResetPreShaderName();
void nnBindShaderGL(const NNS_DRAWCALLBACK_VAL* val);
// The palette is read through nMtxIdx entries of pMtxIdx. The results go to the bound record's
// matrix locations.
void nnPutShaderUniformMatrices(NNS_MATRIX* pMtxPal, const Uint16* pMtxIdx, Sint32 nMtxIdx);
void nnBindFixedShaderGL();
void nnBindPrintShaderGL();
void nnBindPrimitive2DShaderGL(NNE_BOOL bTexture);
void nnBindPrimitive3DShaderGL(NNE_BOOL bLighting, NNE_BOOL bTexture, NNE_PRIM_TEXCOORD texcoord);
void nnSetUserUniformGL(Sint32 idx, Float x, Float y, Float z, Float w);
void nnPutUserUniformGL(const NNS_DRAWCALLBACK_VAL* val);
void nnPutColorShader(const NNS_DRAWCALLBACK_VAL* val);
