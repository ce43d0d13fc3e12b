/*
 * Synthesizes every demo sound and the scripts that set their volumes. writeSheets gives each cue
 * of the four sheets a wave picked from its use string, encodes it to ADX and packs the sheet into
 * one file. writeStreams encodes a chord loop per music stream and a sweep per voice, and gives
 * race music a loop. writeVolumeScripts writes flat volume tables and fixed engine, mix and reverb
 * settings. writeSoundData runs the three in that order and stops at the first failure, keeping
 * any files already written.
 */
#include "datawriter/sound_data.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "datawriter/demo_tree.h"
#include "datawriter/sound_writer.h"
#include "kelmor/sound/race_sound_table.h"
#include "kernel/sound_cues.h"
#include "kernel/sound_volume.h"

namespace demodata {

namespace {

using nsRaceSound::nsSoundList::l_StreamName;
using nsRaceSound::nsSoundList::l_Voice;
using nsRaceSound::nsSoundList::StreamNameNum;
using nsRaceSound::nsSoundList::VoiceNum;

// Fixed three decimals, so 0.8 becomes "0.800".
std::string number(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    return buf;
}

bool writeSheets(const std::string& dir, std::string* error)
{
    // Sheets 0 to 3 each take their cues from l_SoundCue in table order, so a sheet's cue table
    // keeps that order.
    for (int sheet = 0; sheet < 4; ++sheet) {
        std::vector<SoundCue> cues;
        for (int i = 0; i < SoundCueNum; ++i) {
            const stSoundCue& c = l_SoundCue[i];
            if (c.m_sheet != sheet) {
                continue;
            }
            // Sheet 1, cue 5 gives 2 × (150 + 40 + 3) = 386 Hz.
            const double f = cueFrequency(sheet, c.m_cue);
            const std::string use = c.m_use;
            // Each cue gets a distinct seed while cue numbers stay below 1000: sheet 2, cue 7
            // seeds 2007.
            const uint32_t seed = static_cast<uint32_t>(sheet * 1000 + c.m_cue);
            // engine may appear anywhere in the use string, but ground: and squeal only at its
            // start; the chain below tests engine first, so it wins when two match.
            const bool engine = use.find("engine") != std::string::npos;
            const bool ground = use.rfind("ground:", 0) == 0;
            const bool squeal = use.rfind("squeal", 0) == 0;
            std::vector<float> wave;
            if (engine) {
                wave = engineWave(f, kLoopCueSeconds, kCueRate);
            } else if (ground) {
                // Surface loops get a broad rumble (pole radius 0.995), squeals a narrow whine
                // (0.999).
                wave = noiseLoop(f, kLoopCueSeconds, kCueRate, seed, 0.005);
            } else if (squeal) {
                wave = noiseLoop(f, kLoopCueSeconds, kCueRate, seed, 0.001);
            } else if (c.m_loop) {
                // Remaining loops are 0.5 s tones; one-shots last 0.25 s, with a tone for an even
                // cue number and a noise burst for an odd one.
                wave = toneWave(f, kLoopCueSeconds, kCueRate);
            } else if (c.m_cue % 2 == 0) {
                wave = toneWave(f, kOneShotCueSeconds, kCueRate);
            } else {
                wave = noiseBurst(f, kOneShotCueSeconds, kCueRate, seed);
            }
            SoundCue cue;
            cue.number = c.m_cue;
            cue.loop = c.m_loop;
            // Points are (control, pitch, volume); cues that take neither branch keep an empty
            // curve, which cueSheetBytes stores with offset 0.
            if (ground || squeal) {
                // The control value brings a surface's noise up from a fifth of its level.
                cue.curve = {{0, 0, 0.2f}, {1000, 0, 1.0f}};
            } else if (c.m_loop) {
                // The control value raises a looping cue up to an octave.
                cue.curve = {{0, 0, 1.0f}, {1000, 1200, 1.0f}};
            }
            // Cues are mono; one failed encoding abandons the sheet before its file is written.
            if (!encodeAdx(wave, 1, kCueRate, &cue.adx, error)) {
                return false;
            }
            cues.push_back(std::move(cue));
        }
        // A sheet with no cues still gets a file holding only the header.
        if (!writeFile(dir + "/" + l_CueSheetFile[sheet], cueSheetBytes(cues), error)) {
            return false;
        }
    }
    return true;
}

bool writeStreams(const std::string& dir, std::string* error)
{
    // One buffer serves all streams and voices, since encodeAdx clears it before each encoding.
    std::vector<uint8_t> adx;
    for (int i = 0; i < StreamNameNum; ++i) {
        // Race music runs 4 s and loops from sample 24000 to 96000, its end; every other stream
        // lasts 1 s with no loop.
        const bool race = isRaceMusic(i);
        const double seconds = race ? kRaceMusicSeconds : kMusicSeconds;
        // The loop is patched into the buffer before writeFile, and || stops at the first step
        // that fails.
        if (!encodeAdx(chordLoop(musicFrequency(i), seconds, kMusicRate), 2, kMusicRate, &adx, error) ||
            (race && !setAdxLoop(&adx, uint32_t(kRaceMusicLoopStart * kMusicRate), uint32_t(seconds * kMusicRate),
                                 error)) ||
            !writeFile(dir + "/" + l_StreamName[i], adx, error)) {
            return false;
        }
    }
    for (int i = 0; i < VoiceNum; ++i) {
        // Voices are mono 0.25 s sweeps at 16 kHz; voice 100, for example, centres near 200 ×
        // 1.013^100 ≈ 728 Hz.
        if (!encodeAdx(voiceSweep(voiceFrequency(i), kVoiceSeconds, kVoiceRate), 1, kVoiceRate, &adx, error) ||
            !writeFile(dir + "/" + l_Voice[i], adx, error)) {
            return false;
        }
    }
    return true;
}

bool writeVolumeScripts(const std::string& dir, std::string* error)
{
    // These names only label each script's comment; the files written are those of
    // l_CueVolumeFile.
    const char* sheet_names[4] = {"common.csb", "landform_01.csb", "menu.csb", "system.csb"};
    for (int sheet = 0; sheet < 4; ++sheet) {
        std::string t = std::string("// Volume and frame count of each cue of ") + sheet_names[sheet] + ".\n";
        t += "cue_data <- [\n";
        int n = 0;
        for (int i = 0; i < SoundCueNum; ++i) {
            if (l_SoundCue[i].m_sheet == sheet) {
                // Every cue gets volume 0.800 and 30 frames, keyed by its cue number, e.g. [12,
                // 0.800, 30].
                t += "    [" + std::to_string(l_SoundCue[i].m_cue) + ", " + number(0.8) + ", 30],\n";
                ++n;
            }
        }
        t += "];\nCUE_DATA_NUM <- " + std::to_string(n) + ";\n";
        if (!writeFile(dir + "/" + l_CueVolumeFile[sheet], t, error)) {
            return false;
        }
    }
    // Streams are keyed by their position, not an id, and every stream in one file gets the same
    // volume; error is captured by reference, so failures reach the caller.
    auto streams = [&](const char* file, int count, double volume) {
        std::string t = "// Volume of each stream, by its position in the file table.\nstream_data <- [\n";
        for (int i = 0; i < count; ++i) {
            t += "    [" + std::to_string(i) + ", " + number(volume) + "],\n";
        }
        t += "];\nSTREAM_DATA_NUM <- " + std::to_string(count) + ";\n";
        return writeFile(dir + "/" + file, t, error);
    };
    // The && chain writes the BGM and voice tables, the two lookup functions and the fixed
    // settings scripts in that order, stopping at the first write that fails.
    return streams(StreamVolumeBgmFile, StreamNameNum, 0.7) && streams(StreamVolumeVoiceFile, VoiceNum, 0.9) &&
           writeFile(dir + "/" + CueVolumeFuncFile,
                     "// Puts entry i of cue_data into CUE_ID, VOLUME and FRAME.\n"
                     "function getCueVolume(i) {\n"
                     "    CUE_ID <- cue_data[i][0];\n"
                     "    VOLUME <- cue_data[i][1];\n"
                     "    FRAME <- cue_data[i][2];\n"
                     "}\n",
                     error) &&
           writeFile(dir + "/" + StreamVolumeFuncFile,
                     "// Puts entry i of stream_data into STREAM_ID and VOLUME.\n"
                     "function getStreamVolume(i) {\n"
                     "    STREAM_ID <- stream_data[i][0];\n"
                     "    VOLUME <- stream_data[i][1];\n"
                     "}\n",
                     error) &&
           writeFile(dir + "/data-kelmor/sound/volume_conf_master.nut",
                     "// Master and category volumes of the race sound.\n"
                     "MASTER_VOLUME_SE <- 1.0;\n"
                     "MASTER_VOLUME_STREAM <- 1.0;\n"
                     "VOLUME_PLAYER_CAR <- 0.9;\n"
                     "VOLUME_OTHER_CAR <- 0.7;\n"
                     "VOLUME_GRD_ATTRIBUTE <- 0.6;\n"
                     "VOLUME_AMBIENT <- 0.6;\n"
                     "VOLUME_ONE_SHOT <- 0.9;\n"
                     "VOLUME_BGM <- 0.8;\n"
                     "VOLUME_VOICE <- 1.0;\n",
                     error) &&
           writeFile(dir + "/data-kelmor/sound/sound_car_logic_conf.nut",
                     "// Engine model and race music of the race sound.\n"
                     "FADE_OUT_BGM_MIN <- 0.3;\n"
                     "BGM_JUMP_FADE_OUT_SCALE <- 0.05;\n"
                     "BGM_JUMP_FADE_IN_SCALE <- 0.02;\n"
                     "DELAY_ENGINE_SOUND_FRAME <- 10;\n"
                     "ENGINE_FUTILE_CYCLE_MIN <- 0.5;\n"
                     "ENGINE_FUTILE_CYCLE_SCALE <- 0.02;\n"
                     "REGIST_OFF_ENGINE_STD_VOLUME <- 0.7;\n"
                     "REGIST_OFF_ENGINE_JUMP_VOLUME <- 0.5;\n"
                     "ENGINE_UP_FRAME <- 40;\n"
                     "ENGINE_UP_WAIT_FRAME <- 20;\n"
                     "ENGINE_UP_CROSS_FRAME <- 30;\n"
                     "ENGINE_DOWN_FRAME <- 60;\n"
                     "ENGINE_DOWN_CROSS_TIMING <- 400;\n"
                     "ENGINE_JUMP_UP_FRAME <- 30;\n"
                     "ENGINE_JUMP_DOWN_FRAME <- 60;\n"
                     "ENEMY_LISTENER_DIST_FRONT <- 1000.0;\n"
                     "ENEMY_LISTENER_DIST_BACK <- 800.0;\n",
                     error) &&
           writeFile(dir + "/data-global/sound/nut/set_reverb_param_car.nut",
                     "// The reverb heard outside reverb areas: a small open space.\n"
                     "EnvironmentSize <- 7.5;\n"
                     "EnvironmentDiffusion <- 1.0;\n"
                     "Room <- -1000;\n"
                     "RoomHF <- -100;\n"
                     "RoomLF <- 0;\n"
                     "DecayTime <- 1.49;\n"
                     "DecayHFRatio <- 0.83;\n"
                     "DecayLFRatio <- 1.0;\n"
                     "Reflections <- -2602;\n"
                     "ReflectionsDelay <- 0.007;\n"
                     "vReflectionsPanX <- 0.0;\n"
                     "vReflectionsPanY <- 0.0;\n"
                     "vReflectionsPanZ <- 0.0;\n"
                     "Reverb <- 200;\n"
                     "ReverbDelay <- 0.011;\n"
                     "ReverbPanX <- 0.0;\n"
                     "ReverbPanY <- 0.0;\n"
                     "ReverbPanZ <- 0.0;\n"
                     "EchoTime <- 0.25;\n"
                     "EchoDepth <- 0.0;\n"
                     "ModulationTime <- 0.25;\n"
                     "ModulationDepth <- 0.0;\n"
                     "AirAbsorptionHF <- -5.0;\n"
                     "HFReference <- 5000.0;\n"
                     "LFReference <- 250.0;\n"
                     "RoomRolloffFactor <- 0.0;\n",
                     error);
}

}  // namespace

// Sheet 0, cue 0 is 300 Hz, and each cue adds 16 Hz and each sheet 6 Hz, so sheet 3, cue 10 is 478
// Hz: 239 whole periods in a 0.5 s loop.
double cueFrequency(int sheet, int cue)
{
    // Whole periods in a looping cue: a multiple of 2 Hz.
    return 2.0 * (150 + 8 * cue + 3 * sheet);
}

// Stream 0 is 110 Hz and each later stream is 20 Hz higher; these values already fit chordLoop's
// rounding for 1 s and 4 s loops, so 130 Hz stays 130 Hz.
double musicFrequency(int stream)
{
    return 110.0 + 20.0 * stream;
}

bool isRaceMusic(int stream)
{
    // The race's music files; the last of them is the result screen's.
    for (int i = 0; i < nsRaceSound::StreamName_Num - 1; ++i) {
        // Each entry but the last is checked, so a stream named only by the last entry, or by
        // none, stays short and unlooped.
        if (nsRaceSound::l_BgmFileId[i] == stream) {
            return true;
        }
    }
    return false;
}

double voiceFrequency(int voice)
{
    // 200 Hz to about 4 kHz, each a little above the one before.
    return 200.0 * std::pow(1.013, voice);
}

bool writeSoundData(const std::string& dir, std::string* error)
{
    // Cue sheets, then streams, then volume scripts; && stops at the first failure.
    return writeSheets(dir, error) && writeStreams(dir, error) && writeVolumeScripts(dir, error);
}

}  // namespace demodata
