// Cost of one race frame of the race sound's logic (figure to hold: under
// 40 us of CPU): the own car's engine, ground, squeal and wall calls, the 19
// computer cars' engine controls and positions, the race sound's update and
// music step, and the SE manager's update that applies them, on the demo
// sound data with the kit's silent output.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "bench_folder.h"
#include "datawriter/sound_data.h"
#include "kelmor/race/game_io.h"
#include "kelmor/sound/race_sound.h"
#include "kelmor/sound/race_sound_loader.h"
#include "kernel/sound_manager.h"
#include "standin/audio/audio_kit.h"

namespace {

using namespace nsKelmorGameDef;

std::string soundFolder()
{
    static std::string dir;
    if (dir.empty()) {
        char tmpl[] = "/tmp/kelmor-sound-bench-XXXXXX";
        std::string error;
        if (mkdtemp(tmpl) != nullptr && demodata::writeSoundData(tmpl, &error)) {
            dir = tmpl;
        }
    }
    return dir;
}

void BM_RaceSoundFrame(benchmark::State& state)
{
    BenchFolder folder(state, soundFolder(), "cannot write the demo sound data");
    if (!folder.ok()) {
        return;
    }
    auKitSetOutput(AUKIT_OUTPUT_SILENT);
    clSoundManager::create(clSoundManager::HEAP_SIZE);
    clRaceSoundLoader::create();
    clGameIo::create();
    clGameIo::getInstance().setGameMode(GAME_MODE_SINGLE);
    {
        clRaceSound sound(GAME_MODE_SINGLE, STAGE_ID_GRAND_CANYON, PLAYER_ID_1, true);
        const int own = sound.createCarSE(CAR_ID_DEFAULT, true);
        sound.setFocus(own);
        int cars[19];
        for (int& c : cars) c = sound.createCarSE(CAR_ID_DEFAULT, false);
        sound.playCountGo();
        clSEManager& se = clSoundManager::getInstance().getSEManager();
        int frame = 0;
        for (auto _ : state) {
            const float t = 0.01f * float(frame++ % 600);
            sound.setListener(100.0f * t, 0.0f, 0.0f, 0.0f);
            sound.setGrdAttr(own, ASPHALT1, DART1, ASPHALT1, (frame / 30) % 2 ? GRASS1 : DART1);
            sound.setCtrlEngine(own, 400 + frame % 500, (frame / 90) % 2 ? 1.0f : 0.0f, 0.0f, false,
                                20.0f + 160.0f * t / 6.0f, false, true);
            sound.setCtrlGrd(own, 500);
            sound.setCtrlSqueal(own, 900);
            sound.setWallHit(own, false, 0.0f);
            sound.setPosition(own, 100.0f * t, 0.0f, 0.0f);
            for (int i = 0; i < 19; ++i) {
                sound.setCtrlEngine(cars[i], 300 + 30 * i, 1.0f, 0.0f, false, 100.0f, false, true);
                sound.setPosition(cars[i], 100.0f * t + 40.0f * float(i - 9), 0.0f, 10.0f * float(i % 3));
            }
            sound.update();
            sound.updateBGM();
            se.update();
        }
    }
    clGameIo::destroy();
    clRaceSoundLoader::destroy();
    clSoundManager::destroy();
}
BENCHMARK(BM_RaceSoundFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
