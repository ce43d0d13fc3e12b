// The tips and loading screens before a race, in the game's own frame loop,
// with the start switch on Space at the keyboard pad.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "datawriter/sprite_set.h"
#include "datawriter/tips_sprites.h"
#include "kelmor/draw_object_cache.h"
#include "kelmor/fragile/fragile_manager.h"
#include "kelmor/game_backup.h"
#include "kelmor/menu/game_over.h"
#include "kelmor/menu/seq_loading.h"
#include "kelmor/menu/seq_tips.h"
#include "kelmor/race/game_io.h"
#include "kelmor/race/stage_param.h"
#include "service/application.h"
#include "sprite/sprite_id.h"
#include "support/menu_rig.h"
#include "support/menu_rig_suite.h"
#include "support/picture.h"

using namespace nsKelmorGameDef;

namespace {

using menurig::MenuRig;

// A fresh single play on the canyon: JP, kilometres, no motion seat.
void singlePlay()
{
    clGameIo& io = clGameIo::getInstance();
    io.begin();
    io.setGameMode(GAME_MODE_SINGLE);
    io.setStageId(STAGE_ID_GRAND_CANYON);
    io.setPlayMember(1);
    if (clBackup::isLive()) {
        clBackup& b = clBackup::getInstance();
        b.getHardSetting().m_motion_level = 0;
        b.getGameIo().m_language_mode = LANGUAGE_MODE_JP;
        b.getGameIo().m_speed_meter_mark = 0;
    }
}

// What a tips frame shows: the page's picture (its global id), or the
// second set's background, or nothing known.
int shownPage()
{
    const uint32_t p = MenuRig::pixel(int(demodata::TIPS_PAGE_X) + 24, int(demodata::TIPS_PAGE_Y) + 24);
    for (int id : {573, 9, 44, 923, 862, 2591}) {
        if (MenuRig::near(p, demodata::spriteCardColor(id))) {
            return id;
        }
    }
    if (MenuRig::near(MenuRig::pixel(1200, 100), demodata::TIPS_BG_RGB[1])) {
        return -1;
    }
    return 0;
}

// Runs of equal values: (value, frames).
std::vector<std::pair<int, int>> runs(const std::vector<int>& hv)
{
    std::vector<std::pair<int, int>> r;
    for (int v : hv) {
        if (r.empty() || r.back().first != v) {
            r.emplace_back(v, 0);
        }
        ++r.back().second;
    }
    return r;
}

class Tips : public menurig::RigSuite {
protected:
    void TearDown() override
    {
        racedestroy();
        RigSuite::TearDown();
    }
};

}  // namespace

TEST_F(Tips, PagesTurnEvery91FramesThenTheSecondSetRunsToItsEnd)
{
    singlePlay();
    std::vector<int> pages;
    s_rig->onFrame = [&](int) { pages.push_back(shownPage()); };
    EXPECT_EQ(SeqAllTips(), SEQ_ID_EXIT);
    const auto r = runs(pages);
    std::string seen;
    for (const auto& v : r) {
        seen += " " + std::to_string(v.first) + "x" + std::to_string(v.second);
    }
    SCOPED_TRACE(seen);
    ASSERT_GE(r.size(), 4u);
    // A page stays while its frame count is not above 90: 91 frames.
    EXPECT_EQ(r[0], std::make_pair(573, 91));
    EXPECT_EQ(r[1], std::make_pair(9, 91));
    EXPECT_EQ(r[2], std::make_pair(44, 91));
    // Single, first play: the second set is set 1. Its first page comes up
    // twice, then the second page: three periods, and the screen ends.
    EXPECT_EQ(r[3].first, -1);
    EXPECT_GE(r[3].second, 3 * 91);
    EXPECT_LE(r[3].second, 3 * 91 + 3);
    // Nothing else until the screen ends (its last frame has no picture).
    EXPECT_TRUE(r.size() == 4u || (r.size() == 5u && r[4].first == 0));
}

TEST_F(Tips, MilesInJapaneseShowThePagesPicturesForMiles)
{
    singlePlay();
    clBackup::getInstance().getGameIo().m_speed_meter_mark = 1;
    std::vector<int> pages;
    s_rig->onFrame = [&](int) { pages.push_back(shownPage()); };
    s_rig->key(s_rig->frame() + 300, XK_space, 1);
    SeqAllTips();
    const auto r = runs(pages);
    ASSERT_GE(r.size(), 3u);
    EXPECT_EQ(r[0].first, 923);
    EXPECT_EQ(r[1].first, 862);
    EXPECT_EQ(r[2].first, 2591);
}

TEST_F(Tips, StartEndsTheWaitOnlyFromItsTwentySecondFrame)
{
    singlePlay();
    // The loading takes 11 frames here (the frame clock stands still while
    // files load, so each list goes in one frame): 2 idle, the stage list,
    // 1, the sprite list, 1, the car, the breakable objects, the ground
    // bumps and 2 idle. The wait then ignores 21 frames.
    const int wait_from = 12;
    for (int parity = 0; parity < 2; ++parity) {
        SCOPED_TRACE(parity);
        const int from = s_rig->frame();
        for (int f = 1 + parity; f < 80; f += 2) {
            s_rig->key(from + f, XK_space, 1);
        }
        emSeqId id = SEQ_ID_NOTHING;
        const int asked = answerFrame(SeqAllTips, &id);
        EXPECT_EQ(id, SEQ_ID_EXIT);
        EXPECT_GE(asked, wait_from + 21);
        EXPECT_LE(asked, wait_from + 21 + 3);
        racedestroy();
        // Let the last key go before the next case.
        s_rig->key(s_rig->frame() + 1, XK_space, 0);
    }
}

TEST_F(Tips, TheLoaderLeavesTheStageModelsAndBreakableObjectsForTheRace)
{
    singlePlay();
    s_rig->key(s_rig->frame() + 60, XK_space, 1);
    EXPECT_EQ(SeqAllTips(), SEQ_ID_EXIT);
    ASSERT_TRUE(clDrawObjectCache::isLive());
    const stStageParam& p = l_stage_params[STAGE_ID_GRAND_CANYON];
    for (const char* model : {p.m_ground_shadow_on, p.m_ground_shadow_off, p.m_sky, p.m_stage_drop_shadow}) {
        bool found = false;
        for (const auto* d : clDrawObjectCache::getInstance().getList()) {
            found = found || (d->m_used && d->m_name == model && d->m_key == clDrawObjectCache::LOAD_KEY_RACE);
        }
        EXPECT_TRUE(found) << model;
    }
    EXPECT_TRUE(clFragileManager::isLive());
    racedestroy();
    EXPECT_FALSE(clFragileManager::isLive());
    EXPECT_FALSE(clDrawObjectCache::isLive());
}

TEST_F(Tips, TheTipsScreenMatchesItsPicture)
{
    singlePlay();
    testsupport::Picture shot;
    const int from = s_rig->frame();
    s_rig->onFrame = [&](int frame) {
        // Loaded, in the frames of the wait that ignore the start switch:
        // the first page over the full bar.
        if (frame - from == 25) {
            shot = testsupport::readBackBuffer(1280, 768);
        }
    };
    s_rig->key(from + 40, XK_space, 1);
    SeqAllTips();
    std::string message;
    EXPECT_TRUE(testsupport::matchesReference(shot,
                                              std::string(KELMOR_SOURCE_DIR) + "/tests/playclose/reference/tips.png",
                                              s_rig->dir() + "/got_tips.png", &message))
        << message;
}

TEST_F(Tips, LoadingRunsItsAnimation211FramesAndShowsTheNoMotionNotice)
{
    singlePlay();
    testsupport::Picture shot;
    int notice = 0, seat = 0;
    const int from = s_rig->frame();
    s_rig->onFrame = [&](int frame) {
        // Without a seat the seat notice is hidden and image 507 shows at
        // the top, centred on half the main screen's width (960).
        notice += MenuRig::near(MenuRig::pixel(400, 150), demodata::spriteCardColor(507)) ? 1 : 0;
        const int x = int(demodata::LOADING_NOTICE_X) + 24, y = int(demodata::LOADING_NOTICE_Y) + 24;
        seat += MenuRig::near(MenuRig::pixel(x, y), demodata::spriteCardColor(1168)) ? 1 : 0;
        if (frame - from == 50) {
            shot = testsupport::readBackBuffer(1280, 768);
        }
    };
    int asked = 0;
    const auto probe = s_rig->onFrame;
    s_rig->onFrame = [&](int frame) {
        probe(frame);
        if (asked == 0 && clApplication::getInstance().getSequencer()->getSeqId() != SEQ_ID_NOTHING) {
            asked = frame - from;
        }
    };
    EXPECT_EQ(SeqLoading(), SEQ_ID_EXIT);
    // A screen of n frames asks for the next id in its frame n + 1.
    EXPECT_EQ(asked, 212);
    EXPECT_GE(notice, 200);
    EXPECT_EQ(seat, 0);
    std::string message;
    EXPECT_TRUE(testsupport::matchesReference(shot,
                                              std::string(KELMOR_SOURCE_DIR) + "/tests/playclose/reference/loading.png",
                                              s_rig->dir() + "/got_loading.png", &message))
        << message;
}
