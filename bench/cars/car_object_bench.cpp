// One player car actor's frame on a real stage: its step (physics, boost
// blend, breakables, jump test, box) and its hit pass against a second car.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "carcore/grdcoll.h"
#include "carcore/planehitmanager.h"
#include "datawriter/car_tune.h"
#include "datawriter/race_scripts.h"
#include "kelmor/car_collision.h"
#include "kelmor/car_enemy_object.h"
#include "kelmor/car_object.h"
#include "kelmor/coll/collision_head.h"
#include "kelmor/race/game_io.h"
#include "kelmor/race/race_service.h"

using namespace nsKelmorGameDef;

static void BM_PlayerCarFrame(benchmark::State& state)
{
    char dir[] = "/tmp/kelmor-bench-XXXXXX";
    std::string error;
    char old[4096];
    if (mkdtemp(dir) == nullptr || !demodata::writeRaceScripts(dir, &error) ||
        !demodata::writeCarTuneScripts(dir, &error) || getcwd(old, sizeof old) == nullptr || chdir(dir) != 0) {
        state.SkipWithError("no working folder");
        return;
    }
    clGroundColl::setGround(&cgrd_grd_data, nullptr);
    clPlaneHitLayerManager::create()->createLayer(PLANE_LAYER_ID_GROUND, cgrdw_grd_data, 0);
    clGameIo::create();
    clGameIo& io = clGameIo::getInstance();
    io.setGameMode(GAME_MODE_SINGLE);
    io.setStageId(STAGE_ID_GRAND_CANYON);
    io.setOtherCarMember(0);
    clRaceService::create(true);

    auto make = [&](emPlayerId hid) {
        stGridSetting g = io.getGridSettingParam(hid);
        clCarObjectParam p;
        p.m_player_id = hid;
        p.m_car_id = CAR_ID_Q2_A;
        p.m_x = g.m_x;
        p.m_z = g.m_z;
        p.m_dir = g.m_dir;
        return std::make_unique<clCarObject>(hid, p, true);
    };
    std::unique_ptr<clCarObject> car = make(PLAYER_ID_1);
    std::unique_ptr<clCarObject> other = make(PLAYER_ID_2);
    clCarCollision::addRegistCar(car.get());
    clCarCollision::addRegistCar(other.get());
    car->setIdleFlag_(false);
    for (auto _ : state) {
        // Circling near the grid keeps the car on the stage for any number
        // of frames.
        car->input_(0.6f, 0.7f, 0.0f, false);
        car->update_();
        car->updateHit();
        benchmark::DoNotOptimize(car->getCarLogic_()->m_tns.x);
    }
    clCarCollision::clear();
    car.reset();
    other.reset();
    clRaceService::destroy();
    clGameIo::destroy();
    clPlaneHitLayerManager::destroy();
    clGroundColl::setGround(nullptr, nullptr);
    if (chdir(old) != 0) {
        state.SkipWithError("cannot return to the working folder");
    }
}
BENCHMARK(BM_PlayerCarFrame);
