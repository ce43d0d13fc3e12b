/*
 * Drives clRaceSound on the demo sound data and checks what it asks of the audio kit, read back as
 * text lines from AudioCallLog (cue starts, pauses, volumes, control values, stream file names),
 * with a few checks on rendered loopback audio. The fixture writes the data into a temporary
 * directory, changes into it and creates the sound manager, the race sound loader and the game
 * I/O, then tears them down in reverse after releasing the race sound. A test builds a race sound
 * with make(), usually gives it a focused player car, sends requests and runs se().update() or a
 * whole frame() so that the queued requests reach the log. Kit players are named by offsets from
 * the player of the newest other-car engine, so the checks do not depend on how many players
 * earlier race sounds took.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "carcore/grdcoll_def.h"
#include "datawriter/demo_tree.h"
#include "datawriter/sound_data.h"
#include "kelmor/race/game_io.h"
#include "kelmor/sound/race_sound.h"
#include "kelmor/sound/race_sound_loader.h"
#include "kernel/sound_manager.h"
#include "standin/audio/adx.h"
#include "support/audio_capture.h"
#include "support/test_support.h"

using namespace nsKelmorGameDef;
using testsupport::AudioCallLog;

namespace {

// The race sound on the demo sound data, with the kit's call trace. Handles
// of the normal list are made in a fixed order by the constructor: the
// count-up SE, the 14 ground classes, the three other-car engines, the
// take-down alert and SE, then the cars.
class RaceSoundTest : public ::testing::Test {
protected:
    // Positions in the normal list follow the constructor's order: the count-up SE at 0, the 14
    // ground classes at 1..14, the three other-car engines at 15..17, and the take-down alert and
    // SE at 18 and 19, so the first car is at 1 + 14 + 3 + 2 = 20.
    enum { H_GROUND = 1, H_OTHER_ENGINE = 15, H_CAR = 20 };

    // The data is written before the directory change and before any manager exists, and the race
    // sound then finds it by relative paths such as data-kelmor/sound/..., which is why messages
    // checked in BrokenVolumeScriptCountsAsMissing carry the relative name.
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(demodata::writeSoundData(m_dir.path(), &error)) << error;
        m_cwd.reset(new testsupport::ScopedChdir(m_dir.path()));
        clSoundManager::create(4L * 1024 * 1024);
        clRaceSoundLoader::create();
        clGameIo::create();
    }
    // Reverse of SetUp: the race sound goes first while the managers it uses still exist, and the
    // working directory is restored before m_dir is destroyed with the fixture.
    void TearDown() override
    {
        m_sound.reset();
        clGameIo::destroy();
        clRaceSoundLoader::destroy();
        clSoundManager::destroy();
        m_cwd.reset();
    }
    // Tests call this before make(), so the race sound built next reads these engine settings; the
    // ASSERT only leaves this helper, not the test.
    void writeConf(const std::string& text)
    {
        std::string error;
        ASSERT_TRUE(demodata::writeFile(m_dir / "data-kelmor/sound/sound_car_logic_conf.nut", text, &error));
    }
    // The reference is owned by m_sound and is valid only until the next make() or TearDown.
    clRaceSound& make(emStageId hstage = STAGE_ID_GRAND_CANYON, bool his_race = true)
    {
        // One race sound at a time: the old one releases every race SE.
        m_sound.reset();
        m_sound.reset(new clRaceSound(GAME_MODE_SINGLE, hstage, PLAYER_ID_1, his_race));
        return *m_sound;
    }
    // The focused player car.
    int player()
    {
        const int id = m_sound->createCarSE(CAR_ID_DEFAULT, true);
        m_sound->setFocus(id);
        return id;
    }
    // SE requests reach the kit only when this manager's update() runs, so every log check follows
    // an update or a frame().
    clSEManager& se() { return clSoundManager::getInstance().getSEManager(); }
    // One race frame: the race sound's step, the SE manager's, the kit's.
    void frame()
    {
        // The order carries a request from the race sound through the SE manager to the kit, lets
        // ADXM_ExecMain advance the ADX streams, and only then renders a block.
        m_sound->update();
        se().update();
        ADXM_ExecMain();
        m_audio.render();
    }
    // The kit's player of SE handle h, found from the first other-car engine
    // that the latest constructor starts.
    std::string ply(int h)
    {
        // The update first flushes the constructor's queued starts into the log. The log is not
        // cleared between make() calls, so the loop keeps the last start of cue 22, the one from
        // the newest race sound. Example: for criAuPly_PlayCue(ply37, 22), first is 37 - 15 = 22
        // and ply(H_CAR + 0) is "ply42". Without any such start, first stays -1 and the result is
        // "ply" followed by h - 1.
        se().update();
        int first = -1;
        for (const std::string& l : m_log.lines()) {
            int p = 0, cue = 0;
            if (std::sscanf(l.c_str(), "criAuPly_PlayCue(ply%d, %d)", &p, &cue) == 2 && cue == 22) {
                first = p - H_OTHER_ENGINE;
            }
        }
        return "ply" + std::to_string(first + h);
    }
    int cueStarts(int cue)
    {
        // Counts starts since the log was last cleared; the comparison's bool adds 0 or 1.
        int n = 0;
        for (const std::string& l : m_log.lines()) {
            int p = 0, c = 0;
            n += std::sscanf(l.c_str(), "criAuPly_PlayCue(ply%d, %d)", &p, &c) == 2 && c == cue;
        }
        return n;
    }
    int voiceStarts(int voice)
    {
        int n = 0;
        for (const std::string& l : m_log.matching("ADXT_StartFname(")) {
            // The closing parenthesis makes the file name end the argument, so a name that only
            // begins a longer one does not count.
            n += l.find(std::string(nsRaceSound::nsSoundList::l_Voice[voice]) + ")") != std::string::npos;
        }
        return n;
    }
    // Empty when the player has had no control call since the last clear.
    std::string lastControl(const std::string& hply)
    {
        std::string last;
        for (const std::string& l : m_log.matching("criAuPly_SetControlIcs(" + hply + ",")) last = l;
        return last;
    }

    testsupport::TempDir m_dir;
    std::unique_ptr<testsupport::ScopedChdir> m_cwd;
    testsupport::LoopbackAudio m_audio;
    AudioCallLog m_log;
    std::unique_ptr<clRaceSound> m_sound;
};

// Each case builds a new race sound and player and puts all four wheels on one attribute. Combined
// masks show the first matching mask deciding: ASPHALT1 | DART1 gives class 0, not DART1's 6.
// Attributes with no class (0, JUMP1, SLOPE) count as in the air and start nothing.
TEST_F(RaceSoundTest, GroundClassesByFirstMatchingMask)
{
    struct Case {
        tdGroundAttribute attr;
        int cls;  // -1: in the air
    } cases[] = {
        {ASPHALT1, 0},         {ROCK, 0},           {ASPHALT1 | DART1, 0}, {DART1, 6},      {RUBBLE1, 6},
        {SNOW1, 11},           {SNOW1 | ICE1, 11},  {SNOWPOWDER1, 12},     {HEAVYSNOW1, 13}, {MUD1, 2},
        {WIRENETTING1, 5},     {GRASS1, 7},         {OIL, 8},              {ICE2, 10},      {RIVER1, 9},
        {WOOD1, 3},            {IRONPLATE1, 4},     {SOIL, 1},             {0, -1},         {JUMP1, -1},
        {SLOPE, -1},
    };
    for (const Case& c : cases) {
        make();
        const int car = player();
        const std::string own = ply(H_GROUND + (c.cls < 0 ? 0 : c.cls));
        // Cleared after ply() so that only the ground change's starts are counted.
        m_log.clear();
        m_sound->setGrdAttr(car, c.attr, c.attr, c.attr, c.attr);
        se().update();
        int starts = 0;
        for (const std::string& l : m_log.matching("criAuPly_PlayCue(")) {
            ++starts;
            if (c.cls >= 0) {
                EXPECT_EQ(l.substr(0, l.find(',')), "criAuPly_PlayCue(" + own) << std::hex << c.attr;
            }
        }
        EXPECT_EQ(starts, c.cls < 0 ? 0 : 1) << std::hex << c.attr;
    }
}

// The car is put on the ground, sent air_calls airborne calls, and only what the landing call
// starts is logged. On asphalt 16 calls start nothing and 17 start cue 51; on river 5 start
// nothing, 8 start cue 92, 12 start cue 91 and 21 start both 38 and 51. got is filled in the order
// 38, 51, 91, 92, so each expected list keeps that order.
TEST_F(RaceSoundTest, LandingAndSplashFollowTheAirTime)
{
    struct Case {
        int air_calls;
        tdGroundAttribute ground;
        std::vector<int> cues;
    } cases[] = {
        {16, ASPHALT1, {}}, {17, ASPHALT1, {51}}, {21, RIVER1, {38, 51}}, {8, RIVER1, {92}}, {12, RIVER1, {91}},
        {5, RIVER1, {}},
    };
    for (const Case& c : cases) {
        make();
        const int car = player();
        m_sound->setGrdAttr(car, c.ground, c.ground, c.ground, c.ground);
        for (int i = 0; i < c.air_calls; ++i) m_sound->setGrdAttr(car, 0, 0, 0, 0);
        se().update();
        m_log.clear();
        m_sound->setGrdAttr(car, c.ground, c.ground, c.ground, c.ground);
        se().update();
        std::vector<int> got;
        for (int cue : {38, 51, 91, 92}) {
            if (cueStarts(cue) > 0) got.push_back(cue);
        }
        EXPECT_EQ(got, c.cues) << c.air_calls;
    }
}

// step sends one wheel state and full throttle at 40 km/h, and reports whether the last pause sent
// to the first car player in that step was a pause on.
TEST_F(RaceSoundTest, EngineTakesTheAirStateOnTheSixteenthAirborneCall)
{
    make();
    const int car = player();
    const std::string e0 = ply(H_CAR + 0);
    auto step = [&](tdGroundAttribute g) {
        m_log.clear();
        m_sound->setGrdAttr(car, g, g, g, g);
        m_sound->setCtrlEngine(car, 0, 1.0f, 0.0f, false, 40.0f, false, true);
        se().update();
        const std::vector<std::string> p = m_log.matching("criAuPly_Pause(" + e0 + ", ");
        return !p.empty() && p.back() == "criAuPly_Pause(" + e0 + ", 1)";
    };
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(step(ASPHALT1)) << "throttle on the ground";
    int first = -1;
    for (int n = 1; n <= 20 && first < 0; ++n) {
        if (step(0)) first = n;
    }
    EXPECT_EQ(first, 16) << "the load cue pauses in the air";
}

// The hit is reported on every call, with a frame after each; cue 48 starts on calls 1, 33 and 65,
// 32 calls apart.
TEST_F(RaceSoundTest, WallHitSoundsOncePer32Calls)
{
    make();
    const int car = player();
    std::vector<int> sounded;
    for (int call = 1; call <= 70; ++call) {
        m_log.clear();
        m_sound->setWallHit(car, true, 0.0f);
        frame();
        if (cueStarts(48) > 0) sounded.push_back(call);
    }
    EXPECT_EQ(sounded, (std::vector<int>{1, 33, 65}));
}

TEST_F(RaceSoundTest, EngineFollowsTheGearCurve)
{
    // Full control step at once: the remembered control is 1000 on the second call.
    writeConf("ENGINE_UP_FRAME <- 0;\nENGINE_UP_WAIT_FRAME <- 5;\nENGINE_UP_CROSS_FRAME <- 10;\n"
              "ENGINE_DOWN_CROSS_TIMING <- 400;\nREGIST_OFF_ENGINE_STD_VOLUME <- 1.0;\n");
    // X = S * 0.89 + 0.05 + 0.1, C = 1000 (0.4 X^2 + 0.6 X), limited to 150..998:
    // First gear rises 0.02 a km/h: 10 km/h: S = 0.2, X = 0.328, C = 239.8;
    // 20: S = 0.4, C = 406.0; 40: S = 0.8, C = 814.4.
    // 54 km/h: S = 1.08, C = 1160.6 -> 998; 55 km/h: S = 0.67273, C = 673.5 -> 673.
    struct Case {
        float speed;
        std::string control;
    } cases[] = {{10.0f, "239"}, {20.0f, "406"}, {40.0f, "814"}, {54.0f, "998"}, {55.0f, "673"}};
    // lastControl takes the newest line, which comes from this case's update. The control is
    // truncated, not rounded: 239.8 is logged as 239.
    for (const Case& c : cases) {
        make();
        const int car = player();
        const std::string e0 = ply(H_CAR + 0);
        m_sound->setCtrlEngine(car, 0, 1.0f, 0.0f, false, c.speed, false, true);
        m_sound->setCtrlEngine(car, 0, 1.0f, 0.0f, false, c.speed, false, true);
        se().update();
        EXPECT_EQ(lastControl(e0), "criAuPly_SetControlIcs(" + e0 + ", " + c.control + ")") << c.speed;
    }
    // Coasting with the brake at 110 km/h: S2 = 0.5, C = 950 (0.2 + 0.15) = 332.5.
    make();
    const int car = player();
    const std::string e2 = ply(H_CAR + 2);
    // Cleared so that cueStarts(49) counts only the coasting step's start.
    m_log.clear();
    m_sound->setCtrlEngine(car, 0, 0.0f, 0.5f, false, 110.0f, false, true);
    se().update();
    EXPECT_EQ(lastControl(e2), "criAuPly_SetControlIcs(" + e2 + ", 332)");
    EXPECT_EQ(cueStarts(49), 1) << "the off-load cue on entering coasting";
}

TEST_F(RaceSoundTest, ThrottleCrossFadesFromTheLoadCue)
{
    // The engine steps on the previous step's throttle, so the first step
    // coasts. From the second: five steps of the load cue alone, then ten over
    // which the cross-fade cue takes its place, step n fading by (n - 7) / 10.
    writeConf("ENGINE_UP_FRAME <- 0;\nENGINE_UP_WAIT_FRAME <- 5;\nENGINE_UP_CROSS_FRAME <- 10;\n"
              "ENGINE_DOWN_CROSS_TIMING <- 400;\nREGIST_OFF_ENGINE_STD_VOLUME <- 1.0;\n");
    make();
    const int car = player();
    const std::string e0 = ply(H_CAR + 0), e1 = ply(H_CAR + 1);
    // last() returns the newest volume sent to a player over the whole run, or -1 if none was
    // sent. Example: step 12 expects v1 / (v0 + v1) = (12 - 7) / 10 = 0.5; step 8 gives 0.1, step
    // 16 gives 0.9, and from step 17 the load cue is at 0.
    auto last = [&](const std::string& p) {
        float v = -1.0f;
        for (const std::string& l : m_log.matching("criAuPly_SetVolume(" + p + ", ")) {
            v = std::stof(l.substr(l.find(", ") + 2));
        }
        return v;
    };
    for (int n = 1; n <= 19; ++n) {
        m_sound->setCtrlEngine(car, 0, 1.0f, 0.0f, false, 40.0f, false, true);
        se().update();
        const float v0 = last(e0), v1 = last(e1);
        if (n == 1) {
            EXPECT_EQ(v1, 0.0f);
        } else if (n <= 7) {
            EXPECT_GT(v0, 0.0f) << n;
            EXPECT_EQ(v1, 0.0f) << n;
        } else if (n <= 16) {
            // Same table volumes: the two share the load's level as 1 - F to F.
            EXPECT_NEAR(v1 / (v0 + v1), (n - 7) / 10.0f, 0.01f) << n;
        } else {
            EXPECT_EQ(v0, 0.0f) << n;
            EXPECT_GT(v1, 0.0f) << n;
        }
    }
}

TEST_F(RaceSoundTest, VoiceRepeatGuardAndTimeLimits)
{
    // The same global voice asked on frames 0..5 starts once; asked again after the sixth frame,
    // it starts a second time.
    make();
    m_sound->playStreamVoice_Global(100, 1.0f);
    for (int f = 1; f <= 5; ++f) {
        frame();
        m_sound->playStreamVoice_Global(100, 1.0f);
    }
    EXPECT_EQ(voiceStarts(100), 1) << "repeats within 5 frames are ignored";
    frame();
    m_sound->playStreamVoice_Global(100, 1.0f);
    EXPECT_EQ(voiceStarts(100), 2) << "6 frames on it plays again";

    struct Case {
        int time;
        int cue;
        bool voice;
    } cases[] = {{5, 42, true}, {7, 42, false}, {4, 43, false}, {0, 43, false}, {10, -1, false}, {-1, -1, false}};
    // From the table: a time of 5 starts cue 42 and voice 36, 7 starts only cue 42, 4 and 0 start
    // cue 43, and 10 and -1 start nothing.
    for (const Case& c : cases) {
        make();
        m_log.clear();
        m_sound->playTimeLimit(c.time);
        se().update();
        EXPECT_EQ(cueStarts(42), c.cue == 42 ? 1 : 0) << c.time;
        EXPECT_EQ(cueStarts(43), c.cue == 43 ? 1 : 0) << c.time;
        EXPECT_EQ(voiceStarts(36), c.voice ? 1 : 0) << c.time;
    }
}

// After the goal, the one-shot, final lap, jump shout and count-up requests start no cue and
// neither voice 84 nor 70, while the nice combo's voice 124 and a global voice still start.
TEST_F(RaceSoundTest, AfterTheGoalOneShotsAndGuardedVoicesAreSilent)
{
    make();
    m_sound->playGoal();
    frame();
    m_log.clear();
    m_sound->playOneShot(41, 0);
    m_sound->playFinalLap();
    m_sound->playJumpShout();
    m_sound->playCountUp();
    se().update();
    EXPECT_TRUE(m_log.matching("criAuPly_PlayCue(").empty());
    EXPECT_EQ(voiceStarts(84) + voiceStarts(70), 0);
    m_sound->playNiceCombo();
    m_sound->playDriverChange();
    m_sound->playStreamVoice_Global(3, 1.0f);
    se().update();
    EXPECT_EQ(voiceStarts(124), 1);
    EXPECT_EQ(voiceStarts(3), 1);
    EXPECT_EQ(cueStarts(44), 0) << "the driver change's one-shot is silent";
    // Bad ids from callers: nothing, no crash.
    m_sound->playStreamVoice_Global(234, 1.0f);
    m_sound->playStreamVoice_Global(-1, 1.0f);
    m_sound->playCount321(4);
}

TEST_F(RaceSoundTest, VolumeCategoriesAndCarRecords)
{
    // With his_race false the first two categories stay at 1 and the other seven are 0. Any
    // category given to setVolumeConfig as -1 is left unchanged, so only category 2 moves to 0.5.
    clRaceSound& quiet = make(STAGE_ID_GRAND_CANYON, false);
    EXPECT_EQ(quiet.getVolumeParam(0), 1.0f);
    EXPECT_EQ(quiet.getVolumeParam(1), 1.0f);
    for (int i = 2; i < 9; ++i) EXPECT_EQ(quiet.getVolumeParam(i), 0.0f) << i;

    clRaceSound& s = make();
    const float before[9] = {s.getVolumeParam(0), s.getVolumeParam(1), s.getVolumeParam(2),
                             s.getVolumeParam(3), s.getVolumeParam(4), s.getVolumeParam(5),
                             s.getVolumeParam(6), s.getVolumeParam(7), s.getVolumeParam(8)};
    s.setVolumeConfig(-1, -1, 0.5f, -1, -1, -1, -1, -1, -1);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(s.getVolumeParam(i), i == 2 ? 0.5f : before[i]) << i;

    for (int i = 0; i < 21; ++i) EXPECT_EQ(s.createCarSE(CAR_ID_DEFAULT, false), i);
    EXPECT_EQ(s.createCarSE(CAR_ID_DEFAULT, false), -1) << "the 22nd car";
}

TEST_F(RaceSoundTest, OneShotGuardLastsItsFramesOrItsSound)
{
    // Every demo cue has frame value 30. A looping cue plays on: asked every
    // frame, it starts again each 30 frames. A 15-frame cue frees its record
    // once it ends, and starts again long before 30 frames.
    struct Case {
        int cue, sheet;
        std::vector<int> starts;  // frames; -1: any one between 15 and 17
    } cases[] = {{14, 1, {0, 30, 60}}, {41, 0, {0, -1, -1}}};
    for (const Case& c : cases) {
        make();
        std::vector<int> starts;
        for (int f = 0; f < 70; ++f) {
            // Cleared every frame, so a cue start in the log marks the frame in which it started.
            m_log.clear();
            m_sound->playOneShot(c.cue, c.sheet);
            frame();
            if (cueStarts(c.cue) > 0) starts.push_back(f);
        }
        ASSERT_GE(starts.size(), 2u) << c.cue;
        if (c.starts[1] >= 0) {
            EXPECT_EQ(starts, c.starts) << c.cue;
        } else {
            EXPECT_EQ(starts[0], 0);
            EXPECT_GE(starts[1], 15) << "not while it sounds";
            EXPECT_LE(starts[1], 17) << "as soon as its record is free";
        }
    }
}

TEST_F(RaceSoundTest, FifthVoiceCutsTheFourth)
{
    make();
    // Voices of 15 frames each, far apart in pitch.
    const int voices[5] = {0, 50, 100, 150, 200};
    // Only frames 7..9 are summed, after the fifth voice started on frame 4. level scans 98% to
    // 102% of each voice's pitch in 0.2% steps and keeps the strongest tone, so a small offset in
    // the rendered pitch does not hide a voice.
    testsupport::AudioBlock heard;
    for (int f = 0; f < 10; ++f) {
        if (f < 5) m_sound->playStreamVoice_Global(voices[f], 1.0f);
        m_sound->update();
        se().update();
        ADXM_ExecMain();
        testsupport::AudioBlock b = m_audio.render();
        if (f >= 7) heard += b;
    }
    auto level = [&](int v) {
        float best = 0.0f;
        const double hz = demodata::voiceFrequency(v);
        for (double g = hz * 0.98; g <= hz * 1.02; g += hz * 0.002) best = std::max(best, heard.tone(0, g));
        return best;
    };
    for (int k : {0, 1, 2, 4}) EXPECT_GT(level(voices[k]), 0.01f) << "voice " << voices[k];
    EXPECT_LT(level(voices[3]), 0.2f * level(voices[2])) << "the fourth is cut";
}

TEST_F(RaceSoundTest, FinalLapVoiceFollows32FramesLater)
{
    // The final lap starts voice 84 and cue 97 in one update; voice 35 follows on the 32nd frame
    // after.
    make();
    m_log.clear();
    m_sound->playFinalLap();
    se().update();
    EXPECT_EQ(voiceStarts(84), 1);
    EXPECT_EQ(cueStarts(97), 1);
    int at = -1;
    for (int f = 1; f <= 40 && at < 0; ++f) {
        frame();
        if (voiceStarts(35) > 0) at = f;
    }
    EXPECT_EQ(at, 32);
}

TEST_F(RaceSoundTest, PlayerCategoryAtZeroSilencesTheEngine)
{
    make();
    const int car = player();
    // engine() sums channel 0's tone at the pitches demodata gives for (0, 1) and (0, 21). The
    // first 20 calls let the engine reach its level; after category 0, ten calls let it fall.
    auto engine = [&]() {
        m_sound->setCtrlEngine(car, 500, 1.0f, 0.0f, false, 40.0f, false, true);
        m_sound->update();
        se().update();
        ADXM_ExecMain();
        const testsupport::AudioBlock b = m_audio.render();
        return b.tone(0, demodata::cueFrequency(0, 1)) + b.tone(0, demodata::cueFrequency(0, 21));
    };
    for (int f = 0; f < 20; ++f) engine();
    const float heard = engine();
    EXPECT_GT(heard, 0.01f) << "the engine is heard";
    m_sound->setVolumeConfig(-1, -1, 0.0f, -1, -1, -1, -1, -1, -1);
    for (int f = 0; f < 10; ++f) engine();
    // Only the reverb's tail is left.
    EXPECT_LT(engine(), 0.1f * heard) << "player category 0";
}

TEST_F(RaceSoundTest, BrokenVolumeScriptCountsAsMissing)
{
    std::string error;
    const std::string conf = "data-kelmor/sound/volume_conf_master.nut";
    ASSERT_TRUE(demodata::writeFile(m_dir / conf, "MASTER_VOLUME_SE <- 0.5\nVOLUME_BGM <- * 0.5\n", &error));
    testing::internal::CaptureStderr();
    clRaceSound& s = make();
    const std::string err = testing::internal::GetCapturedStderr();
    for (int i = 0; i < 9; ++i) EXPECT_EQ(s.getVolumeParam(i), 1.0f) << i;
    EXPECT_NE(std::string::npos, err.find(conf + ":2")) << err;  // the script's line
    EXPECT_NE(std::string::npos, err.find(conf + ": unreadable")) << err;
}

TEST_F(RaceSoundTest, MusicLoadsPerStage)
{
    const char* want[4] = {"course1.adx", "course2.adx", "course3.adx", "time_attack.adx"};
    // Stages 0..3 take course1..3 and the time-attack music; the log is cleared after each stage
    // so that the next check sees only its own stream start.
    for (int st = 0; st < 4; ++st) {
        make(static_cast<emStageId>(st)).createBGM();
        m_sound->playBGM();
        EXPECT_GE(m_sound->getBgmStream(), 0) << st;
        bool seen = false;
        for (const std::string& l : m_log.matching("ADXT_StartFname(")) seen |= l.find(want[st]) != std::string::npos;
        EXPECT_TRUE(seen) << st;
        m_log.clear();
    }
}

}  // namespace
