/*
 * Tests the per-stage time-attack and team-work rankings kept in the backup image, and the grade
 * singletons that read, place and sort them. Each test creates the records from a fake clock in
 * region 0, then checks one of four things: the default rows, the monthly team reset keyed to a
 * month stamp in the backup, how fields are narrowed into the image's bytes, or where a new entry
 * places and lands after Sort. The singletons are reached only through getInstance, so one test
 * destroys and recreates them to act as a restart.
 */
#include "kelmor/records/ranking_memory.h"

#include <cctype>

#include "kelmor/records/game_backup.h"
#include "kelmor/records/rank_team_work.h"
#include "kelmor/records/rank_time_attack.h"
#include "records_fixture.h"

using namespace recordstest;
using namespace nsKelmorGameDef;

class Ranking : public RecordsTest {
protected:
    void SetUp() override
    {
        RecordsTest::SetUp();
        // Every test runs in region 0, set here before any test body creates records.
        region(0);
    }
    clRankingMemory& memory() { return clRankingMemory::getInstance(); }
    clTimeAttackGrade& times() { return clTimeAttackGrade::getInstance(); }
    clTeamWorkGrade& teams() { return clTeamWorkGrade::getInstance(); }
    testsupport::FakeClock m_clock;  // November 2023
};

TEST_F(Ranking, FreshRowsAndTheirGrades)
{
    ASSERT_TRUE(RecordsCreate(m_clock));
    for (int s = 0; s < 4; ++s) {
        for (int r = 0; r < 20; ++r) {
            const clTimeAttackParam t = memory().getTimeRanking(s, r);
            // Default rows step by 3000 ms from 210000, so row 2 holds 216000 and car 2 (2 % 6).
            EXPECT_EQ(t.m_race_time, 210000 + 3000 * r);
            EXPECT_EQ(t.m_car_id, r % 6);
            EXPECT_EQ(t.m_str.size(), 4u);
            for (char ch : t.m_str) EXPECT_TRUE(std::isupper(static_cast<unsigned char>(ch)) || ch == '-') << t.m_str;
            const clTeamWorkParam k = memory().getTeamRanking(s, r);
            // Team defaults count down: row 0 has teamwork 40 and 200000 points, row 19 has 21 and
            // 10000.
            EXPECT_EQ(k.m_team_work, 40 - r);
            EXPECT_EQ(k.m_point_score, 200000 - 10000 * r);
            EXPECT_EQ(k.m_time_score, 0);
            EXPECT_EQ(k.m_car_id, r % 6);
            EXPECT_EQ(times().getGradeParam(static_cast<emStageId>(s), r).m_race_time, 210000 + 3000 * r);
        }
        // The spare starts as a copy of the best row.
        EXPECT_EQ(times().getGradeParam(static_cast<emStageId>(s), 20).m_race_time, 210000);
    }
    // A stage or rank outside the table is refused.
    EXPECT_EQ(memory().getTimeRanking(4, 0).m_race_time, 10000);
    // An out-of-range team rank is refused the same way: it yields a fixed fallback row instead of
    // reading past the table.
    EXPECT_EQ(memory().getTeamRanking(0, 20).m_str, "ORVA");
    // create is refused for the arguments 0 and 21 alike, and needs the earlier instance destroyed
    // first.
    clTimeAttackGrade::destroy();
    EXPECT_FALSE(clTimeAttackGrade::create(0));
    EXPECT_FALSE(clTimeAttackGrade::create(21));
}

TEST_F(Ranking, ANewMonthResetsTheTeamRowsOnce)
{
    // November 2023: years since 1900 123, month 10.
    const uint8_t stamp = uint8_t((10 + 12 * 123 + 80) % 256);
    EXPECT_EQ(clRankingMemory::monthStamp(123, 10), stamp);
    ASSERT_TRUE(clBackup::create());
    clBackup& b = clBackup::getInstance();
    stTeamRanking& row = b.getRankingMemory().m_team_ranking[STAGE_ID_FACTORY][3];
    // Rows are seeded before the records exist, so the effect of the first creation in a new month
    // can be seen.
    row.m_team_work_team_score = 99;
    row.m_team_work_time = 123456;
    b.getRankingMemory().m_time_ranking[STAGE_ID_FACTORY][3].m_time_attack_time = 5;
    ASSERT_FALSE(b.isWriteRequest());

    ASSERT_TRUE(RecordsCreate(m_clock));
    EXPECT_EQ(b.getGameIo().m_teamrank_month, stamp);
    EXPECT_TRUE(b.isWriteRequest());
    const clTeamWorkParam k = memory().getTeamRanking(STAGE_ID_FACTORY, 3);
    // The reset rewrote the teamwork score to the default for row 3 (40 - 3) but kept the team
    // time and left the time-attack row alone.
    EXPECT_EQ(k.m_team_work, 37);
    EXPECT_EQ(k.m_time_score, 123456);
    EXPECT_EQ(memory().getTimeRanking(STAGE_ID_FACTORY, 3).m_race_time, 5);
    EXPECT_EQ(teams().getGradeParam(STAGE_ID_FACTORY, 3).m_team_work, 37);

    // The same month again changes nothing.
    b.update();
    ASSERT_FALSE(b.isWriteRequest());
    // The change is made after the stamp is saved; since the month is unchanged, recreating must
    // keep 77 and raise no write.
    b.getRankingMemory().m_team_ranking[STAGE_ID_FACTORY][3].m_team_work_team_score = 77;
    clTimeAttackGrade::destroy();
    clTeamWorkGrade::destroy();
    clRankingMemory::destroy();
    ASSERT_TRUE(RecordsCreate(m_clock));
    EXPECT_FALSE(b.isWriteRequest());
    EXPECT_EQ(memory().getTeamRanking(STAGE_ID_FACTORY, 3).m_team_work, 77);
}

TEST_F(Ranking, RowsStoreBytesAsTheImageHoldsThem)
{
    ASSERT_TRUE(RecordsCreate(m_clock));
    clBackup& b = clBackup::getInstance();
    b.update();
    // Any nonzero motion byte reads back as motion_stop, and setTimeRanking writes it back as 1.
    b.getRankingMemory().m_time_ranking[1][2].m_time_attack_motion_button = 2;
    clTimeAttackParam t = memory().getTimeRanking(1, 2);
    EXPECT_TRUE(t.m_motion_stop);
    t.m_car_id = 300;
    t.m_boost_use_num = 257;
    t.m_str = "ABCDEFG";
    memory().setTimeRanking(t, 1, 2);
    const stTimeRanking row = b.getRankingMemory().m_time_ranking[1][2];
    EXPECT_EQ(row.m_time_attack_motion_button, 1);
    // Values too wide for a byte keep only their low byte: 300 % 256 = 44 and 257 % 256 = 1. The
    // name keeps only its first 4 characters.
    EXPECT_EQ(row.m_time_attack_car_id, 44);
    EXPECT_EQ(row.m_time_attack_use_boost_num, 1);
    EXPECT_EQ(0, std::memcmp(row.m_time_attack_str, "ABCD", 4));
    // Writing a row through setTimeRanking raises no write request by itself.
    EXPECT_FALSE(b.isWriteRequest());

    clTeamWorkParam k = memory().getTeamRanking(3, 19);
    k.m_time_score = 0x01020304;
    k.m_team_work = 256 + 7;
    memory().setTeamRanking(k, 3, 19);
    // The team row's time lies unaligned at byte 13 of the row, little-endian.
    const uint8_t* raw = reinterpret_cast<const uint8_t*>(&b.m_data) + 2124 + 400 * 3 + 20 * 19;
    EXPECT_EQ(raw[13], 0x04);
    EXPECT_EQ(raw[16], 0x01);
    // Teamwork 263 is stored as its low byte 7, right after the four time bytes 13 to 16.
    EXPECT_EQ(raw[17], 7);
    EXPECT_EQ(memory().getTeamRanking(3, 19).m_time_score, 0x01020304);
}

TEST_F(Ranking, EntryPlacesAndTheStoredOrder)
{
    ASSERT_TRUE(RecordsCreate(m_clock));
    const emStageId s = STAGE_ID_JUNGLE_MOUNTAIN;
    struct Case {
        int ms;
        int place;
    } cases[] = {
        {209999, 1},           // faster than the first
        {210000, 2},           // equal to index 0: after it
        {210000 + 3000 * 7, 9},  // equal to index 7
        {267000, 0},           // equal to the last ranked row and the spare beats nothing
        {999999, 0},
    };
    // Places are 1-based and a tie goes after the equal row: index 7 holds 231000, so an equal
    // time gets place 9. Zero means no place, as for 267000, which equals row 19.
    for (const Case& c : cases) EXPECT_EQ(times().GetEntryRank(c.ms, s), c.place) << c.ms;

    // Team: equal to the lowest ranked value is never place 20.
    EXPECT_EQ(teams().GetEntryRank(41, s), 1);
    EXPECT_EQ(teams().GetEntryRank(40, s), 2);
    const int lowest = teams().GetEntryRank(21, s);
    // A value equal to the lowest teamwork (21) may come back as 0 or 21, but never 20.
    EXPECT_TRUE(lowest == 0 || lowest == 21) << lowest;

    // A new time equal to index 7 is stored where it was announced, the
    // former twentieth row drops into the spare.
    clTimeAttackParam fresh;
    fresh.m_race_time = 210000 + 3000 * 7;
    fresh.m_str = "NEW-";
    const int announced = times().GetEntryRank(fresh.m_race_time, s);
    // Index 20 is the spare slot. The entry is written there and Sort moves it to index announced
    // - 1 = 8, behind the old row 7, which keeps its default name.
    times().setGradeParam(fresh, s, 20);
    times().Sort(s);
    EXPECT_EQ(times().getGradeParam(s, announced - 1).m_str, "NEW-");
    EXPECT_EQ(times().getGradeParam(s, 7).m_str, clRankingMemory::memo_name_tbl_1P[7]);
    // The row it displaced (former row 19, 267000) ends up in the spare.
    EXPECT_EQ(times().getGradeParam(s, 20).m_race_time, 267000);
    // After the sort, the 20 ranked times are in ascending order.
    for (int i = 1; i < 20; ++i) {
        EXPECT_LE(times().getGradeParam(s, i - 1).m_race_time, times().getGradeParam(s, i).m_race_time);
    }

    // Team rows of equal teamwork: the larger time first.
    clTeamWorkParam a = teams().getGradeParam(s, 5), b = teams().getGradeParam(s, 6);
    a.m_team_work = b.m_team_work = 30;
    a.m_time_score = 100;
    b.m_time_score = 200;
    teams().setGradeParam(a, s, 5);
    teams().setGradeParam(b, s, 6);
    clTeamWorkParam spare = teams().getGradeParam(s, 19);
    spare.m_team_work = 0;
    teams().setGradeParam(spare, s, 20);
    teams().Sort(s);
    // Rows 7 to 9 (33 to 31) move up; then the three rows of 30.
    EXPECT_EQ(teams().getGradeParam(s, 5).m_team_work, 33);
    // Teamwork 33, 32 and 31 move up to rows 5 to 7. The three 30s follow with the larger time
    // first: 200, 100, then old row 10's 0.
    EXPECT_EQ(teams().getGradeParam(s, 8).m_time_score, 200);
    EXPECT_EQ(teams().getGradeParam(s, 9).m_time_score, 100);
    EXPECT_EQ(teams().getGradeParam(s, 10).m_time_score, 0);
}
