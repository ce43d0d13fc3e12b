/*
 * Tests nsRaceGrade. Goal times are graded against each stage's own bounds, and without a goal the
 * place decides the grade. Non-finite times and unknown stages fall to grade 7. Comment images are
 * drawn from each grade's fixed set.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <set>

#include "kelmor/records/race_grade.h"

using namespace nsKelmorGameDef;

TEST(ResultGrade, GoalTimesAgainstEachStagesBounds)
{
    struct Case {
        emStageId stage;
        float time;
        int grade;
    };
    // Bounds differ per stage. At Grand Canyon, 136.999 gives grade 0, 137.0 gives 1 and 180.0
    // gives 7. Jungle Mountain's first step is at 146.0, and a time of 0 grades 0.
    const Case cases[] = {
        {STAGE_ID_GRAND_CANYON, 136.999f, 0}, {STAGE_ID_GRAND_CANYON, 137.0f, 1},
        {STAGE_ID_GRAND_CANYON, 149.999f, 3}, {STAGE_ID_GRAND_CANYON, 179.999f, 6},
        {STAGE_ID_GRAND_CANYON, 180.0f, 7},   {STAGE_ID_GRAND_CANYON, 0.0f, 0},
        {STAGE_ID_JUNGLE_MOUNTAIN, 145.999f, 0}, {STAGE_ID_JUNGLE_MOUNTAIN, 146.0f, 1},
        {STAGE_ID_JUNGLE_MOUNTAIN, 190.0f, 7}, {STAGE_ID_ICE_SNOW, 159.999f, 3},
        {STAGE_ID_ICE_SNOW, 160.0f, 4},       {STAGE_ID_FACTORY, 182.999f, 0},
        {STAGE_ID_FACTORY, 209.999f, 6},      {STAGE_ID_FACTORY, 210.0f, 7},
    };
    for (const Case& c : cases) {
        int grade = -1, comment = -1;
        nsRaceGrade::getPlayerGrade(c.stage, c.time, true, 1, grade, comment);
        EXPECT_EQ(grade, c.grade) << c.stage << " " << c.time;
        // With a goal, each case expects the comment to equal the grade.
        EXPECT_EQ(comment, c.grade) << c.stage << " " << c.time;
    }
}

TEST(ResultGrade, WithoutGoalThePlaceGradesAndTheCommentIsE)
{
    // Each pair is rank then grade: ranks 1 and 7 give 5, 8 and 15 give 6, 16 and 24 give 7. The
    // comment is 7 in every case.
    const int ranks[][2] = {{1, 5}, {7, 5}, {8, 6}, {15, 6}, {16, 7}, {24, 7}};
    for (const auto& r : ranks) {
        int grade = -1, comment = -1;
        nsRaceGrade::getPlayerGrade(STAGE_ID_ICE_SNOW, 100.0f, false, r[0], grade, comment);
        EXPECT_EQ(grade, r[1]) << "rank " << r[0];
        EXPECT_EQ(comment, 7) << "rank " << r[0];
    }
}

TEST(ResultGrade, BadInputGradesE)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        emStageId stage;
        float time;
    };
    const Case cases[] = {{STAGE_ID_GRAND_CANYON, nan}, {STAGE_ID_GRAND_CANYON, inf},
                          {STAGE_ID_GRAND_CANYON, -inf}, {emStageId(4), 100.0f}, {STAGE_ID_NO, 100.0f}};
    for (const Case& c : cases) {
        int grade = -1, comment = -1;
        testing::internal::CaptureStderr();
        nsRaceGrade::getPlayerGrade(c.stage, c.time, true, 1, grade, comment);
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(grade, 7) << c.stage << " " << c.time;
        EXPECT_EQ(comment, 7);
        // Every case grades 7. Stages 0 to 3 do so silently, while stage 4 and STAGE_ID_NO must
        // write something to stderr.
        EXPECT_EQ(said.empty(), c.stage >= 0 && c.stage <= 3) << said;
    }
}

TEST(ResultGrade, CommentsComeFromTheGradesSet)
{
    // A fixed seed makes the 200 draws repeatable. All three images in grade 3's set are expected
    // to appear, and grades 0 and 1 each give a single image.
    std::srand(7);
    std::set<int> seen;
    for (int i = 0; i < 200; ++i) {
        seen.insert(nsRaceGrade::getCommentImage(3));
    }
    EXPECT_EQ(seen, (std::set<int>{2183, 1002, 2670}));
    EXPECT_EQ(nsRaceGrade::getCommentImage(0), 2182);
    EXPECT_EQ(nsRaceGrade::getCommentImage(1), 1706);
}
