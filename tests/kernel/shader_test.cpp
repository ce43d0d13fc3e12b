/*
 * Builds the post-process shader classes in a real GL window and checks that their programs link,
 * that their uniforms are found and that their Gaussian weights add up. The fixture writes the
 * shader sources into a temporary folder and makes it the working folder, because the classes open
 * their files by relative path. Stdout is captured around the shader classes because they print
 * lines as they are built and destroyed, and those lines are checked or thrown away.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "datawriter/post_shaders.h"
#include "kernel/shader.h"
#include "kernel/shaders/shader_gauss.h"
#include "kernel/shaders/shader_gauss2.h"
#include "kernel/shaders/shader_hdr.h"
#include "kernel/tallowmir/glprocs_link.h"
#include "support/gl_window.h"
#include "support/test_support.h"

namespace {

// A GL window, and the demo tree's shader sources in a folder of our own as
// the working folder (the classes open their files relative to it).
class Shader : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The window opens first, so a GL context exists before any shader is compiled.
        ASSERT_TRUE(m_win.open(64, 64));
        std::string error;
        ASSERT_TRUE(demodata::writePostShaders(m_dir.path(), &error)) << error;
        // The old working folder is saved before the chdir, so TearDown can return to it and the
        // next test starts from the same place.
        ASSERT_NE(getcwd(m_cwd, sizeof(m_cwd)), nullptr);
        ASSERT_EQ(chdir(m_dir.path().c_str()), 0);
    }
    void TearDown() override { EXPECT_EQ(chdir(m_cwd), 0); }

    // Reads the link status straight from GL for the program handle; zero means the link failed.
    static bool linked(clShader* s)
    {
        GLint status = 0;
        _glGetObjectParameterivARB(s->getHandle(), GL_OBJECT_LINK_STATUS_ARB, &status);
        return status != 0;
    }

    testsupport::GlWindow m_win;
    testsupport::TempDir m_dir;
    char m_cwd[4096];
};

}  // namespace

TEST_F(Shader, GaussBuildsBothPassesAndPrintsItsWeights)
{
    testing::internal::CaptureStdout();
    {
        clShaderGauss g;
        EXPECT_TRUE(linked(g.getShaderX()));
        EXPECT_TRUE(linked(g.getShaderY()));
        EXPECT_GE(g.getShaderX()->getUniformLocation("sampler1"), 0);
        EXPECT_GE(g.getShaderY()->getUniformLocation("sampler2"), 0);
        const float want[4] = {0.179340f, 0.168475f, 0.139670f, 0.102185f};
        // The seven-tap kernel is symmetric, so the centre weight counts once and each of the
        // other three twice: 0.179340 + 2 × (0.168475 + 0.139670 + 0.102185) = 1.000000.
        float sum = g.getWeight()[0];
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(g.getWeight()[i], want[i], 5e-7f) << i;
            sum += i ? 2 * g.getWeight()[i] : 0;
        }
        EXPECT_NEAR(sum, 1.0f, 1e-6f);
        g.getShaderX()->bind();
        // The sampler unit is set while the X program is bound, then the program is unbound, and
        // GL must report no error.
        g.setSamplerUnit(0, 3);
        clShader::unbind();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
    std::string out = testing::internal::GetCapturedStdout();
    // The destructor's banner line is present because g leaves its scope before the capture ends.
    EXPECT_NE(out.find("\u25a0\u25a0 clShaderGauss::clShaderGauss()\n"), std::string::npos);
    EXPECT_NE(out.find("weight[0] = 0.179340 \nweight[1] = 0.168475 \nweight[2] = 0.139670 \nweight[3] = 0.102185 \n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("\u25a0\u25a0 clShaderGauss::~clShaderGauss()\n"), std::string::npos);
}

TEST_F(Shader, WeightsFlattenWithDispersionAndGatherAtTheCentreWithout)
{
    testing::internal::CaptureStdout();
    clShaderGauss g;
    // A huge dispersion flattens the curve so that each of the seven taps nears 1/7, while a tiny
    // one puts all the weight on the centre tap.
    g.calcWeight(1e6f);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(g.getWeight()[i], 1.0f / 7, 1e-5f);
    }
    g.calcWeight(0.01f);
    EXPECT_NEAR(g.getWeight()[0], 1.0f, 1e-6f);
    EXPECT_NEAR(g.getWeight()[3], 0.0f, 1e-6f);
    testing::internal::GetCapturedStdout();
}

TEST_F(Shader, HdrFindsEveryUniform)
{
    testing::internal::CaptureStdout();
    clShaderHDR hdr;
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(linked(hdr.getShader()));
    int ids[9];
    // All nine uniform locations must be found, and no two may be the same.
    hdr.getUniformIds(ids);
    for (int i = 0; i < 9; ++i) {
        EXPECT_GE(ids[i], 0) << "uniform " << i;
        for (int j = 0; j < i; ++j) {
            EXPECT_NE(ids[i], ids[j]);
        }
    }
    // Each setter runs with the program bound, and any GL error from them fails the check below.
    hdr.bind();
    hdr.setBaseTexture(0);
    hdr.setGlareTexture(1);
    hdr.setDepthTexture(2);
    hdr.setGammaThreshold(2.2f);
    hdr.setLuminanceThreshold(0.8f);
    hdr.setDepthOffset(0.1f);
    hdr.setDepthMax(1);
    hdr.setDepthScale(2);
    hdr.setColorOffset(0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    hdr.unbind();
}

TEST_F(Shader, Gauss2BuildsEachModeFromItsOwnPair)
{
    testing::internal::CaptureStdout();
    for (auto mode : {clShaderGauss2::MODE_COLOR_TO_COLOR, clShaderGauss2::MODE_ALPHA_TO_COLOR,
                      clShaderGauss2::MODE_ALPHA_TO_ALPHA}) {
        clShaderGauss2 g(mode);
        EXPECT_TRUE(linked(g.getShader())) << mode;
        EXPECT_GE(g.getTextureId(), 0) << mode;
    }
    // Without the "gauss2_a" pair only the alpha-to-alpha mode lacks its program.
    std::remove("data-global/shader/gauss2_a.frag");
    testing::internal::CaptureStderr();
    clShaderGauss2 a(clShaderGauss2::MODE_ALPHA_TO_ALPHA);
    clShaderGauss2 c(clShaderGauss2::MODE_COLOR_TO_COLOR);
    // 7 is not one of the enum's modes: construction prints a message to stderr and still yields a
    // texture id.
    clShaderGauss2 bad(static_cast<clShaderGauss2::emMode>(7));
    std::string err = testing::internal::GetCapturedStderr();
    // The stdout captured since the loop began is thrown away.
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(a.getTextureId(), -1);
    EXPECT_FALSE(linked(a.getShader()));
    EXPECT_GE(c.getTextureId(), 0);
    EXPECT_GE(bad.getTextureId(), 0) << "an unknown mode builds the colour blur";
    EXPECT_NE(err.find("clShader::Link(): cannot link program object"), std::string::npos) << err;
    EXPECT_NE(err.find("no blur mode 7"), std::string::npos) << err;
}

TEST_F(Shader, AMissingSourceCompilesToNothingAndNamesNoFile)
{
    testing::internal::CaptureStderr();
    // A missing file gives empty source and a failed compile, and the error output never names the
    // file.
    clVertexShader missing("data-global/shader/nothing_here.vert");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(missing.getSource().empty());
    EXPECT_EQ(err.find("nothing_here"), std::string::npos);
    EXPECT_FALSE(missing.compile());

    clVertexShader vs("data-global/shader/hdr.vert");
    clFragmentShader fs("data-global/shader/hdr.frag");
    EXPECT_FALSE(vs.getSource().empty());
    EXPECT_TRUE(vs.compile());
    clShader program;
    testing::internal::CaptureStdout();
    // Each attach prints one success line with the program's handle, so two attaches print that
    // line twice.
    program.attach(&vs);
    program.attach(&fs);
    std::string out = testing::internal::GetCapturedStdout();
    std::string line = "glUseProgramObjectARB() success handle = " + std::to_string(program.getHandle()) + "\n";
    EXPECT_EQ(out, line + line);
    EXPECT_TRUE(program.link());
    // An attribute name the linked program lacks gives -1.
    EXPECT_EQ(program.getAttribLocation("no_such_attribute"), -1);
}
