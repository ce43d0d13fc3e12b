/*
 * Checks the ghost guide's timing. Without start() it stays in sub mode -1 through 500 updates.
 * After start() it spends 19 frames in sub mode 0, 301 in sub mode 1 and 19 in sub mode 2, then
 * returns to -1.
 */
#include <gtest/gtest.h>

#include "kelmor/console/race_console_ghost_guide.h"
#include "result_fixture.h"

namespace {
class ResultGhostGuide : public resulttest::ResultTest {};
}  // namespace

TEST_F(ResultGhostGuide, ComesInStaysAndLeaves)
{
    clRaceConsoleGhostGuide g(nullptr);
    for (int f = 0; f < 500; ++f) {
        g.update();
    }
    EXPECT_EQ(g._nSubMode, -1) << "nothing without start";
    g.start();
    int frames[3] = {0, 0, 0};
    for (int f = 0; f < 1000 && g._nSubMode != -1; ++f) {
        ++frames[g._nSubMode];
        g.update();
    }
    EXPECT_EQ(frames[0], 19);
    EXPECT_EQ(frames[1], 301);
    EXPECT_EQ(frames[2], 19);
    EXPECT_EQ(g._nSubMode, -1);
}
