// Loading and running a 1,000-line configuration script, as a clSQObject does
// for every configuration file; and one object used all day long.
#include <benchmark/benchmark.h>

#include <string>

#include "datawriter/demo_tree.h"
#include "kernel/sq_object.h"
#include "script/sq_nuc.h"
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

// A temporary folder for the benchmark's script files.
struct BenchDir {
    BenchDir()
    {
        // mkdtemp rewrites the XXXXXX in place through data(); if it fails, path stays empty.
        std::string tmpl = "/tmp/kelmor-bench-XXXXXX";
        if (mkdtemp(tmpl.data()) != nullptr) {
            path = tmpl;
        }
    }
    ~BenchDir()
    {
        std::error_code ec;
        // The error_code overload reports a failed removal through ec instead of throwing from the
        // destructor.
        std::filesystem::remove_all(path, ec);
    }
    std::string operator/(const std::string& rel) const { return path + "/" + rel; }
    std::string path;
};

// 250 rounds of four lines make the 1,000 lines. For i = 3, PARAM_INT_3 becomes 3, PARAM_FLOAT_3
// becomes 3.5 * 2.0, the table gets speed 3 and name car3, and PARAM_FLAG_3 is false because 3 is
// odd.
std::string configScript()
{
    std::string s = "// tuning table\n";
    for (int i = 0; i < 250; ++i) {
        std::string n = std::to_string(i);
        s += "PARAM_INT_" + n + " <- " + n + "\n";
        s += "PARAM_FLOAT_" + n + " <- " + n + ".5 * 2.0\n";
        s += "PARAM_TABLE_" + n + " <- { speed = " + n + ", name = \"car" + n + "\", grip = [1.0, 0.5, 0.25] }\n";
        s += "if (PARAM_INT_" + n + " % 2 == 0) { PARAM_FLAG_" + n + " <- true } else { PARAM_FLAG_" + n + " <- false }\n";
    }
    return s;
}

void BM_LoadConfigScript(benchmark::State& state)
{
    BenchDir dir;
    std::string error;
    std::string path = dir / "config.nut";
    demodata::writeFile(path, configScript(), &error);
    for (auto _ : state) {
        // The object is built and loaded inside the loop, so the time covers reading and running
        // the whole script; reading PARAM_INT_249, the last one set, keeps the result in use.
        clSQObject sq(path.c_str(), 1024);
        benchmark::DoNotOptimize(sq.get<int>("PARAM_INT_249", nullptr));
    }
}
BENCHMARK(BM_LoadConfigScript)->Unit(benchmark::kMillisecond);

void BM_LoadPrecompiledConfigScript(benchmark::State& state)
{
    BenchDir dir;
    std::string error;
    std::string path = dir / "config.nut";
    demodata::writeFile(path, configScript(), &error);
    // The precompiled twin lies beside the source with the .nuc ending, while the object is still
    // given the .nut path.
    std::string twin = dir / "config.nuc";
    sqs::precompileFile(path, twin, &error);
    for (auto _ : state) {
        clSQObject sq(path.c_str(), 1024);
        benchmark::DoNotOptimize(sq.get<int>("PARAM_INT_249", nullptr));
    }
}
BENCHMARK(BM_LoadPrecompiledConfigScript)->Unit(benchmark::kMillisecond);

// The process's resident memory in KB.
long residentKb()
{
    // The first two fields of /proc/self/statm are the total and resident sizes in pages. 2000
    // resident pages of 4096 bytes give 2000 * 4 = 8000 KB. If the file can't be opened or read,
    // the result is 0.
    long pages = 0;
    long resident = 0;
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (f != nullptr) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) {
            resident = 0;
        }
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// One object read 10 million times and called 2 million times, as a script
// read every frame is on a cabinet that runs all day. Resident memory after
// the first thousand rounds and at the end shows whether it stays flat.
void BM_OneObjectAllDay(benchmark::State& state)
{
    BenchDir dir;
    std::string error;
    std::string path = dir / "frame.nut";
    demodata::writeFile(path,
                        "SPEED <- 42\n"
                        "function Step(i, tag) { OUT <- i * 2; TAG <- tag + i % 10; HIST <- [i, {t = tag}] }\n",
                        &error);
    for (auto _ : state) {
        clSQObject sq(path.c_str(), 1024);
        long readsEarly = 0;
        for (int i = 0; i < 10000000; ++i) {
            if (sq.get<int>("SPEED", nullptr) != 42) {
                state.SkipWithError("a read went wrong");
                return;
            }
            // Memory is sampled after the first thousand reads, so growth is measured against an
            // object already in use.
            if (i == 1000) {
                readsEarly = residentKb();
            }
        }
        long readsLate = residentKb();
        long callsEarly = 0;
        for (int i = 0; i < 2000000; ++i) {
            // Each call selects Step, pushes i and "t", calls it, then reads OUT before finish;
            // for i = 5 the script sets OUT to 10, which is checked against 2 * i.
            sq.selectFunction("Step");
            sq.pushInt(i);
            sq.pushString("t");
            sq.callFunction(0);
            bool right = sq.get<int>("OUT", nullptr) == 2 * i;
            sq.finish();
            if (!right) {
                state.SkipWithError("a call went wrong");
                return;
            }
            if (i == 1000) {
                callsEarly = residentKb();
            }
        }
        // Each counter is the growth in resident KB from the sample taken at round 1000 to the end
        // of that loop.
        state.counters["reads_rss_growth_kb"] = static_cast<double>(readsLate - readsEarly);
        state.counters["calls_rss_growth_kb"] = static_cast<double>(residentKb() - callsEarly);
    }
}
// A single iteration timed in seconds, because one pass is 12 million operations.
BENCHMARK(BM_OneObjectAllDay)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
