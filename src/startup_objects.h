/*
 * Builds the ordered list of model paths that start-up preloads. It starts with the fixed car-data
 * paths, then adds one menu map. It then generates paths for the fragile groups from a table of
 * (group, first, last) ranges, giving each number in a range a plain root and a "_bk" root. Load
 * order follows list order.
 */
#pragma once

#include <cstdio>
#include <string>
#include <vector>

// The models start-up preloads into the draw-object cache, in load order.
// Header only: the demo data writer makes a model for every path.
inline std::vector<std::string> StartupObjectList()
{
    std::vector<std::string> l;
    const char* const parts[] = {
        "Q1_OC/Q1_OC01/Q1OC_01_Q1_OC01.lno", "Q1_OC/Q1_OC02/Q1OC_02_Q1_OC02.lno",
        "Q1_OC/Q1_OC03/Q1OC_03_Q1_OC03.lno", "Q1_OC/Q1_OC04/Q1OC_04_Q1_OC04.lno",
        "Q1_OC/Q1_OC05/Q1OC_05_Q1_OC05.lno", "Q1_OC/Q1_OC06/Q1_OC06_Q1_OC06.lno",
        "Q1_OC/Q1_OC07/Q1OC_07_Q1_OC07.lno", "Q1_OC/Q1_OC_tire_low/Q1_OC_tire_low.lno",
        "Q1_OC/Q1_OC_tire_mid/Q1_OC_tire_mid.lno", "Q2_OC/Q2_OC01/Q2_OC01_Q2_OC01.lno",
        "Q2_OC/Q2_OC02/Q2_OC02_Q2_OC02.lno", "Q2_OC/Q2_OC03/Q2_OC03_Q2_OC03.lno",
        "Q2_OC/Q2_OC04/Q2_OC04_Q2_OC_04.lno", "Q2_OC/Q2_OC05/Q2_OC05_Q2_OC05.lno",
        "Q2_OC/Q2_OC06/Q2_OC06_Q2_OC06.lno", "Q2_OC/Q2_OC07/Q2_OC07_Q2_OC07.lno",
        "Q2_OC/Q2_OC_tire_low/Q2_OC_tire_low.lno", "Q2_OC/Q2_OC_tire_mid/Q2_OC_tire_mid.lno",
        "Q3_OC/Q3_OC01/Q3_OC01_Q3_OC01.lno", "Q3_OC/Q3_OC02/Q3_OC02_Q3_OC02.lno",
        "Q3_OC/Q3_OC03/Q3_OC03_Q3_OC03.lno", "Q3_OC/Q3_OC04/Q3_OC04_Q3_OC04.lno",
        "Q3_OC/Q3_OC05/Q3_OC05_Q3_OC05.lno", "Q3_OC/Q3_OC_tire_low/Q3_OC_tire_low.lno",
        "Q3_OC/Q3_OC_tire_mid/Q3_OC_tire_mid.lno", "Q1_a_shadow.lno", "Q2_a_shadow.lno", "Q3_a_shadow.lno",
        "Q1_b_shadow.lno", "Q2_b_shadow.lno", "Q3_b_shadow.lno",
    };
    for (const char* p : parts) {
        // Every fixed entry gets the same car-data folder prefix. The fragile paths built below
        // carry their own "./" prefix instead.
        l.push_back(std::string("data-kelmor/car_data2/") + p);
    }
    l.push_back("data-kelmor/menu/map/selectmap2.lno");
    struct Group {
        int g, first, last;
    };
    // Each row names a group and an inclusive range of col numbers. Group 19 has two rows, {19, 1,
    // 9} and {19, 11, 14}, so col10 of that group is skipped.
    const Group groups[] = {
        {1, 1, 5},  {2, 1, 1},  {3, 1, 6},   {4, 1, 2},  {5, 1, 2},  {6, 1, 2},  {7, 1, 25}, {8, 1, 2},
        {9, 1, 2},  {10, 1, 2}, {11, 1, 3},  {12, 1, 2}, {13, 1, 3}, {14, 1, 2}, {15, 1, 2}, {16, 1, 1},
        {18, 1, 7}, {19, 1, 9}, {19, 11, 14}, {20, 1, 3}, {21, 1, 2}, {22, 1, 1}, {23, 1, 1}, {24, 1, 2},
        {31, 1, 6}, {32, 1, 2}, {33, 1, 2},  {34, 1, 2}, {35, 1, 12}, {36, 1, 11},
    };
    // The longest name built, "./data-kelmor/fragile/g_36/g_36_col12_root_bk.lno", is 49
    // characters, well inside the buffer.
    char buf[96];
    for (const Group& gr : groups) {
        for (int c = gr.first; c <= gr.last; ++c) {
            // Each col number yields two entries, the plain root first and then the "_bk" root.
            for (const char* tail : {"", "_bk"}) {
                // For example, {1, 1, 5} yields g_01_col01_root.lno, g_01_col01_root_bk.lno and so
                // on up to col05, all under ./data-kelmor/fragile/g_01/.
                std::snprintf(buf, sizeof buf, "./data-kelmor/fragile/g_%02d/g_%02d_col%02d_root%s.lno", gr.g, gr.g, c,
                              tail);
                l.push_back(buf);
            }
        }
    }
    return l;
}
