/*
 * Tests the clGameIo singleton: time tables by mode, stage and difficulty, grid placement,
 * per-stage constants, car file names, win and continue counters, and the machine id taken from
 * the configuration. The fixture creates the singleton before each test and destroys it after, so
 * each test starts from the state create() sets up. Tests drive the instance through its setters
 * and read the results back, sometimes writing members directly to reach states the setters don't.
 * One test loads every course file and checks each grid place against the stage's ground collision
 * and the course's station tangents.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "carcore/grdcoll.h"
#include "datawriter/course.h"
#include "kelmor/race/game_io.h"
#include "kernel/sq_app_conf.h"

using namespace nsKelmorGameDef;

namespace {

// Because create() runs fresh for every test, PlayLifeAndCounters can rely on the defaults right
// after create, such as stage jungle mountain and one other car.
class GameIoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // ASSERT in SetUp aborts the test when create fails, so io() is never used on an instance
        // that was not created.
        ASSERT_TRUE(clGameIo::create());
    }
    void TearDown() override { clGameIo::destroy(); }
    clGameIo& io() { return clGameIo::getInstance(); }
};

// Converts grid directions from degrees to radians for the sin and cos calls in the ground test.
const float kDegToRad = 0.017453292f;

}  // namespace

TEST_F(GameIoTest, TimeTableByModeStageAndDifficulty)
{
    struct Case {
        emGameMode mode;
        emStageId stage;
        emDifficulty diff;
        stRaceTimeTableParam want;
    };
    const Case cases[] = {
        {GAME_MODE_SINGLE, STAGE_ID_GRAND_CANYON, DIFFICULTY_VERY_EASY, {86, {51, 0, 0, 0}, 3}},
        {GAME_MODE_SINGLE, STAGE_ID_JUNGLE_MOUNTAIN, DIFFICULTY_EASY, {70, {26, 19, 0, 0}, 3}},
        {GAME_MODE_SINGLE, STAGE_ID_ICE_SNOW, DIFFICULTY_NORMAL, {60, {25, 25, 16, 0}, 2}},
        {GAME_MODE_SINGLE, STAGE_ID_FACTORY, DIFFICULTY_HARD, {50, {24, 24, 19, 14}, 2}},
        {GAME_MODE_SINGLE, STAGE_ID_FACTORY, DIFFICULTY_VERY_HARD, {44, {24, 24, 19, 14}, 2}},
        {GAME_MODE_TIMEATTACK, STAGE_ID_GRAND_CANYON, DIFFICULTY_VERY_EASY, {91, {53, 0, 0, 0}, 3}},
        {GAME_MODE_TIMEATTACK, STAGE_ID_ICE_SNOW, DIFFICULTY_EASY, {65, {28, 28, 19, 0}, 2}},
        {GAME_MODE_TIMEATTACK, STAGE_ID_FACTORY, DIFFICULTY_VERY_HARD, {55, {27, 27, 22, 17}, 2}},
        {GAME_MODE_VERSUS, STAGE_ID_JUNGLE_MOUNTAIN, DIFFICULTY_NORMAL, {75, {27, 20, 0, 0}, 3}},
        {GAME_MODE_VERSUS, STAGE_ID_FACTORY, DIFFICULTY_HARD, {55, {27, 27, 22, 17}, 2}},
        {GAME_MODE_VERSUS, STAGE_ID_GRAND_CANYON, DIFFICULTY_VERY_EASY, {91, {53, 0, 0, 0}, 3}},
    };
    // All cases run on one instance in sequence, so each expected table also shows that the result
    // does not carry over from the case before it.
    for (const Case& c : cases) {
        io().setGameMode(c.mode);
        io().setStageId(c.stage);
        io().setDifficulty(c.diff);
        io().updateRaceTimeTable();
        const stRaceTimeTableParam& t = io().getRaceTimeTable();
        std::string what = "mode " + std::to_string(c.mode) + " stage " + std::to_string(c.stage) + " difficulty " +
                           std::to_string(c.diff);
        EXPECT_EQ(t.m_first_time, c.want.m_first_time) << what;
        for (int g = 0; g < 4; ++g) {
            EXPECT_EQ(t.m_lap_add_time[g], c.want.m_lap_add_time[g]) << what << " gate " << g;
        }
        EXPECT_EQ(t.m_lap_max, c.want.m_lap_max) << what;
        // The lap count must also match the per-stage getCourseLapMax, whatever the mode or
        // difficulty.
        EXPECT_EQ(t.m_lap_max, clGameIo::getCourseLapMax(c.stage)) << what;
    }

    // No mode: nothing is copied, the additions pile onto what is there.
    io().setGameMode(GAME_MODE_SINGLE);
    io().setStageId(STAGE_ID_GRAND_CANYON);
    io().setDifficulty(DIFFICULTY_VERY_EASY);
    io().updateRaceTimeTable();
    // Writes the member directly, bypassing setGameMode, to reach the no-mode path.
    io().m_game_mode = GAME_MODE_NO;
    io().updateRaceTimeTable();
    // Worked example: the first update gives 86 and 51 for very easy on the grand canyon. The
    // second, with no mode, leaves 92 and 52, so 6 and 1 were added on top. Gate 1 stays 0.
    EXPECT_EQ(io().getRaceTimeTable().m_first_time, 92);
    EXPECT_EQ(io().getRaceTimeTable().m_lap_add_time[0], 52);
    EXPECT_EQ(io().getRaceTimeTable().m_lap_add_time[1], 0);

    // A damaged difficulty from the backup image is held to the table.
    io().setGameMode(GAME_MODE_SINGLE);
    // An out-of-range difficulty must still produce a table entry; 74 is the value expected for
    // it.
    io().setDifficulty(DIFFICULTY_TERMINAL);
    io().updateRaceTimeTable();
    EXPECT_EQ(io().getRaceTimeTable().m_first_time, 74);
}

TEST_F(GameIoTest, GridPlaces)
{
    // As the expected sums combine them, entry 0 is the origin of the grid, entry 1 a column step
    // and entry 2 a row step.
    const clGameIo::sStageParam& jun = clGameIo::l_stage_param[STAGE_ID_JUNGLE_MOUNTAIN];
    const stGridSetting& o = jun.m_grid_param2[0];
    const stGridSetting& c = jun.m_grid_param2[1];
    const stGridSetting& r = jun.m_grid_param2[2];
    io().setStageId(STAGE_ID_JUNGLE_MOUNTAIN);
    io().setGameMode(GAME_MODE_SINGLE);

    // Single: the cabinet car takes place 19, row 9 (odd, so shifted aside).
    stGridSetting p0 = io().getGridSettingParam(PLAYER_ID_1);
    // Place 19 is 2*9+1. Column 1 adds c once, row 9 adds r nine times, and the odd-row shift adds
    // a hundredth of c.
    EXPECT_FLOAT_EQ(p0.m_x, o.m_x + c.m_x + 9.0f * r.m_x + 0.01f * c.m_x);
    EXPECT_FLOAT_EQ(p0.m_z, o.m_z + c.m_z + 9.0f * r.m_z + 0.01f * c.m_z);
    EXPECT_FLOAT_EQ(p0.m_dir, o.m_dir);
    // The first computer slot takes place 0, which is the origin itself.
    stGridSetting c4 = io().getGridSettingParam(static_cast<emPlayerId>(PLAYER_COM_TOP));
    EXPECT_FLOAT_EQ(c4.m_x, o.m_x);
    EXPECT_FLOAT_EQ(c4.m_y, o.m_y);
    EXPECT_FLOAT_EQ(c4.m_z, o.m_z);
    // Computer cars in odd rows are not shifted.
    stGridSetting c6 = io().getGridSettingParam(static_cast<emPlayerId>(6));
    EXPECT_FLOAT_EQ(c6.m_x, o.m_x + r.m_x);
    EXPECT_FLOAT_EQ(c6.m_z, o.m_z + r.m_z);

    // Versus: the cabinets take places 10 to 13 behind the ten computer cars.
    io().setGameMode(GAME_MODE_VERSUS);
    // Player 2 takes place 11, row 5 column 1, and is shifted. Player 3 takes place 12, row 6
    // column 0.
    stGridSetting v1 = io().getGridSettingParam(PLAYER_ID_2);
    EXPECT_FLOAT_EQ(v1.m_x, o.m_x + c.m_x + 5.0f * r.m_x + 0.01f * c.m_x);
    EXPECT_FLOAT_EQ(v1.m_z, o.m_z + c.m_z + 5.0f * r.m_z + 0.01f * c.m_z);
    stGridSetting v2 = io().getGridSettingParam(PLAYER_ID_3);
    EXPECT_FLOAT_EQ(v2.m_x, o.m_x + 6.0f * r.m_x);
    EXPECT_FLOAT_EQ(v2.m_z, o.m_z + 6.0f * r.m_z);
    // Entry 2 of the starting grid table starts at 2 and keeps whatever value it is set to.
    EXPECT_EQ(io().getStartingGridTable(2), 2);
    io().setStartingGridTable(2, 0);
    EXPECT_EQ(io().getStartingGridTable(2), 0);

    // Time attack: the one start, whatever the slot.
    io().setGameMode(GAME_MODE_TIMEATTACK);
    // The slots cover player slots, computer slots and slot 23; all of them get m_grid_param.
    for (int p : {0, 3, 4, 23}) {
        stGridSetting t = io().getGridSettingParam(static_cast<emPlayerId>(p));
        EXPECT_FLOAT_EQ(t.m_x, jun.m_grid_param.m_x);
        EXPECT_FLOAT_EQ(t.m_z, jun.m_grid_param.m_z);
        EXPECT_FLOAT_EQ(t.m_dir, jun.m_grid_param.m_dir);
    }
}

// Every place a race can put a car stands on the stage's ground and faces
// along the course.
TEST_F(GameIoTest, EveryGridPlaceIsOnTheRoadFacingAlongIt)
{
    // Indexed by stage id, so the order must follow emStageId.
    const char* const units[] = {"grd", "jun", "ice", "fac"};
    for (int s = 0; s < STAGE_ID_TERMINAL; ++s) {
        course::Course c;
        std::string error;
        ASSERT_TRUE(course::loadCourse(std::string(KELMOR_SOURCE_DIR) + "/courses/" + units[s] + ".course", &c, &error))
            << error;
        course::Built b = course::buildCourse(c);
        io().setStageId(static_cast<emStageId>(s));
        clGroundColl::setGround(io().getStageColl(), nullptr);
        struct Mode {
            emGameMode mode;
            int others;
        };
        for (Mode m : {Mode{GAME_MODE_SINGLE, 19}, Mode{GAME_MODE_VERSUS, 10}, Mode{GAME_MODE_TIMEATTACK, 0}}) {
            io().setGameMode(m.mode);
            // Other cars per mode are 19, 10 and 0. The slots checked are the player slots plus
            // that many.
            ASSERT_EQ(io().getOtherCarMember(), m.others);
            for (int p = 0; p < PLAYER_COM_TOP + m.others; ++p) {
                stGridSetting g = io().getGridSettingParam(static_cast<emPlayerId>(p));
                std::string what = std::string(units[s]) + " mode " + std::to_string(m.mode) + " slot " + std::to_string(p);
                // The probe point is raised 100 above the place's height; the check needs ground
                // found under it.
                stVector3 at = {g.m_x, g.m_y + 100.0f, g.m_z};
                float h = 0.0f;
                EXPECT_TRUE(clGroundColl::chkPoint(&at, &h, nullptr, nullptr)) << what;
                // A linear search for the station nearest the place in the x-z plane.
                const course::Station* st = &b.stations[0];
                for (const course::Station& x : b.stations) {
                    if (std::hypot(x.x - g.m_x, x.z - g.m_z) < std::hypot(st->x - g.m_x, st->z - g.m_z)) st = &x;
                }
                // With x = sin and z = cos, a direction of 0 faces +z. For a unit tangent, a dot
                // product above 0.9 means the car faces within about 26 degrees of the course
                // direction.
                float hx = std::sin(g.m_dir * kDegToRad), hz = std::cos(g.m_dir * kDegToRad);
                EXPECT_GT(hx * st->tx + hz * st->tz, 0.9f) << what;
            }
        }
        clGroundColl::setGround(nullptr, nullptr);
    }
}

TEST_F(GameIoTest, StageConstants)
{
    const char* const names[] = {"GRAND CANYON", "JUNGLE MOUNTAIN", "ICE SNOW", "FACTORY"};
    const int panels[] = {3, 5, 4, 7};
    for (int s = 0; s < STAGE_ID_TERMINAL; ++s) {
        io().setStageId(static_cast<emStageId>(s));
        EXPECT_STREQ(clGameIo::getStageParam(s)->m_stage_name, names[s]);
        // The lap line count is the stage index plus one: one gate on the grand canyon, four on
        // the factory.
        EXPECT_EQ(io().getLapLineMember(), s + 1);
        EXPECT_EQ(clGameIo::getStageDifficulty(static_cast<emStageId>(s)), s);
        EXPECT_NE(io().getStageColl(), nullptr);
        EXPECT_NE(io().getStageWall(), nullptr);
        EXPECT_NE(io().getStageCameraWall(), nullptr);
        ASSERT_NE(io().getJumpActionParam(), nullptr);
        EXPECT_EQ(io().getJumpActionParam()->m_member, panels[s]);
    }
    io().setStageId(STAGE_ID_FACTORY);
    // Fixed end coordinates of the factory's gate at index 3.
    EXPECT_FLOAT_EQ(io().getLapLine(3).m_1[0], 6000.0f);
    EXPECT_FLOAT_EQ(io().getLapLine(3).m_2[1], -2800.0f);
}

TEST_F(GameIoTest, CarFileNames)
{
    EXPECT_STREQ(clGameIo::getCarFileName(CAR_ID_Q3_A), "data-kelmor/car_data/Q3_A/Q3_A1_Q3_A.lno");
    EXPECT_STREQ(clGameIo::getCarBodyFileName(CAR_ID_Q1_OC1), "data-kelmor/car_data2/Q1_OC/Q1_OC03/Q1OC_03_Q1_OC03.lno");
    EXPECT_STREQ(clGameIo::getCarBodyFileName(CAR_ID_Q2_OC4), "data-kelmor/car_data2/Q2_OC/Q2_OC04/Q2_OC04_Q2_OC_04.lno");
    EXPECT_STREQ(clGameIo::getCarBodyFileName(CAR_ID_Q3_OC7), "data-kelmor/car_data2/Q3_OC/Q3_OC05/Q3_OC05_Q3_OC05.lno");
    EXPECT_STREQ(clGameIo::getShadowCarFileName(CAR_ID_Q2_B), "data-kelmor/car_data2/Q2_b_shadow.lno");
    EXPECT_STREQ(clGameIo::getShadowCarFileName(CAR_ID_Q1_OC6), "data-kelmor/car_data2/Q1_a_shadow.lno");
    EXPECT_STREQ(clGameIo::getCarTireFileName(CAR_ID_Q1_B, TIRE_DETAIL_HI),
                 "data-kelmor/car_data2/Q1_B/Q1_B_tire_hi/Q1_B_tire_hi.lno");
    EXPECT_STREQ(clGameIo::getCarTireFileName(CAR_ID_Q2_OC2, TIRE_DETAIL_MID),
                 "data-kelmor/car_data2/Q2_OC/Q2_OC_tire_mid/Q2_OC_tire_mid.lno");
    // Every car id must have a low-detail tire file, while only player cars up to
    // CAR_ID_PLAYER_CAR_END have a high-detail one.
    for (int id = CAR_ID_TOP; id < CAR_ID_TERMINAL; ++id) {
        bool player = id <= CAR_ID_PLAYER_CAR_END;
        EXPECT_EQ(clGameIo::getCarTireFileName(static_cast<emCarId>(id), TIRE_DETAIL_HI) != nullptr, player) << id;
        EXPECT_NE(clGameIo::getCarTireFileName(static_cast<emCarId>(id), TIRE_DETAIL_LOW), nullptr) << id;
    }
    // The per-slot overload follows the car id set for that slot.
    io().setCarId(PLAYER_ID_3, CAR_ID_Q2_A);
    EXPECT_STREQ(io().getCarFileName(PLAYER_ID_3), "data-kelmor/car_data/Q2_A/Q2_A_Q2_A.lno");
}

TEST_F(GameIoTest, PlayLifeAndCounters)
{
    EXPECT_EQ(io().getOtherCarMember(), 1);
    EXPECT_EQ(io().getStageId(), STAGE_ID_JUNGLE_MOUNTAIN);
    EXPECT_EQ(io().getCabinetColor(PLAYER_ID_4), CABINET_COLOR_GREEN);
    io().setGameMode(GAME_MODE_VERSUS);
    // Setting no mode after versus leaves the other-car count at versus's 10.
    io().setGameMode(GAME_MODE_NO);
    EXPECT_EQ(io().getOtherCarMember(), 10);

    io().updateRaceWinner(PLAYER_ID_2);
    io().updateRaceWinner(PLAYER_ID_2);
    // Repeated wins by the same player add up; a new winner restarts the count at 1.
    EXPECT_EQ(io().getCurrentStraightWinCount(), 2);
    io().updateRaceWinner(PLAYER_ID_3);
    EXPECT_EQ(io().getCurrentStraightWinCount(), 1);
    for (int i = 0; i < 120; ++i) {
        io().updateRaceWinner(PLAYER_ID_3);
        io().addContinuedWinCount(PLAYER_ID_1);
    }
    // 120 increments leave both counters at 99, so each saturates there.
    EXPECT_EQ(io().getCurrentStraightWinCount(), 99);
    EXPECT_EQ(io().getContinuedWinCount(PLAYER_ID_1), 99);

    io().setMirrorMode(true);
    for (int i = 0; i < 3; ++i) io().incContinueCount();
    // end() clears the win counters and the winner and restores 19 other cars. It keeps the
    // continue count and mirror mode; begin() then zeroes the continue count.
    EXPECT_TRUE(io().end());
    EXPECT_EQ(io().getContinueCount(), 3);
    EXPECT_EQ(io().getOtherCarMember(), 19);
    EXPECT_EQ(io().getContinuedWinCount(PLAYER_ID_1), 0);
    EXPECT_EQ(io().getRaceWinner(), PLAYER_ID_NO);
    EXPECT_TRUE(io().isMirrorMode());
    EXPECT_TRUE(io().begin());
    EXPECT_EQ(io().getContinueCount(), 0);
}

// No fixture here, because the configuration must exist before create(), which is where the
// machine id is read.
TEST(GameIo, TakesTheMachineIdFromTheConfiguration)
{
    clSqAppConf::create();
    clSqAppConf::getInstance().setMachineId(PLAYER_ID_3);
    ASSERT_TRUE(clGameIo::create());
    EXPECT_EQ(clGameIo::getInstance().getActiveMachineId(), PLAYER_ID_3);
    EXPECT_EQ(clGameIo::getInstance().getDifficulty(), DIFFICULTY_NORMAL);
    // Torn down in the reverse order of creation.
    clGameIo::destroy();
    clSqAppConf::destroy();
}
