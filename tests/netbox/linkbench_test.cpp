// Four linkbench processes, one cabinet each, through the relay: a clean
// game, one at 10 % loss each way, one cabinet killed mid-race and the
// cabinets split in two. Every run is under a deadline: a hang fails.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/clock.h"
#include "sim/link_relay.h"
#include "support/test_support.h"

namespace {

struct Event {
    int frame;
    long long ms;
    std::string what;
    int a;
    int b;
};

class Bench {
public:
    Bench(int base, int race_frames, uint32_t seed = 39) : m_relay(base, seed)
    {
        for (int v = 0; v < 4; ++v) {
            const std::string root = m_dir / ("cab" + std::to_string(v));
            std::filesystem::create_directories(root + "/etc/kelmor");
            std::ofstream list(root + "/etc/kelmor/link_ip_list");
            for (const std::string& a : clLinkRelay::listFor(base, v)) {
                list << a << "\n";
            }
            m_roots.push_back(root);
        }
        m_race_frames = race_frames;
    }
    ~Bench()
    {
        for (pid_t p : m_pids) {
            if (p > 0) {
                kill(p, SIGKILL);
                waitpid(p, nullptr, 0);
            }
        }
    }
    clLinkRelay& relay() { return m_relay; }

    void start()
    {
        ASSERT_TRUE(m_relay.start());
        for (int v = 0; v < 4; ++v) {
            const std::string trace = tracePath(v);
            const std::string machine = std::to_string(v);
            const std::string frames = std::to_string(m_race_frames);
            const pid_t pid = fork();
            if (pid == 0) {
                const std::string log = m_dir / ("cab" + std::to_string(v) + ".log");
                freopen(log.c_str(), "w", stdout);
                freopen(log.c_str(), "a", stderr);
                execl(LINKBENCH_PATH, "linkbench", m_roots[v].c_str(), machine.c_str(), "4", trace.c_str(),
                      frames.c_str(), static_cast<char*>(nullptr));
                _exit(127);
            }
            m_pids.push_back(pid);
        }
    }
    // Waits for every process still running; false (all killed) after the deadline.
    bool finish(int seconds = 120)
    {
        const int64_t deadline = clClock::system().monotonicUs() + seconds * 1000000LL;
        bool all = true;
        for (pid_t& p : m_pids) {
            while (p > 0) {
                int status = 0;
                if (waitpid(p, &status, WNOHANG) == p) {
                    all = all && WIFEXITED(status) && WEXITSTATUS(status) == 0;
                    p = 0;
                } else if (clClock::system().monotonicUs() > deadline) {
                    return false;
                } else {
                    clClock::system().sleepUs(20000);
                }
            }
        }
        return all;
    }
    // Waits until cabinet v's trace shows the event; its time, or -1 after the deadline.
    long long waitFor(int v, const std::string& what, int seconds = 90)
    {
        const int64_t deadline = clClock::system().monotonicUs() + seconds * 1000000LL;
        while (clClock::system().monotonicUs() < deadline) {
            for (const Event& e : events(v)) {
                if (e.what == what) return e.ms;
                if (e.what == "exit") return -1;
            }
            clClock::system().sleepUs(20000);
        }
        return -1;
    }
    long long kill9(int v)
    {
        const long long ms = clClock::system().monotonicUs() / 1000;
        kill(m_pids[v], SIGKILL);
        waitpid(m_pids[v], nullptr, 0);
        m_pids[v] = 0;
        return ms;
    }
    std::vector<Event> events(int v)
    {
        std::vector<Event> list;
        std::ifstream in(tracePath(v));
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream s(line);
            Event e{0, 0, "", -1, -1};
            s >> e.frame >> e.ms >> e.what;
            s >> e.a >> e.b;
            list.push_back(e);
        }
        return list;
    }
    std::vector<Event> find(int v, const std::string& what)
    {
        std::vector<Event> out;
        for (const Event& e : events(v)) {
            if (e.what == what) out.push_back(e);
        }
        return out;
    }
    std::string tracePath(int v) { return m_dir / ("trace" + std::to_string(v)); }
    std::string dump(int v)
    {
        std::ifstream in(tracePath(v));
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

private:
    testsupport::TempDir m_dir;
    clLinkRelay m_relay;
    std::vector<std::string> m_roots;
    std::vector<pid_t> m_pids;
    int m_race_frames = 120;
};

// Every cabinet played the whole game to one outcome without a match error.
void expectOneOutcome(Bench& b)
{
    int stage = -2;
    for (int v = 0; v < 4; ++v) {
        SCOPED_TRACE("cabinet " + std::to_string(v) + ":\n" + b.dump(v));
        auto stages = b.find(v, "stage");
        ASSERT_EQ(stages.size(), 1u);
        if (stage == -2) stage = stages[0].a;
        EXPECT_EQ(stages[0].a, stage);
        EXPECT_EQ(b.find(v, "finish").size(), 1u);
        EXPECT_TRUE(b.find(v, "match_error").empty());
        EXPECT_TRUE(b.find(v, "sync_limit").empty());
        EXPECT_TRUE(b.find(v, "lost").empty());
    }
    // Cabinets 0 and 1 voted for the ice stage, 2 and 3 for their own.
    EXPECT_EQ(stage, 2);
}

}  // namespace

TEST(NetboxLinkbench, FourCabinetsPlayOneGameThroughTheRelay)
{
    Bench b(50, 120);
    b.start();
    ASSERT_TRUE(b.finish()) << b.dump(0);
    expectOneOutcome(b);
    EXPECT_EQ(b.relay().getDropped(), 0u);
}

TEST(NetboxLinkbench, TenPercentLossEachWayStillGivesOneOutcome)
{
    Bench b(54, 120, 7);
    b.relay().setLoss(0.10);
    b.start();
    ASSERT_TRUE(b.finish()) << b.dump(0);
    expectOneOutcome(b);
    EXPECT_GT(b.relay().getDropped(), 0u);
}

TEST(NetboxLinkbench, KilledCabinetIsDroppedEverywhere)
{
    Bench b(58, 900);
    b.start();
    ASSERT_GE(b.waitFor(2, "race"), 0) << b.dump(2);
    for (int v : {0, 1, 3}) {
        ASSERT_GE(b.waitFor(v, "race"), 0) << b.dump(v);
    }
    const long long killed = b.kill9(2);
    ASSERT_TRUE(b.finish()) << b.dump(0);
    for (int v : {0, 1, 3}) {
        SCOPED_TRACE("cabinet " + std::to_string(v) + ":\n" + b.dump(v));
        auto lost = b.find(v, "lost");
        ASSERT_EQ(lost.size(), 1u);
        EXPECT_EQ(lost[0].a, 2);
        // 241 ticks and a frame, with room for the scheduler.
        EXPECT_LE(lost[0].ms - killed, 2009 + 17 + 150);
        EXPECT_EQ(b.find(v, "match_error").size(), 1u);
        EXPECT_EQ(b.find(v, "finish").size(), 1u);
    }
}

TEST(NetboxLinkbench, SplitCabinetsEachKeepAServerAndEndEverySync)
{
    Bench b(62, 900);
    b.start();
    for (int v = 0; v < 4; ++v) {
        ASSERT_GE(b.waitFor(v, "race"), 0) << b.dump(v);
    }
    b.relay().split(0x3);  // {0, 1} | {2, 3}
    ASSERT_TRUE(b.finish()) << b.dump(0);
    int server[4];
    for (int v = 0; v < 4; ++v) {
        SCOPED_TRACE("cabinet " + std::to_string(v) + ":\n" + b.dump(v));
        auto servers = b.find(v, "server");
        ASSERT_FALSE(servers.empty());
        server[v] = servers.back().a;
        EXPECT_EQ(b.find(v, "match_error").size(), 1u);
        EXPECT_EQ(b.find(v, "finish").size(), 1u);
        EXPECT_EQ(b.find(v, "lost").size(), 2u);
        // The race-end and result syncs both ended, each side agreeing
        // without the other once the other was dropped (or by the limit).
        int ended = 0;
        for (const Event& e : b.events(v)) {
            ended += (e.what == "sync" || e.what == "sync_limit") && (e.a == 27 || e.a == 28);
        }
        EXPECT_EQ(ended, 2);
    }
    // Each side has its own server, one of its own.
    EXPECT_EQ(server[0], server[1]);
    EXPECT_EQ(server[2], server[3]);
    EXPECT_LE(server[0], 1);
    EXPECT_GE(server[2], 2);
}
