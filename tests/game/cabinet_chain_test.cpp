// The cabinet from a new path root to a ranked time attack and back, as the
// boot loader runs it: the game; on code 0 with the test-mode marker, the
// marker removed, the test mode, then the game again. The test plays the
// boot loader and the player, on an X server of its own. Each stage says
// when it was reached; with KELMOR_GAME_SHOTS naming a folder, its picture is
// written there too.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "game/game_process.h"
#include "base/seqs.h"
#include "support/test_programs.h"
#include "support/test_support.h"

namespace {

using namespace gametest;
using std::chrono::seconds;

const char* const kMarker = "/root/tmp/orvaboot/test";
const char* const kWarningMarker = "/root/var/tmp/warning";

// One cabinet: its data folder, its X server, and the game or the test mode
// running in it now.
class Cabinet {
public:
    // hcalibrated: the backup image the launcher writes for a new root,
    // calibrated to the simulated board. hsmall: a small window and small
    // render targets, for a case that plays through whole screens.
    // hlink_list: the link's address list as the site wrote it.
    explicit Cabinet(bool hcalibrated, bool hsmall = false,
                     const char* hlink_list = "127.0.0.1\n127.0.0.2\n127.0.0.3\n127.0.0.4\n")
        : m_server(hsmall ? "400x300x24" : "1280x1024x24")
    {
        std::string error;
        m_ok = testsupport::copyDemoTree(m_dir.path(), &error);
        EXPECT_TRUE(m_ok) << error;
        if (hsmall) {
            useSmallScreen(m_dir.path());
        }
        // A new root: the link list and credit settings with one service
        // switch for both chutes (else the boot stops at 1001 first); the
        // backup image only when asked for. The address check is in the
        // data folder.
        const std::string standin = m_dir.path() + "/root/var/lib/kelmor/standin";
        std::filesystem::create_directories(standin);
        std::filesystem::create_directories(m_dir.path() + "/root/etc/kelmor");
        std::ofstream(m_dir.path() + "/root/etc/kelmor/link_ip_list") << hlink_list;
        EXPECT_EQ(testsupport::runProgram({testsupport::backupToolPath(), "credit", standin + "/eeprom.bin", "service=0"}), 0);
        if (hcalibrated) {
            // A case that plays goes without the motion seat: on a loaded
            // machine its simulated replies come late enough for Error 1111.
            std::vector<std::string> args = {testsupport::backupToolPath(), "write", standin + "/sram.bin",
                                             "center=0x8000", "accel=0x1000:0xEF00", "brake=0x1000:0xEF00"};
            if (hsmall) {
                args.push_back("motion=0");
            }
            EXPECT_EQ(testsupport::runProgram(args), 0);
        }
        EXPECT_NE(m_server.display(), nullptr) << "no private X server";
        m_ok = m_ok && m_server.display() != nullptr;
    }
    bool ok() const { return m_ok; }
    // A NAME=value setting for the runs started from now on.
    void setEnvironment(const std::string& hsetting) { m_env.push_back(hsetting); }
    const std::string& dir() const { return m_dir.path(); }
    bool marker() const { return std::filesystem::exists(m_dir.path() + kMarker); }
    bool warningMarker() const { return std::filesystem::exists(m_dir.path() + kWarningMarker); }

    // Starts a run (the game with -im, or the test mode with -t) and waits
    // for its window.
    bool start(const char* hoption)
    {
        m_pad.reset();
        m_game.reset();
        m_window = 0;
        ++m_runs;
        m_game = std::make_unique<Game>(m_dir.path(), m_server.name(), hoption,
                                        "run" + std::to_string(m_runs) + ".log", Frames::WhenLooked, m_env);
        waitUntil(*m_game, seconds(120), [&] { return (m_window = m_server.gameWindow()) != 0; });
        if (m_window == 0) {
            return false;
        }
        m_pad = std::make_unique<Pad>(*m_game, m_server, m_window);
        return true;
    }
    Game& game() { return *m_game; }
    Pad& pad() { return *m_pad; }
    // The window, drawn whole for the look.
    Picture look() { return gametest::look(*m_game, m_server.display(), m_window); }
    // Waits until the window passes hcheck, the frames drawn whole meanwhile.
    bool sees(int hseconds, const std::function<bool(const Picture&)>& hcheck)
    {
        Look whole(*m_game);
        return whole.ready() && waitUntil(*m_game, seconds(hseconds), [&] { return hcheck(look()); });
    }
    void shot(const std::string& hname)
    {
        std::fprintf(stderr, "[ chain ] %s at %lld s\n", hname.c_str(),
                     static_cast<long long>(std::chrono::duration_cast<seconds>(Clock::now() - m_begin).count()));
        if (const char* d = std::getenv("KELMOR_GAME_SHOTS")) {
            look().save(std::string(d) + "/" + hname + ".png");
        }
    }
    // A key held until the game has read it as hevent (a log line it writes
    // each frame it sees the key), then released.
    void tapSeen(KeySym hkey, const std::string& hevent)
    {
        const size_t before = m_game->logCount(hevent);
        sendKey(m_server.display(), m_window, hkey, true);
        waitUntil(*m_game, seconds(30), [&] { return m_game->logCount(hevent) > before; });
        m_pad->release(hkey);
    }
    // Waits until the window's picture passes hcheck, writes it as hname;
    // whether it passed.
    bool shows(const std::string& hname, const std::function<bool(const Picture&)>& hcheck)
    {
        Look whole(*m_game);
        const bool seen = sees(60, hcheck);
        shot(hname);
        return seen;
    }
    // The most varied picture of the window until the log holds hcount
    // lines with hend, written as hname.
    Picture mostVariedUntil(const std::string& hname, const std::string& hend, size_t hcount, int hseconds)
    {
        Picture best;
        double most = -1.0;
        Look whole(*m_game);
        waitUntil(*m_game, seconds(hseconds), [&] {
            const Picture p = look();
            if (varied(p) > most) {
                most = varied(p);
                best = p;
            }
            return m_game->logCount(hend) >= hcount;
        });
        if (const char* d = std::getenv("KELMOR_GAME_SHOTS")) {
            best.save(std::string(d) + "/" + hname + ".png");
        }
        return best;
    }
    // A key the game's keyboard reads itself, not through the I/O board.
    void keyboardKey(KeySym hkey)
    {
        sendKey(m_server.display(), m_window, hkey, true);
        sendKey(m_server.display(), m_window, hkey, false);
    }
    // Taps hkey until the log holds one line with htext more than now.
    bool tapUntil(KeySym hkey, const std::string& htext, int hseconds)
    {
        const size_t want = m_game->logCount(htext) + 1;
        const auto end = Clock::now() + seconds(hseconds);
        while (Clock::now() < end && m_game->running() && m_game->logCount(htext) < want) {
            m_pad->tap(hkey);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        return m_game->logCount(htext) >= want;
    }
    // Holds hkey until the log holds one line with htext more than now.
    bool holdUntil(KeySym hkey, const std::string& htext, int hseconds)
    {
        const size_t before = m_game->logCount(htext);
        m_pad->press(hkey);
        const bool seen = waitUntil(*m_game, seconds(hseconds), [&] { return m_game->logCount(htext) > before; });
        m_pad->release(hkey);
        return seen;
    }
    // Waits until the log holds hcount lines with htext.
    bool reaches(const std::string& htext, size_t hcount, int hseconds)
    {
        return waitUntil(*m_game, seconds(hseconds), [&] { return m_game->logCount(htext) >= hcount; });
    }
    // What the backup tool, an independent reader, finds in the image.
    std::string dumpBackup() const
    {
        const std::string out = m_dir.path() + "/dump.txt";
        const std::string cmd = std::string(testsupport::backupToolPath()) + " dump " + m_dir.path() +
                                "/root/var/lib/kelmor/standin/sram.bin > " + out;
        if (std::system(cmd.c_str()) != 0) {
            return "";
        }
        std::ifstream in(out);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Ends the run with the test switch, held until the process has gone:
    // the switch is read as a state. Its exit status.
    int testSwitchEnds()
    {
        sendKey(m_server.display(), m_window, XK_F1, true);
        const int status = m_game->waitExit(seconds(90));
        if (m_game->running()) {
            sendKey(m_server.display(), m_window, XK_F1, false);
        }
        return status;
    }
    // What the boot loader does before the test mode.
    void removeMarker() { std::filesystem::remove(m_dir.path() + kMarker); }

private:
    testsupport::TempDir m_dir;
    PrivateServer m_server;
    std::unique_ptr<Game> m_game;
    std::unique_ptr<Pad> m_pad;
    std::vector<std::string> m_env;
    Window m_window = 0;
    int m_runs = 0;
    bool m_ok = false;
    Clock::time_point m_begin = Clock::now();
};

// A test-mode cursor ("->") left of a menu line, on cells of 12 x 20 pixels:
// line hrow is on row 4 + hrow; the game test menu's arrow starts in column
// 11, the calibration menu's (its lines centred on 53 columns) in column 18.
bool arrowAt(const Picture& p, int hx, int hrow)
{
    const int y = (4 + hrow) * 20 + 9;
    for (int dy = -5; dy <= 5; ++dy) {
        for (int dx = 0; dx < 24; ++dx) {
            if ((p.at(hx + dx, y + dy) & 0xFFFFFF) > 0x808080) {
                return true;
            }
        }
    }
    return false;
}
const int kTopArrowX = 11 * 12, kCalibrationArrowX = 18 * 12;
const int kTopCalibrationRow = 5, kTopExitRow = 8, kCalibrationExitRow = 6;

// An error that holds the boot until the test switch (a passing one, such as
// a steering board that answers late, lets it go on).
bool bootHeld(const Game& hgame)
{
    return hgame.logHas("holds the boot until the test switch") || hgame.logHas("boot: Error 1011");
}

// The game from its start through the warning (region JP): the boot must
// pass, the warning show its picture and leave its marker when it ends.
void bootsIntoTheWarning(Cabinet& hcab)
{
    // The boot's own frames are not looked at.
    bool shown = waitUntil(hcab.game(), seconds(500), [&] {
        return hcab.game().logHas("warning: starts") || hcab.warningMarker() || bootHeld(hcab.game());
    });
    Picture warning;
    if (shown && !bootHeld(hcab.game())) {
        Look whole(hcab.game());
        shown = waitUntil(hcab.game(), seconds(120), [&] {
            if (!hcab.warningMarker()) {
                const Picture p = hcab.look();
                if (varied(p) > 0.001) warning = p;
            }
            return hcab.warningMarker();
        });
    }
    hcab.shot("warning");
    ASSERT_TRUE(shown) << hcab.game().log();
    ASSERT_FALSE(bootHeld(hcab.game())) << hcab.game().log();
    EXPECT_GT(varied(warning), 0.001) << "no warning picture before its marker";
}

// Then the logo, to its end.
void bootsIntoWarningAndLogo(Cabinet& hcab)
{
    bootsIntoTheWarning(hcab);
    if (testing::Test::HasFatalFailure()) {
        return;
    }
    EXPECT_TRUE(waitUntil(hcab.game(), seconds(120), [&] { return hcab.game().logHas("logo: ended with sequence id"); }))
        << hcab.game().log();
}

// The title after the logo: a picture of more than one colour.
void showsTheTitle(Cabinet& hcab)
{
    Picture title;
    hcab.sees(60, [&](const Picture& p) { return varied(title = p) > 0.001; });
    hcab.shot("title");
    EXPECT_EQ(title.width, 1280);
    EXPECT_EQ(title.height, 768);
    EXPECT_GT(varied(title), 0.001) << "the title shows one colour";
}

}  // namespace

TEST(Game, NewRootBootsToError1011UntilTheTestModeCalibratesWithTheKeys)
{
    Cabinet cab(false);
    ASSERT_TRUE(cab.ok());

    // The backup image is new: its calibration is the default, which the
    // boot refuses with the card of Error 1011 on black.
    ASSERT_TRUE(cab.start("-im")) << cab.game().log();
    ASSERT_TRUE(waitUntil(cab.game(), seconds(300), [&] { return cab.game().logHas("boot: Error "); }))
        << cab.game().log();
    ASSERT_TRUE(cab.game().logHas("boot: Error 1011 on the steering")) << cab.game().log();
    Picture error;
    cab.sees(30, [&](const Picture& p) { return (error = p).at(400, 240) != 0; });
    cab.shot("1011");
    EXPECT_NE(error.at(400, 240), 0u) << "no error card";
    EXPECT_EQ(error.at(640, 600), 0u) << "the error card is not on black";
    EXPECT_EQ(cab.testSwitchEnds(), 0) << cab.game().log();
    EXPECT_TRUE(cab.marker()) << "no test-mode marker for the boot loader";

    // The test mode starts with its cursor on EXIT: SERVICE (A) steps down
    // to the calibration setting, TEST (F1) chooses.
    cab.removeMarker();
    ASSERT_TRUE(cab.start("-t")) << cab.game().log();
    ASSERT_TRUE(cab.sees(120, [&](const Picture& p) { return arrowAt(p, kTopArrowX, kTopExitRow); }))
        << cab.game().log();
    auto down = [&] { cab.tapSeen(XK_a, "TCL_EVENT_DOWN"); };
    auto select = [&] { cab.tapSeen(XK_F1, "TCL_EVENT_SELECT"); };
    for (int i = 0; i < 6; ++i) {
        down();
    }
    ASSERT_TRUE(cab.sees(10, [&](const Picture& p) { return arrowAt(p, kTopArrowX, kTopCalibrationRow); }));
    select();
    ASSERT_TRUE(cab.sees(10, [&](const Picture& p) { return arrowAt(p, kCalibrationArrowX, kCalibrationExitRow); }));
    // Each line's page in turn (steering left, right, gas left, right, brake
    // left, right): its pedal pressed once (the page keeps the least and
    // greatest reading), then SET & EXIT, just above the cursor's CANCEL & EXIT.
    const KeySym pedal[6] = {0, 0, XK_Up, XK_Prior, XK_Down, XK_Next};
    for (int line = 0; line < 6; ++line) {
        down();
        select();
        if (pedal[line] != 0) {
            Look whole(cab.game());
            const Picture before = cab.look();
            cab.pad().press(pedal[line]);
            waitUntil(cab.game(), seconds(30), [&] { return changed(before, cab.look()) > 0.0; });
            cab.pad().release(pedal[line]);
        }
        down();
        select();
    }
    down();
    ASSERT_TRUE(cab.sees(10, [&](const Picture& p) { return arrowAt(p, kCalibrationArrowX, kCalibrationExitRow); }));
    select();
    for (int i = 0; i < 3; ++i) {
        down();
    }
    ASSERT_TRUE(cab.sees(10, [&](const Picture& p) { return arrowAt(p, kTopArrowX, kTopExitRow); }));
    select();
    EXPECT_EQ(cab.game().waitExit(seconds(60)), 0) << cab.game().log();
    EXPECT_TRUE(cab.marker()) << "no marker after the test mode";

    // The game again: the calibration holds, the boot passes.
    cab.removeMarker();
    ASSERT_TRUE(cab.start("-im")) << cab.game().log();
    ASSERT_NO_FATAL_FAILURE(bootsIntoWarningAndLogo(cab));
    showsTheTitle(cab);
}

TEST(Game, TestSwitchInTheAttractLoopGoesThroughTheTestModeBackToTheWarning)
{
    Cabinet cab(true);
    ASSERT_TRUE(cab.ok());
    ASSERT_TRUE(cab.start("-im")) << cab.game().log();
    ASSERT_NO_FATAL_FAILURE(bootsIntoWarningAndLogo(cab));
    showsTheTitle(cab);

    // F1 in the attract loop: code 0 with the marker; the warning's marker
    // goes, so the warning shows again after the test mode.
    EXPECT_EQ(cab.testSwitchEnds(), 0) << cab.game().log();
    EXPECT_TRUE(cab.marker()) << "no test-mode marker for the boot loader";
    EXPECT_FALSE(cab.warningMarker()) << "the warning's marker outlived the game";

    cab.removeMarker();
    ASSERT_TRUE(cab.start("-t")) << cab.game().log();
    ASSERT_TRUE(cab.sees(120, [&](const Picture& p) { return arrowAt(p, kTopArrowX, kTopExitRow); }))
        << cab.game().log();
    cab.tapSeen(XK_F1, "TCL_EVENT_SELECT");
    EXPECT_EQ(cab.game().waitExit(seconds(60)), 0) << cab.game().log();
    EXPECT_TRUE(cab.marker()) << "no marker after the test mode";

    cab.removeMarker();
    ASSERT_TRUE(cab.start("-im")) << cab.game().log();
    bootsIntoTheWarning(cab);
}

namespace {

// A picture's pixel at a share of its width and height.
uint32_t probe(const Picture& hp, double hfx, double hfy) { return hp.at(int(hfx * hp.width), int(hfy * hp.height)); }

// A screen drawn, not a fade: colours across it, its middle not dark.
bool drawn(const Picture& hp)
{
    const uint32_t c = probe(hp, 0.5, 0.5);
    return varied(hp) > 0.05 && (c >> 16) + ((c >> 8) & 0xFF) + (c & 0xFF) >= 0x60;
}

// The title: its logo card (purple in the demo data), probed in its margin
// left of the name.
bool titleCard(const Picture& hp)
{
    const uint32_t c = probe(hp, 0.22, 0.45);
    return (c >> 16) > 0x70 && ((c >> 8) & 0xFF) < 0x80 && (c & 0xFF) > 0x80;
}

// The credit count's card on the credit line, bottom right: its ground above
// and left of the digit, whose colour changes with the count.
const double kCreditX = 0.835, kCreditY = 0.94;

// The stage whose time-attack board gained a first row, and its name, from
// the backup tool's dump ("stage S: plays A/B, best T ms NAME car C, record
// run R"); -1 when none did.
struct StoredBest {
    int stage = -1;
    std::string name;
    unsigned ms = 0;
};
StoredBest storedBest(const std::string& hdump)
{
    StoredBest b;
    static const std::regex line(R"(stage ([0-3]): plays [0-9]+/[0-9]+, best ([0-9]+) ms (.{4}) car [0-9]+, record run 1)");
    for (std::sregex_iterator i(hdump.begin(), hdump.end(), line), e; i != e; ++i) {
        b.stage = std::stoi((*i)[1]);
        b.ms = unsigned(std::stoul((*i)[2]));
        b.name = (*i)[3];
    }
    return b;
}

// The attract cycle outside the US runs logo, title, movie, title, replay
// demo, ranking, replay demo, ranking; its ranking boards go through the
// stages in turn from the machine id (0) on and keep their place across
// plays. Counted from a cycle that starts at stage hfrom, the board of
// hstage is the one after replay demo number (hstage - hfrom) mod 4 + 1.
size_t demoBeforeBoard(int hstage, int hfrom) { return size_t((hstage - hfrom + 4) % 4 + 1); }

}  // namespace

// One coin, a time attack through the menus, the race on the automatic
// driver, a name entered with the wheel, the continue run out and the game
// over: the stage's board in the attract loop holds the name the backup
// image stored, also once the game has been restarted.
TEST(Game, ACoinedTimeAttackLeavesItsNameOnTheAttractRankingAlsoAfterARestart)
{
    // A garbled link list: a single cabinet plays on without a link error.
    Cabinet cab(true, true, "127.0.0.1\n127.0.0.2\nlink three\n");
    ASSERT_TRUE(cab.ok());
    // The attract loop's replay demos are waited through, never looked at
    // (each ends with the race it replays): five seconds each. The race only
    // has to reach its goal: at its first gate after the start.
    ASSERT_TRUE(shortenReplayDemos(cab.dir(), 300));
    cab.setEnvironment("KELMOR_TEST_RACE_GATES=1");
    ASSERT_TRUE(cab.start("-im")) << cab.game().log();
    ASSERT_NO_FATAL_FAILURE(bootsIntoTheWarning(cab));
    Game& game = cab.game();

    // The first title: a coin shows on its credit line.
    ASSERT_TRUE(cab.reaches("title: starts", 1, 300)) << game.log();
    Picture before;
    EXPECT_TRUE(cab.shows("play-title", [&](const Picture& p) { return titleCard(before = p); }));
    EXPECT_EQ(before.width, 320);
    EXPECT_EQ(before.height, 192);
    const uint32_t no_credit = probe(before, kCreditX, kCreditY);
    EXPECT_NE(no_credit, 0u) << "no credit line";
    cab.pad().tap(XK_F2);
    EXPECT_TRUE(cab.shows("play-credit", [&](const Picture& p) {
        return titleCard(p) && probe(p, kCreditX, kCreditY) != no_credit && probe(p, kCreditX, kCreditY) != 0;
    })) << "the credit line did not change";

    // START. A credit pays for two players too, so the players select
    // starts on two: the wheel turns it to one, decided when its countdown
    // runs out with the left accelerator held, which seats the player at
    // the left handle, the keyboard's. Wheel and accelerator are held
    // before START, so the menu finds them held when it takes input: a
    // press it saw would decide at once, before the wheel's turn, and a
    // slow game takes input at no fixed time after its log line.
    cab.pad().press(XK_Up);
    cab.pad().press(XK_Left);
    ASSERT_TRUE(cab.tapUntil(XK_space, "players select: starts", 120)) << game.log();
    EXPECT_TRUE(cab.shows("play-players", drawn));
    ASSERT_TRUE(cab.reaches("mode select: starts", 1, 300)) << game.log();
    ASSERT_TRUE(game.logHas("\nmode select: starts")) << "not decided on one player\n" << game.log();
    cab.pad().release(XK_Left);
    cab.pad().release(XK_Up);
    // The mode select's cursor to the time attack with the wheel, decided
    // by its countdown too; the car and the stage by the accelerator.
    EXPECT_TRUE(cab.shows("play-mode", drawn));
    ASSERT_TRUE(cab.tapUntil(XK_Right, "car select: starts", 300)) << game.log();
    EXPECT_TRUE(cab.shows("play-car", drawn));
    ASSERT_TRUE(cab.tapUntil(XK_Up, "stage select: starts", 300)) << game.log();
    EXPECT_TRUE(cab.shows("play-stage", drawn));
    ASSERT_TRUE(cab.tapUntil(XK_Up, "menu: ended with sequence id", 300)) << game.log();
    EXPECT_TRUE(game.logHas("menu: ended with sequence id " + std::to_string(SEQ_ID_TIMEATTACK_RACE)))
        << game.log();

    // The tips wait for START; then the loading; the race goes to the
    // automatic driver.
    ASSERT_TRUE(cab.reaches("tips: starts", 1, 120)) << game.log();
    EXPECT_TRUE(cab.shows("play-tips", drawn));
    ASSERT_TRUE(cab.tapUntil(XK_space, "tips: ended with sequence id", 300)) << game.log();
    ASSERT_TRUE(cab.reaches("loading: ended with sequence id", 1, 300)) << game.log();
    cab.keyboardKey(XK_p);
    EXPECT_TRUE(cab.shows("play-race", drawn));

    // After the goal: START closes the result; the name entry takes a
    // letter at each press of the accelerator, the wheel turning the dial
    // between them, and closes with the fifth; then the ranking board.
    const auto race_end = Clock::now() + seconds(900);
    int round = 0;
    while (Clock::now() < race_end && game.running() && !game.logHas("race: ended with sequence id")) {
        cab.pad().tap(XK_space);
        cab.pad().press(XK_Right);
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        cab.pad().release(XK_Right);
        cab.pad().tap(XK_Up);
        if (++round % 10 == 0) {
            cab.shot("play-after-race-" + std::to_string(round));
        }
    }
    ASSERT_TRUE(game.logHas("race: ended with sequence id")) << game.log();

    // A record ends the play with the ending (left to run: START in flight
    // would end the continue too). No credit: the continue runs out; the
    // game over; the attract loop again from its logo.
    ASSERT_TRUE(cab.reaches("continue: starts", 1, 300)) << game.log();
    EXPECT_TRUE(cab.shows("play-continue", drawn));
    ASSERT_TRUE(cab.reaches("continue: ended with sequence id", 1, 300)) << game.log();
    EXPECT_TRUE(game.logHas("continue: ended with sequence id " + std::to_string(SEQ_ID_CONTINUE_NO)))
        << game.log();
    const size_t logos = game.logCount("logo: starts");
    ASSERT_TRUE(cab.reaches("game over: starts", 1, 120)) << game.log();
    EXPECT_TRUE(cab.shows("play-game-over", drawn));
    ASSERT_TRUE(cab.reaches("game over: ended with sequence id", 1, 300)) << game.log();
    // The attract screens before the logo take 100 s of a slow sanitized
    // game's wall time when the machine is busy.
    ASSERT_TRUE(cab.reaches("logo: starts", logos + 1, 300)) << game.log();
    EXPECT_TRUE(cab.shows("play-logo", drawn));
    EXPECT_FALSE(linkErrorShown(game.log())) << game.log();
    EXPECT_EQ(game.logCount("a single cabinet plays without it"), 1u) << game.log();

    // The image holds the name typed with the wheel first on the stage's
    // board: not the name given when nothing is typed, and not only the
    // dial's first letter.
    const StoredBest best = storedBest(cab.dumpBackup());
    std::fprintf(stderr, "[ chain ] stored best: stage %d, %s, %u ms\n", best.stage, best.name.c_str(), best.ms);
    ASSERT_GE(best.stage, 0) << cab.dumpBackup();
    EXPECT_NE(best.name, "ORVA") << cab.dumpBackup();
    EXPECT_NE(best.name.find_first_not_of('A'), std::string::npos) << "the wheel did not turn the dial";
    EXPECT_GT(best.ms, 0u) << cab.dumpBackup();

    // This run showed no board before the game: the cycle's boards start at
    // stage 0.
    const size_t demos = game.logCount("replay demo: ended with sequence id");
    const size_t boards = game.logCount("ranking: ended with sequence id");
    ASSERT_TRUE(cab.reaches("replay demo: ended with sequence id", demos + demoBeforeBoard(best.stage, 0), 900))
        << game.log();
    const size_t board_end = game.logCount("ranking: ended with sequence id") + 1;
    ASSERT_EQ(board_end, boards + demoBeforeBoard(best.stage, 0)) << "the step after the demo is not its board";
    const Picture board = cab.mostVariedUntil("play-ranking", "ranking: ended with sequence id", board_end, 300);
    EXPECT_TRUE(cab.game().logCount("ranking: ended with sequence id") >= board_end) << game.log();
    EXPECT_GT(varied(board), 0.05) << "no ranking board";

    // A restart: the test switch, then the game again, whose cycle starts
    // its boards at stage 0.
    EXPECT_EQ(cab.testSwitchEnds(), 0) << cab.game().log();
    cab.removeMarker();
    ASSERT_TRUE(cab.start("-im")) << cab.game().log();
    ASSERT_TRUE(cab.reaches("replay demo: ended with sequence id", demoBeforeBoard(best.stage, 0), 900))
        << cab.game().log();
    const size_t board_end_again = demoBeforeBoard(best.stage, 0);
    const Picture again =
        cab.mostVariedUntil("play-ranking-restarted", "ranking: ended with sequence id", board_end_again, 300);
    EXPECT_TRUE(cab.game().logCount("ranking: ended with sequence id") >= board_end_again) << cab.game().log();
    EXPECT_GT(varied(again), 0.05) << "no ranking board";
    const StoredBest kept = storedBest(cab.dumpBackup());
    EXPECT_EQ(kept.stage, best.stage);
    EXPECT_EQ(kept.name, best.name);
}
