/*
 * Tests the texture replacement tables for car bodies and tyres. Each table is an array of
 * source/replacement name pairs, ended by an entry whose source is null, and the two helpers below
 * walk it. The first test checks single entries for given stages and cabinet colours. The second
 * checks table sizes and fixed entry positions, and that stages outside 0–3 give no table.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kelmor/car/car_disp_replist.h"

using namespace nsKelmorGameDef;

namespace {

// Counts entries up to the null-source terminator. A null table counts as 0.
int count(const SMPTEX_REPLACE* t)
{
    int n = 0;
    while (t != nullptr && t[n].def != nullptr) ++n;
    return n;
}

// Returns the replacement name for a source. A null table or a missing source gives "(absent)", so
// a missing entry compares as an ordinary expected string.
std::string find(const SMPTEX_REPLACE* t, const char* source)
{
    for (; t != nullptr && t->def != nullptr; ++t) {
        if (std::strcmp(t->def, source) == 0) return t->rep;
    }
    return "(absent)";
}

TEST(CarDispReplace, BodyTablesFollowTheNamingRules)
{
    struct Case {
        int stage;
        int color;
        const char* source;
        const char* replacement;
    };
    // Colour 7 is none of the four cabinet colours. Its cases expect names without a colour part,
    // e.g. "Q1_A_col_00_2.dds" for stage 2, and no majolla entry at all.
    const emCabinetColor other = static_cast<emCabinetColor>(7);
    const Case cases[] = {
        {0, CABINET_COLOR_YELLOW, "Q1_A_col_00.dds", "Q1_A_col_01_0.dds"},
        {2, other, "Q1_A_col_00.dds", "Q1_A_col_00_2.dds"},
        {1, CABINET_COLOR_ORANGE, "Q3_B_decal.dds", "Q3_B_decal_03_1.dds"},
        {3, CABINET_COLOR_GREEN, "Q2_B_parts_col.dds", "Q2_B_parts_col_02_3.dds"},
        {0, other, "Q3_B_parts_decal.dds", "Q3_B_parts_decal_0.dds"},
        {2, CABINET_COLOR_BLUE, "Q3_B_majolla.dds", "Q3_B_majolla_color_04.dds"},
        {2, other, "Q3_B_majolla.dds", "(absent)"},
        {3, CABINET_COLOR_BLUE, "Q1_A_nor.dds", "Q1_A_nor_3.dds"},
        {1, CABINET_COLOR_GREEN, "Q3_B_col_00.dds", "Q3_B_col_02_1.dds"},
        {1, CABINET_COLOR_GREEN, "Q1_A_parts_alfa_ref.dds", "Q1_A_parts_alfa_ref_1.dds"},
    };
    for (const Case& c : cases) {
        // The stage and colour go in as plain ints cast to the enums, so the out-of-range colour
        // reaches the function unchanged.
        const SMPTEX_REPLACE* t = getCarBodyExtTexReplaceList(emStageId(c.stage), emCabinetColor(c.color));
        EXPECT_EQ(find(t, c.source), c.replacement) << c.stage << " " << c.color << " " << c.source;
    }
}

TEST(CarDispReplace, TableSizesOrderAndStagesOutside)
{
    for (int s = 0; s < 4; ++s) {
        for (int c = 0; c < 4; ++c) {
            const SMPTEX_REPLACE* t = getCarBodyExtTexReplaceList(emStageId(s), emCabinetColor(c));
            ASSERT_EQ(count(t), 36);
            EXPECT_STREQ(t[0].def, "Q1_A_col_00.dds");
            EXPECT_STREQ(t[31].def, "Q3_B_majolla.dds");
            EXPECT_STREQ(t[35].def, "Q3_B_parts_ref.dds");
        }
        // A colour of -1 also falls outside the four colours, and its table is one entry shorter:
        // 35 instead of 36.
        EXPECT_EQ(count(getCarBodyExtTexReplaceList(emStageId(s), static_cast<emCabinetColor>(-1))), 35);
        const SMPTEX_REPLACE* tire = getCarTireExtTexReplaceList(emStageId(s));
        ASSERT_EQ(count(tire), 12);
        // Tyre normal maps get the stage number as suffix, e.g. stage 2 maps "Q2_B_tire_nor.dds"
        // to "Q2_B_tire_nor_2.dds".
        EXPECT_EQ(find(tire, "Q2_B_tire_nor.dds"), "Q2_B_tire_nor_" + std::to_string(s) + ".dds");
    }
    // Different colours give different tables.
    EXPECT_NE(getCarBodyExtTexReplaceList(STAGE_ID_ICE_SNOW, CABINET_COLOR_BLUE),
              getCarBodyExtTexReplaceList(STAGE_ID_ICE_SNOW, CABINET_COLOR_ORANGE));
    // Negative and too-large stage ids both give null, for body and tyre tables alike.
    for (int s : {-1, 4, 100}) {
        EXPECT_EQ(getCarBodyExtTexReplaceList(emStageId(s), CABINET_COLOR_BLUE), nullptr);
        EXPECT_EQ(getCarTireExtTexReplaceList(emStageId(s)), nullptr);
    }
}

}  // namespace
