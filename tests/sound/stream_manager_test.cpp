/*
 * Exercises clStreamManager through the SoundTest fixture: each test encodes a 0.5 s stereo chord
 * loop at 32 kHz as ADX in the temp folder, makes stream objects, loads and plays ids, and steps
 * game frames. Two kinds of evidence are checked: kit calls recorded by an AudioCallLog, such as
 * output levels and starts, and the audio heard on the loopback, measured per channel by tone
 * amplitude, RMS and peak. Stderr is captured wherever the manager is expected to warn.
 */
#include <cmath>
#include <cstdio>

#include "sound_fixture.h"
#include "standin/audio/adx.h"

using soundtest::SoundTest;
using testsupport::AudioBlock;
using testsupport::AudioCallLog;

namespace {

// A stereo chord that loops in 0.5 s: 600 Hz on both sides at 0.2, with
// its fifth (900 Hz) on the left and its octave (1200 Hz) on the right at 0.1.
const double kRoot = 600.0;
const float kRootAmp = 0.2f;
const double kFifth = 900.0;
const double kOctave = 1200.0;
const float kSideAmp = 0.1f;

class StreamManagerTest : public SoundTest {
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        std::vector<uint8_t> adx;
        std::string error;
        // 0.5 s at 32000 Hz is 16000 samples a channel, the length the loop messages below quote.
        ASSERT_TRUE(demodata::encodeAdx(demodata::chordLoop(kRoot, 0.5, 32000), 2, 32000, &adx, &error)) << error;
        m_file = m_dir / "chord.adx";
        ASSERT_TRUE(demodata::writeFile(m_file, adx, &error)) << error;
    }

    // Collects the volume argument of each ADXT_SetOutVol call in call order; the handle is parsed
    // only to match the format and is then dropped.
    std::vector<int> levels(const AudioCallLog& log)
    {
        std::vector<int> out;
        for (const std::string& l : log.matching("ADXT_SetOutVol")) {
            int h, v;
            if (std::sscanf(l.c_str(), "ADXT_SetOutVol(adxt%d, %d)", &h, &v) == 2) {
                out.push_back(v);
            }
        }
        return out;
    }

    std::string m_file;
};

TEST_F(StreamManagerTest, IdsAreTheSmallestFreeAndIndependentOfObjects)
{
    streams().createStreamObj(2);
    // Two objects give ids 0 and 1; a third load finds none free and returns -1, and a freed id is
    // handed out again first.
    EXPECT_EQ(0, streams().load(m_file.c_str(), false));
    EXPECT_EQ(1, streams().load(m_file.c_str(), false));
    EXPECT_EQ(-1, streams().load(m_file.c_str(), false));
    EXPECT_TRUE(streams().destroy(0));
    EXPECT_FALSE(streams().destroy(0));
    EXPECT_EQ(0, streams().load(m_file.c_str(), false));
    EXPECT_EQ(0, streams().plylist[0]->srm_id);
    EXPECT_FALSE(streams().isPlay(0));  // loaded, not started

    struct Case {
        int asked, made;
    } cases[] = {{20, 16}, {-1, 0}, {16, 16}};
    // Each call resizes the list to the size asked for, capped at 16 and floored at 0, so 20 makes
    // 16 and -1 makes none; the warnings are captured out of the test output.
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        streams().createStreamObj(c.asked);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(size_t(c.made), streams().plylist.size()) << c.asked;
    }
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(i, streams().load(m_file.c_str(), false));
    }
    EXPECT_EQ(-1, streams().load(m_file.c_str(), false));
    testing::internal::CaptureStderr();
    streams().destroyStreamObj();
    // Tearing down objects whose streams are still loaded warns, giving their count.
    EXPECT_NE(std::string::npos, testing::internal::GetCapturedStderr().find("16 streams still bound"));
}

TEST_F(StreamManagerTest, OutputLevels)
{
    streams().createStreamObj(2);
    const int id = streams().load(m_file.c_str(), false);
    AudioCallLog log;
    streams().setVolume(id, 0.5);
    streams().setMasterVolume(0.5f);
    streams().setMasterVolume(1.0f);
    streams().setVolume(id, 2.0);
    streams().setMasterVolume(0.4f);
    // Each level is 100 × ln(volume × master), cut toward zero and capped at 0: 0.5 gives -69,
    // 0.25 gives -138, 2.0 × 0.4 = 0.8 gives -22, and 2.0 alone gives 0. Each master change sets
    // both objects, and the unloaded one gets -960 every time.
    EXPECT_EQ((std::vector<int>{-69, -138, -960, -69, -960, 0, -22, -960}), levels(log));
    log.clear();
    streams().setMasterVolume(0.0f);
    streams().setVolume(id, 0.7);
    streams().play(id);
    // At master 0 every call gives -960, whatever the stream volume, and play sends the level
    // again.
    EXPECT_EQ((std::vector<int>{-960, -960, -960, -960}), levels(log));
}

TEST_F(StreamManagerTest, LoopFlagAndFileChanges)
{
    streams().createStreamObj(2);
    const int id = streams().load(m_file.c_str(), false);
    const int mem = streams().load(m_file.c_str(), true);
    AudioCallLog log;
    // Setting the loop twice still starts the stream once by file name, never on the seamless
    // path.
    streams().setLoop(id);
    streams().setLoop(id);
    streams().play(id);
    EXPECT_EQ(1, log.count("ADXT_StartFname(adxt1, " + m_file + ")"));
    EXPECT_EQ(0, log.count("ADXT_StartSeamless"));

    streams().play(mem);
    // A memory stream refuses a file change and keeps playing; a file stream takes the change and
    // is stopped, and an unknown id is refused.
    EXPECT_FALSE(streams().changeStreamFile(mem, "other.adx"));
    frame();
    EXPECT_TRUE(streams().isPlay(mem));
    // The memory copy is played under a kit name, never an address.
    EXPECT_EQ(1, log.count("ADXT_StartFname(adxt2, MFS:"));

    EXPECT_TRUE(streams().changeStreamFile(id, "other.adx"));
    EXPECT_FALSE(streams().isPlay(id));
    EXPECT_FALSE(streams().changeStreamFile(5, "other.adx"));
    testing::internal::CaptureStderr();
    // Names are limited to 255 characters: 300 characters refuse a change and 256 refuse a load,
    // with a warning.
    EXPECT_FALSE(streams().changeStreamFile(id, std::string(300, 'a').c_str()));
    EXPECT_EQ(-1, streams().load(std::string(256, 'a').c_str(), false));
    EXPECT_NE(std::string::npos, testing::internal::GetCapturedStderr().find("longer than 255"));
}

TEST_F(StreamManagerTest, FailedMemoryLoadFreesItsObject)
{
    streams().createStreamObj(1);
    EXPECT_EQ(-1, streams().load((m_dir / "missing.adx").c_str(), true));
    // The failed load hands its object back (srm_id -1), so the sole object serves the next load
    // as id 0.
    EXPECT_EQ(-1, streams().plylist[0]->srm_id);
    EXPECT_EQ(0, streams().load(m_file.c_str(), false));
}

TEST_F(StreamManagerTest, HeardAtItsVolumePausedAndLooping)
{
    for (bool memory : {false, true}) {
        SCOPED_TRACE(memory ? "from memory" : "from the file");
        streams().createStreamObj(2);
        const int id = streams().load(m_file.c_str(), memory);
        streams().setLoop(id);
        streams().setVolume(id, 0.5);
        streams().play(id);
        AudioBlock b = frames(3);
        // Volume 0.5 sets level -69, so each partial is heard at its amplitude times e^-0.69,
        // about half.
        EXPECT_NEAR(kRootAmp * std::exp(-0.69f), b.tone(0, kRoot), 0.005f);
        EXPECT_NEAR(kRootAmp * std::exp(-0.69f), b.tone(1, kRoot), 0.005f);
        // Each side keeps its own partial: the fifth left, the octave right.
        EXPECT_NEAR(kSideAmp * std::exp(-0.69f), b.tone(0, kFifth), 0.005f);
        EXPECT_LT(b.tone(1, kFifth), 0.005f);
        EXPECT_NEAR(kSideAmp * std::exp(-0.69f), b.tone(1, kOctave), 0.005f);
        EXPECT_LT(b.tone(0, kOctave), 0.005f);
        // Output channels 2 and 3 must stay silent.
        EXPECT_LT(b.rms(2) + b.rms(3), 1e-6f);

        // Pause toggles: the first call silences the output while isPlay stays true, and the
        // second resumes.
        streams().pause(id);
        EXPECT_LT(frames(2).peak(0), 1e-6f);
        EXPECT_TRUE(streams().isPlay(id));
        streams().pause(id);

        // Past the end of the 0.5 s file twice: no step, no silent frame.
        streams().setVolume(id, 1.0);
        // 30 frames last the 0.5 s file (see the end test below), so 70 frames cover over two
        // passes. No sample-to-sample jump on channel 0 above 0.06 means no click at the loop
        // seam, and each 3200-value slice below is one frame.
        AudioBlock run = frames(70);
        float jump = 0.0f;
        for (int i = 1; i < run.frames(); ++i) {
            jump = std::max(jump, std::fabs(run.at(i, 0) - run.at(i - 1, 0)));
        }
        EXPECT_LT(jump, 0.06f);
        for (int f = 0; f < 70; ++f) {
            AudioBlock one;
            one.s.assign(run.s.begin() + f * 3200, run.s.begin() + (f + 1) * 3200);
            ASSERT_GT(one.rms(0), 0.1f) << "frame " << f;
        }
        EXPECT_TRUE(streams().isPlay(id));
        streams().all_destroy();
        EXPECT_LT(frame().peak(0), 1e-6f);
    }
}

// The call trace says when a stream has played out, in the frame its
// status turns complete; a stopped or looping stream never says so.
TEST_F(StreamManagerTest, HeardToItsEndWithoutLoop)
{
    streams().createStreamObj(2);
    const int id = streams().load(m_file.c_str(), false);
    const int looped = streams().load(m_file.c_str(), false);
    AudioCallLog log;
    streams().setLoop(looped);
    streams().play(looped);
    streams().play(id);
    int played = 0;
    int ended_in = -1;
    // Runs until the stream stops, bounded at 100 frames; ended_in records the first frame whose
    // log holds the end report.
    while (streams().isPlay(id) && played < 100) {
        frame();
        ++played;
        if (ended_in < 0 && log.count("ADXT_STAT_PLAYEND(") > 0) {
            ended_in = played;
        }
    }
    EXPECT_NEAR(30, played, 1);  // 0.5 s
    EXPECT_EQ(ended_in, played) << "said in the frame the stream completed";
    frames(40);
    EXPECT_TRUE(streams().isPlay(looped));
    // Only adxt1, the stream without loop, reported its end; the looping one never does, and a
    // stream stopped early does not either.
    EXPECT_EQ(log.matching("ADXT_STAT_PLAYEND("), std::vector<std::string>{"ADXT_STAT_PLAYEND(adxt1)"});
    streams().stop(looped);
    EXPECT_LT(frame().peak(0), 1e-6f);

    streams().play(id);
    frames(10);
    streams().stop(id);
    frames(40);
    EXPECT_EQ(log.count("ADXT_STAT_PLAYEND("), 1);
}

// Music whose header loop the data cannot serve still loops, over the data
// there, and says so once by the file's name: heard in every frame of over
// two passes, never completed.
TEST_F(StreamManagerTest, ALoopTheDataCannotServeLoopsOverTheDataPresent)
{
    struct Case {
        const char* what;
        uint32_t begin, end;  // the header's loop, samples
        size_t blocks;        // 32-sample blocks kept of the 500 there; 0: all
        const char* said;
    } cases[] = {
        {"loop end past the data", 4000, 40000, 0, "past its 16000"},
        {"loop under 1024 samples", 8000, 8500, 0, "under 1024 samples"},
        {"cut short inside the loop", 4000, 16000, 300, "data ends at sample 9600"},
        {"cut short before the loop", 12000, 16000, 200, "data ends at sample 6400"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> adx;
        std::string error;
        ASSERT_TRUE(demodata::encodeAdx(demodata::chordLoop(kRoot, 0.5, 32000), 2, 32000, &adx, &error)) << error;
        ASSERT_TRUE(demodata::setAdxLoop(&adx, c.begin, c.end, &error)) << error;
        if (c.blocks > 0) {
            // Keeps the header and the first blocks: 300 blocks of 32 samples end the data at
            // 9600, and 200 end it at 6400, the figures the messages quote.
            adx.resize(0x34 + c.blocks * 2 * 18);  // two channels of 18 bytes a block
        }
        // Each case gets its own file name from its index in cases.
        const std::string file = m_dir / (std::string("loop") + std::to_string(&c - cases) + ".adx");
        ASSERT_TRUE(demodata::writeFile(file, adx, &error)) << error;
        streams().createStreamObj(1);
        const int id = streams().load(file.c_str(), false);
        testing::internal::CaptureStderr();
        streams().play(id);
        AudioBlock run = frames(70);
        const std::string said = testing::internal::GetCapturedStderr();
        for (int f = 0; f < 70; ++f) {
            AudioBlock one;
            one.s.assign(run.s.begin() + f * 3200, run.s.begin() + (f + 1) * 3200);
            ASSERT_GT(one.rms(0), 0.1f) << "frame " << f;
        }
        EXPECT_TRUE(streams().isPlay(id));
        EXPECT_NE(said.find(file + ": " ), std::string::npos) << said;
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        // The file's name appears exactly once, so the problem is reported a single time over all
        // 70 frames.
        EXPECT_EQ(said.find(file), said.rfind(file)) << said;
        streams().all_destroy();
        // Objects are rebuilt in each case, so every case starts with id 0 free.
        streams().destroyStreamObj();
    }
}

TEST_F(StreamManagerTest, UnreadableStreamPlaysNothingAndCompletes)
{
    std::string error;
    const std::string bad = m_dir / "bad.adx";
    ASSERT_TRUE(demodata::writeFile(bad, std::string("\x80\x00\x00\x20garbage", 11), &error));
    streams().createStreamObj(2);
    testing::internal::CaptureStderr();
    // A file that does not decode and a missing file both play nothing and stop playing within one
    // frame; the bad file is named on stderr.
    for (const std::string& name : {bad, m_dir / "missing.adx"}) {
        const int id = streams().load(name.c_str(), false);
        streams().play(id);
        EXPECT_LT(frame().peak(0), 1e-6f);
        EXPECT_FALSE(streams().isPlay(id));
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, err.find(bad));
}

}  // namespace
