// The menu countdown, its alarm heard as the cue plays of the audio kit.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

#include "datawriter/demo_tree.h"
#include "datawriter/sound_writer.h"
#include "kelmor/menu/menu_core.h"
#include "kelmor/menu/menu_util.h"
#include "kernel/draw_object.h"
#include "kernel/se_manager.h"
#include "kernel/sound_manager.h"
#include "support/audio_capture.h"
#include "support/test_support.h"

namespace {

// A core with the sound kit on its loopback output and a common sheet that
// holds the two alarm cues.
class MenuTimer : public ::testing::Test {
protected:
    void SetUp() override
    {
        using namespace demodata;
        std::string error;
        std::vector<SoundCue> cues;
        for (int number : {42, 43}) {
            SoundCue c;
            c.number = number;
            ASSERT_TRUE(encodeAdx(toneWave(1000, 0.05, 48000), 1, 48000, &c.adx, &error)) << error;
            cues.push_back(c);
        }
        ASSERT_TRUE(writeFile(m_dir / "common.csb", cueSheetBytes(cues), &error)) << error;
        m_cd = std::make_unique<testsupport::ScopedChdir>(m_dir.path());
        ASSERT_TRUE(clSoundManager::create(4L * 1024 * 1024));
        ASSERT_TRUE(clSoundManager::getInstance().getSEManager().loadCueSheet("common.csb", 0));
        clMenuCore::create();
        ASSERT_GE(clMenuCore::getInstance().getSEHandle(clMenuCore::SE_TIME_ALARM2), 0);
    }
    void TearDown() override
    {
        clMenuCore::destroy();
        clSoundManager::destroy();
        m_cd.reset();
    }
    // Steps the timer a frame at a time; the whole second shown at each
    // alarm heard.
    std::vector<int> Run(clCountDownTimer& t, int frames)
    {
        std::vector<int> alarms;
        for (int i = 0; i < frames; ++i) {
            testsupport::AudioCallLog log;
            t.update();
            clSoundManager::getInstance().getSEManager().update();
            if (log.count("criAuPly_PlayCue") > 0) {
                EXPECT_EQ(log.matching("criAuPly_PlayCue").back().find(", 43)") != std::string::npos, true);
                alarms.push_back(t.time());
            }
        }
        return alarms;
    }

    testsupport::TempDir m_dir;
    std::unique_ptr<testsupport::ScopedChdir> m_cd;
    testsupport::LoopbackAudio m_audio;
};

TEST_F(MenuTimer, ShowsItsTimeForASecondAndAlarmsOnTheLastSix)
{
    clCountDownTimer t(20, 5);
    EXPECT_EQ(t.time(), 20);
    t.update();
    EXPECT_EQ(t.time(), 20) << "stopped";
    t.start();
    // At 60 frames a second the first whole second lasts 60 frames.
    for (int i = 0; i < 59; ++i) {
        t.update();
        ASSERT_EQ(t.time(), 20) << "frame " << i;
    }
    t.update();
    EXPECT_EQ(t.time(), 19);
    const std::vector<int> alarms = Run(t, 60 * 21);
    EXPECT_EQ(alarms, (std::vector<int>{5, 4, 3, 2, 1, 0}));
    EXPECT_TRUE(t.isTimeout());
}

TEST_F(MenuTimer, SilentWithoutAnAlarmAndSetsTimesFromOutsideSafely)
{
    clCountDownTimer quiet(3, -1);
    quiet.start();
    EXPECT_TRUE(Run(quiet, 60 * 5).empty());
    EXPECT_TRUE(quiet.isTimeout());

    clCountDownTimer t(15, 5);
    const struct {
        float in;
        float out;
    } cases[] = {{-3.0f, 0.0f},
                 {7.5f, 7.5f},
                 {std::numeric_limits<float>::quiet_NaN(), 0.0f},
                 {std::numeric_limits<float>::infinity(), 0.0f},
                 {-std::numeric_limits<float>::infinity(), 0.0f}};
    for (const auto& c : cases) {
        t.setFloat(c.in);
        EXPECT_EQ(t.getFloat(), c.out) << c.in;
        EXPECT_EQ(t.isTimeout(), c.out <= 0.0f) << c.in;
    }
    // Cleared and restarted, the first update neither snaps nor alarms.
    t.clear();
    t.setFloat(4.5f);
    t.start();
    EXPECT_TRUE(Run(t, 1).empty());
    EXPECT_EQ(t.time(), 4);
    t.reset(9);
    EXPECT_EQ(t.time(), 9);
}

}  // namespace

namespace {

using MenuSound = MenuTimer;

// The menu flow makes and deletes a core for every menu chain: what one core
// takes it gives back.
TEST_F(MenuSound, CoresMadeAndDeletedLeaveHandlesAndSettingsAsTheyWere)
{
    const int first = clMenuCore::getInstance().getSEHandle(clMenuCore::SE_TIME_ALARM1);
    const int second = clMenuCore::getInstance().getSEHandle(clMenuCore::SE_MOVE_CURSOR);
    for (int i = 0; i < 50; ++i) {
        clMenuCore::destroy();
        EXPECT_TRUE(DrawObjectClipFlagSet(true));
        clMenuCore::create();
        EXPECT_FALSE(DrawObjectClipFlagSet(false));
    }
    EXPECT_EQ(clMenuCore::getInstance().getSEHandle(clMenuCore::SE_TIME_ALARM1), first);
    EXPECT_EQ(clMenuCore::getInstance().getSEHandle(clMenuCore::SE_MOVE_CURSOR), second);
    // The last core still sounds.
    testsupport::AudioCallLog log;
    clMenuCore::getInstance().playSE(clMenuCore::SE_TIME_ALARM1);
    clSoundManager::getInstance().getSEManager().update();
    EXPECT_EQ(log.count("criAuPly_PlayCue"), 1);
}

}  // namespace
