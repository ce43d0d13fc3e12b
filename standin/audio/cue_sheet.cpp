/*
 * Reads a cue sheet from memory into Cue records and evaluates a cue's control curve. parse checks
 * the header, then walks the fixed-size cue table, checking each field's range and each curve and
 * waveform span against the file before reading it, and hands each waveform to the ADX decoder;
 * the first problem stops it with a reason. curveAt maps a player's control value onto a curve
 * that parse has already checked to rise.
 */
#include "standin/audio/cue_sheet.h"

#include <cmath>
#include <cstring>
#include <set>

#include "standin/audio/adx_decoder.h"

namespace cuesheet {

namespace {
// Assembles the four bytes least significant first, so the result is the same on any host byte
// order.
uint32_t u32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
int32_t i32(const uint8_t* p)
{
    return static_cast<int32_t>(u32(p));
}
float f32(const uint8_t* p)
{
    const uint32_t v = u32(p);
    float f;
    // Copies the bits rather than casting a pointer, so the read does not depend on alignment or
    // aliasing.
    std::memcpy(&f, &v, sizeof f);
    return f;
}
// True when [offset, offset + length) lies inside size bytes.
bool inside(uint64_t offset, uint64_t length, size_t size)
{
    // size - offset is only formed once offset <= size holds, so offset + length is never computed
    // and cannot wrap; e.g. offset 10, length 8, size 16 fails because 8 > 6.
    return offset <= size && length <= size - offset;
}
}  // namespace

bool parse(const uint8_t* data, size_t size, std::vector<Cue>* cues, std::string* error)
{
    // On failure *cues keeps the entries accepted before the bad one.
    cues->clear();
    if (data == nullptr || size < kHeaderSize || std::memcmp(data, "KCSB", 4) != 0) {
        *error = "not a cue sheet";
        return false;
    }
    if (u32(data + 4) != kVersion) {
        *error = "unknown cue sheet version";
        return false;
    }
    const uint32_t count = u32(data + 8);
    // count is capped before the multiply and the product is 64-bit, so the table span cannot
    // wrap.
    if (count > kMaxCues || !inside(kHeaderSize, uint64_t(count) * kCueSize, size)) {
        *error = "cue table outside the file";
        return false;
    }
    // The stored size must equal the buffer length exactly, so both a cut-off file and trailing
    // bytes are refused.
    if (u32(data + 12) != size) {
        *error = "size does not match the file (truncated?)";
        return false;
    }
    std::set<int> seen;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* e = data + kHeaderSize + size_t(i) * kCueSize;
        Cue cue;
        cue.number = i32(e);
        const uint32_t flags = u32(e + 4);
        cue.loop = (flags & kFlagLoop) != 0;
        cue.volume = f32(e + 8);
        cue.pitch = i32(e + 12);
        const uint32_t curve_off = u32(e + 16), curve_num = u32(e + 20);
        const uint32_t wave_off = u32(e + 24), wave_size = u32(e + 28);
        const std::string where = "cue entry " + std::to_string(i) + ": ";
        // insert returns false for a number already seen, which rejects duplicates across the
        // whole table.
        if (cue.number < 0 || cue.number > 65535 || !seen.insert(cue.number).second) {
            *error = where + "bad or repeated cue number";
            return false;
        }
        // Any flag bit other than looping is refused.
        if ((flags & ~kFlagLoop) != 0 || !std::isfinite(cue.volume) || cue.volume < 0.0f || cue.volume > 1.0f ||
            cue.pitch < -2400 || cue.pitch > 2400) {
            *error = where + "value out of range";
            return false;
        }
        if (curve_num > kMaxPoints || !inside(curve_off, uint64_t(curve_num) * kPointSize, size)) {
            *error = where + "control curve outside the file";
            return false;
        }
        for (uint32_t k = 0; k < curve_num; ++k) {
            const uint8_t* p = data + curve_off + size_t(k) * kPointSize;
            CurvePoint pt{i32(p), i32(p + 4), f32(p + 8)};
            // Control must rise strictly from point to point, so curveAt never divides by zero.
            const bool rising = cue.curve.empty() || pt.control > cue.curve.back().control;
            if (pt.control < 0 || pt.control > 1000 || !rising || pt.pitch < -2400 || pt.pitch > 2400 ||
                !std::isfinite(pt.volume) || pt.volume < 0.0f || pt.volume > 4.0f) {
                *error = where + "bad control curve point";
                return false;
            }
            cue.curve.push_back(pt);
        }
        if (wave_size == 0 || !inside(wave_off, wave_size, size)) {
            *error = where + "waveform outside the file";
            return false;
        }
        std::string why;
        if (!clAdxDecoder::decodeAll(data + wave_off, wave_size, &cue.wave, &cue.rate, &why)) {
            *error = where + "waveform: " + why;
            return false;
        }
        if (cue.wave.empty()) {
            *error = where + "empty waveform";
            return false;
        }
        cues->push_back(std::move(cue));
    }
    return true;
}

// For control 250 between points (0, pitch 0, volume 1) and (500, pitch 1200, volume 2), t is 0.5,
// giving pitch 600 cents and volume 1.5; at or below the first point, or past the last, that end
// point is used.
void curveAt(const std::vector<CurvePoint>& curve, int control, float* pitch, float* volume)
{
    if (curve.empty()) {
        *pitch = 0.0f;
        *volume = 1.0f;
        return;
    }
    if (control <= curve.front().control) {
        *pitch = static_cast<float>(curve.front().pitch);
        *volume = curve.front().volume;
        return;
    }
    for (size_t i = 1; i < curve.size(); ++i) {
        if (control <= curve[i].control) {
            const CurvePoint& a = curve[i - 1];
            const CurvePoint& b = curve[i];
            const float t = float(control - a.control) / float(b.control - a.control);
            *pitch = a.pitch + t * float(b.pitch - a.pitch);
            *volume = a.volume + t * (b.volume - a.volume);
            return;
        }
    }
    *pitch = static_cast<float>(curve.back().pitch);
    *volume = curve.back().volume;
}

}  // namespace cuesheet
