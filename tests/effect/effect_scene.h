#pragma once

#include <cstdlib>
#include <string>

#include "datawriter/dds_writer.h"
#include "datawriter/effect_models.h"
#include "datawriter/fgl_effect_models.h"
#include "datawriter/model_writer.h"
#include "graphics/draw_scene.h"
#include "kelmor/effect/car_broken_piece_manager.h"
#include "kelmor/effect/car_eff_model_list.h"
#include "kelmor/effect/car_smoke_manager.h"
#include "kelmor/effect/car_spark_manager.h"
#include "kelmor/effect/effect_water.h"
#include "kelmor/race/game_io.h"
#include "kernel/draw_object.h"

namespace effecttest {

// The effect models in the test's folder, the game state on a stage, and
// the effect singletons built in the manager's order; a test car body with
// the effect nodes. rand is seeded.
class EffectScene : public graphicstest::DrawScene {
protected:
    void SetUp() override
    {
        DrawScene::SetUp();
        std::string error;
        ASSERT_TRUE(demodata::writeEffectModels(m_dir.path(), &error)) << error;
        ASSERT_TRUE(demodata::writeFglEffectModels(m_dir.path(), &error)) << error;
        if (!clGameIo::isLive()) {
            ASSERT_TRUE(clGameIo::create());
            m_own_io = true;
        }
        clGameIo::getInstance().setStageId(nsKelmorGameDef::STAGE_ID_GRAND_CANYON);
        clGameIo::getInstance().setMirrorMode(false);
        clGameIo::getInstance().setActiveMachineId(nsKelmorGameDef::PLAYER_ID_1);
        std::srand(1);
    }
    void TearDown() override
    {
        destroyEffects();
        m_car.reset();
        if (m_own_io) {
            clGameIo::destroy();
        }
        DrawScene::TearDown();
    }

    void createEffects(nsKelmorGameDef::emStageId hstage)
    {
        clGameIo::getInstance().setStageId(hstage);
        clCarEffModelList::create();
        clCarSmokeManager::create();
        clCarSparkManager::create();
        clEffectWater::create(false);
        clCarBrokenPieceManager::create();
    }
    static void destroyEffects()
    {
        clCarBrokenPieceManager::destroy();
        clEffectWater::destroy();
        clCarSmokeManager::destroy();
        clCarSparkManager::destroy();
        clCarEffModelList::destroy();
    }

    // A body whose nodes sit where the demo tree's do, with hmufflers
    // mufflers; without the brake node when hbrake is false.
    clDrawObject* car(int hmufflers = 1, bool hbrake = true)
    {
        demodata::Model m = demodata::boxModel("white.dds", 1.0f);
        auto add = [&m](const char* name, float x, float y, float z) { demodata::addNamedNode(m, 0, name, x, y, z); };
        add("NULL_TIRE_FL", 1.0f, 0.5f, 1.5f);
        add("NULL_TIRE_FR", -1.0f, 0.5f, 1.5f);
        add("NULL_TIRE_RL", 1.0f, 0.5f, -1.5f);
        add("NULL_TIRE_RR", -1.0f, 0.5f, -1.5f);
        if (hbrake) add("NULL_BRAKE_00", 0.0f, 0.25f, -2.0f);
        const char* names[4] = {"NULL_MAFF_00", "NULL_MAFF_01", "NULL_MAFF_02", "NULL_MAFF_03"};
        for (int k = 0; k < hmufflers; ++k) add(names[k], 0.5f - 0.25f * float(k), 0.25f, -2.0f);
        const std::string rel = "car" + std::to_string(m_car_count++) + "/body.lno";
        write(rel, demodata::writeModelFile(m));
        write(rel.substr(0, rel.find('/')) + "/body.lna", demodata::writeNodeNameFile(m));
        write(rel.substr(0, rel.find('/')) + "/white.dds", demodata::checkerDds(4, 0xFFFFFFFF, 0xFFFFFFFF));
        m_car.reset(new clDrawObject(path(rel).c_str(), nullptr, nullptr));
        EXPECT_TRUE(m_car->isLoad());
        return m_car.get();
    }

    bool m_own_io = false;
    std::unique_ptr<clDrawObject> m_car;
    int m_car_count = 0;
};

}  // namespace effecttest
