#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "carcore/grdcoll.h"
#include "kelmor/car/car_collision.h"
#include "kelmor/car/car_enemy_object.h"
#include "kelmor/race/race_scene.h"
#include "kelmor/race/race_service.h"
#include "base/UtilDefs.h"
#include "support/drive_harness.h"
#include "support/race_harness.h"

using namespace nsKelmorGameDef;

namespace {

// What one computer truck did over a race.
struct Track {
    float last_mileage = 0.0f;
    float progress = 0.0f;
    float best_progress = 0.0f;
    int stalled = 0;       // frames since the mileage last grew
    int worst_stall = 0;
    int off_grid = 0;
    float turned_left = 0.0f;   // degrees of heading gained, summed
    float turned_right = 0.0f;  // and lost
    float last_dir = 0.0f;
    int goal_frame = -1;
};

float headingStep(float hnow, float hbefore)
{
    float d = hnow - hbefore;
    while (d > 180.0f) d -= 360.0f;
    while (d < -180.0f) d += 360.0f;
    return d;
}

class EnemyRaceStage : public ::testing::TestWithParam<int> {};

}  // namespace

// A full single race: the player's truck on the centre-line driver and 19
// computer trucks from the grid, in the race frame's order with the battle
// manager and the collision reactions, with the clock held. Every computer
// truck drives its laps along its route, turning both ways, always on the
// ground and never long without progress.
TEST_P(EnemyRaceStage, NineteenTrucksFinishTheirLapsOnTheGround)
{
    raceharness::Setup s;
    s.stage = GetParam();
    s.computer_cars = 0;
    raceharness::RaceHarness race(s);
    clGameRule& r = race.rule();
    clRaceService& service = clRaceService::getInstance();
    clCarCollision::clear();
    std::vector<std::unique_ptr<clCarEnemyObject>> cars;
    for (int i = 0; i < 19; ++i) {
        const emPlayerId id = static_cast<emPlayerId>(PLAYER_COM_TOP + i);
        cars.push_back(std::make_unique<clCarEnemyObject>(id, nsRaceScene::gridCarParam(id, id, CAR_ID_Q2_A, static_cast<emCabinetColor>(0)), false));
        clCarCollision::addRegistCar(cars.back().get());
        ASSERT_TRUE(cars.back()->isRouteDriving_()) << i;
    }
    std::vector<Track> track(cars.size());
    for (size_t i = 0; i < cars.size(); ++i) track[i].last_dir = cars[i]->getCarLogic_()->m_dir;

    const int nan_start = NaNcounter.load();
    const int limit = 60 * 60 * 8;
    int frame = 0;
    int finished = 0;
    for (; frame < limit && finished < static_cast<int>(cars.size()); ++frame) {
        service.getRaceCarBattleManager().update();
        service.getRaceCarCollitionReaction().update();
        for (auto& c : cars) {
            c->input(0.0f, 0.0f, 0.0f, false);
            c->setIdleFlag(false);
            c->update();
        }
        for (auto& c : cars) c->updateHit();
        race.frame(false);

        finished = 0;
        for (size_t i = 0; i < cars.size(); ++i) {
            Track& t = track[i];
            const emPlayerId id = cars[i]->getPlayerId();
            // The referee counts computer cars' laps but gives them no goal.
            if (r.getLapNum(id, true) >= r.getMaxLap()) {
                if (t.goal_frame < 0) t.goal_frame = frame;
                ++finished;
                continue;
            }
            const clEnemyCar& p = *cars[i]->getCarLogic_();
            // Progress is the sum of the frames' mileage steps. Where the
            // jungle's roads cross, the mileage may read the other road for
            // some frames: a step no truck can make in a frame is left out.
            const float m = r.mimp_car_list[id].m_mileage;
            const float step = frame == 0 ? 0.0f : m - t.last_mileage;
            t.last_mileage = m;
            if (std::fabs(step) < 200.0f) t.progress += step;
            if (t.progress > t.best_progress) {
                t.best_progress = t.progress;
                t.stalled = 0;
            } else {
                t.worst_stall = std::max(t.worst_stall, ++t.stalled);
            }
            float h = 0.0f;
            if (!clGroundColl::chkPoint(&p.m_tns, &h, nullptr, nullptr)) ++t.off_grid;
            const float d = headingStep(p.m_dir, t.last_dir);
            (d > 0.0f ? t.turned_left : t.turned_right) += std::fabs(d);
            t.last_dir = p.m_dir;
        }
    }
    for (size_t i = 0; i < cars.size(); ++i) {
        const Track& t = track[i];
        const int id = PLAYER_COM_TOP + static_cast<int>(i);
        EXPECT_GE(t.goal_frame, 0) << "car " << id << " after " << frame << " frames: "
                                   << r.getLapNum(static_cast<emPlayerId>(id), true) << " gates of " << r.getMaxLap();
        EXPECT_LT(t.worst_stall, 600) << "car " << id << " gained no mileage for " << t.worst_stall << " frames";
        EXPECT_EQ(t.off_grid, 0) << "car " << id;
        EXPECT_GT(t.turned_left, 90.0f) << "car " << id;
        EXPECT_GT(t.turned_right, 90.0f) << "car " << id;
    }
    EXPECT_EQ(NaNcounter.load() - nan_start, 0);
    clCarCollision::clear();
}

INSTANTIATE_TEST_SUITE_P(Stages, EnemyRaceStage, ::testing::Values(0, 1, 2, 3),
                         [](const ::testing::TestParamInfo<int>& i) { return std::string(driveharness::stageName(i.param)); });
