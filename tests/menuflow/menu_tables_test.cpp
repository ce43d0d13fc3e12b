// The select screens' fixed rules that need no frame: the wheel's torque by
// the chosen truck and the lap card by the stage.
#include <gtest/gtest.h>

#include <vector>

#include "kelmor/menu/car_select2.h"
#include "kelmor/menu/menu_seq.h"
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

// The select screens' camera on its ring: the entry move from position 9,
// then one position at a time towards the cursor the shorter way round, 20
// frames a move. Car select: six positions; stage select: four.
TEST(MenuSelect, RingCameraTakesTheShorterWayOneMoveAtATime)
{
    struct Case {
        int slots;
        int from;
        int cur;
        std::vector<int> path;  // positions the camera arrives at
    };
    const Case cases[] = {
        {6, 0, 4, {5, 4}},     // across 5 <-> 0
        {6, 0, 3, {1, 2, 3}},  // at a distance of 3 straight on
        {6, 5, 0, {0}},
        {6, 2, 2, {}},
        {4, 0, 3, {3}},        // across 3 <-> 0 in one move
        {4, 0, 2, {1, 2}},     // straight through 1
        {4, 3, 0, {0}},
        {4, 1, 3, {2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.slots << " positions, " << c.from << " to " << c.cur);
        int state = 1;
        float count = 0.0f;
        int prev = c.from;
        int next = c.from;
        std::vector<int> arrived;
        int frames = 0;
        for (; frames < 200 && !(prev == c.cur && next == c.cur); ++frames) {
            const int before = prev;
            nsMenuSeq::stepRingCamera(clMenuCore::MOTION_CAR_SELECT, c.slots, c.cur, state, count, prev, next);
            if (prev != before) {
                arrived.push_back(prev);
            }
        }
        EXPECT_EQ(arrived, c.path);
        EXPECT_EQ(frames, 20 * int(c.path.size()));
    }

    // The entry move stands at position 0 after 20 frames.
    int state = 0;
    float count = 0.0f;
    int prev = 0;
    int next = 0;
    int frames = 0;
    while (state == 0 && frames < 100) {
        nsMenuSeq::stepRingCamera(clMenuCore::MOTION_STAGE_SELECT, 4, 0, state, count, prev, next);
        ++frames;
    }
    EXPECT_EQ(frames, 20);
}
