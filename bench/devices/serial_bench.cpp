// One service step of each serial device over a pseudo-terminal, with the
// simulated unit answering on its own thread.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "kelmor/device/kelmor_device-sheetMDX.h"
#include "kelmor/device/steer_dual.h"
#include "base/root_path.h"
#include "kernel/sheet_motor_device.h"
#include "kernel/sq_app_conf.h"
#include "kernel/steer_dual_device.h"
#include "sim/seat_controller.h"
#include "sim/steer_units.h"

namespace {

// A private path root for the line's link, removed afterwards.
class BenchRoot {
public:
    BenchRoot()
    {
        char tmpl[] = "/tmp/kelmor-bench-XXXXXX";
        if (mkdtemp(tmpl) != nullptr) {
            m_path = tmpl;
            SetRootPath(m_path);
        }
    }
    ~BenchRoot()
    {
        SetRootPath("");
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    bool ok() const { return !m_path.empty(); }

private:
    std::string m_path;
};

void BM_SteerServiceStep(benchmark::State& state)
{
    BenchRoot root;
    SimSteerUnits units(2);
    if (!root.ok() || !units.open("/dev/tts/0")) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    units.start();
    clSqAppConf::create("/nonexistent/kernel.nut");
    clSteerDualDevice::create();
    clSteerDualDevice& d = clSteerDualDevice::getInstance();
    d.setUseFlag(true, true);
    int n = 0;
    for (auto _ : state) {
        if ((++n & 15) == 0) {
            d.setDirectTRQ(0, static_cast<unsigned char>(n));
        }
        d.serviceStep();
    }
    clSteerDualDevice::destroy();
    clSqAppConf::destroy();
    units.stop();
}
BENCHMARK(BM_SteerServiceStep);

// What the seat's service step does with the board once it is initialised:
// a status request and the read of the reply.
void BM_SeatServiceStep(benchmark::State& state)
{
    BenchRoot root;
    SimSeat seat(nullptr);
    if (!root.ok() || !seat.open("/dev/tts/1")) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    seat.start();
    clSqAppConf::create("/nonexistent/kernel.nut");
    {
        clSheetMotorDevice dev;
        for (auto _ : state) {
            dev.dummy();
            benchmark::DoNotOptimize(dev.checkResponse());
        }
    }
    clSqAppConf::destroy();
    seat.stop();
}
BENCHMARK(BM_SeatServiceStep);

// One race frame of device work: the force feedback's update and the seat's
// race step, with both simulated units answering on their own threads.
void BM_RaceFrameDevices(benchmark::State& state)
{
    BenchRoot root;
    SimSteerUnits units(2);
    SimSeat seat(nullptr);
    if (!root.ok() || !units.open("/dev/tts/0") || !seat.open("/dev/tts/1")) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    units.start();
    seat.start();
    clSqAppConf::create("/nonexistent/kernel.nut");
    clSteerDualDevice::create();
    clKelmorSheetDeviceMDX::create(KSGS_NO, true);
    {
        clSteerDual ffb;
        clSteerDualDevice& d = clSteerDualDevice::getInstance();
        for (int i = 0; i < 2000 && !ffb.checkStatus(); ++i) {
            ffb.update();
            d.serviceStep();
        }
        clKelmorSheetDeviceMDX& s = static_cast<clKelmorSheetDeviceMDX&>(clKelmorSheetDevice::getInstance());
        s.setAngle(10.0f, 0.0f, 0.0f);
        for (auto _ : state) {
            ffb.update();
            s.raceSheetDrive();
            state.PauseTiming();
            d.serviceStep();  // the service thread's share, not the frame's
            state.ResumeTiming();
        }
        if (!ffb.checkStatus()) {
            state.SkipWithError("the force feedback did not come up");
        }
        d.stop();  // the parking sequence then ends at once
    }
    clKelmorSheetDevice::destroy();
    clSteerDualDevice::destroy();
    clSqAppConf::destroy();
    seat.stop();
    units.stop();
}
BENCHMARK(BM_RaceFrameDevices);

}  // namespace
