/*
 * Checks the sound data written into the demo tree: cue sheets, stream and voice files and the
 * volume tables. A suite fixture copies the tree once into a temporary folder that every test
 * reads from. The decoded waves are checked for the expected pitch and shape using a
 * single-frequency DFT probe. Frequencies, lengths and loop points come from the demodata writer,
 * so these tests follow whatever it generates.
 */
#include <memory>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

#include "datawriter/demo_tree.h"
#include "datawriter/sound_data.h"
#include "kelmor/sound/race_sound_table.h"
#include "kernel/sound_cues.h"
#include "kernel/sound_volume.h"
#include "standin/audio/adx_decoder.h"
#include "standin/audio/cue_sheet.h"
#include "support/test_support.h"

namespace {

using nsRaceSound::nsSoundList::l_StreamName;
using nsRaceSound::nsSoundList::l_Voice;

// Correlates the first channel of interleaved frames with a complex sinusoid at freq. Scaling by
// 2/n gives roughly the amplitude: a sine of amplitude 0.5 at exactly freq, spanning many periods,
// returns about 0.5.
float goertzel(const std::vector<float>& s, int channels, int rate, double freq)
{
    const double w = 2.0 * 3.14159265358979323846 * freq / rate;
    double re = 0.0, im = 0.0;
    const size_t n = s.size() / channels;
    for (size_t i = 0; i < n; ++i) {
        re += s[i * channels] * std::cos(w * double(i));
        im += s[i * channels] * std::sin(w * double(i));
    }
    return static_cast<float>(2.0 * std::sqrt(re * re + im * im) / double(n));
}

float peakNear(const std::vector<float>& s, int channels, int rate, double freq)
{
    float best = 0.0f;
    // Probes from 98% to 102% of freq in steps of 0.2% and keeps the strongest result, so a tone
    // sitting slightly off the exact frequency is still found.
    for (double f = freq * 0.98; f <= freq * 1.02; f += freq * 0.002) {
        best = std::max(best, goertzel(s, channels, rate, f));
    }
    return best;
}

// A sound carries its signature when the energy near it stands well above
// the energy a third away on either side.
void expectSignature(const std::vector<float>& s, int channels, int rate, double freq, const std::string& what)
{
    const float own = peakNear(s, channels, rate, freq);
    EXPECT_GT(own, 0.01f) << what;
    // Neighbours are 1.3 times above and below, far enough that a tone's own peak cannot reach
    // them.
    EXPECT_GT(own, 3.0f * peakNear(s, channels, rate, freq * 1.3)) << what;
    EXPECT_GT(own, 3.0f * peakNear(s, channels, rate, freq / 1.3)) << what;
}

std::vector<uint8_t> readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A missing or unreadable file yields an empty vector, which the parser then refuses.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The demo tree's sound, written once for the whole suite.
class DemoSound : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The directory is held by a static pointer so it outlives each test and is shared by the
        // whole suite; TearDownTestSuite deletes it.
        s_dir = new testsupport::TempDir();
        std::string error;
        ASSERT_TRUE(testsupport::copyDemoTree(s_dir->path(), &error)) << error;
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }
    // At most limit frames: a looping stream never ends.
    static std::vector<float> decode(const std::string& rel, int* channels, int* rate, size_t limit = 1u << 24)
    {
        clAdxDecoder d;
        std::string error;
        std::vector<float> all;
        EXPECT_TRUE(d.openFile((*s_dir / rel).c_str(), &error)) << error;
        *channels = d.channels();
        *rate = d.rate();
        std::vector<float> block(2 * 4096);
        // The limit counts frames, while all holds interleaved floats; a read of 4096 frames can
        // overshoot the limit by up to 4095 frames. The loop also ends when read returns 0.
        for (int got; all.size() < limit * size_t(d.channels()) && (got = d.read(block.data(), 4096)) > 0;) {
            all.insert(all.end(), block.begin(), block.begin() + got * d.channels());
        }
        return all;
    }
    static testsupport::TempDir* s_dir;
};

testsupport::TempDir* DemoSound::s_dir = nullptr;

TEST_F(DemoSound, EveryRegisteredCueIsInItsSheet)
{
    for (int sheet = 0; sheet < 4; ++sheet) {
        const std::vector<uint8_t> bytes = readAll(*s_dir / l_CueSheetFile[sheet]);
        std::vector<cuesheet::Cue> cues;
        std::string error;
        ASSERT_TRUE(cuesheet::parse(bytes.data(), bytes.size(), &cues, &error)) << l_CueSheetFile[sheet] << error;
        for (int i = 0; i < SoundCueNum; ++i) {
            const stSoundCue& c = l_SoundCue[i];
            if (c.m_sheet != sheet) {
                continue;
            }
            const cuesheet::Cue* found = nullptr;
            for (const cuesheet::Cue& q : cues) {
                // If a number appears more than once, the last cue with that number wins.
                found = q.number == c.m_cue ? &q : found;
            }
            ASSERT_NE(nullptr, found) << l_CueSheetFile[sheet] << " cue " << c.m_cue;
            EXPECT_EQ(c.m_loop, found->loop) << c.m_use;
            expectSignature(found->wave, 1, found->rate, demodata::cueFrequency(sheet, c.m_cue), c.m_use);
        }
    }
}

// Cues sound like what they stand for: an engine a note with its overtones
// whose pitch follows the control; a ground a band of noise whose level
// follows it; a squeal a narrower band.
TEST_F(DemoSound, CuesSoundLikeWhatTheyAre)
{
    struct Case {
        int sheet, cue;
        const char* kind;
    };
    const Case cases[] = {{0, 1, "engine"}, {0, 22, "engine"}, {1, 8, "ground"},
                          {1, 14, "ground"}, {1, 1, "squeal"}, {1, 22, "squeal"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.sheet << ":" << c.cue);
        const std::vector<uint8_t> bytes = readAll(*s_dir / l_CueSheetFile[c.sheet]);
        std::vector<cuesheet::Cue> cues;
        std::string error;
        ASSERT_TRUE(cuesheet::parse(bytes.data(), bytes.size(), &cues, &error)) << error;
        const cuesheet::Cue* q = nullptr;
        // q ends up pointing at the last cue whose number matches, or stays null if none does.
        for (const cuesheet::Cue& x : cues) q = x.number == c.cue ? &x : q;
        ASSERT_NE(q, nullptr);
        const double f = demodata::cueFrequency(c.sheet, c.cue);
        double power = 0.0;
        for (float v : q->wave) power += double(v) * v;
        power /= double(q->wave.size());
        const float own = peakNear(q->wave, 1, q->rate, f);
        // The share of the power in the one strongest bin near the note.
        const double share = own * own / 2.0 / power;
        float pitch0, vol0, pitch1, vol1;
        cuesheet::curveAt(q->curve, 0, &pitch0, &vol0);
        cuesheet::curveAt(q->curve, 1000, &pitch1, &vol1);
        if (std::string(c.kind) == "engine") {
            EXPECT_GT(peakNear(q->wave, 1, q->rate, 2 * f), 0.3f * own) << "second harmonic";
            EXPECT_GT(peakNear(q->wave, 1, q->rate, 3 * f), 0.1f * own) << "third harmonic";
            // 1200 in the curve's pitch unit is one octave between control 0 and control 1000.
            EXPECT_EQ(pitch1 - pitch0, 1200.0f) << "an octave over the control";
            EXPECT_EQ(vol0, vol1);
        } else {
            // Ground noise is broadband and must stay under 0.2; a squeal is a narrower band, so
            // it is allowed up to 0.6.
            EXPECT_LT(share, std::string(c.kind) == "ground" ? 0.2 : 0.6) << "noise, not a tone";
            EXPECT_EQ(pitch0, pitch1);
            EXPECT_LT(vol0, 0.5f * vol1) << "the level follows the control";
        }
    }
}

TEST_F(DemoSound, EveryIdIsInItsVolumeTable)
{
    std::unique_ptr<testsupport::ScopedChdir> cwd(new testsupport::ScopedChdir(s_dir->path()));
    // The volume tables are read while the working directory is the demo tree; resetting the
    // pointer ends the ScopedChdir before the checks run.
    const clSoundVolume v;
    cwd.reset();
    for (int i = 0; i < SoundCueNum; ++i) {
        EXPECT_GT(v.getSEVolume(l_SoundCue[i].m_sheet, l_SoundCue[i].m_cue), 0.0f) << l_SoundCue[i].m_use;
        EXPECT_GT(v.getSEFrame(l_SoundCue[i].m_sheet, l_SoundCue[i].m_cue), 0) << l_SoundCue[i].m_use;
    }
    for (int i = 0; i < nsRaceSound::nsSoundList::StreamNameNum; ++i) {
        EXPECT_GT(v.getBGMVolume(i), 0.0f) << i;
    }
    for (int i = 0; i < nsRaceSound::nsSoundList::VoiceNum; ++i) {
        EXPECT_GT(v.getVoiceVolume(i), 0.0f) << i;
    }
}

TEST_F(DemoSound, EveryStreamDecodesToItsSignatureAndLength)
{
    for (int i = 0; i < nsRaceSound::nsSoundList::StreamNameNum; ++i) {
        int ch, rate;
        const bool race = demodata::isRaceMusic(i);
        // length is in frames: the music rate times the track's duration in seconds.
        const size_t length = size_t(demodata::kMusicRate * (race ? demodata::kRaceMusicSeconds : demodata::kMusicSeconds));
        // Race music loops and would never end, so decoding stops at two lengths, which is enough
        // to hear the loop point once.
        const std::vector<float> s = decode(l_StreamName[i], &ch, &rate, 2 * length);
        ASSERT_EQ(2, ch) << l_StreamName[i];
        if (race) {
            // The race music goes on from its loop's start after its end.
            ASSERT_GE(s.size(), 4 * length) << l_StreamName[i];
            const size_t start = size_t(demodata::kMusicRate * demodata::kRaceMusicLoopStart);
            // Samples are interleaved stereo, so frame f starts at index 2*f. 4096 frames after
            // the loop start must match the 4096 frames after the end.
            for (size_t k = 0; k < 2 * 4096; ++k) ASSERT_EQ(s[2 * start + k], s[2 * length + k]) << l_StreamName[i];
        } else {
            // A non-looping track ends with its data: length frames of two channels.
            EXPECT_EQ(length * 2, s.size()) << l_StreamName[i];
        }
        EXPECT_GT(goertzel(s, 2, rate, demodata::musicFrequency(i)), 0.15f) << l_StreamName[i];
        // Neighbouring tunes are 20 Hz apart: the root alone, sharp.
        EXPECT_LT(goertzel(s, 2, rate, demodata::musicFrequency(i) + 10.0), 0.02f) << l_StreamName[i];
    }
    for (int i = 0; i < nsRaceSound::nsSoundList::VoiceNum; ++i) {
        int ch, rate;
        const std::vector<float> s = decode(l_Voice[i], &ch, &rate);
        ASSERT_EQ(1, ch) << l_Voice[i];
        // Voices are mono, so the sample count equals the frame count.
        EXPECT_EQ(size_t(demodata::kVoiceRate * demodata::kVoiceSeconds), s.size()) << l_Voice[i];
        expectSignature(s, 1, rate, demodata::voiceFrequency(i), l_Voice[i]);
    }
}

}  // namespace
