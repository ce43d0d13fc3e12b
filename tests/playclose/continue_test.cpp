// The single player's continue in the game's own frame loop, driven by keys
// at the keyboard pad: F2 a coin, Space START, Z the view-change switch.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "datawriter/close_sprites.h"
#include "datawriter/menu_sprites.h"
#include "datawriter/sprite_set.h"
#include "kelmor/device/coin.h"
#include "kelmor/menu/menu_core.h"
#include "kelmor/menu/continue_single.h"
#include "kelmor/race/game_io.h"
#include "service/application.h"
#include "sprite/sprite_id.h"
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

    // The screen ends at frame hend; what it drew at frame hat is in hshot.
    static emSeqId endAt(int hat, int hend, testsupport::Picture* hshot)
    {
        menurig::MenuRig& rig = *s_rig;
        const int from = rig.frame();
        if (hshot != nullptr) {
            rig.shootAt(from + hat, hshot);
        }
        rig.onFrame = [&](int frame) {
            if (frame - from == hend) {
                clApplication::getInstance().getSequencer()->setSeqId(SEQ_ID_TEST_MODE, false);
            }
        };
        const emSeqId id = SeqContinue();
        rig.onFrame = nullptr;
        return id;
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
    rig.shootAt(from + 120, &shot);
    clGameIo::getInstance().setPlayMember(1);
    rig.key(from + 150, XK_space);
    rig.checkCards(true);
    EXPECT_EQ(SeqContinue(), SEQ_ID_CONTINUE_SINGLE_GAME_YES);
    EXPECT_GT(rig.cardsChecked(), 0);
    ASSERT_FALSE(shot.rgb.empty());
    // The shown message card (436, CONTINUE?) with words in its lower band.
    EXPECT_TRUE(testsupport::showsCardWithWords(shot, int(demodata::CLOSE_MESSAGE_X),
                                                int(demodata::CLOSE_MESSAGE_Y) + 20, 512, 128,
                                                demodata::spriteCardColor(436)));
    // Under it the request of a player with credit, and the credits it takes.
    EXPECT_TRUE(testsupport::showsCardWithWords(shot, 384, int(demodata::MENU_CREDIT_REQUEST_Y), 512, 32,
                                                demodata::spriteCardColor(nsSpriteId::IMAGE_ID_INSERT_PART_B)));
    EXPECT_TRUE(testsupport::showsCardWithWords(
        shot, 536, int(demodata::MENU_CREDIT_ROW_Y), 192, 48,
        demodata::spriteCardColor(nsSpriteId::IMAGE_ID_SEL_WAIT_CREDIT_CONTINUE_CUS)));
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
    // each later tap ends the second on show.
    std::vector<std::pair<int, KeySym>> keys = {{5, XK_F2}};
    for (const auto& t : taps(XK_z, 60, 12, 10)) {
        keys.push_back(t);
    }
    for (const auto& t : taps(XK_z, 300, 18, 10)) {
        keys.push_back(t);
    }
    const Answer a = run(keys);
    EXPECT_EQ(a.id, SEQ_ID_CONTINUE_NO);
    // The countdown starts after the 39-frame intro at 20.999 s, each whole
    // second lasting 60 frames: frame 300 is in 16. The taps from there take
    // one second each, the 17th (frame 460) the last; then come the 49-frame
    // closing message and the 30-frame fade. Left alone it would answer at
    // frame 1378.
    EXPECT_NEAR(a.frame, 460 + 49 + 30, 5);
    EXPECT_EQ(coin.getCredit(), 1);
}

// However long VIEW is held, it is one press: the countdown goes to the end
// of the second before, once. START held over from before the screen is no
// press; START pressed anew continues on one credit.
TEST_F(Continue, ViewAndStartCountOnlyNewPresses)
{
    // With a credit the countdown starts after the 39-frame intro at 20.999 s,
    // each whole second lasting 60 frames: frame 230 shows 17. A press ends
    // the second on show, and the next 60 frames show the one below it.
    struct Hold {
        int from, frames;  // VIEW held
        int at, shown;     // the countdown shown at frame at
    };
    const Hold holds[] = {
        {240, 1, 330, 15},   // in 17: 16 from 241, 15 from 301
        {340, 12, 430, 13},  // in 15: 14 from 341, 13 from 401
        {440, 60, 530, 11},  // in 13: 12 from 441, 11 from 501
    };
    const int again = 550;  // START pressed anew
    creditRules(false, 2, 3);
    clGameIo::getInstance().setPlayMember(1);
    menurig::MenuRig& rig = *s_rig;
    const int from = rig.frame();
    // START down from the screen's fourth frame until long after the intro.
    rig.key(from + 3, XK_space, 200);
    std::map<int, int> shown;
    for (const Hold& h : holds) {
        rig.key(from + h.from, XK_z, h.frames);
        shown[h.at] = -1;
    }
    shown[230] = -1;
    rig.key(from + again, XK_space);
    int asked = 0;
    rig.drawWhole([&shown, from](int hframe) { return shown.count(hframe - from) != 0; });
    rig.onFrame = [&](int hframe) {
        const int f = hframe - from;
        if (shown.count(f)) {
            shown[f] = menurig::shownCountdown(rig.shot());
        }
        if (asked == 0 && clApplication::getInstance().getSequencer()->getSeqId() != SEQ_ID_NOTHING) {
            asked = f;
        }
    };
    EXPECT_EQ(SeqContinue(), SEQ_ID_CONTINUE_SINGLE_GAME_YES);
    rig.onFrame = nullptr;
    EXPECT_EQ(shown[230], 17);
    for (const Hold& h : holds) {
        EXPECT_EQ(shown[h.at], h.shown) << "VIEW held " << h.frames << " frames";
    }
    // The 22-frame answer and the 30-frame fade after the new press.
    EXPECT_GT(asked, again);
    EXPECT_LT(asked, again + 60);
    EXPECT_EQ(clCoin::getInstance().getCredit(), 2);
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

// The prompt under the message asks what the player's credit calls for:
// START with a credit, a coin without one; beside the count the words of
// the continue's price. The demo cards: the request 512 x 32 at x 384, the
// price's words 192 x 48 at x 536, on the prompt's two lines.
TEST_F(Continue, TheCreditPromptAsksForWhatTheCreditCallsFor)
{
    struct Case {
        int credit;
        int request;
    } cases[] = {
        {3, nsSpriteId::IMAGE_ID_INSERT_PART_B},  // PRESS START
        {0, nsSpriteId::IMAGE_ID_INSERT_COIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.credit);
        creditRules(false, 2, c.credit);
        testsupport::Picture shot;
        s_rig->checkCards(true);
        EXPECT_EQ(endAt(60, 61, &shot), SEQ_ID_TEST_MODE);
        EXPECT_GT(s_rig->cardsChecked(), 0);
        ASSERT_EQ(shot.w, 1280);
        EXPECT_TRUE(testsupport::showsCardWithWords(shot, 384, int(demodata::MENU_CREDIT_REQUEST_Y), 512, 32, demodata::spriteCardColor(c.request)));
        EXPECT_TRUE(testsupport::showsCardWithWords(
            shot, 536, int(demodata::MENU_CREDIT_ROW_Y), 192, 48,
        demodata::spriteCardColor(nsSpriteId::IMAGE_ID_SEL_WAIT_CREDIT_CONTINUE_CUS)));
    }
}

TEST_F(Continue, TheMenuMusicPlaysOnPastTheScreen)
{
    creditRules(false, 2, 3);
    clMenuCore::create();
    clMenuCore& core = clMenuCore::getInstance();
    testsupport::AudioCallLog& log = s_rig->sound();
    log.clear();
    core.playBGM(clMenuCore::BGM_CONTINUE);
    // "ADXT_StartFname(adxtN, file)": the player of each start.
    auto player = [](const std::string& hline) {
        return hline.substr(std::strlen("ADXT_StartFname("), hline.find(',') - std::strlen("ADXT_StartFname("));
    };
    ASSERT_EQ(log.count("ADXT_StartFname("), 1);
    const std::string music = player(log.matching("ADXT_StartFname(")[0]);
    EXPECT_EQ(endAt(0, 20, nullptr), SEQ_ID_TEST_MODE);
    const std::vector<std::string> starts = log.matching("ADXT_StartFname(");
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_NE(starts[1].find("data-global/sound/voice/klrv_244.adx"), std::string::npos) << starts[1];
    const std::string voice = player(starts[1]);
    EXPECT_NE(voice, music);
    EXPECT_GE(log.count("ADXT_Stop(" + voice + ")"), 1);
    EXPECT_EQ(log.count("ADXT_Stop(" + music + ")"), 0);
    EXPECT_TRUE(core.isPlayBGM(clMenuCore::BGM_CONTINUE));
    clMenuCore::destroy();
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
