#include <gtest/gtest.h>

#include <GL/gl.h>

#include <string>
#include <vector>

#include "datawriter/std_shader.h"
#include "kernel/tallowmir/glprocs_link.h"
#include "nn/nnstdshader.h"
#include "support/gl_window.h"
#include "support/shader_profile.h"

namespace {

// Bits of each profile field in its name, in field order; TexCoord[0..7]
// (fields 30 to 37) start at -3.
const int l_width[41] = {1, 1, 1, 2, 2, 2, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                         1, 1, 2, 1, 1, 1, 1, 1, 1, 3, 3, 3, 3, 3, 3, 3, 3, 6, 8, 3};

int lowest(int field)
{
    return field >= 30 && field < 38 ? -3 : 0;
}

// Every texture, light, shadow map and sampler there, so that the coordinate
// sources all reach the header.
NNS_SHADER_PROFILE everything()
{
    NNS_SHADER_PROFILE p = nngFixedShaderProfile;
    for (int f = 0; f < 30; ++f) {
        testsupport::setProfileField(p, f, 1);
    }
    p.NormalMapType = 2;
    p.nDecalMap = 3;
    p.nShadowMap = 2;
    p.nFragParallelLight = p.nFragPointLight = 2;
    for (Sint32& c : p.TexCoord) {
        c = 0;
    }
    return p;
}

}  // namespace

// The standard shader takes every profile a name can carry: each field over
// its whole range, on a bare profile and on one with everything in use.
TEST(NnShaderProfile, EveryProfileTheFieldsAllowCompilesAndLinks)
{
    testsupport::GlWindow win;
    ASSERT_TRUE(win.open(16, 16));
    // The game's configuration, with every light class and fog on.
    NNS_SHADER_CONFIG config;
    nnSetUpShaderConfigBasicGL(&config);
    config.bNormalizeVertexNormal = NNE_TRUE;
    config.nMaxParallelLight = 2;
    config.nMaxPointLight = 2;
    config.nMaxSpotLight = 2;
    config.bLightAmbient = NNE_TRUE;
    config.PointLightDistAtten = 2;
    config.FogModel = 1;
    config.nUserUniform = 2;
    const Sint32 capacity = 1000;
    std::vector<Uint64> manager(nnCalcShaderManageBufferSizeGL(capacity) / 8 + 1);
    nnConfigureShaderGL(&config, manager.data(), capacity);
    for (const NNS_SHADER_PROFILE& base : {nngFixedShaderProfile, everything()}) {
        // The user profile numbers are the shader's own business, and every
        // one is a program: those go over their range on the bare profile.
        const bool bare = base.bLighting == 0;
        for (int f = 0; f < (bare ? 41 : 38); ++f) {
            for (int v = lowest(f); v < lowest(f) + (1 << l_width[f]); ++v) {
                NNS_SHADER_PROFILE p = base;
                testsupport::setProfileField(p, f, v);
                ASSERT_GE(nnRegistShaderProfileGL(&p), 0);
            }
        }
    }
    const Sint32 waiting = nnGetUnbuildShaderProfileNumberGL();
    EXPECT_GT(waiting, 500);
    const std::string vs = demodata::standardVertexShader(), fs = demodata::standardFragmentShader();
    std::vector<char> work(nnCalcBuildShaderWorkBufferSizeGL(Uint32(vs.size()), Uint32(fs.size())));
    int failures = 0;
    while (nnGetUnbuildShaderProfileNumberGL() > 0 && failures < 5) {
        const Sint32 r = nnBuildShaderGL(work.data(), vs.data(), Uint32(vs.size()), fs.data(), Uint32(fs.size()));
        if (r == 0) {
            break;
        }
        ++failures;
        NNS_SHADER_PROFILE failed;
        nnGetUnbuildShaderProfileOneGL(&failed);
        const GLhandleARB object = r == -1   ? nnGetErrorVertexShaderObjectGL()
                                   : r == -2 ? nnGetErrorFragmentShaderObjectGL()
                                             : nnGetErrorShaderProgramObjectGL();
        GLint length = 0;
        _glGetObjectParameterivARB(object, GL_OBJECT_INFO_LOG_LENGTH_ARB, &length);
        std::string log(size_t(length > 0 ? length : 1), '\0');
        _glGetInfoLogARB(object, GLsizei(log.size()), nullptr, &log[0]);
        const std::string head(nnGetErrorVertexShaderSourceGL(), NND_SHADER_HEADER_SIZE);
        ADD_FAILURE() << "build " << r << ":\n" << log << "\nheader:\n" << head.substr(head.find("NNGLD_OPT_"));
        _glDeleteObjectARB(object);
        // Leave the failing profile behind and go on with the others.
        const NNS_COMPILED_SHADER none = {NNE_SHADERTYPE_NONE, 0, 0, 0};
        nnRegistCompiledShaderProfileGL(&none, &failed);
    }
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(nngBuildShaderCurrentNum, nnGetCurrentShaderProfileNumberGL());
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    nnReleaseShaderGL();
    nnClearShaderProfilesGL();
}
