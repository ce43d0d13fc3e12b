#include <cstring>

#include "sound_fixture.h"
#include "standin/audio/adx.h"
#include "standin/audio/adx_decoder.h"
#include "standin/audio/audio_kit.h"
#include "standin/audio/criau.h"
#include "standin/audio/cue_sheet.h"

namespace {

// An ADX file laid out by hand from the format's definition: a 32-byte header
// ("(c)CRI" before the data at offset 0x1c + 4), mono, 22050 Hz, 64 samples in
// two 18-byte blocks (a big-endian scale, then 32 four-bit samples).
std::vector<uint8_t> handMadeAdx()
{
    std::vector<uint8_t> f = {0x80, 0x00, 0x00, 0x1c, 0x03, 0x12, 0x04, 0x01, 0x00, 0x00, 0x56, 0x22,
                              0x00, 0x00, 0x00, 0x40, 0x01, 0xf4, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00,
                              0x00, 0x00, '(',  'c',  ')',  'C',  'R',  'I'};
    f.push_back(0x01);  // scale 256
    f.push_back(0x00);
    for (int i = 0; i < 16; ++i) {
        f.push_back(0x10);  // samples 1, 0, 1, 0, ...
    }
    f.push_back(0x00);  // scale 0: the rest decays from the history alone
    f.push_back(0x00);
    for (int i = 0; i < 16; ++i) {
        f.push_back(0x00);
    }
    return f;
}

TEST(AudioKit, DecodesAnAdxFileMadeByHand)
{
    const std::vector<uint8_t> f = handMadeAdx();
    std::vector<float> wave;
    int rate = 0;
    std::string error;
    ASSERT_TRUE(clAdxDecoder::decodeAll(f.data(), f.size(), &wave, &rate, &error)) << error;
    EXPECT_EQ(22050, rate);
    ASSERT_EQ(64u, wave.size());
    EXPECT_FLOAT_EQ(256.0f / 32768.0f, wave[0]);  // no history before the first sample
    EXPECT_GT(wave[2], wave[0]);                  // the predictor carries the pulses on

    // Cut anywhere or with a bad header field: refused or shorter, never read past.
    for (size_t cut : {size_t(0), size_t(4), size_t(16), size_t(31), size_t(40)}) {
        std::vector<uint8_t> part(f.begin(), f.begin() + static_cast<long>(cut));
        std::vector<float> w;
        if (clAdxDecoder::decodeAll(part.data(), part.size(), &w, &rate, &error)) {
            EXPECT_LT(w.size(), 64u) << cut;
        }
    }
    std::vector<uint8_t> bad = f;
    bad[7] = 9;  // nine channels
    EXPECT_FALSE(clAdxDecoder::decodeAll(bad.data(), bad.size(), &wave, &rate, &error));
}

// A version 4 header with a loop, laid out by hand: the loop fields at 0x24
// (enabled, first sample, its byte, the sample after the end, its byte), the
// data at 0x3c + 4. 2048 samples in 64 blocks of 32, each its own; the loop
// is the second half.
std::vector<uint8_t> handMadeLoopedAdx()
{
    std::vector<uint8_t> f(0x40, 0);
    const uint8_t head[] = {0x80, 0x00, 0x00, 0x3c, 0x03, 0x12, 0x04, 0x01, 0x00, 0x00,
                            0x56, 0x22, 0x00, 0x00, 0x08, 0x00, 0x01, 0xf4, 0x04, 0x00};
    std::memcpy(f.data(), head, sizeof head);
    // 1024 to 2048, bytes 0x40 + 32 x 18 and 0x40 + 64 x 18.
    const uint8_t loop[] = {0, 0, 0, 1, 0, 0, 4, 0, 0, 0, 0x02, 0x80, 0, 0, 8, 0, 0, 0, 0x04, 0xc0};
    std::memcpy(&f[0x24], loop, sizeof loop);
    std::memcpy(&f[0x3a], "(c)CRI", 6);
    for (int b = 0; b < 64; ++b) {
        f.push_back(static_cast<uint8_t>(1 + b % 5));  // scales 256 to 1280
        f.push_back(0x00);
        for (int i = 0; i < 16; ++i) f.push_back(static_cast<uint8_t>(0x1f * b + 7 * i));
    }
    return f;
}

TEST(AudioKit, StreamLoopsWhereItsHeaderSays)
{
    const std::vector<uint8_t> f = handMadeLoopedAdx();
    std::string error;
    clAdxDecoder d;
    ASSERT_TRUE(d.openMemory(f.data(), f.size(), &error)) << error;
    std::vector<float> s(5000);
    ASSERT_EQ(5000, d.read(s.data(), 5000)) << "a looped stream never runs out";
    EXPECT_FALSE(d.atEnd());
    // After sample 2047 comes sample 1024 again, decoded as the first time.
    for (size_t k = 0; k < 1024; ++k) {
        ASSERT_EQ(s[1024 + k], s[2048 + k]) << k;
        ASSERT_EQ(s[1024 + k], s[3072 + k]) << k;
    }
    EXPECT_NE(s[0], s[2048]);
    // A cue's wave is the file once through: its sheet says whether it loops.
    std::vector<float> once;
    int rate = 0;
    ASSERT_TRUE(clAdxDecoder::decodeAll(f.data(), f.size(), &once, &rate, &error)) << error;
    EXPECT_EQ(2048u, once.size());
    // A loop the sound cannot serve still loops, over what is there: one
    // ending past the sound from its start to the sound's end; one too short
    // to be music, or one in a file cut short before the loop could be
    // half done, over the whole sound present. Data that stops before the
    // header's last sample is named, looped or not, once however often the
    // stream loops or starts again.
    struct Bad {
        const char* what;
        int at, value;   // a header byte patched
        size_t blocks;   // 32-sample blocks kept of the 64
        size_t from, to; // the loop heard; to 0: none, the sound ends with its data
    } bads[] = {
        {"end past the sound", 0x32, 0x10, 64, 1024, 2048},
        {"under 1024 samples", 0x2a, 0x07, 64, 0, 2048},
        {"cut short", 0x32, 0x08, 48, 0, 1536},
        // The header says 4096 samples; the loop, 1024 to 2048, is all there.
        {"cut short past the loop", 0x0e, 0x10, 64, 1024, 2048},
        // The loop's enabled word cleared: 1536 of 2048 samples, then the end.
        {"cut short without a loop", 0x27, 0x00, 48, 0, 0},
    };
    for (const Bad& b : bads) {
        SCOPED_TRACE(b.what);
        std::vector<uint8_t> bad = f;
        bad[size_t(b.at)] = static_cast<uint8_t>(b.value);
        bad.resize(0x40 + b.blocks * 18);
        const size_t plays = b.to > 0 ? 6000 : b.blocks * 32;
        testing::internal::CaptureStderr();
        ASSERT_TRUE(d.openMemory(bad.data(), bad.size(), &error)) << error;
        std::vector<float> heard(6000);
        ASSERT_EQ(plays, size_t(d.read(heard.data(), 6000)));
        EXPECT_EQ(b.to == 0, d.atEnd());
        std::vector<float> again(6000);
        ASSERT_TRUE(d.rewind());
        ASSERT_EQ(plays, size_t(d.read(again.data(), 6000))) << "and again";
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(said.find("audio kit: stream a stream in memory: "), 0u) << said;
        EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
        const std::string cut = "its data ends at sample " + std::to_string(b.blocks * 32) + ", before the ";
        const size_t header_says = b.at == 0x0e ? 4096 : 2048;
        EXPECT_EQ(said.find(cut) != std::string::npos, b.blocks * 32 < header_says) << said;
        EXPECT_EQ(heard, again);
        for (size_t k = 0; k + b.to < 6000 && k < b.to - b.from; ++k) {
            ASSERT_EQ(heard[b.from + k], heard[b.to + k]) << k;
        }
    }
}

// Race music cut short, without a loop, in the stream player: it plays what
// it holds, ends, and its file is named once.
TEST(AudioKit, ACutStreamPlaysWhatItHoldsAndIsNamed)
{
    testsupport::TempDir dir;
    std::vector<uint8_t> adx;
    std::string error;
    ASSERT_TRUE(demodata::encodeAdx(demodata::toneWave(300, 0.5, 24000), 1, 24000, &adx, &error));
    // 100 of its 375 blocks: 3200 of 12000 samples, 0.133 s.
    const size_t header_end = size_t((adx[2] << 8) | adx[3]) + 4;
    ASSERT_GE(adx.size(), header_end + 375 * 18);
    adx.resize(header_end + 100 * 18);
    const std::string path = dir / "bgm.adx";
    ASSERT_TRUE(demodata::writeFile(path, adx, &error));

    auKitSetOutput(AUKIT_OUTPUT_SILENT);
    {
        clSoundManager sound(4L * 1024 * 1024);
        clStreamManager& st = sound.getStreamManager();
        st.createStreamObj(1);
        testing::internal::CaptureStderr();
        const int id = st.load(path.c_str(), false);
        st.play(id);
        int frames = 0;
        for (; st.isPlay(id) && frames < 60; ++frames) {
            sound.getSEManager().update();
            ADXM_ExecMain();
        }
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(said, "audio kit: stream " + path + ": its data ends at sample 3200, before the 12000 its header "
                        "gives\n");
        EXPECT_GE(frames, 8);  // 0.133 s, and the frame that finds the end
        EXPECT_LE(frames, 9);
    }
    auKitSetOutput(AUKIT_OUTPUT_DEVICE);
}

TEST(AudioKit, CueSheetReaderRefusesDamage)
{
    const std::vector<uint8_t> good = soundtest::testSheetBytes();
    std::vector<cuesheet::Cue> cues;
    std::string error;
    ASSERT_TRUE(cuesheet::parse(good.data(), good.size(), &cues, &error)) << error;
    ASSERT_EQ(4u, cues.size());
    EXPECT_EQ(soundtest::CUE_ENGINE, cues[2].number);
    EXPECT_TRUE(cues[1].loop);
    EXPECT_EQ(24000u, cues[0].wave.size());

    auto put32 = [](std::vector<uint8_t>& b, size_t at, uint32_t v) {
        std::memcpy(&b[at], &v, 4);
    };
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
    } cases[] = {
        {"magic", 0, 0x4253434b + 1},
        {"version", 4, 2},
        {"cue count past the file", 8, 100000},
        {"size field", 12, 5},
        {"repeated cue number", 16 + 32, 1},
        {"loop flag bits", 16 + 4, 6},
        {"volume above 1", 16 + 8, 0x40000000},
        {"volume NaN", 16 + 8, 0x7fc00000},
        {"pitch", 16 + 12, 5000},
        {"curve offset past the end", 16 + 64 + 16, 0xfffffff0},
        {"curve too long", 16 + 64 + 20, 65},
        {"waveform size past the end", 16 + 28, 0xffffffff},
        {"waveform not ADX", 16 + 24, 16},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> b = good;
        put32(b, c.at, c.value);
        EXPECT_FALSE(cuesheet::parse(b.data(), b.size(), &cues, &error)) << c.what;
    }
    for (size_t cut : {size_t(0), size_t(15), size_t(100), good.size() - 1}) {
        EXPECT_FALSE(cuesheet::parse(good.data(), cut, &cues, &error)) << cut;
    }
}

TEST(AudioKit, CurvePicksBetweenPoints)
{
    const std::vector<cuesheet::CurvePoint> curve = {{100, 0, 1.0f}, {500, 1200, 0.5f}, {900, 1200, 1.0f}};
    struct Case {
        int control;
        float pitch, volume;
    } cases[] = {{0, 0, 1.0f}, {300, 600, 0.75f}, {500, 1200, 0.5f}, {700, 1200, 0.75f}, {1000, 1200, 1.0f}};
    for (const Case& c : cases) {
        float p, v;
        cuesheet::curveAt(curve, c.control, &p, &v);
        EXPECT_FLOAT_EQ(c.pitch, p) << c.control;
        EXPECT_FLOAT_EQ(c.volume, v) << c.control;
    }
}

TEST(AudioKit, StatusesEndOnTheSilentOutput)
{
    testsupport::TempDir dir;
    const std::string sheet = soundtest::writeTestSheet(dir / "t.csb");
    std::vector<uint8_t> adx;
    std::string error;
    ASSERT_TRUE(demodata::encodeAdx(demodata::toneWave(300, 0.1, 24000), 1, 24000, &adx, &error));
    ASSERT_TRUE(demodata::writeFile(dir / "s.adx", adx, &error));

    auKitSetOutput(AUKIT_OUTPUT_SILENT);
    {
        clSoundManager sound(4L * 1024 * 1024);
        EXPECT_EQ(AUKIT_OUTPUT_SILENT, auKitGetOutput());
        clSEManager& se = sound.getSEManager();
        clStreamManager& st = sound.getStreamManager();
        ASSERT_TRUE(se.loadCueSheet(sheet.c_str(), 0));
        se.createSEHandle(1, false);
        const int h = se.create(soundtest::CUE_SHORT, 0, false, false);
        st.createStreamObj(1);
        const int id = st.load((dir / "s.adx").c_str(), false);
        se.play(h, false);
        st.play(id);
        // A race's reverb record for the first effect slot, as on a cabinet
        // with sound: taken without a word.
        uint32_t reverb[28] = {};
        ASSERT_TRUE(se.setEaxProperty(SEMGR_FX0, CRIAU_EAXREVERB_ALLPARAMETERS, reverb, sizeof reverb));
        testing::internal::CaptureStderr();
        int frames = 0;
        for (; (se.isPlay(h, false) || st.isPlay(id)) && frames < 60; ++frames) {
            se.update();
            ADXM_ExecMain();
        }
        EXPECT_EQ("", testing::internal::GetCapturedStderr());
        EXPECT_GE(frames, 6);  // 0.1 s, and the frame that finds the end
        EXPECT_LE(frames, 7);
    }
    auKitSetOutput(AUKIT_OUTPUT_DEVICE);
}

}  // namespace

namespace {

// The default device where there is one; where there is none (as on a build
// machine) the kit says so once and runs silent.
TEST(AudioKit, WithoutADeviceOneMessageAndSilence)
{
    auKitSetOutput(AUKIT_OUTPUT_DEVICE);
    testing::internal::CaptureStderr();
    {
        clSoundManager sound(4L * 1024 * 1024);
        const std::string err = testing::internal::GetCapturedStderr();
        const size_t first = err.find("no sound device");
        if (auKitGetOutput() == AUKIT_OUTPUT_SILENT) {
            EXPECT_NE(std::string::npos, first);
            EXPECT_EQ(first, err.rfind("no sound device"));
            EXPECT_EQ(std::string::npos, err.find("ALSA lib"));
        } else {
            EXPECT_EQ(AUKIT_OUTPUT_DEVICE, auKitGetOutput());
            EXPECT_EQ(std::string::npos, first);
        }
    }
    EXPECT_EQ(-1, auKitGetOutput());
}

}  // namespace
