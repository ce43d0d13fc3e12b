// A continued play in the game's own frame loop: the menus open on the
// stage select, where the next race is chosen.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <string>

#include "flow.h"
#include "kelmor/race/game_io.h"
#include "support/menu_rig.h"

TEST(ClosePlay, AContinuedPlayOpensTheMenusOnTheStageSelect)
{
    menurig::MenuRig rig;
    ASSERT_EQ(rig.error(), "");
    rig.startUpModels();
    clGameIo& io = clGameIo::getInstance();
    io.begin();
    io.setGameMode(nsKelmorGameDef::GAME_MODE_SINGLE);
    io.setPlayMember(1);
    std::string first;
    rig.onFrame = [&](int) {
        if (first.empty()) {
            first = menurig::currentScreen();
        }
    };
    rig.key(rig.frame() + 140, XK_Up);
    EXPECT_EQ(SeqFlowMenu(SEQ_ID_CONTINUE_SINGLE_GAME_YES), SEQ_ID_SINGLE_RACE);
    EXPECT_EQ(first, "clStageSelect");
}
