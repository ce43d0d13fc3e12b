// The attract ranking screen in the game's own frame loop: how long it runs,
// what ends it, its music, and the pictures of each stage's two boards.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "datawriter/sprite_set.h"
#include "kelmor/records/game_backup.h"
#include "kelmor/menu/menu_ranking.h"
#include "kernel/sound_manager.h"
#include "kernel/stream_manager.h"
#include "service/application.h"
#include "standin/audio/adx.h"
#include "support/menu_rig.h"
#include "support/menu_rig_suite.h"
#include "support/picture.h"
#include "support/test_paths.h"

using namespace nsKelmorGameDef;

namespace {

class RankingScreen : public menurig::RigSuite {
protected:
    void SetUp() override
    {
        RigSuite::SetUp();
        s_rig->sound().clear();
    }

    static clStreamManager& streams() { return clSoundManager::getInstance().getStreamManager(); }
    // The level the music was set to before it started.
    static std::string musicLevel()
    {
        std::string level;
        for (const std::string& l : s_rig->sound().lines()) {
            if (l.rfind("ADXT_SetOutVol", 0) == 0) {
                const size_t from = l.find(", ") + 2;
                level = l.substr(from, l.find(')', from) - from);
            }
            if (l.rfind("ADXT_StartFname", 0) == 0 && l.find("kl_hana_09a") != std::string::npos) return level;
        }
        return "(not started)";
    }

};

// Each stage's time-attack board, then its team-work board, over its own
// background, every frame's cards read right; the screen asks for the exit
// in its 1,202nd frame.
TEST_F(RankingScreen, ShowsBothBoardsOfTheStageThenExits)
{
    const int background[4] = {580, 1221, 2489, 1217};
    for (int stage = 0; stage < 4; ++stage) {
        SCOPED_TRACE(stage);
        std::map<int, testsupport::Picture> shots;
        s_rig->sound().clear();
        const int first = s_rig->frame() + 1;
        for (int n : {500, 1150}) s_rig->shootAt(first + n - 1, &shots[n]);
        clBackup::getInstance().getGameIo().m_adv_sound = 1;
        s_rig->checkCards(true);
        EXPECT_EQ(SeqRanking(emStageId(stage)), SEQ_ID_EXIT);
        EXPECT_GT(s_rig->cardsChecked(), 0);
        s_rig->checkCards(false);
        // The board's 1,202nd run ends the fiber; the loop ends in the frame after.
        const int frames = s_rig->frame() - first + 1;
        EXPECT_GE(frames, 1202);
        EXPECT_LE(frames, 1204);
        EXPECT_EQ(s_rig->soundCount("ADXT_StartFname"), 1);
        EXPECT_NE(musicLevel(), std::to_string(ADXT_OUTVOL_SILENT));
        EXPECT_TRUE(streams().plylist.empty()) << "the music's stream object is gone";
        EXPECT_FLOAT_EQ(streams().m_MasterVolume, 1.0f);
        for (const auto& [n, shot] : shots) {
            const std::string name = "ranking_" + std::to_string(stage) + (n < 600 ? "_time" : "_team") + ".png";
            ASSERT_EQ(shot.rgb.size(), size_t(1280 * 768 * 3)) << name << " not taken";
            // The background beside the rows.
            const uint8_t* px = &shot.rgb[(size_t(400) * 1280 + 1240) * 3];
            const uint32_t want = demodata::spriteCardColor(background[stage]);
            for (int k = 0; k < 3; ++k) {
                EXPECT_NEAR(int(px[k]), int((want >> (16 - 8 * k)) & 0xFF), 24) << name << " channel " << k;
            }
            // The demo rows' figures, 64 x 64 cards, stand 24 below the top of a
            // row of places 1 to 3 and 14 below the others'; places 1 and 4
            // end the roll at y 198 and 558. A time's digits stand side by
            // side at x 700 (minutes), 788, 852 (seconds), 940, 1004, 1068; a
            // team-work value's units at 1056, its unit after it; the ending
            // of place 4 after its digits (70, 134), at 198.
            for (const int row_y : {198 + 24, 558 + 14}) {
                if (n < 600) {
                    EXPECT_EQ(testsupport::timeSeparatorsMiss(shot, 764, 788, 916, 940, 700, 64, row_y, 64), "")
                        << name << ", row at " << row_y;
                } else {
                    EXPECT_TRUE(testsupport::showsCardWithWords(shot, 1120, row_y, 32, 64,
                                                                demodata::spriteCardColor(2709)))
                        << name << ", row at " << row_y << ": the percent sign after the team-work value";
                }
            }
            EXPECT_TRUE(testsupport::showsCardWithWords(shot, 198, 558 + 14, 40, 64, demodata::spriteCardColor(2711)))
                << name << ": place 4 ends in TH";
            std::string message;
            EXPECT_TRUE(testsupport::matchesReference(
                shot, std::string(KELMOR_SOURCE_DIR) + "/tests/rankings/reference/" + name,
                s_rig->dir() + "/got_" + name, &message))
                << message;
        }
    }
}

// The test switch ends the screen at once with its id; the music is
// released and the master volume is 1.0 again. With the attract sound off
// the music still starts, silently.
TEST_F(RankingScreen, TestSwitchEndsItAndSilenceIsStillPlayed)
{
    clBackup::getInstance().getGameIo().m_adv_sound = 0;
    const int first = s_rig->frame() + 1;
    s_rig->key(first + 100, XK_F1);
    EXPECT_EQ(SeqRanking(STAGE_ID_ICE_SNOW), SEQ_ID_TEST_MODE);
    EXPECT_LT(s_rig->frame() - first, 200);
    EXPECT_EQ(musicLevel(), std::to_string(ADXT_OUTVOL_SILENT));
    EXPECT_TRUE(streams().plylist.empty());
    EXPECT_FLOAT_EQ(streams().m_MasterVolume, 1.0f);
    clBackup::getInstance().getGameIo().m_adv_sound = 1;
}

// With every fiber slot taken the screen is not shown: one message, and at
// once the id already pending, else the exit; the music never starts.
TEST_F(RankingScreen, NoFreeFiberSlotReturnsAtOnce)
{
    clFiberManager& fibers = *clApplication::getInstance().getFiberManager();
    struct Parked : clFiber {
        void* run(void*) override { return nullptr; }
    };
    while (clFiberControl* slot = fibers.searchFiberControlPtr()) {
        slot->place<Parked>();
        slot->start<Parked>(nullptr);
    }
    struct Case {
        emSeqId pending, returned;
    } cases[] = {{SEQ_ID_NOTHING, SEQ_ID_EXIT}, {SEQ_ID_TEST_MODE, SEQ_ID_TEST_MODE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pending);
        clApplication::getInstance().getSequencer()->setSeqId(c.pending, true);
        const int before = s_rig->frame();
        testing::internal::CaptureStderr();
        EXPECT_EQ(SeqRanking(STAGE_ID_JUNGLE_MOUNTAIN), c.returned);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(s_rig->frame(), before) << "no frame ran";
        EXPECT_NE(said.find("ranking screen: no free fiber slot"), std::string::npos) << said;
        EXPECT_EQ(s_rig->soundCount("ADXT_StartFname"), 0);
    }
    // The parked fibers end; no id stays pending for the next case.
    fibers.killAll();
    clApplication::getInstance().getSequencer()->setSeqId(SEQ_ID_EXIT, true);
    clApplication::getInstance().run();
    clApplication::getInstance().getSequencer()->clearSeq();
}

}  // namespace
