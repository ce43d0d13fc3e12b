// The program itself, as `make run` starts it: the demo data tree, the game
// on an X server of its own, a look at its window, keys sent to it, then the
// test switch (F1), which ends the run. Every wait has a deadline.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>

#include "game/game_process.h"
#include "support/test_support.h"

namespace {

using namespace gametest;

// Probe pixels across the lower part of the race picture, clear of the HUD:
// in the bonnet view the bonnet covers them all in one flat colour; in the
// chase view they show the road, a fogged checker of several shades.
const int kProbeY = 590;
const int kProbeX[] = {330, 380, 420, 470, 520, 820, 900, 960, 1100, 1200};

size_t probeColours(const Picture& p)
{
    std::map<uint32_t, int> seen;
    if (p.width < 1280 || p.height < 768) {
        return 0;
    }
    for (int x : kProbeX) {
        seen[p.rgb[size_t(kProbeY) * size_t(p.width) + size_t(x)]]++;
    }
    return seen.size();
}

bool bonnetView(const Picture& p) { return probeColours(p) == 1; }
bool chaseView(const Picture& p) { return probeColours(p) >= 2; }

}  // namespace

TEST(Game, DevelopmentRunOpensOnTheTitleAndACoinAndStartLeadThroughTheMenusToTheRace)
{
    testsupport::TempDir dir;
    std::string error;
    ASSERT_TRUE(testsupport::copyDemoTree(dir.path(), &error)) << error;
    // No link list: a single cabinet plays without one.
    prepareCabinet(dir.path(), "");
    PrivateServer server;
    ASSERT_NE(server.display(), nullptr) << "no private X server";

    // Without the start-up test drive: the boot, then the attract loop.
    // Only the frames looked at are drawn whole.
    Game game(dir.path(), server.name(), "-im", "kelmor.log", Frames::WhenLooked);
    // The title is on screen once the logo has ended and the window shows
    // more than one colour.
    Window w = 0;
    Picture title;
    auto end = Clock::now() + std::chrono::seconds(400);
    while (Clock::now() < end && game.running()) {
        if (w == 0) {
            w = server.gameWindow();
        }
        if (w != 0 && game.log().find("logo: ended with sequence id") != std::string::npos) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    if (w != 0) {
        Look whole(game);
        waitUntil(game, std::chrono::seconds(60), [&] { return varied(title = look(game, server.display(), w)) > 0.001; });
    }
    ASSERT_TRUE(game.running()) << "the game ended early:\n" << game.log();
    ASSERT_NE(w, 0u) << "no game window\n" << game.log();
    EXPECT_EQ(title.width, 1280);
    EXPECT_EQ(title.height, 768);
    EXPECT_GT(varied(title), 0.001) << "the window shows one colour";

    // A coin, START, then the accelerator now and then decides each menu.
    auto tap = [&](KeySym k) { gametest::tap(game, server.display(), w, k); };
    // A press the game has read, then a look once the picture has followed.
    auto tapAndLook = [&](KeySym k, Picture* hout) {
        tap(k);
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        *hout = look(game, server.display(), w);
    };
    tap(XK_F2);
    tap(XK_space);
    end = Clock::now() + std::chrono::seconds(300);
    while (Clock::now() < end && game.running() && game.log().find("menu: ended with sequence id") == std::string::npos) {
        tap(XK_Up);
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
    }
    ASSERT_NE(game.log().find("title: ended with sequence id 37"), std::string::npos) << game.log();
    ASSERT_NE(game.log().find("menu: ended with sequence id"), std::string::npos) << game.log();

    // The tips screen loads the race and waits for START; the loading
    // screen follows.
    end = Clock::now() + std::chrono::seconds(300);
    while (Clock::now() < end && game.running() && game.log().find("tips: ended with sequence id") == std::string::npos) {
        tap(XK_space);
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
    }
    while (Clock::now() < end && game.running() && game.log().find("loading: ended with sequence id") == std::string::npos) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    ASSERT_NE(game.log().find("loading: ended with sequence id"), std::string::npos) << game.log();

    // The race runs: its picture moves from one look to the next.
    Picture first, second;
    end = Clock::now() + std::chrono::seconds(120);
    while (Clock::now() < end && game.running()) {
        Look whole(game);
        first = look(game, server.display(), w);
        std::this_thread::sleep_for(std::chrono::seconds(1));
        second = look(game, server.display(), w);
        if (varied(first) > 0.001 && changed(first, second) > 0.0) {
            break;
        }
    }
    ASSERT_TRUE(game.running()) << "the game ended early:\n" << game.log();
    EXPECT_GT(changed(first, second), 0.0) << "the picture did not move in a second";

    // The view button (Z) toggles the chase view and the bonnet view once the
    // countdown is over; presses before that are ignored, so it is pressed
    // until the bonnet shows, then until the chase view is back.
    const auto view_end = Clock::now() + std::chrono::seconds(180);
    Picture bonnet;
    while (Clock::now() < view_end && game.running() && !bonnetView(bonnet)) {
        tapAndLook(XK_z, &bonnet);
    }
    ASSERT_TRUE(bonnetView(bonnet)) << "Z never showed the bonnet view\n" << game.log();
    // Each press toggles, and under load a frame can outlast a tap, so a
    // press may go unread: pressed again until the chase view is back.
    Picture chase;
    while (Clock::now() < view_end && game.running() && !chaseView(chase)) {
        tapAndLook(XK_z, &chase);
    }
    EXPECT_TRUE(chaseView(chase)) << "a second Z did not bring the chase view back";

    // Held until the game ends: under load one frame can outlast a short
    // tap, and the switch is read as a state, not as an event.
    sendKey(server.display(), w, XK_F1, true);
    const int status = game.waitExit(std::chrono::seconds(60));
    if (game.running()) {
        sendKey(server.display(), w, XK_F1, false);  // its window is gone otherwise
    }
    EXPECT_EQ(status, 0) << game.log();
    EXPECT_TRUE(std::filesystem::exists(dir.path() + "/root/tmp/orvaboot/test"))
        << "no test-mode marker for the boot loader";
    EXPECT_NE(game.log().find("race: ended with sequence id"), std::string::npos) << game.log();
    EXPECT_FALSE(linkErrorShown(game.log())) << game.log();
    EXPECT_EQ(game.logCount("a single cabinet plays without it"), 1u) << game.log();
}

TEST(Game, TestModeRunShowsItsMenuAndTestOnExitEndsIt)
{
    testsupport::TempDir dir;
    std::string error;
    ASSERT_TRUE(testsupport::copyDemoTree(dir.path(), &error)) << error;
    PrivateServer server;
    ASSERT_NE(server.display(), nullptr) << "no private X server";

    Game game(dir.path(), server.name(), "-t", "kelmor.log", Frames::WhenLooked);
    // The shipped test-mode screen: 53 x 24 cells of 12 x 20 pixels. The
    // title "GAME TEST MENU" is centred on row 2 (columns 19 to 32) and alone
    // there; "INPUT TEST" starts row 4 after the cursor's two cells (column 13).
    Window w = 0;
    Picture menu;
    auto lit = [&](int x0, int x1, int row) {
        int n = 0;
        for (int y = row * 20; y < row * 20 + 20; ++y) {
            for (int x = x0; x < x1; ++x) {
                n += ((menu.at(x, y) >> 8) & 0xFF) > 0x80;
            }
        }
        return n;
    };
    const auto end = Clock::now() + std::chrono::seconds(120);
    // Start-up's own frames come first, not looked at.
    std::optional<Look> whole;
    while (Clock::now() < end && game.running()) {
        if (w == 0) {
            w = server.gameWindow();
        }
        if (w != 0 && game.log().find("kelmor: test mode") != std::string::npos) {
            if (!whole) {
                whole.emplace(game);
            }
            menu = look(game, server.display(), w);
            if (lit(19 * 12, 33 * 12, 2) > 50) {
                break;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    ASSERT_TRUE(game.running()) << "the game ended early:\n" << game.log();
    ASSERT_NE(w, 0u) << "no game window\n" << game.log();
    EXPECT_EQ(menu.width, 640);
    EXPECT_EQ(menu.height, 480);
    EXPECT_GT(lit(19 * 12, 33 * 12, 2), 50) << "no title where the pages centre it";
    EXPECT_EQ(lit(0, 19 * 12, 2) + lit(33 * 12, 640, 2), 0) << "text beside the title";
    EXPECT_GT(lit(13 * 12, 23 * 12, 4), 50) << "no first line";
    EXPECT_EQ(lit(0, 11 * 12, 4), 0) << "text left of the menu's column";

    // The cursor starts on EXIT: TEST chooses it and the run ends.
    sendKey(server.display(), w, XK_F1, true);
    const int status = game.waitExit(std::chrono::seconds(60));
    if (game.running()) {
        sendKey(server.display(), w, XK_F1, false);
    }
    EXPECT_EQ(status, 0) << game.log();
    EXPECT_NE(game.log().find("TCL_EVENT_SELECT"), std::string::npos) << game.log();
}
