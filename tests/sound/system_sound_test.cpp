/*
 * Runs the system sound path from a play request to audible output. A cue is requested through the
 * system sound singleton, and each frame() advances the SE manager and the ADX main loop. The
 * loopback output is then rendered into an AudioBlock whose levels and tones the tests measure.
 * SystemSoundTest builds the sound manager and then the system sound inside a copied demo tree,
 * and tears them down in reverse. SystemSoundFrameLoop drives the same sound through the
 * application's frame loop instead. There, the coin arrives through the simulated JVS board and
 * the error display's draw hook probes each frame.
 */
#include <memory>

#include "datawriter/demo_tree.h"
#include "datawriter/sound_data.h"
#include "jvs/jvs_rig.h"
#include "kelmor/sound/race_sound_loader.h"
#include "kernel/error_disp.h"
#include "kernel/sound_manager.h"
#include "kernel/sound_volume.h"
#include "kernel/system_sound.h"
#include "service/application.h"
#include "spine/spine_support.h"
#include "standin/audio/adx.h"
#include "support/audio_capture.h"

namespace {

using testsupport::AudioBlock;

// Channel-0 tone frequency that the tests probe for when checking whether the coin cue is
// sounding.
const double kCoinHz = 2.0 * (150 + 8 * 1 + 3 * 3);  // the coin cue's signature
// Sums the RMS of both channels, so the ratio of two results compares total loudness and a value
// near 0 means both channels are silent.
float coinLevel(const AudioBlock& b)
{
    return b.rms(0) + b.rms(1);
}

// The demo tree as the working directory, the sound singleton on the loopback
// output, the system sound as start-up makes it.
class SystemSoundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        // The copy must succeed before the chdir and the creations below, which then find the demo
        // data relative to the new working directory.
        ASSERT_TRUE(testsupport::copyDemoTree(m_dir.path(), &error)) << error;
        m_cwd.reset(new testsupport::ScopedChdir(m_dir.path()));
        // The sound manager is created before the system sound and destroyed after it in TearDown.
        clSoundManager::create(clSoundManager::HEAP_SIZE);
        clSystemSound::create();
    }
    void TearDown() override
    {
        // Teardown runs in reverse of creation, with the race loader first. The working directory
        // is restored only after every sound object is gone.
        clRaceSoundLoader::destroy();
        clSystemSound::destroy();
        clSoundManager::destroy();
        m_cwd.reset();
    }
    // One simulated frame, used right after play() in every test: the SE manager's update acts on
    // pending requests, ADXM_ExecMain advances the audio library, and the render returns what this
    // frame produced.
    AudioBlock frame()
    {
        clSoundManager::getInstance().getSEManager().update();
        ADXM_ExecMain();
        return m_audio.render();
    }

    testsupport::TempDir m_dir;
    std::unique_ptr<testsupport::ScopedChdir> m_cwd;
    testsupport::LoopbackAudio m_audio;
};

TEST_F(SystemSoundTest, ConsecutiveCoinsRestartTheSound)
{
    clSystemSound& sys = clSystemSound::getInstance();
    sys.play(clSystemSound::SYS_COIN_IN);
    const AudioBlock first = frame();
    EXPECT_GT(first.tone(0, kCoinHz), 0.01f);
    // This second play is only acted on in the next frame(). The log, started after this call,
    // still records the Stop and the PlayCue on the same player.
    sys.play(clSystemSound::SYS_COIN_IN);
    testsupport::AudioCallLog log;
    frame();
    EXPECT_EQ((std::vector<std::string>{"criAuPly_Stop(ply1)", "criAuPly_PlayCue(ply1, 1)"}),
              log.matching("criAuPly_"));
    // 0.25 s is 15 frames: the restart carries it past the first one's end.
    for (int i = 2; i < 15; ++i) {
        frame();
    }
    // Counting the first play's frame as 1, this is frame 16, the 15th frame of the restarted cue,
    // so it still sounds. The first cue alone would have ended after frame 15.
    EXPECT_GT(coinLevel(frame()), 1e-3f);
    frame();
    // Frame 18 is past the restarted cue's end, so both channels must be silent.
    EXPECT_LT(coinLevel(frame()), 1e-6f);
}

TEST_F(SystemSoundTest, CoinAndCreditInOneFrameBothSound)
{
    clSystemSound& sys = clSystemSound::getInstance();
    sys.play(clSystemSound::SYS_COIN_IN);
    const float one = coinLevel(frame());
    // Twenty frames outlast the 15-frame cue, so the next measurement starts from silence.
    for (int i = 0; i < 20; ++i) {
        frame();
    }
    sys.play(clSystemSound::SYS_COIN_IN);
    sys.play(clSystemSound::SYS_CREDIT);
    // Two requests issued in one frame must both play rather than one replacing the other, so the
    // level doubles: a ratio of 2 within 0.05.
    const float two = coinLevel(frame());
    EXPECT_NEAR(2.0f, two / one, 0.05f);  // the same cue on two SEs, in step
    testing::internal::CaptureStderr();
    // A value cast from 3 is refused with a stderr message naming the number; the test checks only
    // that message.
    sys.play(static_cast<clSystemSound::_emSystemSound>(3));
    EXPECT_NE(std::string::npos, testing::internal::GetCapturedStderr().find("sound 3 refused"));
}

TEST_F(SystemSoundTest, TableVolumeScalesWhatIsHeard)
{
    // The first-frame level is measured once per volume written into the cue volume file.
    float level[2];
    const float volumes[2] = {1.0f, 0.5f};
    for (int k = 0; k < 2; ++k) {
        // Destroying the system sound before rewriting the file makes the next create() read the
        // new volume. In the first pass, the instance destroyed is the one from SetUp.
        clSystemSound::destroy();
        std::string error;
        // std::to_string writes 0.5 as "0.500000", and the file holds one cue row plus its count.
        ASSERT_TRUE(demodata::writeFile(m_dir / l_CueVolumeFile[3],
                                        "cue_data <- [[1, " + std::to_string(volumes[k]) + ", 30]];\n"
                                        "CUE_DATA_NUM <- 1;\n",
                                        &error));
        clSystemSound::create();
        clSystemSound::getInstance().play(clSystemSound::SYS_COIN_IN);
        level[k] = coinLevel(frame());
        for (int i = 0; i < 20; ++i) {
            frame();
        }
    }
    // Halving the table volume must halve the measured level, within 0.025.
    EXPECT_NEAR(0.5f, level[1] / level[0], 0.025f);
}

TEST_F(SystemSoundTest, RaceHandlesComeAndGoUnderTheSystemSounds)
{
    clRaceSoundLoader::create();
    clSEManager& se = clSoundManager::getInstance().getSEManager();
    // The game-start cue is started before any race handle exists, so the test can check that it
    // outlives them.
    clSystemSound::getInstance().play(clSystemSound::SYS_GAME_START);
    frame();
    clRaceSoundLoader& race = clRaceSoundLoader::getInstance();
    race.resetManager();
    race.createHandle();
    EXPECT_EQ(0, se.create(1, 0, false, false));  // common.csb is in slot 0
    // While the race handles exist, the stream manager holds 8 players.
    EXPECT_EQ(8u, clSoundManager::getInstance().getStreamManager().plylist.size());
    frame();
    race.deleteHandle();
    EXPECT_EQ(-1, se.create(1, 0, false, false));
    EXPECT_TRUE(clSoundManager::getInstance().getStreamManager().plylist.empty());
    const AudioBlock b = frame();
    // Removing the race handles leaves the earlier game-start cue playing and audible on channel
    // 0.
    EXPECT_TRUE(se.isPlay(2, true));
    EXPECT_GT(b.tone(0, demodata::cueFrequency(3, 56)), 0.1f);
}

// The whole chain in the frame loop: a coin into the simulated I/O board, the
// JVS manager's credit event, the system sound, the SE manager's update.
class SystemSoundFrameLoop : public JvsRig {
protected:
    void SetUp() override
    {
        JvsRig::SetUp();
        std::string error;
        ASSERT_TRUE(testsupport::copyDemoTree(m_dir.path(), &error)) << error;
        m_cwd.reset(new testsupport::ScopedChdir(m_dir.path()));
        // Cleared so the frame loop does not start in error mode left over from an earlier test.
        l_error_in = false;
    }
    void TearDown() override
    {
        // The application and error display go first, then the sound objects in reverse of
        // creation. The rig's own teardown comes last.
        clApplication::destroy();
        clErrorDisp::destroy();
        clSystemSound::destroy();
        clSoundManager::destroy();
        m_cwd.reset();
        JvsRig::TearDown();
    }
    std::unique_ptr<testsupport::ScopedChdir> m_cwd;
    testsupport::LoopbackAudio m_audio;
};

TEST_F(SystemSoundFrameLoop, CoinIsHeardWithinThreeFrames)
{
    ASSERT_TRUE(Start(1));
    // Same creation order as SystemSoundTest, then the application whose frame loop drives the
    // updates.
    clSoundManager::create(clSoundManager::HEAP_SIZE);
    clSystemSound::create();
    clApplication::create();
    spinetest::CountingErrorDisp* disp = spinetest::CountingErrorDisp::install();
    Settle();

    // -1 means "not yet"; the ASSERT_GT checks below fail if an event never happened.
    int coin_frame = -1, credit_seen = -1, heard = -1;
    const int credits = ArcadeContext.m_Backup.m_CreditData.Player[0].Credit;
    // The error display's draw comes after the sound update in each frame:
    // hear what this frame played, then let the service tick.
    disp->m_on_draw = [&](int frame) {
        const AudioBlock b = m_audio.render();
        if (coin_frame >= 0 && heard < 0 && b.tone(0, kCoinHz) > 0.01f) {
            heard = frame;
        }
        if (credit_seen < 0 && ArcadeContext.m_Backup.m_CreditData.Player[0].Credit != credits) {
            credit_seen = frame;
        }
        // The coin goes into player 1's slot in frame 3. With the bounds below, the cue must be
        // heard by frame 8.
        if (frame == 3) {
            Board().insertCoin(1, 1);
            coin_frame = frame;
        }
        Tick();
        // Requesting a sequence here is what makes run() return. Everything measured must happen
        // within the first 20 frames.
        if (frame == 20) {
            clApplication::getInstance().getSequencer()->setSeqId(SEQ_ID_TITLE, false);
        }
    };
    clApplication::getInstance().runPre();
    clApplication::getInstance().run();
    ASSERT_GT(credit_seen, 0);
    ASSERT_GT(heard, 0) << "the coin was never heard";
    // The board's report takes the bus two service ticks; from there, three frames.
    EXPECT_LE(heard - coin_frame, 2 + 3);
    EXPECT_LE(heard - credit_seen, 3);
}

}  // namespace
