// The game logic of one race frame (`updateGame`): input, 19 computer cars,
// the player car, car hits, the referee, with the declarations that stand in
// for the camera, HUD and effects. Every stage, after the countdown, with the
// own car driven along the course and the clock held, so the race runs on
// instead of standing on the grid into the time-out.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "bench_folder.h"
#include "race_bench_folder.h"
#include "carcore/grdcoll.h"
#include "datawriter/car_tune.h"
#include "datawriter/course.h"
#include "datawriter/drive_models.h"
#include "datawriter/race_scripts.h"
#include "kelmor/race/game_io.h"
#include "kelmor/race/race.h"
#include "kelmor/race/race_service.h"
#include "kernel/input_device.h"

using namespace nsKelmorGameDef;

namespace {

// The wheel and pedals of the centre-line driver for the own car, read from
// its referee record each frame.
class CentreLineWheel : public clInputInterface {
public:
    CentreLineWheel(const course::Built& hbuilt, emPlayerId hown) : m_built(hbuilt), m_own(hown) {}
    float getAnalogAX() const override { return m_in.steer; }
    float getGameAnalogAX() const override { return m_in.steer; }
    float getAnalogR() const override { return m_in.accel; }
    float getAnalogL() const override { return m_in.brake; }
    void exec() override
    {
        if (!clRaceService::isLive()) return;
        const clGameRule& r = clRaceService::getInstance().getGameRule();
        float x, y, z, fx, fy, fz, vx, vy, vz;
        if (!r.getCarPosition(m_own, &x, &y, &z) || !r.getCarPostureForward(m_own, &fx, &fy, &fz) ||
            !r.getCarForce(m_own, &vx, &vy, &vz)) {
            return;
        }
        const float dir = std::atan2(fx, fz) * 57.29578f;
        const float kmh = std::sqrt(vx * vx + vy * vy + vz * vz) * 3.6f;
        m_in = course::centreLineDriver(m_built, x, z, dir, kmh, &m_station);
    }

private:
    const course::Built& m_built;
    emPlayerId m_own;
    int m_station = -1;
    course::DriverInputs m_in = {0.0f, 1.0f, 0.0f};
};

}  // namespace

static void BM_RaceUpdateGame19Cars(benchmark::State& state)
{
    const std::string dir = raceScriptFolder(state);
    if (dir.empty()) return;
    BenchFolder in(state, dir);
    if (!in.ok()) return;
    const emStageId stage = static_cast<emStageId>(state.range(0));
    static const char* const units[] = {"grd", "jun", "ice", "fac"};
    course::Course c;
    std::string error;
    if (!course::loadCourse(std::string(KELMOR_SOURCE_DIR) + "/courses/" + units[stage] + ".course", &c, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const course::Built built = course::buildCourse(c);
    clInputDevice::create();
    clGameIo::create();
    clGameIo::getInstance().setGameMode(GAME_MODE_SINGLE);
    clGameIo::getInstance().setStageId(stage);
    const emPlayerId own = clGameIo::getInstance().getActiveMachineId();
    clInputDevice& devices = clInputDevice::getInstance();
    delete devices.m_device_list[0];
    devices.m_device_list[0] = new CentreLineWheel(built, own);
    clGroundColl::setGround(clGameIo::getStageParam(stage)->m_grd_header, nullptr);
    clRaceService::create(true);
    {
        clRace race;
        race.setMaster();
        race.setInputDataUse(true);
        race.setNoTimeSubtract();
        race.m_cnt = 0;  // after the start
        for (auto _ : state) {
            // The application loop reads the devices before each frame.
            devices.exec();
            race.updateGame();
        }
        // How far the own car came, and whether the race still ran.
        const clGameRule& r = clRaceService::getInstance().getGameRule();
        state.counters["mileage"] = r.getMileage(own, true);
        state.counters["running"] = r.getRaceStatus(own) == RACE_STATUS_RUNNING ? 1 : 0;
    }
    clRaceService::destroy();
    clGameIo::destroy();
    clInputDevice::destroy();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_RaceUpdateGame19Cars)->DenseRange(STAGE_ID_TOP, STAGE_ID_END)->Unit(benchmark::kMicrosecond);
