// A healthy boot against the simulated cabinet, counted in frames by stage:
// the seat's bring-up, the steering units' reset and self check, and the
// centring of a wheel 30 raw steps off its centre. Each stage should take
// no more than its devices' own waits plus 30 frames.
#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include "boot/boot_rig.h"
#include "kernel/kelmor_device-sheet.h"
#include "base/root_path.h"
#include "service/calibration_job.h"

namespace {

class BootBench : public boottest::BootRig {
public:
    void TestBody() override {}
    // Frames of each stage of one boot, and of each the frames the boot
    // itself adds past what its devices report: after the seat's board is
    // ready and after it is at neutral, and after both wheels are centred.
    bool Run(int* hseat, int* hsteer, int* hcentre, int* hseat_added, int* hcentre_added)
    {
        SetUp();
        StartCabinet();
        // Raw 98: 30 steps left of the centre 128.
        m_units->setPosition(0, float(98 * 256 + 128 - 32768) / 32767.0f);
        *hseat = *hsteer = *hcentre = *hseat_added = *hcentre_added = 0;
        m_watch = [&] {
            clKelmorSheetDevice& seat = clKelmorSheetDevice::getInstance();
            const int status = seat.getGameStatus();
            const emKelmorSheetActuatorStatus actuator = seat.getReceiveActuatorStatus();
            struct stat st;
            const bool steered = lstat(RootPath("/var/tmp/steer_init").c_str(), &st) == 0;
            if (status == KSGS_MOTIONBD_COMMUNICATION_CHECK || status == KSGS_MOTIONBD_NEUTRAL_POSITION) {
                ++*hseat;
                // The board ready while still asked to check it, or at neutral still asked to go there.
                if ((status == KSGS_MOTIONBD_COMMUNICATION_CHECK && actuator == KSAS_UNIT_INITIALIZED) ||
                    (status == KSGS_MOTIONBD_NEUTRAL_POSITION && actuator == KSAS_NEUTRAL_POSITION)) {
                    ++*hseat_added;
                }
            } else if (status == KSGS_HANDLE_INITIALIZE) {
                ++*(steered ? hcentre : hsteer);
                if (steered && clCalibrationJob::sm_center_set[0] == 2 && clCalibrationJob::sm_center_set[1] == 2) {
                    ++*hcentre_added;
                }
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
    int seat = 0, steer = 0, centre = 0, seat_added = 0, centre_added = 0;
    for (auto _ : state) {
        BootBench bench;
        if (!bench.Run(&seat, &steer, &centre, &seat_added, &centre_added)) {
            state.SkipWithError("the boot did not go through");
            return;
        }
    }
    state.counters["seat_frames"] = seat;
    state.counters["steering_frames"] = steer;
    state.counters["centring_frames"] = centre;
    state.counters["seat_frames_added"] = seat_added;
    state.counters["centring_frames_added"] = centre_added;
}
BENCHMARK(BM_HealthyBootByStage)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
