#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The kit's cue sheet (.csb), all numbers little-endian:
//
//   0   "KCSB"
//   4   u32 version, 1
//   8   u32 cue count, at most 1024
//   12  u32 size of the whole file
//   16  cue entries, 32 bytes each:
//         i32 cue number (0..65535, each once)
//         u32 flags (bit 0: the cue loops)
//         f32 volume (0..1)
//         i32 pitch in cents (-2400..2400)
//         u32 offset and u32 count of the control curve (at most 64 points)
//         u32 offset and u32 size of the waveform, a mono ADX file
//   curve points, 12 bytes each: i32 control (0..1000, rising), i32 pitch in
//   cents (-2400..2400), f32 volume factor (0..4). The control value of a
//   player picks a point between two by straight lines; below the first and
//   above the last the end point holds. No curve: pitch 0, factor 1.
namespace cuesheet {

const uint32_t kVersion = 1;
const size_t kHeaderSize = 16;
const size_t kCueSize = 32;
const size_t kPointSize = 12;
const uint32_t kMaxCues = 1024;
const uint32_t kMaxPoints = 64;
const uint32_t kFlagLoop = 1;

struct CurvePoint {
    int control;
    int pitch;
    float volume;
};

struct Cue {
    int number = 0;
    bool loop = false;
    float volume = 1.0f;
    int pitch = 0;
    std::vector<CurvePoint> curve;
    std::vector<float> wave;  // mono samples
    int rate = 0;
};

// Reads a whole sheet; false and a reason in *error for anything out of
// bounds, out of range or undecodable.
bool parse(const uint8_t* data, size_t size, std::vector<Cue>* cues, std::string* error);

// Pitch (cents) and volume factor of a cue's curve at a control value.
void curveAt(const std::vector<CurvePoint>& curve, int control, float* pitch, float* volume);

}  // namespace cuesheet
