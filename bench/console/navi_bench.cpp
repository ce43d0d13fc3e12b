// The map, navigation, banner and team-play parts' share of a race frame:
// the per-frame update of a single race (19 computer cars) and of a versus
// race (four cabinets, a unison team), and the CPU side of the 3-D markers
// with five rivals and 64 breakable-object icons. Figures to hold: the
// updates under 20 us, the markers under 0.3 ms of the calling thread.
// And the team-work panel closing a unison team's result, a frame of its
// whole run: under 20 us, with no allocation while it runs.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "alloc_count.h"
#include "datawriter/car_tune.h"
#include "datawriter/navi_sprites.h"
#include "datawriter/race_scripts.h"
#include "datawriter/sprite_set.h"
#include "datawriter/std_shader.h"
#include "kelmor/records/bookkeeping.h"
#include "support/records.h"
#include "kelmor/car/car_effects.h"
#include "support/fragile_stage.h"
#include "kelmor/console/race_console_fragile_navi.h"
#include "kelmor/console/race_console_loss_time.h"
#include "kelmor/console/race_console_map.h"
#include "kelmor/console/race_console_result_chemistry.h"
#include "kelmor/console/race_console_rival_navi.h"
#include "kelmor/console/race_console_takedown.h"
#include "kelmor/console/race_console_unison_mode.h"
#include "kelmor/console/race_console_you_lose.h"
#include "kelmor/race/game_io.h"
#include "kelmor/race/race_service.h"
#include "fbo_param_list.h"
#include "gl_counts.h"
#include "graphics/bench_frame.h"
#include "kernel/fbo.h"
#include "kernel/graphics.h"
#include "sprite/image_resource_manager.h"
#include "sprite/mmtexctrl.h"
#include "sprite/sprite_data.h"
#include "sprite/sprite_manager.h"

namespace {

using namespace nsKelmorGameDef;

struct World {
    World()
    {
        char tmpl[] = "/tmp/kelmor-navi-bench-XXXXXX";
        const std::string dir = mkdtemp(tmpl) != nullptr ? tmpl : "";
        std::string error;
        ok = !dir.empty() && demodata::writeSpriteSet(dir, &error) && demodata::writeRaceScripts(dir, &error) &&
             demodata::writeCarTuneScripts(dir, &error) && demodata::writeNaviData(dir, &error) &&
             demodata::writeStandardShader(dir, &error) && chdir(dir.c_str()) == 0;
        // make bench runs every benchmark in one process: take over the
        // window and drop the images another benchmark loaded from its tree.
        clImageResourceManager::destroy();
        mmDestoryTextureControler();
        ok = ok && (clGraphics::isLive() || clGraphics::create(clGraphicParam(1280, 768, 60, true))) &&
             mmCreateTextureControler();
        ok = ok && clImageResourceManager::create(ImageListGet(), ImageListMemberGet()) != nullptr;
        testsupport::openPlay(GAME_MODE_SINGLE, STAGE_ID_GRAND_CANYON);
        new testsupport::FragileStage();  // held for the whole run
    }
    bool race(emGameMode hmode, int hmembers)
    {
        clRaceService::destroy();
        clGameIo::destroy();
        clGameIo::create();
        clGameIo& io = clGameIo::getInstance();
        io.setGameMode(hmode);
        io.setStageId(STAGE_ID_GRAND_CANYON);
        io.setPlayMember(hmembers);
        io.setTwoPlayerSubMode(SUBMODE_2P_UNISON_MODE);
        return ok && clRaceService::create(true);
    }
    bool ok = false;
};

World& world()
{
    static World w;
    return w;
}

struct Parts {
    Parts(emGameMode hmode)
        : map(&sm, hmode, PLAYER_ID_1, STAGE_ID_GRAND_CANYON), navi(&sm, PLAYER_ID_1, hmode), fragile(&sm),
          loss(&sm), lose(&sm), takedown(&sm, hmode)
    {
    }
    clSpriteManager sm{800};
    clRaceConsoleMap map;
    clRaceConsoleRivalNavi navi;
    clRaceConsoleFragileNavi fragile;
    clRaceConsoleLossTime loss;
    clRaceConsoleYouLose lose;
    clRaceConsoleTakeDown takedown;
};

void raceFrame(Parts& p, int hcars, int frame)
{
    clGameRule& rule = clRaceService::getInstance().getGameRule();
    for (int car = 0; car < hcars; ++car) {
        const emPlayerId id = emPlayerId(hcars == 4 ? car : (car == 0 ? 0 : PLAYER_COM_TOP + car - 1));
        const clVector3 pos(float(car) * 30.0f, 0.0f, float(frame) - float(car) * 40.0f);
        rule.mimp_car_list[id].m_rank = car;
        rule.mimp_car_list[id].m_boost_now = (frame + car) % 7 == 0;
        p.map.setPosition(id, pos);
        p.navi.setPosition(id, pos);
    }
    p.navi.setCameraPosition(0.0f, 5.0f, float(frame) - 30.0f);
    p.map.update();
    p.loss.update();
    p.navi.update();
    p.fragile.update();
    p.takedown.update();
    p.lose.update();
}

void BM_NaviUpdateSingle(benchmark::State& state)
{
    if (!world().race(GAME_MODE_SINGLE, 1)) {
        state.SkipWithError("no race (needs an X display and the demo data)");
        return;
    }
    Parts p(GAME_MODE_SINGLE);
    int frame = 0;
    for (auto _ : state) {
        raceFrame(p, 20, frame++);
    }
}
BENCHMARK(BM_NaviUpdateSingle);

void BM_NaviUpdateVersusUnison(benchmark::State& state)
{
    if (!world().race(GAME_MODE_VERSUS, 2)) {
        state.SkipWithError("no race (needs an X display and the demo data)");
        return;
    }
    Parts p(GAME_MODE_VERSUS);
    clRaceConsoleUnisonMode unison(&p.sm);
    unison.setCountDownFlag(false);
    unison.setSpeedKM(150);
    p.loss.startLossTime(false, PLAYER_ID_2);
    int frame = 0;
    for (auto _ : state) {
        raceFrame(p, 4, frame);
        if (frame % 40 == 0) p.loss.addGoalPlayer(emPlayerId(frame / 40 % 4));
        unison.update();
        ++frame;
    }
}
BENCHMARK(BM_NaviUpdateVersusUnison);

void BM_NaviDrawModel(benchmark::State& state)
{
    if (!world().race(GAME_MODE_SINGLE, 1)) {
        state.SkipWithError("no race (needs an X display and the demo data)");
        return;
    }
    Parts p(GAME_MODE_SINGLE);
    stFragileIconPositions& icons = clFragileManager::getInstance().m_icon_position_list;
    icons._vParam.resize(64);
    icons._nNum = 64;
    for (int i = 0; i < 64; ++i) {
        icons._vParam[size_t(i)].m_pos = clVector3(float(i % 8) * 50.0f, 0.0f, float(i / 8) * 50.0f + 100.0f);
        icons._vParam[size_t(i)].m_object_frame = float(i);
    }
    clGameRule& rule = clRaceService::getInstance().getGameRule();
    rule.mimp_car_list[0].m_used = true;
    rule.mimp_car_list[0].m_posture.identity();
    int frame = 0;
    BenchGlCounts counts;
    for (auto _ : state) {
        for (int car = 0; car < 5; ++car) {
            rule.mimp_car_list[PLAYER_COM_TOP + car].m_rank = car;
            p.navi.setPosition(emPlayerId(PLAYER_COM_TOP + car), clVector3(float(car) * 20.0f, 0.0f, 200.0f));
        }
        p.fragile.update();
        if (state.range(0) & 1) p.navi.draw_model();
        if (state.range(0) & 2) p.fragile.draw();
        p.navi.draw();
        ++frame;
    }
    glFinish();
    counts.report(state);
}
// 1: the five rival markers, 2: the 64 icons, 3: both.
BENCHMARK(BM_NaviDrawModel)->Arg(1)->Arg(2)->Arg(3);

// 87 % team work and the full 64 stars; each iteration one frame of the
// panel: its step alone (0), or with its draw too (1: the meter drawn into
// its layer, the sprites entered); a new panel once one has ended.
void BM_TeamWorkPanelFrame(benchmark::State& state)
{
    if (!world().race(GAME_MODE_SINGLE, 2)) {
        state.SkipWithError("no race (needs an X display and the demo data)");
        return;
    }
    if (!benchOffscreenBuffers()) {
        state.SkipWithError("no off-screen buffers");
        return;
    }
    clGameRule& rule = clRaceService::getInstance().getGameRule();
    rule.m_teamwork_percentage = 87;
    rule.setUnisonStarNum(200);
    clSpriteManager sm(800);
    std::unique_ptr<clRaceConsoleResultChemistry> panel;
    long allocations = 0, frames = 0, panels = 0;
    for (auto _ : state) {
        if (panel == nullptr || panel->isEnd()) {
            state.PauseTiming();
            panel.reset();
            panel = std::make_unique<clRaceConsoleResultChemistry>(&sm);
            panel->setChemistry(false, STAGE_ID_GRAND_CANYON, 90.0f, true, 1, nullptr, 0);
            ++panels;
            state.ResumeTiming();
        }
        const long before = benchAllocations();
        sm.begin();
        panel->update();
        if (state.range(0) == 1) panel->draw();
        sm.end();
        allocations += benchAllocations() - before;
        ++frames;
    }
    glFinish();
    state.counters["allocations_per_frame"] = double(allocations) / double(frames > 0 ? frames : 1);
    state.counters["panels"] = double(panels);
}
BENCHMARK(BM_TeamWorkPanelFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
