/*
 * Provides the fixture shared by the effect tests. SetUp writes the effect and FGL model files
 * into the scene folder, creates the game-state singleton if none is live, sets the stage, mirror
 * mode and active machine, and seeds rand with 1. createEffects builds the effect singletons for a
 * stage, and destroyEffects tears them down with the model list last. TearDown calls
 * destroyEffects before it drops the car and stage models, and it destroys the game state only if
 * SetUp made it. car and herdModel each write a model, its node-name file and a white texture into
 * a fresh numbered subfolder and load the model from there.
 */
#pragma once

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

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
        // A failed write stops SetUp here with the error text, before the game state is touched.
        ASSERT_TRUE(demodata::writeEffectModels(m_dir.path(), &error)) << error;
        ASSERT_TRUE(demodata::writeFglEffectModels(m_dir.path(), &error)) << error;
        // A game state that is already live is reused, and m_own_io records whether TearDown must
        // destroy it.
        if (!clGameIo::isLive()) {
            ASSERT_TRUE(clGameIo::create());
            m_own_io = true;
        }
        clGameIo::getInstance().setStageId(nsKelmorGameDef::STAGE_ID_GRAND_CANYON);
        clGameIo::getInstance().setMirrorMode(false);
        clGameIo::getInstance().setActiveMachineId(nsKelmorGameDef::PLAYER_ID_1);
        // Seed 1 makes random sizes and speeds repeat from run to run, and tests that need another
        // stream reseed it themselves.
        std::srand(1);
    }
    void TearDown() override
    {
        // The effect singletons are destroyed first, before the car, the stage models and the game
        // state.
        destroyEffects();
        m_car.reset();
        m_models.clear();
        if (m_own_io) {
            clGameIo::destroy();
        }
        DrawScene::TearDown();
    }

    // hstage is set on the game state before any singleton is created.
    void createEffects(nsKelmorGameDef::emStageId hstage)
    {
        clGameIo::getInstance().setStageId(hstage);
        clCarEffModelList::create();
        clCarSmokeManager::create();
        clCarSparkManager::create();
        clEffectWater::create(false);
        clCarBrokenPieceManager::create();
    }
    // Static, and also run by TearDown, so a test never needs to call it itself.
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
        // A unit box with the white texture, to which the effect nodes are added as named
        // children.
        demodata::Model m = demodata::boxModel("white.dds", 1.0f);
        auto add = [&m](const char* name, float x, float y, float z) { demodata::addNamedNode(m, 0, name, x, y, z); };
        add("NULL_TIRE_FL", 1.0f, 0.5f, 1.5f);
        add("NULL_TIRE_FR", -1.0f, 0.5f, 1.5f);
        add("NULL_TIRE_RL", 1.0f, 0.5f, -1.5f);
        add("NULL_TIRE_RR", -1.0f, 0.5f, -1.5f);
        if (hbrake) add("NULL_BRAKE_00", 0.0f, 0.25f, -2.0f);
        const char* names[4] = {"NULL_MAFF_00", "NULL_MAFF_01", "NULL_MAFF_02", "NULL_MAFF_03"};
        // Mufflers step 0.25 in x from 0.5, so muffler 3 sits at x -0.25.
        for (int k = 0; k < hmufflers; ++k) add(names[k], 0.5f - 0.25f * float(k), 0.25f, -2.0f);
        // m_car_count gives each call its own folder, such as car0 or car1, so files from earlier
        // calls are never overwritten.
        const std::string rel = "car" + std::to_string(m_car_count++) + "/body.lno";
        write(rel, demodata::writeModelFile(m));
        write(rel.substr(0, rel.find('/')) + "/body.lna", demodata::writeNodeNameFile(m));
        write(rel.substr(0, rel.find('/')) + "/white.dds", demodata::checkerDds(4, 0xFFFFFFFF, 0xFFFFFFFF));
        // reset destroys the car from the previous call, so only the pointer from the latest call
        // stays valid.
        m_car.reset(new clDrawObject(path(rel).c_str(), nullptr, nullptr));
        EXPECT_TRUE(m_car->isLoad());
        return m_car.get();
    }

    // A stage model with every herd node: area a's herd node A at
    // (a, 0, 0), its smoke node A at (0, 8, 0), herd node B at (0, 0, a),
    // smoke node B at (0, 0, 4); without the nodes of the areas listed.
    clDrawObject* herdModel(std::vector<int> hwithout = {})
    {
        // Five names per area for eleven areas, in the order of t below: the area node, herd node
        // A, smoke node A, herd node B and smoke node B.
        static const char* const names[55] = {
            "c_area3_a1", "c_21b14", "smoke_1",  "c_21a14", "smoke_2",  "c_area3_b1", "c_21a15", "smoke_3",
            "c_21b15",    "smoke_4", "c_area3_c1", "c_21a16", "smoke_5",  "c_21b16", "smoke_6",  "c_area4_a5",
            "c_21a17",    "smoke_7", "c_21b17",  "smoke_8",  "c_area4_a6", "c_21a18", "smoke_9",  "c_21b18",
            "smoke_10",   "c_area4_a7", "c_21a21", "smoke_11", "c_21b21", "smoke_12", "c_area4_a8", "c_21a22",
            "smoke_13",   "c_21b22", "smoke_14", "c_area4_b5", "c_21a19", "smoke_15", "c_21b19",  "smoke_16",
            "c_area4_b6", "c_21a20", "smoke_17", "c_21b20",  "smoke_18", "c_area4_b7", "c_21a23", "smoke_19",
            "c_21b23",    "smoke_20", "c_area4_b8", "c_21a24", "smoke_21", "c_21b24", "smoke_22"};
        demodata::Model m = demodata::boxModel("white.dds", 1.0f);
        for (int a = 0; a < 11; ++a) {
            // Leaving an area out drops all five of its nodes.
            if (std::find(hwithout.begin(), hwithout.end(), a) != hwithout.end()) continue;
            const float fa = float(a);
            // Area 3, for example, gets herd node A at (3, 0, 0) and herd node B at (0, 0, 3).
            const float t[5][3] = {{0, 0, 0}, {fa, 0, 0}, {0, 8, 0}, {0, 0, fa}, {0, 0, 4}};
            for (int k = 0; k < 5; ++k) demodata::addNamedNode(m, 0, names[5 * a + k], t[k][0], t[k][1], t[k][2]);
        }
        const std::string rel = "herd" + std::to_string(m_herd++) + "/stage.lno";
        const std::string dir = rel.substr(0, rel.find('/'));
        write(rel, demodata::writeModelFile(m));
        write(dir + "/stage.lna", demodata::writeNodeNameFile(m));
        write(dir + "/white.dds", demodata::checkerDds(4, 0xFFFFFFFF, 0xFFFFFFFF));
        // Stage models are kept until TearDown, so every pointer returned here stays valid for the
        // whole test.
        m_models.emplace_back(new clDrawObject(path(rel).c_str(), nullptr, nullptr));
        return m_models.back().get();
    }

    // True only when SetUp created the game state, which TearDown must then destroy.
    bool m_own_io = false;
    std::unique_ptr<clDrawObject> m_car;
    int m_car_count = 0;
    std::vector<std::unique_ptr<clDrawObject>> m_models;
    // herdModel's folder counter, kept apart from the car's.
    int m_herd = 0;
};

}  // namespace effecttest
