// The menu flow's message screen in the game's own frame loop: which image it
// shows, for how many frames, and which sequence follows.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "datawriter/sprite_set.h"
#include "kelmor/menu/seq_error_disp.h"
#include "kernel/graphics.h"
#include "service/application.h"
#include "support/menu_rig.h"
#include "support/menu_rig_suite.h"
#include "support/picture.h"

namespace {

using namespace nsSeqErrorDisp;

// Points of a message card's own colour, clear of its words: 8 pixels in
// from the left edge of a card 512 wide and of one 1024 wide, both centred
// at (640, 624).
const int PROBE_X[] = {392, 136};
const int PROBE_Y = 624;

bool showsCard(int himage)
{
    for (int x : PROBE_X) {
        if (menurig::MenuRig::near(menurig::MenuRig::pixel(x, PROBE_Y), demodata::spriteCardColor(himage))) {
            return true;
        }
    }
    return false;
}

class ErrorDispScreen : public menurig::RigSuite {};

bool pending() { return clApplication::getInstance().getSequencer()->getSeqId() != SEQ_ID_NOTHING; }

}  // namespace

TEST_F(ErrorDispScreen, ShowsTheMessageImageForThirtyFramesASecondOfTimeAndGoesOn)
{
    menurig::MenuRig& rig = *s_rig;
    struct Case {
        emDispID id;
        float time;
        int frames;  // frames shown before the next id is asked for
        int image;   // what the card shows
    };
    const Case cases[] = {
        {DISP_MENU_12, 3.0f, 90, 934},
        // Single-precision steps of 1/30 (a little above it) end 1.0 one
        // frame short.
        {DISP_RACE_03, 1.0f, 29, 2535},
        {DISP_RACE_08, 0.5f, 15, 2528},
        {DISP_STARTUP_01, 0.5f, 15, 1868},
        {DISP_MENU_01, 1.0f / 30.0f, 0, 765},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "message " << c.id << " for " << c.time);
        int from = rig.frame();
        int asked = 0;
        int right_card = 0;
        // Every frame is probed.
        rig.drawWhole([](int) { return true; });
        rig.onFrame = [&](int frame) {
            if (asked != 0) {
                return;
            }
            if (pending()) {
                asked = frame;
            } else if (showsCard(c.image)) {
                ++right_card;
            }
        };
        EXPECT_EQ(SeqErrorDisp(c.id, SEQ_ID_CAR_SELECT, c.time), SEQ_ID_CAR_SELECT);
        EXPECT_EQ(asked - from, c.frames + 1);
        EXPECT_EQ(right_card, c.frames);
    }
}

TEST_F(ErrorDispScreen, AnIdTheFrameLoopAskedForFirstWins)
{
    menurig::MenuRig& rig = *s_rig;
    const int from = rig.frame();
    rig.onFrame = [&](int frame) {
        if (frame == from + 10) {
            clApplication::getInstance().getSequencer()->setSeqId(SEQ_ID_TEST_MODE, false);
        }
    };
    EXPECT_EQ(SeqErrorDisp(DISP_MENU_12, SEQ_ID_CAR_SELECT, 3.0f), SEQ_ID_TEST_MODE);
    EXPECT_LT(rig.frame() - from, 20);
}

TEST_F(ErrorDispScreen, AMessageItCannotShowRunsNoFrameAndGoesOn)
{
    menurig::MenuRig& rig = *s_rig;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        int id;
        float time;
    };
    const Case cases[] = {{DISP_TERM, 3.0f}, {DISP_TERM + 5, 3.0f}, {DISP_MENU_12, nan}, {DISP_MENU_12, inf}, {DISP_MENU_12, 1e30f}};
    for (const Case& c : cases) {
        const int from = rig.frame();
        testing::internal::CaptureStderr();
        const emSeqId got = SeqErrorDisp(static_cast<emDispID>(c.id), SEQ_ID_TITLE, c.time);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(got, SEQ_ID_TITLE) << c.id << " " << c.time;
        EXPECT_EQ(rig.frame(), from);
        EXPECT_NE(said.find("error display"), std::string::npos) << said;
    }
}

TEST_F(ErrorDispScreen, PictureOfTheCancelledMatchMessage)
{
    menurig::MenuRig& rig = *s_rig;
    const int from = rig.frame();
    testsupport::Picture shot;
    rig.shootAt(from + 45, &shot);
    SeqErrorDisp(DISP_MENU_12, SEQ_ID_CAR_SELECT, 3.0f);
    std::string message;
    EXPECT_TRUE(testsupport::matchesReference(shot,
                                              std::string(KELMOR_SOURCE_DIR) + "/tests/playclose/reference/error_disp.png",
                                              rig.dir() + "/got_error_disp.png", &message))
        << message;
}
