#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "datawriter/dds_writer.h"
#include "datawriter/demo_tree.h"
#include "kernel/graphics.h"
#include "sprite/image_resource_manager.h"
#include "sprite/mmtexctrl.h"
#include "sprite/sprite_manager.h"

namespace {

const int FILES = 16;
const int RUN = 64;

// A graphics frame with a texture table and 16 small sprite files.
struct Scene {
    Scene()
    {
        // The software renderer rasterises on threads of its own, as a GPU
        // would: the figure is the CPU of the thread that enters and draws.
        char tmpl[] = "/tmp/kelmor-bench-XXXXXX";
        dir = mkdtemp(tmpl) != nullptr ? tmpl : "/tmp";
        ok = clGraphics::create(clGraphicParam(1280, 768, 60, true)) && mmCreateTextureControler();
        rows.push_back({"", false, 0, 0, nsImage::SCENE_ID_NONE});
        rows.push_back({"", false, 0, 0, nsImage::SCENE_ID_NONE});
        names.reserve(FILES);
        for (int i = 0; i < FILES; ++i) {
            std::string error;
            names.push_back(dir + "/s" + std::to_string(i) + ".dds");
            demodata::writeFile(names.back(), demodata::checkerDds(16, 0xFF000000u | unsigned(i * 0x0F0F0F), 0xFFFFFFFFu),
                                &error);
            rows.push_back({names.back().c_str(), true, 8, 8, nsImage::SCENE_ID_NONE});
        }
        ok = ok && clImageResourceManager::create(rows.data(), int(rows.size())) != nullptr;
        for (int i = 0; i < FILES; ++i) {
            if (ok) {
                clImageResourceManager::getInstance().load(2 + i);
            }
            std::remove(names[size_t(i)].c_str());
        }
        rmdir(dir.c_str());
    }
    std::string dir;
    bool ok = false;
    std::vector<std::string> names;
    std::vector<clImageResourceManager::stFileData> rows;
};

Scene& scene()
{
    static Scene s;
    return s;
}

}  // namespace

// 1024 sprites in runs of 64 of one file, entered each iteration; with
// draw, drawn in 16 batches. The CPU figure is the calling thread's.
static void enterAndDraw(benchmark::State& state, bool draw)
{
    if (!scene().ok) {
        state.SkipWithError("no display or no graphics frame");
        return;
    }
    clSpriteManager manager(1024);
    std::vector<clSpriteEntry> sprites;
    for (int i = 0; i < 1024; ++i) {
        sprites.emplace_back(2 + i / RUN, false);
        sprites.back().setPosition(float(i % 128) * 10, float(i / 128) * 10, 0);
    }
    for (auto _ : state) {
        manager.begin();
        for (clSpriteEntry& e : sprites) {
            manager.entry(e);
        }
        manager.end();
        if (draw) {
            manager.draw();
        }
    }
    state.counters["draw_calls"] = manager.getDrawCalls();
}

static void BM_SpriteEnterAndDraw1024(benchmark::State& state)
{
    enterAndDraw(state, true);
}
BENCHMARK(BM_SpriteEnterAndDraw1024)->Unit(benchmark::kMicrosecond);

static void BM_SpriteEnter1024(benchmark::State& state)
{
    enterAndDraw(state, false);
}
BENCHMARK(BM_SpriteEnter1024)->Unit(benchmark::kMicrosecond);
