// The car-to-car part of a race frame with a full grid: every car's hit pass
// against the other 23, the collision reactions' update and the computer
// cars' 40 radar sweeps.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "bench_folder.h"
#include "carcore/grdcoll.h"
#include "cars/test_cars.h"
#include "datawriter/race_scripts.h"
#include "kelmor/car/car_data.h"
#include "kelmor/car/car_search.h"
#include "kelmor/coll/collision_head.h"
#include "kelmor/race/game_io.h"
#include "kelmor/race/race_service.h"

using namespace nsKelmorGameDef;
using namespace testcars;

// Stops with a skip before any game object exists when the folder or the race scripts cannot be
// made.
static void BM_CarHitsFrame24Cars(benchmark::State& state)
{
    char dir[] = "/tmp/kelmor-bench-XXXXXX";
    std::string error;
    if (mkdtemp(dir) == nullptr || !demodata::writeRaceScripts(dir, &error)) {
        state.SkipWithError("no working folder");
        return;
    }
    BenchFolder in(state, dir);
    if (!in.ok()) return;
    // The ground is set before any car is built and reset to null at the end.
    clGroundColl::setGround(&cgrd_grd_data, nullptr);
    clGameIo::create();
    clGameIo& io = clGameIo::getInstance();
    io.setGameMode(GAME_MODE_SINGLE);
    io.setStageId(STAGE_ID_GRAND_CANYON);
    // 20 computer cars plus the 4 player slots give the 24 ids used below.
    io.setOtherCarMember(20);
    clRaceService::create(true);
    clRaceService& service = clRaceService::getInstance();
    clRaceCarCollitionReaction& reaction = service.getRaceCarCollitionReaction();

    // Packed closer than the grid, bumper to bumper and side by side, so that
    // the computer cars touch their neighbours and the passes do the full box
    // test with its refinement.
    std::vector<std::unique_ptr<clPlayerCar>> players;
    std::vector<std::unique_ptr<clEnemyCar>> enemies;
    std::vector<PlayerCar> pbox(4);
    std::vector<EnemyCar> ebox(20);
    std::vector<std::unique_ptr<clCarSearch<clEnemyCar>>> radars;
    for (int id = 0; id < 24; ++id) {
        // id / 2 steps x by 44 and id % 2 steps z by 23, so each pair sits side by side. For
        // example, id 5 gives x = 388 and z = 1423.
        float x = 300.0f + 44.0f * static_cast<float>(id / 2);
        float z = 1400.0f + 23.0f * static_cast<float>(id % 2);
        // Ids 0 to 3 are players and 4 to 23 are computer cars, so ebox is indexed by id - 4.
        if (id < 4) {
            players.emplace_back(new clPlayerCar(id, &nsCarData::CarStatusCarData, x, z, 90.0f, CAR_ID_Q2_A));
            reaction.registPlayerCar(players.back().get());
            clPlayerCar& c = *players.back();
            pbox[id].id = id;
            pbox[id].placeOn(c.m_tns, c.m_posture, PLAYER_BOX[0], PLAYER_BOX[1], PLAYER_BOX[2]);
            service.getGameRule().setCarPosition(static_cast<emPlayerId>(id),
                                                 V(c.m_tns.x, c.m_tns.y, c.m_tns.z));
        } else {
            enemies.emplace_back(new clEnemyCar(id, &nsEnemyCarData::CarStatusCarDataDefualt, x, z, 90.0f));
            reaction.registEnemyCar(enemies.back().get());
            clEnemyCar& c = *enemies.back();
            ebox[id - 4].id = id;
            ebox[id - 4].placeOn(c.m_tns, c.m_posture, ENEMY_BOX[0], ENEMY_BOX[1], ENEMY_BOX[2]);
            service.getGameRule().setCarPosition(static_cast<emPlayerId>(id),
                                                 V(c.m_tns.x, c.m_tns.y, c.m_tns.z));
            // Two radars per computer car give the 40 sweeps per frame.
            radars.emplace_back(new clCarSearch<clEnemyCar>(SR_ID_BRAKE_FAN, &c));
            radars.emplace_back(new clCarSearch<clEnemyCar>(SR_ID_EVASION_FAN, &c));
        }
    }
    // The boxes are registered by address only after pbox and ebox have their final sizes, so the
    // vectors never move them.
    for (PlayerCar& b : pbox) Collision::addRegistCar(&b);
    for (EnemyCar& b : ebox) Collision::addRegistCar(&b);

    int hits = 0;
    for (auto _ : state) {
        for (PlayerCar& b : pbox) {
            // Clearing the hit list before each test keeps lists from one iteration out of the
            // next.
            b.hits.clear();
            hits += Collision::chkHitOBB(b, nullptr) ? 1 : 0;
        }
        for (EnemyCar& b : ebox) {
            b.hits.clear();
            if (Collision::chkHitOBB(b, nullptr)) {
                ++hits;
                // Only computer-car hits set a reaction, and reaction.update() then runs once per
                // frame.
                reaction.setReaction(static_cast<emPlayerId>(b.id), CAR_COLLITION_MODE_EE_FORWARD, V(0, 0, 0),
                                     V(0, 0, 10), V(10, 0, 0));
            }
        }
        reaction.update();
        for (auto& r : radars) benchmark::DoNotOptimize(r->update());
    }
    // hits adds up over all iterations; kAvgIterations reports it per frame.
    state.counters["hit_cars"] = benchmark::Counter(static_cast<double>(hits), benchmark::Counter::kAvgIterations);

    // The teardown reverses the dependencies. Collision lets go of the boxes and the radars, which
    // were given pointers to computer cars, go before those cars. The race service, whose reaction
    // was given the cars, is destroyed before the cars are freed.
    Collision::clear();
    radars.clear();
    clRaceService::destroy();
    enemies.clear();
    players.clear();
    clGameIo::destroy();
    clGroundColl::setGround(nullptr, nullptr);
}
BENCHMARK(BM_CarHitsFrame24Cars)->Unit(benchmark::kMicrosecond);
