/*
 * Checks how the computer-car status manager and the battle manager read their parameter tables
 * from data-kelmor/config in a temporary folder. Each test writes a CSV with a heading line and
 * chosen key lines, builds the manager for a stage, mode and member count, and reads back each
 * slot's status, its engine curve and the log. The tests cover which file each mode and member
 * count opens, the demo tables, which field feeds which slot, the order of W and W_K, cells
 * refused as out of range with their place named, the speed curve, and a missing table.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "datawriter/demo_tree.h"
#include "datawriter/ecar_tables.h"
#include "kelmor/race/race_car_battle_manager.h"
#include "kelmor/race/race_enemycar_status_manager.h"
#include "support/test_support.h"

using namespace nsKelmorGameDef;

namespace {

// A parameter table of heading plus the given key lines; every stage and
// slot field of a line holds the value the callback gives.
template <class F>
std::string table(const std::vector<std::string>& keys, F value)
{
    // The heading sets the table's width.
    std::string out = "No,KEY";
    // Fields 2 to 100 make up both the heading and every key line; value(k, f) receives the key
    // and the field number, so a test can place a value in a single cell.
    for (int f = 2; f <= 100; ++f) out += ",car";
    out += "\n";
    for (const std::string& k : keys) {
        out += "1," + k;
        for (int f = 2; f <= 100; ++f) out += "," + value(k, f);
        out += "\n";
    }
    return out;
}

// Slots 4 and 5 are the first two computer cars.
emPlayerId P4() { return static_cast<emPlayerId>(4); }
emPlayerId P5() { return static_cast<emPlayerId>(5); }

class EnemyTableTest : public ::testing::Test {
protected:
    // Writes under the temporary folder at the data-kelmor/config path that tableFile() names; a
    // failed write ends the test.
    void write(const std::string& name, const std::string& text)
    {
        std::string error;
        ASSERT_TRUE(demodata::writeFile(m_dir / ("data-kelmor/config/" + name), text, &error)) << error;
    }
    testsupport::TempDir m_dir;
    // Members are built in declaration order, so m_dir exists before m_in is built from its path.
    testsupport::WorkingFolder m_in{m_dir.path()};
};

}  // namespace

TEST(EnemyTables, FileByModeAndMembers)
{
    struct {
        emGameMode mode;
        int members;
        const char* file;
    } cases[] = {
        {GAME_MODE_SINGLE, 1, "data-kelmor/config/ecar_parameter_single_1p.csv"},
        {GAME_MODE_SINGLE, 2, "data-kelmor/config/ecar_parameter_single_2p.csv"},
        {GAME_MODE_TIMEATTACK, 2, "data-kelmor/config/ecar_parameter_single_1p.csv"},
        {GAME_MODE_VERSUS, 1, "data-kelmor/config/ecar_parameter_versus.csv"},
        {GAME_MODE_VERSUS, 2, "data-kelmor/config/ecar_parameter_versus.csv"},
    };
    // Two members move single mode to the 2p table; time attack stays on the 1p table, and versus
    // uses one table for either count.
    for (const auto& c : cases) {
        EXPECT_STREQ(clRaceEnamyCarStatusManager::tableFile(c.mode, c.members), c.file) << c.mode << " " << c.members;
    }
}

TEST_F(EnemyTableTest, DemoTableFillsEverySlotFromItsField)
{
    std::string error;
    // Writes the demo tables that both managers read.
    ASSERT_TRUE(demodata::writeEnemyCarTables(m_dir.path(), &error)) << error;
    // Every key of every table, on every stage, reads without a word.
    for (int stage = 0; stage < 4; ++stage) {
        for (emGameMode mode : {GAME_MODE_SINGLE, GAME_MODE_VERSUS}) {
            for (int members = 1; members <= 2; ++members) {
                testing::internal::CaptureStderr();
                clRaceEnamyCarStatusManager t(static_cast<emStageId>(stage), mode, members);
                clRaceCarBattleManager b(static_cast<emStageId>(stage), mode, members);
                // No stderr output means no key was missing or refused on any stage, mode or
                // count.
                EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
                EXPECT_TRUE(t.isInitialized());
                EXPECT_EQ(b.getRubber().m_avr_frame, 300);
                EXPECT_FLOAT_EQ(b.getRubber().m_pace_param[5].ppdis, 310.0f);
                // Slots 4 to 23 are the computer cars, and each gets a positive dash limit.
                for (int p = 4; p < 24; ++p) {
                    EXPECT_GT(b.getParam(static_cast<emPlayerId>(p)).start_dash_time_limit, 0);
                }
            }
        }
    }
    clRaceEnamyCarStatusManager m(STAGE_ID_ICE_SNOW, GAME_MODE_SINGLE, 1);
    ASSERT_TRUE(m.isInitialized());
    for (int p = 0; p < 24; ++p) {
        const stEnemyCarStatus& s = m.getStatus(static_cast<emPlayerId>(p));
        ASSERT_NE(s.m_engine_status, nullptr);
        EXPECT_EQ(s.m_base_root_id, p % 3) << "routes A to C shared out";
        EXPECT_TRUE(s.m_spin_enable);
        EXPECT_FLOAT_EQ(s.m_mue, 0.3f);
        EXPECT_GT(s.m_engine_status->m_list[6].value, 60.0f);  // km/h read as m/s
        EXPECT_LT(s.m_engine_status->m_list[6].value, 75.0f);
        // Engines are never shared.
        if (p > 0) {
            // Each slot owns its engine record, so neighbouring slots never point at the same one.
            EXPECT_NE(s.m_engine_status, m.getStatus(static_cast<emPlayerId>(p - 1)).m_engine_status);
        }
    }
    // An id past the last slot gets slot 23's status.
    EXPECT_EQ(&m.getStatus(static_cast<emPlayerId>(30)), &m.getStatus(static_cast<emPlayerId>(23)));
}

TEST_F(EnemyTableTest, KeysFieldsAndSpeedScale)
{
    // Every cell holds its own field number, so a value names its field.
    auto fieldNo = [](const std::string& k, int f) {
        if (k == "SPEED_KM_SCALE") return std::string(f == 57 ? "1" : "0");
        if (k == "SPIN_ENABLE") return std::string(f == 57 ? "2" : "");
        return std::to_string(f);
    };
    write("ecar_parameter_single_1p.csv",
          table({"W_K", "W", "SPEED_KM_03", "SPEED_KM_SCALE", "SPIN_ENABLE", "base_root_ID"}, fieldNo));
    testing::internal::CaptureStderr();
    clRaceEnamyCarStatusManager m(STAGE_ID_ICE_SNOW, GAME_MODE_SINGLE, 1);
    std::string log = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(m.isInitialized());
    EXPECT_NE(log.find("MUE_MAX"), std::string::npos) << "a missing key is reported";

    const stEnemyCarStatus& s5 = m.getStatus(static_cast<emPlayerId>(5));
    EXPECT_EQ(s5.m_base_root_id, 57);  // stage 2 slot 5 is field 57
    // W_K fills m_kk.
    EXPECT_FLOAT_EQ(s5.m_kk, 57.0f);
    EXPECT_FLOAT_EQ(s5.m_w, 57.0f) << "W_K above W is taken for W too";
    // A spin cell of 2 reads as enabled.
    EXPECT_TRUE(s5.m_spin_enable);
    // Under scale 1 the cell is in km/h and is multiplied by 1/3.6: 57 * 0.2777778 = 15.83 m/s.
    EXPECT_FLOAT_EQ(s5.m_engine_status->m_list[3].value, 57.0f * 0.2777778f);  // scale 1: km/h
    EXPECT_FLOAT_EQ(s5.m_mue, 0.0f) << "no MUE_MAX line reads the heading, not the default";
    // Curve keys and point 0 keep the defaults.
    EXPECT_FLOAT_EQ(s5.m_engine_status->m_list[3].key, nsEnemyCarData::l_tq[3].key);
    EXPECT_FLOAT_EQ(s5.m_engine_status->m_list[0].value, nsEnemyCarData::l_tq[0].value);

    const stEnemyCarStatus& s6 = m.getStatus(static_cast<emPlayerId>(6));
    // Slot 6 reads field 58, where the spin cell is empty and reads as false and the scale is 0,
    // so its speed of 58 is used unchanged.
    EXPECT_FALSE(s6.m_spin_enable);
    EXPECT_FLOAT_EQ(s6.m_engine_status->m_list[3].value, 58.0f) << "scale 0 takes the values as m/s";
}

TEST_F(EnemyTableTest, OwnLineWhenWIsAboveWK)
{
    // With W on the line above W_K, each key keeps its own value: W is 1.5 and W_K is 2.5.
    write("ecar_parameter_single_1p.csv", table({"W", "W_K"}, [](const std::string& k, int) {
              return std::string(k == "W" ? "1.5" : "2.5");
          }));
    testing::internal::CaptureStderr();
    clRaceEnamyCarStatusManager m(STAGE_ID_GRAND_CANYON, GAME_MODE_SINGLE, 1);
    testing::internal::GetCapturedStderr();
    EXPECT_FLOAT_EQ(m.getStatus(static_cast<emPlayerId>(4)).m_w, 1.5f);
    EXPECT_FLOAT_EQ(m.getStatus(static_cast<emPlayerId>(4)).m_kk, 2.5f);
}

TEST_F(EnemyTableTest, OutOfRangeCellsAreRefusedWithTheirPlace)
{
    // The built-in status that refused cells fall back to.
    const stEnemyCarStatus& def = nsEnemyCarData::CarStatusCarDataDefualt;
    // Stage 0 slot 4 is field 6; its neighbour slot 5 holds a sane 0.5.
    struct Case {
        const char* key;
        const char* cell;
        // A member pointer lets one loop check a different float field in each case.
        float stEnemyCarStatus::*field;
        float built_in;
    } cases[] = {
        {"MUE_MAX", "-5", &stEnemyCarStatus::m_mue, def.m_mue},
        {"MUE_MAX", "nan", &stEnemyCarStatus::m_mue, def.m_mue},
        {"MUE_MIN", "1e30", &stEnemyCarStatus::m_min_grip, def.m_min_grip},
        {"W", "1e60", &stEnemyCarStatus::m_w, def.m_w},
        {"W", "-0.5", &stEnemyCarStatus::m_w, def.m_w},
        {"SKID_LIMIT", "inf", &stEnemyCarStatus::m_skid_limit, def.m_skid_limit},
        {"SIDE_FORCE", "-inf", &stEnemyCarStatus::m_side_force_resist, def.m_side_force_resist},
        {"G_LIMIT", "-0.1", &stEnemyCarStatus::m_g_limit, def.m_g_limit},
        {"STEER_SCALE", "3e38", &stEnemyCarStatus::m_steer_per, def.m_steer_per},
        {"W_K", "-1e-3", &stEnemyCarStatus::m_kk, def.m_kk},
    };
    // Only field 6 holds the bad cell; the cases are negative, NaN, infinite or overflowing
    // values, or a value too large for its field.
    for (const Case& c : cases) {
        write("ecar_parameter_single_1p.csv", table({c.key}, [&](const std::string&, int f) {
                  return std::string(f == 6 ? c.cell : "0.5");
              }));
        testing::internal::CaptureStderr();
        clRaceEnamyCarStatusManager m(STAGE_ID_GRAND_CANYON, GAME_MODE_SINGLE, 1);
        std::string log = testing::internal::GetCapturedStderr();
        // The refused cell leaves slot 4 at the built-in value, while slot 5 still takes its 0.5.
        EXPECT_EQ(m.getStatus(P4()).*c.field, c.built_in) << c.key << " " << c.cell;
        EXPECT_FLOAT_EQ(m.getStatus(P5()).*c.field, 0.5f) << c.key;
        EXPECT_NE(log.find(std::string("ecar_parameter_single_1p.csv: line 1 field 6 (key ") + c.key),
                  std::string::npos)
            << log;
    }
}

TEST_F(EnemyTableTest, OutOfRangeSpeedsKeepTheBuiltInCurve)
{
    struct Case {
        const char* key;
        const char* cell;
    } cases[] = {
        {"SPEED_KM_06", "1e30"}, {"SPEED_KM_06", "-40"}, {"SPEED_KM_06", "nan"},
        {"SPEED_KM_SCALE", "1e30"}, {"SPEED_KM_SCALE", "-1"}, {"SPEED_KM_SCALE", "inf"},
    };
    for (const Case& c : cases) {
        write("ecar_parameter_single_1p.csv",
              table({"SPEED_KM_06", "SPEED_KM_SCALE"}, [&](const std::string& k, int f) {
                  // Slot 4 gets the bad value in one of the two keys; every other cell reads 180
                  // km/h at scale 1.
                  if (f == 6 && k == c.key) return std::string(c.cell);
                  return std::string(k == "SPEED_KM_SCALE" ? "1" : "180");
              }));
        testing::internal::CaptureStderr();
        clRaceEnamyCarStatusManager m(STAGE_ID_GRAND_CANYON, GAME_MODE_SINGLE, 1);
        std::string log = testing::internal::GetCapturedStderr();
        // One bad cell, whether in the speed or in the scale, leaves point 6 of slot 4's curve at
        // its built-in value.
        EXPECT_FLOAT_EQ(m.getStatus(P4()).m_engine_status->m_list[6].value, nsEnemyCarData::l_tq[6].value)
            << c.key << " " << c.cell;
        // 180 / 3.6 = 50 m/s.
        EXPECT_FLOAT_EQ(m.getStatus(P5()).m_engine_status->m_list[6].value, 50.0f) << "180 km/h";
        EXPECT_NE(log.find(std::string("field 6 (key ") + c.key), std::string::npos) << log;
    }
}

TEST_F(EnemyTableTest, MissingTableKeepsDefaultsWithOwnEngines)
{
    testing::internal::CaptureStderr();
    // No table has been written, so the versus file is missing.
    clRaceEnamyCarStatusManager m(STAGE_ID_FACTORY, GAME_MODE_VERSUS, 1);
    std::string log = testing::internal::GetCapturedStderr();
    // isInitialized() is false and the log names the missing file.
    EXPECT_FALSE(m.isInitialized());
    EXPECT_NE(log.find("ecar_parameter_versus.csv"), std::string::npos);
    const stEnemyCarStatus& a = m.getStatus(static_cast<emPlayerId>(4));
    const stEnemyCarStatus& b = m.getStatus(static_cast<emPlayerId>(5));
    ASSERT_NE(a.m_engine_status, nullptr);
    // Even without a table, each slot gets its own engine record rather than the shared built-in
    // one, filled with the built-in curve.
    EXPECT_NE(a.m_engine_status, b.m_engine_status);
    EXPECT_NE(a.m_engine_status, nsEnemyCarData::l_engine_status);
    EXPECT_FLOAT_EQ(a.m_engine_status->m_list[6].value, nsEnemyCarData::l_tq[6].value);
    EXPECT_FLOAT_EQ(a.m_mue, nsEnemyCarData::CarStatusCarDataDefualt.m_mue);
}
