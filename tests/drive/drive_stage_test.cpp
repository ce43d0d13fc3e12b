/*
 * Checks, for each of the four stages, that the mileage follows a point driven along the course's
 * centre line, keeping a lap count from start-plane crossings and passing it to each mileage
 * calculation.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "drive/drive_fixture.h"
#include "kelmor/drive/drive_mileage.h"

typedef nsSystem::nsMath::clVector3f V;

namespace {

class DriveStage : public ::testing::TestWithParam<int>, protected drivetest::StageData {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(load(GetParam()));
        m_mileage.reset(new clDriveMileage(static_cast<nsKelmorGameDef::emStageId>(GetParam())));
        ASSERT_TRUE(m_mileage->isInitialized());
    }
    // The index wraps modulo the station count, so indices past the last station continue onto the
    // next lap.
    V at(size_t k) const
    {
        const course::Station& s = m_built.stations[k % m_built.stations.size()];
        return V(s.x, s.y, s.z);
    }
    std::unique_ptr<clDriveMileage> m_mileage;
};

}  // namespace

// A point driven twice round the centre line, counting start-plane crossings
// as the referee does: the mileage rises all the way with no jump at the
// start line, gains two laps, and falls again when driven back.
TEST_P(DriveStage, MileageFollowsTheCentreLine)
{
    const clDriveMileage& m = *m_mileage;
    float lap = 0.0f;
    for (float s : m_course.mileage) lap += s;
    EXPECT_NEAR(m.getStageMileage(), lap, 0.02f * lap);

    const size_t n = m_built.stations.size();
    int laps = -1;
    float first = m.calcMileage(laps, at(0));
    float last = first;
    int drops = 0, jumps = 0;
    for (size_t k = 1; k <= 2 * n; ++k) {
        int cross = m.chkStartPlaneCross(at(k - 1), at(k));
        // A crossing result of 1 adds a lap and 2 takes one away; any other result leaves the
        // count.
        laps += cross == 1 ? 1 : (cross == 2 ? -1 : 0);
        float now = m.calcMileage(laps, at(k));
        // A fall of more than 0.5 counts as a drop; a rise above four course steps (step 2 gives
        // 8) counts as a jump.
        drops += now < last - 0.5f ? 1 : 0;
        jumps += now - last > 4.0f * m_course.step ? 1 : 0;
        last = now;
    }
    EXPECT_EQ(drops, 0);
    EXPECT_EQ(jumps, 0);
    EXPECT_NEAR(last - first, 2.0f * m.getStageMileage(), 1.0f);
    // Runs k from 2n-1 down to n, driving the second lap backwards, so the end sits one lap above
    // the start.
    for (size_t k = 2 * n; k-- > n;) {
        int cross = m.chkStartPlaneCross(at(k + 1), at(k));
        laps += cross == 1 ? 1 : (cross == 2 ? -1 : 0);
        float now = m.calcMileage(laps, at(k));
        drops += now > last + 0.5f ? 1 : 0;
        last = now;
    }
    EXPECT_EQ(drops, 0);
    EXPECT_NEAR(last - first, m.getStageMileage(), 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Stages, DriveStage, ::testing::Range(0, 4),
                         [](const ::testing::TestParamInfo<int>& i) { return std::string(drivetest::StageData::unit(i.param)); });
