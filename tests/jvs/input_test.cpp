// Input devices and menu input, driven from the simulated board frame by frame.
#include <gtest/gtest.h>

#include <vector>

#include "jvs_rig.h"
#include "kelmor/race/game_io.h"
#include "kernel/input_jvs.h"
#include "kernel/tallowmir/smputil.h"
#include "service/menu_input.h"

namespace {

// Raw steering for a normalised value with the initial calibration.
Uint16 steer(float v) { return static_cast<Uint16>(0x8000 + static_cast<int>(v * 0x5000)); }
// Raw pedal for a normalised value with the initial calibration.
Uint16 pedal(float v) { return static_cast<Uint16>(2048 + static_cast<int>(v * 57344)); }

class JvsInput : public JvsRig {
protected:
    void SetUp() override
    {
        JvsRig::SetUp();
        ASSERT_TRUE(Start(1));
        // Boost is active low on player 2's 0x10 bit, so setting the bit keeps boost released for
        // every test that starts from this state.
        Board().setSwitch(1, 0, 0x10);  // boost released
        Settle();
    }
    void TearDown() override
    {
        // The centre and width that CalibrationChecks changes are restored, so the next test reads
        // the initial calibration again.
        clInputJVS::setDefaultCenter(0, 0x8000, 0x5000);
        JvsRig::TearDown();
    }
    clInputInterface& Dev(int i = 0) { return *clInputDevice::get(static_cast<unsigned>(i)); }
};

}  // namespace

TEST_F(JvsInput, SwitchBitsFromEverySource)
{
    struct Case {
        const char* what;
        Uint8 system, p1, p2, push;
        tdSwitch held;
    };
    const Case cases[] = {
        {"nothing", 0, 0, 0x10, 0, 0},
        {"start", 0, 0x80, 0x10, 0, SW_START},
        {"view", 0, 0x10, 0x10, 0, SW_VIEW},
        {"boost is active low", 0, 0, 0x00, 0, SW_BOOST},
        {"service player 1", 0, 0x40, 0x10, 0, SW_SERVICE},
        {"service player 2", 0, 0, 0x50, 0, SW_SERVICE},
        {"service push switch", 0, 0, 0x10, 0x02, SW_SERVICE},
        {"test push switch", 0, 0, 0x10, 0x01, SW_TEST},
        {"motion stop", 0, 0x02, 0x10, 0, SW_MOTION_STOP},
        {"all", 0, 0xD2, 0x40, 0x03, SW_START | SW_VIEW | SW_BOOST | SW_SERVICE | SW_TEST | SW_MOTION_STOP},
    };
    // Each case sets every source at once, and both devices report the same held bits. In "all",
    // player 2's 0x40 with 0x10 clear gives both service and boost.
    for (const Case& c : cases) {
        Board().setSystem(c.system);
        Board().setSwitch(0, 0, c.p1);
        Board().setSwitch(1, 0, c.p2);
        portioStandinSetSwitches(c.push);
        Settle();
        EXPECT_EQ(Dev(0).getOnSW(~0u), c.held) << c.what;
        EXPECT_EQ(Dev(1).getOnSW(~0u), c.held) << c.what;
    }
}

TEST_F(JvsInput, TestSwitchOfTheBoardIsAnEdge)
{
    // The board's test switch, held, gives SW_TEST for a single frame only.
    Board().setSystem(0x80);
    Frame();
    Frame();
    EXPECT_TRUE(Dev().chkOnSW(SW_TEST));
    Frame();
    EXPECT_FALSE(Dev().chkOnSW(SW_TEST));
}

TEST_F(JvsInput, WheelAndPedalsAreNormalised)
{
    struct Case {
        Uint16 wheel, accel, brake;
        float ax, r, l;
        tdSwitch bits;
    };
    // Wheel: (raw − 0x8000) / 0x5000, clamped. 0xA800 gives 0.5, 0x0000 gives −1.6, clamped to −1,
    // and 45056 gives exactly 0.6, which sets no turn bit. Accelerator: (raw − 2048) / 57344, so
    // 30720 gives 0.5. The raw value is the high byte.
    const Case cases[] = {
        {0x8000, 2048, 0, 0.0f, 0.0f, 0.0f, 0},
        {0xD000, 0xFF00, 0xFF00, 1.0f, 1.0f, 1.0f, SW_RIGHT | SW_ACCEL | SW_BRAKE},
        {0x0000, 30720, 0, -1.0f, 0.5f, 0.0f, SW_LEFT},
        {0xA800, 0, 0, 0.5f, 0.0f, 0.0f, 0},
        {45056, 0, 0, 0.6f, 0.0f, 0.0f, 0},  // exactly 0.6 is no turn
    };
    for (const Case& c : cases) {
        Board().setAnalog(0, c.wheel);
        Board().setAnalog(1, c.accel);
        Board().setAnalog(2, c.brake);
        Settle();
        EXPECT_FLOAT_EQ(Dev().getAnalogAX(), c.ax) << c.wheel;
        EXPECT_FLOAT_EQ(Dev().getAnalogR(), c.r) << c.accel;
        EXPECT_FLOAT_EQ(Dev().getAnalogL(), c.l) << c.brake;
        EXPECT_EQ(Dev().getRealAX(), c.wheel >> 8);
        EXPECT_EQ(Dev().getOnSW(SW_LEFT | SW_RIGHT | SW_ACCEL | SW_BRAKE), c.bits) << c.wheel;
    }
    // The second handle reads channels 4, 5 and 6.
    Board().setAnalog(4, 0xD000);
    Board().setAnalog(5, 30720);
    Settle();
    // The second handle's accelerator is read only by device 1, so device 0's stays 0.
    EXPECT_FLOAT_EQ(Dev(1).getAnalogAX(), 1.0f);
    EXPECT_FLOAT_EQ(Dev(1).getAnalogR(), 0.5f);
    EXPECT_FLOAT_EQ(Dev(0).getAnalogR(), 0.0f);
}

TEST_F(JvsInput, AutoRepeatAfterTenFrames)
{
    Board().setSwitch(0, 0, 0x80);
    Tick();  // the press goes out with the next request
    std::vector<int> sw, rep;
    // The press shows in chkSW only on frame 1. The repeat fires on frame 1, then on every frame
    // from the eleventh.
    for (int f = 1; f <= 13; ++f) {
        Frame();
        if (Dev().chkSW(SW_START)) sw.push_back(f);
        if (Dev().chkRepSW(SW_START)) rep.push_back(f);
    }
    EXPECT_EQ(sw, (std::vector<int>{1}));
    EXPECT_EQ(rep, (std::vector<int>{1, 11, 12, 13}));

    // A second button restarts the delay for both.
    Board().setSwitch(0, 0, 0x90);
    Tick();
    rep.clear();
    for (int f = 1; f <= 11; ++f) {
        Frame();
        if (Dev().chkRepSW(SW_START)) rep.push_back(f);
    }
    // Adding view resets the delay, so start repeats only from frame 11 again.
    EXPECT_EQ(rep, (std::vector<int>{11}));
}

TEST_F(JvsInput, MirrorFlipNegatesOnlyTheGameSteering)
{
    Board().setAnalog(0, 0xA800);
    Settle();
    EXPECT_FLOAT_EQ(Dev().getGameAnalogAX(), 0.5f);
    clGameIo::create();
    clGameIo& g = clGameIo::getInstance();
    g.m_mirror_mode = true;
    // Steering is negated only when both the mirror mode and its start flip are set, and
    // getAnalogAX is never negated.
    EXPECT_FLOAT_EQ(Dev().getGameAnalogAX(), 0.5f);
    g.m_mirror_mode_start_flip = true;
    EXPECT_FLOAT_EQ(Dev().getGameAnalogAX(), -0.5f);
    EXPECT_FLOAT_EQ(Dev().getAnalogAX(), 0.5f);
    clGameIo::destroy();
}

TEST_F(JvsInput, CalibrationChecks)
{
    const clInputJVS::stVolumeSetting before = clInputJVS::getDefault(0);
    const bool error = clInputJVS::isError();
    // A minimum above the maximum is refused, leaving the values and the error flag as they were.
    // 100 to 60000 is stored but sets the error flag.
    clInputJVS::setDefaultAccel(0, 300, 200);
    EXPECT_EQ(clInputJVS::getDefault(0).m_accel[0], before.m_accel[0]);
    EXPECT_EQ(clInputJVS::getDefault(0).m_accel[1], before.m_accel[1]);
    EXPECT_EQ(clInputJVS::isError(), error);
    clInputJVS::setDefaultAccel(0, 100, 60000);
    EXPECT_EQ(clInputJVS::getDefault(0).m_accel[0], 100);
    EXPECT_TRUE(clInputJVS::isError());

    // A moved centre moves the straight-ahead reading.
    clInputJVS::setDefaultCenter(0, 0x7000, 0x2000);
    Board().setAnalog(0, 0x7000);
    Settle();
    EXPECT_FLOAT_EQ(Dev().getAnalogAX(), 0.0f);
    // A zero width reads full lock, never NaN.
    clInputJVS::setDefaultCenter(0, 0x7000, 0);
    Frame();
    EXPECT_FLOAT_EQ(Dev().getAnalogAX(), 0.0f);
    Board().setAnalog(0, 0x7001);
    Settle();
    EXPECT_FLOAT_EQ(Dev().getAnalogAX(), 1.0f);
}

TEST_F(JvsInput, KeyboardPadDrivesTheBoard)
{
    m_bus->setPadFeed(true);
    smpPadInit();
    // Space is start, the right arrow is full right and the up arrow is the accelerator. After
    // they are released, 'x' holds only boost, and F2 adds one coin.
    keyboard(' ', 0, 0);
    special(102, 0, 0);  // right arrow
    special(101, 0, 0);  // up arrow
    smpPadCheck();
    Settle();
    EXPECT_TRUE(Dev().chkOnSW(SW_START | SW_RIGHT | SW_ACCEL));
    EXPECT_FLOAT_EQ(Dev().getAnalogAX(), 1.0f);
    keyboardup(' ', 0, 0);
    specialup(102, 0, 0);
    specialup(101, 0, 0);
    keyboard('x', 0, 0);
    special(2, 0, 0);  // F2: a coin
    smpPadCheck();
    Settle();
    EXPECT_EQ(Dev().getOnSW(~0u), SW_BOOST);
    EXPECT_EQ(Board().coinCounter(1), 1);
    keyboardup('x', 0, 0);
    specialup(2, 0, 0);
    smpPadCheck();
}

using JvsMenu = JvsInput;

TEST_F(JvsMenu, CursorRepeatDependsOnTheWheel)
{
    struct Case {
        float wheel;
        std::vector<int> frames;  // signed by direction
    };
    // At 0.49 the cursor moves on frame 2, again only on frame 74, then every 12 frames. At −0.75
    // it moves left on frame 1 and then every 9 frames.
    const Case cases[] = {
        {0.49f, {2, 74, 86, 98}},
        {-0.75f, {-1, -10, -19, -28, -37, -46, -55, -64, -73, -82, -91, -100}},
    };
    clMenuInput& m = *clInputDoubleCore::get(0);
    // Frames in which the cursor moved, signed by direction.
    auto moves = [&](int n) {
        std::vector<int> out;
        for (int f = 1; f <= n; ++f) {
            Frame();
            if (m.getMoveCursor() != 0) out.push_back(f * m.getMoveCursor());
        }
        return out;
    };
    for (const Case& c : cases) {
        m.setEnable(true);
        Board().setAnalog(0, steer(c.wheel));
        Tick();
        EXPECT_EQ(moves(100), c.frames) << c.wheel;
        Board().setAnalog(0, 0x8000);
        Settle();
    }
}

TEST_F(JvsMenu, BothDevicesAndPedalSources)
{
    clMenuInput& m = *clInputDoubleCore::get(0);
    // With all devices as the source, wheels at +0.5 and −0.5 give a cursor volume of 2.
    m.setMainDevice(clMenuInput::MAIN_DEVICE_ALL);
    m.setEnable(true);
    Board().setAnalog(0, steer(0.5f));
    Board().setAnalog(4, steer(-0.5f));
    Settle();
    EXPECT_EQ(m.getCursolVol(), 2);

    Board().setAnalog(1, pedal(0.8f));
    Board().setAnalog(5, pedal(0.8f));
    Tick();
    Frame();
    // Both accelerators at 0.8 give CHOICE_A with choice id 1. Releasing device 1's accelerator
    // brings the id back to 0.
    EXPECT_EQ(m.getButton(), clMenuInput::CHOICE_A);
    EXPECT_EQ(m.getChoiceId(), 1);
    Board().setAnalog(5, 0);
    Settle();
    EXPECT_EQ(m.getChoiceId(), 0);

    // 0.7 is not yet a choice.
    Board().setAnalog(1, 0);
    Settle();
    // The accelerator threshold lies between 0.69 and 0.71.
    Board().setAnalog(1, pedal(0.69f));
    Tick();
    Frame();
    EXPECT_EQ(m.getButton(), clMenuInput::NOP);
    Board().setAnalog(1, pedal(0.71f));
    Tick();
    Frame();
    EXPECT_EQ(m.getButton(), clMenuInput::CHOICE_A);
}

TEST_F(JvsMenu, HeldButtonsAtEnableAreNoPress)
{
    clMenuInput& m = *clInputDoubleCore::get(0);
    Board().setAnalog(2, pedal(1.0f));
    Board().setSwitch(0, 0, 0x90);  // start and view
    Settle();
    // Brake, start and view held when the menu is enabled give no press. Pressed again after
    // release, they give CANCEL, CHOICE_S and VIEW_CHANGE together.
    m.setEnable(true);
    Frame();
    EXPECT_EQ(m.getButton(), clMenuInput::NOP);
    Board().setAnalog(2, 0);
    Board().setSwitch(0, 0, 0);
    Settle();
    Board().setAnalog(2, pedal(1.0f));
    Board().setSwitch(0, 0, 0x90);
    Tick();
    Frame();
    EXPECT_EQ(m.getButton(), clMenuInput::CANCEL | clMenuInput::CHOICE_S | clMenuInput::VIEW_CHANGE);

    // Disabled, the last results stay; enabling either way clears them.
    m.setEnable(false);
    EXPECT_EQ(m.getButton(), clMenuInput::NOP);
    Board().setAnalog(0, steer(-1.0f));
    Settle();
    EXPECT_EQ(m.getMoveCursor(), 0);
    // Only cores 0 and 1 exist, so index 2 and an out-of-range index return null.
    EXPECT_EQ(clInputDoubleCore::get(2), nullptr);
    EXPECT_EQ(clInputDoubleCore::get(~0u), nullptr);
}

// The keyboard's keys reach the menu through the board, whose service ticks
// fall between the frames as the machine allows. A tap between two frames,
// and a key held for one frame, are one press whatever the ticks do.
TEST_F(JvsMenu, AKeyTappedBetweenTwoFramesIsOnePressWhateverTheTicksBetweenFrames)
{
    clMenuInput& m = *clInputDoubleCore::get(0);
    m_bus->setPadFeed(true);
    smpPadInit();
    // One frame of the frame loop after hticks service ticks: the keys read
    // at the buffer swap, then the board's last answer, then the menu.
    auto frame = [&](int hticks) {
        for (int t = 0; t < hticks; ++t) {
            Tick();
        }
        clJVS::idle();
        smpPadCheck();
        clJVS::update();
        clInputDevice::getInstance().exec();
        clInputDoubleCore::getInstance().update();
    };
    struct Key {
        const char* name;
        void (*down)();
        void (*up)();
        int button;  // the menu's button, or 0 for the cursor
    };
    const Key keys[] = {
        {"up", [] { special(101, 0, 0); }, [] { specialup(101, 0, 0); }, clMenuInput::CHOICE_A},
        {"space", [] { keyboard(' ', 0, 0); }, [] { keyboardup(' ', 0, 0); }, clMenuInput::CHOICE_S},
        {"right", [] { special(102, 0, 0); }, [] { specialup(102, 0, 0); }, 0},
    };
    // Ticks before each frame: 60 frames a second with a late tick, a frame
    // without a tick, 15 frames a second, a starved service thread.
    const std::vector<std::vector<int>> schedules = {
        {1, 1, 2, 1, 1, 1}, {1, 1, 1, 2, 1, 1}, {1, 0, 2, 1, 0, 1}, {4, 4, 4, 4, 4, 4}, {1, 0, 0, 0, 3, 1},
    };
    for (const Key& k : keys) {
        for (bool tap : {true, false}) {
            for (const std::vector<int>& ticks : schedules) {
                const std::string what = std::string(k.name) + (tap ? " tapped" : " held a frame") + ", ticks " +
                                         ::testing::PrintToString(ticks);
                // Two frames with no key run before the press and two after it. The press must
                // count exactly once, and nothing may still be held at the end.
                m.setEnable(true);
                frame(1);
                frame(1);
                int presses = 0;
                for (size_t f = 0; f < ticks.size(); ++f) {
                    if (f == 1) {
                        k.down();
                        if (tap) {
                            k.up();
                        }
                    } else if (f == 2 && !tap) {
                        k.up();
                    }
                    frame(ticks[f]);
                    // For a button, the count is frames whose result contains it. For the cursor,
                    // it is frames with a move of +1.
                    presses += k.button != 0 ? (m.getButton() & k.button) != 0 : m.getMoveCursor() == 1;
                }
                EXPECT_EQ(presses, 1) << what;
                frame(2);
                frame(2);
                EXPECT_EQ(Dev().getOnSW(~0u), 0u) << what;
            }
        }
    }
}
