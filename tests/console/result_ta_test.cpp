/*
 * Runs the time-attack result screen through its status steps and checks when lap rows appear,
 * what the lap and place slots show, the ranking sound and the end frames of the panel.
 * SetTAGoalData is given before any update. GetRaceStatus is the step number, and the wait counter
 * and the shown-row count are read straight from the pimpl. SetCloseTAGoal stands for a press and
 * is followed by update.
 */
#include <gtest/gtest.h>

#include <vector>

#include "kelmor/console/race_result_common.h"
#include "kelmor/console/ta_race_result.h"
#include "kelmor/console/ta_race_result_pimpl.h"
#include "result_fixture.h"

using namespace nsKelmorGameDef;
using namespace nsRaceResult;

namespace {

class ResultTimeAttack : public resulttest::ResultTest {
protected:
    // Every test starts a time-attack race before building the screen; the place test calls race
    // again after switching language.
    void SetUp() override
    {
        ResultTest::SetUp();
        race(GAME_MODE_TIMEATTACK);
    }
    void runTo(clTARaceResult& s, int work_id)
    {
        // Updates and draws until the status reaches work_id, at most 3000 frames. It then
        // requires an exact match, so a step that jumped past work_id fails.
        for (int f = 0; f < 3000 && s.GetRaceStatus() < work_id; ++f) {
            s.update();
            s.draw();
        }
        ASSERT_EQ(s.GetRaceStatus(), work_id);
    }
};

}  // namespace

TEST_F(ResultTimeAttack, LapRowsComeOneByOne)
{
    struct Case {
        int laps;
        std::vector<int> rows;  // step counter of each row
        int end;
    };
    // The first row appears at wait count 37 and each further row 25 later. The step ends 29 after
    // the last row, or at 37 with no rows: 87 + 29 = 116 for three laps.
    const Case cases[] = {{0, {}, 37}, {3, {37, 62, 87}, 116}, {1, {37}, 66}};
    // Only three times are set; the other six are zero.
    const float times[9] = {41.5f, 42.25f, 43.0f};
    for (const Case& c : cases) {
        clTARaceResult s(nullptr, STAGE_ID_GRAND_CANYON);
        s.SetTAGoalData(STAGE_ID_GRAND_CANYON, c.laps, c.laps, 0, 126.75f, times, 0, -1, 100, nullptr);
        runTo(s, 2);
        const clTARaceResult::stPimpl& p = *s.m_pPimpl;
        std::vector<int> rows;
        int end = -1;
        for (int f = 0; f < 300 && end < 0; ++f) {
            // The wait count is taken before the update, so each row is logged at the count it
            // appeared on.
            const int w = p._nWaitCount, shown = p._nDispLapnum;
            s.update();
            if (p._nDispLapnum > shown) {
                rows.push_back(w);
            }
            if (s.GetRaceStatus() == 3) {
                end = w;
            }
        }
        EXPECT_EQ(rows, c.rows) << c.laps << " laps";
        EXPECT_EQ(end, c.end) << c.laps << " laps";
    }
}

TEST_F(ResultTimeAttack, LapRowsShowNumberAndTime)
{
    clTARaceResult s(nullptr, STAGE_ID_GRAND_CANYON);
    float times[9] = {41.5f, 42.25f, 43.0f, 44.0f, 45.0f, 46.0f, 47.0f, 48.0f, 49.0f};
    // Twelve laps are cut to nine rows.
    s.SetTAGoalData(STAGE_ID_GRAND_CANYON, 12, 12, 0, 500.0f, times, 0, -1, 0, nullptr);
    const clTARaceResult::stPimpl& p = *s.m_pPimpl;
    EXPECT_EQ(p.lap_num, 9) << "nine rows at the most";
    runTo(s, 2);
    // A press at status 2 shows all nine rows in one update.
    s.SetCloseTAGoal();
    s.update();
    ASSERT_EQ(p._nDispLapnum, 9);
    const int lap_time_digits[10] = {2726, 95, 723, 1924, 2555, 877, 281, 2705, 981, 1751};
    // Row 1: lap 2 in 0:42.250.
    const clConsoleAnimObj& row = *p.m_lap_timelist_obj[1];
    EXPECT_EQ(shown(row, 1668), region(1668));
    // -1 stands for a blank slot; the other entries are indexes into lap_time_digits.
    const int want[7] = {-1, 0, 4, 2, 2, 5, 0};
    const int slots[7] = {2726, 95, 723, 1924, 2555, 877, 281};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(shown(row, slots[i]), region(want[i] < 0 ? IMAGE_BLANK : lap_time_digits[want[i]])) << i;
    }
    float x = 0, y = 0;
    row.anime().getPosition(&x, &y);
    EXPECT_FLOAT_EQ(y, 50.0f);
    EXPECT_EQ(shown(*p.m_lap_timelist_obj[4], 1668), region(IMAGE_BLANK)) << "no picture for lap 5";
    EXPECT_EQ(shown(*p.m_lap_timelist_obj[3], 1668), region(645));

    clTARaceResult none(nullptr, STAGE_ID_GRAND_CANYON);
    // A negative lap count with no times gives no rows.
    none.SetTAGoalData(STAGE_ID_GRAND_CANYON, -3, 3, 0, 0.0f, nullptr, 0, -1, 0, nullptr);
    EXPECT_EQ(none.m_pPimpl->lap_num, 0);
}

TEST_F(ResultTimeAttack, PlacesShowDigitsOrdinalsAndCups)
{
    struct Case {
        int language;
        int place;
        int tens, units, ordinal, cup, glow;
    };
    const int B = IMAGE_BLANK;
    // An ordinal or glow of 0 means the slot must return 0 rather than a region. Place 12 has a
    // tens digit and blank cup and glow slots, and in Japanese it has no ordinal picture.
    const Case cases[] = {
        {LANGUAGE_MODE_JP, 1, B, 1096, 47, 2291, 0},   {LANGUAGE_MODE_JP, 2, B, 1093, 1362, 2272, 0},
        {LANGUAGE_MODE_JP, 3, B, 1094, 2527, 2686, 0}, {LANGUAGE_MODE_JP, 12, 1096, 1093, 0, B, B},
        {LANGUAGE_MODE_CN, 12, 1096, 1093, 1424, B, B}, {LANGUAGE_MODE_CN, 2, B, 1093, 204, 2272, 0},
    };
    const float times[3] = {40.0f, 40.0f, 40.0f};
    for (const Case& c : cases) {
        language(c.language);
        race(GAME_MODE_TIMEATTACK);
        clTARaceResult s(nullptr, STAGE_ID_GRAND_CANYON);
        s.SetTAGoalData(STAGE_ID_GRAND_CANYON, 3, 3, 0, 120.0f, times, c.place, -1, 0, nullptr);
        // Status 5 shows the place; status 7 is the panel's leave.
        runTo(s, 5);
        const clConsoleAnimObj& panel = *s.m_pPimpl->m_lap_window_obj;
        SCOPED_TRACE(testing::Message() << "place " << c.place << " language " << c.language);
        EXPECT_EQ(shown(panel, 1096), region(c.tens));
        EXPECT_EQ(shown(panel, 1093), region(c.units));
        EXPECT_EQ(shown(panel, 204), c.ordinal == 0 ? 0 : region(c.ordinal));
        EXPECT_EQ(shown(panel, 2291), region(c.cup));
        EXPECT_EQ(shown(panel, 1973), c.glow == 0 ? 0 : region(c.glow));
        EXPECT_EQ(sound().callRecord().m_result_se.back(), RESULT_SE_TA_RANKING);
        runTo(s, 7);
        EXPECT_EQ(panel.anime().getFrame(), 431) << "the leave of an entry";
    }
}

TEST_F(ResultTimeAttack, ARaceOutOfTimeShowsNoTotalAndNoPlace)
{
    clTARaceResult s(nullptr, STAGE_ID_GRAND_CANYON);
    const float times[2] = {50.0f, 51.0f};
    // Only two of three laps were run, so the total is not shown as digits: slot 0 is blank and
    // the other six all show one and the same picture.
    s.SetTAGoalData(STAGE_ID_GRAND_CANYON, 2, 3, 0, 101.0f, times, 1, -1, 5000, nullptr);
    const clConsoleAnimObj& panel = *s.m_pPimpl->m_lap_window_obj;
    const int total_slots[7] = {2561, 724, 613, 2245, 1760, 327, 408};
    EXPECT_EQ(shown(panel, total_slots[0]), region(IMAGE_BLANK));
    for (int i = 1; i < 7; ++i) {
        EXPECT_EQ(shown(panel, total_slots[i]), region(2561)) << i;
    }
    std::vector<int> steps;
    for (int f = 0; f < 3000 && s.GetRaceStatus() < 7; ++f) {
        const int before = s.GetRaceStatus();
        s.update();
        if (s.GetRaceStatus() != before) {
            steps.push_back(s.GetRaceStatus());
        }
    }
    // Status 5, the place step, is skipped, and the panel ends at frame 451 instead of the 431 of
    // a placed entry. The count sound plays once.
    EXPECT_EQ(steps, (std::vector<int>{2, 3, 4, 6, 7}));
    EXPECT_EQ(shown(panel, 1096), 0) << "no place shown";
    EXPECT_EQ(panel.anime().getFrame(), 451);
    EXPECT_EQ(sound().callRecord().m_result_score_play, 1);
}

TEST_F(ResultTimeAttack, ASkipInTheTotalWaitsForTheLapRows)
{
    clTARaceResult s(nullptr, STAGE_ID_GRAND_CANYON);
    const float times[3] = {40.0f, 40.0f, 40.0f};
    s.SetTAGoalData(STAGE_ID_GRAND_CANYON, 3, 3, 0, 120.0f, times, 0, -1, 0, nullptr);
    // The press comes during status 1 and leaves the status there. The press is kept, so once
    // status 2 is reached a single update shows all three rows and moves to 3.
    s.SetCloseTAGoal();
    s.update();
    EXPECT_EQ(s.GetRaceStatus(), 1);
    runTo(s, 2);
    s.update();
    EXPECT_EQ(s.GetRaceStatus(), 3);
    EXPECT_EQ(s.m_pPimpl->_nDispLapnum, 3);
}
