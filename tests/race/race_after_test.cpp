// The steps after the goal, in whole races run as the game runs them: the
// race's outcome is forced once the countdown is over, then the pad plays
// the player at the result screens.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "graphics/held_window.h"
#include "kelmor/device/cabinet_lamps.h"
#include "kelmor/console/race_console.h"
#include "kelmor/console/race_console_start_finish.h"
#include "kelmor/race/camera.h"
#include "kelmor/race/race.h"
#include "kelmor/race/race_after_decl.h"
#include "kelmor/race/seq_race.h"
#include "kelmor/records/game_backup.h"
#include "kelmor/records/game_records.h"
#include "kernel/app_system.h"
#include "support/records_root.h"
#include "sprite/sprite_data.h"
#include "kernel/sq_app_conf.h"
#include "netbox/network.h"
#include "race/race_rig.h"
#include "service/application.h"
#include "service/input_double_core.h"
#include "support/versus_link.h"
#include "kernel/jvs.h"
#include "kernel/kelmor_device-sheet.h"
#include "sim/jvs_board.h"
#include "standin/baseboard/baseboard_standin.h"
#include "support/test_support.h"

using namespace nsKelmorGameDef;
using racerig::RaceSetupParam;
using racerig::World;

namespace {

using racerig::currentRace;

// What the test saw of one race after its outcome was forced.
struct AfterSeen {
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
    bool led_result = false;  // the seat lamp's result pattern chosen after the outcome
    int lap_max = 0;
    int goal_sounds = 0;
    int timeup_sounds = 0;
    // With a board: a frame of it, then what it has of the outputs.
    std::function<uint8_t()> board;
    uint8_t lamps_in_race = 0;   // race lamp bits seen on before the outcome
    uint8_t lamps_at_end = 0xFF; // and at the last frame
};

// The race's lamps on the board's first output byte: boost, both drivers,
// the boost lock and the view button.
const uint8_t kRaceLamps = 0x3E;

// Lap times that finish the race: every gate takes hgate seconds.
const auto finish = raceharness::finishGates;

// Runs hseq; hforce is called once after the countdown to set the outcome,
// hpad each frame after it with the frames since.
emSeqId runAfter(World& hw, const std::function<emSeqId()>& hseq, const std::function<void(clRace&)>& hforce,
                 const std::function<void(clRace&, int)>& hpad, AfterSeen* hseen, int hlimit = 20000,
                 versuslink::Match* hlink = nullptr)
{
    hw.pad(0).on_frame = [&]() {
        if (hlink != nullptr) hlink->frame();
        clRace* race = currentRace();
        if (race == nullptr || !clRaceService::isLive()) return;
        const int f = hseen->frames++;
        if (hseen->board) {
            const uint8_t out = hseen->board() & kRaceLamps;
            if (hseen->forced_at < 0) hseen->lamps_in_race |= out;
            hseen->lamps_at_end = out;
        }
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
            hseen->led_result =
                hseen->led_result || (clHeadLed::isLive() && clHeadLed::getInstance().getLed() == LED_RESULT);
            hseen->hdr_last = race->_HDRParam;
            hseen->hdr_after = race->_bStartAfterRaceHDR;
            if (race->_bStartAfterRaceHDR) hseen->glare_gamma.push_back(race->m_hdr->getParam().m_gamma_threshold);
            hseen->goal_sounds = hseen->timeup_sounds = 0;
            for (const std::string& call : clRaceService::getInstance().getRaceSound().callRecord().m_calls) {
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

// Types "AAA" on the name entry and finishes on the end mark: the
// accelerator on three frames, one step left to the end mark, the
// accelerator again.
void typeAAA(World& hw, clRace& hrace, int& hentry_frame)
{
    if (!hrace.m_entry_draw) return;
    const int k = ++hentry_frame;
    racerig::Pad& pad = hw.pad(0);
    pad.accel = k == 110 || k == 112 || k == 114 || k == 124 ? 1.0f : 0.0f;
    pad.steer = k == 116 ? -0.3f : 0.0f;
}

struct BackupInstaller : clBackup {
    static void install() { sm_instance = new BackupInstaller(); }
};

// The bookkeeping counts of a stage in one mode index.
const stMode& modeCounts(emStageId hstage, int hindex)
{
    return clBookkeeping::getInstance().getBookkeepingWork().m_stage[hstage].m_mode[hindex];
}

class AfterGoal : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(graphicstest::holdWindow());
        l_error_in = false;
        clApplication::create();
        BackupInstaller::install();
        // The name entry reads the wheel and pedals through the menu inputs.
        clInputDoubleCore::create();
    }
    void TearDown() override
    {
        clBackup::destroy();
        clApplication::destroy();
        clSqAppConf::destroy();
        clInputDoubleCore::destroy();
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
        // The simulated I/O board, ticked each frame as the service thread would.
        testsupport::FakeClock clock;
        bbStandinReset();
        JvsBus bus(1);
        bbStandinSetJvsBus(&bus);
        ASSERT_TRUE(clJVS::create(false, clock));
        // The seat and its head lamp, as start-up makes them.
        ASSERT_TRUE(clKelmorSheetDevice::create(KSGS_NO, false));
        ASSERT_TRUE(clHeadLed::create());
        World w(s, true);
        AfterSeen seen;
        seen.board = [&bus] {
            clJVS::signalFunction_(&clJVS::getInstance());
            clJVS::update();
            return bus.board(0).output(0);
        };
        const emSeqId id = runAfter(
            w, SeqSingleRace, [&](clRace& r) { finish(w.rule(), r.getActiveMachineId(), 20.0f); },
            walkResults(w, c.press_from, c.sw), &seen);
        clHeadLed::destroy();
        clKelmorSheetDevice::destroy();
        clJVS::destroy();
        bbStandinReset();
        EXPECT_NE(seen.lamps_in_race, 0) << "the race lit its lamps";
        EXPECT_EQ(seen.lamps_at_end, 0) << "every race lamp out after the goal";
        EXPECT_EQ(id, SEQ_ID_RACE_AFTER);
        EXPECT_EQ(seen.banner, 2);
        const int hold = seen.result_at - seen.forced_at;
        EXPECT_GE(hold, c.hold_min);
        EXPECT_LE(hold, c.hold_max);
        EXPECT_TRUE(seen.led_gone);
        EXPECT_TRUE(seen.camera_fixed);
        EXPECT_TRUE(seen.led_result);
        EXPECT_EQ(modeCounts(s.stage, 1).m_goal_count, 1u);  // single, one member
        EXPECT_EQ(seen.entry_frames, 0);  // single play keeps no ranking
        EXPECT_EQ(seen.goal_sounds, 1);
    }
}

TEST_F(AfterGoal, SingleTimeUpShowsTheTimeUpBanner)
{
    RaceSetupParam s;
    World w(s, true);
    AfterSeen seen;
    const emSeqId id =
        runAfter(w, SeqSingleRace, [&](clRace&) { w.rule().setTime(0.05f); }, walkResults(w, 30), &seen);
    EXPECT_EQ(id, SEQ_ID_RACE_AFTER);
    EXPECT_EQ(seen.banner, 1);
    EXPECT_EQ(modeCounts(s.stage, 1).m_goal_count, 0u);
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
    AfterSeen seen;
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
    EXPECT_EQ(clBookkeeping::getInstance().getBookkeepingWork().m_teamwork.m_play_count, 1u);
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RaceSetupParam s;
        s.mode = GAME_MODE_TIMEATTACK;
        World w(s, true);
        const emStageId stage = s.stage;
        clTimeAttackGrade& grade = clTimeAttackGrade::getInstance();
        for (int i = 0; i <= stRankingMemory::RANK_MAX; ++i) {
            clTimeAttackParam p;
            p.m_race_time = i == 0 ? c.stored_best_ms : 599999;
            grade.setGradeParam(p, stage, i);
        }
        std::memset(&clBackup::getInstance().getTARaceData(stage), 0, sizeof(stTARaceData));
        const stRankingMemory before = clBackup::getInstance().getRankingMemory();
        AfterSeen seen;
        int rank_in = -5;
        int entry_frame = 0;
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
                typeAAA(w, r, entry_frame);
                if (n >= 30 && n % 2 == 0) w.pad(0).next |= SW_START;
            },
            &seen);
        EXPECT_EQ(id, SEQ_ID_RACE_AFTER);
        EXPECT_EQ(rank_in, c.rank_in);
        EXPECT_EQ(seen.entry_frames > 0, c.entry);
        EXPECT_EQ(std::memcmp(&before, &clBackup::getInstance().getRankingMemory(), sizeof before) != 0, c.entry);
        EXPECT_EQ(clBackup::getInstance().getTARaceData(stage).init_data, c.record ? 1 : 0);
        if (c.entry) {
            const clTimeAttackParam row = clRankingMemory::getInstance().getTimeRanking(stage, c.rank_in - 1);
            EXPECT_STREQ(row.m_str.c_str(), "AAA ");
            EXPECT_EQ(row.m_race_time, int(c.gate * float(seen.lap_max) * 1000.0f));
        }
    }
}

using testsupport::RecordsRoot;

uint32_t le32(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// A time-attack best and its play reach backup memory and are there at the
// next start.
TEST_F(AfterGoal, ATimeAttackBestAndItsPlaySurviveARestart)
{
    RecordsRoot root;
    clBackup::destroy();  // the world makes it from backup memory
    int race_ms = 0;
    {
        RaceSetupParam s;
        s.mode = GAME_MODE_TIMEATTACK;
        World w(s, true);
        ASSERT_TRUE(clBackup::getInstance().isWriteRequest()) << "a new month's reset asks for a write";
        AfterSeen seen;
        int entry_frame = 0;
        const std::function<void(clRace&, int)> walk = walkResults(w, 30);
        const emSeqId id = runAfter(
            w, SeqTimeAttackRace, [&](clRace& r) { finish(w.rule(), r.getActiveMachineId(), 2.0f); },
            [&](clRace& r, int n) {
                typeAAA(w, r, entry_frame);
                walk(r, n);
            },
            &seen);
        EXPECT_EQ(id, SEQ_ID_RACE_AFTER);
        race_ms = int(2.0f * float(seen.lap_max) * 1000.0f);
        // The frame loop served the request.
        EXPECT_FALSE(clBackup::getInstance().isWriteRequest());
        clBookkeeping::getInstance().endPlay();
        ASSERT_TRUE(clBackup::getInstance().isWriteRequest());
        clBackup::getInstance().update();
        EXPECT_FALSE(clBackup::getInstance().isWriteRequest());
    }
    // The stored bytes, both copies: the play, the row and the record run.
    for (int copy : {0, 1}) {
        const std::vector<uint8_t> m = root.mainCopy(copy);
        EXPECT_EQ(le32(m, 140 + 20), 1u) << "plays of stage 0";
        EXPECT_EQ(le32(m, 140 + 116 + 12), 1u) << "time-attack plays of stage 0";
        EXPECT_EQ(le32(m, 1144 + 24 + 4 * CAR_ID_Q2_A), 1u) << "time-attack plays of the car";
        EXPECT_EQ(le32(m, 1244), uint32_t(race_ms));
        EXPECT_EQ(0, std::memcmp(m.data() + 1244 + 4, "AAA", 3));
        EXPECT_EQ(le32(m, 1244 + 11), 210000u) << "the former best moved down";
        EXPECT_EQ(le32(m, 3724 + 144), 1u) << "a record run of stage 0";
    }
    root.restart();
    ASSERT_TRUE(RecordsCreate());
    EXPECT_EQ(clBookkeeping::getInstance().getBookkeepingWork().m_stage[0].m_num_play[0], 1u);
    EXPECT_EQ(clTimeAttackGrade::getInstance().getGradeParam(STAGE_ID_GRAND_CANYON, 0).m_race_time, race_ms);
    EXPECT_EQ(clBackup::getInstance().getTARaceData(STAGE_ID_GRAND_CANYON).init_data, 1);
    RecordsDestroy();
}

// Settings saved in one run are the next run's: the catalogue's language,
// the speed unit and the difficulty.
TEST_F(AfterGoal, SavedSettingsAreTheNextStartsSettings)
{
    RecordsRoot root;
    clBackup::destroy();
    ASSERT_TRUE(clAppSystem::create());
    clAppSystem::getInstance().setRegionCode(REGION_CODE_EX);
    ASSERT_TRUE(RecordsCreate());
    stGameIo& g = clBackup::getInstance().getGameIo();
    EXPECT_EQ(g.m_language_mode, LANGUAGE_MODE_US);
    g.m_language_mode = LANGUAGE_MODE_CN;
    g.m_speed_meter_mark = SPEED_METER_MARK_MILE;
    g.m_difficulty = DIFFICULTY_VERY_HARD;
    ASSERT_TRUE(clBackup::getInstance().write());
    root.restart();
    ASSERT_TRUE(RecordsCreate());
    SpriteLanguageUnlatch();
    EXPECT_EQ(SpriteLanguageSetting(), LANGUAGE_MODE_CN);
    EXPECT_EQ(clBackup::getInstance().getGameIo().m_speed_meter_mark, SPEED_METER_MARK_MILE);
    clGameIo::create();
    EXPECT_EQ(clGameIo::getInstance().getDifficulty(), DIFFICULTY_VERY_HARD);
    clGameIo::destroy();
    SpriteLanguageUnlatch();
    RecordsDestroy();
    clAppSystem::destroy();
}

// Left alone, the name entry times out and closes: run is true in its 1,589th call.
TEST_F(AfterGoal, NameEntryEndsOnItsOwnTimeOut)
{
    RaceSetupParam s;
    s.mode = GAME_MODE_TIMEATTACK;
    World w(s, true);
    AfterSeen seen;
    const emSeqId id = runAfter(
        w, SeqTimeAttackRace, [&](clRace& r) { finish(w.rule(), r.getActiveMachineId(), 2.0f); },
        walkResults(w, 30), &seen, 30000);
    EXPECT_EQ(id, SEQ_ID_RACE_AFTER);
    EXPECT_GE(seen.entry_frames, 1588);
    EXPECT_LE(seen.entry_frames, 1590);
}

// Versus races against cabinets linked over loopback UDP in one match room,
// this cabinet the match server in slot 0; the peers are scripted: from the
// forced outcome on each sends its race data (its status) and its result.
namespace {

void sendStatus(clNetwork& hpeer, emRaceStatus hstatus, uint16_t hframe, const clCarObject* hcar)
{
    stPlayInfo info;
    if (hcar != nullptr) {
        const clVector3& p = hcar->getPosition_();
        info.m_pos[0] = p.x;
        info.m_pos[1] = p.y;
        info.m_pos[2] = p.z;
    }
    const float power[4] = {};
    clNBGPGNClientRaceData packet;
    packet.setPlayInfo(30.0f, 0.0f, hstatus, hframe, power, info, 0.0f);
    hpeer.getGameNet()->send(PLAYER_ID_1, packet);
}

void sendResult(clNetwork& hpeer, float hmileage, const std::vector<float>& hgates)
{
    clNBGPGNRaceResult packet;
    packet.init();
    packet.setPlayerInfo(1000, hmileage);
    for (float t : hgates) packet.setPlayerCheckPointInfo(t);
    hpeer.getGameNet()->send(PLAYER_ID_1, packet);
}

struct VersusSeen {
    int marks[4][3];  // each cabinet's gate mark at gate 0, the last gate, past it
    int ranks[4];
};

void seeVersus(const clGameRule& hr, int hlap_max, VersusSeen* hseen)
{
    for (int k = 0; k < 4; ++k) {
        const clGameRule::clCarWork& c = hr.mimp_car_list[k];
        hseen->marks[k][0] = c.m_lap_players_rank[0];
        hseen->marks[k][1] = c.m_lap_players_rank[hlap_max - 1];
        hseen->marks[k][2] = c.m_lap_players_rank[hlap_max];
        hseen->ranks[k] = c.m_players_rank;
    }
}

RaceSetupParam versusSetup(int hentered)
{
    RaceSetupParam s;
    s.mode = GAME_MODE_VERSUS;
    s.versus_entered = hentered;
    return s;
}

// This cabinet won the last 99 races.
clGameIo& winningStreak99()
{
    clGameIo& io = clGameIo::getInstance();
    io.m_idRaceWinner = PLAYER_ID_1;
    io.m_strwin_count = 99;
    io.m_continued_win_counts[PLAYER_ID_1] = 99;
    return io;
}

// A versus race run over the link to its end: the own car finishes after the
// countdown with 20 s a gate, the result screens are walked, and hvs holds
// the referee's marks and ranks as the last frame left them.
emSeqId runVersus(World& hw, versuslink::Match& hmatch, AfterSeen* hseen, VersusSeen* hvs,
                  const std::function<void(clRace&)>& heach = nullptr)
{
    return runAfter(
        hw, SeqVersusRace,
        [&](clRace& r) {
            hseen->lap_max = hw.rule().m_lap_max;
            finish(hw.rule(), r.getActiveMachineId(), 20.0f);
        },
        [&](clRace& r, int n) {
            seeVersus(hw.rule(), hseen->lap_max, hvs);
            if (heach) heach(r);
            if (n >= 30 && n % 2 == 0) hw.pad(0).next |= SW_START;
        },
        hseen, 30000, &hmatch);
}

}  // namespace

// Four cabinets. Cabinet 1 finishes with this one's total: the lower slot
// ranks first. Cabinet 2 times out one gate short, 3000 along the course.
// Cabinet 3 sent as many gates at 4000 during the race, then reports its goal with
// a result holding a time that is not a number, which the link drops: it
// ranks as not finished, before cabinet 2 by mileage. This cabinet wins
// again, its streak held at 99, and the next grid follows the final order.
TEST_F(AfterGoal, VersusResultsFromScriptedPeersOverTheLink)
{
    versuslink::Match match(60, 4, PLAYER_ID_1);
    ASSERT_TRUE(match.form());
    World w(versusSetup(4), true);
    clGameIo& io = winningStreak99();
    AfterSeen seen;
    VersusSeen vs{};
    uint16_t frame = 0;
    match.script = [&](int k, clNetwork& peer) {
        clRace* race = currentRace();
        if (race == nullptr || race->getCount() > 60 || !clRaceService::isLive()) return;
        const int laps = w.rule().m_lap_max;
        if (k == 3 && seen.forced_at < 0) {
            sendResult(peer, 4000.0f, std::vector<float>(laps - 1, 25.0f));
            return;
        }
        if (seen.forced_at < 0) return;
        const clCarObject* car = race->getCar(k);
        if (k == 1) {
            sendStatus(peer, RACE_STATUS_GOAL, frame, car);
            sendResult(peer, 9000.0f, std::vector<float>(laps, 20.0f));
        } else if (k == 2) {
            sendStatus(peer, RACE_STATUS_TIME_OUT, frame, car);
            sendResult(peer, 3000.0f, std::vector<float>(laps - 1, 25.0f));
        } else {
            std::vector<float> gates(laps, 20.0f);
            gates[2] = std::nanf("");
            sendStatus(peer, RACE_STATUS_GOAL, frame, car);
            sendResult(peer, 9500.0f, gates);
        }
        frame += k == 3 ? 1 : 0;
    };
    testing::internal::CaptureStderr();
    const emSeqId id = runVersus(w, match, &seen, &vs);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(id, SEQ_ID_RACE_AFTER);
    ASSERT_GE(seen.lap_max, 2);
    EXPECT_EQ(said.find("did not end its race"), std::string::npos);
    EXPECT_NE(said.find("from member 3 dropped: a field out of range"), std::string::npos) << said.substr(0, 2000);
    EXPECT_FALSE(clNetwork::getInstance().isMatchError());
    EXPECT_EQ(seen.banner, 2);
    EXPECT_EQ(std::vector<int>(vs.ranks, vs.ranks + 4), (std::vector<int>{0, 1, 3, 2}));
    const int marks[4][3] = {{0, 0, -1}, {1, 1, -1}, {2, -1, -1}, {3, -1, -1}};
    for (int k = 0; k < 4; ++k) {
        for (int g = 0; g < 3; ++g) EXPECT_EQ(vs.marks[k][g], marks[k][g]) << "cabinet " << k << " mark " << g;
    }
    EXPECT_EQ(io.getRaceWinner(), PLAYER_ID_1);
    EXPECT_EQ(io.getCurrentStraightWinCount(), 99);
    EXPECT_EQ(io.getContinuedWinCount(PLAYER_ID_1), 99);
    const int grid[4] = {0, 1, 3, 2};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(io.getStartingGridTable(k), grid[k]) << k;
}

// One linked cabinet whose link stays up but that never reports its end: the
// end count gives up after 900 frames with the link error; this cabinet,
// the only finisher, wins (its streak held at 99), its gate marks are its
// places and the next grid follows the final order.
TEST_F(AfterGoal, VersusSilentPeerEndsTheCountWithTheLinkError)
{
    versuslink::Match match(61, 2, PLAYER_ID_1);
    ASSERT_TRUE(match.form());
    World w(versusSetup(2), true);
    clGameIo& io = winningStreak99();
    AfterSeen seen;
    VersusSeen vs{};
    bool live_at_end = false;
    testing::internal::CaptureStderr();
    const emSeqId id =
        runVersus(w, match, &seen, &vs, [&](clRace& r) { live_at_end = r.getNetInfo().m_players_state[1].m_live; });
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(id, SEQ_ID_RACE_AFTER);
    EXPECT_NE(said.find("did not end its race in 900 frames"), std::string::npos);
    EXPECT_TRUE(clNetwork::getInstance().isMatchError());
    EXPECT_TRUE(live_at_end) << "the peer's link stayed up";
    EXPECT_EQ(seen.banner, 2);
    EXPECT_EQ(vs.marks[0][0], 0);
    EXPECT_EQ(vs.marks[0][1], 0);
    EXPECT_EQ(vs.marks[0][2], -1);
    EXPECT_EQ(vs.ranks[1], 1);
    EXPECT_EQ(io.getRaceWinner(), PLAYER_ID_1);
    EXPECT_EQ(io.getCurrentStraightWinCount(), 99);
    EXPECT_EQ(io.getContinuedWinCount(PLAYER_ID_1), 99);
    EXPECT_EQ(io.getStartingGridTable(0), 0);
    EXPECT_EQ(io.getStartingGridTable(1), 1);
}
