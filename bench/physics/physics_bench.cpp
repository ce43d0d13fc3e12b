// One player truck step, one computer truck step, and one frame of a player
// with twenty computer trucks, on a real stage behind the centre-line driver.
#include <benchmark/benchmark.h>

// The drive harness is a test utility; the benchmarks build it in directly.
#include "support/drive_harness.cpp"

using driveharness::DriveHarness;
using driveharness::Inputs;

static void BM_PlayerCarStep(benchmark::State& state)
{
    DriveHarness h(static_cast<int>(state.range(0)), 0);
    clPlayerCar& car = h.player();
    int station = -1;
    for (auto _ : state) {
        Inputs in = h.driverInputs(car.m_tns, car.m_dir, car.m_speed, &station);
        car.exec(in.steer, in.accel, in.brake, true);
    }
    state.SetLabel(driveharness::stageName(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_PlayerCarStep)->DenseRange(0, driveharness::STAGE_COUNT - 1);

static void BM_EnemyCarStep(benchmark::State& state)
{
    DriveHarness h(static_cast<int>(state.range(0)), 1);
    clEnemyCar& car = h.enemy(0);
    int station = -1;
    for (auto _ : state) {
        Inputs in = h.driverInputs(car.m_tns, car.m_dir, car.m_speed, &station);
        car.exec(in.steer, in.accel, in.brake, true);
    }
    state.SetLabel(driveharness::stageName(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_EnemyCarStep)->DenseRange(0, driveharness::STAGE_COUNT - 1);

// The figure to hold: one player and twenty computer trucks under 0.3 ms.
static void BM_OnePlayerTwentyComputerCars(benchmark::State& state)
{
    DriveHarness h(static_cast<int>(state.range(0)), 20);
    for (auto _ : state) {
        h.drive(1);
    }
    state.SetLabel(driveharness::stageName(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_OnePlayerTwentyComputerCars)->DenseRange(0, driveharness::STAGE_COUNT - 1)->Unit(benchmark::kMicrosecond);
