// Loading and running a 1,000-line configuration script, as a clSQObject does
// for every configuration file.
#include <benchmark/benchmark.h>

#include <string>

#include "datawriter/demo_tree.h"
#include "kernel/sq_object.h"
#include "script/sq_nuc.h"
#include <cstdlib>
#include <filesystem>

namespace {

// A temporary folder for the benchmark's script files.
struct BenchDir {
    BenchDir()
    {
        std::string tmpl = "/tmp/kelmor-bench-XXXXXX";
        if (mkdtemp(tmpl.data()) != nullptr) {
            path = tmpl;
        }
    }
    ~BenchDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string operator/(const std::string& rel) const { return path + "/" + rel; }
    std::string path;
};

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
    std::string twin = dir / "config.nuc";
    sqs::precompileFile(path, twin, &error);
    for (auto _ : state) {
        clSQObject sq(path.c_str(), 1024);
        benchmark::DoNotOptimize(sq.get<int>("PARAM_INT_249", nullptr));
    }
}
BENCHMARK(BM_LoadPrecompiledConfigScript)->Unit(benchmark::kMillisecond);

}  // namespace
