// What a breakable object looks like through a break, in the held window:
// standing, then its pieces where it stood, then nothing once the break is
// over.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <memory>
#include <string>
#include <vector>

#include "datawriter/fragile_data.h"
#include "graphics/draw_scene.h"
#include "kelmor/car/draw_object_cache.h"
#include "kelmor/fragile/fragile_manager.h"
#include "kelmor/fragile/fragile_model_list.h"
#include "kelmor/race/game_io.h"
#include "nn/nnmath.h"
#include "support/fragile_stage.h"
#include "support/race_harness.h"

namespace {

class FragileDraw : public graphicstest::DrawScene {
protected:
    void SetUp() override
    {
        DrawScene::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        std::string error;
        ASSERT_TRUE(raceharness::copyWritten("fragile-data", demodata::writeFragileData, path("."), &error)) << error;
        ASSERT_TRUE(clGameIo::create());
        clDrawObjectCache::create(64);
        // Looking at the middle of a 16-high object from 60 away.
        NNS_MATRIX cam;
        nnMakeTranslateMatrix(&cam, 0.0f, -8.0f, -60.0f);
        clGraphics::getInstance().getView().setCameraMatrix(cam);
        clGraphics::getInstance().getView().setup();
    }
    void TearDown() override
    {
        clFragileManager::destroy();
        clFragileDrawObjectList::destroy();
        clDrawObjectCache::destroy();
        clGameIo::destroy();
        DrawScene::TearDown();
    }
    // Pixels of the 64 x 64 view that are not the cleared black.
    static int lit(std::vector<uint8_t>* hshot = nullptr)
    {
        std::vector<uint8_t> p(64 * 64 * 4);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, 64, 64, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
        if (hshot != nullptr) {
            *hshot = p;
        }
        int n = 0;
        for (size_t i = 0; i < p.size(); i += 4) {
            n += (p[i] > 8 || p[i + 1] > 8 || p[i + 2] > 8) ? 1 : 0;
        }
        return n;
    }
    static int drawn(std::vector<uint8_t>* hshot = nullptr)
    {
        clear();
        clFragileManager::getInstance().draw();
        return lit(hshot);
    }
};

TEST_F(FragileDraw, StandingThenInPiecesThenGone)
{
    // A demo kind that splits into five pieces.
    nsFragile::stFragile k;
    clSqFragileConf::copyFragileNutTostFragile("data-kelmor/fragile/nut/fragile/g_06.nut", &k);
    ASSERT_EQ(k.m_hitAction_type, nsFragile::HITACTION_TYPE_SPLIT);
    testsupport::FragileStage stage;
    clFragileDrawObjectList::create(nsKelmorGameDef::STAGE_ID_JUNGLE_MOUNTAIN, true);
    clFragileDrawObjectList::getInstance().pushModel(k.m_fragile_name, 0, k.m_filename_list[0].c_str(),
                                                     k.m_break_filename_list[0].c_str(), k.m_parts_num);
    stage.place(k, {0.0f, 0.0f, 0.0f});
    clFragileManager& m = clFragileManager::getInstance();

    std::vector<uint8_t> whole, broken;
    const int standing = drawn(&whole);
    EXPECT_GT(standing, 20);
    EXPECT_EQ(pixel(32, 32), pixel(32, 33));  // a face, not an edge

    ASSERT_TRUE(m.hitCheck(clVector3(15.0f, 5.0f, 0.0f), clVector3(-15.0f, 5.0f, 0.0f), clVector3(0, 0, 0),
                           nsKelmorGameDef::PLAYER_ID_1, true));
    ASSERT_EQ(m.m_FragileBreakContainer.size(), 1u);
    m.update(0);
    EXPECT_GT(drawn(&broken), 20);
    EXPECT_NE(broken, whole);  // the pieces, not the standing model

    int frames = 1;
    while (!m.m_FragileBreakContainer.empty() && frames <= 121) {
        m.update(0);
        ++frames;
    }
    EXPECT_TRUE(m.m_FragileBreakContainer.empty());
    EXPECT_EQ(drawn(), 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // Brought back, it stands as before.
    m.camebackIdleFragile();
    EXPECT_EQ(drawn(), standing);
}

}  // namespace
