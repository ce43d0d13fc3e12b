/*
 * Copies the race's road drawing areas for stages 0 to 3 into RoadArea vectors once, during static
 * initialisation. roadAreas hands one stage's list back, and roadAreaAt scans it in table order so
 * that the first rectangle holding the point wins.
 */
#include "datawriter/course_areas.h"

#include "kelmor/race/stage_param.h"

namespace course {

namespace {

// The race's own road tables, read once into the compiler's form.
std::vector<RoadArea> fromStageTable(int stage)
{
    std::vector<RoadArea> out;
    const stStageParam& p = l_stage_params[stage];
    for (int r = 0; r < p.m_area_road_member; ++r) {
        const stAreaData& a = p.m_area_road_data[r];
        RoadArea ra{a.m_name, a.m_x0, a.m_z0, a.m_x1, a.m_z1, {}};
        // Each area's node name list ends at a null pointer, and each name is copied into a
        // string.
        for (int k = 0; a.m_node_names[k] != nullptr; ++k) ra.road.push_back(a.m_node_names[k]);
        out.push_back(ra);
    }
    return out;
}

const std::vector<RoadArea> kAreas[4] = {fromStageTable(0), fromStageTable(1), fromStageTable(2),
                                         fromStageTable(3)};

}  // namespace

const std::vector<RoadArea>& roadAreas(int stage)
{
    static const std::vector<RoadArea> none;
    // Any stage outside 0 to 3 gets one shared empty list, so callers need no range check.
    return stage >= 0 && stage < 4 ? kAreas[stage] : none;
}

int roadAreaAt(int stage, float x, float z)
{
    const std::vector<RoadArea>& a = roadAreas(stage);
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].x0 <= x && x <= a[i].x1 && a[i].z0 <= z && z <= a[i].z1) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace course
