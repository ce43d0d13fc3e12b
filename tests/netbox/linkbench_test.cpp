// Four linkbench processes, one cabinet each, through the relay: a clean
// game, one at 10 % loss each way, one cabinet killed mid-race and the
// cabinets split in two; and the clean game again with each cabinet in a
// network namespace of its own. Four linkrace processes race a short
// versus race the same way: at loss, with a cabinet killed, cut or split
// off. Every run is under a deadline: a hang fails.
#include <gtest/gtest.h>

#include <sched.h>
#include <signal.h>
#include <arpa/inet.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <iterator>
#include <map>
#include <random>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/game_def-kelmor.h"
#include "base/clock.h"
#include "netbox/link_rig.h"
#include "base/seqs.h"
#include "sim/link_relay.h"
#include "support/test_programs.h"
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
    // base < 0: no relay; every cabinet lists hosts 1 to 4 of NAMESPACE_NET.
    // race_frames < 0: the cabinets are linkrace processes that race a
    // versus race as the game does.
    Bench(int base, int race_frames, uint32_t seed = 39) : m_relay(linkrig::second(), base < 0 ? 0 : base, seed)
    {
        for (int v = 0; v < 4; ++v) {
            const std::string root = m_dir / ("cab" + std::to_string(v));
            std::filesystem::create_directories(root + "/etc/kelmor");
            std::ofstream list(root + "/etc/kelmor/link_ip_list");
            for (int m = 0; m < 4; ++m) {
                list << (base < 0 ? NAMESPACE_NET + std::to_string(m + 1) : clLinkRelay::listFor(linkrig::second(), base, v)[m]) << "\n";
            }
            m_roots.push_back(root);
        }
        m_race_frames = race_frames;
    }
    static constexpr const char* NAMESPACE_NET = "10.39.0.";
    ~Bench()
    {
        // A failure shows every cabinet's trace and log, not only the one checked.
        if (::testing::Test::HasFailure()) {
            for (int v = 0; v < 4; ++v) {
                std::ifstream log(m_dir / ("cab" + std::to_string(v) + ".log"));
                std::stringstream s;
                s << log.rdbuf();
                std::fprintf(stderr, "--- cabinet %d trace:\n%s--- cabinet %d log:\n%s", v, dump(v).c_str(), v,
                             s.str().c_str());
            }
        }
        for (pid_t p : m_pids) {
            if (p > 0) {
                kill(p, SIGKILL);
                waitpid(p, nullptr, 0);
            }
        }
    }
    clLinkRelay& relay() { return m_relay; }
    // Cabinet v runs hprogram with the four arguments every cabinet gets and
    // hextra after them, in place of linkbench or linkrace.
    void setProgram(int v, const char* hprogram, std::vector<std::string> hextra)
    {
        m_program[v] = hprogram;
        m_extra[v] = std::move(hextra);
    }
    // The linked cabinets every cabinet is told of (4 unless set).
    void setTotal(int htotal) { m_total = htotal; }

    // Starts the relay and the cabinets of hmask (bit v: cabinet v); a second
    // call starts more, in order of their numbers after the first ones.
    void start(unsigned hmask = 0xF)
    {
        if (m_pids.empty()) {
            if (m_race_frames < 0) {
                // One copy of the race data for the four racing cabinets.
                ASSERT_EQ(testsupport::runProgram({testsupport::linkracePath(), "--write-data", raceData()}), 0);
            }
            ASSERT_TRUE(m_relay.start());
        }
        for (int v = 0; v < 4; ++v) {
            if ((hmask & (1u << v)) == 0) continue;
            // Made before the fork: the relay's thread may hold the heap's
            // lock at that moment, and a child that allocates would wait on it.
            std::vector<std::string> args = command(v);
            std::vector<char*> argv = pointers(args);
            const std::string log = logPath(v);
            const pid_t pid = fork();
            if (pid == 0) {
                execAs(log, argv.data());
            }
            m_pids.push_back(pid);
        }
    }
    // A file cabinet v's linkmenu waits for: "go" before it starts its link,
    // "vote" before its player chooses a stage.
    void mark(int v, const char* hname) { std::ofstream(m_roots[size_t(v)] + "/" + hname).put('\n'); }
    // The program and arguments of cabinet v.
    std::vector<std::string> command(int v)
    {
        std::vector<std::string> args;
        if (m_program[v] != nullptr) {
            args.push_back(m_program[v]);
        } else {
            args.push_back(m_race_frames < 0 ? testsupport::linkracePath() : testsupport::linkbenchPath());
        }
        args.insert(args.end(), {m_roots[size_t(v)], std::to_string(v), std::to_string(m_total), tracePath(v)});
        if (m_program[v] != nullptr) {
            args.insert(args.end(), m_extra[v].begin(), m_extra[v].end());
        } else if (m_race_frames >= 0) {
            args.push_back(std::to_string(m_race_frames));
        } else {
            // The jungle to its first gate, a third of a lap: the race's
            // checks need no more.
            args.insert(args.end(), {"1", raceData()});
        }
        return args;
    }
    // In a child: runs hargv with its output in hlog.
    [[noreturn]] static void execAs(const std::string& hlog, char** hargv)
    {
        freopen(hlog.c_str(), "w", stdout);
        freopen(hlog.c_str(), "a", stderr);
        execv(hargv[0], hargv);
        _exit(127);
    }
    // In a child: becomes cabinet v.
    [[noreturn]] void exec(int v)
    {
        std::vector<std::string> args = command(v);
        execAs(logPath(v), pointers(args).data());
    }
    // An argument vector over hargs, ended by a null.
    static std::vector<char*> pointers(std::vector<std::string>& hargs)
    {
        std::vector<char*> argv;
        for (std::string& a : hargs) argv.push_back(a.data());
        argv.push_back(nullptr);
        return argv;
    }
    void adopt(pid_t pid) { m_pids.push_back(pid); }
    // Waits for every cabinet still running to end its script, then lets them
    // all go at once, so none goes while another still hears from it; false
    // after the deadline or when one ends with another status than hstatus.
    bool finish(int seconds = 120, int hstatus = 0)
    {
        const int64_t deadline = clClock::system().monotonicUs() + seconds * 1000000LL;
        bool all = true;
        // Waits while busy() holds for a cabinet still running; false after the deadline.
        auto wait = [&](pid_t& p, auto busy) {
            while (p > 0 && busy()) {
                int status = 0;
                if (waitpid(p, &status, WNOHANG) == p) {
                    all = all && WIFEXITED(status) && WEXITSTATUS(status) == hstatus;
                    p = 0;
                } else if (clClock::system().monotonicUs() > deadline) {
                    return false;
                } else {
                    clClock::system().sleepUs(20000);
                }
            }
            return true;
        };
        for (size_t v = 0; v < m_pids.size(); ++v) {
            if (!wait(m_pids[v], [&] { return !ended(static_cast<int>(v)); })) return false;
        }
        for (pid_t p : m_pids) {
            if (p > 0) kill(p, SIGTERM);
        }
        for (pid_t& p : m_pids) {
            if (!wait(p, [] { return true; })) return false;
        }
        return all;
    }
    // Whether cabinet v's trace shows "end" or "exit". finish() asks every
    // 20 ms through a race that traces every frame: each look reads on from
    // where the last one stopped.
    bool ended(int v)
    {
        std::ifstream in(tracePath(v));
        in.seekg(std::streamoff(m_trace_read[v]));
        std::string line;
        while (!m_ended[v] && std::getline(in, line) && !in.eof()) {
            m_trace_read[v] += line.size() + 1;
            std::istringstream s(line);
            std::string frame, ms, what;
            s >> frame >> ms >> what;
            m_ended[v] = what == "end" || what == "exit";
        }
        return m_ended[v];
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
    std::string raceData() { return m_dir / "race-data"; }
    std::string logPath(int v) { return m_dir / ("cab" + std::to_string(v) + ".log"); }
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
    size_t m_trace_read[4] = {};
    bool m_ended[4] = {};
    const char* m_program[4] = {};
    std::vector<std::string> m_extra[4];
    int m_total = 4;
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

TEST(NetboxLinkbench, StallsOfTheSwitchStillGiveOneOutcome)
{
    Bench b(70, 120, 11);
    b.relay().setBurstLoss(0.005, 400);
    b.start();
    ASSERT_TRUE(b.finish()) << b.dump(0);
    expectOneOutcome(b);
    EXPECT_GT(b.relay().getLongestLoss(), 2) << "bursts, not only pairs";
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
        // 241 ticks and a frame (the exact count is the transport test's), with
        // room for a machine busy with other test programs.
        EXPECT_GE(lost[0].ms - killed, 2009 - 17 - 17);
        EXPECT_LE(lost[0].ms - killed, 2009 + 17 + 500);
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

namespace {

// Runs ip with arguments (no shell); true when it exits 0.
bool ip(std::vector<std::string> args)
{
    const char* program = nullptr;
    for (const char* p : {"/usr/sbin/ip", "/sbin/ip", "/usr/bin/ip", "/bin/ip"}) {
        if (access(p, X_OK) == 0) {
            program = p;
            break;
        }
    }
    if (program == nullptr) return false;
    args.insert(args.begin(), "ip");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        execv(program, argv.data());
        _exit(127);
    }
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The switch: a process in a namespace of its own with a bridge, and a veth
// from it into each cabinet's namespace. Exits 0 when every cabinet ended
// well, 2 when namespaces cannot be made here.
[[noreturn]] void runSwitch(Bench& b)
{
    if (unshare(CLONE_NEWNET) != 0 || !ip({"link", "add", "br0", "type", "bridge"}) ||
        !ip({"link", "set", "br0", "up"})) {
        _exit(2);
    }
    for (int v = 0; v < 4; ++v) {
        int ready[2], go[2];
        if (pipe(ready) != 0 || pipe(go) != 0) _exit(1);
        const pid_t pid = fork();
        if (pid == 0) {
            char c = 0;
            if (unshare(CLONE_NEWNET) != 0 || write(ready[1], &c, 1) != 1 || read(go[0], &c, 1) != 1 || c != 1) {
                _exit(1);
            }
            const std::string own = Bench::NAMESPACE_NET + std::to_string(v + 1) + "/24";
            if (!ip({"addr", "add", own, "dev", "eth0"}) || !ip({"link", "set", "eth0", "up"}) ||
                !ip({"link", "set", "lo", "up"})) {
                _exit(1);
            }
            b.exec(v);
        }
        char c = 0;
        if (pid < 0 || read(ready[0], &c, 1) != 1) _exit(1);
        const std::string veth = "veth" + std::to_string(v);
        const bool wired = ip({"link", "add", veth, "type", "veth", "peer", "name", "eth0", "netns",
                               std::to_string(pid)}) &&
                           ip({"link", "set", veth, "master", "br0"}) && ip({"link", "set", veth, "up"});
        c = wired ? 1 : 0;
        if (write(go[1], &c, 1) != 1 || !wired) _exit(1);
        b.adopt(pid);
    }
    _exit(b.finish() ? 0 : 1);
}

}  // namespace

TEST(NetboxLinkbench, CleanGameInFourNetworkNamespaces)
{
    Bench b(-1, 120);
    const pid_t sw = fork();
    if (sw == 0) {
        setpgid(0, 0);
        runSwitch(b);
    }
    ASSERT_GT(sw, 0);
    const int64_t deadline = clClock::system().monotonicUs() + 150 * 1000000LL;
    int status = 0;
    while (waitpid(sw, &status, WNOHANG) != sw) {
        if (clClock::system().monotonicUs() > deadline) {
            kill(-sw, SIGKILL);
            waitpid(sw, &status, 0);
            FAIL() << "the cabinets did not finish in time\n" << b.dump(0);
        }
        clClock::system().sleepUs(20000);
    }
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 2) {
        GTEST_SKIP() << "network namespaces cannot be made here";
    }
    ASSERT_EQ(WEXITSTATUS(status), 0) << b.dump(0);
    expectOneOutcome(b);
}

namespace {

// Lines in a cabinet's log so far.
long logLines(const std::string& path)
{
    std::ifstream in(path);
    return std::count(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), '\n');
}

}  // namespace

TEST(NetboxLinkbench, AStrangerFloodingEveryCabinetDropsNoMember)
{
    Bench b(66, 900);
    b.start();
    for (int v = 0; v < 4; ++v) {
        ASSERT_GE(b.waitFor(v, "race"), 0) << b.dump(v);
    }
    // A host on cabinet 0's segment that is in no list, sending random
    // datagrams to every cabinet's own address, 1,000 a second for 6 s.
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in own{};
    own.sin_family = AF_INET;
    inet_pton(AF_INET, clLinkRelay::listFor(linkrig::second(), 66, 0)[0].c_str(), &own.sin_addr);
    own.sin_addr.s_addr = htonl((ntohl(own.sin_addr.s_addr) & ~0xFFu) | 200);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&own), sizeof own), 0) << std::strerror(errno);
    std::vector<long> lines_before;
    for (int v = 0; v < 4; ++v) {
        lines_before.push_back(logLines(b.logPath(v)));
    }
    const long long flood_start = clClock::system().monotonicUs() / 1000;
    std::mt19937 random(47);
    char bytes[1400];
    for (int tick = 0; tick < 600; ++tick) {
        for (int i = 0; i < 10; ++i) {
            const int v = static_cast<int>(random() % 4);
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_port = htons(10001);
            inet_pton(AF_INET, clLinkRelay::listFor(linkrig::second(), 66, v)[v].c_str(), &to.sin_addr);
            const size_t n = 1 + random() % sizeof bytes;
            for (size_t k = 0; k < n; ++k) {
                bytes[k] = static_cast<char>(random());
            }
            sendto(fd, bytes, n, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
        }
        clClock::system().sleepUs(10000);
    }
    const long long flood_end = clClock::system().monotonicUs() / 1000;
    close(fd);
    const long seconds = static_cast<long>((flood_end - flood_start) / 1000) + 1;
    for (int v = 0; v < 4; ++v) {
        SCOPED_TRACE("cabinet " + std::to_string(v) + ":\n" + b.dump(v));
        EXPECT_LE(logLines(b.logPath(v)) - lines_before[static_cast<size_t>(v)], 2 * seconds);
    }
    ASSERT_TRUE(b.finish()) << b.dump(0);
    for (int v = 0; v < 4; ++v) {
        SCOPED_TRACE("cabinet " + std::to_string(v) + ":\n" + b.dump(v));
        EXPECT_TRUE(b.find(v, "lost").empty());
        EXPECT_TRUE(b.find(v, "match_error").empty());
        EXPECT_EQ(b.find(v, "finish").size(), 1u);
        for (const Event& e : b.find(v, "server")) {
            EXPECT_LT(e.ms, flood_start) << "the server moved during the flood";
        }
    }
}

namespace {

// One race frame of a linkrace trace (see linkrace.cpp).
struct RaceFrame {
    int frame = 0;
    long long ms = 0;
    int count = 0;
    bool error = false;
    float own_x = 0, own_z = 0;
    bool live[4] = {};
    int status[4] = {}, rank[4] = {};
    float x[4] = {}, z[4] = {};
    std::vector<float> cpu;  // x, z of each computer car
};

std::vector<RaceFrame> raceFrames(const std::string& hpath)
{
    std::vector<RaceFrame> out;
    std::ifstream in(hpath);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        int frame = 0;
        std::string what;
        RaceFrame f;
        s >> frame >> f.ms >> what;
        if (what != "f") continue;
        f.frame = frame;
        int error = 0;
        s >> f.count >> error >> f.own_x >> f.own_z;
        f.error = error != 0;
        for (int k = 0; k < 4; ++k) {
            int live = 0;
            s >> live >> f.status[k] >> f.rank[k] >> f.x[k] >> f.z[k];
            f.live[k] = live != 0;
        }
        float c = 0;
        while (s >> c) f.cpu.push_back(c);
        out.push_back(f);
    }
    return out;
}

}  // namespace

// The game runs a fixed step a frame. A truck's speed here is in units a
// second of its own cabinet's game time: its travel over its frames, 60 a
// second. On a loaded machine a frame's wall time varies while its travel
// does not, and a truck is shown off its place by about the same number of
// frames at any machine speed, so the allowance that follows from this
// speed is a count of frames, not of milliseconds.
float gameSpeed(const RaceFrame& ha, const RaceFrame& hb, float hdistance)
{
    return hb.frame > ha.frame ? hdistance * 60.0f / float(hb.frame - ha.frame) : 0.0f;
}

// Where cabinet hv's own truck was at hms (milliseconds), between the two
// frames of its trace about it, and its game speed there; false outside
// the trace.
bool ownAt(const std::vector<RaceFrame>& hf, long long hms, float* hx, float* hz, float* hspeed)
{
    auto later = std::lower_bound(hf.begin(), hf.end(), hms, [](const RaceFrame& f, long long t) { return f.ms < t; });
    if (later == hf.begin() || later == hf.end()) return false;
    const RaceFrame& b = *later;
    const RaceFrame& a = *(later - 1);
    const float dt = float(b.ms - a.ms);
    const float w = dt > 0.0f ? float(hms - a.ms) / dt : 0.0f;
    *hx = a.own_x + (b.own_x - a.own_x) * w;
    *hz = a.own_z + (b.own_z - a.own_z) * w;
    *hspeed = gameSpeed(a, b, std::hypot(b.own_x - a.own_x, b.own_z - a.own_z));
    return true;
}

// The same for computer car hc as cabinet hv showed it.
bool cpuAt(const std::vector<RaceFrame>& hf, size_t hc, long long hms, float* hx, float* hz, float* hspeed)
{
    auto later = std::lower_bound(hf.begin(), hf.end(), hms, [](const RaceFrame& f, long long t) { return f.ms < t; });
    if (later == hf.begin() || later == hf.end() || later->cpu.size() <= 2 * hc + 1 ||
        (later - 1)->cpu.size() <= 2 * hc + 1) {
        return false;
    }
    const RaceFrame& b = *later;
    const RaceFrame& a = *(later - 1);
    const float dt = float(b.ms - a.ms);
    const float w = dt > 0.0f ? float(hms - a.ms) / dt : 0.0f;
    *hx = a.cpu[2 * hc] + (b.cpu[2 * hc] - a.cpu[2 * hc]) * w;
    *hz = a.cpu[2 * hc + 1] + (b.cpu[2 * hc + 1] - a.cpu[2 * hc + 1]) * w;
    *hspeed = gameSpeed(a, b, std::hypot(b.cpu[2 * hc] - a.cpu[2 * hc], b.cpu[2 * hc + 1] - a.cpu[2 * hc + 1]));
    return true;
}

// Whether cabinet hv still raced at hms by its own trace: past the count-down,
// not yet at its goal. A truck past its goal is driven on from its last
// input elsewhere, and its cabinet no longer sends the computer trucks.
bool racingAt(const std::vector<RaceFrame>& hf, int hv, long long hms)
{
    auto later = std::lower_bound(hf.begin(), hf.end(), hms, [](const RaceFrame& f, long long t) { return f.ms < t; });
    if (later == hf.begin() || later == hf.end()) return false;
    for (const RaceFrame* r : {&*(later - 1), &*later}) {
        if (r->count != 0 || r->status[hv] != nsKelmorGameDef::RACE_STATUS_RUNNING) return false;
    }
    return true;
}

// Whether cabinet hv's frame loop stood still (two frames of its trace more
// than three frame periods apart) around hms: from the stall to half a
// second after it. While a cabinet's frames stand, its truck stands on its
// own trace, but the others carry it on by the time its samples were sent
// (for up to a third of a second) and then snap back when it moves again; no
// link shows that truck where it is. Such frames are counted apart.
bool nearStall(const std::vector<RaceFrame>& hf, long long hms)
{
    // The frames from the last one before hms - 500 on: a gap between two of
    // them that begins by hms.
    auto i = std::lower_bound(hf.begin(), hf.end(), hms - 500,
                              [](const RaceFrame& f, long long t) { return f.ms < t; });
    if (i != hf.begin()) --i;
    for (; i != hf.end() && i + 1 != hf.end() && i->ms <= hms; ++i) {
        if ((i + 1)->ms - i->ms > 50) return true;
    }
    return false;
}

// Every cabinet raced the race to its end in step with the others: the
// starts together, each other truck shown where its own cabinet had it, the
// computer trucks where the match server had them, one final order, nobody
// dropped and no match error. Frames next to a stall of either frame loop
// are left out of the position checks; when too few remain (a machine too
// busy to keep four cabinets in real time) the positions are not judged and
// the test says so.
void expectRaceInStep(const std::vector<std::string>& htraces)
{
    std::vector<RaceFrame> f[4];
    long long go[4] = {};
    for (int v = 0; v < 4; ++v) {
        f[v] = raceFrames(htraces[size_t(v)]);
        ASSERT_FALSE(f[v].empty()) << "cabinet " << v;
        // The start: the own truck leaves its grid place once the start sync
        // has let it go (each count-down ends at its own frame rate).
        for (const RaceFrame& r : f[v]) {
            if (r.count == 0 && (r.own_x != f[v][0].own_x || r.own_z != f[v][0].own_z)) {
                go[v] = r.ms;
                break;
            }
        }
        ASSERT_GT(go[v], 0) << "cabinet " << v << " never started";
    }
    EXPECT_LE(*std::max_element(go, go + 4) - *std::min_element(go, go + 4), 200) << "the starts";
    // Half a demo truck's length, in course units, or a tenth of a second
    // of the truck's game time (six of its frames), whichever is more.
    const float half_truck = 25.0f;
    bool unjudged = false;
    for (int v = 0; v < 4; ++v) {
        SCOPED_TRACE("cabinet " + std::to_string(v));
        int frames = 0, trucks_checked = 0, trucks_off = 0, cpu_checked = 0, cpu_off = 0;
        long long error_at = -1, dropped_at = -1;
        for (const RaceFrame& r : f[v]) {
            if (r.error && error_at < 0) error_at = r.ms;
            for (int k = 0; k < 4; ++k) {
                if (!r.live[k] && dropped_at < 0) dropped_at = r.ms;
            }
            if (r.count != 0 || r.status[v] != nsKelmorGameDef::RACE_STATUS_RUNNING) continue;
            ++frames;
            const bool own_stall = nearStall(f[v], r.ms);
            for (int k = 0; k < 4; ++k) {
                float x = 0, z = 0, speed = 0;
                if (k == v || !racingAt(f[k], k, r.ms) || !ownAt(f[k], r.ms, &x, &z, &speed)) continue;
                if (own_stall || nearStall(f[k], r.ms)) continue;
                ++trucks_checked;
                trucks_off += std::hypot(r.x[k] - x, r.z[k] - z) > std::max(half_truck, 0.1f * speed) ? 1 : 0;
            }
            if (v == 0) continue;
            for (size_t c = 0; 2 * c + 1 < r.cpu.size(); ++c) {
                float x = 0, z = 0, speed = 0;
                if (!racingAt(f[0], 0, r.ms) || !cpuAt(f[0], c, r.ms, &x, &z, &speed)) continue;
                if (own_stall || nearStall(f[0], r.ms)) continue;
                ++cpu_checked;
                cpu_off += std::hypot(r.cpu[2 * c] - x, r.cpu[2 * c + 1] - z) > 0.5f * speed ? 1 : 0;
            }
        }
        EXPECT_EQ(error_at, -1) << "the match error";
        EXPECT_EQ(dropped_at, -1) << "a member dropped";
        ASSERT_GT(frames, 300);
        // Five seconds of three trucks in step.
        if (trucks_checked < 900) {
            unjudged = true;
        } else {
            EXPECT_LE(trucks_off, trucks_checked / 100) << "of " << trucks_checked << " trucks shown";
            if (v != 0) {
                EXPECT_LE(cpu_off, cpu_checked / 100) << "of " << cpu_checked << " computer trucks shown";
            }
        }
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(f[v].back().rank[k], f[0].back().rank[k]) << "the final order of slot " << k;
        }
    }
    if (unjudged && !::testing::Test::HasFailure()) {
        GTEST_SKIP() << "the frame loops stood still too often to judge the positions shown";
    }
}

namespace {

// Waits until every cabinet in hwho races (its trace shows a frame past the
// count-down) and then hseconds more; false when one does not start in time.
bool raceUnderway(Bench& hb, std::initializer_list<int> hwho, int hseconds)
{
    const int64_t deadline = clClock::system().monotonicUs() + 240 * 1000000LL;
    for (int v : hwho) {
        for (;;) {
            bool racing = false;
            for (const RaceFrame& r : raceFrames(hb.tracePath(v))) {
                racing = racing || r.count == 0;
            }
            if (racing) break;
            if (clClock::system().monotonicUs() > deadline) return false;
            clClock::system().sleepUs(100000);
        }
    }
    clClock::system().sleepUs(hseconds * 1000000LL);
    return true;
}

// What cabinet hv showed of the others once hlost were dropped: when (ms,
// -1 never) the first of them went, the last frame (ms) that still showed
// one of them live, whether they all stayed out to the end,
// the others in hkept live to the end, the match error raised, and whether
// each lost truck still moved on after its drop.
struct AfterLoss {
    long long dropped_at = -1;
    long long last_live_at = -1;
    bool stayed_out = true;
    bool kept = true;
    bool error = false;
    bool driven_on = true;
};

AfterLoss afterLoss(const std::vector<RaceFrame>& hf, std::initializer_list<int> hlost,
                    std::initializer_list<int> hkept)
{
    AfterLoss a;
    std::vector<size_t> drop_frame;
    for (int k : hlost) {
        size_t at = hf.size();
        for (size_t i = 0; i < hf.size(); ++i) {
            if (!hf[i].live[k]) {
                at = i;
                break;
            }
        }
        if (at == hf.size()) {
            a.dropped_at = -1;
            a.stayed_out = false;
            a.driven_on = false;
            return a;
        }
        if (a.dropped_at < 0 || hf[at].ms < a.dropped_at) a.dropped_at = hf[at].ms;
        if (at > 0) a.last_live_at = std::max(a.last_live_at, hf[at - 1].ms);
        for (size_t i = at; i < hf.size(); ++i) a.stayed_out = a.stayed_out && !hf[i].live[k];
        // Moved on: a second after the drop the truck is elsewhere.
        size_t later = at;
        while (later < hf.size() && hf[later].ms < hf[at].ms + 1000) ++later;
        a.driven_on = a.driven_on && later < hf.size() &&
                      std::hypot(hf[later].x[k] - hf[at].x[k], hf[later].z[k] - hf[at].z[k]) > 1.0f;
    }
    for (int k : hkept) a.kept = a.kept && !hf.empty() && hf.back().live[k];
    for (const RaceFrame& r : hf) a.error = a.error || r.error;
    return a;
}

}  // namespace

// Each race case is a test of its own, so that ctest runs them side by side:
// a race of four cabinets to the jungle's first gate takes about a minute
// and a half under the sanitizers.
TEST(NetboxLinkrace, TenPercentLossEachWayRacesInStep)
{
    Bench b(74, -1, 13);
    b.relay().setLoss(0.10);
    b.start();
    ASSERT_TRUE(b.finish(300, 52)) << b.dump(0);
    expectRaceInStep({b.tracePath(0), b.tracePath(1), b.tracePath(2), b.tracePath(3)});
    EXPECT_GT(b.relay().getDropped(), 0u);
}

namespace {

// Linkmenu cabinets 0 and 1 (their programs set), with hpresent beside two
// linked cabinets nobody plays. The menu cabinets make their demo data and
// windows first; then all start their links together.
void startMenuCabinets(Bench& hb, bool hpresent = true)
{
    for (int v : {2, 3}) {
        hb.setProgram(v, testsupport::linkbenchPath(), {"120", "present"});
    }
    if (!hpresent) {
        hb.setTotal(2);
    }
    hb.start(0x3);
    for (int v : {0, 1}) {
        ASSERT_GE(hb.waitFor(v, "ready", 240), 0) << hb.dump(v);
    }
    hb.mark(0, "go");
    hb.mark(1, "go");
    if (hpresent) {
        hb.start(0xC);
    }
}

}  // namespace

// Two cabinets whose players go through the title and the menus at the
// keyboard pad, under a window each, beside two linked cabinets nobody
// plays: both players enter, and when the entry time runs out the wait entry
// decides versus; at the stage select both vote for the ice, one with VIEW
// held; the lower machine draws. Both race the same stage, mirrored, with
// the same grid, which puts the cabinets outside the match last, and each
// knows the other's car.
TEST(NetboxLinkmenu, TwoPlayersEnterVoteAndGetOneDrawnStage)
{
    Bench b(232, 120);
    b.setProgram(0, testsupport::linkmenuPath(), {"1", "2", "0"});
    b.setProgram(1, testsupport::linkmenuPath(), {"3", "2", "1"});
    ASSERT_NO_FATAL_FAILURE(startMenuCabinets(b));
    // The players choose their stages together: a cabinet waits only so long
    // for the others' votes.
    for (int v : {0, 1}) {
        ASSERT_GE(b.waitFor(v, "screen_clStageSelect", 300), 0) << b.dump(v);
    }
    b.mark(0, "vote");
    b.mark(1, "vote");
    ASSERT_TRUE(b.finish(300)) << b.dump(0) << b.dump(1);
    auto value = [&](int v, const char* what) {
        auto e = b.find(v, what);
        return e.size() == 1 ? e[0].a : -2;
    };
    std::vector<int> grid[2];
    for (int v : {0, 1}) {
        SCOPED_TRACE("cabinet " + std::to_string(v) + ":\n" + b.dump(v));
        EXPECT_EQ(value(v, "title"), 37);
        // The wait entry led to the players select (41), which for one
        // player in versus goes straight to the car select.
        std::vector<std::string> screens;
        for (const Event& e : b.events(v)) {
            if (e.what.rfind("screen_", 0) == 0) screens.push_back(e.what.substr(7));
        }
        EXPECT_EQ(screens, (std::vector<std::string>{"clTitle", "clWaitEntry", "clPlayersSelect", "cCarSelect_",
                                                     "clStageSelect"}));
        EXPECT_EQ(value(v, "menu"), 50);
        EXPECT_EQ(value(v, "mode"), nsKelmorGameDef::GAME_MODE_VERSUS);
        EXPECT_EQ(value(v, "stage"), nsKelmorGameDef::STAGE_ID_ICE_SNOW);
        EXPECT_EQ(value(v, "mirror"), 1) << "one of the two voted mirrored";
        for (const Event& e : b.find(v, "grid")) grid[v].push_back(e.b);
        std::vector<int> cars(4, -1);
        for (const Event& e : b.find(v, "car")) cars[size_t(e.a)] = e.b;
        EXPECT_EQ(cars[0], nsKelmorGameDef::CAR_ID_Q1_B);
        EXPECT_EQ(cars[1], nsKelmorGameDef::CAR_ID_Q2_B);
    }
    ASSERT_EQ(grid[0].size(), 4u);
    EXPECT_EQ(grid[0], grid[1]) << "the drawer's grid everywhere";
    EXPECT_EQ(std::min(grid[0][0], grid[0][1]), 0);
    EXPECT_EQ(std::max(grid[0][0], grid[0][1]), 1);
    for (int v : {2, 3}) {
        SCOPED_TRACE("cabinet " + std::to_string(v) + ":\n" + b.dump(v));
        EXPECT_TRUE(b.find(v, "timeout_server").empty());
        EXPECT_GE(grid[0][size_t(v)], 2) << "outside the match: last";
    }
}

namespace {

// Two linked linkmenu cabinets matched in one room by the lobby, each then
// at the versus continue with its own START and coin ("0": none; without
// START the cabinet taps VIEW until its time runs out; "+N": N frames after
// it saw the countdown restart; a coin once the countdown reads that many
// tenths or less); run until both have answered and let go.
void continueBoth(Bench& hb, const char* hstart0, const char* hcoin0, const char* hstart1, const char* hcoin1)
{
    hb.setProgram(0, testsupport::linkmenuPath(), {"continue", hstart0, hcoin0});
    hb.setProgram(1, testsupport::linkmenuPath(), {"continue", hstart1, hcoin1});
    ASSERT_NO_FATAL_FAILURE(startMenuCabinets(hb, false));
    ASSERT_TRUE(hb.finish(300)) << hb.dump(0) << hb.dump(1);
}

// The link's countdown on cabinet v in seconds, by the time it was traced.
std::map<long long, float> countdown(Bench& hb, int v)
{
    std::map<long long, float> t;
    for (const Event& e : hb.find(v, "timer")) t[e.ms] = static_cast<float>(e.a) / 10.0f;
    return t;
}

}  // namespace

// Both players continue: they meet again for a rematch (56). A coin on the
// cabinet that is not the room's owner, once the countdown is down to 15 s,
// brings the countdown both cabinets show back to 20.9 s; each presses START
// only after it saw that. The cabinets' screens start and run at their own
// paces, so the check goes by the trace's clock around the coin, not by
// frame numbers.
TEST(NetboxLinkmenu, BothContinueForARematchAndACoinRestartsTheirCountdown)
{
    Bench b(244, 120);
    continueBoth(b, "+60", "0", "+120", "150");
    SCOPED_TRACE("cabinet 0:\n" + b.dump(0) + "cabinet 1:\n" + b.dump(1));
    const std::vector<Event> insert = b.find(1, "insert");
    ASSERT_EQ(insert.size(), 1u);
    // The coin as cabinet 1's coin display saw it, a frame or more after the
    // key went in.
    long long seen = -1;
    for (const Event& e : b.find(1, "coin")) {
        if (e.frame > insert[0].frame) {
            seen = e.ms;
            break;
        }
    }
    ASSERT_GE(seen, 0) << "the coin was counted";
    long long start[2] = {0, 0};
    for (int v : {0, 1}) {
        const std::vector<Event> s = b.find(v, "start");
        ASSERT_EQ(s.size(), 1u) << "cabinet " << v;
        start[v] = s[0].ms;
    }
    for (int v : {0, 1}) {
        SCOPED_TRACE("cabinet " + std::to_string(v));
        auto id = b.find(v, "continue");
        ASSERT_EQ(id.size(), 1u);
        EXPECT_EQ(id[0].a, SEQ_ID_CONTINUE_VERSUS_GAME_YES);
        EXPECT_GE(id[0].ms, std::max(start[0], start[1])) << "not before the later START";
        EXPECT_TRUE(b.find(v, "match_error").empty());
        // Run down to 15 s by the coin; back at 20.9 s after it, before this
        // cabinet's START.
        std::map<long long, float> t = countdown(b, v);
        if (v == 1) t.emplace(insert[0].ms, static_cast<float>(insert[0].a) / 10.0f);
        auto after = t.upper_bound(insert[0].ms);
        ASSERT_NE(after, t.begin()) << "countdown traced before the coin";
        EXPECT_LE(std::prev(after)->second, 15.5f);
        EXPECT_GT(start[v], seen) << "START only after the coin";
        float peak = 0.0f;
        for (auto it = t.upper_bound(seen); it != t.end() && it->first < start[v]; ++it) {
            peak = std::max(peak, it->second);
        }
        EXPECT_GT(peak, 20.5f);
    }
}

// One of two declines: it lets its time run out (54) and its game over takes
// it out of the room; the other, having pressed START, plays on alone (57).
TEST(NetboxLinkmenu, OneOfTwoDeclinesAndTheOtherPlaysOnAlone)
{
    Bench b(248, 120);
    continueBoth(b, "200", "0", "0", "0");
    auto value = [&](int v, const char* what) {
        auto e = b.find(v, what);
        return e.size() == 1 ? e[0].a : -2;
    };
    SCOPED_TRACE("cabinet 0:\n" + b.dump(0) + "cabinet 1:\n" + b.dump(1));
    EXPECT_EQ(value(0, "continue"), SEQ_ID_CONTINUE_VERSUS_GAME_ENTER_SINGLE_GAME);
    EXPECT_EQ(value(1, "continue"), SEQ_ID_CONTINUE_NO);
    EXPECT_EQ(value(1, "game_over"), SEQ_ID_EXIT);
    EXPECT_EQ(value(1, "room_after"), 0) << "out of the match room";
    EXPECT_TRUE(b.find(0, "match_error").empty()) << "the room was waited for, not given up on";
}

namespace {

// A cabinet killed mid-race: the others drop it within about two seconds and
// raise the match error; a dropped member's truck drives on, and without
// their server the others race on alone.
void killMidRace(int hkilled, int hbase)
{
    Bench b(hbase, -1);
    b.start();
    ASSERT_TRUE(raceUnderway(b, {0, 1, 2, 3}, 5));
    const long long at = b.kill9(hkilled);
    ASSERT_TRUE(b.finish(300, 52)) << b.dump(hkilled == 0 ? 1 : 0);
    for (int v = 0; v < 4; ++v) {
        if (v == hkilled) continue;
        SCOPED_TRACE("cabinet " + std::to_string(v));
        const std::vector<RaceFrame> f = raceFrames(b.tracePath(v));
        std::vector<int> kept;
        for (int k = 0; k < 4; ++k) {
            if (k != hkilled) kept.push_back(k);
        }
        const AfterLoss a = hkilled != 0 ? afterLoss(f, {hkilled}, {kept[0], kept[1], kept[2]}) : afterLoss(f, {0}, {});
        ASSERT_GE(a.dropped_at, 0) << "never dropped";
        // Seen in the first frame after the link gave up on it: a frame loop
        // that stood still sees it late, but no frame shows it live later.
        EXPECT_LE(a.last_live_at - at, 2600) << "dropped late";
        EXPECT_TRUE(a.stayed_out);
        EXPECT_TRUE(a.error) << "the match error";
        if (hkilled != 0) {
            EXPECT_TRUE(a.kept) << "the other members stay";
            EXPECT_TRUE(a.driven_on) << "its truck drives on";
        } else {
            for (int k = 0; k < 4; ++k) {
                EXPECT_EQ(f.back().live[k], k == v) << "alone, slot " << k;
            }
        }
    }
}

}  // namespace

TEST(NetboxLinkrace, AKilledMemberIsDroppedAndItsTruckDrivesOn)
{
    killMidRace(2, 78);
}

TEST(NetboxLinkrace, AKilledServerLeavesEveryoneRacingAlone)
{
    killMidRace(0, 82);
}

// A cabinet cut off for three seconds at the first lap and then healed stays
// dropped on the others, its truck driven on.
TEST(NetboxLinkrace, ACutCabinetStaysDroppedWhenHealed)
{
    Bench b(86, -1);
    b.start();
    ASSERT_TRUE(raceUnderway(b, {0, 1, 2, 3}, 5));
    b.relay().cut(3, true);
    clClock::system().sleepUs(3000000);
    b.relay().cut(3, false);
    ASSERT_TRUE(b.finish(300, 52)) << b.dump(3);
    for (int v : {0, 1, 2}) {
        SCOPED_TRACE("cabinet " + std::to_string(v));
        const AfterLoss a = afterLoss(raceFrames(b.tracePath(v)), {3}, {0, 1, 2});
        ASSERT_GE(a.dropped_at, 0) << "never dropped";
        EXPECT_TRUE(a.stayed_out);
        EXPECT_TRUE(a.kept);
        EXPECT_TRUE(a.driven_on);
        EXPECT_TRUE(a.error);
    }
}

// A split {0, 1} | {2, 3} at the first lap leaves 0 and 1 racing together
// to one final order and 2 and 3 each alone, with the match error on all
// four.
TEST(NetboxLinkrace, ASplitLeavesTwoTogetherAndTwoAlone)
{
    Bench b(90, -1);
    b.start();
    ASSERT_TRUE(raceUnderway(b, {0, 1, 2, 3}, 5));
    b.relay().split(0x3);
    ASSERT_TRUE(b.finish(300, 52)) << b.dump(2);
    std::vector<RaceFrame> f[4];
    for (int v = 0; v < 4; ++v) f[v] = raceFrames(b.tracePath(v));
    for (int v : {0, 1}) {
        SCOPED_TRACE("cabinet " + std::to_string(v));
        const AfterLoss a = afterLoss(f[v], {2, 3}, {0, 1});
        EXPECT_GE(a.dropped_at, 0);
        EXPECT_TRUE(a.stayed_out);
        EXPECT_TRUE(a.kept) << "0 and 1 race on together";
        EXPECT_TRUE(a.error);
    }
    // The two who race on agree on which of them is ahead; the dropped
    // trucks drive on from what each cabinet last heard of them, so where
    // they stand may differ between 0 and 1.
    EXPECT_EQ(f[0].back().rank[0] < f[0].back().rank[1], f[1].back().rank[0] < f[1].back().rank[1])
        << "one final order of 0 and 1 on both";
    for (int v : {2, 3}) {
        SCOPED_TRACE("cabinet " + std::to_string(v));
        ASSERT_FALSE(f[v].empty());
        EXPECT_TRUE(afterLoss(f[v], {}, {}).error);
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(f[v].back().live[k], k == v) << "alone, slot " << k;
        }
    }
}

// Four linked cabinets, as `make link CABINETS=4` starts them, each booting
// in a process of its own through the relay, each with its own difficulty
// and winner-continue setting: all four pass the link stage and end with
// cabinet 1's settings, every cabinet's colour and one server id.
TEST(NetboxLinkboot, FourCabinetsEndWithTheSameSettingsAndOneServer)
{
    Bench b(94, 120);
    b.setTotal(4);
    const int difficulty[4] = {nsKelmorGameDef::DIFFICULTY_HARD, nsKelmorGameDef::DIFFICULTY_EASY,
                               nsKelmorGameDef::DIFFICULTY_NORMAL, nsKelmorGameDef::DIFFICULTY_EASY};
    for (int v = 0; v < 4; ++v) {
        b.setProgram(v, testsupport::linkbootPath(), {std::to_string(difficulty[v]), v == 0 ? "0" : "1"});
    }
    b.start(0xF);
    ASSERT_TRUE(b.finish(120)) << b.dump(0) << b.dump(1) << b.dump(2) << b.dump(3);
    auto value = [&](int v, const char* what, int a = -1) {
        for (const Event& e : b.find(v, what)) {
            if (a < 0) return e.a;
            if (e.a == a) return e.b;
        }
        return -2;
    };
    for (int v = 0; v < 4; ++v) {
        SCOPED_TRACE("cabinet " + std::to_string(v) + ":\n" + b.dump(v));
        EXPECT_EQ(value(v, "booted"), 0) << "no test mode";
        EXPECT_EQ(value(v, "difficulty"), nsKelmorGameDef::DIFFICULTY_HARD) << "cabinet 1's";
        EXPECT_EQ(value(v, "winner"), 0) << "cabinet 1's";
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(value(v, "color", k), k) << "each cabinet's colour is its link number, member " << k;
        }
        EXPECT_GE(value(v, "server"), 0);
        EXPECT_EQ(value(v, "server"), value(0, "server")) << "one server id";
    }
}
