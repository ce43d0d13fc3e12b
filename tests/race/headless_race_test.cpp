#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "datawriter/course.h"
#include "kelmor/race/game_io.h"
#include "support/race_harness.h"

using namespace nsKelmorGameDef;

class RaceHeadless : public ::testing::TestWithParam<int> {};

// A whole single race behind the centre-line driver with the clock held:
// the player truck crosses the gates in course order, finishes after the
// table's laps, and its lap times add up to its total time.
TEST_P(RaceHeadless, PlayerCountsEveryGateAndFinishes)
{
    raceharness::Setup s;
    s.stage = GetParam();
    raceharness::RaceHarness race(s);
    clGameRule& r = race.rule();
    emPlayerId own = race.ownSlot();
    const int gates = static_cast<int>(r.mimp_lap_line_list.size());
    const int laps = clGameIo::getInstance().getRaceTimeTable().m_lap_max;
    ASSERT_EQ(r.getMaxLap(), gates * laps);
    ASSERT_EQ(clGameIo::getInstance().getOtherCarMember(), 19);

    const float dt = 1.0f / 60.0f;
    const float start_clock = r.getTime();
    int last = r.getLapNum(own, true);
    int lap_updates = 0;
    std::vector<int> crossed;
    const int limit = 60 * 60 * 8;
    float start_mileage = 0.0f;
    while (r.getRaceStatus(own) == RACE_STATUS_RUNNING && race.frames() < limit) {
        race.frame(false);
        int now = r.getLapNum(own, true);
        if (now != last && crossed.empty()) start_mileage = r.mimp_car_list[own].m_mileage;
        if (now != last) {
            ASSERT_EQ(now, last + 1) << "frame " << race.frames();
            // The gate just crossed is the one nearest the truck.
            const stVector3& at = race.drive().player().m_tns;
            int nearest = 0;
            float best = 1e30f;
            for (int j = 0; j < gates; ++j) {
                const auto& c = r.mimp_lap_line_list[j].m_center;
                float d = std::hypot(c.m_x - at.x, c.m_z - at.z);
                if (d < best) {
                    best = d;
                    nearest = j;
                }
            }
            crossed.push_back(nearest);
            last = now;
        }
        lap_updates += r.isLapUpdate(own) ? 1 : 0;
    }
    ASSERT_EQ(r.getRaceStatus(own), RACE_STATUS_GOAL) << "after " << race.frames() << " frames, "
                                                      << r.getLapNum(own, true) << " gates of " << r.getMaxLap();
    EXPECT_EQ(r.getRaceStatus(), RACE_STATUS_GOAL);
    ASSERT_EQ(static_cast<int>(crossed.size()), gates * laps + 1);  // the start, then every gate
    for (size_t k = 0; k < crossed.size(); ++k) {
        EXPECT_EQ(crossed[k], static_cast<int>(k % gates)) << "crossing " << k;
    }
    EXPECT_EQ(lap_updates, laps);
    EXPECT_EQ(r.getTime(), start_clock);

    float laps_sum = 0.0f;
    for (int l = 0; l < laps; ++l) {
        EXPECT_GT(r.getTrueLapTime(own, l), 0.0f) << "lap " << l;
        laps_sum += r.getTrueLapTime(own, l);
    }
    float total = r.getTotalTime(own);
    // The section after the finish holds only the rest of the last frame.
    float after = r.mimp_car_list[own].m_lap_time[r.getMaxLap()];
    EXPECT_LT(after, dt * 1.001f);
    EXPECT_NEAR(laps_sum + after, total, 1e-3f);
    // Each crossing gives back the part of its frame after the line.
    EXPECT_LE(total, race.frames() * dt + 1e-3f);
    EXPECT_GE(total, (race.frames() - static_cast<int>(crossed.size())) * dt - 1e-3f);

    // From the start line to the goal the truck's mileage grows by its laps
    // times the stage's length.
    const char* const units[] = {"grd", "jun", "ice", "fac"};
    course::Course c;
    std::string error;
    ASSERT_TRUE(course::loadCourse(std::string(KELMOR_SOURCE_DIR) + "/courses/" + units[s.stage] + ".course", &c,
                                   &error))
        << error;
    float lap_length = 0.0f;
    for (float m : c.mileage) lap_length += m;
    float run = r.mimp_car_list[own].m_mileage - start_mileage;
    EXPECT_NEAR(run, laps * lap_length, 0.02f * laps * lap_length);
}

INSTANTIATE_TEST_SUITE_P(Stages, RaceHeadless, ::testing::Range(0, driveharness::STAGE_COUNT),
                         [](const ::testing::TestParamInfo<int>& i) { return driveharness::stageName(i.param); });
