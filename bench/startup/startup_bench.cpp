// The game's start-up on the demo tree against the simulated cabinet, as
// `kelmor -im` starts on a root the launcher prepared: the CPU time from the
// first singleton to the end of start-up, where the flow's first frame
// follows, with the data files opened (and how many more than once) and the
// GL programs and textures made. Start-up's singletons live to the end of
// their process, so it runs in a child of its own.
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "datawriter/demo_tree.h"
#include "base/root_path.h"
#include "kernel/tallowmir/glprocs_link.h"
#include "open_count.h"
#include "sim/sim_cabinet.h"
#include "startup.h"
#include "support/test_support.h"

namespace {

struct stStartUpFigures {
    int made_it = 0;
    double cpu_s = 0.0;
    size_t files = 0;
    size_t reopened = 0;
    unsigned long long programs = 0;
    unsigned long long textures = 0;
};

double cpuNow()
{
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// What the launcher gives a new root: a calibrated backup image, the credit
// settings and a one-cabinet loopback link list.
bool prepareRoot(const std::string& hroot)
{
    const std::string standin = hroot + "/var/lib/kelmor/standin";
    std::error_code ec;
    std::filesystem::create_directories(standin, ec);
    std::filesystem::create_directories(hroot + "/etc/kelmor", ec);
    std::ofstream(hroot + "/etc/kelmor/link_ip_list") << "127.0.0.1\n127.0.0.2\n127.0.0.3\n127.0.0.4\n";
    return testsupport::runProgram({KELMOR_BACKUP_TOOL, "write", standin + "/sram.bin", "center=0x8000",
                                    "accel=0x0200:0xFD00", "brake=0x0200:0xFD00"}) == 0 &&
           testsupport::runProgram({KELMOR_BACKUP_TOOL, "credit", standin + "/eeprom.bin", "service=0"}) == 0;
}

[[noreturn]] void startUpChild(int hfd, const std::string& htree, const std::string& hroot, const std::string& hlog)
{
    alarm(600);  // a boot that never ends fails the bench, not the machine
    FILE* log = std::freopen(hlog.c_str(), "w", stdout);
    if (log == nullptr || dup2(fileno(stdout), 2) < 0 || chdir(htree.c_str()) != 0) {
        _exit(3);
    }
    setenv("KELMOR_ROOT", hroot.c_str(), 1);
    SetRootPath(hroot);
    SimCabinetStart(false);
    orvaglSetCounting(true);
    orvaglResetCounts();
    OpenCountStart();
    stStartUpFigures f;
    const double cpu0 = cpuNow();
    f.made_it = InitCall1(false, false) ? 1 : 0;
    f.cpu_s = cpuNow() - cpu0;
    OpenCountStop(&f.files, &f.reopened);
    const OrvaglCounts gl = orvaglTotalCounts();
    f.programs = gl.made[ORVAGL_PROGRAM];
    f.textures = gl.made[ORVAGL_TEXTURE];
    dprintf(hfd, "%d %.6f %zu %zu %llu %llu\n", f.made_it, f.cpu_s, f.files, f.reopened, f.programs, f.textures);
    close(hfd);
    ExitCall1(1);
}

void BM_StartUpToTheFlow(benchmark::State& state)
{
    char tmpl[] = "/tmp/kelmor-bench-startup-XXXXXX";
    if (mkdtemp(tmpl) == nullptr) {
        state.SkipWithError("no folder");
        return;
    }
    const std::string dir = tmpl;
    const std::string tree = dir + "/data", root = dir + "/root", log = dir + "/kelmor.log";
    std::string error;
    if (!demodata::writeDemoTree(tree, &error) || !prepareRoot(root)) {
        state.SkipWithError(error.empty() ? "the root could not be prepared" : error.c_str());
        std::filesystem::remove_all(dir);
        return;
    }
    stStartUpFigures f;
    bool ok = false;
    for (auto _ : state) {
        int fds[2];
        if (pipe(fds) != 0) {
            break;
        }
        const pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            startUpChild(fds[1], tree, root, log);
        }
        close(fds[1]);
        std::string line;
        char buf[256];
        for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) {
            line.append(buf, size_t(n));
        }
        close(fds[0]);
        waitpid(pid, nullptr, 0);
        std::istringstream in(line);
        ok = bool(in >> f.made_it >> f.cpu_s >> f.files >> f.reopened >> f.programs >> f.textures);
        state.SetIterationTime(f.cpu_s);
    }
    if (!ok || f.made_it == 0) {
        std::ifstream in(log);
        std::stringstream s;
        s << in.rdbuf();
        const std::string text = s.str();
        std::fprintf(stderr, "%s\n", text.substr(text.size() > 4000 ? text.size() - 4000 : 0).c_str());
        state.SkipWithError(ok ? "start-up asked for the test mode" : "start-up did not end");
    }
    state.counters["cpu_s"] = f.cpu_s;
    state.counters["data_files"] = double(f.files);
    state.counters["data_files_reopened"] = double(f.reopened);
    state.counters["gl_programs"] = double(f.programs);
    state.counters["gl_textures"] = double(f.textures);
    std::filesystem::remove_all(dir);
}

}  // namespace

// CPU time in the child, one start-up.
BENCHMARK(BM_StartUpToTheFlow)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
