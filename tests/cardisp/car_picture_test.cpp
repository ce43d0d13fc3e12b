#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "datawriter/car_models.h"
#include "graphics/draw_scene.h"
#include "kelmor/car/car_disp.h"
#include "kelmor/car/draw_object_cache.h"
#include "kelmor/race/game_io.h"
#include "kernel/draw_object.h"
#include "nn/nnlight.h"
#include "nn/nnmaterial.h"
#include "nn/nnmath.h"

using namespace nsKelmorGameDef;

namespace {

// Probe pixels of a car 46 units ahead of the camera and 10 below it, seen
// from the front: the front of the body, the roof above it, the right front
// wheel below the body's edge.
constexpr int kBodyX = 32, kBodyY = 24;
constexpr int kRoofX = 32, kRoofY = 37;
constexpr int kTireX = 53, kTireY = 7;

struct Rgb {
    int r, g, b;
};

Rgb rgbOf(uint32_t c) { return {int(c >> 16 & 0xFF), int(c >> 8 & 0xFF), int(c & 0xFF)}; }

// Colours compared by their direction, so that the light's strength does not
// matter: the angle between the two, in degrees.
double hueAngle(const std::vector<int>& p, Rgb want)
{
    const double a[3] = {double(p[0]), double(p[1]), double(p[2])};
    const double b[3] = {double(want.r) + 1, double(want.g) + 1, double(want.b) + 1};
    double ab = 0, aa = 0, bb = 0;
    for (int i = 0; i < 3; ++i) {
        ab += a[i] * b[i];
        aa += a[i] * a[i];
        bb += b[i] * b[i];
    }
    if (aa == 0) return 180.0;
    return std::acos(std::min(1.0, ab / std::sqrt(aa * bb))) * 180.0 / M_PI;
}

std::string show(const std::vector<int>& p)
{
    return "(" + std::to_string(p[0]) + ", " + std::to_string(p[1]) + ", " + std::to_string(p[2]) + ")";
}

class CarPicture : public graphicstest::DrawScene {
protected:
    // Mesa keeps a small allocation of each program of a user profile past
    // the context's end; it is the driver's, not ours. The player cars load
    // such programs, so these tests run with the leak checker off.
    void SetUp() override
    {
#if defined(__SANITIZE_ADDRESS__)
        __lsan_disable();
#endif
        DrawScene::SetUp();
        std::string error;
        ASSERT_TRUE(demodata::writeCarModels(m_dir.path(), &error)) << error;
        ASSERT_TRUE(clGameIo::create());
        clDrawObjectCache::create(64);
        testing::internal::CaptureStderr();
        for (int id = CAR_ID_TOP; id <= CAR_ID_PLAYER_CAR_END; ++id) {
            clDrawObjectCache::load(clGameIo::getShadowCarFileName(emCarId(id)), clDrawObjectCache::LOAD_KEY_DEFAULT,
                                    clDrawObjectCache::kLOAD_COMMON);
        }
        testing::internal::GetCapturedStderr();
    }
    void TearDown() override
    {
        clDrawObjectCache::destroy();
        clGameIo::destroy();
        DrawScene::TearDown();
#if defined(__SANITIZE_ADDRESS__)
        __lsan_enable();
#endif
    }

    static NNS_MATRIX placed(float y = -10.0f, float z = -40.0f)
    {
        NNS_MATRIX m;
        nnMakeTranslateMatrix(&m, 0.0f, y, z);
        return m;
    }

    static std::unique_ptr<clCarDisp> display(int car, int stage = 0, int colour = CABINET_COLOR_ORANGE)
    {
        clGameIo::getInstance().setStageId(emStageId(stage));
        clCarObjectParam p;
        p.m_car_id = emCarId(car);
        p.m_color = emCabinetColor(colour);
        testing::internal::CaptureStderr();  // shader sources of the new profiles
        std::unique_ptr<clCarDisp> d(new clCarDisp(p));
        testing::internal::GetCapturedStderr();
        return d;
    }

    // One frame of one car: the actor's setters and update, then the draw.
    static void frame(clCarDisp& d, emDrawMode mode = DRAW_MODE_ALL, bool bonnet = false)
    {
        clear();
        nnInitPreviousMaterialValueGL();
        nnInitLight();
        nnSetLightMatrix(nullptr);
        nnSetLightSwitch(0, NNE_TRUE);
        nnSetLightDirection(0, 0.3f, -0.6f, -1.0f);
        nnPutLightSettings();
        // No shadow maps here: the receivers' shadow colour is white.
        for (NNS_MATCTRL_SHADOWMAP& m : nngMatCtrlShadowMap) {
            m.r = m.g = m.b = 1.0f;
        }
        d.setPostureMatrix_(placed(), false);
        d.update();
        if (bonnet) {
            // The camera hands the posture the car already has.
            d.setBonnetPostureMatrix_(NNS_MATRIX(*d.getPostureMatrixPtr_()));
        }
        d.drawAndShadow_(mode, true);
        glFinish();
        if (std::getenv("KELMOR_DUMP_PICTURE") != nullptr && !bonnet) {
            dump();
        }
    }

    static void dump()
    {
        std::vector<uint8_t> px(64 * 64 * 4);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, 64, 64, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        FILE* f = std::fopen("/tmp/car_picture.ppm", "wb");
        std::fprintf(f, "P6 64 64 255\n");
        for (int y = 63; y >= 0; --y) {
            for (int x = 0; x < 64; ++x) std::fwrite(&px[(y * 64 + x) * 4], 1, 3, f);
        }
        std::fclose(f);
    }
};

TEST_F(CarPicture, EveryCarDrawnAloneShowsItsColours)
{
    struct Look {
        int car, stage, colour;
        Rgb body, roof;
    };
    std::vector<Look> looks;
    for (int car = CAR_ID_TOP; car <= CAR_ID_PLAYER_CAR_END; ++car) {
        for (int stage : {0, 2}) {
            for (int colour : {CABINET_COLOR_YELLOW, CABINET_COLOR_BLUE}) {
                looks.push_back({car, stage, colour, rgbOf(demodata::carCabinetRgb(colour)),
                                 rgbOf(demodata::carStageRgb(stage))});
            }
        }
    }
    for (int car = CAR_ID_OTHER_CAR_TOP; car <= CAR_ID_OTHER_CAR_END; ++car) {
        // The last three computer cars share one model.
        const int model = car > CAR_ID_Q3_OC5 ? int(CAR_ID_Q3_OC5) : car;
        const Rgb own = rgbOf(demodata::carEnemyRgb(model));
        looks.push_back({car, 1, CABINET_COLOR_ORANGE, own, own});
    }
    for (const Look& l : looks) {
        std::unique_ptr<clCarDisp> d = display(l.car, l.stage, l.colour);
        frame(*d);
        const std::string what = "car " + std::to_string(l.car) + " stage " + std::to_string(l.stage) + " colour " +
                                 std::to_string(l.colour);
        const std::vector<int> body = pixel(kBodyX, kBodyY), roof = pixel(kRoofX, kRoofY), tire = pixel(kTireX, kTireY);
        EXPECT_LT(hueAngle(body, l.body), 6.0) << what << " body " << show(body);
        EXPECT_LT(hueAngle(roof, l.roof), 6.0) << what << " roof " << show(roof);
        EXPECT_GT(tire[0] + tire[1] + tire[2], 10) << what << " tyre " << show(tire);
        if (l.car <= CAR_ID_PLAYER_CAR_END) {
            EXPECT_LT(hueAngle(tire, rgbOf(demodata::carTireStageRgb(l.stage))), 8.0) << what << " tyre " << show(tire);
        }
    }
}

TEST_F(CarPicture, HalfAlphaBlendsAndTheBonnetViewDrawsNoTyres)
{
    std::unique_ptr<clCarDisp> d = display(CAR_ID_Q2_B, 3, CABINET_COLOR_GREEN);
    frame(*d);
    const std::vector<int> opaque = pixel(kBodyX, kBodyY);
    ASSERT_GT(opaque[1], 40) << show(opaque);
    EXPECT_GT(pixel(kTireX, kTireY)[0] + pixel(kTireX, kTireY)[2], 10);

    d->setColor_(1.0f, 1.0f, 1.0f, 0.5f);
    frame(*d);
    const std::vector<int> half = pixel(kBodyX, kBodyY);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(half[i], opaque[i] / 2, 4) << i << " " << show(half) << " of " << show(opaque);
    }
    // The tint is not kept in the model: opaque again draws as before.
    d->setColor_(1.0f, 1.0f, 1.0f, 1.0f);
    frame(*d);
    EXPECT_EQ(pixel(kBodyX, kBodyY), opaque);

    frame(*d, DRAW_MODE_ALL, true);
    EXPECT_EQ(pixel(kBodyX, kBodyY), opaque);
    EXPECT_EQ(pixel(kTireX, kTireY), (std::vector<int>{0, 0, 0}));
}

TEST_F(CarPicture, ComputerCarsShareCachedModelsAndFallBackToMiddleTyres)
{
    const char* body = clGameIo::getCarBodyFileName(CAR_ID_Q2_OC3);
    testing::internal::CaptureStderr();
    clDrawObjectCache::load(body, clDrawObjectCache::LOAD_KEY_DEFAULT, clDrawObjectCache::kLOAD_COMMON);
    testing::internal::GetCapturedStderr();
    std::unique_ptr<clCarDisp> a = display(CAR_ID_Q2_OC3), b = display(CAR_ID_Q2_OC3);
    EXPECT_EQ(a->getDrawObject_(), clDrawObjectCache::getObject(body));
    EXPECT_EQ(b->getDrawObject_(), a->getDrawObject_());
    EXPECT_TRUE(a->m_body_model->m_cache);
    // Tyres were not cached: each display owns its own.
    EXPECT_FALSE(a->m_tire_model[TIRE_DETAIL_LOW]->m_cache);
    EXPECT_EQ(a->m_tire_model[TIRE_DETAIL_HI], nullptr);
    EXPECT_NE(a->getDrawObjectShadow_(), nullptr);
    a->setTireDetail_(TIRE_DETAIL_HI);
    EXPECT_EQ(a->m_tire_detail, TIRE_DETAIL_LOW);

    frame(*a);  // 46 units ahead: the high level is asked for
    EXPECT_EQ(a->_nTireLODLevel, TIRE_DETAIL_MID);
    EXPECT_GT(pixel(kTireX, kTireY)[0], 10);
    std::unique_ptr<clCarDisp> player = display(CAR_ID_Q1_A);
    frame(*player);
    EXPECT_EQ(player->_nTireLODLevel, TIRE_DETAIL_HI);
    // A missing shadow model draws no shadow.
    clDrawObjectCache::releaseAll();
    clDrawObjectCache::getInstance().releaseFromKey_(clDrawObjectCache::LOAD_KEY_DEFAULT);
    std::unique_ptr<clCarDisp> bare = display(CAR_ID_Q1_B);
    EXPECT_EQ(bare->getDrawObjectShadow_(), nullptr);
    bare->updateDrawShadow_();
    bare->drawToShadowMap_(DRAW_MODE_OPAQUE, SHADOW_MAP_ID_DEFAULT);
}

TEST_F(CarPicture, WheelNodesTakeTheAngleWordsAndSuspension)
{
    std::unique_ptr<clCarDisp> d = display(CAR_ID_Q3_A, 1, CABINET_COLOR_BLUE);
    d->setTireRotate_(0.25f, 0.5f);
    d->setSteer_(1.0f);
    const float sus[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    for (int k = 0; k < 4; ++k) d->setSuspensiton_(k, sus[k]);
    frame(*d);
    ASSERT_EQ(d->_nTireLODLevel, TIRE_DETAIL_HI);
    clDrawObject* tire = d->getDrawObjectTire_(TIRE_DETAIL_HI);
    const char* names[4] = {"TIRE_MESH_FR", "TIRE_MESH_FL", "TIRE_MESH_RR", "TIRE_MESH_RL"};
    for (int k = 0; k < 4; ++k) {
        const int node = tire->getNodeIndex(names[k]);
        ASSERT_EQ(node, d->m_tire_node_index[TIRE_DETAIL_HI][k]);
        const NNS_NODE& n = tire->getObject()->pNodeList[node];
        // Front nodes spin with the rear rotation, rear nodes with the front one.
        const int spin = k < 2 ? 32768 : 16384;
        EXPECT_EQ(n.Rotation.x, spin) << names[k];
        EXPECT_EQ(n.Rotation.y, k < 2 ? int(0.075f * 65536.0f) : 0) << names[k];
        EXPECT_EQ(n.Rotation.z, 0);
        EXPECT_FLOAT_EQ(n.Translation.y, sus[k]) << names[k];
    }
}

TEST_F(CarPicture, BoundSlotsAndTheStagesWithoutTables)
{
    std::unique_ptr<clCarDisp> d = display(CAR_ID_Q1_B, 2, CABINET_COLOR_GREEN);
    // Slots 0-2 hold the body's sources; the environment slot is not one.
    EXPECT_TRUE(d->m_body_bind_ids[0]);
    EXPECT_TRUE(d->m_body_bind_ids[2]);
    EXPECT_FALSE(d->m_body_bind_ids[3]);
    EXPECT_TRUE(d->m_tire_bind_ids[TIRE_DETAIL_LOW][0]);

    // No stage: no table, every texture its source.
    std::unique_ptr<clCarDisp> none = display(CAR_ID_Q1_B, STAGE_ID_NO, CABINET_COLOR_GREEN);
    EXPECT_FALSE(none->m_body_bind_ids[0]);
    frame(*none);
    EXPECT_LT(hueAngle(pixel(kBodyX, kBodyY), rgbOf(demodata::carSourceRgb())), 6.0) << show(pixel(kBodyX, kBodyY));
    // A colour outside the four takes the stage's table without colour.
    std::unique_ptr<clCarDisp> grey = display(CAR_ID_Q1_B, 2, CABINET_COLOR_TERMINAL);
    frame(*grey);
    EXPECT_LT(hueAngle(pixel(kBodyX, kBodyY), rgbOf(demodata::carCabinetRgb(-1))), 6.0) << show(pixel(kBodyX, kBodyY));
}

}  // namespace

namespace {

TEST_F(CarPicture, DamageDarkensAndDirtBrownsPlayerCarsOnly)
{
    std::unique_ptr<clCarDisp> d = display(CAR_ID_Q1_A, 2, CABINET_COLOR_BLUE);
    frame(*d);
    const std::vector<int> clean = pixel(kBodyX, kBodyY);
    d->setImageEffect_(1.0f, 0.0f);
    frame(*d);
    const std::vector<int> broken = pixel(kBodyX, kBodyY);
    EXPECT_NEAR(broken[2], clean[2] * 0.4, 4) << show(broken) << " of " << show(clean);
    d->setImageEffect_(0.0f, 1.0f);
    frame(*d);
    const std::vector<int> dirty = pixel(kBodyX, kBodyY);
    // Blue turned toward brown.
    EXPECT_GT(dirty[0], clean[0] + 20) << show(dirty) << " of " << show(clean);
    EXPECT_LT(hueAngle(dirty, {0x73, 0x52, 0x2E}), hueAngle(dirty, rgbOf(demodata::carCabinetRgb(CABINET_COLOR_BLUE))))
        << show(dirty);

    // Computer cars have no car shaders: the call changes nothing.
    std::unique_ptr<clCarDisp> c = display(CAR_ID_Q1_OC1);
    frame(*c);
    const std::vector<int> before = pixel(kBodyX, kBodyY);
    c->setImageEffect_(1.0f, 1.0f);
    frame(*c);
    EXPECT_EQ(pixel(kBodyX, kBodyY), before);
}

}  // namespace
