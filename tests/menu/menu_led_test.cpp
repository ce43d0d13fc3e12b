// The menu lamps at the simulated I/O board.
#include <gtest/gtest.h>

#include <vector>

#include "jvs/jvs_rig.h"
#include "kelmor/menu/menu_led.h"
#include "service/application.h"

namespace {

class MenuLed : public JvsRig {
protected:
    void TearDown() override
    {
        clMenuLED::destroy();
        l_error_in = false;
        JvsRig::TearDown();
    }
    clMenuLED& Led() { return clMenuLED::getInstance(); }
    // The lamp's output at the board after each of n frames.
    std::vector<bool> Frames(int n, unsigned bit)
    {
        std::vector<bool> lit;
        for (int i = 0; i < n; ++i) {
            Led().exec();
            Frame();
            lit.push_back((Board().output(0) & bit) != 0);
        }
        return lit;
    }
    // Lengths of the runs of equal values, the first (begun before the
    // recording) left out.
    static std::vector<int> Runs(const std::vector<bool>& v)
    {
        std::vector<int> runs;
        int n = 1;
        for (size_t i = 1; i < v.size(); ++i) {
            if (v[i] == v[i - 1]) {
                ++n;
            } else {
                runs.push_back(n);
                n = 1;
            }
        }
        runs.erase(runs.begin());
        return runs;
    }
};

TEST_F(MenuLed, BlinksAtTheBoardFifteenOrFiveFramesEach)
{
    ASSERT_TRUE(Start(1));
    Settle();
    clMenuLED::create();
    const struct {
        clMenuLED::emLampId id;
        unsigned bit;
        clMenuLED::emLampState state;
        int run;
    } cases[] = {{clMenuLED::LAMP_ID_START, 0x80, clMenuLED::LAMP_STATE_BLINK_LOW, 15},
                 {clMenuLED::LAMP_ID_DRIVER_RIGHT, 0x04, clMenuLED::LAMP_STATE_BLINK_HIGH, 5}};
    for (const auto& c : cases) {
        Led().setLampState(c.id, c.state, false);
        const std::vector<int> runs = Runs(Frames(100, c.bit));
        ASSERT_GE(runs.size(), 4u) << c.bit;
        for (size_t i = 0; i + 1 < runs.size(); ++i) {
            EXPECT_EQ(runs[i], c.run) << c.bit << " run " << i;
        }
        Led().setLampState(c.id, clMenuLED::LAMP_STATE_OFF, false);
        Frames(4, c.bit);
        EXPECT_EQ(Board().output(0) & c.bit, 0u);
    }
}

TEST_F(MenuLed, SettingTheSameStateKeepsThePhaseUnlessReset)
{
    ASSERT_TRUE(Start(1));
    clMenuLED::create();
    for (bool reset : {false, true}) {
        Led().setLampState(clMenuLED::LAMP_ID_VIEW, clMenuLED::LAMP_STATE_OFF, false);
        Led().exec();
        Led().setLampState(clMenuLED::LAMP_ID_VIEW, clMenuLED::LAMP_STATE_BLINK_LOW, false);
        for (int i = 0; i < 10; ++i) {
            Led().exec();
        }
        Led().setLampState(clMenuLED::LAMP_ID_VIEW, clMenuLED::LAMP_STATE_BLINK_LOW, reset);
        // Without the reset the lamp goes dark on the 15th step from the start,
        // with it on the 15th step from the reset.
        const int dark_at = reset ? 15 : 5;
        for (int i = 1; i <= 15; ++i) {
            Led().exec();
            EXPECT_EQ(clJVS::getGOut(0x08) != 0, i < dark_at) << "reset " << reset << " step " << i;
        }
    }
}

TEST_F(MenuLed, LeavesUncontrolledLampsAndOtherBitsAlone)
{
    ASSERT_TRUE(Start(1));
    clJVS::setGOut(0x08 | 0x40);  // the view lamp from elsewhere, and the seat's bit
    clMenuLED::create();
    Led().setLampState(clMenuLED::LAMP_ID_START, clMenuLED::LAMP_STATE_ON, false);
    Led().setLampState(clMenuLED::LAMP_ID_BOOST, clMenuLED::LAMP_STATE_ON, false);
    Led().exec();
    EXPECT_EQ(clJVS::getGOut(0xFF), 0x80 | 0x10 | 0x08 | 0x40);
    // Handed back: the bit stays as last written.
    Led().setLampState(clMenuLED::LAMP_ID_BOOST, clMenuLED::LAMP_STATE_UNCONTROLLED, false);
    clJVS::clearGOut(0x08);
    Led().exec();
    EXPECT_EQ(clJVS::getGOut(0xFF), 0x80 | 0x10 | 0x40);
    // Refused: no such lamp or state.
    Led().setLampState(static_cast<clMenuLED::emLampId>(5), clMenuLED::LAMP_STATE_OFF, false);
    Led().setLampState(static_cast<clMenuLED::emLampId>(-1), clMenuLED::LAMP_STATE_OFF, false);
    Led().setLampState(clMenuLED::LAMP_ID_VIEW, static_cast<clMenuLED::emLampState>(7), false);
    EXPECT_EQ(Led().getLampState(clMenuLED::LAMP_ID_VIEW), clMenuLED::LAMP_STATE_UNCONTROLLED);
    Led().exec();
    // Leaving the menus darkens only the lamps the menus control.
    clMenuLED::destroy();
    EXPECT_EQ(clJVS::getGOut(0xFF), 0x10 | 0x40);
    Settle();
    EXPECT_EQ(Board().output(0), 0x10 | 0x40);
}

TEST_F(MenuLed, WritesNothingWithoutABoardOrInTheErrorMode)
{
    for (int boards : {0, 1}) {
        ASSERT_EQ(Start(boards), true) << boards;
        l_error_in = boards == 1;
        clMenuLED::create();
        Led().setLampState(clMenuLED::LAMP_ID_START, clMenuLED::LAMP_STATE_BLINK_HIGH, false);
        for (int i = 0; i < 7; ++i) {
            Led().exec();
        }
        EXPECT_EQ(clJVS::getGOut(0xFF), 0) << boards;
        // The blink still ran: lit for 5, dark from the 5th step on.
        clMenuLED::destroy();
        l_error_in = false;
        clInputDoubleCore::destroy();
        clInputDevice::destroy();
        clJVS::destroy();
    }
}

}  // namespace
