#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "carcore/grdcoll.h"
#include "carcore/planehitmanager.h"
#include "datawriter/course_grid.h"
#include "kelmor/car/car_data.h"
#include "kelmor/car/enemycar.h"
#include "kelmor/race/game_io.h"
#include "kelmor/car/playercar.h"
#include "kelmor/car/playercar_drift.h"

namespace physicstest {

// A flat rectangle of one ground kind at height y. Its outer edges are the
// ground grid's wall lines, so a car that runs off it hits a wall.
inline std::vector<coursegrid::Triangle> flatMesh(float x0, float z0, float x1, float z1, float y,
                                                  tdGroundAttribute attr, float tile = 400.0f)
{
    std::vector<coursegrid::Triangle> m;
    for (float x = x0; x < x1; x += tile) {
        for (float z = z0; z < z1; z += tile) {
            float xa = x, za = z, xb = std::min(x + tile, x1), zb = std::min(z + tile, z1);
            m.push_back({{{xa, y, za}, {xb, y, zb}, {xb, y, za}}, attr});
            m.push_back({{{xa, y, za}, {xa, y, zb}, {xb, y, zb}}, attr});
        }
    }
    return m;
}

// Selects a built ground for one test; a player car record that owns its
// engine, as the race car object's working record does.
class PhysicsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_record = nsCarData::CarStatusCarData;
        m_engine = *m_record.m_engine_status;
        for (int i = 0; i < m_engine.m_member; ++i) {
            m_curve[i] = m_record.m_engine_status->m_list[i];
        }
        m_engine.m_list = m_curve;
        m_record.m_engine_status = &m_engine;
    }
    void TearDown() override
    {
        clGroundColl::setGround(nullptr, nullptr);
        clPlaneHitLayerManager::destroy();
        clGameIo::destroy();
    }
    void useGround(const std::vector<coursegrid::Triangle>& mesh)
    {
        m_grids.push_back(coursegrid::buildGroundGrid(mesh));
        clGroundColl::setGround(m_grids.back()->header(), nullptr);
    }
    void useFlat(tdGroundAttribute attr, float y = 0.0f, float half = 2000.0f)
    {
        useGround(flatMesh(-half, -half, half, half, y, attr));
    }
    std::unique_ptr<clPlayerCar> makePlayer(float x, float z, float dir,
                                            nsKelmorGameDef::emCarId id = nsKelmorGameDef::CAR_ID_Q2_A, int slot = 0)
    {
        return std::make_unique<clPlayerCar>(slot, &m_record, x, z, dir, id);
    }
    // A few steps at rest so that the suspension settles on the ground.
    template <class Car>
    void settle(Car& car, int steps = 60)
    {
        for (int i = 0; i < steps; ++i) {
            car.exec(0.0f, 0.0f, 0.0f, true);
        }
    }

    stCurve m_curve[16];
    stEngine1 m_engine;
    stCarStatus m_record;
    std::vector<std::unique_ptr<coursegrid::GroundGrid>> m_grids;
};

}  // namespace physicstest
