// Plays through the audio kit on OpenAL Soft's wave-file output, so a test
// can read back what a real device would have been sent.
//
//   wavecapture CONF place   a 440 Hz tone ahead, right, behind and left of
//                            the listener in turn, 0.3 s each with 0.2 s between
//   wavecapture CONF race    a stretch of a race on the canyon with its music,
//                            engine and cues, each frame taking 150 ms
//
// CONF is OpenAL Soft's configuration file: the wave file and its speakers.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <thread>

#include "datawriter/sound_writer.h"
#include "kernel/sound_manager.h"
#include "sound/sounding_race.h"
#include "standin/audio/adx.h"
#include "standin/audio/audio_kit.h"

namespace {

// Frames of the game's loop, waited out in real time: the wave output keeps a device's pace.
void run(clSEManager& se, int frames, int frame_ms)
{
    for (int i = 0; i < frames; ++i) {
        se.update();
        ADXM_ExecMain();
        std::this_thread::sleep_for(std::chrono::milliseconds(frame_ms));
    }
}

// Frames of a race that run long: the music, the count's voice, the truck's
// engine under the centre-line driver and a hit's cue, each frame followed by
// 150 ms of waiting.
int race()
{
    try {
        soundtest::SoundingRace race(nsKelmorGameDef::STAGE_ID_GRAND_CANYON);
        if (auKitGetOutput() != AUKIT_OUTPUT_DEVICE) {
            std::fprintf(stderr, "wavecapture: no wave-file output\n");
            return 1;
        }
        clRaceSound& sound = race.sound();
        sound.createBGM();
        sound.playBGM();
        sound.playCountGo();
        int station = -1;
        for (int f = 0; f < 8; ++f) {
            actorrace::In in = race.race().driver(0, &station);
            if (f == 4) sound.playOneShot(48, 0);
            race.frame(in);
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "wavecapture: %s\n", e.what());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3 || (std::strcmp(argv[2], "place") != 0 && std::strcmp(argv[2], "race") != 0)) {
        std::fprintf(stderr, "wavecapture: usage: wavecapture CONF place|race\n");
        return 2;
    }
    // Before the first OpenAL call, which reads them once.
    setenv("ALSOFT_CONF", argv[1], 1);
    setenv("ALSOFT_DRIVERS", "wave", 1);
    if (std::strcmp(argv[2], "race") == 0) {
        return race();
    }

    demodata::SoundCue tone;
    tone.number = 1;
    tone.loop = true;
    std::string error;
    if (!demodata::encodeAdx(demodata::toneWave(440, 0.1, 48000), 1, 48000, &tone.adx, &error)) {
        std::fprintf(stderr, "wavecapture: %s\n", error.c_str());
        return 1;
    }
    std::vector<uint8_t> sheet = demodata::cueSheetBytes({tone});
    auto sound = std::make_unique<clSoundManager>(4L * 1024 * 1024);
    clSEManager& se = sound->getSEManager();
    if (!sound->b_init || auKitGetOutput() != AUKIT_OUTPUT_DEVICE ||
        !se.loadCueSheetFromMemory("tone", 0, reinterpret_cast<char*>(sheet.data()),
                                   static_cast<unsigned>(sheet.size()))) {
        std::fprintf(stderr, "wavecapture: no wave-file output\n");
        return 1;
    }
    se.createSEHandle(1, false);
    const int h = se.create(1, 0, true, false);
    se.setLisner(0.0f, 0.0f, 0.0f, 0.0f);
    // With direction 0 the listener faces +x, and +z is on the left.
    const float where[4][2] = {{500, 0}, {0, -500}, {-500, 0}, {0, 500}};
    se.setOutput3DFlag(h, true, false);
    for (const auto& w : where) {
        se.setPosition(h, w[0], 0.0f, w[1], false);
        se.play(h, false);
        run(se, 18, 16);
        se.stop(h, false);
        run(se, 12, 16);
    }
    se.stop(h, false);
    run(se, 3, 16);
    se.all_destroy(false);
    se.destroySEHandle(false);
    return 0;
}
