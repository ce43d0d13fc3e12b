#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writers of the sound data: ADX files (encoded by libavcodec), the kit's cue
// sheets, and the signals that give every demo sound its own signature.
namespace demodata {

// samples: interleaved, -1..1. False and a reason in *error when FFmpeg refuses.
bool encodeAdx(const std::vector<float>& samples, int channels, int rate, std::vector<uint8_t>* out,
               std::string* error);

// Gives an ADX file from encodeAdx a version 3 header with a loop from sample
// begin up to sample end; false when the file is not one encodeAdx made.
bool setAdxLoop(std::vector<uint8_t>* adx, uint32_t begin, uint32_t end, std::string* error);

struct SoundCurvePoint {
    int control;
    int pitch;
    float volume;
};

struct SoundCue {
    int number = 0;
    bool loop = false;
    float volume = 1.0f;
    int pitch = 0;
    std::vector<SoundCurvePoint> curve;
    std::vector<uint8_t> adx;  // mono ADX file
};

std::vector<uint8_t> cueSheetBytes(const std::vector<SoundCue>& cues);

// Signals, mono at rate unless said otherwise.
std::vector<float> toneWave(double freq, double seconds, int rate, float amp = 0.5f);
// White noise (seeded) through a resonance at freq.
std::vector<float> noiseBurst(double freq, double seconds, int rate, uint32_t seed, float amp = 0.5f);
// Looping band noise: width is one less the resonator's pole radius (0.005 a
// broad rumble, 0.001 a narrow whine).
std::vector<float> noiseLoop(double freq, double seconds, int rate, uint32_t seed, double width, float amp = 0.5f);
// A note with its second and third harmonics.
std::vector<float> engineWave(double freq, double seconds, int rate, float amp = 0.5f);
// A rising then falling sweep around freq, in syllables, like speech.
std::vector<float> voiceSweep(double freq, double seconds, int rate, float amp = 0.5f);
// Stereo chord of freq and its fifth and octave; a whole number of periods of
// each, so it loops without a seam.
std::vector<float> chordLoop(double freq, double seconds, int rate, float amp = 0.3f);

}  // namespace demodata
