#include <gtest/gtest.h>

#include <string>

#include "glow_fixture.h"
#include "kelmor/effect/hdr.h"
#include "support/test_support.h"

using namespace effecttest;

// The glare's programs are kept for the whole run. Made where their sources
// are missing, they are not kept: that race copies its picture plainly, and
// a later race that finds the sources draws the glare.
TEST_F(Glow, HDRProgramsThatDidNotBuildAreMadeAgainByTheNextRace)
{
    auto scene = [] {
        fill(DRAW_BUFFER_ID_MAIN1, 0, 0, 1, 1, 0.25f, 0.25f, 0.25f);
        fill(DRAW_BUFFER_ID_MAIN1, 0.4f, 0.35f, 0.6f, 0.65f, 1, 1, 1);
    };
    clHDR::freeClass();
    {
        testsupport::TempDir empty;
        testsupport::ScopedChdir in(empty.path());
        testing::internal::CaptureStderr();
        clHDR::initClass();
        testing::internal::GetCapturedStderr();
    }
    {
        clHDR plain;
        scene();
        bindTarget();
        testing::internal::CaptureStderr();
        plain.draw_(DRAW_BUFFER_ID_MAIN1, false, -1.0f);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("copied without glare"), std::string::npos) << said;
        EXPECT_EQ(said.find("cannot use program"), std::string::npos) << said;
        EXPECT_EQ(green(probe(0.5f, 0.5f)), 255);
        EXPECT_NEAR(green(probe(0.35f, 0.5f)), 64, 1) << "a plain copy: no glare beside the square";
    }

    testing::internal::CaptureStderr();
    clHDR::initClass();
    const std::string made = testing::internal::GetCapturedStderr();
    EXPECT_EQ(made.find("GL error"), std::string::npos) << made;
    clHDR glare;
    scene();
    bindTarget();
    glare.draw_(DRAW_BUFFER_ID_MAIN1, false, -1.0f);
    fbo().bind(DRAW_BUFFER_ID_GLARE_X);
    const int edge = green(probe(0.385f, 0.5f, 128, 128));
    EXPECT_GT(edge, 70) << "the glare buffer holds a blurred copy";
    EXPECT_LT(edge, 250);
    fbo().unbind();
}
