// One frame of the sound kernel at full load: the SE manager's update with 48
// voices (3-D, moving, pitched, a third sent to the reverb), eight looping
// streams, the kit's mixing and OpenAL's rendering of the block.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "datawriter/demo_tree.h"
#include "datawriter/sound_writer.h"
#include "kernel/sound_manager.h"
#include "standin/audio/adx.h"
#include "standin/audio/audio_kit.h"

namespace {

void SoundFrame(benchmark::State& state)
{
    char tmpl[] = "/tmp/kelmor-bench-XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    std::string error;
    // Cue 1 loops, and it is the cue that se.create(1, ...) plays on all 48 voices below.
    demodata::SoundCue cue;
    cue.number = 1;
    cue.loop = true;
    cue.curve = {{0, 0, 1.0f}, {1000, 1200, 1.0f}};
    demodata::encodeAdx(demodata::toneWave(400, 0.5, 24000), 1, 24000, &cue.adx, &error);
    demodata::writeFile(dir + "/b.csb", demodata::cueSheetBytes({cue}), &error);
    std::vector<uint8_t> adx;
    // One stream file is written and loaded into all eight stream slots.
    demodata::encodeAdx(demodata::chordLoop(300, 1.0, 32000), 2, 32000, &adx, &error);
    demodata::writeFile(dir + "/b.adx", adx, &error);

    // With loopback output, auKitRenderLoopback pulls each mixed block into out; device output is
    // set back once the manager's block has ended.
    auKitSetOutput(AUKIT_OUTPUT_LOOPBACK);
    {
        clSoundManager sound(clSoundManager::HEAP_SIZE);
        clSEManager& se = sound.getSEManager();
        clStreamManager& st = sound.getStreamManager();
        se.loadCueSheet((dir + "/b.csb").c_str(), 0);
        // 48 handles are made before the voices. Voice i gets pitch i * 20, from 0 up to 940, and
        // every third voice (0, 3, up to 45, sixteen in all) is sent to FX0.
        se.createSEHandle(48, false);
        se.setLisner(0.0f, 0.0f, 0.0f, 0.0f);
        for (int i = 0; i < 48; ++i) {
            const int h = se.create(1, 0, false, false);
            se.setOutput3DFlag(h, true, false);
            se.setPitch(h, i * 20, false);
            if (i % 3 == 0) {
                se.setEax(h, SEMGR_FX0, false);
            }
            se.play(h, false);
        }
        st.createStreamObj(8);
        for (int i = 0; i < 8; ++i) {
            const int id = st.load((dir + "/b.adx").c_str(), false);
            st.setLoop(id);
            st.play(id);
        }
        // out holds one frame's block for every channel.
        std::vector<float> out(AUKIT_FRAME_SAMPLES * AUKIT_CHANNELS);
        int frame = 0;
        for (auto _ : state) {
            ++frame;
            // The listener moves 0.1 along x and turns one step each frame, wrapping at 360.
            se.setLisner(0.1f * frame, 0.0f, 0.0f, float(frame % 360));
            for (int h = 0; h < 48; ++h) {
                // Voice h sits at x 100 + 10h and z 50 * (h % 7), with control (7 * frame + 13 *
                // h) mod 1000; for frame 1 and h 2 that is 33.
                se.setPosition(h, 100.0f + h * 10.0f, 0.0f, 50.0f * (h % 7), false);
                se.setControl(h, (frame * 7 + h * 13) % 1000, false);
            }
            // The SE update comes first, then the ADX main step for the streams, then the render
            // of the block.
            se.update();
            ADXM_ExecMain();
            auKitRenderLoopback(out.data(), AUKIT_FRAME_SAMPLES);
            benchmark::DoNotOptimize(out.data());
        }
    }
    auKitSetOutput(AUKIT_OUTPUT_DEVICE);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
BENCHMARK(SoundFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
