// The single player's continue in the game's own frame loop, driven by keys
// at the keyboard pad: F2 a coin, Space START, Z the view-change switch.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <string>
#include <utility>
#include <vector>

#include "datawriter/close_sprites.h"
#include "datawriter/sprite_set.h"
#include "kelmor/device/coin.h"
#include "kelmor/menu/continue_single.h"
#include "kelmor/race/game_io.h"
#include "service/application.h"
#include "support/menu_rig.h"
#include "support/menu_rig_suite.h"
#include "support/picture.h"

namespace {

using menurig::creditRules;

struct Answer {
    emSeqId id = SEQ_ID_NOTHING;
    int frame = 0;  // the screen's frame in which it answered
};

class Continue : public menurig::RigSuite {
protected:
    static void TearDownTestSuite()
    {
        creditRules(false, 1);
        RigSuite::TearDownTestSuite();
    }

    // Runs the continue with keys tapped at frames counted from its first.
    static Answer run(const std::vector<std::pair<int, KeySym>>& htaps, int hplay_member = 1)
    {
        clGameIo::getInstance().setPlayMember(hplay_member);
        const int from = s_rig->frame();
        for (const auto& t : htaps) {
            s_rig->key(from + t.first, t.second);
        }
        Answer a;
        a.frame = answerFrame(SeqContinue, &a.id);
        return a;
    }
};

std::vector<std::pair<int, KeySym>> taps(KeySym hkey, int hfirst, int hcount, int hevery)
{
    std::vector<std::pair<int, KeySym>> v;
    for (int i = 0; i < hcount; ++i) {
        v.emplace_back(hfirst + i * hevery, hkey);
    }
    return v;
}

}  // namespace

TEST_F(Continue, StartOnTheCreditPaysTheContinuePriceAndCountsIt)
{
    creditRules(false, 2, 3);
    clCoin& coin = clCoin::getInstance();
    const int continues = clGameIo::getInstance().getContinueCount();
    // START in the prompt takes one credit.
    std::vector<std::pair<int, KeySym>> keys = {{150, XK_space}};
    const Answer a = run(keys);
    EXPECT_EQ(a.id, SEQ_ID_CONTINUE_SINGLE_GAME_YES);
    EXPECT_GT(a.frame, 150);
    EXPECT_LT(a.frame, 150 + 90);
    EXPECT_EQ(coin.getCredit(), 2);
    EXPECT_EQ(clGameIo::getInstance().getContinueCount(), continues + 1);

    // Two players on the cabinet pay the two-player price.
    keys = {{150, XK_space}};
    const Answer b = run(keys, 2);
    EXPECT_EQ(b.id, SEQ_ID_CONTINUE_SINGLE_GAME_YES);
    EXPECT_EQ(coin.getCredit(), 0);
    EXPECT_EQ(clGameIo::getInstance().getContinueCount(), continues + 2);
}

// The prompt while it counts down: CONTINUE? and the seconds left in words.
TEST_F(Continue, ThePromptSaysContinueWithItsCount)
{
    creditRules(false, 2, 3);
    menurig::MenuRig& rig = *s_rig;
    const int from = rig.frame();
    testsupport::Picture shot;
    rig.onFrame = [&](int frame) {
        if (frame == from + 120) {
            shot = testsupport::readBackBuffer(1280, 768);
        }
    };
    clGameIo::getInstance().setPlayMember(1);
    rig.key(from + 150, XK_space);
    EXPECT_EQ(SeqContinue(), SEQ_ID_CONTINUE_SINGLE_GAME_YES);
    rig.onFrame = nullptr;
    ASSERT_FALSE(shot.rgb.empty());
    // The shown message card (436, CONTINUE?) with words in its lower band.
    EXPECT_TRUE(testsupport::showsCardWithWords(shot, int(demodata::CLOSE_MESSAGE_X),
                                                int(demodata::CLOSE_MESSAGE_Y) + 20, 512, 128,
                                                demodata::spriteCardColor(436)));
    std::string message;
    EXPECT_TRUE(testsupport::matchesReference(shot, std::string(KELMOR_SOURCE_DIR) + "/tests/playclose/reference/continue.png",
                                              rig.dir() + "/got_continue.png", &message))
        << message;
}

// Its own suite, so its own process: it starts from the credit rules and coin
// counters of a fresh cabinet, which the other cases change.
class ContinueFresh : public Continue {};

TEST_F(ContinueFresh, TimeOutKeepsTheCreditAndTheViewSwitchCutsTheTimeOnlyFromSeventeenSeconds)
{
    clCoin& coin = clCoin::getInstance();
    // A coin in the intro; Z taps with more than 17 s left change nothing,
    // each later tap ends the second on show (taps may come bunched when a
    // frame runs long, so only the sum is looked at).
    std::vector<std::pair<int, KeySym>> keys = {{5, XK_F2}};
    for (const auto& t : taps(XK_z, 60, 12, 10)) {
        keys.push_back(t);
    }
    for (const auto& t : taps(XK_z, 300, 18, 10)) {
        keys.push_back(t);
    }
    const Answer a = run(keys);
    EXPECT_EQ(a.id, SEQ_ID_CONTINUE_NO);
    // Left alone the screen answers after its 39-frame intro, 21 s of
    // countdown, the 49-frame closing message and the 30-frame fade (1378
    // frames); the taps from frame 300 take at least 15 s off.
    EXPECT_GT(a.frame, 300);
    EXPECT_LT(a.frame, 1378 - 15 * 60);
    EXPECT_EQ(coin.getCredit(), 1);
}

TEST_F(Continue, FreePlayOpensOnTheStartPromptAndTakesNoCredit)
{
    creditRules(true, 2);
    // START right after the 39-frame intro: only a screen that opened on the
    // prompt (not the insert-coin intro) takes it.
    const Answer a = run({{42, XK_space}});
    creditRules(false, 2);
    EXPECT_EQ(a.id, SEQ_ID_CONTINUE_SINGLE_GAME_YES);
    EXPECT_LT(a.frame, 42 + 60);
}

TEST_F(Continue, AnIdAskedForFirstWinsAndTheRaceIsFreedAllTheSame)
{
    creditRules(false, 2);
    menurig::MenuRig& rig = *s_rig;
    const int from = rig.frame();
    rig.onFrame = [&](int frame) {
        if (frame == from + 20) {
            clApplication::getInstance().getSequencer()->setSeqId(SEQ_ID_TEST_MODE, false);
        }
    };
    EXPECT_EQ(SeqContinue(), SEQ_ID_TEST_MODE);
    EXPECT_LT(rig.frame() - from, 40);
}
