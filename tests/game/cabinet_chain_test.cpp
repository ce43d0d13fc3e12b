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
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "game/game_process.h"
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
    // calibrated to the simulated board.
    explicit Cabinet(bool hcalibrated, const std::vector<std::string>& hbackup_keys = {})
    {
        std::string error;
        m_ok = testsupport::copyDemoTree(m_dir.path(), &error);
        EXPECT_TRUE(m_ok) << error;
        // A new root: the link list and credit settings with one service
        // switch for both chutes (else the boot stops at 1001 first); the
        // backup image only when asked for. The address check is in the
        // data folder.
        const std::string standin = m_dir.path() + "/root/var/lib/kelmor/standin";
        std::filesystem::create_directories(standin);
        std::filesystem::create_directories(m_dir.path() + "/root/etc/kelmor");
        std::ofstream(m_dir.path() + "/root/etc/kelmor/link_ip_list") << "127.0.0.1\n127.0.0.2\n127.0.0.3\n127.0.0.4\n";
        EXPECT_EQ(testsupport::runProgram({testsupport::backupToolPath(), "credit", standin + "/eeprom.bin", "service=0"}), 0);
        if (hcalibrated) {
            std::vector<std::string> args = {testsupport::backupToolPath(), "write", standin + "/sram.bin",
                                             "center=0x8000", "accel=0x1000:0xEF00", "brake=0x1000:0xEF00"};
            args.insert(args.end(), hbackup_keys.begin(), hbackup_keys.end());
            EXPECT_EQ(testsupport::runProgram(args), 0);
        }
        EXPECT_NE(m_server.display(), nullptr) << "no private X server";
        m_ok = m_ok && m_server.display() != nullptr;
    }
    bool ok() const { return m_ok; }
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
                                        "run" + std::to_string(m_runs) + ".log");
        waitUntil(*m_game, seconds(120), [&] { return (m_window = m_server.gameWindow()) != 0; });
        if (m_window == 0) {
            return false;
        }
        m_pad = std::make_unique<Pad>(*m_game, m_server, m_window);
        return true;
    }
    Game& game() { return *m_game; }
    Pad& pad() { return *m_pad; }
    Picture look() const { return grab(m_server.display(), m_window); }
    void shot(const std::string& hname) const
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
    Window m_window = 0;
    int m_runs = 0;
    bool m_ok = false;
    Clock::time_point m_begin = Clock::now();
};

// A test-mode cursor ("->") left of a menu line: rows are 16 pixels apart
// from y = 71; the game test menu's arrow starts at x = 178, the
// calibration menu's at x = 512.
bool arrowAt(const Picture& p, int hx, int hrow)
{
    const int y = 71 + 16 * hrow;
    for (int dy = -5; dy <= 5; ++dy) {
        for (int dx = 0; dx < 24; ++dx) {
            if ((p.at(hx + dx, y + dy) & 0xFFFFFF) > 0x808080) {
                return true;
            }
        }
    }
    return false;
}
const int kTopArrowX = 178, kCalibrationArrowX = 512;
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
    Picture warning;
    const bool shown = waitUntil(hcab.game(), seconds(500), [&] {
        if (!hcab.warningMarker()) {
            const Picture p = hcab.look();
            if (varied(p) > 0.001) warning = p;
        }
        return hcab.warningMarker() || bootHeld(hcab.game());
    });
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
    waitUntil(hcab.game(), seconds(60), [&] { return varied(title = hcab.look()) > 0.001; });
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
    waitUntil(cab.game(), seconds(30), [&] {
        error = cab.look();
        return error.at(400, 240) != 0;
    });
    cab.shot("1011");
    EXPECT_NE(error.at(400, 240), 0u) << "no error card";
    EXPECT_EQ(error.at(640, 600), 0u) << "the error card is not on black";
    EXPECT_EQ(cab.testSwitchEnds(), 0) << cab.game().log();
    EXPECT_TRUE(cab.marker()) << "no test-mode marker for the boot loader";

    // The test mode starts with its cursor on EXIT: SERVICE (A) steps down
    // to the calibration setting, TEST (F1) chooses.
    cab.removeMarker();
    ASSERT_TRUE(cab.start("-t")) << cab.game().log();
    ASSERT_TRUE(waitUntil(cab.game(), seconds(120), [&] { return arrowAt(cab.look(), kTopArrowX, kTopExitRow); }))
        << cab.game().log();
    auto down = [&] { cab.tapSeen(XK_a, "TCL_EVENT_DOWN"); };
    auto select = [&] { cab.tapSeen(XK_F1, "TCL_EVENT_SELECT"); };
    for (int i = 0; i < 6; ++i) {
        down();
    }
    ASSERT_TRUE(waitUntil(cab.game(), seconds(10),
                          [&] { return arrowAt(cab.look(), kTopArrowX, kTopCalibrationRow); }));
    select();
    ASSERT_TRUE(waitUntil(cab.game(), seconds(10),
                          [&] { return arrowAt(cab.look(), kCalibrationArrowX, kCalibrationExitRow); }));
    // Each line's page in turn (steering left, right, gas left, right, brake
    // left, right): its pedal pressed once (the page keeps the least and
    // greatest reading), then SET & EXIT, just above the cursor's CANCEL & EXIT.
    const KeySym pedal[6] = {0, 0, XK_Up, XK_Prior, XK_Down, XK_Next};
    for (int line = 0; line < 6; ++line) {
        down();
        select();
        if (pedal[line] != 0) {
            const Picture before = cab.look();
            cab.pad().press(pedal[line]);
            waitUntil(cab.game(), seconds(30), [&] { return changed(before, cab.look()) > 0.0; });
            cab.pad().release(pedal[line]);
        }
        down();
        select();
    }
    down();
    ASSERT_TRUE(waitUntil(cab.game(), seconds(10),
                          [&] { return arrowAt(cab.look(), kCalibrationArrowX, kCalibrationExitRow); }));
    select();
    for (int i = 0; i < 3; ++i) {
        down();
    }
    ASSERT_TRUE(waitUntil(cab.game(), seconds(10), [&] { return arrowAt(cab.look(), kTopArrowX, kTopExitRow); }));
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
    ASSERT_TRUE(waitUntil(cab.game(), seconds(120), [&] { return arrowAt(cab.look(), kTopArrowX, kTopExitRow); }))
        << cab.game().log();
    cab.tapSeen(XK_F1, "TCL_EVENT_SELECT");
    EXPECT_EQ(cab.game().waitExit(seconds(60)), 0) << cab.game().log();
    EXPECT_TRUE(cab.marker()) << "no marker after the test mode";

    cab.removeMarker();
    ASSERT_TRUE(cab.start("-im")) << cab.game().log();
    bootsIntoTheWarning(cab);
}
