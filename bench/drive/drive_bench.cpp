/*
 * Times three drive-model queries on stages built from the demo course files. StageData writes the
 * drive models into a temporary folder, builds the course's centre-line stations, and constructs a
 * clDriveMileage and a clDrive for one stage while the working directory is switched to that
 * folder. The mileage and forward-plane benchmarks feed those stations back in one after another
 * as query points. The route-set benchmark rebuilds the route node list singleton from the stage-0
 * folder on every iteration.
 */
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "bench_folder.h"
#include "datawriter/course.h"
#include "datawriter/drive_models.h"
#include "kelmor/drive/drive_manager.h"
#include "kelmor/drive/drive_mileage.h"

namespace {

// Course file stems indexed by stage id; DenseRange(0, 3) reaches each of the four.
const char* const kUnits[] = {"grd", "jun", "ice", "fac"};

// The stage's mileage and its centre-line stations, in a demo tree folder.
struct StageData {
    explicit StageData(int hstage)
    {
        char tmpl[] = "/tmp/kelmor-bench-XXXXXX";
        char old[4096];
        std::string error;
        course::Course c;
        // On failure dir stays empty, so the destructor removes nothing and both pointers stay
        // null, which makes every benchmark skip.
        if (mkdtemp(tmpl) == nullptr || getcwd(old, sizeof old) == nullptr) return;
        dir = tmpl;
        course::loadCourse(std::string(KELMOR_SOURCE_DIR) + "/courses/" + kUnits[hstage] + ".course", &c, &error);
        built = course::buildCourse(c);
        // The models are built while the folder is the working directory.
        if (!demodata::writeDriveModels(dir, &error) || chdir(tmpl) != 0) return;
        mileage.reset(new clDriveMileage(static_cast<nsKelmorGameDef::emStageId>(hstage)));
        clDriveLoadNodeList::destroy();
        drive.reset(new clDrive(static_cast<nsKelmorGameDef::emStageId>(hstage), nsKelmorGameDef::GAME_MODE_SINGLE, 1));
        // If the old directory cannot be restored, both models are dropped together so no
        // benchmark runs from the wrong folder.
        if (chdir(old) != 0) mileage.reset(), drive.reset();
    }
    ~StageData()
    {
        if (!dir.empty()) std::filesystem::remove_all(dir);
    }
    std::string dir;
    course::Built built;
    std::unique_ptr<clDriveMileage> mileage;
    std::unique_ptr<clDrive> drive;
};

void BM_CalcMileage(benchmark::State& state)
{
    StageData d(static_cast<int>(state.range(0)));
    if (!d.mileage || !d.mileage->isInitialized()) {
        state.SkipWithError("no mileage model");
        return;
    }
    size_t k = 0;
    for (auto _ : state) {
        // Stations are visited in turn and wrap around: with 500 stations, iteration 501 queries
        // station 0 again.
        const course::Station& s = d.built.stations[k++ % d.built.stations.size()];
        benchmark::DoNotOptimize(d.mileage->calcMileage(1, nsSystem::nsMath::clVector3f(s.x, s.y, s.z)));
    }
}
BENCHMARK(BM_CalcMileage)->DenseRange(0, 3);

// The nearest main-line plane ahead, from each centre-line station in turn.
void BM_RouteForwardPlane(benchmark::State& state)
{
    StageData d(static_cast<int>(state.range(0)));
    if (!d.drive || !d.drive->m_initialized) {
        state.SkipWithError("no route model");
        return;
    }
    size_t k = 0;
    for (auto _ : state) {
        const course::Station& s = d.built.stations[k++ % d.built.stations.size()];
        benchmark::DoNotOptimize(d.drive->getForwardPlaneIndex(nsSystem::nsMath::clVector3f(s.x, s.y, s.z)));
    }
}
BENCHMARK(BM_RouteForwardPlane)->DenseRange(0, 3);

// Start-up's twelve route sets, from the files.
void BM_BuildRouteSets(benchmark::State& state)
{
    StageData d(0);
    BenchFolder in(state, d.dir, "no demo tree");
    if (!in.ok()) return;
    for (auto _ : state) {
        // Destroying first makes every timed iteration a full build of the route sets from the
        // files, not a lookup of an existing instance.
        clDriveLoadNodeList::destroy();
        clDriveLoadNodeList::create();
        benchmark::DoNotOptimize(clDriveLoadNodeList::getInstance().isError());
    }
    // Leaves no route node list behind for the benchmarks that follow.
    clDriveLoadNodeList::destroy();
}
BENCHMARK(BM_BuildRouteSets)->Unit(benchmark::kMillisecond);

}  // namespace
