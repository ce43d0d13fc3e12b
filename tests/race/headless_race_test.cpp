#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>
#include <string>
#include <vector>

#include "datawriter/course.h"
#include "kelmor/race/game_io.h"
#include "kelmor/race/race_service.h"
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

// Twenty trucks weaving across the whole road, each on its own phase, for
// four minutes with the clock held: no truck leaves the road its mileage
// follows (where the jungle's course passes over itself a wheel past one
// road's edge must not find the other road), between two frames no truck's
// mileage moves by more than its travel allows, and on every frame the ranks
// are a permutation with the cars in the race ranked in mileage order.
class RaceMileage : public ::testing::TestWithParam<int> {};

TEST_P(RaceMileage, TwentyTrucksAcrossTheRoadKeepMileageAndRanks)
{
    raceharness::Setup s;
    s.stage = GetParam();
    raceharness::RaceHarness race(s);
    clGameRule& r = race.rule();
    driveharness::DriveHarness& drive = race.drive();
    ASSERT_EQ(drive.enemies(), 19);
    // From 190 right of the centre line to 190 left and back, past both
    // edges of the road, over eight seconds; the player is car -1.
    auto weave = [&](int f) {
        for (int i = -1; i < 19; ++i) {
            const float phase = 6.2831853f * (static_cast<float>(f) / 480.0f + static_cast<float>(i + 1) / 20.0f);
            drive.setOffset(i, 190.0f * std::sin(phase));
        }
    };

    std::vector<int> slots = {race.ownSlot()};
    for (int i = 0; i < 19; ++i) slots.push_back(PLAYER_COM_TOP + i);
    auto at = [&](int id) {
        const auto& p = r.mimp_car_list[id].m_tns;
        return std::make_pair(p.m_x, p.m_z);
    };
    std::vector<float> mileage(24), x(24), z(24);
    std::vector<int> planes(24, -1);
    for (int id : slots) {
        mileage[id] = r.mimp_car_list[id].m_mileage;
        std::tie(x[id], z[id]) = at(id);
    }
    int bad_steps = 0, bad_ranks = 0, lifts = 0;
    const int frames = 60 * 60 * 4;
    for (int f = 0; f < frames; ++f) {
        weave(f);
        race.frame(false);
        for (int id : slots) {
            const clGameRule::clCarWork& w = r.mimp_car_list[id];
            float nx, nz;
            std::tie(nx, nz) = at(id);
            const float travel = std::hypot(nx - x[id], nz - z[id]);
            // Inside a bend a truck off the centre line gains more mileage
            // than it travels; a lap is tens of thousands.
            // A truck far above or below the road its mileage followed
            // (gates stand from 50 below the road) is on the other road.
            const clDriveMileage& dm = clRaceService::getInstance().getDriveMileage();
            const int plane = planes[id];
            planes[id] = w.m_mileage_plane;
            const bool lifted = w.isAction() && plane >= 0 && std::fabs(w.m_tns.m_y - (dm.getPlane(plane).center_lo.m_y + 50.0f)) > 200.0f;
            if (lifted && lifts++ < 5) {
                ADD_FAILURE() << "frame " << f << ", car " << id << " at (" << nx << ", " << w.m_tns.m_y << ", " << nz
                              << ") is off the road of its mileage plane " << plane;
            }
            if (w.isAction() && std::fabs(w.m_mileage - mileage[id]) > 3.0f * travel + 5.0f &&
                bad_steps++ < 5) {
                ADD_FAILURE() << "frame " << f << ", car " << id << " at (" << nx << ", " << w.m_tns.m_y << ", " << nz
                              << "): mileage " << mileage[id] << " -> " << w.m_mileage << " for a travel of " << travel
                              << ", forward plane " << w.m_mileage_plane;
            }
            mileage[id] = w.m_mileage;
            x[id] = nx;
            z[id] = nz;
        }
        std::vector<int> ranks, racing;
        for (int id : slots) {
            ranks.push_back(r.getRank(static_cast<emPlayerId>(id)));
            if (r.mimp_car_list[id].isAction()) racing.push_back(id);
        }
        std::sort(ranks.begin(), ranks.end());
        bool ok = true;
        for (size_t k = 0; k < ranks.size(); ++k) ok = ok && ranks[k] == static_cast<int>(k);
        std::stable_sort(racing.begin(), racing.end(),
                         [&](int a, int b) { return r.mimp_car_list[a].m_mileage > r.mimp_car_list[b].m_mileage; });
        for (size_t k = 1; k < racing.size(); ++k) {
            ok = ok && r.getRank(static_cast<emPlayerId>(racing[k - 1])) < r.getRank(static_cast<emPlayerId>(racing[k]));
        }
        if (!ok && bad_ranks++ < 5) ADD_FAILURE() << "frame " << f << ": ranks out of mileage order";
    }
    EXPECT_EQ(bad_steps, 0);
    EXPECT_EQ(lifts, 0);
    EXPECT_EQ(bad_ranks, 0);
    EXPECT_EQ(drive.report().nan_hits, 0);
    // The trucks raced: the player has passed the start line and gone on.
    EXPECT_GT(r.getMileage(race.ownSlot(), true), 10000.0f);
}

INSTANTIATE_TEST_SUITE_P(Stages, RaceMileage, ::testing::Range(0, driveharness::STAGE_COUNT),
                         [](const ::testing::TestParamInfo<int>& i) { return driveharness::stageName(i.param); });
