/*
 * Tests clGrdAttrData, a table of ground-attribute records read from
 * data-kelmor/config/steer_ffb.nut in the working folder. Its rows follow GRD_ATTR_TBL. find
 * returns the earliest row whose attribute shares a bit with the query, or null. An out-of-range
 * index returns a default record. A missing or broken script gives an empty table, and the
 * singleton follows the same rules.
 */
#include "cartune_fixture.h"
#include "kelmor/car/grd_attr_data.h"

using CarGrdAttr = CarTuneTest;

namespace {

// The default record: attribute 0, both scales 1, and every vibration and viscosity value 0.
void expectDefault(const stGrdAttrData& d)
{
    EXPECT_EQ(d.m_attribute, 0u);
    EXPECT_EQ(d.m_speed_scale, 1.0f);
    EXPECT_EQ(d.m_mue_scale, 1.0f);
    EXPECT_EQ(d.m_viscosity_max_accel, 0.0f);
    EXPECT_EQ(d.m_viscosity_saturate, 0.0f);
    EXPECT_EQ(d.m_vibrate_interval, 0.0f);
    EXPECT_EQ(d.m_vibrate_trq, 0.0f);
    EXPECT_EQ(d.m_sheet_vibrate_interval, 0.0f);
    EXPECT_EQ(d.m_sheet_vibrate_trq, 0.0f);
}

}  // namespace

TEST_F(CarGrdAttr, FirstRecordSharingABitWins)
{
    writeDemoTree();
    testing::internal::CaptureStderr();
    clGrdAttrData table;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "the demo script has every key";
    ASSERT_EQ(table.size(), clGrdAttrData::GRD_ATTR_TBL_SIZE);
    for (int i = 0; i < table.size(); ++i) {
        EXPECT_EQ(table[i].m_attribute, clGrdAttrData::GRD_ATTR_TBL[i].attr) << i;
    }

    // When several bits match, the lowest row wins. With SLOPE | DART2, DART2 at row 1 beats SLOPE
    // at row 21. Bits that have no row of their own give null.
    struct Case {
        tdGroundAttribute attr;
        int row;  // -1: no record
    } cases[] = {
        {0x1, 0},          {0x80000002, 1},  // SLOPE | DART2
        {0x8080, 7},                          // JUMP1 | WOOD1
        {0x20000080, 7},                      // JUMPBOARD | WOOD1
        {0x20000100, 8},   {0x100000, 12},   {0x200000, 19},
        {0x8000, 20},      {0x80000000, 21},  // JUMP1 alone, SLOPE alone
        {0x800 | 0x2, 1},                     // two surfaces: the earlier row
        {0, -1},           {0x20000000, -1}, {0x10000, -1}, {0x40000000, -1},
    };
    for (const Case& c : cases) {
        const stGrdAttrData* found = table.find(c.attr);
        if (c.row < 0) {
            EXPECT_EQ(found, nullptr) << std::hex << c.attr;
        } else {
            // Compares pointers, so find must return the table's own row, not a copy.
            EXPECT_EQ(found, table.getGrdAttrDataPtr(c.row)) << std::hex << c.attr;
        }
    }
    // Index 22 is one past the last row, and -1 is below the first. Both must give the default
    // record.
    expectDefault(table[22]);
    expectDefault(table[-1]);
}

TEST_F(CarGrdAttr, KeysAreReadByRowNameInFieldOrder)
{
    // Keys are the row name followed by the field name. The integer 2 must still read as 2.0.
    write("data-kelmor/config/steer_ffb.nut",
          "WOOD1_CAR_SPEED_SCALE <- 0.9;\n"
          "WOOD1_CAR_MUE_SCALE <- 0.8;\n"
          "WOOD1_VISCOSITY_MAX_ACCEL <- 0.7;\n"
          "WOOD1_VISCOSITY_SATURATE <- 0.6;\n"
          "WOOD1_VIBRATE_INTERVAL <- 0.5;\n"
          "WOOD1_VIBRATE_TRQ <- 0.4;\n"
          "WOOD1_SHEET_VIBRATE_INTERVAL <- 0.3;\n"
          "WOOD1_SHEET_VIBRATE_TRQ <- 2;\n"
          "ICE1_CAR_MUE_SCALE <- 0.25;\n");
    clGrdAttrData table;
    // The row count comes from GRD_ATTR_TBL, not from how many keys the script sets.
    ASSERT_EQ(table.size(), 22);
    const stGrdAttrData& wood = table[7];
    EXPECT_EQ(wood.m_attribute, WOOD1);
    EXPECT_FLOAT_EQ(wood.m_speed_scale, 0.9f);
    EXPECT_FLOAT_EQ(wood.m_mue_scale, 0.8f);
    EXPECT_FLOAT_EQ(wood.m_viscosity_max_accel, 0.7f);
    EXPECT_FLOAT_EQ(wood.m_viscosity_saturate, 0.6f);
    EXPECT_FLOAT_EQ(wood.m_vibrate_interval, 0.5f);
    EXPECT_FLOAT_EQ(wood.m_vibrate_trq, 0.4f);
    EXPECT_FLOAT_EQ(wood.m_sheet_vibrate_interval, 0.3f);
    EXPECT_FLOAT_EQ(wood.m_sheet_vibrate_trq, 2.0f);

    // Missing keys keep the default record's values: a ground kind the
    // script forgot does not stop the car.
    const stGrdAttrData& ice = table[11];
    EXPECT_EQ(ice.m_attribute, ICE1);
    EXPECT_FLOAT_EQ(ice.m_mue_scale, 0.25f);
    EXPECT_EQ(ice.m_speed_scale, 1.0f);
    EXPECT_EQ(ice.m_vibrate_trq, 0.0f);
    // DART1 has no keys at all in this script, so every value in its row is a default.
    const stGrdAttrData& dirt = table[0];
    EXPECT_EQ(dirt.m_attribute, DART1);
    EXPECT_EQ(dirt.m_speed_scale, 1.0f);
    EXPECT_EQ(dirt.m_mue_scale, 1.0f);
    EXPECT_EQ(dirt.m_sheet_vibrate_trq, 0.0f);
}

TEST_F(CarGrdAttr, BrokenOrMissingScriptLeavesTheTableEmpty)
{
    {
        // No file has been written yet in this fresh folder, so this covers the missing-script
        // case.
        clGrdAttrData table;
        EXPECT_EQ(table.size(), 0) << "missing file";
        EXPECT_EQ(table.find(DART1), nullptr);
        expectDefault(table[0]);
    }
    // A valid key comes before the syntax error, and the table still ends up empty, so nothing is
    // applied from part of a script.
    write("data-kelmor/config/steer_ffb.nut", "DART1_CAR_SPEED_SCALE <- 0.5;\nthis is not a script (\n");
    clGrdAttrData table;
    EXPECT_EQ(table.size(), 0) << "script error";
    expectDefault(table[0]);
    expectDefault(*table.getGrdAttrDataPtr(0));

    // The singleton the game creates at start-up.
    clGrdAttrData::create();
    // The singleton reads the same broken script and is also empty. It is destroyed so that it
    // does not outlive this test.
    EXPECT_TRUE(clGrdAttrData::isLive());
    EXPECT_EQ(clGrdAttrData::getInstance().size(), 0);
    clGrdAttrData::destroy();
}
