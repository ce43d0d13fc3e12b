// The attract loop's three logos in the game's own frame loop, alone on the
// link.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "datawriter/sprite_set.h"
#include "kelmor/menu/logo.h"
#include "service/application.h"
#include "support/menu_rig.h"
#include "support/picture.h"

TEST(Logo, AloneTheThreeLogosShowOneHundredFiftyAndTwiceOneHundredTwentyFrames)
{
    menurig::MenuRig rig;
    ASSERT_EQ(rig.error(), "");
    const int from = rig.frame();
    // Frames (from the first) in which each logo asked for the next id.
    std::vector<int> asked;
    bool pending = false;
    // Frames each logo's picture showed in full at a probe.
    int shown[3] = {};
    const uint32_t cards[3] = {demodata::spriteCardColor(4), demodata::spriteCardColor(2160),
                               demodata::spriteCardColor(707)};
    testsupport::Picture maker;
    rig.onFrame = [&](int frame) {
        const bool now = clApplication::getInstance().getSequencer()->getSeqId() != SEQ_ID_NOTHING;
        if (now && !pending) {
            asked.push_back(frame - from);
        }
        pending = now;
        const uint32_t p = menurig::MenuRig::pixel(64, 64);
        for (int k = 0; k < 3; ++k) {
            shown[k] += menurig::MenuRig::near(p, cards[k]) ? 1 : 0;
        }
        if (frame - from == 100) {
            maker = testsupport::readBackBuffer(1280, 768);
        }
    };
    EXPECT_EQ(SeqLogo(), SEQ_ID_EXIT);
    ASSERT_EQ(asked.size(), 3u);
    // A screen of n frames asks for the next id in its frame n + 1; the
    // frame loop takes two more frames to end one screen and start the next.
    EXPECT_EQ(asked[0], 151);
    EXPECT_EQ(asked[1] - asked[0], 2 + 121);
    EXPECT_EQ(asked[2] - asked[1], 2 + 121);
    // Each logo is up at least through its time less its fade-in (and the
    // middleware logo's fade-out).
    EXPECT_GE(shown[0], 150 - 30);
    EXPECT_GE(shown[1], 120 - 60);
    EXPECT_GE(shown[2], 120 - 30);

    // The maker's logo with the board ids: "MAIN BD ID" over "BASE BD ID"
    // beside the two serial ids.
    std::string message;
    EXPECT_TRUE(testsupport::matchesReference(maker,
                                              std::string(KELMOR_SOURCE_DIR) + "/tests/playclose/reference/logo_maker.png",
                                              rig.dir() + "/got_logo_maker.png", &message))
        << message;
}
