// The attract loop left running: the game started as the launcher starts it,
// on a fresh path root, with its soak report on. What the first whole cycle
// leaves (GL objects, fibers, threads, open files, resident memory) is what
// every later cycle must leave. `make test` runs two short cycles on a small
// screen drawn into one pixel; `make soak` sets KELMOR_SOAK_MINUTES=30 and
// runs the cabinet's own screen, demos and frames.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "game/game_process.h"
#include "kelmor/car/car_drive_log.h"
#include "support/test_programs.h"
#include "support/test_support.h"

namespace {

using SoakClock = std::chrono::steady_clock;
using SoakFigures = std::map<std::string, long long>;

// Figures that must come back exactly: every object made in a cycle is gone
// by its end.
const char* const kExactFigures[] = {"textures", "buffers", "programs", "framebuffers", "fibers", "fds", "threads"};

// Resident memory may move a little without a leak: the allocator keeps
// freed pages and splits its free lists differently from cycle to cycle. 32 MiB is a few textures' worth; a leak of one stage load or
// one picture buffer a cycle passes it within a few cycles of a soak.
const long long kResidentToleranceKb = 32 * 1024;

// The cycle whose start is the resident-memory baseline: the end of the
// first. Under ThreadSanitizer the process keeps growing through the second
// cycle and levels off from the third on (at the starts of cycles 1 to 5:
// 633, 903, 944, 946 and 945 MB), which the AddressSanitizer build does
// not show: the tool's own bookkeeping warms up a cycle longer.
#if defined(__SANITIZE_THREAD__)
const size_t RESIDENT_BASELINE_LINE = 2;
#else
const size_t RESIDENT_BASELINE_LINE = 1;
#endif

// The replay demos of the short cycles `make test` runs, in frames.
const int32_t SHORT_DEMO_FRAMES = 600;

// The launcher and the game under it, in a process group of their own.
class SoakCabinet {
public:
    // hone_pixel: every frame after the first is drawn into one pixel (the
    // test build's game does so while KELMOR_TEST_WHOLE_FRAMES_WHILE names a
    // file that does not exist); no check here reads the window.
    SoakCabinet(const std::string& hdir, const std::string& hbackup_tool, const std::string& hlog, bool hone_pixel)
    {
        m_pid = fork();
        if (m_pid == 0) {
            setsid();
            gametest::enterDataFolder(hdir, hlog);
            // AddressSanitizer keeps up to 256 MiB of freed blocks by default,
            // which swings resident memory by some 100 MiB from cycle to
            // cycle; a small quarantine still catches a use after free.
            const char* asan = std::getenv("ASAN_OPTIONS");
            setenv("ASAN_OPTIONS",
                   ((asan != nullptr && *asan != '\0' ? std::string(asan) + ":" : "") + "quarantine_size_mb=8").c_str(), 1);
            setenv("KELMOR_SOAK_REPORT", "1", 1);
            // Two rasterizer threads keep the software renderer's share of a
            // shared machine moderate.
            setenv("LP_NUM_THREADS", "2", 0);
            if (hone_pixel) {
                setenv("KELMOR_TEST_WHOLE_FRAMES_WHILE", (hdir + "/never-made").c_str(), 1);
            }
            const std::string launcher = std::string(testsupport::sourceDir()) + "/scripts/kelmor-cabinet";
            execl("/bin/sh", "sh", launcher.c_str(), testsupport::gamePath(), hbackup_tool.c_str(), "-im",
                  static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~SoakCabinet()
    {
        if (m_pid <= 0) {
            return;
        }
        kill(-m_pid, SIGTERM);
        const auto end = SoakClock::now() + std::chrono::seconds(20);
        while (SoakClock::now() < end && waitpid(m_pid, nullptr, WNOHANG) == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        kill(-m_pid, SIGKILL);
        waitpid(m_pid, nullptr, WNOHANG);
    }
    bool running() { return m_pid > 0 && waitpid(m_pid, nullptr, WNOHANG) == 0; }

private:
    pid_t m_pid = -1;
};

std::string readFile(const std::string& hpath)
{
    std::ifstream in(hpath, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The figures of every soak line in the log, in order.
std::vector<SoakFigures> soakLines(const std::string& hlog)
{
    std::vector<SoakFigures> lines;
    std::istringstream in(hlog);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("soak: cycle ", 0) != 0) {
            continue;
        }
        std::istringstream words(line.substr(6));
        SoakFigures f;
        std::string key;
        long long value = 0;
        while (words >> key >> value) {
            f[key] = value;
        }
        lines.push_back(f);
    }
    return lines;
}

std::string describe(const SoakFigures& hf)
{
    std::string s;
    for (const auto& [key, value] : hf) {
        s += key + " " + std::to_string(value) + "  ";
    }
    return s;
}

// The cabinet's configuration with a smaller screen: the figures do not
// depend on it, and the software renderer's share of a test run shrinks.
void smallScreen(const std::string& hdir)
{
    const std::string path = hdir + "/data-kelmor/config/kernel.nut";
    std::string conf = readFile(path);
    const std::pair<const char*, const char*> sizes[] = {
        {"SCREEN_XSIZE", "640"}, {"SCREEN_YSIZE", "384"}, {"MAIN_SCREEN_XSIZE", "480"}, {"MAIN_SCREEN_YSIZE", "288"}};
    for (const auto& [key, value] : sizes) {
        conf = std::regex_replace(conf, std::regex(std::string("(^|\n)") + key + " <- [0-9]+"),
                                  std::string("$1") + key + " <- " + value);
    }
    std::ofstream(path) << conf;
}

// The copy's four replay demos cut to their first hframes records: a demo
// ends with its log, and what a cycle must leave does not depend on how far
// the truck drives. False, with herror, when a log is shorter or not one.
bool shortenReplayDemos(const std::string& hdir, int32_t hframes, std::string* herror)
{
    for (int n = 1; n <= 4; ++n) {
        const std::string path = hdir + "/data-kelmor/howto_demo/replay_demo" + std::to_string(n) + ".log";
        std::string bytes = readFile(path);
        int32_t frames = 0;
        if (bytes.size() >= size_t(clCarDriveLog::HEADER_SIZE)) {
            std::memcpy(&frames, bytes.data() + offsetof(stDriveLogData_, frame), sizeof frames);
        }
        const int32_t size = clCarDriveLog::EMPTY_SIZE + clCarDriveLog::RECORD_SIZE * hframes;
        if (frames < hframes || bytes.size() < size_t(size)) {
            *herror = path + ": not a replay log of " + std::to_string(hframes) + " frames or more";
            return false;
        }
        // The header's counts, the records kept, and the zero record that
        // ends a log.
        bytes.resize(size_t(size));
        std::fill(bytes.end() - clCarDriveLog::RECORD_SIZE, bytes.end(), '\0');
        std::memcpy(&bytes[offsetof(stDriveLogData_, size)], &size, sizeof size);
        std::memcpy(&bytes[offsetof(stDriveLogData_, frame)], &hframes, sizeof hframes);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }
    return true;
}

}  // namespace

TEST(Soak, EveryAttractCycleLeavesWhatTheFirstLeft)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "the game needs an X display (scripts/with-display)";
    const char* minutes_env = std::getenv("KELMOR_SOAK_MINUTES");
    const int minutes = minutes_env != nullptr ? std::atoi(minutes_env) : 0;
    testsupport::TempDir dir;
    std::string error;
    ASSERT_TRUE(testsupport::copyDemoTree(dir.path(), &error)) << error;
    const bool short_cycles = minutes <= 0;
    if (short_cycles) {
        smallScreen(dir.path());
        // Loaded, counted down, driven a few seconds and faded out.
        ASSERT_TRUE(shortenReplayDemos(dir.path(), SHORT_DEMO_FRAMES, &error)) << error;
    }
    const std::string log = dir / "kelmor.log";

    // Line 1 is written as the first cycle starts, line 2 as it ends: the
    // figures it left. Two cycles are the third line; a soak goes on to its
    // time.
    const auto start = SoakClock::now();
    const auto until = start + std::chrono::minutes(minutes);
    // Boot and one cycle under the sanitizers on a busy machine.
    const auto cycle_limit = std::chrono::minutes(20);
    SoakCabinet cabinet(dir.path(), testsupport::backupToolPath(), log, short_cycles);
    std::vector<SoakFigures> lines;
    auto line_due = SoakClock::now() + cycle_limit;
    const size_t lines_needed = RESIDENT_BASELINE_LINE + 2;
    while (cabinet.running() && SoakClock::now() < line_due &&
           (lines.size() < lines_needed || SoakClock::now() < until)) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const size_t seen = lines.size();
        lines = soakLines(readFile(log));
        if (lines.size() > seen) {
            line_due = SoakClock::now() + cycle_limit;
        }
    }
    const bool was_running = cabinet.running();
    const std::string text = readFile(log);
    const std::string tail = text.size() > 4000 ? text.substr(text.size() - 4000) : text;
    ASSERT_GE(lines.size(), lines_needed)
        << (was_running ? "the attract loop stopped cycling" : "the game ended") << "\n"
        << tail;

    // The shortened demos were read and raced, not refused.
    EXPECT_EQ(text.find("drive log:"), std::string::npos) << tail;

    const SoakFigures& first = lines[1];
    std::ostringstream table;
    for (size_t i = 0; i < lines.size(); ++i) {
        table << "cycle " << i + 1 << " start: " << describe(lines[i]) << "\n";
    }
    for (size_t i = 2; i < lines.size(); ++i) {
        const SoakFigures& now = lines[i];
        for (const char* key : kExactFigures) {
            ASSERT_EQ(first.count(key), 1u) << key << " missing from the soak line\n" << table.str();
            EXPECT_EQ(now.at(key), first.at(key)) << key << " after cycle " << i << "\n" << table.str();
        }
    }
    const SoakFigures& resident_base = lines[RESIDENT_BASELINE_LINE];
    for (size_t i = RESIDENT_BASELINE_LINE + 1; i < lines.size(); ++i) {
        EXPECT_LE(lines[i].at("rss_kb"), resident_base.at("rss_kb") + kResidentToleranceKb)
            << "resident memory after cycle " << i << "\n"
            << table.str();
    }
    std::printf("%s", table.str().c_str());
}
