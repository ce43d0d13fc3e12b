// One car's hit check against every standing object of the busiest stage of
// the demo tree, the car clear of them all. Figure to hold: under 5 us.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "datawriter/fragile_data.h"
#include "datawriter/std_shader.h"
#include "kelmor/car/draw_object_cache.h"
#include "kelmor/fragile/fragile_manager.h"
#include "kelmor/race/game_io.h"
#include "kernel/graphics.h"

namespace {

using namespace nsKelmorGameDef;

class Stages {
public:
    Stages()
    {
        // The demo fragile data and the shader are written to a fresh folder, which becomes the
        // working directory before a 64 by 64 window is opened.
        char tmpl[] = "/tmp/kelmor-fragile-hit-bench-XXXXXX";
        const std::string dir = mkdtemp(tmpl) != nullptr ? tmpl : "";
        std::string error;
        m_ok = !dir.empty() && demodata::writeFragileData(dir, &error) && demodata::writeStandardShader(dir, &error) &&
               chdir(dir.c_str()) == 0 && clGraphics::create(clGraphicParam(64, 64, 60, true));
        if (!m_ok) {
            return;
        }
        clGameIo::create();
        clDrawObjectCache::create(1024);
        // The stage that places the most objects.
        unsigned most = 0;
        for (int s = STAGE_ID_TOP; s <= STAGE_ID_END; ++s) {
            // Reseeding before each build gives every stage the same random start, so the counts
            // can be compared and the final rebuild matches the count that was chosen.
            std::srand(1);
            // The game I/O stage is set to the stage being built before its manager is created.
            clGameIo::getInstance().setStageId(emStageId(s));
            clFragileManager::create(GAME_MODE_SINGLE, emStageId(s), PLAYER_ID_1, false);
            const unsigned n = clFragileManager::getInstance().getFragileTotalNum();
            clFragileManager::destroy();
            // The comparison is strict, so on a tie the earlier stage keeps its place. If every
            // stage places nothing, m_stage stays at its default and m_ok becomes false.
            if (n > most) {
                most = n;
                m_stage = emStageId(s);
            }
        }
        std::srand(1);
        clGameIo::getInstance().setStageId(m_stage);
        // The winning stage is rebuilt with the same seed. This manager is the one measured, and
        // the destructor destroys it.
        clFragileManager::create(GAME_MODE_SINGLE, m_stage, PLAYER_ID_1, false);
        m_ok = clFragileManager::getInstance().getFragileTotalNum() > 0;
    }
    ~Stages()
    {
        // Teardown runs in the reverse order of creation.
        clFragileManager::destroy();
        clDrawObjectCache::destroy();
        clGameIo::destroy();
    }
    bool ok() const { return m_ok; }

private:
    bool m_ok = false;
    emStageId m_stage = STAGE_ID_GRAND_CANYON;
};

void BM_HitCheckBusiestStage(benchmark::State& state)
{
    Stages s;
    if (!s.ok()) {
        state.SkipWithError("no objects (needs an X display and the demo data)");
        return;
    }
    clFragileManager& m = clFragileManager::getInstance();
    // The car moves 3 units along x at height 20000 under a force of 180 along x.
    const clVector3 now(0.0f, 20000.0f, 0.0f), prev(-3.0f, 20000.0f, 0.0f), force(180.0f, 0.0f, 0.0f);
    for (auto _ : state) {
        benchmark::DoNotOptimize(m.hitCheck(now, prev, force, PLAYER_ID_1, true));
    }
    // Reports how many objects each check went through.
    state.counters["objects"] = double(m.getFragileTotalNum());
}
BENCHMARK(BM_HitCheckBusiestStage)->Unit(benchmark::kMicrosecond);

}  // namespace
