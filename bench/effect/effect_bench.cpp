// Cost of one race frame of the effects with no drawing: 21 car effectors on
// smoke- and debris-raising ground with every smoke and debris pool at its
// capacity (figure to hold: under 150 us), then a busy frame
// with sparks from every face, 25 orbs in flight and the pools stepped; and
// that busy frame drawn on this machine's GL at the race's scene size, to
// weigh against the 16.7 ms of a frame.
#include <benchmark/benchmark.h>

#include <GL/gl.h>
#include <unistd.h>

#include <cstdlib>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "datawriter/dds_writer.h"
#include "datawriter/demo_tree.h"
#include "datawriter/effect_models.h"
#include "datawriter/model_writer.h"
#include "datawriter/std_shader.h"

#include "kelmor/effect/boost_bonus_manager.h"
#include "kelmor/effect/car_broken_piece_manager.h"
#include "kelmor/effect/car_smoke_manager.h"
#include "kelmor/effect/car_spark_manager.h"
#include "kelmor/effect/effect_manager.h"
#include "kelmor/race/game_io.h"
#include "kernel/draw_object.h"
#include "kelmor/race/race_camera_view.h"
#include "kernel/graphics.h"

namespace {

using namespace nsKelmorGameDef;

// A frame of car status for effector i at step n: moving under force on
// soil, in view.
struct CarStatus {
    tdGroundAttribute m_left_grdid = SOIL;
    tdGroundAttribute m_right_grdid = DART1 | SNOW1;
    bool m_grd[4] = {true, true, true, true};
    bool getSkidFlag() const { return true; }
};

class Scene {
public:
    Scene()
    {
        // A window at the race's scene size, for loading the models and for
        // the drawn frames.
        char tmpl[] = "/tmp/kelmor-effect-bench-XXXXXX";
        const std::string dir = mkdtemp(tmpl) != nullptr ? tmpl : "";
        std::string error;
        demodata::Model body = demodata::boxModel("white.dds", 1.0f);
        const char* const tyres[4] = {"NULL_TIRE_FL", "NULL_TIRE_FR", "NULL_TIRE_RL", "NULL_TIRE_RR"};
        for (int k = 0; k < 4; ++k) {
            demodata::addNamedNode(body, 0, tyres[k], k % 2 == 0 ? 1.0f : -1.0f, 0.5f, k < 2 ? 1.5f : -1.5f);
        }
        demodata::addNamedNode(body, 0, "NULL_BRAKE_00", 0.0f, 0.25f, -2.0f);
        demodata::addNamedNode(body, 0, "NULL_MAFF_00", 0.5f, 0.25f, -2.0f);
        const bool ok = !dir.empty() && demodata::writeEffectModels(dir, &error) &&
                        demodata::writeStandardShader(dir, &error) &&
                        demodata::writeFile(dir + "/body.lno", demodata::writeModelFile(body), &error) &&
                        demodata::writeFile(dir + "/body.lna", demodata::writeNodeNameFile(body), &error) &&
                        demodata::writeFile(dir + "/white.dds", demodata::checkerDds(4, ~0u, ~0u), &error) &&
                        chdir(dir.c_str()) == 0 && clGraphics::create(clGraphicParam(960, 576, 60, false));
        if (ok) {
            m_body.reset(new clDrawObject("body.lno", nullptr, nullptr));
        }
        clGameIo::create();
        clGameIo::getInstance().setStageId(STAGE_ID_GRAND_CANYON);
        std::srand(3);
        clEffectManager::create(false);
        clEffectManager& m = clEffectManager::getInstance();
        for (int i = 0; i < clEffectManager::CAR_EFFECTOR_NUM; ++i) {
            m_fx.push_back(m.createCarEffector(m_body.get(), emCarId(i + 6 > 26 ? 0 : i + 6), i == 0, emPlayerId(i)));
        }
        // Every pool full before measuring.
        for (int k = 0; k < 200; ++k) step(true);
    }
    ~Scene()
    {
        clEffectManager::destroy();
        clGameIo::destroy();
        m_body.reset();
    }
    void step(bool hsparks)
    {
        ++m_n;
        for (size_t i = 0; i < m_fx.size(); ++i) {
            clCarEffectorHandle& h = m_fx[i];
            clMatrix p;
            p.identity();
            p.setTrans(float(i) * 40.0f, 0.0f, float(m_n) * 5.0f);
            h.setupStatus(CarStatus());
            h.setMatrix(p);
            h.setForce(clVector3(0.0f, 0.0f, 30.0f));
            h.setCameraLength2(100.0f);
            h.setCameraVecDot(-1.0f);
            if (hsparks) {
                for (int f = 0; f < 4; ++f) h.CreateSpark(clOBB::emObbSurfaceIndex(f));
            }
        }
        clEffectManager::getInstance().update(0);
        clCarBrokenPieceManager::getInstance().update();
        clCarSmokeManager::getInstance().update();
        if (hsparks) {
            clCarSparkManager::getInstance().advance();
        }
    }
    std::unique_ptr<clDrawObject> m_body;
    std::vector<clCarEffectorHandle> m_fx;
    int m_n = 0;
};

// Particles live in the smoke and debris pools, and whether each pool is at
// its capacity.
template <class M>
int liveParticles(const M& hm, bool* hfull)
{
    int n = 0;
    for (int i = 0; i < hm.poolNum(); ++i) {
        n += hm.pool(i).liveNum();
        *hfull = *hfull && hm.pool(i).liveNum() == hm.pool(i).capacity();
    }
    return n;
}

void BM_EffectFrameFullPools(benchmark::State& state)
{
    Scene s;
    // Before each frame, untimed, particles that never fade fill what the
    // last frame freed: the effectors find no idle one and the frame steps
    // every pool at its capacity.
    clCarSmokeManager& smoke = clCarSmokeManager::getInstance();
    clCarBrokenPieceManager& debris = clCarBrokenPieceManager::getInstance();
    bool full = true;
    int live = 0;
    for (auto _ : state) {
        state.PauseTiming();
        smoke.fillForTest();
        debris.fillForTest();
        live = liveParticles(smoke, &full) + liveParticles(debris, &full);
        state.ResumeTiming();
        s.step(false);
    }
    if (!full) {
        state.SkipWithError(("pools not full: " + std::to_string(live) + " particles live").c_str());
    }
    state.counters["particles"] = double(live);
}
BENCHMARK(BM_EffectFrameFullPools)->Unit(benchmark::kMicrosecond);

void BM_EffectBusyFrame(benchmark::State& state)
{
    Scene s;
    clBoostBonusManager& orbs = clBoostBonusManager::getInstance();
    for (auto _ : state) {
        for (int k = 0; k < clBoostBonusManager::OBJECT_NUM; ++k) orbs.createBonus(clVector3(0, 0, 0), 0.5f);
        s.step(true);
    }
}
BENCHMARK(BM_EffectBusyFrame)->Unit(benchmark::kMicrosecond);

// The busy frame with its drawing: the race's effect draw (brake lights,
// every group, debris, smoke) before a camera that follows the cars from
// behind and above, every effect on the screen, finished with glFinish.
void BM_EffectBusyFrameDrawn(benchmark::State& state)
{
    Scene s;
    if (!clGraphics::isLive()) {
        state.SkipWithError("no window");
        return;
    }
    clBoostBonusManager& orbs = clBoostBonusManager::getInstance();
    clEffectManager& fx = clEffectManager::getInstance();
    clView& v = clGraphics::getInstance().getView();
    v.setDrawRect(0, 0, 960, 576);
    v.setAspect(960.0f / 576.0f);
    v.setFov(62.0f);
    for (auto _ : state) {
        for (int k = 0; k < clBoostBonusManager::OBJECT_NUM; ++k) orbs.createBonus(clVector3(400, 0, 0), 0.5f);
        s.step(true);
        const float z = float(s.m_n) * 5.0f;
        setRaceCameraWorld(v, makeLookAtWorld(clVector3(400.0f, 120.0f, z - 250.0f), clVector3(400.0f, 0.0f, z)));
        v.setup();
        glClearColor(0.3f, 0.3f, 0.3f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        fx.break_light_draw();
        fx.draw(clEffectManager::TYPE_ID_ALL);
        clCarBrokenPieceManager::getInstance().draw();
        clCarSmokeManager::getInstance().draw();
        glFinish();
    }
    if (glGetError() != GL_NO_ERROR) state.SkipWithError("GL error in the effect drawing");
    // How much of the picture the effects covered in the last frame.
    std::vector<uint8_t> px(size_t(960) * 576 * 4);
    glReadPixels(0, 0, 960, 576, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    size_t drawn = 0;
    for (size_t i = 0; i < px.size(); i += 4) {
        drawn += std::abs(int(px[i]) - 77) > 4 || std::abs(int(px[i + 1]) - 77) > 4 || std::abs(int(px[i + 2]) - 77) > 4;
    }
    state.counters["covered"] = double(drawn) / double(960 * 576);
}
BENCHMARK(BM_EffectBusyFrameDrawn)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
