// The steps after the goal, in whole races run as the game runs them: the
// race's outcome is forced once the countdown is over, then the pad plays
// the player at the result screens.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "graphics/held_window.h"
#include "kelmor/cabinet_lamps.h"
#include "kelmor/console/race_console.h"
#include "kelmor/console/race_console_start_finish.h"
#include "kelmor/race/camera.h"
#include "kelmor/race/race.h"
#include "kelmor/race/race_after_decl.h"
#include "kelmor/race/seq_race.h"
#include "kernel/backup.h"
#include "kernel/sq_app_conf.h"
#include "netbox/network.h"
#include "race/race_rig.h"
#include "service/application.h"

using namespace nsKelmorGameDef;
using racerig::RaceSetupParam;
using racerig::World;

namespace {

clRace* currentRace()
{
    return clGraphics::isLive() ? dynamic_cast<clRace*>(clGraphics::getInstance().getCallback()) : nullptr;
}

// What the test saw of one race after its outcome was forced.
struct Seen {
    int forced_at = -1;       // frame of the forced outcome
    int result_at = -1;       // first frame with the result screens asked for
    int banner = -1;          // the start/finish banner's state seen after the outcome
    int entry_frames = 0;     // frames with the name entry shown
    bool led_gone = false;
    bool camera_fixed = false;
    int frames = 0;
    clHDR::sHDRParam hdr_last{};
    bool hdr_after = false;
    std::vector<float> glare_gamma;  // the glare's threshold, each frame from the goal's blend on
    bool led_result = false;
    int lap_max = 0;
    int goal_sounds = 0;
    int timeup_sounds = 0;
};

// Lap times that finish the race: every gate takes hgate seconds.
void finish(clGameRule& hr, emPlayerId hown, float hgate)
{
    clGameRule::clCarWork& w = hr.mimp_car_list[hown];
    w.m_lap = hr.m_lap_max;
    for (int g = 0; g < clGameRule::LAP_TIME_MAX; ++g) {
        w.m_lap_time[g] = g < hr.m_lap_max ? hgate : 0.0f;
    }
    w.m_race_status = RACE_STATUS_GOAL;
    hr.m_race_status = RACE_STATUS_GOAL;
}

// Runs hseq; hforce is called once after the countdown to set the outcome,
// hpad each frame after it with the frames since.
emSeqId runAfter(World& hw, const std::function<emSeqId()>& hseq, const std::function<void(clRace&)>& hforce,
                 const std::function<void(clRace&, int)>& hpad, Seen* hseen, int hlimit = 20000)
{
    hw.pad(0).on_frame = [&]() {
        clRace* race = currentRace();
        if (race == nullptr || !clRaceService::isLive()) return;
        const int f = hseen->frames++;
        if (hseen->forced_at < 0) {
            if (race->getCount() <= 0 && race->getCount() > -30) {
                hforce(*race);
                hseen->forced_at = f;
                hseen->lap_max = clRaceService::getInstance().getGameRule().m_lap_max;
            }
        } else {
            if (hseen->result_at < 0 && race->m_result_create) hseen->result_at = f;
            if (const clRaceConsoleStartFinish* sf = race->getConsole()->startFinish()) {
                if (sf->getDispState() >= 0) hseen->banner = sf->getDispState();
            }
            hseen->entry_frames += race->m_entry_draw ? 1 : 0;
            hseen->led_gone = race->getRaceLed() == nullptr;
            hseen->camera_fixed = race->getCamera()->m_fixed && race->getCamera()->getCameraMode() == 0;
            hseen->hdr_last = race->_HDRParam;
            hseen->hdr_after = race->_bStartAfterRaceHDR;
            if (race->_bStartAfterRaceHDR) hseen->glare_gamma.push_back(race->m_hdr->getParam().m_gamma_threshold);
            hseen->led_result = hseen->led_result || clHeadLed::sm_last_pattern == LED_RESULT;
            hseen->goal_sounds = hseen->timeup_sounds = 0;
            for (const std::string& call : clRaceService::getInstance().getRaceSound().m_calls) {
                hseen->goal_sounds += call == "goal" ? 1 : 0;
                hseen->timeup_sounds += call == "timeup" ? 1 : 0;
            }
            if (hpad) hpad(*race, f - hseen->forced_at);
        }
        if (f >= hlimit) clApplication::getInstance().getSequencer()->setSeqId(SEQ_ID_EXIT, false);
    };
    const emSeqId id = hseq();
    hw.pad(0).on_frame = nullptr;
    return id;
}

// Start pressed every other frame from hfrom on: the result screens go by.
std::function<void(clRace&, int)> walkResults(World& hw, int hfrom, tdSwitch hsw = SW_START)
{
    return [&hw, hfrom, hsw](clRace&, int n) {
        if (n >= hfrom && n % 2 == 0) hw.pad(0).next |= hsw;
    };
}

struct BackupInstaller : clBackup {
    static void install() { sm_instance = new clBackup(); }
};

class AfterGoal : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(graphicstest::holdWindow());
        l_error_in = false;
        clApplication::create();
        BackupInstaller::install();
        clNameEntry::sm_frames_to_enter = 1;
    }
    void TearDown() override
    {
        clBackup::destroy();
        clApplication::destroy();
        clSqAppConf::destroy();
        clNameEntry::sm_frames_to_enter = 1;
        for (auto& stage : clTimeAttackGrade::sm_list) {
            for (auto& e : stage) e = stTimeAttackRankEntry();
        }
    }
};

}  // namespace

// The goal banner, the goal sound and the outputs stopped; the hold of 360
// frames, cut by a start or boost press; the result walked to its close.
TEST_F(AfterGoal, SingleGoalShowsTheBannerHoldsAndClosesTheResult)
{
    struct Case {
        const char* name;
        int press_from;  // frames after the outcome
        tdSwitch sw;
        int hold_min, hold_max;
    } cases[] = {
        {"no press: the whole hold", 400, SW_START, 360, 370},
        {"start cuts it", 100, SW_START, 100, 110},
        {"boost cuts it", 150, SW_BOOST, 150, 160},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RaceSetupParam s;
        World w(s, true);
        Seen seen;
        const emSeqId id = runAfter(
            w, SeqSingleRace, [&](clRace& r) { finish(w.rule(), r.getActiveMachineId(), 20.0f); },
            walkResults(w, c.press_from, c.sw), &seen);
        EXPECT_EQ(id, SEQ_ID_RACE_AFTER);
        EXPECT_EQ(seen.banner, 2);
        const int hold = seen.result_at - seen.forced_at;
        EXPECT_GE(hold, c.hold_min);
        EXPECT_LE(hold, c.hold_max);
        EXPECT_TRUE(seen.led_gone);
        EXPECT_TRUE(seen.camera_fixed);
        EXPECT_TRUE(seen.led_result);
        EXPECT_EQ(clBookkeeping::getInstance().m_race_end, 1);
        EXPECT_TRUE(clBookkeeping::getInstance().m_last_end_goal);
        EXPECT_FLOAT_EQ(clBookkeeping::getInstance().m_last_end_time, 20.0f * float(seen.lap_max));
        EXPECT_EQ(seen.entry_frames, 0);  // single play keeps no ranking
        EXPECT_EQ(seen.goal_sounds, 1);
    }
}

TEST_F(AfterGoal, SingleTimeUpShowsTheTimeUpBanner)
{
    RaceSetupParam s;
    World w(s, true);
    Seen seen;
    const emSeqId id =
        runAfter(w, SeqSingleRace, [&](clRace&) { w.rule().setTime(0.05f); }, walkResults(w, 30), &seen);
    EXPECT_EQ(id, SEQ_ID_RACE_AFTER);
    EXPECT_EQ(seen.banner, 1);
    EXPECT_FALSE(clBookkeeping::getInstance().m_last_end_goal);
    EXPECT_EQ(seen.timeup_sounds, 1);
    EXPECT_EQ(seen.goal_sounds, 0);
}

// Two players on one wheel: the teamwork goes to the bookkeeping and the
// glare blends to the after-race look over 150 frames.
TEST_F(AfterGoal, UnisonGoalBlendsTheGlareToTheAfterRaceLook)
{
    RaceSetupParam s;
    s.play_member = 2;
    s.sub_mode = SUBMODE_2P_UNISON_MODE;
    World w(s, true);
    Seen seen;
    const emSeqId id = runAfter(
        w, SeqSingleRace, [&](clRace& r) { finish(w.rule(), r.getActiveMachineId(), 20.0f); }, walkResults(w, 700),
        &seen);
    EXPECT_EQ(id, SEQ_ID_RACE_AFTER);
    EXPECT_TRUE(seen.hdr_after);
    EXPECT_FLOAT_EQ(seen.hdr_last.m_gamma_threshold, 0.3f);
    EXPECT_FLOAT_EQ(seen.hdr_last.m_luminance_threshold, 0.4f);
    EXPECT_FLOAT_EQ(seen.hdr_last.m_depth_max, 0.2f);
    // What the glare draws with: from the neutral look at the goal, halfway
    // after 75 frames, the after-race look from 150 frames on.
    const std::vector<float>& g = seen.glare_gamma;
    ASSERT_GT(g.size(), 200u);
    EXPECT_NEAR(g[0], 1.0f, 0.015f);
    EXPECT_NEAR(g[75], 0.65f, 0.015f);
    const size_t reached =
        size_t(std::find_if(g.begin(), g.end(), [](float v) { return v <= 0.3f + 1e-5f; }) - g.begin());
    EXPECT_GE(reached, 148u);
    EXPECT_LE(reached, 152u);
    EXPECT_TRUE(std::all_of(g.begin() + reached, g.end(), [](float v) { return std::fabs(v - 0.3f) < 1e-5f; }));
    EXPECT_EQ(clBookkeeping::getInstance().m_teamwork_results.size(), 1u);
}

// Time attack: the ranking entry from the stage's list, the name entry only
// with a goal and a place, the record kept only by a new best time.
TEST_F(AfterGoal, TimeAttackEntersRankingsAndKeepsTheBestRecord)
{
    struct Case {
        const char* name;
        float gate;          // seconds a gate
        bool goal;           // else the time runs out
        int stored_best_ms;  // place 1 of the stage's list
        int rank_in;
        bool entry;
        bool record;
    } cases[] = {
        {"ten minutes and more: 599,999 ms, no place", 200.0f, true, 599999, 0, false, false},
        {"place 2 keeps the stored record", 20.0f, true, 10000, 2, true, false},
        {"place 1 writes it", 2.0f, true, 599999, 1, true, true},
    };
    clNameEntry::sm_frames_to_enter = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RaceSetupParam s;
        s.mode = GAME_MODE_TIMEATTACK;
        World w(s, true);
        const emStageId stage = s.stage;
        for (auto& e : clTimeAttackGrade::sm_list[stage]) e = stTimeAttackRankEntry();
        clTimeAttackGrade::sm_list[stage][0].m_race_time = c.stored_best_ms;
        std::memset(clBackup::getInstance().m_time_attack_data[stage], 0, clBackup::TIME_ATTACK_DATA_BYTES);
        const int writes = clRankingMemory::sm_writes;
        Seen seen;
        int rank_in = -5;
        const emSeqId id = runAfter(
            w, SeqTimeAttackRace,
            [&](clRace& r) {
                if (c.goal) {
                    finish(w.rule(), r.getActiveMachineId(), c.gate);
                } else {
                    w.rule().setTime(0.05f);
                }
            },
            [&](clRace& r, int n) {
                rank_in = r.m_total_rank_in;
                if (n >= 30 && n % 2 == 0) w.pad(0).next |= SW_START;
            },
            &seen);
        EXPECT_EQ(id, SEQ_ID_RACE_AFTER);
        EXPECT_EQ(rank_in, c.rank_in);
        EXPECT_EQ(seen.entry_frames > 0, c.entry);
        EXPECT_EQ(clRankingMemory::sm_writes > writes, c.entry);
        int init_data = 0;
        std::memcpy(&init_data, clBackup::getInstance().m_time_attack_data[stage] + 144, 4);
        EXPECT_EQ(init_data, c.record ? 1 : 0);
        if (c.entry) {
            const int place = c.rank_in - 1;
            EXPECT_EQ(clRankingMemory::sm_time[stage][place].m_str, "AAA");
            EXPECT_EQ(clRankingMemory::sm_time[stage][place].m_race_time,
                      int(c.gate * float(seen.lap_max) * 1000.0f));
        }
    }
}

TEST_F(AfterGoal, NameEntryEndsAfter3000Frames)
{
    clNameEntry::sm_frames_to_enter = 1000000;
    RaceSetupParam s;
    s.mode = GAME_MODE_TIMEATTACK;
    World w(s, true);
    Seen seen;
    const emSeqId id = runAfter(
        w, SeqTimeAttackRace, [&](clRace& r) { finish(w.rule(), r.getActiveMachineId(), 2.0f); },
        walkResults(w, 30), &seen, 30000);
    EXPECT_EQ(id, SEQ_ID_RACE_AFTER);
    EXPECT_GE(seen.entry_frames, 2999);
    EXPECT_LE(seen.entry_frames, 3001);
}

// A versus race against one linked cabinet that never reports its end: the
// end count gives up after 900 frames with the link error; this cabinet,
// the only finisher, wins (its streak held at 99), its gate marks are its
// places and the next grid follows the final order.
TEST_F(AfterGoal, VersusSilentPeerEndsTheCountWithTheLinkError)
{
    RaceSetupParam s;
    s.mode = GAME_MODE_VERSUS;
    s.versus_entered = 2;
    World w(s, true);
    clGameIo& io = clGameIo::getInstance();
    io.m_idRaceWinner = PLAYER_ID_1;
    io.m_strwin_count = 99;
    io.m_continued_win_counts[PLAYER_ID_1] = 99;
    Seen seen;
    int marks[3] = {-9, -9, -9};
    int peer_rank = -9;
    testing::internal::CaptureStderr();
    const emSeqId id = runAfter(
        w, SeqVersusRace,
        [&](clRace& r) {
            finish(w.rule(), r.getActiveMachineId(), 20.0f);
            // The start sync of the versus link, which is not built yet.
            r.m_gr_sync = true;
            clNetwork::getInstance().clearMatchError();
        },
        [&](clRace& r, int n) {
            const clGameRule::clCarWork& own = w.rule().mimp_car_list[r.getActiveMachineId()];
            marks[0] = own.m_lap_players_rank[0];
            marks[1] = own.m_lap_players_rank[seen.lap_max - 1];
            marks[2] = own.m_lap_players_rank[seen.lap_max];
            peer_rank = w.rule().mimp_car_list[PLAYER_ID_2].m_players_rank;
            if (n >= 30 && n % 2 == 0) w.pad(0).next |= SW_START;
        },
        &seen, 30000);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(id, SEQ_ID_RACE_AFTER);
    EXPECT_NE(said.find("did not end its race in 900 frames"), std::string::npos);
    EXPECT_EQ(seen.banner, 2);
    EXPECT_EQ(marks[0], 0);
    EXPECT_EQ(marks[1], 0);
    EXPECT_EQ(marks[2], -1);
    EXPECT_EQ(peer_rank, 1);
    EXPECT_EQ(io.getRaceWinner(), PLAYER_ID_1);
    EXPECT_EQ(io.getCurrentStraightWinCount(), 99);
    EXPECT_EQ(io.getContinuedWinCount(PLAYER_ID_1), 99);
    EXPECT_EQ(io.getStartingGridTable(0), 0);
    EXPECT_EQ(io.getStartingGridTable(1), 1);
}
