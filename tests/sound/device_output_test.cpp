#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "datawriter/sound_data.h"
#include "kelmor/sound/race_sound_table.h"
#include "standin/audio/audio_kit.h"
#include "support/audio_capture.h"
#include "support/test_programs.h"
#include "support/test_support.h"

// What a real device is sent: the kit on OpenAL Soft's wave-file output,
// in a child process, since OpenAL reads its configuration once.
namespace {

struct WaveCapture {
    int channels = 0;
    std::vector<float> s;  // interleaved
    size_t frames() const { return channels > 0 ? s.size() / size_t(channels) : 0; }
    float at(size_t f, int c) const { return s[f * size_t(channels) + size_t(c)]; }
};

// Reads a float WAVE file as OpenAL Soft writes it; the sizes in its header may
// still be open, so the data run to the end of the file.
bool readWave(const std::string& path, WaveCapture* out, std::string* why)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto u16 = [&](size_t i) { return uint32_t(b[i]) | uint32_t(b[i + 1]) << 8; };
    auto u32 = [&](size_t i) { return u16(i) | u16(i + 2) << 16; };
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) {
        *why = path + ": not a WAVE file";
        return false;
    }
    size_t i = 12;
    int bits = 0, tag = 0;
    while (i + 8 <= b.size()) {
        const uint32_t size = u32(i + 4);
        if (std::memcmp(b.data() + i, "fmt ", 4) == 0 && i + 24 <= b.size()) {
            tag = int(u16(i + 8));
            out->channels = int(u16(i + 10));
            bits = int(u16(i + 22));
        } else if (std::memcmp(b.data() + i, "data", 4) == 0) {
            if ((tag != 3 && tag != 0xfffe) || bits != 32 || out->channels < 1) {
                *why = path + ": not 32-bit float";
                return false;
            }
            const size_t n = (b.size() - i - 8) / 4;
            out->s.resize(n - n % size_t(out->channels));
            std::memcpy(out->s.data(), b.data() + i + 8, out->s.size() * 4);
            return true;
        }
        i += 8 + size + (size & 1);
    }
    *why = path + ": no data";
    return false;
}

WaveCapture capture(const testsupport::TempDir& dir, const char* layout, const char* mode)
{
    const std::string wav = dir / (std::string(layout) + ".wav");
    const std::string conf = dir / (std::string(layout) + ".conf");
    std::ofstream(conf) << "[general]\nchannels=" << layout << "\nsample-type=float32\nfrequency=48000\n[wave]\nfile="
                        << wav << "\n";
    WaveCapture c;
    EXPECT_EQ(0, testsupport::runProgram({testsupport::wavecapturePath(), conf, mode}));
    std::string why;
    EXPECT_TRUE(readWave(wav, &c, &why)) << why;
    return c;
}

float db(float a, float b)
{
    return 20.0f * std::log10(a / b);
}

// The runs of 10 ms windows that sound, as the RMS of each channel over the
// middle half of each run.
std::vector<std::vector<float>> soundingRuns(const WaveCapture& c)
{
    const size_t w = 480;
    std::vector<std::pair<size_t, size_t>> runs;
    for (size_t f = 0; f + w <= c.frames(); f += w) {
        float peak = 0.0f;
        for (size_t j = f; j < f + w; ++j) {
            for (int ch = 0; ch < c.channels; ++ch) peak = std::max(peak, std::fabs(c.at(j, ch)));
        }
        if (peak > 0.01f) {
            if (!runs.empty() && runs.back().second == f) {
                runs.back().second = f + w;
            } else {
                runs.push_back({f, f + w});
            }
        }
    }
    std::vector<std::vector<float>> levels;
    for (const auto& r : runs) {
        const size_t from = r.first + (r.second - r.first) / 4, to = r.second - (r.second - r.first) / 4;
        std::vector<float> rms(size_t(c.channels), 0.0f);
        for (int ch = 0; ch < c.channels; ++ch) {
            double sum = 0.0;
            for (size_t j = from; j < to; ++j) sum += double(c.at(j, ch)) * c.at(j, ch);
            rms[size_t(ch)] = float(std::sqrt(sum / double(to - from)));
        }
        levels.push_back(rms);
    }
    return levels;
}

// The levels of the tone placed ahead, right, behind and left, in turn.
std::vector<std::vector<float>> placedLevels(const char* layout, int channels)
{
    testsupport::TempDir dir;
    const WaveCapture c = capture(dir, layout, "place");
    EXPECT_EQ(channels, c.channels);
    const auto runs = soundingRuns(c);
    EXPECT_EQ(4u, runs.size()) << "ahead, right, behind, left";
    return runs.size() == 4 && c.channels == channels ? runs : std::vector<std::vector<float>>();
}

TEST(DeviceOutput, PlacedSoundIsHeardInItsPlaceOnStereo)
{
    const auto runs = placedLevels("stereo", 2);
    ASSERT_FALSE(runs.empty());
    const auto &ahead = runs[0], &right = runs[1], &behind = runs[2], &left = runs[3];
    EXPECT_NEAR(0.0f, db(ahead[0], ahead[1]), 1.0f);
    EXPECT_GT(db(right[1], right[0]), 6.0f);
    EXPECT_GT(db(left[0], left[1]), 6.0f);
    // Behind: on both sides, within a few dB of ahead.
    EXPECT_NEAR(0.0f, db(behind[0], behind[1]), 1.0f);
    EXPECT_NEAR(0.0f, db(behind[0], ahead[0]), 3.0f);
}

TEST(DeviceOutput, PlacedSoundIsHeardInItsPlaceOnFourSpeakers)
{
    const auto runs = placedLevels("quad", 4);
    ASSERT_FALSE(runs.empty());
    // Speakers: front left, front right, rear left, rear right.
    auto pair = [](const std::vector<float>& r, int a, int b) { return std::hypot(r[size_t(a)], r[size_t(b)]); };
    EXPECT_GT(db(pair(runs[0], 0, 1), pair(runs[0], 2, 3)), 6.0f) << "ahead";
    EXPECT_GT(db(pair(runs[1], 1, 3), pair(runs[1], 0, 2)), 6.0f) << "right";
    EXPECT_GT(db(pair(runs[2], 2, 3), pair(runs[2], 0, 1)), 6.0f) << "behind";
    EXPECT_GT(db(pair(runs[3], 0, 2), pair(runs[3], 1, 3)), 6.0f) << "left";
}

// A race whose frames take 150 ms each: the kit's own thread keeps the
// device fed, so its level never drops out between the first sound and the
// last. A starved device is not silent: the reverb's tail fills the gap
// 20 dB or more under the race.
TEST(DeviceOutput, RaceWithLongFramesLeavesNoGap)
{
    testsupport::TempDir dir;
    const WaveCapture c = capture(dir, "stereo", "race");
    ASSERT_EQ(2, c.channels);
    size_t first = c.frames(), last = 0;
    for (size_t f = 0; f < c.frames(); ++f) {
        if (std::fabs(c.at(f, 0)) > 1e-3f) {
            first = std::min(first, f);
            last = f;
        }
    }
    ASSERT_LT(first, last);
    EXPECT_GT(last - first, size_t(48000)) << "eight frames of 150 ms and more";
    // The level of each 200 samples against the race's median level.
    const size_t w = 200;
    std::vector<float> level;
    for (size_t f = first; f + w <= last; f += w) {
        double sum = 0.0;
        for (size_t j = f; j < f + w; ++j) sum += double(c.at(j, 0)) * c.at(j, 0);
        level.push_back(float(std::sqrt(sum / double(w))));
    }
    ASSERT_FALSE(level.empty());
    std::vector<float> sorted = level;
    std::nth_element(sorted.begin(), sorted.begin() + long(sorted.size() / 2), sorted.end());
    const float median = sorted[sorted.size() / 2];
    size_t dip = 0, longest = 0;
    for (float l : level) {
        dip = l < 0.1f * median ? dip + w : 0;
        longest = std::max(longest, dip);
    }
    EXPECT_LE(longest, size_t(AUKIT_FRAME_SAMPLES)) << "samples 20 dB under the race in a row: one block at most";
    // What played is the race: its music throughout.
    testsupport::AudioBlock heard;
    for (size_t f = first; f <= last; ++f) heard.s.insert(heard.s.end(), {c.at(f, 0), c.at(f, 1), 0.0f, 0.0f});
    const double root = demodata::musicFrequency(nsRaceSound::l_BgmFileId[nsKelmorGameDef::STAGE_ID_GRAND_CANYON]);
    EXPECT_GT(heard.tone(0, root), 0.01f) << "the race music";
}

}  // namespace
