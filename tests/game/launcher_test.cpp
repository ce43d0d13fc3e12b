// The launcher that stands for the boot loader, with a stand-in game: each
// run logs its arguments and ends as the case says (its exit code, and
// whether it left the test-mode marker).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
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
