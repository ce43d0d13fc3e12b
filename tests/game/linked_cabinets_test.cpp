// Four cabinets linked through the relay, each the game program in a process
// of its own on a small screen, started together as a site's cabinets are
// switched on: they boot together, their attract loops keep in step, and two
// of them play a versus race while the other two stay in attract. What each
// cabinet did is read from the lines its flow writes, stamped with the time
// the test first saw them. Every wait has a deadline.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "game/game_process.h"
#include "netbox/link_rig.h"
#include "base/seqs.h"
#include "sim/link_relay.h"
#include "support/test_support.h"

namespace {

using namespace gametest;

// This program's cabinets on loopback: 127.<second>.<base + v>.0/24.
const int LINKED_BASE = 240;
const int CABINETS = 4;

// One flow line: a sequence that ended and the id it ended with.
struct FlowStep {
    Clock::time_point at;
    std::string name;
    int id;
};

bool isAttract(const std::string& hname)
{
    return hname == "logo" || hname == "title" || hname == "rating" || hname == "movie" || hname == "replay demo" ||
           hname == "ranking";
}

// One cabinet: its data folder (the demo tree linked in, a configuration of
// its own with a small screen), its path root, its X server and the game.
class LinkedCabinet {
public:
    LinkedCabinet(const std::string& hdir, int hmachine) : m_dir(hdir), m_machine(hmachine) {}

    // The data folder and the path root; false, with herror, when they
    // cannot be made.
    bool prepare(const std::string& hlink_list, std::string* herror)
    {
        namespace fs = std::filesystem;
        const fs::path tree = fs::path(KELMOR_BINARY_DIR) / "demo-tree";
        std::error_code ec;
        fs::create_directories(m_dir + "/data-kelmor", ec);
        for (const fs::directory_entry& e : fs::directory_iterator(tree, ec)) {
            if (e.path().filename() != "data-kelmor") {
                fs::create_symlink(e.path(), m_dir + "/" + e.path().filename().string(), ec);
            }
        }
        for (const fs::directory_entry& e : fs::directory_iterator(tree / "data-kelmor", ec)) {
            if (e.path().filename() != "config") {
                fs::create_symlink(e.path(), m_dir + "/data-kelmor/" + e.path().filename().string(), ec);
            }
        }
        fs::copy(tree / "data-kelmor" / "config", m_dir + "/data-kelmor/config", fs::copy_options::recursive, ec);
        if (ec) {
            *herror = m_dir + ": " + ec.message();
            return false;
        }
        // Four cabinets draw on one machine with the software renderer.
        useSmallScreen(m_dir);
        // No motion seat: the test is about the link, and the seat has a
        // fault of its own in the jungle's replay demo.
        prepareCabinet(m_dir, hlink_list, "link=" + std::to_string(m_machine) + " machines=4 motion=0");
        return !::testing::Test::HasFatalFailure();
    }

    // Its X server, then the game without the start-up test drive.
    bool start()
    {
        m_server = std::make_unique<PrivateServer>("400x300x24");
        if (m_server->display() == nullptr) {
            return false;
        }
        m_game = std::make_unique<Game>(m_dir, m_server->name(), "-im");
        return true;
    }

    // Reads what the log gained since the last look; each flow line becomes
    // a step stamped now.
    void poll()
    {
        std::ifstream in(m_dir + "/kelmor.log");
        in.seekg(std::streamoff(m_read));
        std::string line;
        static const std::regex flow("^([a-z ]+): ended with sequence id (-?[0-9]+)$");
        while (std::getline(in, line)) {
            if (in.eof()) {
                break;  // a line still being written: read again next time
            }
            m_read += line.size() + 1;
            m_lines.push_back(line);
            std::smatch m;
            if (std::regex_match(line, m, flow)) {
                m_steps.push_back({Clock::now(), m[1], std::stoi(m[2])});
            }
        }
    }

    // The first log line that holds htext, or "".
    std::string line(const std::string& htext) const
    {
        for (const std::string& l : m_lines) {
            if (l.find(htext) != std::string::npos) {
                return l;
            }
        }
        return "";
    }
    const std::vector<FlowStep>& steps() const { return m_steps; }
    // The steps of hname from step hfrom on.
    std::vector<FlowStep> find(const std::string& hname, size_t hfrom = 0) const
    {
        std::vector<FlowStep> out;
        for (size_t i = hfrom; i < m_steps.size(); ++i) {
            if (m_steps[i].name == hname) out.push_back(m_steps[i]);
        }
        return out;
    }
    bool running() { return m_game != nullptr && m_game->running(); }
    std::string log() const { return m_game != nullptr ? m_game->log() : ""; }

    Window window()
    {
        if (m_window == 0 && m_server != nullptr) {
            m_window = m_server->gameWindow();
        }
        return m_window;
    }
    Picture look() { return window() != 0 ? grab(m_server->display(), m_window) : Picture{}; }
    void tap(KeySym hkey)
    {
        if (window() != 0) {
            gametest::tap(*m_game, m_server->display(), m_window, hkey);
        }
    }
    // A key the game's keyboard reads itself, not through the I/O board.
    void keyboardKey(KeySym hkey)
    {
        if (window() != 0) {
            sendKey(m_server->display(), m_window, hkey, true);
            sendKey(m_server->display(), m_window, hkey, false);
        }
    }

private:
    std::string m_dir;
    int m_machine;
    std::unique_ptr<PrivateServer> m_server;
    std::unique_ptr<Game> m_game;
    Window m_window = 0;
    size_t m_read = 0;
    std::vector<std::string> m_lines;
    std::vector<FlowStep> m_steps;
};

// The four cabinets and the relay between them, started once for the
// suite: booting four sanitized games takes minutes, and each case looks at
// another part of one run.
class GameLink : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The software renderer draws on the game's own thread: four
        // cabinets share the machine.
        setenv("LP_NUM_THREADS", "0", 0);
        s_dir = std::make_unique<testsupport::TempDir>();
        s_relay = std::make_unique<clLinkRelay>(linkrig::second(), LINKED_BASE, 67);
        for (int v = 0; v < CABINETS; ++v) {
            std::string list;
            for (const std::string& a : clLinkRelay::listFor(linkrig::second(), LINKED_BASE, v)) {
                list += a + "\n";
            }
            s_cab.push_back(std::make_unique<LinkedCabinet>(*s_dir / ("cab" + std::to_string(v)), v));
            if (!s_cab.back()->prepare(list, &s_error)) {
                return;
            }
        }
        // The games fork before the relay's thread starts: a child of a
        // threaded process must not allocate, and the game's start allocates.
        // No case reads the windows' pixels: every frame after the first is
        // drawn into one pixel while this names a file that is never made.
        setenv("KELMOR_TEST_WHOLE_FRAMES_WHILE", (*s_dir / "never-made").c_str(), 1);
        // The versus race is needed only to end: at its first gate.
        setenv("KELMOR_TEST_RACE_GATES", "1", 1);
        for (auto& c : s_cab) {
            if (!c->start()) {
                s_error = "no private X server";
                break;
            }
        }
        unsetenv("KELMOR_TEST_WHOLE_FRAMES_WHILE");
        unsetenv("KELMOR_TEST_RACE_GATES");
        if (!s_error.empty()) {
            return;
        }
        if (!s_relay->start()) {
            s_error = "the relay cannot bind its faces";
        }
    }
    static void TearDownTestSuite()
    {
        s_cab.clear();
        s_relay.reset();
        s_dir.reset();
    }
    void SetUp() override { ASSERT_EQ(s_error, ""); }
    void TearDown() override
    {
        // A failure shows every cabinet's log.
        if (HasFailure()) {
            for (int v = 0; v < CABINETS; ++v) {
                std::fprintf(stderr, "--- cabinet %d log:\n%s", v, s_cab[size_t(v)]->log().c_str());
            }
        }
    }

    static LinkedCabinet& cab(int v) { return *s_cab[size_t(v)]; }
    static void pollAll()
    {
        for (auto& c : s_cab) c->poll();
    }
    // Reads every cabinet's log until hdone holds or the deadline passes;
    // false then, or when a game ended.
    static bool until(int hseconds, const std::function<bool()>& hdone)
    {
        const auto end = Clock::now() + std::chrono::seconds(hseconds);
        for (;;) {
            for (auto& c : s_cab) {
                c->poll();
                if (!c->running()) {
                    return false;
                }
            }
            if (hdone()) {
                return true;
            }
            if (Clock::now() > end) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    // True when every cabinet has hcount attract steps.
    static bool attractSteps(size_t hcount)
    {
        for (auto& c : s_cab) {
            size_t n = 0;
            for (const FlowStep& s : c->steps()) n += isAttract(s.name);
            if (n < hcount) return false;
        }
        return true;
    }

    static std::unique_ptr<testsupport::TempDir> s_dir;
    static std::unique_ptr<clLinkRelay> s_relay;
    static std::vector<std::unique_ptr<LinkedCabinet>> s_cab;
    static std::string s_error;
};

std::unique_ptr<testsupport::TempDir> GameLink::s_dir;
std::unique_ptr<clLinkRelay> GameLink::s_relay;
std::vector<std::unique_ptr<LinkedCabinet>> GameLink::s_cab;
std::string GameLink::s_error;

// The seconds between the first and the last of the times.
double spread(const std::vector<Clock::time_point>& htimes)
{
    const auto [lo, hi] = std::minmax_element(htimes.begin(), htimes.end());
    return std::chrono::duration<double>(*hi - *lo).count();
}

}  // namespace

// Each cabinet's boot waits at its link stage until every cabinet of the
// site talks, then takes cabinet 1's settings and one server: all four
// pass it and start their attract loops on small windows.
TEST_F(GameLink, FourCabinetsBootTogetherWithOneServer)
{
    ASSERT_TRUE(until(600, [] { return attractSteps(1); })) << "not every cabinet reached its attract loop";
    std::string server;
    for (int v = 0; v < CABINETS; ++v) {
        SCOPED_TRACE("cabinet " + std::to_string(v));
        const std::string passed = cab(v).line("boot: the link stage passed");
        ASSERT_NE(passed, "");
        const size_t at = passed.find("with 4 cabinets; server ");
        ASSERT_NE(at, std::string::npos) << passed;
        if (server.empty()) server = passed.substr(at);
        EXPECT_EQ(passed.substr(at), server) << "one server id";
        EXPECT_EQ(cab(v).line("Error"), "") << "no boot error";
        EXPECT_EQ(cab(v).steps().front().name, "logo");
        const Picture p = cab(v).look();
        EXPECT_EQ(p.width, 320);
        EXPECT_EQ(p.height, 192);
    }
}

// The titles are the attract loop's meeting points: each ends when every
// free cabinet shows one, and a cabinet whose step ends while the others
// show a title jumps to it. So all four show the same screens in the same
// order, and the first title ends together on all four.
TEST_F(GameLink, AttractLoopsKeepInStep)
{
    // Logo, title, movie, title: the two titles of the cycle. A replay
    // demo of four sanitized cabinets takes minutes on a shared machine.
    const size_t observed = 4;
    ASSERT_TRUE(until(900, [&] { return attractSteps(observed); })) << "the attract loops did not go on";
    std::vector<std::string> first;
    for (const FlowStep& s : cab(0).steps()) {
        if (first.size() < observed) first.push_back(s.name);
    }
    EXPECT_EQ(first, (std::vector<std::string>{"logo", "title", "movie", "title"}))
        << "outside the US the cycle has no rating screen";
    for (int v = 1; v < CABINETS; ++v) {
        std::vector<std::string> names;
        for (const FlowStep& s : cab(v).steps()) {
            if (names.size() < observed) names.push_back(s.name);
        }
        EXPECT_EQ(names, first) << "cabinet " << v << " showed other screens";
    }
    // The first title waits up to 15 seconds for the others, which takes up
    // the cabinets' different start-up times; a later one waits only 90
    // frames for the last word and may give up on a starved machine.
    const size_t title = 1;
    std::vector<Clock::time_point> ends;
    for (int v = 0; v < CABINETS; ++v) {
        EXPECT_EQ(cab(v).steps()[title].id, SEQ_ID_EXIT) << "cabinet " << v << ": the title ended unsynced";
        ends.push_back(cab(v).steps()[title].at);
    }
    // Within the look's period and a few frames of a loaded machine.
    EXPECT_LT(spread(ends), 2.0) << "the titles ended apart";
}

// Cabinets 0 and 1 get a coin each and START: both enter one match, and
// when the entry time runs out the wait entry decides versus. The
// accelerator decides each menu; both trucks go on the automatic driver, and
// the race, cut to its first gate, ends there (or when its clock runs out).
// The result, the versus continue running out and the game over lead back
// to attract. Cabinets 2 and 3 are asked in by the entry screen, have no
// credit, and go on with their attract loop.
// Four sanitized cabinets run a race at 10 to 20 frames a second each on a
// loaded machine: the race's 85 seconds on the clock took 300 to 490
// seconds, the rest of the case under two minutes; the deadlines allow that.
TEST_F(GameLink, TwoPlayAVersusRaceBackToAttractWhileTwoStayInAttract)
{
    ASSERT_TRUE(until(600, [] { return attractSteps(2); }));
    const size_t before[2] = {cab(0).steps().size(), cab(1).steps().size()};
    for (int v : {0, 1}) {
        ASSERT_NE(cab(v).window(), 0u);
        cab(v).tap(XK_F2);
    }
    cab(0).tap(XK_space);
    cab(1).tap(XK_space);
    // Through the menus: START while the entry screen takes it, then the
    // accelerator, until both menu chains end.
    auto menusEnded = [&](int v) { return !cab(v).find("menu", before[v]).empty(); };
    const auto menus_end = Clock::now() + std::chrono::seconds(300);
    while (Clock::now() < menus_end && !(menusEnded(0) && menusEnded(1))) {
        for (int v : {0, 1}) {
            if (!menusEnded(v)) {
                cab(v).tap(XK_space);
                cab(v).tap(XK_Up);
            }
        }
        pollAll();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    ASSERT_TRUE(menusEnded(0) && menusEnded(1)) << "the menus did not end";
    for (int v : {0, 1}) {
        EXPECT_EQ(cab(v).find("menu", before[v]).front().id, SEQ_ID_VERSUS_RACE) << "cabinet " << v;
    }
    // The tips wait for START; loading, the race, the result.
    auto ended = [&](int v, const char* hname) { return !cab(v).find(hname, before[v]).empty(); };
    const auto tips_end = Clock::now() + std::chrono::seconds(180);
    while (Clock::now() < tips_end && !(ended(0, "tips") && ended(1, "tips"))) {
        for (int v : {0, 1}) {
            if (!ended(v, "tips")) cab(v).tap(XK_space);
        }
        pollAll();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    ASSERT_TRUE(ended(0, "tips") && ended(1, "tips")) << "the tips did not end";
    ASSERT_TRUE(until(300, [&] { return ended(0, "loading") && ended(1, "loading"); })) << "the loading did not end";
    for (int v : {0, 1}) {
        cab(v).keyboardKey(XK_p);
    }
    ASSERT_TRUE(until(1000, [&] { return ended(0, "race") && ended(1, "race"); })) << "the race did not end";
    for (int v : {0, 1}) {
        EXPECT_NE(cab(v).find("race", before[v]).front().id, SEQ_ID_TEST_MODE);
    }
    const Clock::time_point race_end = std::max(cab(0).find("race", before[0]).front().at,
                                                cab(1).find("race", before[1]).front().at);
    // No credit: the continue runs out, the game is over, the attract loop
    // starts again.
    auto backInAttract = [&](int v) {
        const std::vector<FlowStep>& steps = cab(v).steps();
        bool over = false;
        for (size_t i = before[v]; i < steps.size(); ++i) {
            if (over && isAttract(steps[i].name)) return true;
            over = over || steps[i].name == "game over";
        }
        return false;
    };
    ASSERT_TRUE(until(300, [&] { return backInAttract(0) && backInAttract(1); })) << "not back in attract";
    for (int v : {0, 1}) {
        EXPECT_EQ(cab(v).find("continue", before[v]).front().id, SEQ_ID_CONTINUE_NO);
    }
    // The two others never raced, and showed attract screens while the
    // two played.
    for (int v : {2, 3}) {
        SCOPED_TRACE("cabinet " + std::to_string(v));
        EXPECT_TRUE(cab(v).find("tips").empty());
        EXPECT_TRUE(cab(v).find("race").empty());
        for (const FlowStep& s : cab(v).find("menu")) {
            EXPECT_EQ(s.id, SEQ_ID_TITLE) << "the entry screen leads back to attract";
        }
        int during = 0;
        for (const FlowStep& s : cab(v).steps()) {
            during += isAttract(s.name) && s.at > cab(0).find("menu", before[0]).front().at && s.at < race_end;
        }
        EXPECT_GT(during, 0) << "no attract screen while the others raced";
    }
}
