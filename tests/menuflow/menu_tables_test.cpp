// The select screens' fixed rules that need no frame: the wheel's torque by
// the chosen truck and the lap card by the stage.
#include <gtest/gtest.h>

#include "kelmor/menu/car_select2.h"
#include "kelmor/menu/stage_select.h"
#include "kelmor/race/game_io.h"

TEST(MenuSelect, TorqueRatioByCarAndLapCardByStage)
{
    struct CarCase {
        int car;
        float ratio;
    };
    const CarCase cars[] = {{0, 1.0f}, {1, 1.0f}, {2, 0.9f}, {3, 0.9f}, {4, 0.8f}, {5, 0.8f}, {6, 1.0f}, {-1, 1.0f}};
    for (const CarCase& c : cars) {
        EXPECT_FLOAT_EQ(CarSelectTorqueRatio(c.car), c.ratio) << "car " << c.car;
    }
    // Three laps on the canyon and the jungle, two on ice and the factory.
    const int lap_cards[4] = {2699, 2699, 2698, 2698};
    for (int stage = 0; stage < 4; ++stage) {
        EXPECT_EQ(StageSelectLapImage(clGameIo::getCourseLapMax(stage)), lap_cards[stage]) << "stage " << stage;
    }
    EXPECT_EQ(StageSelectLapImage(1), 2697);
    EXPECT_EQ(StageSelectLapImage(4), 2700);
    EXPECT_EQ(StageSelectLapImage(5), 1) << "no card for five laps";
}
