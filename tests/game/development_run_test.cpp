// The program itself, as `make run` starts it: the demo data tree, the game
// on an X server of its own, a look at its window, keys sent to it, then the
// test switch (F1), which ends the run. Every wait has a deadline.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/test_programs.h"
#include "support/test_support.h"

namespace {

using Clock = std::chrono::steady_clock;

// The game's process: started in the data folder, its output in a file.
class Game {
public:
    Game(const std::string& dir, const std::string& display, const char* option = nullptr) : m_log(dir + "/kelmor.log")
    {
        m_pid = fork();
        if (m_pid == 0) {
            const int fd = open(m_log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(fd, 1);
            dup2(fd, 2);
            if (chdir(dir.c_str()) != 0) {
                _exit(126);
            }
            setenv("KELMOR_ROOT", (dir + "/root").c_str(), 1);
            setenv("DISPLAY", display.c_str(), 1);
            execl(testsupport::gamePath(), testsupport::gamePath(), option, static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~Game()
    {
        if (running()) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    bool running()
    {
        if (m_pid <= 0 || m_done) {
            return false;
        }
        if (waitpid(m_pid, &m_status, WNOHANG) == m_pid) {
            m_done = true;
        }
        return !m_done;
    }
    // The exit status once it ended within the deadline, or -1.
    int waitExit(std::chrono::seconds limit)
    {
        const auto end = Clock::now() + limit;
        while (running() && Clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (running() || !WIFEXITED(m_status)) {
            return -1;
        }
        return WEXITSTATUS(m_status);
    }
    std::string log() const
    {
        std::ifstream in(m_log);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

private:
    std::string m_log;
    pid_t m_pid = -1;
    int m_status = 0;
    bool m_done = false;
};

// A private X server, so the game's window is the only one on it.
class PrivateServer {
public:
    PrivateServer()
    {
        for (int num = 700 + getpid() % 200; num < 1000; ++num) {
            if (access(("/tmp/.X" + std::to_string(num) + "-lock").c_str(), F_OK) == 0) {
                continue;
            }
            m_name = ":" + std::to_string(num);
            m_pid = fork();
            if (m_pid == 0) {
                const int null = open("/dev/null", O_WRONLY);
                dup2(null, 1);
                dup2(null, 2);
                execlp("Xvfb", "Xvfb", m_name.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                       static_cast<char*>(nullptr));
                _exit(127);
            }
            const auto end = Clock::now() + std::chrono::seconds(20);
            while (Clock::now() < end && m_display == nullptr) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                m_display = XOpenDisplay(m_name.c_str());
            }
            return;
        }
    }
    ~PrivateServer()
    {
        if (m_display != nullptr) {
            XCloseDisplay(m_display);
        }
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    Display* display() const { return m_display; }
    const std::string& name() const { return m_name; }

    // The first mapped top-level window, or 0.
    Window gameWindow() const
    {
        Window root_ret = 0, parent = 0, *children = nullptr;
        unsigned int n = 0;
        Window found = 0;
        if (XQueryTree(m_display, DefaultRootWindow(m_display), &root_ret, &parent, &children, &n) != 0) {
            for (unsigned int i = 0; i < n && found == 0; ++i) {
                XWindowAttributes a;
                if (XGetWindowAttributes(m_display, children[i], &a) != 0 && a.map_state == IsViewable) {
                    found = children[i];
                }
            }
            XFree(children);
        }
        return found;
    }

private:
    std::string m_name;
    pid_t m_pid = -1;
    Display* m_display = nullptr;
};

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> rgb;
};

Picture grab(Display* dpy, Window w)
{
    Picture p;
    XWindowAttributes a;
    if (XGetWindowAttributes(dpy, w, &a) == 0) {
        return p;
    }
    XImage* img = XGetImage(dpy, w, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
    if (img == nullptr) {
        return p;
    }
    p.width = a.width;
    p.height = a.height;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            p.rgb.push_back(uint32_t(XGetPixel(img, x, y)) & 0xFFFFFFu);
        }
    }
    XDestroyImage(img);
    return p;
}

// The share of pixels that are not the picture's most common colour.
double varied(const Picture& p)
{
    std::map<uint32_t, size_t> count;
    size_t most = 0;
    for (uint32_t c : p.rgb) {
        most = std::max(most, ++count[c]);
    }
    return p.rgb.empty() ? 0.0 : 1.0 - double(most) / double(p.rgb.size());
}

double changed(const Picture& a, const Picture& b)
{
    if (a.rgb.size() != b.rgb.size() || a.rgb.empty()) {
        return 0.0;
    }
    size_t n = 0;
    for (size_t i = 0; i < a.rgb.size(); ++i) {
        n += a.rgb[i] != b.rgb[i];
    }
    return double(n) / double(a.rgb.size());
}

void sendKey(Display* dpy, Window w, KeySym sym, bool press)
{
    XKeyEvent e{};
    e.type = press ? KeyPress : KeyRelease;
    e.display = dpy;
    e.window = w;
    e.root = DefaultRootWindow(dpy);
    e.same_screen = True;
    e.keycode = XKeysymToKeycode(dpy, sym);
    XSendEvent(dpy, w, True, press ? KeyPressMask : KeyReleaseMask, reinterpret_cast<XEvent*>(&e));
    XFlush(dpy);
}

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

// The cabinet as the launcher leaves a new path root: a backup image with a
// calibration the boot trusts, a common service switch and a one-cabinet
// loopback link list.
void prepareCabinet(const std::string& hdir)
{
    const std::string standin = hdir + "/root/var/lib/kelmor/standin";
    std::filesystem::create_directories(standin);
    std::filesystem::create_directories(hdir + "/root/etc/kelmor");
    const std::string tool = testsupport::backupToolPath();
    ASSERT_EQ(std::system((tool + " write " + standin +
                           "/sram.bin center=0x8000 accel=0x0200:0xFD00 brake=0x0200:0xFD00").c_str()),
              0);
    ASSERT_EQ(std::system((tool + " credit " + standin + "/eeprom.bin service=0").c_str()), 0);
    std::ofstream(hdir + "/root/etc/kelmor/link_ip_list") << "127.0.0.1\n127.0.0.2\n127.0.0.3\n127.0.0.4\n";
}

}  // namespace

TEST(Game, DevelopmentRunOpensOnTheTitleAndACoinAndStartLeadThroughTheMenusToTheRace)
{
    testsupport::TempDir dir;
    std::string error;
    ASSERT_TRUE(testsupport::copyDemoTree(dir.path(), &error)) << error;
    prepareCabinet(dir.path());
    PrivateServer server;
    ASSERT_NE(server.display(), nullptr) << "no private X server";

    // Without the start-up test drive: the boot, then the attract loop.
    Game game(dir.path(), server.name(), "-im");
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
            title = grab(server.display(), w);
            if (varied(title) > 0.001) {
                break;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    ASSERT_TRUE(game.running()) << "the game ended early:\n" << game.log();
    ASSERT_NE(w, 0u) << "no game window\n" << game.log();
    EXPECT_EQ(title.width, 1280);
    EXPECT_EQ(title.height, 768);
    EXPECT_GT(varied(title), 0.001) << "the window shows one colour";

    // A coin, START, then the accelerator now and then decides each menu.
    // Under load one frame can outlast any fixed tap, so a key is held until
    // the simulated board reports the change, and released the same way.
    auto keyLines = [&] {
        const std::string log = game.log();
        size_t n = 0;
        for (size_t at = log.find("sim I/O board: keys"); at != std::string::npos;
             at = log.find("sim I/O board: keys", at + 1)) {
            ++n;
        }
        return n;
    };
    auto waitKeyLine = [&](size_t hafter) {
        const auto until = Clock::now() + std::chrono::seconds(30);
        while (Clock::now() < until && game.running() && keyLines() <= hafter) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    };
    auto tap = [&](KeySym k) {
        const size_t before = keyLines();
        sendKey(server.display(), w, k, true);
        waitKeyLine(before);
        const size_t held = keyLines();
        sendKey(server.display(), w, k, false);
        waitKeyLine(held);
    };
    // A press the game has read, then a look once the picture has followed.
    auto tapAndLook = [&](KeySym k, Picture* hout) {
        tap(k);
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        *hout = grab(server.display(), w);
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
        first = grab(server.display(), w);
        std::this_thread::sleep_for(std::chrono::seconds(1));
        second = grab(server.display(), w);
        if (varied(first) > 0.001 && changed(first, second) > 0.0) {
            break;
        }
    }
    ASSERT_TRUE(game.running()) << "the game ended early:\n" << game.log();
    EXPECT_GT(changed(first, second), 0.0) << "the picture did not move in a second";

    // The view button (Z) toggles the chase view and the bonnet view once the
    // countdown is over; presses before that are ignored, so it is pressed
    // until the bonnet shows, then once more for the chase view again.
    const auto view_end = Clock::now() + std::chrono::seconds(180);
    Picture bonnet;
    while (Clock::now() < view_end && game.running() && !bonnetView(bonnet)) {
        tapAndLook(XK_z, &bonnet);
    }
    ASSERT_TRUE(bonnetView(bonnet)) << "Z never showed the bonnet view\n" << game.log();
    Picture chase;
    for (int i = 0; i < 5 && game.running() && !chaseView(chase); ++i) {
        // A press lands once the bonnet is up; later ones look again.
        if (i == 0) {
            tapAndLook(XK_z, &chase);
        } else {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            chase = grab(server.display(), w);
        }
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
}

TEST(Game, TestModeRunShowsItsMenuAndTestOnExitEndsIt)
{
    testsupport::TempDir dir;
    std::string error;
    ASSERT_TRUE(testsupport::copyDemoTree(dir.path(), &error)) << error;
    PrivateServer server;
    ASSERT_NE(server.display(), nullptr) << "no private X server";

    Game game(dir.path(), server.name(), "-t");
    Window w = 0;
    Picture menu;
    const auto end = Clock::now() + std::chrono::seconds(120);
    while (Clock::now() < end && game.running()) {
        if (w == 0) {
            w = server.gameWindow();
        }
        if (w != 0 && game.log().find("kelmor: test mode") != std::string::npos) {
            menu = grab(server.display(), w);
            if (varied(menu) > 0.001) {
                break;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    ASSERT_TRUE(game.running()) << "the game ended early:\n" << game.log();
    ASSERT_NE(w, 0u) << "no game window\n" << game.log();
    EXPECT_GT(varied(menu), 0.001) << "no menu text on the screen";

    // The cursor starts on EXIT: TEST chooses it and the run ends.
    sendKey(server.display(), w, XK_F1, true);
    const int status = game.waitExit(std::chrono::seconds(60));
    if (game.running()) {
        sendKey(server.display(), w, XK_F1, false);
    }
    EXPECT_EQ(status, 0) << game.log();
    EXPECT_NE(game.log().find("TCL_EVENT_SELECT"), std::string::npos) << game.log();
}
