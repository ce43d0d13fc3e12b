// The attract ranking screen in the game's own frame loop: how long it runs,
// what ends it, its music, and the pictures of each stage's two boards.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

#include "datawriter/sprite_set.h"
#include "kelmor/records/game_backup.h"
#include "kelmor/menu/menu_ranking.h"
#include "kernel/sound_manager.h"
#include "kernel/stream_manager.h"
#include "service/application.h"
#include "sprite/sprite_id.h"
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
            // The demo rows' figures: 64 x 64 cards 24 below the top of a row
            // of places 1 to 3, cards of 56 x 56 16 above the others' (their
            // words in a band from 18 above the row to 42 below it); places 1
            // and 4 end the roll at y 198 and 558. A time's digits stand side
            // by side from x 700, the minutes, a colon's gap, the seconds, a
            // point's gap, the thousandths (gaps of 24 at the first places' size);
            // a team-work value's percent sign after its three digits from
            // 928; the ending of place 4 after its digits from 70.
            struct Row {
                int y, digit, colon_x, point_x, percent_x;
            };
            const Row rows[] = {{198 + 24, 64, 764, 916, 1120}, {558 - 16, 56, 756, 889, 928 + 3 * 56}};
            for (const Row& r : rows) {
                if (n < 600) {
                    const int gap = r.digit * 3 / 8;
                    EXPECT_EQ(testsupport::timeSeparatorsMiss(shot, r.colon_x, r.colon_x + gap, r.point_x, r.point_x + gap,
                                                              700, r.digit, r.y, r.digit),
                              "")
                        << name << ", row at " << r.y;
                } else {
                    EXPECT_TRUE(testsupport::showsCardWithWords(shot, r.percent_x, r.y, r.digit / 2, r.digit,
                                                                demodata::spriteCardColor(2709)))
                        << name << ", row at " << r.y << ": the percent sign after the team-work value";
                }
            }
            EXPECT_TRUE(testsupport::showsCardWithWords(shot, 70 + 2 * 56, 558 - 16, 35, 56, demodata::spriteCardColor(2711)))
                << name << ": place 4 ends in TH";
            // Where the credit line's INSERT COIN and CREDIT count lie on the
            // attract screens, the rows at rest show their bars and the
            // background, no word.
            const struct {
                int x0, y0, x1, y1;
            } credit_line[] = {{384, 616, 896, 640}, {904, 716, 1092, 748}};
            const uint32_t plain[2] = {want, demodata::spriteCardColor(nsSpriteId::IMAGE_ID_SEL_RANK_ROW_BAR)};
            for (const auto& c : credit_line) {
                int covered = 0;
                for (int y = c.y0; y < c.y1; ++y) {
                    for (int x = c.x0; x < c.x1; ++x) {
                        const uint8_t* q = &shot.rgb[(size_t(y) * 1280 + size_t(x)) * 3];
                        bool is_plain = false;
                        for (uint32_t colour : plain) {
                            bool near = true;
                            for (int k = 0; k < 3; ++k) {
                                near = near && std::abs(int(q[k]) - int((colour >> (16 - 8 * k)) & 0xFF)) <= 24;
                            }
                            is_plain = is_plain || near;
                        }
                        covered += is_plain ? 0 : 1;
                    }
                }
                EXPECT_EQ(covered, 0) << name << ": words under the credit line at " << c.x0 << ", " << c.y0;
            }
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
