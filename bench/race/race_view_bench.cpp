// The race's view and feel per frame: the race camera's update and setup
// without GL, a zone search over 256 zones, the own car's seat record and
// sound control, and the race's device output.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "carcore/grdcoll.h"
#include "datawriter/car_tune.h"
#include "datawriter/demo_tree.h"
#include "datawriter/drive_models.h"
#include "datawriter/race_scripts.h"
#include "kelmor/car/car_disp_container.h"
#include "kelmor/car/car_object.h"
#include "kelmor/coll/collision_head.h"
#include "kelmor/device/device.h"
#include "kelmor/car/grd_attr_data.h"
#include "kernel/kelmor_device-sheet.h"
#include "kelmor/race/camera.h"
#include "kelmor/race/game_io.h"
#include "kelmor/race/race.h"
#include "kelmor/race/race_event.h"
#include "kelmor/race/race_scene.h"
#include "kelmor/race/race_service.h"
#include "kernel/input_device.h"
#include "kernel/sq_app_conf.h"

using namespace nsKelmorGameDef;

namespace {

// The demo race scripts in a folder of their own, the canyon's ground, a race service.
bool raceFolder(benchmark::State& state)
{
    // The template is static, so mkdtemp fills it in only once and later calls reuse the same
    // folder, and made keeps the scripts from being written a second time when several benchmarks
    // call this.
    static char dir[] = "/tmp/kelmor-bench-view-XXXXXX";
    static bool made = false;
    std::string error;
    if (!made) {
        if (mkdtemp(dir) == nullptr || !demodata::writeRaceScripts(dir, &error) ||
            !demodata::writeCarTuneScripts(dir, &error) || !demodata::writeDriveModels(dir, &error)) {
            state.SkipWithError("no working folder");
            return false;
        }
        made = true;
    }
    // Each call changes into the folder, since files are read and written there by relative paths,
    // such as data-kelmor/config/... in BM_ZoneSearch256.
    if (chdir(dir) != 0) {
        state.SkipWithError("no working folder");
        return false;
    }
    if (!clSqAppConf::isLive()) clSqAppConf::create("none/kernel.nut");
    clGroundColl::setGround(&cgrd_grd_data, nullptr);
    // The app configuration is made only once per process, but the game IO and the race service
    // are destroyed and built again on every call, so each benchmark starts from a fresh
    // single-player Grand Canyon setup.
    clGameIo::destroy();
    clGameIo::create();
    clGameIo::getInstance().setGameMode(GAME_MODE_SINGLE);
    clGameIo::getInstance().setStageId(STAGE_ID_GRAND_CANYON);
    clRaceService::destroy();
    // On false the caller returns before its loop.
    return clRaceService::create(true);
}

}  // namespace

static void BM_RaceCameraFrame(benchmark::State& state)
{
    if (!raceFolder(state)) return;
    clCamera cam(clRaceService::getInstance().getRaceConf(), CAR_ID_Q1_A, 0, 0, 960, 576);
    // The camera starts at player 1's grid slot: the posture is turned about Y by the grid
    // direction, scaled by pi/180 from degrees to radians, then moved to the grid position.
    stGridSetting g = clGameIo::getInstance().getGridSettingParam(PLAYER_ID_1);
    clMatrix posture;
    posture.identity();
    posture.rotateAY(g.m_dir * 0.017453292f);
    posture.setTrans(g.m_x, g.m_y, g.m_z);
    cam.setPostureMatrix(posture);
    cam.setSpeed(120.0f);
    cam.setup(true);
    int n = 0;
    for (auto _ : state) {
        // Elements 12 and 14 grow by half of elements 8 and 10 each frame, so the followed posture
        // drifts steadily across the x-z plane without turning.
        posture.list[12] += 0.5f * posture.list[8];
        posture.list[14] += 0.5f * posture.list[10];
        cam.setPostureMatrix(posture);
        // Boost is on for 20 of every 64 frames: (++n & 63) runs 1 to 63 and then 0, and values 0
        // to 19 are below 20, so n = 19 is on, n = 20 is off, and n = 64 is on again.
        cam.setBoost((++n & 63) < 20);
        cam.update(false, false);
        cam.setup(false);
        benchmark::DoNotOptimize(cam.getPositionY());
    }
    clRaceService::destroy();
}
BENCHMARK(BM_RaceCameraFrame);

static void BM_ZoneSearch256(benchmark::State& state)
{
    if (!raceFolder(state)) return;
    // 256 glare bands in a row along x; the followed car sits in the last one.
    std::string error;
    // These two writes replace the stage's zone count and zone functions, so zone i's inner edge
    // runs in x from 200i to 200i+100 at z 0, and its outer edge spans the same x at z -100.
    demodata::writeFile("data-kelmor/config/race_event_st01.nut", "AREA_DATA_NUM <- 256\n", &error);
    demodata::writeFile("data-kelmor/config/race_event_func.nut",
                        "function getDefaultHdrParam(i) {}\n"
                        "function getAreaPlane(i) { ::EVENT <- 0; ::IN_P1X <- i * 200.0; ::IN_P1Z <- 0.0;\n"
                        "  ::IN_P2X <- i * 200.0 + 100.0; ::IN_P2Z <- 0.0; ::OUT_P1X <- i * 200.0; ::OUT_P1Z <- -100.0;\n"
                        "  ::OUT_P2X <- i * 200.0 + 100.0; ::OUT_P2Z <- -100.0; }\n"
                        "function getHdrParam(i) { ::IN_GAMMA <- 0.5; ::OUT_GAMMA <- 1.0; }\n",
                        &error);
    // The event reads the scripts written above when it is built, so the writes must come first.
    clRaceEvent ev(STAGE_ID_GRAND_CANYON);
    if (ev.m_hdr_area_list.size() != 256) {
        state.SkipWithError("zones not built");
        return;
    }
    // z steps down by 0.5 from -1.5 to -98.5 and then jumps back to -1.0, so the car stays between
    // the edges at z 0 and z -100.
    float z = -1.0f;
    for (auto _ : state) {
        z = z < -98.0f ? -1.0f : z - 0.5f;
        // x = 255 * 200 + 50 = 51050, the middle of zone 255 (51000 to 51100), which is the last
        // zone built.
        ev.setCarPosition(0, 255 * 200.0f + 50.0f, 0.0f, z);
        ev.update();
        benchmark::DoNotOptimize(ev.getHDRParam().m_gamma_threshold);
    }
    // Writing the demo race scripts again puts back the two files replaced above for later
    // benchmarks.
    demodata::writeRaceScripts(".", &error);
    clRaceService::destroy();
}
BENCHMARK(BM_ZoneSearch256);

static void BM_SeatRecordAndSound(benchmark::State& state)
{
    if (!raceFolder(state)) return;
    // The container has to exist before the car is built and outlive it, so the car lives in the
    // inner block, which ends before destroy.
    clCarDispContainer::create();  // the car takes its display from it
    {
        clCarObject car(PLAYER_ID_1,
                        nsRaceScene::gridCarParam(PLAYER_ID_1, PLAYER_ID_1, CAR_ID_Q1_A, static_cast<emCabinetColor>(0)),
                        true);
        car.setFocusFlag_(true);
        stKSCarData d;
        for (auto _ : state) {
            car.getKSCarData_(&d);
            car.updateSound_();
            benchmark::DoNotOptimize(d.m_acc[1]);
        }
    }
    clCarDispContainer::destroy();
    clRaceService::destroy();
}
BENCHMARK(BM_SeatRecordAndSound);

static void BM_RaceDeviceOutput(benchmark::State& state)
{
    if (!raceFolder(state)) return;
    // Input devices and ground attribute data are made before the race and destroyed only after
    // the block that holds it has ended.
    clInputDevice::create();
    clGrdAttrData::create();
    {
        // The race's own part of the device output: the hub's steering is
        // the inert wheel and its seat the base seat, which take the calls
        // and send nothing.
        struct BaseSeat : clKelmorSheetDevice {
            BaseSeat() : clKelmorSheetDevice(KSGS_NO, true) {}
        } seat;
        clRace race;
        // With the race's device replaced by one on the base seat, updateDevice sends its output
        // there.
        race.m_device.reset(new clDevice(&seat, 0, true));
        race.m_cnt = 0;
        clPlayerCar& car = *race.getCar(PLAYER_ID_1)->getCarLogic_();
        // 100 / 3.6 is about 27.78, which is 100 km/h as metres per second along z, so the output
        // is worked out for a moving car.
        clVector3 force(0.0f, 0.0f, 100.0f / 3.6f);
        car.setForce(&force);
        // The car is on the ground with different ground under its left wheels (SNOW1) and its
        // right wheels (ICE2).
        car.m_fly = false;
        car.m_left_grdid = SNOW1;
        car.m_right_grdid = ICE2;
        for (auto _ : state) {
            race.updateDevice();
        }
    }
    clGrdAttrData::destroy();
    clInputDevice::destroy();
    clRaceService::destroy();
}
BENCHMARK(BM_RaceDeviceOutput);
