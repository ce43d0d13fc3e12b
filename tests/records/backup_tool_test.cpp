/*
 * Runs the backup tool as its own program to write a record file with region, language, speed,
 * difficulty, stage plays, a time ranking row and a calibration centre, then starts the game's
 * backup over that file and checks that each value loads as given. A second write asking for
 * difficulty 5 must exit with code 2 and leave difficulty at 4, and a dump of the same file must
 * exit with 0.
 */
#include "kelmor/records/game_backup.h"
#include "kelmor/records/ranking_memory.h"
#include "records_fixture.h"
#include "support/test_programs.h"

using namespace recordstest;

namespace {

// Runs the tool with these arguments; its exit code.
int runTool(std::vector<std::string> hargs)
{
    hargs.insert(hargs.begin(), testsupport::backupToolPath());
    return testsupport::runProgram(hargs);
}

}  // namespace

class BackupTool : public RecordsTest {};

TEST_F(BackupTool, WritesWhatTheGameLoads)
{
    // The library is shut while the tool writes the file and is opened again at 380, so the backup
    // created below reads the file as the tool left it.
    bcLibExit();
    ASSERT_EQ(0, runTool({"write", bbStandinSramPath(), "region=1", "language=2", "speed=1", "difficulty=4",
                          "plays=2:7", "time=0:0:65432:ZED-:3", "record=0", "center=0x7000"}));
    EXPECT_EQ(2, runTool({"write", bbStandinSramPath(), "difficulty=5"}));
    ASSERT_EQ(1, bcLibInit());
    region(1);
    ASSERT_TRUE(clBackup::create());
    clBackup& b = clBackup::getInstance();
    EXPECT_FALSE(b.isWriteRequest());
    EXPECT_EQ(b.getGameIo().m_language_mode, 2);
    EXPECT_EQ(b.getGameIo().m_speed_meter_mark, 1);
    EXPECT_EQ(b.getGameIo().m_difficulty, 4);
    EXPECT_EQ(b.getVolumeSetting(1).m_center, 0x7000);
    EXPECT_EQ(b.getBookkeeping().m_stage[2].m_num_play[0], 7u);
    EXPECT_EQ(b.getTARaceData(nsKelmorGameDef::STAGE_ID_GRAND_CANYON).init_data, 1);
    ASSERT_TRUE(clRankingMemory::create(b.getRankingMemory()));
    const clTimeAttackParam best = clRankingMemory::getInstance().getTimeRanking(0, 0);
    EXPECT_EQ(best.m_race_time, 65432);
    EXPECT_EQ(best.m_str, "ZED-");
    EXPECT_EQ(best.m_car_id, 3);
    EXPECT_EQ(0, runTool({"dump", bbStandinSramPath()}));
}
