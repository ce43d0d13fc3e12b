#include "datawriter/course_areas.h"

namespace course {

namespace {

const std::vector<RoadArea> kAreas[4] = {
    {
        {"grid_1", -4780, 934, 2177, 2151, {"a1_road", "a2_road", "a3_road", "a6_road", "a7_road"}},
        {"grid_2", 2117, 175, 3970, 1607, {"a1_road", "a2_road", "a3_road", "a7_road"}},
        {"grid_3", 2810, -2900, 3970, 175, {"a2_road", "a3_road"}},
        {"grid_4", 1900, -4752, 3970, -2900, {"a3_road", "a4_road", "a7_road"}},
        {"grid_5", -1275, -4806, 1900, -3844, {"a3_road", "a4_road", "a5_road", "a6_road", "a7_road"}},
        {"grid_6", -2914, -4589, -1275, -3755, {"a3_road", "a4_road", "a5_road", "a6_road", "a7_road"}},
        {"grid_7", -7000, -3755, -2202, 10, {"a4_road", "a5_road", "a6_road", "a7_road"}},
        {"grid_8", -6791, 10, -4780, 2106, {"a1_road", "a2_road", "a4_road", "a5_road", "a6_road", "a7_road"}},
    },
    {
        {"grid_A", -4297.05f, -1814.29f, -1634.78f, 2402.94f, {"road_1", "road_2", "road_5"}},
        {"grid_B", -3026.68f, -4609.02f, -29.1689f, -1814.29f, {"road_1", "road_2", "road_3"}},
        {"grid_C", -29.1689f, -4609.02f, 2973.29f, 314.719f, {"road_2", "road_3", "road_4"}},
        {"grid_D", 1243.12f, 314.719f, 2973.29f, 3328.21f, {"road_3", "road_4", "road_5"}},
        {"grid_E", -6053.59f, 2402.94f, 1243.12f, 6260.89f, {"road_1", "road_4", "road_5"}},
    },
    {
        {"grid_A", -1125.1f, -6011.55f, 4413.04f, -99.1202f, {"road_5", "road_xx", "road_1", "road_2"}},
        {"grid_B", 4413.04f, -4783.34f, 7945.84f, 380.898f, {"road_1", "road_2", "road_3"}},
        {"grid_C", -1125.1f, 380.898f, 7945.84f, 5213.32f, {"road_2", "road_3", "road_4"}},
        {"grid_D", -7861.92f, 1828.77f, -1125.1f, 5498.77f, {"road_3", "road_4", "road_5"}},
        {"grid_E", -7861.92f, -4582.79f, -1125.1f, 1828.77f, {"road_4", "road_5", "road_xx", "road_1"}},
    },
    {
        {"grid_A", -5600, -3900, -3200, -1300, {"road_1", "road_7"}},
        {"grid_B", -6500, -3900, -5600, -2600, {"road_1", "road_2", "road_3"}},
        {"grid_C", -8500, -800, -6000, 900, {"road_2", "road_3"}},
        {"grid_D", -6000, 1700, -1100, 2600, {"road_1", "road_3", "road_4"}},
        {"grid_E", -1100, 1700, 2000, 2600, {"road_4"}},
        {"grid_F", 2000, -900, 4900, 2600, {"road_4", "road_5"}},
        {"grid_G", 4000, -2300, 4900, -900, {"road_5"}},
        {"grid_H", 4900, -2300, 5900, -400, {"road_5", "road_6"}},
        {"grid_I", 5900, -1350, 7200, 1500, {"road_5", "road_6"}},
        {"grid_J", 7200, -2300, 10600, 3000, {"road_6"}},
        {"grid_K", 5600, -4100, 8800, -2300, {"road_6", "road_7"}},
        {"grid_L", 1200, -4100, 5600, -2600, {"road_7"}},
        {"grid_M", -1200, -4100, 1200, -200, {"road_7"}},
        {"grid_N", -3200, -4100, -1200, -200, {"road_7", "road_1"}},
        {"grid_O", -6500, -2600, -5600, -800, {"road_1", "road_2", "road_3"}},
        {"grid_P", -8500, -2600, -6500, -800, {"road_1", "road_2", "road_3"}},
        {"grid_Q", -8500, 900, -6000, 2600, {"road_2", "road_3"}},
    },
};

}  // namespace

const std::vector<RoadArea>& roadAreas(int stage)
{
    static const std::vector<RoadArea> none;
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
