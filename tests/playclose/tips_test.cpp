// The tips and loading screens before a race, in the game's own frame loop,
// with the start switch on Space at the keyboard pad.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "datawriter/menu_sprites.h"
#include "datawriter/sprite_set.h"
#include "datawriter/tips_sprites.h"
#include "kelmor/car/car_disp_container.h"
#include "kelmor/car/draw_object_cache.h"
#include "kelmor/fragile/fragile_manager.h"
#include "kelmor/records/game_backup.h"
#include "kernel/kelmor_device-sheet.h"
#include "kelmor/menu/game_over.h"
#include "kelmor/menu/seq_loading.h"
#include "kelmor/menu/seq_tips.h"
#include "kelmor/race/game_io.h"
#include "kelmor/race/stage_param.h"
#include "kernel/graphics.h"
#include "kernel/tallowmir/smptex.h"
#include "kernel/sound_manager.h"
#include "kernel/stream_manager.h"
#include "kernel/sq_app_conf.h"
#include "service/application.h"
#include "sprite/sprite_id.h"
#include "support/menu_rig.h"
#include "support/menu_rig_suite.h"
#include "support/picture.h"
#include "support/versus_link.h"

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

// The set a tips frame shows, by its background; -1 when none is known.
int shownSet()
{
    const uint32_t p = MenuRig::pixel(1200, 100);
    for (int set = 0; set < 5; ++set) {
        if (MenuRig::near(p, demodata::TIPS_BG_RGB[set])) {
            return set;
        }
    }
    return -1;
}

// The frame clock, which the test moves on to pass a page's three seconds.
testsupport::FakeClock& frameClock() { return dynamic_cast<testsupport::FakeClock&>(clGraphics::getInstance().getClock()); }

// A seat whose cabinet has motion.
class MotionSeat : public clKelmorSheetDevice {
public:
    MotionSeat() : clKelmorSheetDevice(KSGS_GAME_END, true) {}
    emKelmorSheetCabinetMotionLevel getCabinetMotionLevel() override { return KSCML_LEVEL2; }
    static void install() { sm_instance = new MotionSeat(); }
};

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
    // Every frame is probed.
    s_rig->drawWhole([](int) { return true; });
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
    // Every frame is probed.
    s_rig->drawWhole([](int) { return true; });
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
    // Loaded, in the frames of the wait that ignore the start switch: the
    // first page over the full bar.
    s_rig->shootAt(from + 25, &shot);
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
    // Every frame is probed.
    s_rig->drawWhole([](int) { return true; });
    s_rig->shootAt(from + 50, &shot);
    s_rig->onFrame = [&](int) {
        // Without a seat the seat notice is hidden and image 507 shows at
        // the top, centred on half the main screen's width (960).
        notice += MenuRig::near(MenuRig::pixel(400, 150), demodata::spriteCardColor(507)) ? 1 : 0;
        const int x = int(demodata::LOADING_NOTICE_X) + 24, y = int(demodata::LOADING_NOTICE_Y) + 24;
        seat += MenuRig::near(MenuRig::pixel(x, y), demodata::spriteCardColor(1168)) ? 1 : 0;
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

TEST_F(Tips, TheSetsFollowTheContinueCountAndTheTwoPlayerSubMode)
{
    struct Case {
        emGameMode mode;
        int continues;
        emSubMode2P sub_mode;
        int first, second;
    };
    const Case cases[] = {
        {GAME_MODE_SINGLE, 0, SUBMODE_2P_NO, 0, 1},
        {GAME_MODE_SINGLE, 0, SUBMODE_2P_UNISON_MODE, 0, 3},
        {GAME_MODE_SINGLE, 0, SUBMODE_2P_DRIVER_CHANGE, 0, 4},
        {GAME_MODE_TIMEATTACK, 1, SUBMODE_2P_UNISON_MODE, 2, 1},
        {GAME_MODE_SINGLE, 2, SUBMODE_2P_NO, 2, 1},
        {GAME_MODE_VERSUS, 1, SUBMODE_2P_NO, 1, 2},
        {GAME_MODE_VERSUS, 0, SUBMODE_2P_DRIVER_CHANGE, 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " continues " << c.continues << " sub " << c.sub_mode);
        singlePlay();
        clGameIo& io = clGameIo::getInstance();
        io.setGameMode(c.mode);
        for (int i = 0; i < c.continues; ++i) {
            io.incContinueCount();
        }
        io.setTwoPlayerSubMode(c.sub_mode);
        // Every frame is probed.
        s_rig->drawWhole([](int) { return true; });
        std::vector<int> sets;
        // Three seconds and a bit each frame: every page turns on time.
        s_rig->onFrame = [&](int) {
            sets.push_back(shownSet());
            frameClock().advance(3100000);
        };
        EXPECT_EQ(SeqAllTips(), SEQ_ID_EXIT);
        std::vector<int> order;
        for (int v : sets) {
            if (v >= 0 && (order.empty() || order.back() != v)) {
                order.push_back(v);
            }
        }
        EXPECT_EQ(order, (std::vector<int>{c.first, c.second}));
        // On time, not by frames: the whole screen is over in a few dozen
        // frames where counting would take more than 400.
        EXPECT_LT(sets.size(), 60u);
        // What the first case loaded stays: the next cases only find it.
    }
}

TEST_F(Tips, VersusWithTwoOfFourCabinetsPreparesTwoCarsInTheirColours)
{
    singlePlay();
    clSqAppConf::getInstance().m_network = true;
    clBackup::getInstance().getHardSetting().m_total_machine = 4;
    clGameIo& io = clGameIo::getInstance();
    io.setGameMode(GAME_MODE_VERSUS);
    io.setActiveMachineId(PLAYER_ID_1);
    const emCarId cars[4] = {CAR_ID_Q2_A, CAR_ID_Q3_B, CAR_ID_Q1_A, CAR_ID_Q1_A};
    const emCabinetColor colours[4] = {CABINET_COLOR_GREEN, CABINET_COLOR_YELLOW, CABINET_COLOR_BLUE,
                                       CABINET_COLOR_ORANGE};
    for (int i = 0; i < 4; ++i) {
        io.setCarId(emPlayerId(i), cars[i]);
        io.setCabinetColor(emPlayerId(i), colours[i]);
    }
    {
        versuslink::Match match(71, 2, 0);
        ASSERT_TRUE(match.form());
        s_rig->onFrame = [&](int) {
            match.frame();
            frameClock().advance(3100000);
        };
        EXPECT_EQ(SeqAllTips(), SEQ_ID_EXIT);
        s_rig->onFrame = nullptr;
    }
    ASSERT_TRUE(clCarDispContainer::isLive());
    const auto& list = clCarDispContainer::getInstance().getList();
    ASSERT_EQ(list.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(list[size_t(i)].m_player_id, emPlayerId(i));
        EXPECT_EQ(list[size_t(i)].m_car_id, cars[i]);
        EXPECT_EQ(list[size_t(i)].m_car_color, colours[i]);
    }
    clSqAppConf::getInstance().m_network = false;
    clBackup::getInstance().getHardSetting().m_total_machine = 1;
}

TEST_F(Tips, LoadingWithMotionPlaysTheSafetyVoiceOnceAtItsTenthFrame)
{
    singlePlay();
    MotionSeat::install();
    clStreamManager& st = clSoundManager::getInstance().getStreamManager();
    st.createStreamObj(1);
    const int from = s_rig->frame();
    std::vector<int> voice_frames;
    int seen = 0, notice = 0;
    // Every frame is probed.
    s_rig->drawWhole([](int) { return true; });
    s_rig->onFrame = [&](int frame) {
        int n = 0;
        for (const std::string& l : s_rig->sound().matching("ADXT_StartFname")) {
            n += l.find("klrv_300a.adx") != std::string::npos ? 1 : 0;
        }
        if (n > seen) {
            voice_frames.push_back(frame - from);
        }
        seen = n;
        const int x = int(demodata::LOADING_NOTICE_X) + 24, y = int(demodata::LOADING_NOTICE_Y) + 24;
        notice += MenuRig::near(MenuRig::pixel(x, y), demodata::spriteCardColor(1168)) ? 1 : 0;
    };
    EXPECT_EQ(SeqLoading(), SEQ_ID_EXIT);
    EXPECT_EQ(voice_frames, std::vector<int>{10});
    // With motion the animation keeps its seat notice.
    EXPECT_GE(notice, 200);
    st.all_destroy();
    st.destroyStreamObj();
    clKelmorSheetDevice::destroy();
}

TEST_F(Tips, ChineseStagesLoadWithTheChineseFlagsAndTheListIsPutBack)
{
    singlePlay();
    clBackup::getInstance().getGameIo().m_language_mode = LANGUAGE_MODE_CN;
    clGameIo::getInstance().setStageId(STAGE_ID_FACTORY);
    const SMPTEX_REPLACE before[] = {{"a.dds", "b.dds"}, {nullptr, nullptr}};
    const SMPTEX_REPLACE* outer = smpTexSetReplaceList(before);
    int cn_frames = 0;
    s_rig->onFrame = [&](int) {
        const SMPTEX_REPLACE* now = smpTexSetReplaceList(nullptr);
        smpTexSetReplaceList(now);
        for (const SMPTEX_REPLACE* r = now; r != nullptr && r->def != nullptr; ++r) {
            cn_frames += std::string(r->def) == "fac_flag.dds" && std::string(r->rep) == "CN_fac_flag.dds" ? 1 : 0;
        }
    };
    s_rig->key(s_rig->frame() + 40, XK_space, 1);
    EXPECT_EQ(SeqAllTips(), SEQ_ID_EXIT);
    // The stage list loads in one frame here (the frame clock stands still).
    EXPECT_EQ(cn_frames, 1);
    EXPECT_EQ(smpTexSetReplaceList(outer), before);
}

namespace {

// The loading bar's progress as drawn: where the black sheet starts over the
// bar (600 pixels from its left at 1280 x 768), as a fraction; -1 without a
// bar.
float barProgress()
{
    const uint32_t bar = 0xF0C020;
    const int left = int(demodata::MENU_LOADING_X);
    if (!MenuRig::near(MenuRig::pixel(left + 2, 656), bar) && !MenuRig::near(MenuRig::pixel(left + 2, 656), 0)) {
        return -1.0f;
    }
    int x = left;
    while (x < left + 600 && MenuRig::near(MenuRig::pixel(x, 656), bar)) {
        ++x;
    }
    return float(x - left) / 600.0f;
}

int filesIn(const std::string& hdir)
{
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(hdir)) {
        n += e.is_regular_file() ? 1 : 0;
    }
    return n;
}

}  // namespace

TEST_F(Tips, TheStageListThenTheSpritesLoadAFewFilesAFrameUnderTheBar)
{
    singlePlay();
    // Every reading of the frame clock takes 7.8 ms: a pass stops after the
    // file that takes it over its limit (30.833 ms for the stage list,
    // 31.833 ms for the sprites), so at most 4 and 5 files go a frame, and
    // never fewer than one.
    const int stage_files = 4 + 11;
    const std::string tree = s_rig->dir() + "/data-kelmor/data/jp/";
    const int sprite_files = filesIn(tree + "sprite/resource") + filesIn(tree + "anime/resource");
    ASSERT_GT(sprite_files, 100);
    // Every frame is probed.
    s_rig->drawWhole([](int) { return true; });
    std::vector<float> bar;
    // Frames in which anything but the gauge's frame shows on the bar's row
    // outside the bar: the screen's background left of the frame (as below
    // the gauge), the frame's right side at the window's edge, over the
    // sheet slid past.
    int past_frame = 0;
    s_rig->onFrame = [&](int) {
        bar.push_back(barProgress());
        const int frame_x = int(demodata::MENU_LOADING_X) - 2;
        // Only once the gauge's frame shows (the first frames are black).
        if (!MenuRig::near(MenuRig::pixel(frame_x, 656), demodata::MENU_LOADING_FRAME_RGB)) {
            return;
        }
        for (int x : {0, 300, frame_x - 4}) {
            past_frame += MenuRig::near(MenuRig::pixel(x, 656), MenuRig::pixel(x, 700)) ? 0 : 1;
        }
        past_frame += MenuRig::near(MenuRig::pixel(1278, 656), demodata::MENU_LOADING_FRAME_RGB) ? 0 : 1;
    };
    frameClock().setTickUs(7800);
    s_rig->key(s_rig->frame() + (sprite_files / 5 + 40), XK_space, 1);
    SeqAllTips();
    frameClock().setTickUs(0);
    // The two idle frames show no progress; then one half through the
    // stage list's frames, the one after and the sprite list's first; then
    // the ramp, then full.
    ASSERT_GE(bar.size(), 2u);
    EXPECT_NEAR(bar[0], 0.0f, 0.002f);
    EXPECT_NEAR(bar[1], 0.0f, 0.002f);
    int half = 0;
    size_t i = 2;
    for (; i < bar.size() && std::abs(bar[i] - 0.5f) < 0.004f; ++i) {
        ++half;
    }
    EXPECT_GE(half, (stage_files + 3) / 4 + 2);
    EXPECT_LE(half, stage_files + 2);
    int ramp = 0;
    float last = 0.5f;
    for (; i < bar.size() && bar[i] < 0.999f; ++i, ++ramp) {
        // After ramp + 1 passes of 1 to 5 files.
        const float least = 0.5f + 0.5f * float(ramp + 1) / float(sprite_files);
        const float most = 0.5f + 0.5f * float(5 * (ramp + 1)) / float(sprite_files);
        EXPECT_GE(bar[i], least - 0.004f) << "ramp frame " << ramp;
        EXPECT_LE(bar[i], most + 0.004f) << "ramp frame " << ramp;
        EXPECT_GE(bar[i], last - 0.002f) << "ramp frame " << ramp;
        last = bar[i];
    }
    EXPECT_GE(ramp + 1, (sprite_files + 4) / 5);
    EXPECT_LE(ramp + 1, sprite_files);
    ASSERT_LT(i, bar.size());
    EXPECT_NEAR(bar[i], 1.0f, 0.002f);
    EXPECT_EQ(past_frame, 0) << "the black sheet shows past the gauge";
}
