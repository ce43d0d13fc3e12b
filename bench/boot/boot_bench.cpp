// A healthy boot against the simulated cabinet, counted in frames by stage:
// the seat's bring-up, the steering units' reset and self check, and the
// centring of a wheel 30 raw steps off its centre. Each stage should take
// no more than its devices' own waits plus 30 frames.
#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include "boot/boot_rig.h"
#include "kelmor/kelmor_device-sheet.h"
#include "kernel/root_path.h"

namespace {

class BootBench : public boottest::BootRig {
public:
    void TestBody() override {}
    // Frames of each stage of one boot.
    bool Run(int* hseat, int* hsteer, int* hcentre)
    {
        SetUp();
        StartCabinet();
        // Raw 98: 30 steps left of the centre 128.
        m_units->setPosition(0, float(98 * 256 + 128 - 32768) / 32767.0f);
        *hseat = *hsteer = *hcentre = 0;
        m_watch = [&] {
            const int status = clKelmorSheetDevice::getInstance().getGameStatus();
            struct stat st;
            const bool steered = lstat(RootPath("/var/tmp/steer_init").c_str(), &st) == 0;
            if (status == KSGS_MOTIONBD_COMMUNICATION_CHECK || status == KSGS_MOTIONBD_NEUTRAL_POSITION) {
                ++*hseat;
            } else if (status == KSGS_HANDLE_INITIALIZE) {
                ++*(steered ? hcentre : hsteer);
            }
        };
        auto boot = MakeBoot();
        boot->run();
        const bool ok = !boot->jumpTestMode() && !boot->isFailed();
        boot.reset();
        TearDown();
        return ok;
    }
};

void BM_HealthyBootByStage(benchmark::State& state)
{
    int seat = 0, steer = 0, centre = 0;
    for (auto _ : state) {
        BootBench bench;
        if (!bench.Run(&seat, &steer, &centre)) {
            state.SkipWithError("the boot did not go through");
            return;
        }
    }
    state.counters["seat_frames"] = seat;
    state.counters["steering_frames"] = steer;
    state.counters["centring_frames"] = centre;
}
BENCHMARK(BM_HealthyBootByStage)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
