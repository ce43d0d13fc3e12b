/*
 * Checks the SE manager through the SoundTest fixture: requests are queued on handles, and each
 * frame() or frames(n) passes them to the kit and renders four channels, front left, front right,
 * rear left and rear right. Some tests read the kit call trace with an AudioCallLog made before
 * the frame of interest; the Heard tests measure the rendered blocks, as tone levels at a cue's
 * pitch, RMS and peaks. SetUp leaves a normal list of four handles, which bind() fills with cues
 * from sheet slot 0; tests needing more handles rebuild the list with createSEHandle, and between
 * cases all_destroy empties it so that each case binds from handle 0.
 */
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "kernel/se_object.h"
#include "sound_fixture.h"
#include "standin/audio/criau.h"

using soundtest::SoundTest;
using testsupport::AudioBlock;
using testsupport::AudioCallLog;

namespace {

// About 0.354: a tone of 0.5 split over the two front speakers at equal power, 0.5 × 0.7071.
const float kFront = 0.5f * std::sqrt(0.5f);  // a centred tone of amplitude 0.5 on each front speaker

class SeManagerTest : public SoundTest {
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        se().createSEHandle(4, false);
    }
    // The second argument is the cue-sheet slot, and the last one, false, picks the normal list
    // rather than the locked one. Returns the handle index, or -1 when no handle can be taken.
    int bind(int cue, bool priority = false) { return se().create(cue, 0, priority, false); }
};

// Both requests reach the kit within one frame and in the order asked, so play then stop ends
// silent and stop then play ends playing. The log is made after the requests and still records
// them, since nothing is sent before the frame.
TEST_F(SeManagerTest, PlayAndStopInOneFrameLaterRequestWins)
{
    const int h = bind(soundtest::CUE_LOOP);
    se().play(h, false);
    se().stop(h, false);
    AudioCallLog log;
    EXPECT_LT(frame().peak(0), 1e-4f);
    EXPECT_EQ((std::vector<std::string>{"criAuPly_PlayCue(ply1, 2)", "criAuPly_Stop(ply1)"}),
              log.matching("criAuPly_"));
    EXPECT_FALSE(se().isPlay(h, false));

    se().play(h, false);
    frame();
    se().stop(h, false);
    se().play(h, false);
    log.clear();
    EXPECT_NEAR(frame().tone(0, 500), kFront, 0.02f);
    EXPECT_EQ((std::vector<std::string>{"criAuPly_Stop(ply1)", "criAuPly_PlayCue(ply1, 2)"}),
              log.matching("criAuPly_"));
    EXPECT_TRUE(se().isPlay(h, false));
}

// The kit receives pause, control and volume in that order although volume was asked first; the
// twice-asked pause goes out once and control 1500 is limited to 1000. Setting the volume back to
// the stored 1 sends nothing.
TEST_F(SeManagerTest, SettersQueueOnlyChanges)
{
    const int h = bind(soundtest::CUE_LOOP);
    AudioCallLog log;
    se().pause(h, true, false);
    se().pause(h, true, false);
    se().setVolume(h, 1.5f, false);  // stored as 1, queued: 1.5 is not what was stored
    se().setPitch(h, 0, false);      // unchanged: nothing
    se().setControl(h, 1500, false);
    se().setVolumeICSPart(h, -1, 0.5f, false);  // no part: nothing
    frame();
    EXPECT_EQ((std::vector<std::string>{"criAuPly_Pause(ply1, 1)", "criAuPly_SetControlIcs(ply1, 1000)",
                                        "criAuPly_SetVolume(ply1, 1)"}),
              log.matching("criAuPly_"));
    log.clear();
    se().setVolume(h, 1.0f, false);
    frame();
    EXPECT_EQ(0, log.count("criAuPly_"));
}

// The dry send level follows 0.5 × (1 − d / 2000), with d the distance from the listener at (100,
// 0, 50): 0.5 at the listener, 0.25 at 1000 straight above, and 0 at 2000 along x.
TEST_F(SeManagerTest, ThreeDLevels)
{
    struct Case {
        const char* what;
        float x, y, z;
        float level;  // expected on every speaker
    } cases[] = {
        {"at the listener", 100.0f, 0.0f, 50.0f, 0.5f},
        {"straight above, half the distance", 100.0f, 1000.0f, 50.0f, 0.25f},
        {"at the distance", 2100.0f, 0.0f, 50.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        se().all_destroy(false);
        const int h = bind(soundtest::CUE_LOOP);
        se().setOutput3DFlag(h, true, false);
        se().setLisner(100.0f, 0.0f, 50.0f, 0.0f);
        se().setPosition(h, c.x, c.y, c.z, false);
        AudioCallLog log;
        frame();
        const auto sends = log.matching("criAuPly_SetDrySendLevel");
        ASSERT_EQ(1u, sends.size());
        float l[4];
        ASSERT_EQ(4, std::sscanf(sends[0].c_str(), "criAuPly_SetDrySendLevel(ply1, %g, %g, %g, %g)", &l[0], &l[1],
                                 &l[2], &l[3]));
        for (float v : l) {
            EXPECT_NEAR(c.level, v, 1e-5f);
        }
    }
}

// A handle bound after a list rebuild gets no listener set before the rebuild: its 3D SE renders
// silent until setLisner is called again, and two frames later it is heard on the front pair.
TEST_F(SeManagerTest, ThreeDSeBoundAfterTheLastListenerIsSilent)
{
    se().setLisner(0.0f, 0.0f, 0.0f, 0.0f);
    frame();
    se().createSEHandle(4, false);  // a race's rebuild after the listener was set
    const int h = bind(soundtest::CUE_LOOP);
    se().setOutput3DFlag(h, true, false);
    se().setPosition(h, 10.0f, 0.0f, 0.0f, false);
    se().play(h, false);
    EXPECT_LT(frame().rms(0), 1e-5f);
    se().setLisner(0.0f, 0.0f, 0.0f, 0.0f);
    frame();
    EXPECT_GT(frame().tone(0, 500) + frame().tone(1, 500), 0.1f);
}

// Handles 0, 1 and 3 are bound with priority and 2 without. A new priority bind takes over handle
// 2 although all four are in use; once every handle is priority, bind returns -1. play refuses -1,
// the index 4 past the list, and any locked handle while the locked list has none.
TEST_F(SeManagerTest, CreateTakesOverTheFirstNonPriority)
{
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(i, bind(soundtest::CUE_TONE, i != 2));
    }
    EXPECT_EQ(2, bind(soundtest::CUE_SHORT, true));  // the only one without priority
    EXPECT_EQ(-1, bind(soundtest::CUE_SHORT));       // now every one is priority
    EXPECT_FALSE(se().play(-1, false));
    EXPECT_FALSE(se().play(4, false));  // past the list
    EXPECT_FALSE(se().play(0, true));   // the locked list is empty
}

// Rebuilding with the locked flag while a handle is still bound prints a warning; afterwards the
// normal list gives no handle, while the locked list gives its first handle, 0.
TEST_F(SeManagerTest, LockedRebuildEmptiesBothLists)
{
    bind(soundtest::CUE_TONE);
    testing::internal::CaptureStderr();
    se().createSEHandle(4, true);
    EXPECT_NE(std::string::npos, testing::internal::GetCapturedStderr().find("still bound"));
    EXPECT_EQ(-1, bind(soundtest::CUE_TONE));
    EXPECT_EQ(0, se().create(soundtest::CUE_TONE, 0, true, true));
}

// FX0 and FX1 refuse chorus and FX2 takes echo. A property block over 112 bytes is refused. The
// kit log shows FX0, FX2 and FX3 as 10, 12 and 13, and effect volumes held in -10000..0: 500 goes
// out as 0 and -20000 as -10000.
TEST_F(SeManagerTest, EffectRequests)
{
    EXPECT_FALSE(se().setEaxSlot(SEMGR_FX0, CRIAU_CHORUS));
    EXPECT_FALSE(se().setEaxSlot(SEMGR_FX1, CRIAU_CHORUS));
    EXPECT_TRUE(se().setEaxSlot(SEMGR_FX2, CRIAU_ECHO));
    {
        // The block is copied: the caller's may go before the update.
        uint32_t record[28] = {};
        EXPECT_TRUE(se().setEaxProperty(SEMGR_FX0, 1, record, 112));
        std::fill(record, record + 28, 0xffffffffu);
    }
    uint8_t too_big[113] = {};
    EXPECT_FALSE(se().setEaxProperty(SEMGR_FX0, 1, too_big, 113));
    EXPECT_TRUE(se().setEaxVolume(SEMGR_FX0, 500));
    AudioCallLog log;
    frame();
    EXPECT_EQ((std::vector<std::string>{"criAu_SetEffect_TALLOWMIR(12, 5)",
                                        "criAu_SetEffectParameter_TALLOWMIR(10, 1, 112)",
                                        "criAu_SetEffectVolume_TALLOWMIR(10, 0)"}),
              log.matching("criAu_SetEffect"));
    EXPECT_TRUE(se().setEaxVolume(SEMGR_FX3, -20000));
    log.clear();
    frame();
    EXPECT_EQ(1, log.count("criAu_SetEffectVolume_TALLOWMIR(13, -10000)"));
}

// Loading into slot 0, which the fixture filled, fails, and the sheet in it still plays. Slots 8
// and -1 are refused, and so is a sheet whose waveform offset is bad; none of these refusals takes
// slot 1, which still loads the good sheet at the end.
TEST_F(SeManagerTest, SheetSlotsAndDamagedSheets)
{
    EXPECT_FALSE(se().loadCueSheet(m_sheet.c_str(), 0));  // occupied: the old sheet stays
    const int h = bind(soundtest::CUE_LOOP);
    se().play(h, false);
    EXPECT_GT(frame().tone(0, 500), 0.1f);

    testing::internal::CaptureStderr();
    EXPECT_FALSE(se().loadCueSheet(m_sheet.c_str(), 8));
    EXPECT_FALSE(se().loadCueSheet(m_sheet.c_str(), -1));
    std::vector<uint8_t> bytes = soundtest::testSheetBytes();
    bytes[16 + 24] = 0xff;  // first cue's waveform offset past the end
    std::string error;
    const std::string damaged = m_dir / "damaged.csb";
    ASSERT_TRUE(demodata::writeFile(damaged, bytes, &error));
    EXPECT_FALSE(se().loadCueSheet(damaged.c_str(), 1));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, err.find("slot 8 refused"));
    EXPECT_NE(std::string::npos, err.find(damaged + ": cue sheet refused"));
    // The slot stays free for a good sheet.
    EXPECT_TRUE(se().loadCueSheet(m_sheet.c_str(), 1));
}

// The empty file is refused within a second, with a message naming the file.
TEST_F(SeManagerTest, EmptySheetIsRefusedAtOnceByName)
{
    std::string error;
    const std::string empty = m_dir / "empty.csb";
    ASSERT_TRUE(demodata::writeFile(empty, std::string(), &error));
    testing::internal::CaptureStderr();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(se().loadCueSheet(empty.c_str(), 1));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_NE(std::string::npos, testing::internal::GetCapturedStderr().find(empty + ": empty cue sheet refused"));
    EXPECT_TRUE(se().loadCueSheet(m_sheet.c_str(), 1));  // the slot stays free
}

// Three plays of a cue missing from slot 0's sheet give silence and a single message naming the
// cue and the sheet, with no generic kit error. After a four-byte file is refused in slot 2, a cue
// asked of that slot gives one message naming the slot, the file and the refusal.
TEST_F(SeManagerTest, UnknownCueIsSilentWithOneMessage)
{
    const int h = bind(soundtest::CUE_MISSING);
    testing::internal::CaptureStderr();
    for (int i = 0; i < 3; ++i) {
        se().play(h, false);
        EXPECT_LT(frame().peak(0), 1e-5f);
    }
    const std::string err = testing::internal::GetCapturedStderr();
    // Once, naming the cue and the sheet; no bare kit code beside it.
    EXPECT_NE(std::string::npos, err.find("cue 99 is not in its cue sheet " + m_sheet));
    EXPECT_EQ(err.find("cue 99"), err.rfind("cue 99"));
    EXPECT_EQ(std::string::npos, err.find("audio kit error"));
    EXPECT_FALSE(se().isPlay(h, false));

    // A cue of a slot whose sheet was refused: named with the slot and its file, once.
    std::string error;
    const std::string damaged = m_dir / "damaged.csb";
    ASSERT_TRUE(demodata::writeFile(damaged, std::string("CSB?"), &error));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(se().loadCueSheet(damaged.c_str(), 2));
    const int d = se().create(soundtest::CUE_TONE, 2, false, false);
    for (int i = 0; i < 3; ++i) {
        se().play(d, false);
        frame();
    }
    const std::string err2 = testing::internal::GetCapturedStderr();
    const std::string told = "cue 1 asked of empty cue-sheet slot 2 (" + damaged + ", refused)";
    EXPECT_NE(std::string::npos, err2.find(told)) << err2;
    EXPECT_EQ(err2.find("cue 1 asked"), err2.rfind("cue 1 asked")) << err2;
    EXPECT_EQ(std::string::npos, err2.find("audio kit error")) << err2;
}

// What comes out of the speakers.

TEST_F(SeManagerTest, StackedSoundsNeverClip)
{
    // Eight copies of one tone in step would reach 8 x 0.35 on each front speaker.
    se().createSEHandle(8, false);
    // The peak over 30 frames is held at or under 1 while the tone stays above 0.5. After seven of
    // the eight stop, 240 frames let the limiter release, and the lone tone returns to kFront.
    std::vector<int> h;
    for (int i = 0; i < 8; ++i) h.push_back(bind(soundtest::CUE_LOOP));
    for (int i : h) se().play(i, false);
    float peak = 0.0f;
    AudioBlock b;
    for (int f = 0; f < 30; ++f) {
        b = frame();
        for (int c = 0; c < 4; ++c) peak = std::max(peak, b.peak(c));
    }
    EXPECT_LE(peak, 1.0f);
    EXPECT_GT(b.tone(0, 500), 0.5f) << "still loud, only held under full scale";
    // One tone alone keeps its level: the limiter lets go.
    for (size_t i = 1; i < h.size(); ++i) se().stop(h[i], false);
    for (int f = 0; f < 240; ++f) b = frame();
    EXPECT_NEAR(kFront, b.tone(0, 500), 0.01f);
}

TEST_F(SeManagerTest, HeardCueStartsFollowsItsVolumeAndStops)
{
    // A cue without 3D is heard on the front pair only. After setVolume(0.5), one frame carries
    // the step, so the level is taken from the frame after it: half / full ≈ 0.5.
    const int h = bind(soundtest::CUE_LOOP);
    se().play(h, false);
    AudioBlock b = frame();
    EXPECT_NEAR(kFront, b.tone(0, 500), 0.01f);
    EXPECT_NEAR(kFront, b.tone(1, 500), 0.01f);
    EXPECT_LT(b.rms(2) + b.rms(3), 1e-5f);
    se().setVolume(h, 0.5f, false);
    frame();  // the step to the new volume
    const float full = b.tone(0, 500);
    const float half = frame().tone(0, 500);
    EXPECT_NEAR(0.5f, half / full, 0.025f);
    se().stop(h, false);
    EXPECT_LT(frame().peak(0), 1e-5f);
}

TEST_F(SeManagerTest, HeardThreeDPlacement)
{
    // With direction 0 the listener faces +x: +x ahead, +z left, -x behind.
    struct Case {
        const char* what;
        float x, z;
        float fl, fr, rl, rr;
    } cases[] = {
        {"ahead", 500.0f, 0.0f, 1, 1, 0, 0},
        {"left", 0.0f, 500.0f, 1, 0, 1, 0},
        {"behind", -500.0f, 0.0f, 0, 0, 1, 1},
        {"right", 0.0f, -500.0f, 0, 1, 0, 1},
    };
    se().setLisner(0.0f, 0.0f, 0.0f, 0.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        se().stop(0, false);
        se().all_destroy(false);
        const int h = bind(soundtest::CUE_LOOP);
        se().setOutput3DFlag(h, true, false);
        se().setLisner(0.0f, 0.0f, 0.0f, 0.0f);
        se().setPosition(h, c.x, 0.0f, c.z, false);
        se().play(h, false);
        const AudioBlock b = frame();
        // About 0.265 on the two speakers on the source's side and none on the other two; for
        // "left" (z = 500), front left and rear left each carry it.
        const float expect = 0.5f * std::sqrt(0.5f) * 0.75f;  // tone x law x distance gain (1 - 500/2000)
        const float want[4] = {c.fl, c.fr, c.rl, c.rr};
        for (int ch = 0; ch < 4; ++ch) {
            EXPECT_NEAR(want[ch] * expect, b.tone(ch, 500), 0.01f) << "speaker " << ch;
        }
    }
    // Walking away: silent from 2000 on.
    float last = 1.0f;
    // After each move, one frame takes the step and the next is measured; the gain is 1 − d /
    // 2000, e.g. 0.5 at 1000 and 0 from 2000 on. Handle 0 is the one the last case bound after
    // all_destroy.
    for (float d : {1000.0f, 1500.0f, 1900.0f, 2000.0f}) {
        se().setPosition(0, d, 0.0f, 0.0f, false);
        frame();
        const float now = frame().tone(0, 500);
        EXPECT_LT(now, last);
        last = now;
    }
    EXPECT_LT(last, 1e-4f);
}

TEST_F(SeManagerTest, HeardReverbOnlyOnFx0Sends)
{
    // A loud tone, then silence: only the reverberated SE leaves a tail.
    for (SEMGR_FX slot : {SEMGR_FX_NONE, SEMGR_FX0}) {
        // Each slot plays for 20 frames, stops, skips a frame and measures six; only an SE sent to
        // FX0 leaves energy there. The final 120 frames keep one slot's tail out of the next case.
        SCOPED_TRACE(slot);
        se().all_destroy(false);
        const int h = bind(soundtest::CUE_LOOP);
        se().setEax(h, slot, false);
        se().play(h, false);
        frames(20);
        se().stop(h, false);
        frame();
        const AudioBlock tail = frames(6);
        float energy = 0.0f;
        for (int ch = 0; ch < 4; ++ch) {
            energy += tail.rms(ch);
        }
        if (slot == SEMGR_FX0) {
            EXPECT_GT(energy, 1e-3f);
        } else {
            EXPECT_LT(energy, 1e-5f);
        }
        frames(120);  // let the room fall silent
    }
}

TEST_F(SeManagerTest, HeardReverbFollowsItsRecord)
{
    // An EAX 3.0 reverb record: a plain room, its decay time varied.
    auto record = [](float decay) {
        // 28 words are the 112 bytes setEaxProperty accepts; float fields are copied bit for bit,
        // and negative integer fields are stored as their two's-complement bits.
        std::vector<uint32_t> w(28, 0);
        auto f = [&](int i, float v) { std::memcpy(&w[static_cast<size_t>(i)], &v, 4); };
        w[0] = 0;
        f(1, 7.5f);                   // environment size
        f(2, 1.0f);                   // diffusion
        w[3] = static_cast<uint32_t>(-1000);  // room
        w[4] = static_cast<uint32_t>(-100);   // room HF
        f(6, decay);
        f(7, 0.83f);
        f(8, 1.0f);
        w[9] = static_cast<uint32_t>(-2602);  // reflections
        f(10, 0.007f);
        w[14] = 200;                  // reverb
        f(15, 0.011f);
        f(19, 0.25f);
        f(21, 0.25f);
        f(23, -5.0f);
        f(24, 5000.0f);
        f(25, 250.0f);
        w[27] = 0x3f;
        return w;
    };
    float tails[2];
    const float decays[2] = {0.1f, 8.0f};
    // With decay 0.1 the tail is gone 0.3 s after the stop; with 8.0 it is still over 1e-3. 600
    // frames then drain the long room before the next record.
    for (int k = 0; k < 2; ++k) {
        std::vector<uint32_t> r = record(decays[k]);
        ASSERT_TRUE(se().setEaxProperty(SEMGR_FX0, 1, r.data(), 112));
        se().all_destroy(false);
        const int h = bind(soundtest::CUE_LOOP);
        se().setEax(h, SEMGR_FX0, false);
        se().play(h, false);
        frames(20);
        se().stop(h, false);
        frames(18);  // 0.3 s after the stop
        const AudioBlock tail = frames(6);
        tails[k] = tail.rms(0) + tail.rms(1) + tail.rms(2) + tail.rms(3);
        frames(600);  // let the long room fall silent
    }
    EXPECT_LT(tails[0], 1e-4f);
    EXPECT_GT(tails[1], 1e-3f);
}

// 48 voices play: handle 0 the loud 500 Hz loop, the rest quiet engines. Playing a 49th handle
// takes the oldest voice, handle 0, so the count stays 48, the 500 Hz tone goes and the new 1000
// Hz tone is heard.
TEST_F(SeManagerTest, HeardFortyNinthVoiceSteals)
{
    se().createSEHandle(49, false);
    for (int i = 0; i < 48; ++i) {
        const int h = bind(i == 0 ? soundtest::CUE_LOOP : soundtest::CUE_ENGINE);
        se().setVolume(h, i == 0 ? 1.0f : 0.001f, false);
        se().play(h, false);
        frame();
    }
    EXPECT_EQ(48, se().getPlayingSE());
    EXPECT_GT(frame().tone(0, 500), 0.3f);
    const int last = bind(soundtest::CUE_TONE);
    se().play(last, false);
    const AudioBlock b = frames(3);
    EXPECT_EQ(48, se().getPlayingSE());
    EXPECT_FALSE(se().isPlay(0, false));  // the oldest voice went
    EXPECT_LT(b.tone(0, 500), 0.01f);
    EXPECT_GT(b.tone(0, 1000), 0.3f);
}

TEST_F(SeManagerTest, HeardControlRaisesTheEnginePerItsCurve)
{
    const int h = bind(soundtest::CUE_ENGINE);
    se().play(h, false);
    struct Case {
        int control;
        double freq;
    } cases[] = {{0, 400.0}, {500, 400.0 * std::sqrt(2.0)}, {1000, 800.0}};
    for (const Case& c : cases) {
        se().setControl(h, c.control, false);
        frame();
        const AudioBlock b = frames(3);
        EXPECT_GT(b.tone(0, c.freq), 0.3f) << c.control;
        EXPECT_LT(b.tone(0, c.freq * 1.25), 0.03f) << c.control;
    }
}

// A NaN volume renders exactly zero on every speaker; with a normal volume back, an infinite
// master volume also ends in exact silence once the glide down is over.
TEST_F(SeManagerTest, NonFiniteValuesAreSilent)
{
    const int h = bind(soundtest::CUE_LOOP);
    se().setVolume(h, std::nanf(""), false);
    se().play(h, false);
    const AudioBlock b = frame();
    for (int ch = 0; ch < 4; ++ch) {
        EXPECT_EQ(0.0f, b.peak(ch));
    }
    se().setVolume(h, 1.0f, false);
    frame();
    criAu_SetMasterVolume(INFINITY);
    frame();  // the glide down
    EXPECT_EQ(0.0f, frame().peak(0));
}

}  // namespace
