// A ranked race's name entry and after-race board in the game's own frame
// loop, driven by keys sent to the window: the race runs until its countdown
// is over, then its outcome is set and the after-goal steps take over.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <string>

#include "carcore/grdcoll.h"
#include "kelmor/records/bookkeeping.h"
#include "kelmor/drive/drive_load_node_list.h"
#include "kelmor/records/game_backup.h"
#include "kelmor/records/game_records.h"
#include "kelmor/menu/menu_rank_manager.h"
#include "kelmor/menu/seq_name_entry.h"
#include "kelmor/playdemo/seq_race_demo.h"
#include "kelmor/race/game_io.h"
#include "kelmor/race/race.h"
#include "kelmor/race/race_service.h"
#include "kelmor/race/seq_race.h"
#include "kelmor/records/rank_team_work.h"
#include "kelmor/records/rank_time_attack.h"
#include "kelmor/records/ranking_memory.h"
#include "service/application.h"
#include "sim/jvs_board.h"
#include "sim/jvs_pad.h"
#include "support/menu_rig.h"
#include "support/menu_rig_suite.h"
#include "standin/baseboard/baseboard_standin.h"
#include "support/race_harness.h"
#include "support/test_programs.h"

using namespace nsKelmorGameDef;

namespace {

clRace* flowRace()
{
    return clGraphics::isLive() ? dynamic_cast<clRace*>(clGraphics::getInstance().getCallback()) : nullptr;
}

// What the test saw of the race after its goal, frame by frame.
struct FlowSeen {
    int goal = -1;         // frame the outcome was set
    int entry_from = -1;   // first frame with the entry shown
    int entry_to = -1;     // last
    int board_from = -1;   // first frame with the board shown
    int board_to = -1;
    int rank_in = -1;      // the place the race announced
    int entry_closed = -1; // first frame with the entry over
    int board_rank = -1;   // the row the board marked
    bool flashed = false;  // the marked row flashed
    float row_y = 0.0f;    // where the marked row stood last
    std::string names[2];  // as the entry held them at its last frame: decided
};

class RankingFlow : public menurig::RigSuite {
protected:
    void TearDown() override
    {
        clRaceService::destroy();
        clDriveLoadNodeList::destroy();
        nsGameReplay::GameReplayFinal();
        l_demo = false;
        l_initialize_race = false;
        l_initialize_count = 0;
        RigSuite::TearDown();
    }

    // Rows of stage 0: hfast rows at a few seconds, the rest at the slowest
    // time, in the grade and the stored image alike.
    static void seedRows(int hfast)
    {
        for (int i = 0; i <= stRankingMemory::RANK_MAX; ++i) {
            clTimeAttackParam t;
            t.m_str = "SLOW";
            t.m_race_time = i < hfast ? 1000 + i : 599999;
            clTeamWorkParam w;
            w.m_str = "SLOW";
            w.m_str_2 = "SLOW";
            // Above the best a race can score (150), so the new row comes after.
            w.m_team_work = i < hfast ? 160 - i : 0;
            clTimeAttackGrade::getInstance().setGradeParam(t, STAGE_ID_GRAND_CANYON, i);
            clTeamWorkGrade::getInstance().setGradeParam(w, STAGE_ID_GRAND_CANYON, i);
            if (i < stRankingMemory::RANK_MAX) {
                clRankingMemory::getInstance().setTimeRanking(t, STAGE_ID_GRAND_CANYON, i);
                clRankingMemory::getInstance().setTeamRanking(w, STAGE_ID_GRAND_CANYON, i);
            }
        }
    }

    // A race of hmode on stage 0 with hmembers on the car, its outcome set
    // after the countdown; hkeys(frame counted from the entry's first) taps
    // keys during the entry, Space every few frames takes the result screens
    // by until the entry shows. hafter_entry, when given, is called every
    // frame from the one in which the entry is over (1) on.
    static emSeqId race(emGameMode hmode, int hmembers, const std::function<void(int)>& hentry_keys,
                        const std::function<void(int, clRace&)>& hboard, FlowSeen* hseen,
                        const std::function<void(int)>& hafter_entry = nullptr)
    {
        clGameIo& io = clGameIo::getInstance();
        io.setGameMode(hmode);
        io.setStageId(STAGE_ID_GRAND_CANYON);
        io.setActiveMachineId(PLAYER_ID_1);
        io.setPlayMember(hmembers);
        io.setTwoPlayerSubMode(hmembers == 2 ? SUBMODE_2P_UNISON_MODE : SUBMODE_2P_NO);
        io.setCarId(PLAYER_ID_1, CAR_ID_Q2_A);
        clBookkeeping& books = clBookkeeping::getInstance();
        books.startPlay(false);
        books.setStage(STAGE_ID_GRAND_CANYON);
        books.setMode(hmode);
        clDriveLoadNodeList::destroy();
        clGroundColl::setGround(clGameIo::getStageParam(STAGE_ID_GRAND_CANYON)->m_grd_header, nullptr);
        if (!clRaceService::create(true)) {
            ADD_FAILURE() << "the race service refused the stage";
            return SEQ_ID_NOTHING;
        }
        s_rig->onFrame = [&](int frame) {
            clRace* r = flowRace();
            if (r == nullptr || !clRaceService::isLive()) return;
            if (hseen->entry_from >= 0 && !r->m_entry_draw) {
                if (hseen->entry_closed < 0) hseen->entry_closed = frame;
                if (hafter_entry) hafter_entry(frame - hseen->entry_closed + 1);
            }
            if (hseen->goal < 0) {
                if (r->getCount() <= 0 && r->getCount() > -30) {
                    raceharness::finishGates(clRaceService::getInstance().getGameRule(), r->getActiveMachineId(), 2.0f);
                    hseen->goal = frame;
                }
            } else if (r->m_entry_draw) {
                if (hseen->entry_from < 0) hseen->entry_from = frame;
                hseen->entry_to = frame;
                hseen->rank_in = r->m_total_rank_in;
                for (int m = 0; m < hmembers; ++m) hseen->names[m] = r->m_name_entry->getName(m, false);
                hentry_keys(frame - hseen->entry_from + 1);
            } else if (r->m_rank_draw) {
                if (hseen->board_from < 0) hseen->board_from = frame;
                hseen->board_to = frame;
                clRankManager& b = *r->m_rank_manager;
                hseen->board_rank = -1;
                for (int i = 0; i < 20; ++i) {
                    const clRankRow& row =
                        b.getMode() == 0 ? b.timeRow(i).row() : b.teamRow(i).row();
                    if (row.state().single_anm == ANM_FLOOP) {
                        hseen->flashed = true;
                        hseen->board_rank = i;
                        hseen->row_y = row.getPosY();
                    }
                }
                hboard(frame - hseen->board_from + 1, *r);
            } else if (hseen->entry_from < 0 && frame > hseen->goal + 30 && (frame - hseen->goal) % 12 == 0) {
                s_rig->key(frame + 1, XK_space, 2);
            }
            if (hseen->goal >= 0 && frame > hseen->goal + 6000) {
                clApplication::getInstance().getSequencer()->setSeqId(SEQ_ID_EXIT, false);
            }
        };
        const emSeqId id = hmode == GAME_MODE_TIMEATTACK ? SeqTimeAttackRace() : SeqSingleRace();
        s_rig->onFrame = nullptr;
        clRaceService::destroy();
        return id;
    }
};

// Time attack into place 10: the keys type "AB" and decide on the end mark;
// the board rolls to place 10 with the row flashing and Space after the
// mark closes it; the row is stored and read back after a restart.
TEST_F(RankingFlow, TimeAttackEntryTypedAtTheKeysIsOnTheBoardAndSurvivesARestart)
{
    seedRows(9);
    FlowSeen seen;
    // From the entry's input frame on: enter A (Up), one step right to B,
    // enter it, two steps left to the end mark, decide (Up).
    const std::pair<int, KeySym> taps[] = {{100, XK_Up},    {115, XK_Right}, {130, XK_Up},
                                          {145, XK_Left},  {160, XK_Left},  {175, XK_Up}};
    int board_closed_by = -1;
    const emSeqId id = race(
        GAME_MODE_TIMEATTACK, 1,
        [&](int n) {
            for (const auto& t : taps) {
                if (n == t.first) s_rig->key(s_rig->frame() + 1, t.second, 3);
            }
        },
        [&](int n, clRace&) {
            if (n == 200) {
                s_rig->key(s_rig->frame() + 1, XK_space, 3);
                board_closed_by = n;
            }
        },
        &seen);
    EXPECT_EQ(id, SEQ_ID_RACE_AFTER);
    ASSERT_GE(seen.entry_from, 0) << "no entry shown";
    EXPECT_EQ(seen.rank_in, 10);
    EXPECT_EQ(seen.names[0], "AB  ");
    EXPECT_LT(seen.entry_to - seen.entry_from, 400) << "the end mark closed the entry, not the time-out";
    ASSERT_GE(seen.board_from, 0) << "no board shown";
    EXPECT_EQ(seen.board_rank, 9);
    EXPECT_TRUE(seen.flashed);
    EXPECT_FLOAT_EQ(seen.row_y, 440.0f);
    // The press reaches the board a frame or two after it is sent.
    EXPECT_GE(seen.board_to - seen.board_from + 1, board_closed_by);
    EXPECT_LE(seen.board_to - seen.board_from + 1, board_closed_by + 4);

    EXPECT_EQ(clTimeAttackGrade::getInstance().getGradeParam(STAGE_ID_GRAND_CANYON, 9).m_str, "AB  ");
    ASSERT_TRUE(clBackup::getInstance().write());
    RecordsDestroy();
    ASSERT_TRUE(RecordsCreate(s_rig->clock()));
    EXPECT_EQ(clTimeAttackGrade::getInstance().getGradeParam(STAGE_ID_GRAND_CANYON, 9).m_str, "AB  ");
    EXPECT_EQ(clTimeAttackGrade::getInstance().getGradeParam(STAGE_ID_GRAND_CANYON, 10).m_str, "SLOW");
}

namespace {

// Where the killed game of the case below says which folder its rig ran in.
const char* const kKilledRigNote = "KELMOR_TEST_KILLED_RIG_NOTE";

}  // namespace

// A time attack into place 1 whose name entry ends with the end mark: the
// game is killed in the next frame. Backup memory, read by the backup tool,
// already holds the new best row with its name and the stage's record run,
// while the play itself (counted only at its end) is not there yet.
TEST_F(RankingFlow, ARowEnteredWithTheEndMarkSurvivesAKillInTheNextFrame)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The game runs in a child that makes its own rig; the note names its
    // folder to this process.
    std::unique_ptr<testsupport::TempDir> notes;
    if (std::getenv(kKilledRigNote) == nullptr) {
        notes = std::make_unique<testsupport::TempDir>();
        setenv(kKilledRigNote, (*notes / "rig").c_str(), 1);
    }
    const std::string note = std::getenv(kKilledRigNote);
    const auto play = [&] {
        std::ofstream(note) << s_rig->dir() << "\n" << bbStandinSramPath() << "\n";
        seedRows(0);
        FlowSeen seen;
        const std::pair<int, KeySym> taps[] = {{100, XK_Up},   {115, XK_Right}, {130, XK_Up},
                                              {145, XK_Left}, {160, XK_Left},  {175, XK_Up}};
        race(
            GAME_MODE_TIMEATTACK, 1,
            [&](int n) {
                for (const auto& t : taps) {
                    if (n == t.first) s_rig->key(s_rig->frame() + 1, t.second, 3);
                }
            },
            [&](int, clRace&) {}, &seen,
            [](int n) {
                if (n == 2) raise(SIGKILL);
            });
        std::fprintf(stderr, "the entry never closed\n");
        std::exit(1);
    };
    EXPECT_EXIT(play(), ::testing::KilledBySignal(SIGKILL), "");
    unsetenv(kKilledRigNote);

    std::string rig_dir, sram;
    {
        std::ifstream in(note);
        std::getline(in, rig_dir);
        std::getline(in, sram);
    }
    ASSERT_FALSE(sram.empty()) << "the game did not say where it ran";
    const std::string dump = note + "-dump.txt";
    const std::string cmd = std::string(testsupport::backupToolPath()) + " dump " + sram + " > " + dump;
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(dump);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The killed child left its rig's folder behind.
    if (!rig_dir.empty()) std::filesystem::remove_all(rig_dir);
    EXPECT_NE(text.find("main copy 0 at 0xC000: good"), std::string::npos) << text;
    EXPECT_NE(text.find("main copy 1 at 0xD0DC: good"), std::string::npos) << text;
    const std::regex stage0(R"(stage 0: plays 0/0, best ([0-9]+) ms AB   car [0-9]+, record run 1)");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(text, m, stage0)) << text;
    EXPECT_LT(std::stoul(m[1]), 599999u) << "the race's time, not a seeded row's";
}

// A unison race: member 0 at the keys types AB and decides on the end mark,
// member 1's wheel and accelerator, set on the board, type ABBB and decide
// with the accelerator; both names go into the team-work row of place 10.
TEST_F(RankingFlow, UnisonRaceEntersBothMembersNames)
{
    seedRows(9);
    FlowSeen seen;
    const std::pair<int, KeySym> taps[] = {{100, XK_Up},   {115, XK_Right}, {130, XK_Up},
                                          {145, XK_Left}, {160, XK_Left},  {175, XK_Up}};
    // Member 1: the accelerator (channel 5) at these frames, the wheel
    // (channel 4) at full lock right once.
    const int pedal[] = {100, 125, 140, 155, 170};
    const emSeqId id = race(
        GAME_MODE_SINGLE, 2,
        [&](int n) {
            for (const auto& t : taps) {
                if (n == t.first) s_rig->key(s_rig->frame() + 1, t.second, 3);
            }
            bool down = false;
            for (int p : pedal) down = down || (n >= p && n < p + 3);
            s_rig->board().setAnalog(5, down ? PEDAL_PRESSED : PEDAL_RELEASED);
            s_rig->board().setAnalog(4, n >= 112 && n < 115 ? 0xD000 : 0x8000);
        },
        [&](int, clRace&) {}, &seen);
    s_rig->board().setAnalog(5, PEDAL_RELEASED);
    s_rig->board().setAnalog(4, 0x8000);
    EXPECT_EQ(id, SEQ_ID_RACE_AFTER);
    ASSERT_GE(seen.entry_from, 0) << "no entry shown";
    EXPECT_EQ(seen.rank_in, 10);
    EXPECT_EQ(seen.names[0], "AB  ");
    EXPECT_EQ(seen.names[1], "ABBB");
    EXPECT_LT(seen.entry_to - seen.entry_from, 400) << "both decided, not the time-out";
    ASSERT_GE(seen.board_from, 0) << "no board shown";
    EXPECT_EQ(seen.board_rank, 9);
    const clTeamWorkParam row = clTeamWorkGrade::getInstance().getGradeParam(STAGE_ID_GRAND_CANYON, 9);
    EXPECT_EQ(row.m_str, "AB  ");
    EXPECT_EQ(row.m_str_2, "ABBB");
}

}  // namespace
