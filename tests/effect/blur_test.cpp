#include <algorithm>
#include <limits>

#include "effect/glow_fixture.h"
#include "kelmor/effect/blur.h"

using effecttest::Glow;

namespace {

// The scene the blur samples: green, with a red vertical band where the
// outermost layer's left edge samples (u about 0.19 at zoom 1.6) and a blue
// one in the middle.
void blurScene()
{
    Glow::fill(DRAW_BUFFER_ID_MAIN2, 0, 0, 1, 1, 0, 0.8f, 0);
    Glow::fill(DRAW_BUFFER_ID_MAIN2, 0.14f, 0, 0.24f, 1, 0.8f, 0, 0);
    Glow::fill(DRAW_BUFFER_ID_MAIN2, 0.45f, 0, 0.55f, 1, 0, 0, 0.8f);
}

// A layer shows the scene's colours; the speed lines are grey.
bool layered(uint32_t c)
{
    return std::max(Glow::red(c), Glow::green(c)) > Glow::blue(c) + 20;
}

// Between two speed lines at the screen's left edge.
const float l_edge_x = 0.005f, l_edge_y = 0.555f;

clBlur& active(clBlur& b, float fead)
{
    b.setState(true);
    b.setFocusLine(true);
    b.setFeadPer(fead);
    return b;
}

}  // namespace

TEST_F(Glow, BlurWithLinesOffDrawsNothingButKeepsSwingingAndFalling)
{
    clBlur b;
    b.setState(true);
    blurScene();
    bindTarget();
    b.draw(DRAW_BUFFER_ID_MAIN2);
    EXPECT_EQ(probe(0.01f, 0.5f), 0u);
    EXPECT_EQ(probe(0.5f, 0.98f), 0u);
    EXPECT_EQ(b.getScaling(), 1.0f);
    EXPECT_EQ(b.getSign(), -1.0f);
    b.setState(false);
    b.draw(DRAW_BUFFER_ID_MAIN2);
    EXPECT_FLOAT_EQ(b.getScaling(), 0.8f);
    EXPECT_EQ(b.getSign(), 1.0f);
    EXPECT_FLOAT_EQ(b.getSwing(), -0.02f);
    EXPECT_EQ(probe(0.01f, 0.5f), 0u);
    fbo().unbind();
}

// Layers magnify the picture about the centre: the screen's left edge shows
// the red band from inside the picture, its corners the green, the inner
// rectangle nothing; the speed lines cross the open bottom of it.
TEST_F(Glow, BlurLayersZoomOutwardsAndLinesFlicker)
{
    clBlur b;
    active(b, 1.0f);
    blurScene();
    bindTarget();
    b.draw(DRAW_BUFFER_ID_MAIN2);
    const uint32_t left = probe(l_edge_x, l_edge_y);
    EXPECT_GT(red(left), 140) << std::hex << left;
    EXPECT_LT(green(left), 80) << std::hex << left;
    EXPECT_FALSE(layered(probe(0.5f, 0.5f)));
    // Speed lines: on the downward spoke, not between spokes.
    const uint32_t on = probe(0.5f, 0.1f), off = probe(0.515f, 0.1f);
    EXPECT_GT(green(on), 25) << std::hex << on;
    EXPECT_LT(green(off), green(on) / 2) << std::hex << off;
    EXPECT_EQ(b.getCenterLineAnimFrame(), 1);

    // Every frame the swing alternates and the lines step through their four mirrorings.
    float swing = b.getSwing();
    for (int f = 2; f <= 5; ++f) {
        b.draw(DRAW_BUFFER_ID_MAIN2);
        EXPECT_FLOAT_EQ(b.getSwing(), -swing);
        swing = b.getSwing();
        EXPECT_EQ(b.getCenterLineAnimFrame(), f % 4);
    }
    fbo().unbind();
}

// Fade 1 leaves the inner rectangle X 0.3..0.7, Y -0.3..0.7; fade 0 widens
// it to X 0.2..0.8, Y -0.5..0.9.
TEST_F(Glow, BlurInnerRectangleFollowsTheFade)
{
    struct Case {
        float fead;
        bool band_left, band_top;
    } cases[] = {{1.0f, true, true}, {0.0f, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fead);
        clBlur b;
        active(b, c.fead);
        b.setFocusLine(true);
        blurScene();
        bindTarget();
        b.setFocusLine(false);
        b.draw(DRAW_BUFFER_ID_MAIN2);  // nothing: the next draw has the same swing as the first
        bindTarget();
        b.setFocusLine(true);
        b.draw(DRAW_BUFFER_ID_MAIN2);
        EXPECT_EQ(layered(probe(0.25f, 0.45f)), c.band_left);
        EXPECT_EQ(layered(probe(0.65f, 0.85f)), c.band_top);
        EXPECT_TRUE(layered(probe(0.1f, 0.45f)));
        fbo().unbind();
    }
}

TEST_F(Glow, BlurOneDrawAfterDeactivationShowsLayersWithoutLines)
{
    clBlur b;
    active(b, 1.0f);
    blurScene();
    bindTarget();
    b.draw(DRAW_BUFFER_ID_MAIN2);
    b.setState(false);
    bindTarget();
    b.draw(DRAW_BUFFER_ID_MAIN2);
    EXPECT_TRUE(layered(probe(l_edge_x, l_edge_y)));
    EXPECT_EQ(probe(0.5f, 0.1f), 0u);
    bindTarget();
    b.draw(DRAW_BUFFER_ID_MAIN2);
    EXPECT_EQ(probe(l_edge_x, l_edge_y), 0u);
    fbo().unbind();
}

TEST_F(Glow, BlurHoldsItsSettingsAndSkipsAMissingBuffer)
{
    clBlur b;
    b.setFeadPer(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(b.getFead(), 0.0f);
    // No layers below 0; zoom at most 2, so the edge never reaches the
    // blue middle of the picture.
    b.setLayerNum(-4);
    active(b, 1.0f);
    blurScene();
    bindTarget();
    b.draw(DRAW_BUFFER_ID_MAIN2);
    EXPECT_FALSE(layered(probe(l_edge_x, l_edge_y)));
    b.setLayerNum(50);
    b.setLayerScaling(100.0f);
    bindTarget();
    b.draw(DRAW_BUFFER_ID_MAIN2);
    const uint32_t edge = probe(l_edge_x, l_edge_y);
    EXPECT_TRUE(layered(edge)) << std::hex << edge;
    EXPECT_LT(blue(edge), 40) << std::hex << edge;

    bindTarget(0, 0, 1);
    testing::internal::CaptureStderr();
    b.draw(DRAW_BUFFER_ID_TERMINAL);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("clBlur: no frame buffer 12"), std::string::npos) << said;
    EXPECT_EQ(probe(l_edge_x, l_edge_y), 0x0000FFu);
    fbo().unbind();
}
