#pragma once

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "datawriter/course.h"
#include "datawriter/demo_tree.h"
#include "datawriter/drive_models.h"
#include "support/test_support.h"
#include "support/race_harness.h"

namespace drivetest {

// n upright gates round a circle of radius r about the origin, anticlockwise
// seen from above (+x towards +z), gate 0 on the +x axis.
inline std::vector<course::MileageGate> ringGates(int n, float r, float half = 100.0f)
{
    std::vector<course::MileageGate> gates;
    for (int k = 0; k < n; ++k) {
        float a = 6.2831853f * static_cast<float>(k) / static_cast<float>(n);
        float cx = r * std::cos(a), cz = r * std::sin(a);
        float tx = -std::sin(a), tz = std::cos(a);  // travel direction
        float lx = tz, lz = -tx;                   // left of travel
        course::MileageGate g;
        g.p[0] = {cx - lx * half, 0.0f, cz - lz * half};
        g.p[1] = {cx + lx * half, 0.0f, cz + lz * half};
        g.p[2] = {g.p[0].x, 200.0f, g.p[0].z};
        g.p[3] = {g.p[1].x, 200.0f, g.p[1].z};
        g.s = 0.0f;
        gates.push_back(g);
    }
    return gates;
}

// Writes a model and its node names as base.lno and base.lna.
inline std::string writeModel(const std::string& base, const demodata::Model& m, bool names = true)
{
    std::string error;
    EXPECT_TRUE(demodata::writeFile(base + ".lno", demodata::writeModelFile(m), &error)) << error;
    if (names) {
        EXPECT_TRUE(demodata::writeFile(base + ".lna", demodata::writeNodeNameFile(m), &error)) << error;
    }
    return base + ".lno";
}

// A stage's course description and centre line, with the demo tree's drive
// data written to a folder that is the working folder meanwhile.
class StageData {
public:
    static const char* unit(int hstage)
    {
        static const char* const units[] = {"grd", "jun", "ice", "fac"};
        return units[hstage];
    }
    // False (with the reason) when the data cannot be written or read.
    ::testing::AssertionResult load(int hstage)
    {
        std::string error;
        if (!raceharness::copyWritten("drive-models", demodata::writeDriveModels, m_dir.path(), &error) ||
            !course::loadCourse(std::string(KELMOR_SOURCE_DIR) + "/courses/" + unit(hstage) + ".course", &m_course,
                                &error)) {
            return ::testing::AssertionFailure() << error;
        }
        m_built = course::buildCourse(m_course);
        return ::testing::AssertionSuccess();
    }

    testsupport::TempDir m_dir;
    testsupport::WorkingFolder m_in{m_dir.path()};
    course::Course m_course;
    course::Built m_built;
};

}  // namespace drivetest
