// The flow's decisions with stand-in screens: each screen logs its call and
// returns what the case scripted, so the order of screens is checked without
// drawing one.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "flow.h"
#include "kelmor/records/bookkeeping.h"
#include "kelmor/records/game_backup.h"
#include "kernel/kelmor_device-sheet.h"
#include "kelmor/menu/menu_core.h"
#include "kelmor/menu/menu_ffb.h"
#include "kelmor/menu/menu_led.h"
#include "kelmor/race/game_io.h"
#include "kernel/app_system.h"
#include "netbox/link_rig.h"
#include "netbox/network.h"
#include "base/root_path.h"
#include "support/test_support.h"

using namespace nsKelmorGameDef;

namespace {

std::vector<std::string> g_calls;
std::map<std::string, std::deque<emSeqId>> g_script;
// The call that answers SEQ_ID_TEST_MODE, ending the flow; a flow that never
// asks for the test mode would run for ever.
size_t g_stop_at = 400;

// Runs while a stand-in screen shows, as the other cabinets change meanwhile.
std::function<void(const std::string&)> g_while_shown;

emSeqId step(const std::string& hname, emSeqId hdefault)
{
    g_calls.push_back(hname);
    if (g_while_shown) {
        g_while_shown(hname);
    }
    if (g_calls.size() >= g_stop_at) {
        return SEQ_ID_TEST_MODE;
    }
    std::deque<emSeqId>& q = g_script[hname];
    if (q.empty()) {
        return hdefault;
    }
    const emSeqId id = q.front();
    q.pop_front();
    return id;
}

const stFlowSequences kStandIns = {
    [] { return step("test mode", SEQ_ID_EXIT); },
    [] { return step("warning", SEQ_ID_EXIT); },
    [] { return step("logo", SEQ_ID_EXIT); },
    [](emSeqId hid, bool hafter) {
        return step(std::string(hafter ? "title 4" : "title 1") + (hid == SEQ_ID_TITLE_INCOIN ? " incoin" : ""),
                    SEQ_ID_EXIT);
    },
    [] { return step("rating", SEQ_ID_EXIT); },
    [] { return step("movie", SEQ_ID_EXIT); },
    [](emStageId hstage) { return step("demo " + std::to_string(int(hstage)), SEQ_ID_EXIT); },
    [](emStageId hstage) { return step("ranking " + std::to_string(int(hstage)), SEQ_ID_EXIT); },
    [](bool) { return step("wait entry", SEQ_ID_PLAYER_MEMBER_SELECT); },
    [] { return step("players", SEQ_ID_MODE_SELECT); },
    [] { return step("mode", SEQ_ID_CAR_SELECT); },
    [] { return step("mode 2p", SEQ_ID_CAR_SELECT); },
    [] { return step("car", SEQ_ID_STAGE_SELECT); },
    [] { return step("stage", SEQ_ID_SINGLE_RACE); },
    [] { return step("cancel versus", SEQ_ID_CAR_SELECT); },
    [] { return step("tips", SEQ_ID_EXIT); },
    [] { return step("loading", SEQ_ID_EXIT); },
    [] { return step("single race", SEQ_ID_EXIT); },
    [] { return step("time attack race", SEQ_ID_EXIT); },
    [] { return step("versus race", SEQ_ID_EXIT); },
    [] { return step("ending", SEQ_ID_EXIT); },
    [] { return step("continue", SEQ_ID_CONTINUE_NO); },
    [] { return step("versus continue", SEQ_ID_CONTINUE_NO); },
    [] { return step("game over", SEQ_ID_EXIT); },
    [] { return step("disconnect", SEQ_ID_EXIT); },
};

// A seat that reaches every status at once and keeps the last one set.
class RecordingSeat : public clKelmorSheetDevice {
public:
    static RecordingSeat* install()
    {
        auto* s = new RecordingSeat();
        sm_instance = s;
        return s;
    }
    void setGameStatus(emKelmorSheetGameStatus hstatus, bool) override { m_statuses.push_back(hstatus); }
    bool wait(emKelmorSheetGameStatus) override { return m_arrives; }
    bool isSendError() override { return false; }
    bool isReceiveError() override { return false; }
    bool getReceiveServoError() override { return false; }
    bool getReceiveCanError() override { return false; }
    std::vector<emKelmorSheetGameStatus> m_statuses;
    bool m_arrives = true;

private:
    RecordingSeat() : clKelmorSheetDevice(KSGS_NO, true) {}
};

class Flow : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetRootPath(m_dir.path());
        g_calls.clear();
        g_script.clear();
        g_while_shown = nullptr;
        g_stop_at = 400;
        FlowSetSequences(&kStandIns);
        FlowSetClock(&m_clock);
        FlowResetAttractStage();
        clAppSystem::create();
        clBackup::create();
        clGameIo::create();
        clBookkeeping::create(clBackup::getInstance().getBookkeeping());
    }
    void TearDown() override
    {
        FlowSetSequences(nullptr);
        FlowSetClock(nullptr);
        clMenuCore::destroy();
        clMenuFFB::destroy();
        clMenuLED::destroy();
        clKelmorSheetDevice::destroy();
        clBookkeeping::destroy();
        clGameIo::destroy();
        clBackup::destroy();
        clAppSystem::destroy();
        SetRootPath("");
    }
    void Region(emRegionCode hregion) { clAppSystem::getInstance().setRegionCode(hregion); }
    void Script(const std::string& hname, std::vector<emSeqId> hids)
    {
        g_script[hname].assign(hids.begin(), hids.end());
    }
    // The calls up to and including the first one named hlast.
    static std::vector<std::string> Until(const std::string& hlast)
    {
        std::vector<std::string> out;
        for (const std::string& c : g_calls) {
            out.push_back(c);
            if (c == hlast) break;
        }
        return out;
    }
    testsupport::TempDir m_dir;
    testsupport::FakeClock m_clock;
};

using V = std::vector<std::string>;

TEST_F(Flow, AttractCycleSkipsTheRatingOutsideTheUsAndWalksTheStagesFromTheMachineId)
{
    struct Case {
        emRegionCode region;
        int machine;
        V expected;
    };
    const Case cases[] = {
        {REGION_CODE_JP, 0,
         {"logo", "title 1", "movie", "title 4", "demo 0", "ranking 0", "demo 1", "ranking 1", "logo", "title 1",
          "movie", "title 4", "demo 2", "ranking 2", "demo 3", "ranking 3", "logo"}},
        {REGION_CODE_US, 2,
         {"logo", "title 1", "rating", "movie", "title 4", "demo 2", "ranking 2", "demo 3", "ranking 3", "logo"}},
        // A machine id past the stages starts the demos on the first stage.
        {REGION_CODE_EX, 7, {"logo", "title 1", "movie", "title 4", "demo 0", "ranking 0", "demo 1"}},
        {REGION_CODE_EX, 3, {"logo", "title 1", "movie", "title 4", "demo 3", "ranking 3", "demo 0", "ranking 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.expected));
        g_calls.clear();
        g_stop_at = c.expected.size();
        FlowResetAttractStage();
        Region(c.region);
        clGameIo::getInstance().setActiveMachineId(emPlayerId(c.machine));
        EXPECT_EQ(SeqFlowTitleLoop(false), SEQ_ID_TEST_MODE);
        EXPECT_EQ(g_calls, c.expected);
    }
}

TEST_F(Flow, AttractLoopLeavesOnAGameStartAndTitleIdsStayInTheLoop)
{
    Region(REGION_CODE_JP);
    // A coin on the first title shows the title again with credits; START leaves.
    Script("title 1", {SEQ_ID_TITLE_INCOIN});
    Script("title 1 incoin", {SEQ_ID_ENTER_GAME});
    EXPECT_EQ(SeqFlowTitleLoop(false), SEQ_ID_ENTER_GAME);
    EXPECT_EQ(g_calls, (V{"logo", "title 1", "title 1 incoin"}));

    // After a game over in the US the cycle starts on the rating screen.
    g_calls.clear();
    Region(REGION_CODE_US);
    Script("logo", {SEQ_ID_ENTER_GAME});
    EXPECT_EQ(SeqFlowTitleLoop(true), SEQ_ID_ENTER_GAME);
    EXPECT_EQ(g_calls, (V{"rating", "logo"}));
}

TEST_F(Flow, MasterShowsTheWarningOncePerStartAndOnlyInJapan)
{
    for (emRegionCode region : {REGION_CODE_JP, REGION_CODE_US}) {
        SCOPED_TRACE(int(region));
        g_calls.clear();
        Region(region);
        // Two plays' worth of attract loops: a coin, a race, game over, attract again.
        Script("title 1", {SEQ_ID_ENTER_GAME, SEQ_ID_ENTER_GAME});
        Script("game over", {SEQ_ID_EXIT, SEQ_ID_TEST_MODE});
        EXPECT_EQ(SeqFlowMaster(), SEQ_ID_TEST_MODE);
        const size_t warnings = size_t(std::count(g_calls.begin(), g_calls.end(), "warning"));
        EXPECT_EQ(warnings, region == REGION_CODE_JP ? 1u : 0u);
        EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "single race"), 2);
    }
}

TEST_F(Flow, OnePlayRunsMenusTipsLoadingRaceContinueAndGameOverInOrder)
{
    Region(REGION_CODE_EX);
    Script("title 1", {SEQ_ID_ENTER_GAME});
    Script("game over", {SEQ_ID_TEST_MODE});
    RecordingSeat* seat = RecordingSeat::install();
    EXPECT_EQ(SeqFlowMaster(), SEQ_ID_TEST_MODE);
    EXPECT_EQ(g_calls, (V{"logo", "title 1", "players", "mode", "car", "stage", "tips", "loading", "single race",
                          "continue", "game over"}));
    // The seat follows: attract, menus, the end of the race, continue, game over.
    const std::vector<emKelmorSheetGameStatus> order = {KSGS_ADVERTISE, KSGS_GAME_MENU, KSGS_PLAY_END, KSGS_TRY_AGAIN,
                                                        KSGS_GAME_END};
    auto at = seat->m_statuses.begin();
    for (emKelmorSheetGameStatus s : order) {
        at = std::find(at, seat->m_statuses.end(), s);
        EXPECT_NE(at, seat->m_statuses.end()) << "status " << int(s) << " missing or out of order";
    }
    // The menu objects are gone after the game over.
    EXPECT_FALSE(clMenuCore::isLive());
    EXPECT_FALSE(clMenuLED::isLive());
}

TEST_F(Flow, ContinueYesRestartsThePlayAndResumesAtTheStageSelect)
{
    struct Case {
        emSeqId yes;
        emGameMode mode_before;
        emGameMode mode_after;
    };
    const Case cases[] = {
        {SEQ_ID_CONTINUE_SINGLE_GAME_YES, GAME_MODE_SINGLE, GAME_MODE_SINGLE},
        {SEQ_ID_CONTINUE_VERSUS_GAME_YES, GAME_MODE_VERSUS, GAME_MODE_VERSUS},
        {SEQ_ID_CONTINUE_VERSUS_GAME_ENTER_SINGLE_GAME, GAME_MODE_VERSUS, GAME_MODE_SINGLE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.yes));
        g_calls.clear();
        g_script.clear();
        Region(REGION_CODE_EX);
        clGameIo::getInstance().setGameMode(c.mode_before);
        clBookkeeping::getInstance().endPlay();
        Script("title 1", {SEQ_ID_ENTER_GAME});
        Script("continue", {c.yes});
        Script("versus continue", {c.yes});
        Script("stage", {SEQ_ID_SINGLE_RACE, SEQ_ID_TEST_MODE});
        EXPECT_EQ(SeqFlowMaster(), SEQ_ID_TEST_MODE);
        const std::string cont = c.mode_before == GAME_MODE_VERSUS ? "versus continue" : "continue";
        // From the continue straight to the stage select: no entry, no player select.
        const auto at = std::find(g_calls.begin(), g_calls.end(), cont);
        ASSERT_NE(at, g_calls.end());
        EXPECT_EQ(V(at, g_calls.end()), (V{cont, "stage"}));
        EXPECT_EQ(clGameIo::getInstance().getGameMode(), c.mode_after);
        // The continued play is counted as a new one.
        EXPECT_TRUE(clBookkeeping::getInstance().isPlay());
    }
}

TEST_F(Flow, TestModeFromEveryLevelUnwindsParksTheSeatAndRemovesTheWarningMarker)
{
    const char* const steps[] = {"warning", "logo",    "title 1", "players", "stage",    "tips",
                                 "loading", "single race", "continue", "game over"};
    for (const char* s : steps) {
        SCOPED_TRACE(s);
        g_calls.clear();
        g_script.clear();
        Region(REGION_CODE_JP);
        Script("title 1", {SEQ_ID_ENTER_GAME});
        Script(s, {SEQ_ID_TEST_MODE});
        RecordingSeat* seat = RecordingSeat::install();
        std::filesystem::create_directories(RootPath("/var/tmp"));
        std::ofstream(RootPath("/var/tmp/warning")).put('x');
        EXPECT_EQ(SeqMain(false), 0);
        EXPECT_EQ(g_calls.back(), "disconnect");
        EXPECT_EQ(g_calls[g_calls.size() - 2], s);
        ASSERT_FALSE(seat->m_statuses.empty());
        EXPECT_EQ(seat->m_statuses.back(), KSGS_GB_MCB_DISCONNECT);
        EXPECT_FALSE(std::filesystem::exists(RootPath("/var/tmp/warning")));
        EXPECT_FALSE(clMenuCore::isLive());
        EXPECT_FALSE(clMenuFFB::isLive());
        EXPECT_FALSE(clMenuLED::isLive());
        clKelmorSheetDevice::destroy();
    }
}

TEST_F(Flow, ParkingWaitsForTheSeatButGivesUpOnOneThatNeverArrives)
{
    RecordingSeat* seat = RecordingSeat::install();
    seat->m_arrives = false;
    ParkSeat();
    EXPECT_EQ(seat->m_statuses.back(), KSGS_GB_MCB_DISCONNECT);
    EXPECT_GE(m_clock.slept(), 1000000);
    EXPECT_LT(m_clock.slept(), 60 * 1000000) << "a seat that never arrives holds the flow";
}

// The navigator select has no screen: its id is as unknown as any other.
TEST_F(Flow, AMenuIdTheChainDoesNotKnowReturnsToTheAttractLoop)
{
    Region(REGION_CODE_EX);
    for (emSeqId id : {SEQ_ID_RANKING, SEQ_ID_NAVIGATOR_SELECT}) {
        SCOPED_TRACE(int(id));
        g_calls.clear();
        Script("players", {id});
        EXPECT_EQ(SeqFlowMenu(SEQ_ID_ENTER_GAME), SEQ_ID_TITLE);
        EXPECT_EQ(g_calls, (V{"players"}));
        EXPECT_FALSE(clMenuCore::isLive());
    }
}

TEST_F(Flow, TestModeRunsTheOperatorMenuOnly)
{
    EXPECT_EQ(SeqMain(true), 0);
    EXPECT_EQ(g_calls, V{"test mode"});
}

}  // namespace

namespace {

// This cabinet (machine 0, the server) and three others on loopback: what the
// others announce of their flow, server and room reaches this cabinet's
// link as it does between cabinets.
class FlowLinkNetwork : public clNetwork {
public:
    static clNetwork& install(int hnet, int htotal)
    {
        const stNBConfig c = linkrig::config(hnet, 0, htotal);
        sm_instance = new FlowLinkNetwork(htotal, c);
        return *sm_instance;
    }

private:
    FlowLinkNetwork(int htotal, const stNBConfig& hc) : clNetwork(PLAYER_ID_1, htotal, &hc) {}
};

struct FlowPeer {
    emGNFlowStatus flow = GNF_NO;
    int server = 0;
    bool in_room = false;
};

}  // namespace

// When an attract step ends while other free cabinets on this cabinet's
// server show a title, the cabinet jumps to the title most of them show (the
// first on a tie) instead of going on; never from the logo or the movie, and
// not when fewer than two free cabinets share the server. Each case's
// cabinets are at another point of the cycle than this one.
TEST_F(Flow, LinkedAttractStepJumpsToTheTitleTheOthersShow)
{
    struct Case {
        const char* what;
        const char* at;  // this cabinet's step that ends
        int total;
        FlowPeer peers[3];
        const char* next;
    };
    const Case cases[] = {
        {"two show the first title", "demo 0", 4, {{GNF_TITLE}, {GNF_TITLE}, {}}, "title 1"},
        {"most show the second title", "demo 0", 4, {{GNF_TITLE_AFTER_ATR}, {GNF_TITLE_AFTER_ATR}, {GNF_TITLE}},
         "title 4"},
        {"a tie goes to the first", "ranking 0", 4, {{GNF_TITLE}, {GNF_TITLE_AFTER_ATR}, {}}, "title 1"},
        {"one shows the second title", "ranking 0", 2, {{GNF_TITLE_AFTER_ATR}, {}, {}}, "title 4"},
        // A jump would go to the second title, the cycle goes to the first.
        {"not from the logo", "logo", 4, {{GNF_TITLE_AFTER_ATR}, {GNF_TITLE_AFTER_ATR}, {}}, "title 1"},
        // A jump would go to the first title, the cycle goes to the second.
        {"not from the movie", "movie", 4, {{GNF_TITLE}, {GNF_TITLE}, {}}, "title 4"},
        {"the one showing a title is on another server", "demo 0", 2, {{GNF_TITLE, 2}, {}, {}}, "ranking 0"},
        {"the one showing a title is in a match room", "demo 0", 4, {{GNF_TITLE, 0, true}, {}, {}}, "ranking 0"},
        {"a single cabinet does not count the others", "demo 0", 1, {{GNF_TITLE}, {GNF_TITLE}, {}}, "ranking 0"},
        {"nobody shows a title", "demo 0", 4, {{}, {}, {}}, "ranking 0"},
    };
    Region(REGION_CODE_JP);
    int net = 90;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clNetwork& own = FlowLinkNetwork::install(net, c.total);
        std::vector<std::unique_ptr<clNetwork>> others;
        for (int m = 1; m <= 3; ++m) {
            const stNBConfig cfg = linkrig::config(net, m, 4);
            others.push_back(std::make_unique<clNetwork>(emPlayerId(m), 4, &cfg));
        }
        ++net;
        auto frames = [&](int hn) {
            for (int f = 0; f < hn; ++f) {
                own.getGameNet()->tick();
                own.getGameNet()->tick();
                for (auto& o : others) {
                    o->getGameNet()->tick();
                    o->getGameNet()->tick();
                }
                own.update();
                for (auto& o : others) {
                    o->update();
                }
            }
        };
        auto announce = [](clNetwork& hnet, emGNFlowStatus hflow, int hserver) {
            hnet.setServerId(hserver);
            clNBGPGNAppInfo info;
            info.setInfo(0, 0, 4, hserver, 0, DIFFICULTY_NORMAL, false, hflow);
            hnet.getGameNet()->sendAllways(info);
        };
        own.getGameNet()->runStepped();
        for (auto& o : others) {
            o->getGameNet()->runStepped();
        }
        // Every line has carried a keep-alive; this cabinet is the server.
        frames(35);
        announce(own, GNF_NO, 0);
        for (auto& o : others) {
            announce(*o, GNF_NO, 0);
        }
        frames(4);
        g_while_shown = [&](const std::string& hname) {
            if (hname != c.at) {
                return;
            }
            for (int i = 0; i < 3; ++i) {
                announce(*others[i], c.peers[i].flow, c.peers[i].server);
                if (c.peers[i].in_room) {
                    others[i]->matchingIn();
                }
            }
            frames(6);
        };
        g_calls.clear();
        g_stop_at = 12;
        FlowResetAttractStage();
        EXPECT_EQ(SeqFlowTitleLoop(false), SEQ_ID_TEST_MODE);
        const auto at = std::find(g_calls.begin(), g_calls.end(), c.at);
        ASSERT_TRUE(at != g_calls.end() && at + 1 != g_calls.end()) << testing::PrintToString(g_calls);
        EXPECT_EQ(*(at + 1), c.next) << testing::PrintToString(g_calls);
        g_while_shown = nullptr;
        others.clear();
        clNetwork::destroy();
    }
}
