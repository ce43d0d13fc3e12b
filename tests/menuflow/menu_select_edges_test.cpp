// The select screens started on their own in the game's frame loop, each
// with a short key script: their edge rows, one run each.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <string>
#include <vector>

#include "datawriter/sprite_set.h"
#include "kelmor/game_backup.h"
#include "kelmor/menu/mode_select.h"
#include "kelmor/menu/stage_select.h"
#include "kelmor/race/game_io.h"
#include "menuflow/menu_screen.h"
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
        s_rig->onFrame = [&](int frame) {
            if (frame - from == 130) {
                shot = testsupport::readBackBuffer(1280, 768);
            }
        };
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
