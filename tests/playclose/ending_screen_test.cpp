// The ending on the menu rig: the names rolling over the replay of the last
// race's recorded run.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <string>
#include <vector>

#include "datawriter/sprite_set.h"
#include "kelmor/menu/ending.h"
#include "kelmor/menu/menu_seq.h"
#include "kernel/graphics.h"
#include "kernel/input_interface.h"
#include "kelmor/playdemo/seq_race_demo.h"
#include "kelmor/race/game_io.h"
#include "support/menu_rig_suite.h"
#include "support/picture.h"

using namespace nsKelmorGameDef;

namespace {

class Ending : public menurig::RigSuite {
protected:
    // A two-player driver-change team on the canyon, and its recorded run.
    void SetUp() override
    {
        menurig::RigSuite::SetUp();
        clGameIo& io = clGameIo::getInstance();
        io.setGameMode(GAME_MODE_SINGLE);
        io.setStageId(STAGE_ID_GRAND_CANYON);
        io.setActiveMachineId(PLAYER_ID_1);
        io.setTwoPlayerSubMode(SUBMODE_2P_DRIVER_CHANGE);
        io.setPlayMember(2);
        io.setCarId(PLAYER_ID_1, CAR_ID_Q2_A);
        ASSERT_TRUE(nsGameReplay::GameReplayInit(nsGameReplay::enGAME_REPLAY_MODE_REC, 3600, -1));
        for (int i = 0; i < 2000; ++i) {
            stDriveLogFrameData_ d{0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0, 0.0f};
            ASSERT_TRUE(nsGameReplay::GameReplayWriteFrame(d));
        }
    }
};

// The first screen row (from the top) that shows the card of name image
// hid: the demo set's card of its colour, from x 600 on, digits in its middle.
int nameRow(int hid)
{
    const uint32_t color = demodata::spriteCardColor(hid);
    for (int y = 0; y < 768; ++y) {
        int hits = 0;
        for (int x = 604; x < 704; x += 2) {
            hits += menurig::MenuRig::near(menurig::MenuRig::pixel(x, y), color, 12);
        }
        if (hits >= 40) {
            return y;
        }
    }
    return -1;
}

}  // namespace

// Start pressed in the first 59 frames does not skip the ending; pressed
// later it ends it in that frame. The team's sub mode, members and car come
// back after the replay. The names roll up by (680 + 4070) / 1722 pixels a
// frame, 40 pixels apart plus their gaps.
TEST_F(Ending, StartSkipsItFromTheSixtiethFrameAndTheTeamIsKept)
{
    menurig::MenuRig& rig = *s_rig;
    const int from = rig.frame();
    rig.key(from + 30, XK_space, 4);
    rig.key(from + 200, XK_space, 4);
    int asked = 0;
    std::vector<int> start_seen;  // frames in which start was newly pressed
    int row80 = -1, row96 = -1;
    // Names 0, 1, 2 and 4 (images 642, 263, 352, 206) in one frame: 40
    // pixels a name, 100 more before name 2 and 50 before name 4.
    const int names[] = {642, 263, 352, 206};
    const int want[] = {0, 40, 180, 310};
    int rows[4] = {-1, -1, -1, -1};
    testsupport::Picture shot;
    // The replay under the names shows the scene it finished a frame
    // before: a few frames before each one read are drawn whole too.
    rig.drawWhole([from](int frame) {
        const int f = frame - from;
        return (f > 80 - 4 && f <= 80) || (f > 96 - 4 && f <= 96) || (f > 190 - 4 && f <= 190);
    });
    rig.shootAt(from + 96, &shot);
    rig.onFrame = [&](int frame) {
        const int f = frame - from;
        const clInputInterface* dev = nsMenuSeq::inputDevice(0);
        if (dev != nullptr && dev->chkSW(SW_START)) start_seen.push_back(f);
        if (asked == 0 && clApplication::getInstance().getSequencer()->getSeqId() != SEQ_ID_NOTHING) {
            asked = f;
        }
        if (f == 80) row80 = nameRow(names[0]);
        if (f == 96) row96 = nameRow(names[0]);
        if (f == 190) {
            for (int i = 0; i < 4; ++i) rows[i] = nameRow(names[i]);
        }
    };
    EXPECT_EQ(SeqEnding(), SEQ_ID_EXIT);
    rig.onFrame = nullptr;
    // The early press is seen and ignored; the late one ends the ending in
    // the frame it is seen.
    ASSERT_EQ(start_seen.size(), 2u);
    EXPECT_LT(start_seen[0], 60);
    EXPECT_GE(start_seen[1], 200);
    EXPECT_EQ(asked, start_seen[1]);
    const clGameIo& io = clGameIo::getInstance();
    EXPECT_EQ(io.getTwoPlayerSubMode(), SUBMODE_2P_DRIVER_CHANGE);
    EXPECT_EQ(io.getPlayMember(), 2);
    EXPECT_EQ(io.getCarId(PLAYER_ID_1), CAR_ID_Q2_A);

    std::string message;
    EXPECT_TRUE(testsupport::matchesReference(shot,
                                              std::string(KELMOR_SOURCE_DIR) + "/tests/playclose/reference/ending_names.png",
                                              rig.dir() + "/got_ending_names.png", &message))
        << message;
    ASSERT_GE(row80, 0);
    ASSERT_GE(row96, 0);
    EXPECT_NEAR(row80 - row96, 16 * 4750.0 / 1722.0, 2.5);
    ASSERT_GE(rows[0], 0);
    for (int i = 1; i < 4; ++i) {
        EXPECT_NEAR(rows[i] - rows[0], want[i], 1) << "name image " << names[i];
    }
}

// Left to run, the ending answers in its 1860th frame. Only its frames are
// counted here: from its second frame on the screen draws nothing (the
// replay under the names is what makes a frame of it cost), while its
// fiber and the replay's run as ever.
TEST_F(Ending, LeftToRunItLasts1860Frames)
{
    menurig::MenuRig& rig = *s_rig;
    clGraphics::clCallback nothing;
    const int from = rig.frame();
    int asked = 0;
    rig.onFrame = [&](int frame) {
        const int f = frame - from;
        if (f == 1) {
            clGraphics::getInstance().setCallback(&nothing);
        }
        if (asked == 0 && clApplication::getInstance().getSequencer()->getSeqId() != SEQ_ID_NOTHING) {
            asked = f;
        }
    };
    EXPECT_EQ(SeqEnding(), SEQ_ID_EXIT);
    rig.onFrame = nullptr;
    if (clGraphics::getInstance().getCallback() == &nothing) {
        clGraphics::getInstance().setCallback(nullptr);
    }
    EXPECT_EQ(asked, 1860);
}
