// The launcher that stands for the boot loader, with a stand-in game: each
// run logs its arguments and ends as the case says (its exit code, and
// whether it left the test-mode marker).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/test_support.h"

namespace {

struct LauncherEnd {
    int code;
    bool marker;
};

std::string runLauncher(const std::string& hdir, const std::vector<LauncherEnd>& hends, const std::string& hargs,
                        int* hstatus)
{
    // Run n ends as entry n of the list; past the list, code 1.
    std::ofstream ends(hdir + "/ends");
    for (const LauncherEnd& e : hends) {
        ends << e.code << " " << (e.marker ? 1 : 0) << "\n";
    }
    ends.close();
    const std::string game = hdir + "/game";
    std::ofstream(game) << "#!/bin/sh\n"
                           "echo \"run $*\" >> \"" << hdir << "/log\"\n"
                           "n=$(wc -l < \"" << hdir << "/log\")\n"
                           "line=$(sed -n \"${n}p\" \"" << hdir << "/ends\")\n"
                           "[ -z \"$line\" ] && exit 1\n"
                           "set -- $line\n"
                           "if [ \"$2\" = 1 ]; then mkdir -p \"$KELMOR_ROOT/tmp/orvaboot\"; : > \"$KELMOR_ROOT/tmp/orvaboot/test\"; fi\n"
                           "exit $1\n";
    chmod(game.c_str(), 0755);
    const std::string tool = hdir + "/tool";
    std::ofstream(tool) << "#!/bin/sh\necho \"tool $*\" >> \"" << hdir << "/tools\"\n";
    chmod(tool.c_str(), 0755);
    const std::string cmd = "cd '" + hdir + "' && KELMOR_ROOT='" + hdir + "/root' '" + testsupport::sourceDir() +
                            "/scripts/kelmor-cabinet' ./game ./tool " + hargs;
    const int rc = std::system(cmd.c_str());
    *hstatus = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    std::ifstream in(hdir + "/log");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

TEST(Launcher, RunsTheTestModeAfterEachMarkedEndAndStopsOnCodeOneOrAnUnmarkedEnd)
{
    struct Case {
        const char* name;
        const char* args;
        std::vector<LauncherEnd> ends;
        const char* runs;
        int status;
    };
    const Case cases[] = {
        {"start-up failed", "-im", {{1, false}}, "run -im\n", 1},
        {"Escape in a development run", "", {{0, false}}, "run \n", 0},
        {"test switch, test mode, game, start-up failed",
         "-im",
         {{0, true}, {0, true}, {1, false}},
         "run -im\nrun -t\nrun -im\n",
         1},
        {"started in the test mode", "-t", {{0, true}, {0, false}}, "run -t\nrun \n", 0},
        {"the test mode fails", "", {{0, true}, {1, false}}, "run \nrun -t\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        int status = -1;
        EXPECT_EQ(runLauncher(dir.path(), c.ends, c.args, &status), c.runs);
        EXPECT_EQ(status, c.status);
        EXPECT_FALSE(std::filesystem::exists(dir.path() + "/root/tmp/orvaboot/test") && status != 0)
            << "a marker left behind";
    }
}

TEST(Launcher, ANewRootGetsACalibratedBackupImageCreditSettingsALinkListAndTheGhostFolder)
{
    testsupport::TempDir dir;
    int status = -1;
    runLauncher(dir.path(), {{0, false}}, "", &status);
    std::ifstream tools(dir.path() + "/tools");
    std::stringstream s;
    s << tools.rdbuf();
    const std::string root = dir.path() + "/root";
    EXPECT_EQ(s.str(), "tool write " + root + "/var/lib/kelmor/standin/sram.bin center=0x8000 accel=0x1000:0xEF00 "
                       "brake=0x1000:0xEF00\ntool credit " + root + "/var/lib/kelmor/standin/eeprom.bin service=0\n");
    std::ifstream list(root + "/etc/kelmor/link_ip_list");
    std::string first;
    list >> first;
    EXPECT_EQ(first, "127.0.0.1");
    // Without it the first time attack's ghost is never written.
    EXPECT_TRUE(std::filesystem::is_directory(root + "/home/disk9/ghost"));
}

namespace {

// The linked-cabinets launcher under /bin/sh with a stand-in game that only
// waits (it leaves its pid in its root) and a stand-in backup tool.
class LinkLauncherRun {
public:
    // hroots: the roots folder as given to the launcher, relative to hdir
    // (empty: hdir/roots, given whole); hignore_term: the games ignore TERM,
    // as a hung game would.
    LinkLauncherRun(const std::string& hdir, int hcabinets, const std::string& hroots = "", bool hignore_term = false)
        : m_dir(hdir), m_cabinets(hcabinets), m_roots(hdir + "/" + (hroots.empty() ? "roots" : hroots))
    {
        const std::string roots = hroots.empty() ? m_roots : hroots;
        // The data folder: a configuration with the cabinet's screen.
        std::filesystem::create_directories(hdir + "/data-kelmor/config");
        std::ofstream(hdir + "/data-kelmor/config/kernel.nut") << "SCREEN_XSIZE <- 1280\nSCREEN_YSIZE <- 768\n"
                                                                  "MAIN_SCREEN_XSIZE <- 960\nMAIN_SCREEN_YSIZE <- 576\n"
                                                                  "FONT_XSIZE <- 16\n";
        std::filesystem::create_directories(hdir + "/data-global");
        // The game notes where it runs: its window's place and its screen.
        std::ofstream(hdir + "/game") << "#!/bin/sh\n"
                                         "{ echo \"$KELMOR_WINDOW_POSITION\"; tr '\\n' ' ' < data-kelmor/config/kernel.nut;"
                                         " [ -d data-global ] && echo data; } > \"$KELMOR_ROOT/game.seen\"\n"
                                         "echo $PPID > \"$KELMOR_ROOT/cabinet.pid\"\n"
                                      << (hignore_term ? "trap '' TERM\n" : "")
                                      << "echo $$ > \"$KELMOR_ROOT/game.pid\"\nexec sleep 600\n";
        chmod((hdir + "/game").c_str(), 0755);
        // The backup tool notes what it writes, and writes it.
        std::ofstream(hdir + "/tool") << "#!/bin/sh\necho \"$*\" >> \"" << hdir << "/tool.log\"\n: > \"$2\"\n";
        chmod((hdir + "/tool").c_str(), 0755);
        const std::string script = std::string(testsupport::sourceDir()) + "/scripts/kelmor-link";
        const std::string n = std::to_string(hcabinets);
        m_pid = fork();
        if (m_pid == 0) {
            // As from a terminal: INT and TERM reach the launcher's traps
            // (a shell cannot trap what it was started ignoring).
            sigset_t none;
            sigemptyset(&none);
            sigprocmask(SIG_SETMASK, &none, nullptr);
            signal(SIGINT, SIG_DFL);
            signal(SIGTERM, SIG_DFL);
            // In a process group of its own, as a terminal's foreground job.
            setpgid(0, 0);
            if (chdir(hdir.c_str()) != 0 || setenv("KELMOR_LINK_ROOTS", roots.c_str(), 1) != 0) {
                _exit(126);
            }
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            execl("/bin/sh", "sh", script.c_str(), n.c_str(), "./game", "./tool", static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~LinkLauncherRun()
    {
        // Whatever a failed case left behind.
        for (pid_t g : m_games) {
            kill(g, SIGKILL);
        }
        for (pid_t c : m_launchers) {
            kill(c, SIGKILL);
        }
        if (m_pid > 0 && !m_ended) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    // The games' pids once every cabinet's game runs; false when they do not
    // all start (a generous bound against a hang, not a timing).
    bool WaitForGames()
    {
        for (int tries = 0; tries < 6000; ++tries) {
            m_games.clear();
            m_launchers.clear();
            for (int i = 0; i < m_cabinets; ++i) {
                std::ifstream in(CabinetRoot(i) + "/game.pid");
                std::ifstream launcher(CabinetRoot(i) + "/cabinet.pid");
                pid_t p = 0;
                pid_t l = 0;
                if (in >> p && p > 0 && launcher >> l && l > 0) {
                    m_games.push_back(p);
                    m_launchers.push_back(l);
                }
            }
            if (int(m_games.size()) == m_cabinets) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    // The launcher's exit code, -1 when it did not exit normally.
    int Wait()
    {
        int status = 0;
        while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
        m_ended = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    pid_t Launcher() const { return m_pid; }
    // What cabinet hcabinet's game noted.
    std::string Seen(int hcabinet) const
    {
        std::ifstream in(CabinetRoot(hcabinet) + "/game.seen");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    const std::vector<pid_t>& Games() const { return m_games; }
    // The cabinets' launcher shells (each game's parent).
    const std::vector<pid_t>& Launchers() const { return m_launchers; }
    std::string CabinetRoot(int hcabinet) const
    {
        return m_roots + "/" + std::to_string(m_cabinets) + "-cabinets/cab" + std::to_string(hcabinet);
    }
    // Every game and every cabinet's launcher has ended.
    ::testing::AssertionResult AllEnded() const
    {
        for (size_t i = 0; i < m_games.size(); ++i) {
            if (Running(m_games[i])) {
                return ::testing::AssertionFailure() << "cabinet " << i << "'s game still runs";
            }
            if (Running(m_launchers[i])) {
                return ::testing::AssertionFailure() << "cabinet " << i << "'s launcher still runs";
            }
        }
        return ::testing::AssertionSuccess();
    }

    // Gone, or a zombie nobody reaped yet.
    static bool Running(pid_t hpid)
    {
        std::ifstream stat("/proc/" + std::to_string(hpid) + "/stat");
        std::string line;
        if (!std::getline(stat, line)) {
            return false;
        }
        const size_t close = line.rfind(')');
        return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
    }

private:
    std::string m_dir;
    int m_cabinets;
    std::string m_roots;
    pid_t m_pid = -1;
    bool m_ended = false;
    std::vector<pid_t> m_games;
    std::vector<pid_t> m_launchers;
};

}  // namespace

// TERM to the launcher, INT to its foreground group (a terminal's Ctrl-C), or
// the end of any one cabinet, stops every cabinet's game and launcher; the
// launcher ends with the signal's code or the ended cabinet's. A relative
// roots folder is the launcher's, not each cabinet's data folder.
TEST(LinkLauncher, StopsEveryCabinetOnTermOrIntOrWhenOneCabinetEnds)
{
    struct Case {
        const char* name;
        int cabinets;
        const char* roots;  // relative to the launcher's folder; empty: a whole path
        int signal;    // 0: TERM to one cabinet's game
        bool group;    // to the launcher's process group, else to its pid
        int cabinet;   // whose game ends
        int status;
    };
    const Case cases[] = {
        {"TERM to the launcher", 2, "", SIGTERM, false, -1, 128 + SIGTERM},
        {"Ctrl-C", 4, "", SIGINT, true, -1, 128 + SIGINT},
        {"the last cabinet ends", 3, "rel", 0, false, 2, 128 + SIGTERM},
        {"the first cabinet ends", 2, "", 0, false, 0, 128 + SIGTERM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        LinkLauncherRun run(dir.path(), c.cabinets, c.roots);
        ASSERT_GT(run.Launcher(), 0);
        ASSERT_TRUE(run.WaitForGames()) << "every cabinet's game starts";
        // Each window half the screen, in its own quarter of a 1360 x 768 desktop.
        const char* const places[4] = {"0,0", "680,0", "0,384", "680,384"};
        std::string images;
        for (int i = 0; i < c.cabinets; ++i) {
            EXPECT_EQ(run.Seen(i), std::string(places[i]) +
                                       "\nSCREEN_XSIZE <- 640 SCREEN_YSIZE <- 384 MAIN_SCREEN_XSIZE <- 480 "
                                       "MAIN_SCREEN_YSIZE <- 288 FONT_XSIZE <- 16 data\n")
                << "cabinet " << i;
            const std::string n = std::to_string(i);
            images += "write " + run.CabinetRoot(i) + "/var/lib/kelmor/standin/sram.bin center=0x8000 "
                      "accel=0x1000:0xEF00 brake=0x1000:0xEF00 link=" + n + " machines=" +
                      std::to_string(c.cabinets) + " color=" + n + "\ncredit " + run.CabinetRoot(i) +
                      "/var/lib/kelmor/standin/eeprom.bin service=0\n";
        }
        // One backup image a cabinet, with its link: none written again by
        // the cabinet's own launcher.
        std::ifstream tools(dir.path() + "/tool.log");
        std::stringstream written;
        written << tools.rdbuf();
        EXPECT_EQ(written.str(), images);
        if (c.signal == 0) {
            kill(run.Games()[size_t(c.cabinet)], SIGTERM);
        } else {
            kill(c.group ? -run.Launcher() : run.Launcher(), c.signal);
        }
        EXPECT_EQ(run.Wait(), c.status);
        EXPECT_TRUE(run.AllEnded());
    }
}

// Games that ignore TERM are killed after the grace; Ctrl-C pressed again
// while the launcher waits kills them at once instead of starting the grace
// anew.
TEST(LinkLauncher, KillsGamesThatIgnoreTermAndASecondCtrlCKillsAtOnce)
{
    const int grace_s = 10;
    for (int presses : {1, 3}) {
        SCOPED_TRACE(std::to_string(presses) + " presses");
        testsupport::TempDir dir;
        LinkLauncherRun run(dir.path(), 2, "", true);
        ASSERT_GT(run.Launcher(), 0);
        ASSERT_TRUE(run.WaitForGames()) << "every cabinet's game starts";
        kill(-run.Launcher(), SIGINT);
        auto last = std::chrono::steady_clock::now();
        for (int i = 1; i < presses; ++i) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            kill(-run.Launcher(), SIGINT);
            last = std::chrono::steady_clock::now();
        }
        EXPECT_EQ(run.Wait(), 128 + SIGINT);
        const auto after_last = std::chrono::steady_clock::now() - last;
        EXPECT_TRUE(run.AllEnded());
        if (presses > 1) {
            // Well inside the grace the first press started.
            EXPECT_LT(after_last, std::chrono::seconds(grace_s / 2));
        }
    }
}
