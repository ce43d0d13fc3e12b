// Our stage models as the race loads, clips and draws them: every name of the
// stage tables is a node of its model, and each stage seen from three fixed
// places along its course matches its stored picture. Set
// KELMOR_WRITE_REFERENCE=1 to rewrite the pictures on purpose.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "datawriter/course.h"
#include "datawriter/stage_models.h"
#include "datawriter/std_shader.h"
#include "graphics/held_window.h"
#include "kelmor/car/draw_object_cache.h"
#include "kelmor/race/game_io.h"
#include "kelmor/race/stage.h"
#include "kernel/draw_object.h"
#include "kernel/graphics.h"
#include "nn/nncamera.h"
#include "nn/nnlight.h"
#include "support/test_support.h"
#include "support/race_harness.h"

using namespace nsKelmorGameDef;

namespace {

const char* const kUnits[4] = {"grd", "jun", "ice", "fac"};

// The stage models of the demo tree in a folder of the test's own, the held
// frame looking through a 64 x 64 view, one parallel light from above.
class StagePicture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(graphicstest::holdWindow());
        std::string error;
        ASSERT_TRUE(demodata::writeStandardShader(m_dir.path(), &error)) << error;
        ASSERT_TRUE(raceharness::copyWritten("stage-models", demodata::writeStageModels, m_dir.path(), &error)) << error;
        m_cd = std::make_unique<testsupport::ScopedChdir>(m_dir.path());
        clGameIo::create();
        m_saved_view = clGraphics::getInstance().getView();
        nnInitLight();
        nnSetLightMatrix(nullptr);
        nnSetLightSwitch(0, NNE_TRUE);
        nnSetLightColor(0, 1.0f, 1.0f, 1.0f);
        nnSetLightIntensity(0, 1.0f);
        nnSetLightDirection(0, 0.3f, -1.0f, 0.2f);
    }
    void TearDown() override
    {
        clGraphics::getInstance().getView() = m_saved_view;
        clGameIo::destroy();
        m_cd.reset();
    }

    // The stage seen from behind and above a place of its centre line.
    std::vector<uint8_t> shoot(clStage& hstage, const course::Station& hs)
    {
        NNS_CAMERA_TARGET_UPVECTOR cam{};
        cam.Position = NNS_VECTOR{hs.x - hs.tx * 300.0f, hs.y + 140.0f, hs.z - hs.tz * 300.0f};
        cam.Target = NNS_VECTOR{hs.x + hs.tx * 250.0f, hs.y, hs.z + hs.tz * 250.0f};
        cam.UpVector = NNS_VECTOR{0.0f, 1.0f, 0.0f};
        NNS_MATRIX m;
        nnMakeTargetUpVectorCameraViewMatrix(&m, &cam);
        // A view of its own: an earlier race leaves its camera's field of view.
        clView& v = clGraphics::getInstance().getView();
        v = clView();
        v.setDrawRect(0, 0, 64, 64);
        v.setAspect(1.0f);
        v.setClip(5.0f, 30000.0f);
        v.setCameraMatrix(m);
        v.setup();
        nnSetLightMatrix(&m);
        nnPutLightSettings();
        // Past the five updates that show every part.
        for (int i = 0; i < 6; ++i) {
            hstage.setPosition(cam.Position.x, cam.Position.z);
            hstage.update();
        }
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthMask(GL_TRUE);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        hstage.updateDrawShadowStage();
        hstage.updateDrawStage();
        hstage.updateDrawSky();
        hstage.updateStageDropShadow();
        hstage.drawSky(DRAW_MODE_ALL);
        hstage.drawStageAndView(DRAW_MODE_OPAQUE);
        hstage.drawStageAndShadow(DRAW_MODE_OPAQUE, false);
        hstage.drawStageAndShadow(DRAW_MODE_ALPHA, false);
        hstage.drawStageAndView(DRAW_MODE_ALPHA);
        glFinish();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        std::vector<uint8_t> px(64 * 64 * 3);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, 64, 64, GL_RGB, GL_UNSIGNED_BYTE, px.data());
        return px;
    }

    testsupport::TempDir m_dir;
    std::unique_ptr<testsupport::ScopedChdir> m_cd;
    clView m_saved_view;
};

void expectReference(const std::vector<uint8_t>& hrgb, const std::string& hfile)
{
    const std::string path = std::string(KELMOR_SOURCE_DIR) + "/tests/race/reference/" + hfile;
    const std::string header = "P6\n64 64\n255\n";
    if (std::getenv("KELMOR_WRITE_REFERENCE") != nullptr) {
        std::ofstream out(path, std::ios::binary);
        out << header;
        out.write(reinterpret_cast<const char*>(hrgb.data()), std::streamsize(hrgb.size()));
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in.good()) << path;
    const std::string want((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(want.size(), header.size() + hrgb.size()) << path;
    int off = 0, worst = 0;
    for (size_t i = 0; i < hrgb.size(); ++i) {
        const int d = std::abs(int(uint8_t(want[header.size() + i])) - int(hrgb[i]));
        worst = std::max(worst, d);
        off += d > 12;
    }
    EXPECT_LE(off, int(hrgb.size() / 100)) << hfile << ": channels more than 12 off; worst " << worst;
}

}  // namespace

TEST_F(StagePicture, EveryTableNameIsANodeOfOurModels)
{
    for (int st = STAGE_ID_TOP; st <= STAGE_ID_END; ++st) {
        SCOPED_TRACE(st);
        clStageClip clip(static_cast<emStageId>(st));
        for (int k = 0; k < STAGE_MODEL_TERMINAL; ++k) {
            const emStageModel kind = static_cast<emStageModel>(k);
            ASSERT_NE(clip.getModel(kind), nullptr);
            EXPECT_TRUE(clip.getModel(kind)->isLoad()) << k;
            const stStageModelParam p = getStageModelParam(l_stage_params[st], kind);
            std::set<std::string> names;
            for (int r = 0; r < p.m_area_member; ++r) {
                for (int n = 0; p.m_area[r].m_node_names[n] != nullptr; ++n) names.insert(p.m_area[r].m_node_names[n]);
            }
            const clStageClip::clData* d = clip.getData(kind);
            if (names.empty() && p.m_hide_num == 0) {
                EXPECT_EQ(d, nullptr) << k;
                continue;
            }
            ASSERT_NE(d, nullptr) << k;
            EXPECT_EQ(d->m_node_list.size(), names.size()) << k;
            EXPECT_EQ(d->m_hide_node_list.size(), static_cast<size_t>(p.m_hide_num)) << k;
            EXPECT_EQ(d->m_hide_node_list_mirror.size(), static_cast<size_t>(p.m_hide_mirror_num)) << k;
        }
    }
}

TEST_F(StagePicture, ModelsInTheCacheAreSharedAndKeepTheirClipping)
{
    const emStageId st = STAGE_ID_ICE_SNOW;
    const char* const road_path = l_stage_params[st].m_ground_shadow_on;
    clDrawObjectCache::create(8);
    StageLoadModels(st);
    clDrawObject* road = clDrawObjectCache::getObject(road_path);
    ASSERT_NE(road, nullptr);
    ASSERT_TRUE(road->isLoad());
    auto hidden = [&](const char* hname) {
        const int i = road->getNodeIndex(hname);
        return i >= 0 && (road->getObject()->pNodeList[i].fType & STAGE_NODE_HIDE_FLAG) != 0;
    };
    {
        clStageClip stage(st);
        for (int k = 0; k < STAGE_MODEL_TERMINAL; ++k) {
            const emStageModel kind = static_cast<emStageModel>(k);
            EXPECT_EQ(stage.getModel(kind), clDrawObjectCache::getObject(getStageModelParam(l_stage_params[st], kind).m_path));
        }
        // Far outside every rectangle: past the five updates every road part hides.
        for (int i = 0; i < 6; ++i) {
            stage.setPosition(90000.0f, 90000.0f);
            stage.update();
        }
        EXPECT_TRUE(hidden("road_1"));
    }
    // The stage's end leaves the cached model, hidden parts and all; the next
    // stage over it shows them again.
    ASSERT_EQ(clDrawObjectCache::getObject(road_path), road);
    EXPECT_TRUE(hidden("road_1"));
    {
        clStageClip again(st);
        EXPECT_FALSE(hidden("road_1"));
    }
    clDrawObjectCache::releaseFromKey(clDrawObjectCache::LOAD_KEY_RACE);
    EXPECT_EQ(clDrawObjectCache::getObject(road_path), nullptr);

    // A model missing from the cache is the stage's own.
    {
        clStageClip own(st);
        ASSERT_NE(own.getModel(STAGE_MODEL_ROAD), nullptr);
        EXPECT_TRUE(own.getModel(STAGE_MODEL_ROAD)->isLoad());
        EXPECT_EQ(clDrawObjectCache::getObject(road_path), nullptr);
    }
    clDrawObjectCache::destroy();
}

TEST_F(StagePicture, EachStageFromThreePlacesMatchesItsPictures)
{
    for (int st = STAGE_ID_TOP; st <= STAGE_ID_END; ++st) {
        SCOPED_TRACE(st);
        course::Course c;
        std::string error;
        ASSERT_TRUE(course::loadCourse(std::string(KELMOR_SOURCE_DIR) + "/courses/" + kUnits[st] + ".course", &c,
                                       &error))
            << error;
        const course::Built b = course::buildCourse(c);
        clStage stage(static_cast<emStageId>(st), true);
        for (int k = 0; k < 3; ++k) {
            const course::Station s = course::stationAt(b, b.length * (0.1f + 0.3f * static_cast<float>(k)));
            const std::vector<uint8_t> px = shoot(stage, s);
            // Above the centre line looking along it, the road fills the lower
            // half: nothing of the scenery may cover it. Brighter than the sky.
            int road = 0;
            for (size_t i = 0; i < px.size() / 2; i += 3) road += px[i] + px[i + 1] + px[i + 2] > 150;
            EXPECT_GE(road, 64 * 32 * 8 / 10) << kUnits[st] << " view " << k;
            expectReference(px, std::string("stage_") + kUnits[st] + "_" + std::to_string(k) + ".ppm");
        }
    }
}
