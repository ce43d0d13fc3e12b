// Every split kind of the demo tree, broken on its stage's ground by a table
// of kicks: its pieces stay finite every frame and the break is over by
// update 121.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "carcore/grdcoll.h"
#include "datawriter/fragile_data.h"
#include "graphics/draw_scene.h"
#include "kelmor/car/draw_object_cache.h"
#include "kelmor/fragile/fragile_break_object.h"
#include "kelmor/fragile/fragile_conf.h"
#include "kelmor/fragile/fragile_model_list.h"
#include "kelmor/race/game_io.h"
#include "nn/nnmath.h"
#include "base/UtilDefs.h"
#include "support/race_harness.h"

namespace {

using nsSystem::nsMath::clVector3f;

// True only when all sixteen matrix values are finite; checked on every piece after every update.
bool finite(const NNS_MATRIX& m)
{
    for (float v : m.M) {
        if (!std::isfinite(v)) {
            return false;
        }
    }
    return true;
}

class FragileDemoBreak : public graphicstest::DrawScene {
protected:
    void SetUp() override
    {
        DrawScene::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        std::string error;
        // Writes the demo data tree into the scene's folder, so kind scripts, models and stage
        // ground all come from it.
        ASSERT_TRUE(raceharness::copyWritten("fragile-data", demodata::writeFragileData, path("."), &error)) << error;
        ASSERT_TRUE(clGameIo::create());
        clDrawObjectCache::create(1024);
    }
    void TearDown() override
    {
        clGroundColl::setGround(nullptr, nullptr);
        clFragileDrawObjectList::destroy();
        clDrawObjectCache::destroy();
        clGameIo::destroy();
        DrawScene::TearDown();
    }
};

TEST_F(FragileDemoBreak, EverySplitKindSettlesOnEveryStage)
{
    const clVector3f kicks[] = {
        clVector3f(0.0f, 0.0f, 0.0f),     clVector3f(0.0f, 30.0f, 0.0f),  clVector3f(0.0f, -30.0f, 0.0f),
        clVector3f(30.0f, 0.0f, 0.0f),    clVector3f(-30.0f, 0.0f, 0.0f), clVector3f(0.0f, 0.0f, 30.0f),
        clVector3f(0.0f, 0.0f, -30.0f),   clVector3f(10000.0f, 0.0f, 0.0f), clVector3f(0.0f, 10000.0f, 0.0f),
    };
    // Baseline for the global NaN count; the test requires no new NaNs anywhere in the run.
    const int nan_before = NaNcounter.load();
    int broken = 0;
    for (int stage = nsKelmorGameDef::STAGE_ID_TOP; stage <= nsKelmorGameDef::STAGE_ID_END; ++stage) {
        clGameIo& io = clGameIo::getInstance();
        io.setStageId(nsKelmorGameDef::emStageId(stage));
        clGroundColl::setGround(clGameIo::getStageParam(nsKelmorGameDef::emStageId(stage))->m_grd_header, nullptr);
        clFragileDrawObjectList::destroy();
        // Recreated per stage, so models pushed for an earlier stage never remain registered.
        clFragileDrawObjectList::create(nsKelmorGameDef::emStageId(stage), true);

        // Where the first car starts, on the ground.
        const stGridSetting g = io.getGridSettingParam(nsKelmorGameDef::PLAYER_ID_1);
        // Probes straight down from height 100000 at the first car's grid spot to find the ground
        // height h under it.
        const stVector3 above = {g.m_x, 100000.0f, g.m_z};
        float h = 0.0f;
        ASSERT_TRUE(clGroundColl::chkPointHeightDifference(&above, 0.0f, &h, nullptr, nullptr)) << stage;
        NNS_MATRIX at;
        nnMakeUnitMatrix(&at);
        at.M[12] = g.m_x;
        at.M[13] = h;
        at.M[14] = g.m_z;

        const char* const* grd = nullptr;
        const char* const* fly = nullptr;
        nsFragile::getStageFragileFiles(stage, &grd, &fly);
        // The shared stage-00 tables plus this stage's own; kinds that do not split are skipped.
        for (const char* const* table : {nsFragile::l_st00_grd_fragile_file, nsFragile::l_st00_fly_fragile_file, grd, fly}) {
            for (; *table != nullptr; ++table) {
                nsFragile::stFragile k;
                clSqFragileConf::copyFragileNutTostFragile(*table, &k);
                if (k.m_hitAction_type != nsFragile::HITACTION_TYPE_SPLIT) {
                    continue;
                }
                // Registers variation 0's model and break model with the kind's part count before
                // the break object is built from them.
                clFragileDrawObjectList::getInstance().pushModel(k.m_fragile_name, 0, k.m_filename_list[0].c_str(),
                                                                 k.m_break_filename_list[0].c_str(), k.m_parts_num);
                clFragileBreakObject b(k, 0, &at);
                ASSERT_FALSE(b.getRigidObjects().empty()) << *table;
                for (const clVector3f& f : kicks) {
                    // One object is reinitialised for every kick, so each kick starts from a fresh
                    // break; kicks range from none to 1000000.
                    b.initialize(&at, f * 100.0f, true, 0);
                    int n = 0;
                    while (!b.getDestroyFlag()) {
                        b.update();
                        ++n;
                        for (const clRigidObject* p : b.getRigidObjects()) {
                            ASSERT_TRUE(finite(p->getPosture())) << *table << " update " << n;
                        }
                        // Fails and leaves the loop once a break runs past update 121.
                        ASSERT_LE(n, 121) << *table;
                    }
                    ++broken;
                }
            }
        }
    }
    EXPECT_GT(broken, 0);
    EXPECT_EQ(NaNcounter.load(), nan_before);
}

}  // namespace
