/*
 * Writes the demo car models into the fixture's directory, then checks that every file name
 * clGameIo gives loads. Per car id these are the car, body, shadow and each tyre detail level.
 * Every tyre model must also hold the four wheel nodes. A missing name is allowed only for a
 * computer car, one after CAR_ID_PLAYER_CAR_END, and only at the high tyre detail.
 */
#include <gtest/gtest.h>

#include "datawriter/car_models.h"
#include "graphics/draw_scene.h"
#include "kelmor/race/game_io.h"
#include "kernel/draw_object.h"

using namespace nsKelmorGameDef;

namespace {

// The DrawScene fixture supplies m_dir, where the models are written.
class CarModels : public graphicstest::DrawScene {};

// Every car file the race's name tables give is in the demo tree and loads,
// and every tyre model carries the four wheel nodes.
TEST_F(CarModels, EveryCarFileOfTheTablesLoads)
{
    std::string error;
    ASSERT_TRUE(demodata::writeCarModels(m_dir.path(), &error)) << error;
    for (int id = 0; id < CAR_ID_TERMINAL; ++id) {
        const emCarId car = emCarId(id);
        for (const char* name : {clGameIo::getCarFileName(car), clGameIo::getCarBodyFileName(car),
                                 clGameIo::getShadowCarFileName(car)}) {
            clDrawObject o(name, nullptr, nullptr);
            EXPECT_TRUE(o.isLoad()) << name;
        }
        for (int level = 0; level < TIRE_DETAIL_TERMINAL; ++level) {
            const char* name = clGameIo::getCarTireFileName(car, emTireDetail(level));
            if (name == nullptr) {
                // Any other null name fails, reporting the id and level.
                EXPECT_TRUE(id > CAR_ID_PLAYER_CAR_END && level == TIRE_DETAIL_HI) << id << " " << level;
                continue;
            }
            clDrawObject o(name, nullptr, nullptr);
            ASSERT_TRUE(o.isLoad()) << name;
            for (const char* node : {"TIRE_MESH_FR", "TIRE_MESH_FL", "TIRE_MESH_RR", "TIRE_MESH_RL"}) {
                // getNodeIndex gives a negative index for a missing node.
                EXPECT_GE(o.getNodeIndex(node), 0) << name << " " << node;
            }
        }
    }
}

}  // namespace
