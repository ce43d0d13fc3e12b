// The select screens started on their own in the game's frame loop, each
// with a short key script: their edge rows, one run each.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <cmath>
#include <string>
#include <vector>

#include "datawriter/sprite_set.h"
#include "kelmor/records/game_backup.h"
#include "kelmor/menu/car_select2.h"
#include "kelmor/menu/menu_core.h"
#include "kelmor/menu/mode_select.h"
#include "kelmor/menu/players_select.h"
#include "kelmor/menu/stage_select.h"
#include "kelmor/race/game_io.h"
#include "menuflow/menu_screen.h"
#include "support/audio_capture.h"
#include "support/menu_rig.h"
#include "support/picture.h"

namespace {

using namespace nsKelmorGameDef;

class MenuEdges : public menuflowtest::RigSuite {};

// Pixels of a picture within 8 of a demo card's colour.
int cardPixels(const testsupport::Picture& hp, int himage)
{
    const uint32_t want = demodata::spriteCardColor(himage);
    int n = 0;
    for (size_t i = 0; i + 2 < hp.rgb.size(); i += 3) {
        const int got[3] = {hp.rgb[i], hp.rgb[i + 1], hp.rgb[i + 2]};
        n += testsupport::rgbNear(got, want) ? 1 : 0;
    }
    return n;
}

}  // namespace

// The race id by mode, the mirror only while VIEW is held at the decision, a
// returning player's cursor on the last stage, the cursor stopping at slot
// 0, and the stage's length in miles when the meter shows miles.
TEST_F(MenuEdges, StageSelectByModeMirrorReturningPlayerAndMiles)
{
    struct Case {
        const char* name;
        emGameMode mode;
        emStageId last;  // the stage played before, or none
        bool miles;
        std::vector<std::pair<int, KeySym>> taps;
        int view_from, view_frames;  // VIEW held; frames 0: never
        emSeqId id;
        emStageId stage;
        bool mirror;
        int length_card;  // shown at frame 130; the other unit's card is not
        int other_card;
    };
    const Case cases[] = {
        // VIEW let go before the decision frame: not mirrored.
        {"single, VIEW released", GAME_MODE_SINGLE, STAGE_ID_NO, true, {{150, XK_Up}}, 60, 40, SEQ_ID_SINGLE_RACE,
         STAGE_ID_GRAND_CANYON, false, 1035, 2429},
        // The cursor starts on the stage played last.
        {"time attack, returning", GAME_MODE_TIMEATTACK, STAGE_ID_FACTORY, false, {{150, XK_Up}}, 0, 0,
         SEQ_ID_TIMEATTACK_RACE, STAGE_ID_FACTORY, false, 1896, 444},
        // Left at slot 0 stays there; versus without a link decides alone.
        {"versus alone, left at 0", GAME_MODE_VERSUS, STAGE_ID_NO, false, {{100, XK_Left}, {150, XK_Up}}, 130, 60,
         SEQ_ID_VERSUS_RACE, STAGE_ID_GRAND_CANYON, true, 2429, 1035},
    };
    stGameIo& settings = clBackup::getInstance().getGameIo();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clGameIo& io = clGameIo::getInstance();
        io.begin();
        io.setLastStageId(c.last);
        settings.m_speed_meter_mark = c.miles ? SPEED_METER_MARK_MILE : SPEED_METER_MARK_KM;
        const int from = s_rig->frame();
        for (const auto& t : c.taps) {
            s_rig->key(from + t.first, t.second);
        }
        if (c.view_frames > 0) {
            s_rig->key(from + c.view_from, XK_z, c.view_frames);
        }
        testsupport::Picture shot;
        s_rig->shootAt(from + 130, &shot);
        std::string said;
        const emSeqId got = menuflowtest::runMenuScreen(c.mode, SeqStageSelect, &said);
        EXPECT_EQ(got, c.id);
        EXPECT_EQ(io.getStageId(), c.stage);
        EXPECT_EQ(io.isMirrorMode(), c.mirror);
        EXPECT_GT(cardPixels(shot, c.length_card), 100) << "length card " << c.length_card;
        EXPECT_EQ(cardPixels(shot, c.other_card), 0) << "length card " << c.other_card;
    }
    settings.m_speed_meter_mark = SPEED_METER_MARK_KM;
}

// The mode under the cursor is taken when the 15 seconds run out.
TEST_F(MenuEdges, ModeSelectTimeOutTakesTheCursorsMode)
{
    clGameIo::getInstance().begin();
    const int from = s_rig->frame();
    s_rig->key(from + 170, XK_Right);
    std::string said;
    EXPECT_EQ(menuflowtest::runMenuScreen(GAME_MODE_SINGLE, SeqModeSelect, &said), SEQ_ID_CAR_SELECT);
    const int took = s_rig->frame() - from;
    EXPECT_GE(took, 900) << "nothing was pressed";
    EXPECT_LE(took, 1200);
    EXPECT_EQ(clGameIo::getInstance().getGameMode(), GAME_MODE_TIMEATTACK);
}

// Two players on one cabinet choose unison or driver change: both choices
// stand in their boxes in words.
TEST_F(MenuEdges, TwoPlayerModeSelectShowsItsChoicesInWords)
{
    clGameIo::getInstance().begin();
    clGameIo::getInstance().setPlayMember(2);
    const int from = s_rig->frame();
    s_rig->key(from + 120, XK_Up);
    testsupport::Picture shot;
    s_rig->shootAt(from + 100, &shot);
    std::string said;
    EXPECT_EQ(menuflowtest::runMenuScreen(GAME_MODE_VERSUS, SeqModeSelect2P, &said), SEQ_ID_CAR_SELECT);
    ASSERT_FALSE(shot.rgb.empty());
    // UNISON (896) in the left box, DRIVER CHANGE (1465) in the right one.
    EXPECT_GT(testsupport::pixelsNear(shot, 200, 220, 580, 520, demodata::spriteCardColor(896)), 256 * 64 / 2);
    EXPECT_GT(testsupport::pixelsNear(shot, 700, 220, 1080, 520, demodata::spriteCardColor(1465)), 256 * 56 / 2);
    EXPECT_GT(testsupport::pixelsNear(shot, 262, 354, 518, 402, 0), 100) << "UNISON's words";
    EXPECT_GT(testsupport::pixelsNear(shot, 762, 356, 1018, 398, 0), 100) << "DRIVER CHANGE's words";
    std::string message;
    EXPECT_TRUE(testsupport::matchesReference(
        shot, std::string(KELMOR_SOURCE_DIR) + "/tests/menuflow/reference/mode_select_2p.png",
        s_rig->dir() + "/got_mode_select_2p.png", &message))
        << message;
}

// A returning player whose last stage was the canyon: the camera swings in
// from position 3 to position 0 in one move of 20 frames, never by way of
// positions 1 or 2.
TEST_F(MenuEdges, StageSelectCameraCrossesFromThreeToZeroInOneMove)
{
    clGameIo& io = clGameIo::getInstance();
    io.begin();
    io.setLastStageId(STAGE_ID_GRAND_CANYON);
    const int from = s_rig->frame();
    s_rig->key(from + 150, XK_Up);
    // The camera's rest pose at each of the four stage positions.
    auto restPose = [](int hpos) {
        clMenuCore::stCamera c;
        c.type = clMenuCore::stCamera::TYPE_MOTION_POS;
        c.motion_pos = {clMenuCore::MOTION_STAGE_SELECT, hpos, clMenuCore::MOTION_STAGE_SELECT, hpos, 0.0f};
        clMenuCore::getInstance().setCamera(c);
        clMenuCore::stCamera out;
        clMenuCore::getInstance().getConstantCamera(&out);
        return out.constant;
    };
    auto distance = [](const clMenuCore::stCamera::stConstant& ha, const clMenuCore::stCamera::stConstant& hb) {
        return std::hypot(ha.posx - hb.posx, ha.posy - hb.posy, ha.posz - hb.posz);
    };
    clMenuCore::stCamera::stConstant pose[4];
    bool have_poses = false;
    int at_rest[4] = {-1, -1, -1, -1};  // first frame at each rest pose
    bool starts_at_three = false;       // the second frame nearer pose 3 than pose 0
    s_rig->onFrame = [&](int frame) {
        clMenuCore& core = clMenuCore::getInstance();
        clMenuCore::stCamera got;
        core.getConstantCamera(&got);
        if (!have_poses) {
            for (int k = 0; k < 4; ++k) {
                pose[k] = restPose(k);
            }
            // Back to the pose shown; the screen writes the camera when it moves.
            core.setCamera(got);
            have_poses = true;
        }
        for (int k = 0; k < 4; ++k) {
            if (at_rest[k] < 0 && distance(got.constant, pose[k]) < 1e-3f) {
                at_rest[k] = frame - from;
            }
        }
        if (frame - from == 2) {
            starts_at_three = distance(got.constant, pose[3]) < distance(got.constant, pose[0]);
        }
    };
    std::string said;
    EXPECT_EQ(menuflowtest::runMenuScreen(GAME_MODE_SINGLE, SeqStageSelect, &said), SEQ_ID_SINGLE_RACE);
    EXPECT_EQ(io.getStageId(), STAGE_ID_GRAND_CANYON);
    EXPECT_EQ(at_rest[1], -1) << "by way of position 1";
    EXPECT_EQ(at_rest[2], -1) << "by way of position 2";
    EXPECT_GE(at_rest[0], 20);
    EXPECT_LE(at_rest[0], 22) << "one move of 20 frames";
    EXPECT_TRUE(starts_at_three);
}

// A choice pressed while the camera still swings to the car just moved to
// is not taken: the screen waits, and a press once the camera stands there
// decides that car at once.
TEST_F(MenuEdges, CarSelectPressWhileTheCameraMovesIsNotTaken)
{
    clGameIo& io = clGameIo::getInstance();
    io.begin();
    testsupport::AudioCallLog& log = s_rig->sound();
    size_t seen = log.lines().size();
    const int NONE = -1;
    int selecting = NONE;  // the first car voice: the cursor is free
    int moving = NONE;     // the camera first moved after Right
    int arrived = NONE;    // the camera first stood still again
    int pressed_again = NONE;
    int decided = NONE;    // the choice sound
    clMenuCore::stCamera::stConstant last{};
    s_rig->onFrame = [&](int frame) {
        clMenuCore::stCamera cam;
        clMenuCore::getInstance().getConstantCamera(&cam);
        const bool still = std::hypot(cam.constant.posx - last.posx, cam.constant.posy - last.posy,
                                      cam.constant.posz - last.posz) < 1e-4f;
        last = cam.constant;
        for (; seen < log.lines().size(); ++seen) {
            const std::string& l = log.lines()[seen];
            if (selecting == NONE && l.rfind("ADXT_StartFname(", 0) == 0 && l.find("/voice/klrv_6") != std::string::npos) {
                selecting = frame;
                s_rig->key(frame + 10, XK_Right);
            } else if (decided == NONE && selecting != NONE && l.rfind("criAuPly_PlayCue(", 0) == 0 &&
                       l.compare(l.size() - 4, 4, ", 0)") == 0) {
                decided = frame;
            }
        }
        if (selecting != NONE && moving == NONE && !still) {
            moving = frame;
            s_rig->key(frame + 5, XK_Up);
        } else if (moving != NONE && arrived == NONE && still) {
            arrived = frame;
            pressed_again = frame + 40;
            s_rig->key(pressed_again, XK_Up);
        }
    };
    std::string said;
    EXPECT_EQ(menuflowtest::runMenuScreen(GAME_MODE_SINGLE, SeqCarSelect2, &said), SEQ_ID_STAGE_SELECT);
    ASSERT_NE(moving, NONE);
    ASSERT_NE(arrived, NONE);
    EXPECT_GE(arrived - moving, 18) << "one move of 20 frames";
    EXPECT_LT(moving + 5 + 4, arrived) << "the first press fell inside the move";
    ASSERT_NE(decided, NONE);
    EXPECT_GT(decided, pressed_again) << "decided by the second press";
    EXPECT_LE(decided, pressed_again + 4);
    EXPECT_EQ(io.getCarId(io.getActiveMachineId()), CAR_ID_Q1_B) << "the car moved to";
}

// A cabinet whose second player costs a credit more than the first.
class MenuCost : public menuflowtest::RigSuite {
protected:
    static void SetUpTestSuite() { s_rig = new menurig::MenuRig(1, 2); }
};

// Two players chosen without the second player's credit: refused with the
// miss sound, the screen stays; one player then goes on.
TEST_F(MenuCost, TwoPlayersRefusedWithoutTheCreditForTheSecond)
{
    clGameIo& io = clGameIo::getInstance();
    io.begin();
    // The menu sheet's miss cue, as the sound kit is asked to play it.
    auto misses = [] {
        int n = 0;
        for (const std::string& l : s_rig->sound().matching("criAuPly_PlayCue(")) {
            n += l.size() > 4 && l.compare(l.size() - 4, 4, ", 4)") == 0 ? 1 : 0;
        }
        return n;
    };
    const int before = misses();
    const int from = s_rig->frame();
    s_rig->key(from + 90, XK_Right);
    s_rig->key(from + 130, XK_Up);
    s_rig->key(from + 170, XK_Left);
    s_rig->key(from + 210, XK_Up);
    std::string said;
    emSeqId got = SEQ_ID_NOTHING;
    const int asked = answerFrame([&] { return menuflowtest::runMenuScreen(GAME_MODE_SINGLE, SeqPlayersSelect, &said); },
                                  &got);
    EXPECT_EQ(got, SEQ_ID_MODE_SELECT);
    EXPECT_GT(asked, 210) << "the two-player choice did not end the screen";
    EXPECT_EQ(misses() - before, 1);
    EXPECT_EQ(io.getPlayMember(), 1);
    EXPECT_EQ(io.getMainPlayer(), 0);
}
