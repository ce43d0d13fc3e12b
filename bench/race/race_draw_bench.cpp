// The race picture on Mesa: a single race on the canyon with 20 computer
// cars, after the start, in the demo tree's models.
// - BM_RaceDrawCarsCpu: the picture's work on the cars that issues no
//   drawing (display updates, camera distances, shadow postures) plus the
//   car rule and the shadow-caster rule for every car. Budget: 1 ms.
// - BM_RaceFrame: a whole race frame, the game logic and the picture into
//   1280 x 768 main buffers, finished (glFinish). Reported against the
//   16.7 ms of a frame at 60 Hz as "of_frame".
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <GL/gl.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "carcore/grdcoll.h"
#include "datawriter/car_models.h"
#include "datawriter/car_tune.h"
#include "datawriter/drive_models.h"
#include "datawriter/post_shaders.h"
#include "datawriter/race_scripts.h"
#include "datawriter/shadow_conf.h"
#include "datawriter/stage_models.h"
#include "datawriter/std_shader.h"
#include "fbo_param_list.h"
#include "gl_counts.h"
#include "kelmor/car/car_enemy_object.h"
#include "kelmor/car/car_object.h"
#include "kelmor/race/camera.h"
#include "kelmor/race/game_io.h"
#include "kelmor/race/race.h"
#include "kelmor/race/race_draw_rule.h"
#include "kelmor/race/race_service.h"
#include "kernel/debug_font.h"
#include "kernel/fbo.h"
#include "kernel/graphics.h"
#include "kernel/input_device.h"

using namespace nsKelmorGameDef;

namespace {

// The window, the buffers and a race in a folder of its own; the race has
// run 300 frames past its start.
class RaceScene {
public:
    explicit RaceScene(emStageId hstage = STAGE_ID_GRAND_CANYON)
    {
        char tmpl[] = "/tmp/kelmor-bench-XXXXXX";
        if (mkdtemp(tmpl) == nullptr || getcwd(m_old, sizeof m_old) == nullptr) {
            m_error = "no temporary folder";
            return;
        }
        m_dir = tmpl;
        std::string error;
        if (!demodata::writeRaceScripts(m_dir, &error) || !demodata::writeCarTuneScripts(m_dir, &error) ||
            !demodata::writeDriveModels(m_dir, &error) || !demodata::writeRaceTextures(m_dir, &error) ||
            !demodata::writeStageModels(m_dir, &error) || !demodata::writeCarModels(m_dir, &error) ||
            !demodata::writeStandardShader(m_dir, &error) || !demodata::writePostShaders(m_dir, &error) ||
            !demodata::writeShadowMapConf(m_dir, &error)) {
            m_error = error;
            return;
        }
        if (chdir(m_dir.c_str()) != 0 || !clGraphics::create(clGraphicParam(1280, 768, 60, true)) ||
            !clDebugFont::create(16, 16)) {
            m_error = "no window";
            return;
        }
        fboParamListSetSize(1280, 768, 1280, 768);
        if (!clFrameBufferObjectManager::create(l_fbo_param_list, DRAW_BUFFER_ID_TERMINAL)) {
            m_error = "no off-screen buffers";
            return;
        }
        clInputDevice::create();
        clGameIo::create();
        clGameIo& io = clGameIo::getInstance();
        io.setGameMode(GAME_MODE_SINGLE);
        io.setStageId(hstage);
        io.setOtherCarMember(OTHER_CAR_MAX);
        clGroundColl::setGround(clGameIo::getStageParam(hstage)->m_grd_header, nullptr);
        clRaceService::create(true);
        m_race = std::make_unique<clRace>();
        m_race->setMaster();
        m_race->setInputDataUse(true);
        m_race->m_cnt = 0;
        m_race->m_cnt2 = 0;
        for (int i = 0; i < 300; ++i) frame();
        if (m_race->m_car_enemy_object_list.size() != size_t(OTHER_CAR_MAX)) {
            m_error = "the race has " + std::to_string(m_race->m_car_enemy_object_list.size()) + " computer cars";
        }
    }
    ~RaceScene()
    {
        m_race.reset();
        clRaceService::destroy();
        clGameIo::destroy();
        clInputDevice::destroy();
        clFrameBufferObjectManager::destroy();
        clDebugFont::destroy();
        clGraphics::destroy();
        if (!m_dir.empty()) {
            if (chdir(m_old) != 0) {
                return;
            }
            std::filesystem::remove_all(m_dir);
        }
    }
    void frame()
    {
        m_race->updateAll();
        m_race->draw();
        glFinish();
    }
    // The CPU side, under the race camera's view as the picture has it.
    void cars()
    {
        clGraphics& g = clGraphics::getInstance();
        g.pushView(false);
        m_race->m_camera->setup(false);
        m_race->updateDrawCars();
        int drawn = 0;
        for (clCarEnemyObject* car : m_race->m_car_enemy_object_list) {
            bool stage_shadow = false;
            drawn += raceCarCastsShadow(car->getCameraLength2(), car->getCameraVecDot()) ? 1 : 0;
            drawn += raceCarDrawn(car->getCameraLength2(), car->getCameraVecDot(), DRAW_MODE_OPAQUE, &stage_shadow);
            drawn += raceCarDrawn(car->getCameraLength2(), car->getCameraVecDot(), DRAW_MODE_ALPHA, &stage_shadow);
        }
        benchmark::DoNotOptimize(drawn);
        g.popView();
    }
    const std::string& error() const { return m_error; }

private:
    std::string m_dir;
    std::string m_error;
    char m_old[4096] = {};
    std::unique_ptr<clRace> m_race;
};

// Runs hstep on one scene per benchmark; the mean wall time of a step in
// seconds, or 0 when the scene could not be made.
template <class F>
double runScene(benchmark::State& state, F hstep, emStageId hstage = STAGE_ID_GRAND_CANYON)
{
    RaceScene scene(hstage);
    if (!scene.error().empty()) {
        state.SkipWithError(scene.error().c_str());
        return 0.0;
    }
    const auto from = std::chrono::steady_clock::now();
    for (auto _ : state) {
        hstep(scene);
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - from;
    return state.iterations() > 0 ? took.count() / double(state.iterations()) : 0.0;
}

void BM_RaceDrawCarsCpu(benchmark::State& state)
{
    runScene(state, [](RaceScene& s) { s.cars(); });
}
BENCHMARK(BM_RaceDrawCarsCpu)->Unit(benchmark::kMicrosecond);

// One stage a run; the GL work of a steady frame is counted (no upload
// expected once the race runs).
void BM_RaceFrame(benchmark::State& state)
{
    std::unique_ptr<BenchGlCounts> counts;
    const double seconds = runScene(
        state,
        [&counts](RaceScene& s) {
            if (counts == nullptr) {
                counts = std::make_unique<BenchGlCounts>();
            }
            s.frame();
        },
        emStageId(state.range(0)));
    if (counts != nullptr) {
        counts->report(state);
    }
    state.counters["of_frame"] = seconds * 60.0;
}
BENCHMARK(BM_RaceFrame)->DenseRange(STAGE_ID_TOP, STAGE_ID_END)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
