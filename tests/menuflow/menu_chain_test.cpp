// The title and the menu chain in the game's own frame loop, driven by keys
// at the simulated cabinet's keyboard pad: a coin and START, then the wait
// entry, players, mode, car and stage select as a player goes through them.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <string>

#include "datawriter/sprite_set.h"
#include "flow.h"
#include "kelmor/device/coin.h"
#include "kelmor/records/game_backup.h"
#include "kelmor/menu/title.h"
#include "kelmor/menu/wait_entry.h"
#include "kelmor/race/game_io.h"
#include "kernel/graphics.h"
#include "kernel/sq_app_conf.h"
#include "menuflow/menu_screen.h"
#include "netbox/network.h"
#include "service/application.h"
#include "sim/jvs_board.h"
#include "sprite/sprite_id.h"
#include "support/card_check.h"
#include "support/menu_rig.h"
#include "support/picture.h"

namespace {

using namespace nsKelmorGameDef;

// Keys a screen gets, by frames from its first frame.
struct ScreenKeys {
    std::vector<std::pair<int, KeySym>> taps;
    int hold_from = -1;  // a key held from this frame for hold_frames
    KeySym hold_key = 0;
    int hold_frames = 0;
};

class MenuChain : public menuflowtest::RigSuite {};

}  // namespace

TEST_F(MenuChain, OneCabinetKeyScriptFromTitleToTimeAttackOnAMirroredCanyon)
{
    menurig::MenuRig& rig = *s_rig;
    const std::map<std::string, ScreenKeys> script = {
        {"clTitle", {{{10, XK_F2}, {40, XK_space}}}},
        {"clPlayersSelect", {{{90, XK_Left}, {130, XK_Up}}}},
        {"clModeSelectBase", {{{170, XK_Right}, {220, XK_Up}}}},
        {"cCarSelect_", {{{170, XK_Right}, {215, XK_Right}, {260, XK_Right}, {320, XK_Up}}}},
        // VIEW held for the mirror from before the picture until the choice,
        // which waits for the countdown to pass from 10 to 9.
        {"clStageSelect", {{{770, XK_Up}}, 110, XK_z, 680}},
    };
    // Pictures at chosen frames of a screen, and what they must show.
    struct Shot {
        const char* screen;
        int frame;
        const char* name;
        bool stored = true;  // compared with a stored picture too
    };
    const Shot shots[] = {
        {"clTitle", 8, "title_no_credit.png"},
        {"clTitle", 30, "title.png"},
        {"clPlayersSelect", 110, "players_select.png"},
        {"clModeSelectBase", 150, "mode_select.png"},
        // The car select's big panel while it comes in and once it waits,
        // before the first move: car 0's.
        {"cCarSelect_", 30, "car_select_entry.png", false},
        {"cCarSelect_", 150, "car_select_0.png", false},
        {"cCarSelect_", 310, "car_select_3.png"},
        {"clStageSelect", 135, "stage_select_mirror.png"},
    };
    std::map<std::string, testsupport::Picture> pictures;
    std::map<std::string, int> started;
    std::string last;
    // The countdown of the car select and of the stage select, every frame
    // over a few of its seconds and the stage select's 10 -> 9, where the
    // digits turn red as the tens roll: in the tens' and the units' column,
    // the rows that show a digit card, and the top one of the units and of a
    // rolling 0 of the tens.
    struct Watch {
        const char* screen;
        int from, to;  // frames of the screen
    };
    const int crossing_from = 725;
    const Watch watches[] = {{"cCarSelect_", 130, 250}, {"clStageSelect", 40, 140}, {"clStageSelect", crossing_from, 765}};
    // The first frames of each select show the screen's own time, both
    // digits, from the first frame drawn whole (the frame after its first).
    const std::map<std::string, int> first_time = {
        {"clPlayersSelect", 25}, {"clModeSelectBase", 15}, {"cCarSelect_", 25}, {"clStageSelect", 20}};
    const int first_frames = 20;
    const int digit_image[10] = {nsSpriteId::IMAGE_ID_SEL_COMMON_TIME_0, nsSpriteId::IMAGE_ID_SEL_COMMON_TIME_1,
                                 nsSpriteId::IMAGE_ID_SEL_COMMON_TIME_2, nsSpriteId::IMAGE_ID_SEL_COMMON_TIME_3,
                                 nsSpriteId::IMAGE_ID_SEL_COMMON_TIME_4, nsSpriteId::IMAGE_ID_SEL_COMMON_TIME_5,
                                 nsSpriteId::IMAGE_ID_SEL_COMMON_TIME_6, nsSpriteId::IMAGE_ID_SEL_COMMON_TIME_7,
                                 nsSpriteId::IMAGE_ID_SEL_COMMON_TIME_8, nsSpriteId::IMAGE_ID_SEL_COMMON_TIME_9};
    std::map<std::string, int> first_frames_read;
    // The digits a column of the time display shows, by their cards' colours.
    auto digitsIn = [&](int hcolumn) {
        std::set<int> out;
        for (int y = 560; y < 768; ++y) {
            const uint32_t got = menurig::MenuRig::pixel(186 + 64 * hcolumn, y);
            for (int d = 0; d < 10; ++d) {
                if (menurig::MenuRig::near(got, demodata::spriteCardColor(digit_image[d]))) {
                    out.insert(d);
                }
            }
        }
        return out;
    };
    auto inFirstFrames = [&](const std::string& hscreen, int hframe) {
        auto at = started.find(hscreen);
        return first_time.count(hscreen) && at != started.end() && hframe > at->second &&
               hframe < at->second + first_frames;
    };
    auto watched = [&](const std::string& hscreen, int hframe) {
        for (const Watch& w : watches) {
            auto it = started.find(w.screen);
            if (hscreen == w.screen && it != started.end() && hframe >= it->second + w.from && hframe < it->second + w.to) {
                return true;
            }
        }
        return false;
    };
    int most_rows[2] = {0, 0};
    int fewest_rows = 1 << 20;
    int highest_units = 768;
    int highest_red_tens = 768;
    rig.drawWhole([&](int f) { return watched(last, f) || inFirstFrames(last, f); });
    // What every frame drew reads right: the cards the batchers drew.
    testsupport::DrawnCards drawn;
    // What the stage select drew, on the canyon from its first frame to its
    // last: never a placeholder of another stage.
    std::set<int> stage_select_drew;
    rig.onFrame = [&](int frame) {
        const std::string s = menurig::currentScreen();
        std::vector<testsupport::PlacedCard> cards = drawn.take();
        if (s == "clStageSelect") {
            for (const testsupport::PlacedCard& c : cards) {
                stage_select_drew.insert(c.id);
            }
        }
        testsupport::expectCardsReadRight(cards, false, s + " frame " + std::to_string(frame), true);
        if (inFirstFrames(s, frame)) {
            const int first = first_time.at(s);
            const std::set<int> tens = digitsIn(0), units = digitsIn(1);
            if (!tens.empty() || !units.empty()) {
                ++first_frames_read[s];
                EXPECT_EQ(tens, std::set<int>{first / 10}) << s << " frame " << frame - started[s];
                EXPECT_EQ(units, std::set<int>{first % 10}) << s << " frame " << frame - started[s];
            }
        }
        if (watched(s, frame)) {
            for (int c = 0; c < 2; ++c) {
                int rows = 0;
                for (int y = 560; y < 768; ++y) {
                    const uint32_t got = menurig::MenuRig::pixel(186 + 64 * c, y);
                    bool digit = false;
                    for (int id = nsSpriteId::IMAGE_ID_SEL_COMMON_TIME_3; id <= nsSpriteId::IMAGE_ID_SEL_COMMON_TIME_8; ++id) {
                        digit = digit || menurig::MenuRig::near(got, demodata::spriteCardColor(id));
                    }
                    rows += digit ? 1 : 0;
                    if (digit && c == 1) {
                        highest_units = std::min(highest_units, y);
                    }
                    if (c == 0 && s == "clStageSelect" && frame >= started[s] + crossing_from &&
                        menurig::MenuRig::near(got, demodata::spriteCardColor(nsSpriteId::IMAGE_ID_SEL_COMMON_TIME_0))) {
                        highest_red_tens = std::min(highest_red_tens, y);
                    }
                }
                most_rows[c] = std::max(most_rows[c], rows);
                fewest_rows = std::min(fewest_rows, rows);
            }
        }
        if (s.empty() || s == last) {
            return;
        }
        last = s;
        started[s] = frame;
        for (const Shot& shot : shots) {
            if (s == shot.screen) {
                rig.shootAt(frame + shot.frame, &pictures[shot.name]);
            }
        }
        auto it = script.find(s);
        if (it == script.end()) {
            return;
        }
        for (const auto& t : it->second.taps) {
            rig.key(frame + t.first, t.second);
        }
        if (it->second.hold_from >= 0) {
            rig.key(frame + it->second.hold_from, it->second.hold_key, it->second.hold_frames);
        }
    };

    clApplication::getInstance().setTitleLoopFlag(true);
    EXPECT_EQ(SeqTitle(SEQ_ID_TITLE, false), SEQ_ID_ENTER_GAME);
    EXPECT_EQ(rig.board().coinCounter(1), 1);
    EXPECT_EQ(clCoin::getInstance().getCredit(), 0) << "the coin's credit is spent once";

    rig.startUpModels();
    EXPECT_EQ(SeqFlowMenu(SEQ_ID_ENTER_GAME), SEQ_ID_TIMEATTACK_RACE);
    rig.freeStartUpModels();
    for (const char* screen : {"clPlayersSelect", "clModeSelectBase", "cCarSelect_", "clStageSelect"}) {
        EXPECT_TRUE(started.count(screen)) << screen << " did not run";
        EXPECT_GT(first_frames_read[screen], 0) << screen << ": no time shown in its first frames";
    }
    const clGameIo& io = clGameIo::getInstance();
    EXPECT_EQ(io.getGameMode(), GAME_MODE_TIMEATTACK);
    EXPECT_EQ(io.getPlayMember(), 1);
    EXPECT_EQ(io.getMainPlayer(), 0) << "the left seat";
    EXPECT_EQ(io.getCarId(io.getActiveMachineId()), CAR_ID_Q2_B);
    EXPECT_EQ(io.getStageId(), STAGE_ID_GRAND_CANYON);
    EXPECT_TRUE(io.isMirrorMode());

    // The car select on car 3 shows its name card in the big panel; the
    // stage select shows the canyon's three laps and, with VIEW held, the
    // mirror badge.
    auto shows = [&](const char* name, int x, int y, int image) {
        const testsupport::Picture& p = pictures[name];
        if (p.rgb.empty()) {
            return false;
        }
        const uint8_t* px = &p.rgb[(size_t(y) * 1280 + size_t(x)) * 3];
        const uint32_t want = demodata::spriteCardColor(image);
        const int w[3] = {int(want >> 16), int(want >> 8) & 0xFF, int(want) & 0xFF};
        for (int k = 0; k < 3; ++k) {
            if (std::abs(int(px[k]) - w[k]) > 8) {
                return false;
            }
        }
        return true;
    };
    // Before the coin the title asks for one, after it the start prompt
    // shows; the mode select shows its two choices in their boxes.
    EXPECT_TRUE(shows("title_no_credit.png", 392, 620, 2720)) << "INSERT COIN";
    EXPECT_TRUE(shows("title.png", 392, 620, 2046)) << "PRESS START";
    EXPECT_TRUE(shows("mode_select.png", 268, 342, 1927)) << "RACE";
    EXPECT_TRUE(shows("mode_select.png", 768, 342, 1708)) << "TIME ATTACK";
    // The big panel's name and its four word and effect cards, one under
    // another, are the car's under the cursor from the first picture on.
    struct Panel {
        const char* shot;
        int images[5];  // name, words, words 2, words of the variant, effect
    };
    const Panel panels[] = {
        {"car_select_entry.png", {1692, 479, 502, 202, 245}},
        {"car_select_0.png", {1692, 479, 502, 202, 245}},
        {"car_select_3.png", {2585, 901, 2207, 577, 349}},
    };
    for (const Panel& p : panels) {
        for (int k = 0; k < 5; ++k) {
            EXPECT_TRUE(shows(p.shot, 64, 144 + 72 * k, p.images[k])) << p.shot << " card " << k << " is not image "
                                                                        << p.images[k];
        }
    }
    using namespace nsSpriteId;
    for (int id : {IMAGE_ID_SEL_STAGE_IMAGE_JUN_1, IMAGE_ID_SEL_STAGE_IMAGE_JUN_2, IMAGE_ID_SEL_STAGE_IMAGE_JUN_3,
                   IMAGE_ID_SEL_STAGE_DATA_LAP_4, IMAGE_ID_SEL_STAGE_DATA_NORMAL, IMAGE_ID_SEL_STAGE_DATA_JUN,
                   IMAGE_ID_SEL_STAGE_MAP_JUN}) {
        EXPECT_FALSE(stage_select_drew.count(id)) << "the canyon's stage select drew image " << id;
    }
    EXPECT_TRUE(stage_select_drew.count(IMAGE_ID_SEL_STAGE_IMAGE_CAN_1));
    EXPECT_TRUE(shows("stage_select_mirror.png", 1124, 484, 2699)) << "three laps";
    // Words, not a plain shape, stand on the cards in their places: the
    // variant's line of car 3, the canyon's length, difficulty and laps,
    // the mirror badge.
    struct Worded {
        const char* shot;
        int x, y, w, h, image;
    } worded[] = {
        {"car_select_3.png", 60, 356, 256, 64, IMAGE_ID_SEL_CAR_WORD2_Q2B_CUS},
        {"stage_select_mirror.png", 1120, 400, 128, 32, IMAGE_ID_SEL_STAGE_DATA_CAN},
        {"stage_select_mirror.png", 1120, 440, 128, 32, IMAGE_ID_SEL_STAGE_DATA_EASY},
        {"stage_select_mirror.png", 1120, 480, 128, 32, IMAGE_ID_SEL_STAGE_DATA_LAP_3},
        {"stage_select_mirror.png", 584, 570, 256, 64, IMAGE_ID_CONS_GAMEMODE_MIRROR_CUS},
    };
    for (const Worded& w : worded) {
        EXPECT_TRUE(testsupport::showsCardWithWords(pictures[w.shot], w.x, w.y, w.w, w.h,
                                                    demodata::spriteCardColor(w.image)))
            << w.shot << ": image " << w.image << " at " << w.x << ", " << w.y;
    }
    EXPECT_TRUE(shows("stage_select_mirror.png", 590, 575, 1788)) << "mirror badge";
    // One card a digit, a roll included: a digit card is 64 rows high with
    // a frame of 2, so 60 rows of its colour; the window cuts the resting
    // one (from row 710) to 56.
    EXPECT_LE(most_rows[0], 60) << "the tens show twice";
    EXPECT_LE(most_rows[1], 60) << "the units show twice";
    EXPECT_GE(fewest_rows, 56) << "a digit is missing";
    EXPECT_LT(highest_units, 700) << "no roll was seen";
    EXPECT_LT(highest_red_tens, 700) << "the roll from 10 to 9 was not seen";
    for (const Shot& shot : shots) {
        ASSERT_FALSE(pictures[shot.name].rgb.empty()) << shot.name << " not taken";
        if (!shot.stored) {
            continue;
        }
        std::string message;
        EXPECT_TRUE(testsupport::matchesReference(pictures[shot.name],
                                                  std::string(KELMOR_SOURCE_DIR) + "/tests/menuflow/reference/" + shot.name,
                                                  rig.dir() + "/got_" + shot.name, &message))
            << message;
    }
}

TEST_F(MenuChain, TitleEndsAfterItsTimeAndAnInCoinTitleWithCreditStartsInItsFirstFrameUndrawn)
{
    menurig::MenuRig& rig = *s_rig;
    // Frames the title drew, and the frame in which it asked for the next id.
    int drawn = 0;
    int asked = 0;
    rig.onFrame = [&](int frame) {
        if (asked == 0 && clApplication::getInstance().getSequencer()->getSeqId() != SEQ_ID_NOTHING) {
            asked = frame;
        }
        if (asked == 0 && menurig::currentScreen() == "clTitle") {
            ++drawn;
        }
    };
    auto run = [&](emSeqId hid, bool hafter_attract, int* hframes) {
        drawn = 0;
        asked = 0;
        const int from = rig.frame();
        clApplication::getInstance().setTitleLoopFlag(true);
        const emSeqId got = SeqTitle(hid, hafter_attract);
        *hframes = asked - from;
        return got;
    };
    int frames = 0;
    stHardSetting& hard = clBackup::getInstance().getHardSetting();
    stGameIo& game = clBackup::getInstance().getGameIo();

    // Alone and without seat motion the time runs out after 300 frames; a
    // coin alone starts nothing.
    hard.m_motion_level = 0;
    rig.key(rig.frame() + 100, XK_F2);
    EXPECT_EQ(run(SEQ_ID_TITLE, false, &frames), SEQ_ID_EXIT);
    EXPECT_EQ(frames, 301);
    EXPECT_EQ(drawn, 300);

    // Started from another attract screen with the coin's credit: the game
    // starts in the first frame and the title is never drawn.
    EXPECT_EQ(run(SEQ_ID_TITLE_INCOIN, false, &frames), SEQ_ID_ENTER_GAME);
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(drawn, 0);
    EXPECT_EQ(clCoin::getInstance().getCredit(), 0);

    // With seat motion in the attract mode the title waits 390 frames.
    hard.m_motion_level = 1;
    game.m_adv_motion = 1;
    EXPECT_EQ(run(SEQ_ID_TITLE, true, &frames), SEQ_ID_EXIT);
    EXPECT_EQ(frames, 391);
}

TEST_F(MenuChain, WaitEntryOnASilentLinkReturnsToTheTitleUnenteredAndGoesOnAloneWhenEntered)
{
    menurig::MenuRig& rig = *s_rig;
    // A link without sockets: no owner answers and no room waits.
    stNBConfig config;
    testing::internal::CaptureStderr();
    clNetwork* net = new clNetwork(PLAYER_ID_1, 2, &config);
    testing::internal::GetCapturedStderr();
    struct Install : clNetwork {
        static void set(clNetwork* n) { sm_instance = n; }
    };
    Install::set(net);
    clSqAppConf::getInstance().m_network = true;
    clBackup::getInstance().getHardSetting().m_total_machine = 2;

    int from = rig.frame();
    EXPECT_EQ(SeqWaitEntry(false), SEQ_ID_TITLE);
    EXPECT_LT(rig.frame() - from, 300) << "nothing waits, so the screen closes after its intro";

    from = rig.frame();
    testing::internal::CaptureStderr();
    EXPECT_EQ(SeqWaitEntry(true), SEQ_ID_PLAYER_MEMBER_SELECT);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("did not answer the room request in 300 frames"), std::string::npos) << said;
    EXPECT_GE(rig.frame() - from, 300);
    EXPECT_LT(rig.frame() - from, 600) << "the wait for the owner is bounded";
    EXPECT_EQ(clGameIo::getInstance().getGameMode(), GAME_MODE_SINGLE);

    clApplication::getInstance().setVersusMenuFlag(false);
    clSqAppConf::getInstance().m_network = false;
    clBackup::getInstance().getHardSetting().m_total_machine = 1;
    clNetwork::destroy();
}
