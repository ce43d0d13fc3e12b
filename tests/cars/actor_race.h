/*
 * Runs player car actors on a real stage for the actor tests. ActorRace builds the race harness
 * with no computer cars, a fragile stage and the effect manager, then registers each player car
 * with the collision list and marks it running with the referee. frame() keeps the race frame's
 * order: controls and update_ for every car, then updateHit for every car, then the referee's
 * update, so each hit pass sees every car already moved. The free helpers read and set a car's
 * speed in km/h through its force.
 */
#pragma once

#include <algorithm>
#include <memory>
#include <vector>

#include "kelmor/car/car_collision.h"
#include "kelmor/car/car_data.h"
#include "kelmor/car/car_object.h"
#include "kelmor/race/race_service.h"
#include "kelmor/race/race_scene.h"
#include "support/fragile_stage.h"
#include "support/race_harness.h"
#include "support/saved_car_record.h"

// Player car actors raced on a real stage, shared by the actor tests.
namespace actorrace {

using namespace nsKelmorGameDef;

typedef nsSystem::nsMath::clVector3f V;

// One car's controls for one frame; a default In drives nothing: no steer, no pedals and no boost.
struct In {
    float steer = 0.0f, accel = 0.0f, brake = 0.0f;
    bool boost = false;
};

using testsupport::SavedCarRecord;

// A race on a real stage with player car actors in the race frame's order:
// input and step for every actor, then their hit pass, then the referee.
class ActorRace {
public:
    // The collision list is cleared before any car registers, so no pointer from an earlier race
    // is left in it; players take ids 0 to hplayers-1.
    explicit ActorRace(int hstage = STAGE_ID_GRAND_CANYON, int hplayers = 1)
    {
        raceharness::Setup s;
        s.stage = hstage;
        s.computer_cars = 0;
        m_race = std::make_unique<raceharness::RaceHarness>(s);
        clCarCollision::clear();
        clEffectManager::create(false);
        m_fragile = std::make_unique<testsupport::FragileStage>(static_cast<emStageId>(hstage));
        for (int i = 0; i < hplayers; ++i) {
            add(static_cast<emPlayerId>(i));
        }
    }
    ~ActorRace()
    {
        // The list is cleared before the cars are freed, as it was handed their pointers.
        clCarCollision::clear();
        m_cars.clear();
        m_fragile.reset();
        clEffectManager::destroy();
    }

    // Boost-bonus orbs in flight.
    static int orbs()
    {
        // Counts the manager's slots whose object is in use, over all OBJECT_NUM of them.
        int n = 0;
        for (int i = 0; i < clBoostBonusManager::OBJECT_NUM; ++i) {
            n += clBoostBonusManager::getInstance().object(i).isUse() ? 1 : 0;
        }
        return n;
    }

    clCarObject& add(emPlayerId hid)
    {
        // Each car takes the grid parameters of its own id, the Q2_A car and cabinet colour 0.
        m_cars.push_back(std::make_unique<clCarObject>(hid, nsRaceScene::gridCarParam(hid, hid, CAR_ID_Q2_A, static_cast<emCabinetColor>(0)), true));
        clCarCollision::addRegistCar(m_cars.back().get());
        rule().setRaceStatus(hid, RACE_STATUS_RUNNING);
        return *m_cars.back();
    }

    clCarObject& car(int i = 0) { return *m_cars[i]; }
    clGameRule& rule() { return m_race->rule(); }
    clRaceSound& sound() { return clRaceService::getInstance().getRaceSound(); }

    void frame(const std::vector<In>& hin)
    {
        for (size_t i = 0; i < m_cars.size(); ++i) {
            // Cars past the end of hin get a default In, so a shorter list leaves the rest with no
            // controls.
            In in = i < hin.size() ? hin[i] : In{};
            m_cars[i]->setIdleFlag_(false);
            m_cars[i]->input_(in.steer, in.accel, in.brake, in.boost);
        }
        // All cars step before any hit is checked, and all hits are in before the referee reads
        // the race.
        for (auto& c : m_cars) c->update_();
        for (auto& c : m_cars) c->updateHit();
        rule().update(m_clock);
    }
    // The one In goes to car 0; any other car gets a default In.
    void frame(const In& hin = In{}) { frame(std::vector<In>{hin}); }

    // The centre-line driver's inputs for car i.
    In driver(int i, int* hstation)
    {
        const clPlayerCar& p = *m_cars[i]->getCarLogic_();
        // The harness's drive works out the centre-line inputs from the car's place, heading and
        // speed; hstation is passed through to it, and boost stays false.
        driveharness::Inputs d = m_race->drive().driverInputs(p.m_tns, p.m_dir, p.m_speed, hstation);
        In in;
        in.steer = d.steer;
        in.accel = d.accel;
        in.brake = d.brake;
        return in;
    }

    SavedCarRecord m_normal{nsCarData::CarStatusCarData};
    SavedCarRecord m_boost{nsCarData::BoostCarStatusCarData};
    std::unique_ptr<raceharness::RaceHarness> m_race;
    std::unique_ptr<testsupport::FragileStage> m_fragile;
    bool m_clock = true;  // false: the clock stands, so no race times out
    std::vector<std::unique_ptr<clCarObject>> m_cars;
};

// Force length times 3.6: a force of length 25 reads as 90 km/h.
inline float speedKmh(const clCarObject& hcar) { return hcar.getCarLogic_()->m_force.length() * 3.6f; }

inline void setSpeed(clCarObject& hcar, float hkmh)
{
    clPlayerCar& p = *hcar.getCarLogic_();
    // List entries 8 and 10 are the heading's x and z; the vertical part is dropped, so 90 km/h
    // gives a level force of length 25.
    clVector3 f(p.m_posture.list[8], 0.0f, p.m_posture.list[10]);
    f.normalize();
    f *= hkmh / 3.6f;
    p.setForce(&f);
}

}  // namespace actorrace
