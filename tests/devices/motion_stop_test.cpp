// The motion-stop switch during a race, frame by frame under Xvfb: the
// notices on screen, the seat's statuses and the counts; the recovery notice
// after a race; the race hub's wake-up notice.
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <thread>
#include <cstdlib>
#include <vector>

#include "datawriter/sprite_set.h"
#include "devices/device_rig.h"
#include "kelmor/records/bookkeeping.h"
#include "support/records.h"
#include "kelmor/device/device.h"
#include "kelmor/device/kelmor_device-motion_stop.h"
#include "kelmor/device/kelmor_device-recovery_motion.h"
#include "kelmor/device/kelmor_device-sheetMDX.h"
#include "kelmor/records/game_backup.h"
#include "sim/seat_controller.h"
#include "sprite/image_resource_manager.h"
#include "sprite/mmtexctrl.h"
#include "sprite/sprite_data.h"
#include "support/gl_window.h"
#include "support/test_support.h"

namespace {

testsupport::GlWindow* l_motion_window = nullptr;

class MotionStop : public devicetest::SeatRig {
protected:
    void SetUp() override
    {
        SeatRig::SetUp();
        if (l_motion_window == nullptr) {
            l_motion_window = new testsupport::GlWindow();
        }
        if (!l_motion_window->isOpen()) {
            ASSERT_TRUE(l_motion_window->open(1280, 768)) << "needs an X display (scripts/with-display)";
        }
        // The demo sprite set in the test's folder, which is the working folder.
        std::string error;
        ASSERT_TRUE(testsupport::copyDemoSpriteSet(m_dir.path(), &error)) << error;
        char cwd[PATH_MAX];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        m_old_cwd = cwd;
        ASSERT_EQ(chdir(m_dir.path().c_str()), 0);
        SpriteLanguageUnlatch();
        ASSERT_TRUE(mmCreateTextureControler());
        ASSERT_NE(clImageResourceManager::create(ImageListGet(), ImageListMemberGet()), nullptr);
        testsupport::openPlay(nsKelmorGameDef::GAME_MODE_SINGLE, nsKelmorGameDef::STAGE_ID_GRAND_CANYON);
    }
    void TearDown() override
    {
        clMotionControlAlert::destroy();
        clKelmorDeviceRecoverMotion::destroy();
        clKelmorSheetDevice::destroy();
        clBookkeeping::destroy();
        clImageResourceManager::destroy();
        mmDestoryTextureControler();
        SpriteLanguageUnlatch();
        if (!m_old_cwd.empty()) {
            EXPECT_EQ(chdir(m_old_cwd.c_str()), 0);
        }
        while (glGetError() != GL_NO_ERROR) {
        }
        SeatRig::TearDown();
    }

    // The board, the seat on the service thread, checked and centred.
    void StartSeat()
    {
        SeatRig::StartSeat("SHEET <- true\n");
        Bringup();
    }
    // One frame: a service step, the alert's run, and its drawing.
    void Frame()
    {
        Step();
        if (clMotionControlAlert::isLive()) {
            clMotionControlAlert::getInstance().run();
        }
        glViewport(0, 0, 1280, 768);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (clMotionControlAlert::isLive()) {
            clMotionControlAlert::getInstance().draw();
        }
        if (clKelmorDeviceRecoverMotion::isLive()) {
            clKelmorDeviceRecoverMotion::getInstance().draw();
            clKelmorDeviceRecoverMotion::getInstance().run();
        }
    }
    void Press(bool on) { Board().setSwitchBits(0, 0, 0x02, on ? 0x02 : 0x00); }
    // Presses the switch until the frame loop sees it, then lets go.
    void Click()
    {
        Press(true);
        for (int i = 0; i < 6; ++i) {
            Frame();
        }
        Press(false);
        for (int i = 0; i < 6; ++i) {
            Frame();
        }
    }
    // Whether some pixel of the frame shows the card of an image.
    static bool Shows(int image)
    {
        std::vector<uint8_t> px(1280 * 768 * 4);
        glReadPixels(0, 0, 1280, 768, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        const uint32_t c = demodata::spriteCardColor(image);
        const int want[3] = {int(c >> 16) & 0xFF, int(c >> 8) & 0xFF, int(c) & 0xFF};
        int hits = 0;
        for (size_t i = 0; i < px.size(); i += 4) {
            if (std::abs(px[i] - want[0]) <= 8 && std::abs(px[i + 1] - want[1]) <= 8 &&
                std::abs(px[i + 2] - want[2]) <= 8) {
                ++hits;
            }
        }
        return hits > 100;
    }

    std::string m_old_cwd;
};

}  // namespace

TEST_F(MotionStop, StopAndReleaseFrameByFrame)
{
    StartSeat();
    clMotionControlAlert::create(true, false);
    clMotionControlAlert& alert = clMotionControlAlert::getInstance();
    Seat().setGameStatus(KSGS_PLAY_WAIT, true);
    Seat().raceStart();
    Seat().setGameStatus(KSGS_PLAY, true);
    Seat().setAngle(10.0f, 0.0f, 0.0f);  // nose up: the seat leaves the middle
    for (int i = 0; i < 30; ++i) {
        Frame();
    }
    EXPECT_FALSE(Shows(1541));
    ASSERT_GT(std::fabs(Seat().motorDevice().getPosition()), 0.2f);

    // First press: the stop notice, one stop counted, the seat to the middle.
    // The switch reports a new press in one frame.
    Press(true);
    for (int i = 0; i < 10 && alert.getAlertMode() != MOTION_CONTROL_ALERT_MODE_STOP; ++i) {
        Frame();
    }
    EXPECT_EQ(alert.getAlertMode(), MOTION_CONTROL_ALERT_MODE_STOP);
    EXPECT_EQ(alert.getImage(), 1541);
    EXPECT_TRUE(Shows(1541));
    EXPECT_FALSE(Shows(1528));
    EXPECT_EQ(testsupport::playedStage(nsKelmorGameDef::STAGE_ID_GRAND_CANYON).m_motion_stop_count, 1);
    EXPECT_EQ(Seat().getGameStatus(), KSGS_SAFETY_CHECK_MOTION_STOP);
    // Held on, and pressed again while it drives: nothing more.
    for (int i = 0; i < 5; ++i) {
        Frame();
    }
    Press(false);
    Frame();
    Press(true);
    Frame();
    Press(false);
    EXPECT_EQ(testsupport::playedStage(nsKelmorGameDef::STAGE_ID_GRAND_CANYON).m_motion_stop_count, 1);
    for (int i = 0; i < 600 && Seat().getGameStatus() != KSGS_PLAY; ++i) {
        Frame();
    }
    ASSERT_EQ(Seat().getGameStatus(), KSGS_PLAY) << "back in play, powered down";
    EXPECT_LT(std::fabs(Seat().motorDevice().getPosition()), 0.05f);
    EXPECT_FALSE(clJVS::isSeatLock());
    Frame();
    EXPECT_TRUE(Shows(1541)) << "the stop notice stays";
    EXPECT_EQ(testsupport::playedStage(nsKelmorGameDef::STAGE_ID_GRAND_CANYON).m_motion_resume_count, 0);

    // Second press: the resume notice; power after 40 steps, play after 61.
    Press(true);
    for (int i = 0; i < 10 && alert.getImage() != 1528; ++i) {
        Frame();
    }
    Press(false);
    EXPECT_EQ(alert.getImage(), 1528);
    EXPECT_TRUE(Shows(1528));
    EXPECT_FALSE(Shows(1541));
    EXPECT_EQ(testsupport::playedStage(nsKelmorGameDef::STAGE_ID_GRAND_CANYON).m_motion_resume_count, 1);
    EXPECT_EQ(Seat().getGameStatus(), KSGS_MOTION_STOP_SW_WITH_NEUTRAL_POSITION);
    int steps = 0;
    while (!clJVS::isSeatLock() && steps < 100) {
        Frame();
        ++steps;
    }
    EXPECT_EQ(steps, 40) << "the servo returns after 40 steps";
    while (Seat().getGameStatus() != KSGS_PLAY && steps < 100) {
        Frame();
        ++steps;
    }
    EXPECT_EQ(steps, 61) << "play after 61";
    EXPECT_EQ(alert.getAlertMode(), MOTION_CONTROL_ALERT_MODE_NOTHING);
    Frame();
    EXPECT_FALSE(Shows(1528)) << "the notice is gone";
    EXPECT_FALSE(Shows(1541));
    EXPECT_TRUE(Seat().isActive());

    // Disabled at the race's end: presses are ignored and nothing is drawn.
    alert.disable();
    Click();
    EXPECT_EQ(testsupport::playedStage(nsKelmorGameDef::STAGE_ID_GRAND_CANYON).m_motion_stop_count, 1);
    EXPECT_EQ(alert.getAlertMode(), MOTION_CONTROL_ALERT_MODE_NOTHING);
    EXPECT_TRUE(clMotionControlAlert::create(false, false));
    EXPECT_FALSE(alert.isAction());
    EXPECT_FALSE(clMotionControlAlert::checkAlert());
}

TEST_F(MotionStop, RecoveryNoticeShowsFromTheSecondPassAfterTheRace)
{
    StartSeat();
    clMotionControlAlert::create(true, false);
    clKelmorDeviceRecoverMotion::create();
    Seat().setGameStatus(KSGS_PLAY_WAIT, true);
    Seat().setGameStatus(KSGS_PLAY, true);
    Frame();
    Seat().setGameStatus(KSGS_PLAY_END, true);
    EXPECT_TRUE(clKelmorDeviceRecoverMotion::getInstance().getFlag());
    clKelmorDeviceRecoverMotion::getInstance().setFlag(true);  // a second raise changes nothing
    Frame();
    EXPECT_FALSE(Shows(2345)) << "not in the first pass";
    Frame();
    EXPECT_TRUE(Shows(2345));
    EXPECT_FALSE(Shows(2348));
    // The seat lowers the flag in its 91st end step.
    for (int i = 0; i < 95; ++i) {
        Frame();
    }
    EXPECT_FALSE(clKelmorDeviceRecoverMotion::getInstance().getFlag());
    Frame();
    EXPECT_FALSE(Shows(2345));
}

TEST_F(MotionStop, HubWakeNoticeRunsNinetyFramesUnlessAStopIsInForce)
{
    StartSeat();
    clMotionControlAlert::create(true, false);
    {
        clDevice hub(&Seat(), 0, true, m_clock);
        EXPECT_EQ(hub.getSheetWakeWait(), 90);
        for (int i = 0; i < 89; ++i) {
            hub.update();
        }
        EXPECT_EQ(hub.getSheetWakeWait(), 1);
        hub.update();
        hub.update();
        EXPECT_EQ(hub.getSheetWakeWait(), 0);
        Seat().setGameStatus(KSGS_PLAY, true);
    }
    EXPECT_EQ(Seat().getGameStatus(), KSGS_PLAY_END) << "the hub ends the seat's race when it goes";

    Seat().setGameStatus(KSGS_PLAY_WAIT, true);
    Seat().raceStart();
    Seat().setGameStatus(KSGS_PLAY, true);
    clDevice hub(&Seat(), 0, true, m_clock);
    hub.update();
    Press(true);
    ASSERT_TRUE(StepUntil([&] { return Seat().getReceiveData().m_motion_stop; }, 10));
    clMotionControlAlert::getInstance().run();
    Press(false);
    hub.update();
    EXPECT_EQ(hub.getSheetWakeWait(), -1) << "a motion stop ends the wake-up notice";
}

TEST_F(MotionStop, AlertGoesWhileTheServiceStepReachesIt)
{
    StartSeat();
    clMotionControlAlert::create(true, false);
    clKelmorDeviceRecoverMotion::create();
    Seat().setGameStatus(KSGS_PLAY_WAIT, true);
    Seat().setGameStatus(KSGS_PLAY, true);
    Seat().setGameStatus(KSGS_PLAY_END, true);
    ASSERT_TRUE(clKelmorDeviceRecoverMotion::getInstance().getFlag());
    // From now on the service ticks freely: past its 90th end step, every step
    // resets the alert through the singleton while this thread deletes it.
    m_step->release();
    for (int i = 0; i < 200000 && clKelmorDeviceRecoverMotion::getInstance().getFlag(); ++i) {
        std::this_thread::yield();
    }
    ASSERT_FALSE(clKelmorDeviceRecoverMotion::getInstance().getFlag());
    clMotionControlAlert::destroy();
    EXPECT_FALSE(clMotionControlAlert::isLive());
}
