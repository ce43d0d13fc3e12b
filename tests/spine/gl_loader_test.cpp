/*
 * Checks the GL entry point loader. orvaglInitProcAddress fetches each pointer through the
 * resolver set by orvaglSetResolver and leaves null where the resolver gives none; with argument 1
 * it prints one warning per gap, with 0 it stays silent. orvaglFindMissingProc names the first
 * null pointer and its family. orvaglFindMissingFamily judges a version string and extension list
 * against the families. orvaglRequireProcs exits with code 1 when something is missing. TearDown
 * clears the resolver and fetches again, so later tests see the driver's pointers.
 */
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstring>
#include <string>

#include "kernel/tallowmir/glprocs_link.h"
#include "support/gl_window.h"

namespace {

// A driver without framebuffer objects and without glUseProgram.
void* lackingResolver(const char* name)
{
    // strstr matches any name that contains Framebuffer, so every EXT framebuffer entry point goes
    // missing along with glUseProgram.
    if (std::strstr(name, "Framebuffer") != nullptr || std::strcmp(name, "glUseProgram") == 0) {
        return nullptr;
    }
    // The static char only supplies a stable non-null address, so the loader records every other
    // entry point as present.
    static char dummy;
    return &dummy;
}

class SpineGlLoader : public ::testing::Test {
protected:
    void TearDown() override
    {
        orvaglSetResolver(nullptr);
        orvaglInitProcAddress(0);
    }
};

}  // namespace

TEST_F(SpineGlLoader, MissingEntryPointsStayNullAndAreReportedInTableOrderOnlyWithWarnings)
{
    orvaglSetResolver(lackingResolver);
    testing::internal::CaptureStderr();
    orvaglInitProcAddress(1);
    std::string loud = testing::internal::GetCapturedStderr();
    // The warnings come in the loader's table order, with glUseProgram ahead of the framebuffer
    // calls, and not sorted by name.
    EXPECT_EQ(loud,
              "WARNING: glUseProgram: 0 address.\n"
              "WARNING: glBindFramebufferEXT: 0 address.\n"
              "WARNING: glDeleteFramebuffersEXT: 0 address.\n"
              "WARNING: glGenFramebuffersEXT: 0 address.\n"
              "WARNING: glFramebufferTexture2DEXT: 0 address.\n"
              "WARNING: glCheckFramebufferStatusEXT: 0 address.\n");
    EXPECT_EQ(_glUseProgram, nullptr);
    EXPECT_NE(_glBlendColor, nullptr);

    testing::internal::CaptureStderr();
    // A silent fetch prints nothing, but the gap is still there for orvaglFindMissingProc to
    // report.
    orvaglInitProcAddress(0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    const char* family = nullptr;
    EXPECT_STREQ(orvaglFindMissingProc(&family), "glUseProgram");
    EXPECT_STREQ(family, "OpenGL 2.0");
}

TEST_F(SpineGlLoader, FamiliesAreCheckedAgainstTheContextsVersionAndExtensions)
{
    const char* all =
        "GL_ARB_vertex_program GL_ARB_fragment_program GL_ARB_shader_objects GL_ARB_vertex_shader "
        "GL_ARB_fragment_shader GL_EXT_compiled_vertex_array GL_EXT_framebuffer_object";
    struct Case {
        const char* version;
        const char* extensions;
        const char* missing;
    } cases[] = {
        {"2.1 Mesa 22.3.6", all, nullptr},
        {"4.5 (Compatibility Profile) Mesa", all, nullptr},
        {"1.4 Mesa", all, "OpenGL 1.5"},
        {"2.1", "GL_ARB_vertex_program GL_ARB_fragment_program GL_ARB_shader_objects", "ARB shader objects"},
        {"2.1",
         "GL_ARB_vertex_program GL_ARB_fragment_program GL_ARB_shader_objects GL_ARB_vertex_shader "
         "GL_ARB_fragment_shader GL_EXT_compiled_vertex_array GL_EXT_framebuffer_objectX",
         "EXT"},
        {nullptr, nullptr, "OpenGL 1.2"},
    };
    // Each case expects the first family the context fails. Version 1.4 fails OpenGL 1.5. A 2.1
    // list without GL_ARB_vertex_shader fails ARB shader objects. A name with a trailing X does
    // not match GL_EXT_framebuffer_object, so EXT fails. Null strings give OpenGL 1.2. A version
    // with trailing text, such as the 4.5 profile string, passes.
    for (const Case& c : cases) {
        const char* got = orvaglFindMissingFamily(c.version, c.extensions);
        EXPECT_STREQ(got, c.missing) << (c.version != nullptr ? c.version : "no version");
    }
}

TEST_F(SpineGlLoader, MesaUnderXvfbOffersEverythingTheProgramCalls)
{
    testsupport::GlWindow win;
    ASSERT_TRUE(win.open(16, 16));
    // The fetch runs after the window opens and with no resolver set, so the pointers come from
    // the real context.
    orvaglInitProcAddress(0);
    EXPECT_EQ(orvaglFindMissingFamily(reinterpret_cast<const char*>(glGetString(GL_VERSION)),
                                      reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS))),
              nullptr);
    const char* family = nullptr;
    EXPECT_EQ(orvaglFindMissingProc(&family), nullptr);
    // A pointer is the driver's function: a 1.4 call through it takes effect.
    _glBlendFuncSeparate(GL_ONE, GL_ZERO, GL_ZERO, GL_ONE);
    GLint src_alpha = -1;
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &src_alpha);
    EXPECT_EQ(src_alpha, GL_ZERO);
}

TEST_F(SpineGlLoader, AMissingEntryPointEndsStartUpWithCode1)
{
    // The threadsafe style runs the statement in a fresh process, so the child opens its own
    // window and context.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child must exit with code 1 and print the missing name and family. The parentheses are
    // escaped because the last argument is a regular expression.
    EXPECT_EXIT(
        {
            testsupport::GlWindow win;
            win.open(16, 16);
            orvaglSetResolver(lackingResolver);
            orvaglInitProcAddress(0);
            orvaglRequireProcs();
        },
        ::testing::ExitedWithCode(1), "lacks glUseProgram \\(OpenGL 2.0\\)");
}
