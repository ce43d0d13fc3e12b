// Race frames on the canyon: one player car actor's frame (its step and its
// hit pass against a second car), and the game logic of a frame with the
// grid full.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "carcore/grdcoll.h"
#include "carcore/planehitmanager.h"
#include "datawriter/car_tune.h"
#include "datawriter/drive_models.h"
#include "datawriter/race_scripts.h"
#include "kelmor/car/car_collision.h"
#include "kelmor/car/car_disp_container.h"
#include "kelmor/car/car_enemy_object.h"
#include "kelmor/car/car_object.h"
#include "kelmor/coll/collision_head.h"
#include "kelmor/drive/drive_load_node_list.h"
#include "kelmor/race/game_io.h"
#include "kelmor/race/race_service.h"
#include "kelmor/race/race_scene.h"

using namespace nsKelmorGameDef;

namespace {

// A working folder with the demo race scripts, car tunes and routes, the
// canyon's ground and walls, and a single race's service.
class BenchRace {
public:
    explicit BenchRace(int hothers)
    {
        char dir[] = "/tmp/kelmor-bench-XXXXXX";
        std::string error;
        if (mkdtemp(dir) == nullptr || !demodata::writeRaceScripts(dir, &error) ||
            !demodata::writeCarTuneScripts(dir, &error) || !demodata::writeDriveModels(dir, &error) ||
            getcwd(m_old, sizeof m_old) == nullptr || chdir(dir) != 0) {
            return;
        }
        clGroundColl::setGround(&cgrd_grd_data, nullptr);
        clPlaneHitLayerManager::create()->createLayer(PLANE_LAYER_ID_GROUND, cgrdw_grd_data, 0);
        clDriveLoadNodeList::create();
        clGameIo::create();
        clGameIo& io = clGameIo::getInstance();
        io.setGameMode(GAME_MODE_SINGLE);
        io.setStageId(STAGE_ID_GRAND_CANYON);
        io.setOtherCarMember(hothers);
        clRaceService::create(true);
        // Each car takes its display from the container (models are not
        // loaded without a window).
        clCarDispContainer::create();
        m_ok = true;
    }
    ~BenchRace()
    {
        clCarCollision::clear();
        if (!m_ok) {
            return;
        }
        clCarDispContainer::destroy();
        clRaceService::destroy();
        clGameIo::destroy();
        clDriveLoadNodeList::destroy();
        clPlaneHitLayerManager::destroy();
        clGroundColl::setGround(nullptr, nullptr);
        m_ok = chdir(m_old) == 0;
    }

    static clCarObjectParam param(emPlayerId hid)
    {
        return nsRaceScene::gridCarParam(hid, hid, CAR_ID_Q2_A, static_cast<emCabinetColor>(0));
    }

    bool m_ok = false;

private:
    char m_old[4096];
};

}  // namespace

static void BM_PlayerCarFrame(benchmark::State& state)
{
    BenchRace race(0);
    if (!race.m_ok) {
        state.SkipWithError("no working folder");
        return;
    }
    auto car = std::make_unique<clCarObject>(PLAYER_ID_1, BenchRace::param(PLAYER_ID_1), true);
    auto other = std::make_unique<clCarObject>(PLAYER_ID_2, BenchRace::param(PLAYER_ID_2), true);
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
}
BENCHMARK(BM_PlayerCarFrame);

// The player's truck and 19 computer trucks on their routes (radars, wall
// rays, physics), the battle manager, the collision reactions, every car's
// hit pass and the referee.
static void BM_RaceFrameNineteenComputerTrucks(benchmark::State& state)
{
    BenchRace race(19);
    if (!race.m_ok) {
        state.SkipWithError("no working folder");
        return;
    }
    clRaceService& service = clRaceService::getInstance();
    auto player = std::make_unique<clCarObject>(PLAYER_ID_1, BenchRace::param(PLAYER_ID_1), true);
    clCarCollision::addRegistCar(player.get());
    std::vector<std::unique_ptr<clCarEnemyObject>> cars;
    for (int i = 0; i < 19; ++i) {
        const emPlayerId id = static_cast<emPlayerId>(PLAYER_COM_TOP + i);
        cars.push_back(std::make_unique<clCarEnemyObject>(id, BenchRace::param(id), true));
        clCarCollision::addRegistCar(cars.back().get());
    }
    player->setIdleFlag_(false);
    for (auto _ : state) {
        service.getRaceCarBattleManager().update();
        service.getRaceCarCollitionReaction().update();
        // The player circles near the grid; the computer trucks lap on.
        player->input_(0.6f, 0.7f, 0.0f, false);
        player->update_();
        for (auto& c : cars) {
            c->input(0.0f, 0.0f, 0.0f, false);
            c->setIdleFlag(false);
            c->update();
        }
        player->updateHit();
        for (auto& c : cars) c->updateHit();
        service.getGameRule().update(false);
        benchmark::DoNotOptimize(cars.back()->getPosition().x);
    }
    clCarCollision::clear();
}
BENCHMARK(BM_RaceFrameNineteenComputerTrucks)->Unit(benchmark::kMicrosecond);
