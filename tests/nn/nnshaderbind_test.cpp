/*
 * Tests how the standard shader's binding uploads uniforms by pointing the ARB GL entry points at
 * counting wrappers that forward to the real functions. The fixture opens a 64 x 64 context,
 * configures two parallel and two point lights, ambient light and linear fog, and puts the real
 * pointers back in TearDown if they were swapped. The tests check which uploads follow program and
 * material changes, user uniforms and palette normal matrices, the colours that primitive profiles
 * give a quad under light, texture and fog, and that seeded colours repeat.
 */
#include <gtest/gtest.h>

#include <GL/gl.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "datawriter/std_shader.h"
#include "kernel/tallowmir/glprocs_link.h"
#include "nn/nndrawdivcolor.h"
#include "nn/nnlight.h"
#include "nn/nnmath.h"
#include "nn/nnmaterial.h"
#include "nn/nnstdshader.h"
#include "nn/nnsystem.h"
#include "support/gl_window.h"

namespace {

// Counts the uniform and program calls the binding makes, passing them on.
struct Calls {
    // The 3fv, 4fv and matrix-3 uploads are all counted together in other.
    int use = 0, uniform1i = 0, uniform1f = 0, uniform1fv = 0, other = 0;
    GLsizei lastFvCount = 0;
    GLint lastParallelCount = -1;
    // Holds every matrix of the last matrix-3 upload, copied because the caller's array may be
    // gone once the call returns.
    std::vector<GLfloat> lastNormalMatrix;
};
// Global because the wrappers are plain function pointers with no context to carry a counter.
Calls g_calls;
// Filled by count() so each wrapper can forward and restore() can put the original back.
_PFNGLUSEPROGRAMOBJECTARBPROC realUse;
_PFNGLUNIFORM1IARBPROC real1i;
_PFNGLUNIFORM1FARBPROC real1f;
_PFNGLUNIFORM1FVARBPROC real1fv;
_PFNGLUNIFORM3FVARBPROC real3fv;
_PFNGLUNIFORM4FVARBPROC real4fv;
_PFNGLUNIFORMMATRIX3FVARBPROC realM3;

// Each wrapper keeps APIENTRY so it fits the same pointer type as the function it replaces.
void APIENTRY countUse(GLhandleARB p)
{
    ++g_calls.use;
    realUse(p);
}
void APIENTRY count1i(GLint l, GLint v)
{
    ++g_calls.uniform1i;
    real1i(l, v);
}
void APIENTRY count1f(GLint l, GLfloat v)
{
    ++g_calls.uniform1f;
    real1f(l, v);
}
void APIENTRY count1fv(GLint l, GLsizei n, const GLfloat* v)
{
    ++g_calls.uniform1fv;
    g_calls.lastFvCount = n;
    real1fv(l, n, v);
}
void APIENTRY count3fv(GLint l, GLsizei n, const GLfloat* v)
{
    ++g_calls.other;
    real3fv(l, n, v);
}
void APIENTRY count4fv(GLint l, GLsizei n, const GLfloat* v)
{
    ++g_calls.other;
    real4fv(l, n, v);
}
void APIENTRY countM3(GLint l, GLsizei n, GLboolean t, const GLfloat* v)
{
    ++g_calls.other;
    // Takes 9 floats for each of the n matrices uploaded.
    g_calls.lastNormalMatrix.assign(v, v + 9 * n);
    realM3(l, n, t, v);
}

// Our standard shader built for the default profiles and those registered.
class NnShaderBind : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The shader set-up and every build below run in this context.
        ASSERT_TRUE(m_win.open(64, 64));
        NNS_CONFIG_GL gl = {64, 64};
        nnConfigureSystemGL(&gl);
        nnSetUpShaderConfigBasicGL(&m_config);
        // The cap of two point lights is what the first test expects the point tables to be cut
        // to.
        m_config.nMaxParallelLight = 2;
        m_config.nMaxPointLight = 2;
        m_config.bLightAmbient = NNE_TRUE;
        m_config.FogModel = NNE_FOG_LINEAR;
        // Sized in 8-byte words: dividing the byte count by 8 and adding one always rounds up, so
        // 100 bytes gives 13 words, 104 bytes.
        m_buf.assign(nnCalcShaderManageBufferSizeGL(64) / 8 + 1, 0);
        nnConfigureShaderGL(&m_config, m_buf.data(), 64);
        // Clearing the lights and the previous shader name makes the first bind of every test
        // count as a change of program.
        nnInitLight();
        nnSetLightMatrix(nullptr);
        nnResetPreShaderName();
    }
    void TearDown() override
    {
        // Restoring first means the release and any later test call the real GL functions.
        restore();
        nnReleaseShaderGL();
        nnClearShaderProfilesGL();
        nnSetFogSwitch(NNE_FALSE);
    }
    void build()
    {
        const std::string v = demodata::standardVertexShader(), f = demodata::standardFragmentShader();
        std::vector<char> work(nnCalcBuildShaderWorkBufferSizeGL(Uint32(v.size()), Uint32(f.size())));
        // A nonzero result fails the test, naming the fragment shader when an error fragment
        // source is set.
        ASSERT_EQ(nnBuildShaderGL(work.data(), v.data(), Uint32(v.size()), f.data(), Uint32(f.size())), 0)
            << (nnGetErrorFragmentShaderSourceGL() ? "fragment" : "");
    }
    void count()
    {
        // The real pointers must be saved before the swap; otherwise the wrappers would forward to
        // themselves.
        realUse = _glUseProgramObjectARB, real1i = _glUniform1iARB, real1f = _glUniform1fARB;
        real1fv = _glUniform1fvARB, real3fv = _glUniform3fvARB, real4fv = _glUniform4fvARB;
        realM3 = _glUniformMatrix3fvARB;
        _glUseProgramObjectARB = countUse, _glUniform1iARB = count1i, _glUniform1fARB = count1f;
        _glUniform1fvARB = count1fv, _glUniform3fvARB = count3fv, _glUniform4fvARB = count4fv;
        _glUniformMatrix3fvARB = countM3;
        // Zeroed here so only calls after the swap are counted.
        g_calls = Calls();
        // restore() writes back only when this is set, so a test that never counted leaves the
        // pointers untouched.
        m_counting = true;
    }
    void restore()
    {
        if (m_counting) {
            _glUseProgramObjectARB = realUse, _glUniform1iARB = real1i, _glUniform1fARB = real1f;
            _glUniform1fvARB = real1fv, _glUniform3fvARB = real3fv, _glUniform4fvARB = real4fv;
            _glUniformMatrix3fvARB = realM3;
            m_counting = false;
        }
    }

    testsupport::GlWindow m_win;
    NNS_SHADER_CONFIG m_config;
    std::vector<Uint64> m_buf;
    bool m_counting = false;
};

// A standard-shader material with a base texture of strength 0.5.
struct Material {
    // desc points at color and tex, and ptr at desc, so a copy of a Material would still point
    // into the original.
    Material()
    {
        color.Diffuse = {1, 1, 1, 1};
        tex.fType = 0x2;
        // This 0.5 strength is the single uniform1f the bind sends for the material.
        tex.Blend = 0.5f;
        desc.pColor = &color;
        desc.fTexType = 0x2;
        desc.nTex = 1;
        desc.pTexDesc = &tex;
        ptr = {0x2, &desc};
    }
    NNS_MATERIAL_STDSHADER_COLOR color = {};
    NNS_MATERIAL_STDSHADER_TEXTURE tex = {};
    NNS_MATERIAL_STDSHADER_DESC desc = {};
    NNS_MATERIALPTR ptr;
};

}  // namespace

TEST_F(NnShaderBind, UploadsFollowProgramAndMaterialChanges)
{
    Material mat;
    NNS_SHADER_PROFILE p;
    // The profile comes from the material, and is registered before build() so the bind finds a
    // compiled program for it.
    ASSERT_EQ(nnSetupShaderProfile(&p, &mat.ptr, nullptr, 0), 0);
    nnRegistShaderProfileGL(&p);
    build();
    // Five point lights switched on with a fall-off from 0 to 10; the light settings then count
    // four of them.
    for (int i = 0; i < 5; ++i) {
        nnSetLightSwitch(i, NNE_TRUE);
        nnSetLightType(i, NNE_LIGHTTYPE_POINT);
        nnSetLightFallOff(i, 0, 10);
    }
    nnPutLightSettings();
    ASSERT_EQ(nngNumPointLight, 4);

    NNS_DRAWCALLBACK_VAL val = {};
    val.pMaterial = &mat.ptr;
    val.iMaterial = 0;
    // No previous material, so the first bind sends the material uniforms.
    val.iPrevMaterial = -1;
    // Counting starts only now, so the build and light set-up calls are not counted.
    count();
    nnBindShaderGL(&val);
    EXPECT_EQ(g_calls.use, 1);
    // Four int uploads: three light counts plus the base sampler.
    EXPECT_EQ(g_calls.uniform1i, 3 + 1) << "three light counts and the base sampler";
    EXPECT_EQ(g_calls.uniform1fv, 2) << "the two point tables";
    EXPECT_EQ(g_calls.lastFvCount, 2) << "capped at two point lights";
    EXPECT_EQ(g_calls.uniform1f, 1) << "the base strength";

    // The same profile and material again: nothing.
    val.iPrevMaterial = 0;
    g_calls = Calls();
    nnBindShaderGL(&val);
    // The same program and material index send nothing at all, not even a program switch.
    EXPECT_EQ(g_calls.use + g_calls.uniform1i + g_calls.uniform1f + g_calls.uniform1fv + g_calls.other, 0);

    // Another material of the same profile: only the strengths.
    val.iMaterial = 1;
    g_calls = Calls();
    nnBindShaderGL(&val);
    EXPECT_EQ(g_calls.use + g_calls.uniform1i + g_calls.uniform1fv, 0);
    // A new material index on the same program resends only the base strength, no program switch
    // or light tables.
    EXPECT_EQ(g_calls.uniform1f, 1);

    // After a reset, everything.
    nnResetPreShaderName();
    g_calls = Calls();
    // With the previous name reset, the bind switches program again and sends all four int
    // uniforms.
    nnBindShaderGL(&val);
    EXPECT_EQ(g_calls.use, 1);
    EXPECT_EQ(g_calls.uniform1i, 4);

    // A profile never built: the fixed program, and the name stays reset.
    mat.desc.fFlag = 0x8;  // two-sided lighting
    g_calls = Calls();
    nnBindShaderGL(&val);
    EXPECT_EQ(g_calls.use, 1);
    ASSERT_NE(nngCurrentShaderManager, nullptr);
    EXPECT_TRUE(nnShaderNameEqual(nngCurrentShaderManager->Name, nngFixedShaderName));
    // The low word of the previous name stays all ones after binding the fixed program.
    EXPECT_EQ(nngPreShaderName.low, ~Uint64(0));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(NnShaderBind, UserUniformsAndPaletteNormals)
{
    build();
    // Indices 256 and -1 lie outside the table; only row 3 is read back, its third value being 3.
    nnSetUserUniformGL(256, 1, 2, 3, 4);
    nnSetUserUniformGL(-1, 1, 2, 3, 4);
    nnSetUserUniformGL(3, 1, 2, 3, 4);
    EXPECT_EQ(nngUserUniform[3][2], 3.0f);
    // Binding the fixed program first gives the matrix uploads a known program to go to.
    nnBindFixedShaderGL();
    count();
    NNS_MATRIX pal[2];
    // A normal matrix is the inverse transpose, so a scale of 2, 4, 8 gives a diagonal of 0.5,
    // 0.25, 0.125 at indices 0, 4 and 8.
    nnMakeScaleMatrix(&pal[0], 2, 4, 8);
    // With no inverse, the second matrix is expected as nine zeros.
    nnMakeScaleMatrix(&pal[1], 1, 0, 1);  // singular
    const Uint16 idx[2] = {0, 1};
    nnPutShaderUniformMatrices(pal, idx, 2);
    // Two matrices of nine floats each make 18.
    ASSERT_EQ(g_calls.lastNormalMatrix.size(), 18u);
    EXPECT_FLOAT_EQ(g_calls.lastNormalMatrix[0], 0.5f);
    EXPECT_FLOAT_EQ(g_calls.lastNormalMatrix[4], 0.25f);
    EXPECT_FLOAT_EQ(g_calls.lastNormalMatrix[8], 0.125f);
    for (int k = 9; k < 18; ++k) {
        EXPECT_EQ(g_calls.lastNormalMatrix[k], 0.0f);
    }
}

namespace {

// One quad facing the eye at depth 50, filling the window; the colour at its
// middle. Mesa keeps a small allocation of a program's first draw past the
// context's end; it is the driver's, not ours.
uint32_t drawQuad(float r, float g, float b)
{
#if defined(__SANITIZE_ADDRESS__)
    __lsan_disable();
#endif
    glViewport(0, 0, 64, 64);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // With near 1 and far 100, a quad at z -50 lies at depth 50, and its x and y of -1 to 1 fill
    // the view.
    glOrtho(-1, 1, -1, 1, 1, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glBegin(GL_QUADS);
    glColor3f(r, g, b);
    glNormal3f(0, 0, 1);
    const float c[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& v : c) {
        // Maps the corners from -1..1 onto texture coordinates 0..1.
        glTexCoord2f((v[0] + 1) / 2, (v[1] + 1) / 2);
        glVertex3f(v[0], v[1], -50);
    }
    glEnd();
    // The centre pixel of the 64 x 64 window.
    uint32_t rgba = testsupport::GlWindow::readPixel(32, 32);
#if defined(__SANITIZE_ADDRESS__)
    __lsan_enable();
#endif
    return rgba;
}

// Each channel may be up to 3 of 255 off the expected value; alpha is not checked.
void expectColour(uint32_t rgba, float r, float g, float b, const char* what)
{
    // readPixel gives 0xRRGGBBAA.
    EXPECT_NEAR(int(rgba >> 24), int(std::lround(r * 255)), 3) << what;
    EXPECT_NEAR(int((rgba >> 16) & 0xFF), int(std::lround(g * 255)), 3) << what;
    EXPECT_NEAR(int((rgba >> 8) & 0xFF), int(std::lround(b * 255)), 3) << what;
}

// Ambient, specular and emission are black, so a lit colour is the diffuse times the light term
// alone.
void material(float r, float g, float b)
{
    const GLfloat diffuse[4] = {r, g, b, 1}, black[4] = {0, 0, 0, 1};
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, black);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, black);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, black);
}

}  // namespace

TEST_F(NnShaderBind, PrimitiveProfilesLightTextureAndFogAQuad)
{
    build();
    nnPutFogSwitchGL(NNE_FALSE);  // the fog starts beyond the far clip
    nnSetAmbientColor(0, 0, 0);
    material(0.8f, 0.4f, 0.2f);

    // A directional light at 60 degrees from the normal: half the diffuse.
    nnSetLightSwitch(0, NNE_TRUE);
    // The direction has length 1 and a z of -0.5, so it meets the normal (0, 0, 1) at a cosine of
    // 0.5: 0.8, 0.4, 0.2 become 0.4, 0.2, 0.1.
    nnSetLightDirection(0, 0, -std::sqrt(3.0f) / 2, -0.5f);
    nnPutLightSettings();
    // Lit and untextured here; the base texture case below passes them the other way round.
    nnBindPrimitive3DShaderGL(NNE_TRUE, NNE_FALSE, NNE_PRIM_TEXCOORD_UV);
    expectColour(drawQuad(1, 1, 1), 0.4f, 0.2f, 0.1f, "directional light");

    // A point light 10 in front of the quad, fading from 0 to 20.
    nnInitLight();
    nnSetAmbientColor(0, 0, 0);
    nnSetLightSwitch(0, NNE_TRUE);
    nnSetLightType(0, NNE_LIGHTTYPE_POINT);
    nnSetLightPosition(0, 0, 0, -40);
    nnSetLightFallOff(0, 0, 20);
    nnPutLightSettings();
    nnBindPrimitive3DShaderGL(NNE_TRUE, NNE_FALSE, NNE_PRIM_TEXCOORD_UV);
    // A corner at (1, 1, -50) is sqrt(1 + 1 + 100), about 10.1, from the light at z -40; all four
    // corners give the same value, so the centre shows it too.
    const float d = std::sqrt(2.0f + 100.0f);  // to a corner: lit per vertex
    // The fall-off (20 - 10.1) / 20, about 0.495, times the cosine 10 / 10.1, about 0.99, gives
    // about 0.49.
    const float k = (20 - d) / 20 * (10 / d);
    expectColour(drawQuad(1, 1, 1), 0.8f * k, 0.4f * k, 0.2f * k, "point light");

    // A base texture, unlit: the texel times the vertex colour.
    GLuint tex;
    glGenTextures(1, &tex);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, tex);
    const uint8_t texel[4] = {40, 200, 120, 255};
    // A 1 x 1 texture, so every coordinate samples the same texel; a nearest minifying filter
    // keeps it complete without mipmaps.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    nnBindPrimitive3DShaderGL(NNE_FALSE, NNE_TRUE, NNE_PRIM_TEXCOORD_UV);
    // The vertex green of 0.5 halves the texel's 200 to 100; red and blue pass as they are.
    expectColour(drawQuad(1, 0.5f, 1), 40 / 255.0f, 100 / 255.0f, 120 / 255.0f, "base texture");
    glDeleteTextures(1, &tex);

    // Linear fog from 0 to 100 over a quad at depth 50: halfway to the fog colour.
    nnSetFogLinearGL(0, 100);
    nnSetFogColor(1, 0, 0);
    nnPutFogSwitchGL(NNE_TRUE);
    nnBindPrimitive3DShaderGL(NNE_FALSE, NNE_FALSE, NNE_PRIM_TEXCOORD_UV);
    // Depth 50 of a 0 to 100 range is halfway, so blue (0, 0, 1) mixed with red fog gives (0.5, 0,
    // 0.5).
    expectColour(drawQuad(0, 0, 1), 0.5f, 0, 0.5f, "linear fog");
    nnPutFogSwitchGL(NNE_FALSE);
    // The fog switch takes effect here without binding a profile again.
    expectColour(drawQuad(0, 0, 1), 0, 0, 1, "fog off");
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(NnShaderBind, SeededColoursRepeat)
{
    // Sets the colour from n seeds and reads it back as the GL current colour.
    auto colour = [](Sint32 n, const Uint32* seeds) {
        nnSetDivColorRandomA(n, seeds);
        std::vector<GLfloat> c(4);
        glGetFloatv(GL_CURRENT_COLOR, c.data());
        return c;
    };
    // The seed sets differ only in their last value.
    const Uint32 a[4] = {1, 2, 3, 4}, b[4] = {1, 2, 3, 5};
    std::vector<GLfloat> first = colour(4, a);
    EXPECT_EQ(colour(4, a), first);
    EXPECT_NE(colour(4, b), first);
    std::vector<GLfloat> none = colour(0, a);
    EXPECT_EQ(none[0] + none[1] + none[2], 0.0f) << "no seed: black";
    for (int i = 0; i < 3; ++i) {
        EXPECT_GE(first[i], 0.0f);
        EXPECT_LE(first[i], 1.0f);
    }
}
