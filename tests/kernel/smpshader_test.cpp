/*
 * Tests the kernel's shader builder as it compiles the standard shader pair for the registered
 * profiles, and how it reports and recovers from broken, missing or foreign source files. The
 * StdShaderBuild fixture opens a GL window, configures the graphics system, writes the shader pair
 * into a temporary folder, moves into that folder and fills a shader config. Each test may adjust
 * that config before calling configure(). Tests then register profiles, call smpBuildShader and
 * check the built manager records, the count still waiting, stderr, and the error.log, error.vert
 * and error.frag files in the working folder. TearDown releases shaders and profiles before
 * returning to the saved working directory.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "datawriter/std_shader.h"
#include "kernel/tallowmir/smpbin.h"
#include "kernel/tallowmir/smpshader.h"
#include "nn/model_fixture.h"
#include "nn/nnsystem.h"
#include "support/gl_window.h"
#include "support/shader_profile.h"
#include "support/test_support.h"

namespace {

// Reads the file's bytes unchanged. A file that cannot be opened inserts nothing, so the result is
// an empty string, which later checks rely on for a missing error.log.
std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A GL window, the graphics library configured as the kernel does it, and
// our standard shader pair in a working folder of our own.
class StdShaderBuild : public ::testing::Test {
protected:
    // The previous directory is saved before chdir, so TearDown can return to it. The relative
    // paths used later, such as "data-global/..." and "error.log", then resolve inside the
    // temporary folder.
    void SetUp() override
    {
        ASSERT_TRUE(m_win.open(64, 64));
        // Same 64 by 64 size as the window opened just above.
        NNS_CONFIG_GL gl = {64, 64};
        nnConfigureSystemGL(&gl);
        std::string error;
        ASSERT_TRUE(demodata::writeStandardShader(m_dir.path(), &error)) << error;
        ASSERT_NE(getcwd(m_cwd, sizeof(m_cwd)), nullptr);
        ASSERT_EQ(chdir(m_dir.path().c_str()), 0);
        nnSetUpShaderConfigBasicGL(&m_config);
        m_config.bNormalizeVertexNormal = NNE_TRUE;
        m_config.nMaxParallelLight = 2;
        m_config.bLightAmbient = NNE_TRUE;
        m_config.nUserUniform = 2;
        m_config.bHalfFloat = NNE_FALSE;
    }
    void TearDown() override
    {
        // Shaders and profiles are released before leaving the folder, so the next test starts
        // with nothing registered or built.
        nnReleaseShaderGL();
        nnClearShaderProfilesGL();
        EXPECT_EQ(chdir(m_cwd), 0);
    }
    void configure()
    {
        // Converts the byte size to whole Uint64 words, plus one, so the storage is 8-byte aligned
        // and at least as large as asked. For example, 1000 bytes gives 126 words, or 1008 bytes.
        // The same 256 goes to both calls, so the buffer matches the configuration.
        m_buf.assign(nnCalcShaderManageBufferSizeGL(256) / 8 + 1, 0);
        nnConfigureShaderGL(&m_config, m_buf.data(), 256);
    }
    void expectAllBuiltAsGLSL()
    {
        // Nothing may still wait, and each of the nngBuildShaderCurrentNum built records must be
        // GLSL; a failure reports the index.
        EXPECT_EQ(nnGetUnbuildShaderProfileNumberGL(), 0);
        for (Sint32 i = 0; i < nngBuildShaderCurrentNum; ++i) {
            EXPECT_EQ(nnGetShaderManagerOneGL(i)->ShaderType, NNE_SHADERTYPE_GLSL) << i;
        }
    }

    testsupport::GlWindow m_win;
    testsupport::TempDir m_dir;
    char m_cwd[4096];
    NNS_SHADER_CONFIG m_config;
    std::vector<Uint64> m_buf;
};

}  // namespace

TEST_F(StdShaderBuild, DefaultsAndTheFixtureModelsProfilesCompileAndLink)
{
    configure();
    std::vector<uint8_t> img = demodata::writeModelFile(fixtureModel());
    NNS_OBJECT* obj = nullptr;
    smpBinSetUpObject(&obj, nullptr, img.data(), Uint32(img.size()), "fixture.lno");
    ASSERT_NE(obj, nullptr);
    // Five draw-flag words, one of them set only above bit 31, to check that the upper half of
    // NNF_DRAWOBJ is carried through.
    const NNF_DRAWOBJ flags[] = {0, 0x20000000, NNF_DRAWOBJ(0x2) << 32, 0x80 | 0x800, 0x50000 | 0x40000000};
    for (NNF_DRAWOBJ f : flags) {
        EXPECT_GT(nnRegistObjectShaderProfilesGL(obj, f), 6);
    }
    smpBinReleaseSetUp(img.data());
    Sint32 waiting = nnGetUnbuildShaderProfileNumberGL();
    EXPECT_GT(waiting, 8);
    // A successful build must print nothing, so stderr is captured and checked to be empty.
    testing::internal::CaptureStderr();
    EXPECT_EQ(smpBuildShader(), 1);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(err.empty()) << err;
    // Every profile that was waiting before the build is now built, no more and no fewer.
    EXPECT_EQ(nngBuildShaderCurrentNum, waiting);
    expectAllBuiltAsGLSL();
    const NNS_SHADER_MANAGER* print = nnSearchShaderManager(nngPrintShaderName);
    ASSERT_NE(print, nullptr);
    EXPECT_GE(print->TexBaseSamplerLocation, 0);
    EXPECT_GE(print->TexBaseAlphaLocation, 0);
    // The fixed profile with only lighting turned on must resolve to a built record that has a
    // parallel-light uniform.
    NNS_SHADER_PROFILE lit = nngFixedShaderProfile;
    lit.bLighting = NNE_TRUE;
    const NNS_SHADER_MANAGER* litRec = nnSearchShaderManager(nnGetShaderNameGL(&lit));
    ASSERT_NE(litRec, nullptr);
    EXPECT_GE(litRec->NumParallelLightLocation, 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(StdShaderBuild, EveryKindOfProfileCompiles)
{
    m_config.nMaxPointLight = 2;
    m_config.nMaxSpotLight = 2;
    m_config.PointLightDistAtten = NNE_ATTEN_INVQUADRATIC;
    m_config.FogModel = NNE_FOG_LINEAR;
    m_config.bDistanceFog = NNE_TRUE;
    m_config.bCalcBinormal = NNE_TRUE;
    configure();
    // The fixed seed makes the 40 random profiles the same on every run. Each of the 30 flag
    // fields is set with a chance of about one in three.
    std::mt19937 rng(18);
    for (int i = 0; i < 40; ++i) {
        NNS_SHADER_PROFILE p = nngFixedShaderProfile;
        for (int f = 0; f < 30; ++f) {
            testsupport::setProfileField(p, f, (rng() % 3 == 0) ? 1 : 0);
        }
        p.nFragParallelLight = Sint32(rng() % 3);
        p.NormalMapType = Sint32(rng() % 3);
        p.nDecalMap = Sint32(rng() % 4);
        p.nShadowMap = Sint32(rng() % 3);
        for (Sint32& t : p.TexCoord) {
            // Values from -2 to 3, so negative texture-coordinate indices are covered too.
            t = Sint32(rng() % 6) - 2;
        }
        p.nVertexMatrixIndex = rng() % 5;
        ASSERT_GE(nnRegistShaderProfileGL(&p), 0);
    }
    testing::internal::CaptureStderr();
    Sint32 r = smpBuildShader();
    std::string err = testing::internal::GetCapturedStderr();
    // On failure, the message shows both the captured stderr and the driver log written to
    // error.log.
    ASSERT_EQ(r, 1) << err << slurp("error.log");
    expectAllBuiltAsGLSL();
    m_config.FogModel = NNE_FOG_EXP2;
    m_config.bFragmentFog = NNE_TRUE;
    nnReleaseShaderGL();
    configure();
    // smpBuildShaderGLSL signals success with 0, unlike smpBuildShader's 1. The rebuild runs under
    // the changed fog settings.
    EXPECT_EQ(smpBuildShaderGLSL(), 0);
    expectAllBuiltAsGLSL();
}

TEST_F(StdShaderBuild, AFailedBuildLeavesItsFilesAndResumes)
{
    configure();
    const std::string good = slurp("data-global/nnstdshader/nnstdshader.frag");
    {
        std::ofstream broken("data-global/nnstdshader/nnstdshader.frag", std::ios::binary | std::ios::trunc);
        broken << "void main()\n{\n    gl_FragColor = vec4(1.0) +;\n}\n";
    }
    testing::internal::CaptureStderr();
    // The build fails at the first profile, so nothing is counted as built and all six default
    // profiles are left waiting.
    EXPECT_EQ(smpBuildShader(), -1);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(nngBuildShaderCurrentNum, 0);
    EXPECT_EQ(nnGetUnbuildShaderProfileNumberGL(), 6) << "the failing profile and those behind it wait";
    const std::string log = slurp("error.log");
    // rfind with a start position of 0 matches only at offset 0, so this checks that the log
    // begins with the stage line.
    EXPECT_EQ(log.rfind("Compile error in fragment shader.\n", 0), 0u) << log;
    EXPECT_GT(log.size(), 40u) << "the driver's log follows";
    const std::string vert = slurp("error.vert"), frag = slurp("error.frag");
    // The saved vertex source starts with the profile's defines, followed by the standard source
    // text.
    EXPECT_EQ(vert.rfind("#define NNGLD_PROF_NORMALIZE_VTX_NORMAL (1)\n", 0), 0u);
    EXPECT_NE(vert.find("Standard shader, vertex stage"), std::string::npos);
    EXPECT_NE(frag.find("vec4(1.0) +;"), std::string::npos);
    EXPECT_EQ(frag.size(), 2800u + 48u);

    // A temporary stream writes the good text back and closes at the end of the statement, before
    // the next build reads it.
    std::ofstream("data-global/nnstdshader/nnstdshader.frag", std::ios::binary | std::ios::trunc) << good;
    EXPECT_EQ(smpBuildShader(), 1);
    EXPECT_EQ(nngBuildShaderCurrentNum, 6);
    // With nothing waiting, the builder still returns 1 rather than reporting a failure.
    EXPECT_EQ(smpBuildShader(), 1) << "nothing waiting: still 1";

    std::remove("data-global/nnstdshader/nnstdshader.vert");
    std::remove("error.log");
    testing::internal::CaptureStderr();
    EXPECT_EQ(smpBuildShader(), -1);
    EXPECT_EQ(smpBuildShaderCgc(NNE_FALSE), -1);
    std::string err = testing::internal::GetCapturedStderr();
    // error.log was removed just before, so an empty read means this failure created no error
    // file.
    EXPECT_TRUE(slurp("error.log").empty()) << "a missing source writes no error file";
    EXPECT_NE(err.find("offline shader compiler"), std::string::npos);

    char name[128];
    NNS_SHADER_PROFILE p = nngFixedShaderProfile;
    p.UserProfileDrawobj = 1;
    smpMakeVertexShaderFileName(name, &p);
    // For this profile, the compiled vertex file's name is built from the compiled-shader folder,
    // the source's base name and a fixed hexadecimal key.
    EXPECT_STREQ(name, "./data-global/nncompiledshader//nnstdshader_0000000000000002036db6d800000000.vert");
}

// Every model's load builds again: a source that does not compile is compiled
// and named once, not once a model, until its text changes.
TEST_F(StdShaderBuild, AFailingSourceIsCompiledAndNamedOnceUntilItChanges)
{
    configure();
    const std::string good = slurp("data-global/nnstdshader/nnstdshader.frag");
    auto breakWith = [](const char* text) {
        std::ofstream("data-global/nnstdshader/nnstdshader.frag", std::ios::binary | std::ios::trunc) << text;
    };
    breakWith("void main()\n{\n    gl_FragColor = vec4(1.0) *;\n}\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(smpBuildShader(), -1);
    // Removing the log here makes its absence after the loop show that none of the thirty builds
    // compiled the failing text again.
    std::remove("error.log");
    // Thirty models, each with a profile of its own, each building.
    for (int model = 0; model < 30; ++model) {
        NNS_SHADER_PROFILE p = nngFixedShaderProfile;
        p.bLighting = NNE_TRUE;
        p.nVertexMatrixIndex = model % 5;
        p.TexCoord[0] = model % 4;
        nnRegistShaderProfileGL(&p);
        EXPECT_EQ(smpBuildShader(), -1) << model;
    }
    std::string said = testing::internal::GetCapturedStderr();
    const std::string name = "./data-global/nnstdshader/nnstdshader.frag";
    ASSERT_NE(said.find(name), std::string::npos) << said;
    // find and rfind agree only when the name appears exactly once across all thirty-one builds.
    EXPECT_EQ(said.find(name), said.rfind(name)) << said;
    // A compile that fails writes its log: none was written, none was made.
    EXPECT_FALSE(std::filesystem::exists("error.log"));

    // Another mistake is another text: compiled, logged and named again.
    breakWith("void main()\n{\n    gl_FragColor = vec4(1.0) -;\n}\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(smpBuildShader(), -1);
    EXPECT_EQ(smpBuildShader(), -1);
    said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(name), std::string::npos) << said;
    EXPECT_EQ(said.find(name), said.rfind(name)) << said;
    // The new broken text was compiled, so error.frag now holds it.
    EXPECT_NE(slurp("error.frag").find("vec4(1.0) -;"), std::string::npos);

    // Mended: every waiting profile builds.
    breakWith(good.c_str());
    EXPECT_EQ(smpBuildShader(), 1);
    EXPECT_EQ(nnGetUnbuildShaderProfileNumberGL(), 0);
    expectAllBuiltAsGLSL();
}

// What nobody here wrote in place of a source: refused before the driver
// sees it (a FIFO without blocking, an empty file without a null text), each
// named once however many models build; mended, the build resumes.
TEST_F(StdShaderBuild, ForeignSourcesAreRefusedByNameOnce)
{
    struct Kind {
        testsupport::ForeignFile file;
        const char* said;
    };
    const Kind kinds[] = {
        {testsupport::FOREIGN_FILES[0], "not a regular file"},
        {testsupport::FOREIGN_FILES[1], "not a regular file"},
        {testsupport::FOREIGN_FILES[2], "empty"},
        {testsupport::FOREIGN_FILES[3], "not shader text"},
        {{"text that is no shader",
          [](const std::string& p) { std::ofstream(p, std::ios::binary) << "Lorem ipsum dolor sit amet;\n"; }},
         "Compile error"},
    };
    configure();
    for (const Kind& k : kinds) {
        for (const char* source :
             {"data-global/nnstdshader/nnstdshader.vert", "data-global/nnstdshader/nnstdshader.frag"}) {
            SCOPED_TRACE(std::string(k.file.what) + " as " + source);
            // A folder of its own each time: a file is named once a while.
            testsupport::TempDir dir;
            std::string error;
            // A fresh folder and shader pair for each case, so a name reported in an earlier case
            // does not suppress the report in this one.
            ASSERT_TRUE(demodata::writeStandardShader(dir.path(), &error)) << error;
            testsupport::WorkingFolder in(dir.path());
            const std::string good = slurp(source);
            std::remove(source);
            k.file.make(source);
            // Every profile waiting again.
            nnReleaseShaderGL();
            nnClearShaderProfilesGL();
            configure();
            ASSERT_GT(nnGetUnbuildShaderProfileNumberGL(), 0);
            testing::internal::CaptureStderr();
            EXPECT_EQ(smpBuildShader(), -1);
            EXPECT_EQ(smpBuildShader(), -1) << "a second model's build";
            EXPECT_EQ(smpBuildShaderGLSL(), -1);
            const std::string said = testing::internal::GetCapturedStderr();
            const std::string name = std::string("./") + source;
            const size_t at = said.find(name);
            ASSERT_NE(at, std::string::npos) << said;
            // Searching again from one past the first match finds any second report of the same
            // name.
            EXPECT_EQ(said.find(name, at + 1), std::string::npos) << said;
            EXPECT_NE(said.find(k.said), std::string::npos) << said;
            // Besides naming the file and its problem, the output must mention the fixed-function
            // fallback.
            EXPECT_NE(said.find("fixed-function"), std::string::npos) << said;
            EXPECT_GT(nnGetUnbuildShaderProfileNumberGL(), 0);

            // remove_all is used because the foreign file may be a FIFO or a folder, which a plain
            // file removal may not handle.
            std::filesystem::remove_all(source);
            std::ofstream(source, std::ios::binary) << good;
            EXPECT_EQ(smpBuildShader(), 1);
            EXPECT_EQ(nnGetUnbuildShaderProfileNumberGL(), 0);
        }
    }
    // The library's builder takes an empty text without a buffer.
    std::vector<char> work(nnCalcBuildShaderWorkBufferSizeGL(0, 0));
    // The work buffer is sized for two zero-length texts; a null text of length 0 must give 0.
    EXPECT_EQ(nnBuildShaderGL(work.data(), nullptr, 0, nullptr, 0), 0);
}
