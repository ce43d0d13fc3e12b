#pragma once

// The game program as `make run` starts it, for tests that drive it from
// outside: the process in its data folder with its output in a file, a
// private X server for its window, a look at the window and keys sent to it.
// Every wait has a deadline.
// GoogleTest before the X headers, which define None and Bool.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/picture.h"
#include "support/test_programs.h"

namespace gametest {

using Clock = std::chrono::steady_clock;

// In a child: it goes with the test, also when a time limit kills the test.
inline void endWithParent(pid_t hparent)
{
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != hparent) {
        _exit(125);
    }
}

// In a child about to start the game: its output into hlog, the data
// folder hdir as its working folder and its path root inside it.
inline void enterDataFolder(const std::string& hdir, const std::string& hlog)
{
    const int fd = open(hlog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, 1);
    dup2(fd, 2);
    if (chdir(hdir.c_str()) != 0) {
        _exit(126);
    }
    setenv("KELMOR_ROOT", (hdir + "/root").c_str(), 1);
}

// A small window and small render targets in the data folder hdir's copy of
// the configuration: the software renderer draws several times faster.
inline void useSmallScreen(const std::string& hdir)
{
    const std::string conf = hdir + "/data-kelmor/config/kernel.nut";
    std::ifstream in(conf);
    std::string text, line;
    while (std::getline(in, line)) {
        for (const char* key : {"SCREEN_XSIZE", "SCREEN_YSIZE", "MAIN_SCREEN_XSIZE", "MAIN_SCREEN_YSIZE"}) {
            if (line.rfind(std::string(key) + " <- ", 0) == 0) {
                const bool main = line[0] == 'M';
                const bool x = line.find("XSIZE") != std::string::npos;
                line = std::string(key) + " <- " + (x ? (main ? "240" : "320") : (main ? "144" : "192"));
            }
        }
        text += line + "\n";
    }
    in.close();
    std::ofstream(conf) << text;
}

// The data folder hdir's copy of the attract loop's replay demos cut to
// their first hframes records: a case that only waits through them does not
// watch each one for its full half minute.
inline bool shortenReplayDemos(const std::string& hdir, int hframes)
{
    for (int n = 1; n <= 4; ++n) {
        const std::string path = hdir + "/data-kelmor/howto_demo/replay_demo" + std::to_string(n) + ".log";
        std::ifstream in(path, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The header (record count at byte 8, file size at byte 4), the
        // records, then one empty record.
        const size_t size = 76 + 44 * size_t(hframes);
        if (bytes.size() <= size) {
            return false;
        }
        bytes.resize(size);
        bytes.replace(size - 44, 44, std::string(44, '\0'));
        for (int i = 0; i < 4; ++i) {
            bytes[4 + size_t(i)] = char((size >> (8 * i)) & 0xFF);
            bytes[8 + size_t(i)] = char((unsigned(hframes) >> (8 * i)) & 0xFF);
        }
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }
    return true;
}

// How a game draws its frames: all of them whole, or into one pixel except
// while a test looks at its window (a Look). A case that only follows the
// flow then pays the software renderer almost nothing for its frames.
enum class Frames { Whole, WhenLooked };

// The game's process: started in the data folder, its output in a file;
// henv holds further NAME=value settings of its environment.
class Game {
public:
    Game(const std::string& dir, const std::string& display, const char* option = nullptr,
         const std::string& hlog = "kelmor.log", Frames hframes = Frames::Whole,
         const std::vector<std::string>& henv = {})
        : m_log(dir + "/" + hlog), m_trigger(hframes == Frames::WhenLooked ? dir + "/whole-frames" : "")
    {
        if (!m_trigger.empty()) {
            std::filesystem::remove(m_trigger);
        }
        const pid_t parent = getpid();
        m_pid = fork();
        if (m_pid == 0) {
            endWithParent(parent);
            enterDataFolder(dir, m_log);
            setenv("DISPLAY", display.c_str(), 1);
            // The renderer on the game's own thread: no helper threads to wake
            // for frames that are mostly one pixel.
            setenv("LP_NUM_THREADS", "0", 0);
            if (!m_trigger.empty()) {
                setenv("KELMOR_TEST_WHOLE_FRAMES_WHILE", m_trigger.c_str(), 1);
            }
            for (const std::string& e : henv) {
                const size_t eq = e.find('=');
                setenv(e.substr(0, eq).c_str(), eq == std::string::npos ? "" : e.substr(eq + 1).c_str(), 1);
            }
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
        if (!m_trigger.empty()) {
            std::filesystem::remove(m_trigger);
        }
    }
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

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
    bool logHas(const std::string& htext) const { return log().find(htext) != std::string::npos; }
    size_t logCount(const std::string& htext) const
    {
        const std::string l = log();
        size_t n = 0;
        for (size_t at = l.find(htext); at != std::string::npos; at = l.find(htext, at + 1)) {
            ++n;
        }
        return n;
    }

    // Whole frames from now until as many endLook() calls: whether the
    // window shows one. While the trigger file exists, the game adds a byte
    // to it for each whole frame it begins; the frame in flight when it
    // appeared was drawn into one pixel, so two bytes mean a whole frame has
    // been shown, and a third that the X server has it.
    bool beginLook()
    {
        if (m_trigger.empty()) {
            return true;
        }
        if (m_looks++ == 0) {
            std::ofstream(m_trigger).close();
        }
        const auto end = Clock::now() + std::chrono::seconds(120);
        std::error_code ec;
        while (std::filesystem::file_size(m_trigger, ec) < 3 && Clock::now() < end && running()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return std::filesystem::file_size(m_trigger, ec) >= 3 && !ec;
    }
    void endLook()
    {
        if (!m_trigger.empty() && --m_looks == 0) {
            std::filesystem::remove(m_trigger);
        }
    }

private:
    std::string m_log;
    std::string m_trigger;
    pid_t m_pid = -1;
    int m_status = 0;
    bool m_done = false;
    int m_looks = 0;
};

// While it lives, the game draws whole frames; ready() once the window
// shows one (a game drawing whole frames anyway always is).
class Look {
public:
    explicit Look(Game& hgame) : m_game(hgame), m_ready(hgame.beginLook()) {}
    ~Look() { m_game.endLook(); }
    Look(const Look&) = delete;
    Look& operator=(const Look&) = delete;

    bool ready() const { return m_ready; }

private:
    Game& m_game;
    bool m_ready;
};

// A request to a window the game took with it when it ended: the test goes
// on to report the end with the game's log, where Xlib's own handler would
// end the test program without it.
inline int ignoreGoneWindow(Display*, XErrorEvent* herror)
{
    if (herror->error_code != BadWindow && herror->error_code != BadDrawable && herror->error_code != BadMatch) {
        std::fprintf(stderr, "X error %d on request %d\n", herror->error_code, herror->request_code);
    }
    return 0;
}

// A private X server, so the game's window is the only one on it.
class PrivateServer {
public:
    explicit PrivateServer(const char* hscreen = "1280x1024x24")
    {
        XSetErrorHandler(ignoreGoneWindow);
        for (int num = 700 + getpid() % 200; num < 1000; ++num) {
            if (access(("/tmp/.X" + std::to_string(num) + "-lock").c_str(), F_OK) == 0) {
                continue;
            }
            m_name = ":" + std::to_string(num);
            const pid_t parent = getpid();
            m_pid = fork();
            if (m_pid == 0) {
                endWithParent(parent);
                const int null = open("/dev/null", O_WRONLY);
                dup2(null, 1);
                dup2(null, 2);
                execlp("Xvfb", "Xvfb", m_name.c_str(), "-screen", "0", hscreen, "-nolisten", "tcp",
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
    PrivateServer(const PrivateServer&) = delete;
    PrivateServer& operator=(const PrivateServer&) = delete;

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
    std::vector<uint32_t> rgb;  // 0xRRGGBB, top row first

    uint32_t at(int hx, int hy) const
    {
        return hx >= 0 && hy >= 0 && hx < width && hy < height ? rgb[size_t(hy) * size_t(width) + size_t(hx)] : 0;
    }
    // Written as a PNG beside a failing test's log.
    void save(const std::string& hpath) const
    {
        testsupport::Picture p;
        p.w = width;
        p.h = height;
        for (uint32_t c : rgb) {
            p.rgb.push_back(uint8_t(c >> 16));
            p.rgb.push_back(uint8_t(c >> 8));
            p.rgb.push_back(uint8_t(c));
        }
        testsupport::writePng(hpath, p);
    }
};

inline Picture grab(Display* dpy, Window w)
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

// The window's picture from a whole frame: empty when the game shows none
// within the deadline.
inline Picture look(Game& hgame, Display* dpy, Window w)
{
    Look whole(hgame);
    return whole.ready() ? grab(dpy, w) : Picture{};
}

// The share of pixels that are not the picture's most common colour.
inline double varied(const Picture& p)
{
    std::map<uint32_t, size_t> count;
    size_t most = 0;
    for (uint32_t c : p.rgb) {
        most = std::max(most, ++count[c]);
    }
    return p.rgb.empty() ? 0.0 : 1.0 - double(most) / double(p.rgb.size());
}

inline double changed(const Picture& a, const Picture& b)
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

inline void sendKey(Display* dpy, Window w, KeySym sym, bool press)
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

// Presses or releases a key as the simulated I/O board reads it. Under load
// one frame can outlast any fixed tap, so the key is held until the board
// reports the change in the log.
inline void changeKey(Game& hgame, Display* dpy, Window w, KeySym sym, bool press)
{
    const size_t before = hgame.logCount("sim I/O board: keys");
    sendKey(dpy, w, sym, press);
    const auto until = Clock::now() + std::chrono::seconds(30);
    while (Clock::now() < until && hgame.running() && hgame.logCount("sim I/O board: keys") <= before) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

inline void tap(Game& hgame, Display* dpy, Window w, KeySym sym)
{
    changeKey(hgame, dpy, w, sym, true);
    changeKey(hgame, dpy, w, sym, false);
}

// The keys of one game window.
class Pad {
public:
    Pad(Game& hgame, const PrivateServer& hserver, Window hw) : m_game(hgame), m_server(hserver), m_window(hw) {}

    void press(KeySym hkey) { changeKey(m_game, m_server.display(), m_window, hkey, true); }
    void release(KeySym hkey) { changeKey(m_game, m_server.display(), m_window, hkey, false); }
    void tap(KeySym hkey)
    {
        press(hkey);
        release(hkey);
    }

private:
    Game& m_game;
    const PrivateServer& m_server;
    Window m_window;
};

// Polls until hdone holds, the game ends or the deadline passes; whether
// hdone held.
template <typename F>
bool waitUntil(Game& hgame, std::chrono::seconds hlimit, F hdone)
{
    const auto end = Clock::now() + hlimit;
    while (Clock::now() < end && hgame.running()) {
        if (hdone()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return hdone();
}

// The cabinet as the launcher leaves a new path root: a backup image with a
// calibration the boot trusts (and hsettings, the backup tool's key=value
// words), a common service switch and the link's address list (none when
// hlink_list is empty).
inline void prepareCabinet(const std::string& hdir, const std::string& hlink_list, const std::string& hsettings = "")
{
    const std::string standin = hdir + "/root/var/lib/kelmor/standin";
    std::filesystem::create_directories(standin);
    std::filesystem::create_directories(hdir + "/root/etc/kelmor");
    const std::string tool = testsupport::backupToolPath();
    ASSERT_EQ(std::system((tool + " write " + standin +
                           "/sram.bin center=0x8000 accel=0x1000:0xEF00 brake=0x1000:0xEF00 " + hsettings).c_str()),
              0);
    ASSERT_EQ(std::system((tool + " credit " + standin + "/eeprom.bin service=0").c_str()), 0);
    if (!hlink_list.empty()) {
        std::ofstream(hdir + "/root/etc/kelmor/link_ip_list") << hlink_list;
    }
}

// A link error the error display made current ("Error 1301" to "1306").
inline bool linkErrorShown(const std::string& hlog)
{
    return hlog.find("error display: Error 130") != std::string::npos;
}

}  // namespace gametest
