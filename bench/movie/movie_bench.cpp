// A frame of the attract movie. The player's step over the demo movie
// (1280 x 720 MPEG-1 at 30000/1001 pictures a second, 59.94 steps a second):
// CPU for decoding and converting, a picture every other step, and no
// allocation of ours after the first. The screen on the menu rig: one
// 1280 x 720 x 4-byte texture upload in a frame with a new picture, none in
// the others. Under Mesa's software renderer the screen's time is the
// renderer's; its counts hold on any GPU.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "alloc_count.h"
#include "datawriter/movie_writer.h"
#include "kelmor/menu/advertise_movie.h"
#include "kernel/tallowmir/ca_play_sfd.h"
#include "kernel/tallowmir/glprocs_link.h"
#include "support/menu_rig.h"

namespace {

const unsigned long long kFrameBytes = 1280ull * 720 * 4;

}  // namespace

static void BM_MoviePlayerStep(benchmark::State& state)
{
    char tmpl[] = "/tmp/kelmor-bench-movie-XXXXXX";
    const std::string dir = mkdtemp(tmpl) != nullptr ? tmpl : "";
    const std::string path = dir + "/movie.sfd";
    std::string error;
    if (dir.empty() || !demodata::writeNumberedMovie(path, 1280, 720, demodata::MOVIE_FRAMES, &error)) {
        state.SkipWithError("no movie");
        return;
    }
    std::unique_ptr<uint8_t[]> frame(new uint8_t[kFrameBytes]);
    caPlaySFD sfd;
    sfd.initMw();
    sfd.create(1280, 720);
    sfd.playfile(path.c_str());
    sfd.getFrame(frame.get(), 1280, 720);
    long pictures = 0, steps = 0, allocations = 0;
    for (auto _ : state) {
        if (sfd.getStatus() != MWE_PLY_STAT_PLAYING) {
            state.PauseTiming();
            sfd.playfile(path.c_str());
            state.ResumeTiming();
        }
        const long before = benchAllocations();
        pictures += sfd.getFrame(frame.get(), 1280, 720) == 0 ? 1 : 0;
        allocations += benchAllocations() - before;
        ++steps;
    }
    sfd.destroy();
    sfd.finishMw();
    unlink(path.c_str());
    rmdir(dir.c_str());
    state.counters["pictures"] = benchmark::Counter(double(pictures) / double(steps));
    state.counters["allocations"] = benchmark::Counter(double(allocations));
}
BENCHMARK(BM_MoviePlayerStep)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The whole screen a run, counted a frame: frames with one full movie upload
// (every other frame once the picture shows, 83 of 184), frames with more
// than one (none expected).
static void BM_AdvertiseMovieScreen(benchmark::State& state)
{
    menurig::MenuRig rig;
    if (!rig.error().empty()) {
        state.SkipWithError(rig.error().c_str());
        return;
    }
    orvaglSetCounting(true);
    long frames = 0, full = 0, more = 0;
    rig.onFrame = [&](int) {
        const unsigned long long bytes = orvaglFrameCounts().uploadBytes;
        ++frames;
        // Besides the frame's few small sprite uploads.
        full += bytes / kFrameBytes == 1 ? 1 : 0;
        more += bytes / kFrameBytes > 1 ? 1 : 0;
    };
    for (auto _ : state) {
        SeqAdvertiseMovie();
    }
    rig.onFrame = nullptr;
    orvaglSetCounting(false);
    state.counters["frames"] = benchmark::Counter(double(frames), benchmark::Counter::kAvgIterations);
    state.counters["full_uploads"] = benchmark::Counter(double(full), benchmark::Counter::kAvgIterations);
    state.counters["more_than_one"] = benchmark::Counter(double(more), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_AdvertiseMovieScreen)->Unit(benchmark::kMillisecond)->Iterations(1)->MeasureProcessCPUTime();
