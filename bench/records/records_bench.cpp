// The records' work of a play's end, a ranking entry and a save, each held
// under 50 microseconds of CPU.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "kelmor/records/bookkeeping.h"
#include "kelmor/records/game_backup.h"
#include "kelmor/records/rank_time_attack.h"
#include "kelmor/records/ranking_memory.h"
#include "platform/amBackup.h"
#include "support/test_support.h"

namespace {

// The image of the defaults, installed without backup memory.
class BenchBackup : public clBackup {
public:
    // A BenchBackup goes into the singleton slot only when the slot is empty, so every benchmark
    // shares one image.
    static void install()
    {
        if (sm_instance == nullptr) sm_instance = new BenchBackup();
    }
};

// The fake clock given to the bookkeeping; BM_EndPlay moves it on by hand.
testsupport::FakeClock l_clock;

// Every benchmark calls this: the backup is installed only once, while the bookkeeping, ranking
// memory and time-attack grades are created again from the backup's records.
void makeRecords()
{
    BenchBackup::install();
    clBackup& b = clBackup::getInstance();
    clBookkeeping::create(b.getBookkeeping(), l_clock);
    clRankingMemory::create(b.getRankingMemory());
    clTimeAttackGrade::create(stRankingMemory::RANK_MAX);
}

void BM_EndPlay(benchmark::State& state)
{
    makeRecords();
    clBookkeeping& books = clBookkeeping::getInstance();
    for (auto _ : state) {
        books.startPlay(false);
        books.setStage(nsKelmorGameDef::STAGE_ID_ICE_SNOW);
        books.setMode(nsKelmorGameDef::GAME_MODE_SINGLE);
        books.addBoostUseCount();
        // The fake clock moves on by 90,000,000 before endPlay, so each play spans a set, nonzero
        // time.
        l_clock.advance(90 * 1000000LL);
        books.endPlay();
    }
    benchmark::DoNotOptimize(clBackup::getInstance().getBookkeeping());
}
BENCHMARK(BM_EndPlay)->Unit(benchmark::kMicrosecond);

void BM_RankEntryAndSort(benchmark::State& state)
{
    makeRecords();
    clTimeAttackGrade& grade = clTimeAttackGrade::getInstance();
    const nsKelmorGameDef::emStageId stage = nsKelmorGameDef::STAGE_ID_FACTORY;
    // The time starts at 200000 and falls by one each round, so round 1 enters 200000 and round 2
    // enters 199999.
    int ms = 200000;
    for (auto _ : state) {
        clTimeAttackParam p;
        p.m_race_time = ms;
        p.m_str = "NEW-";
        // The rank is asked for before the entry is written and sorted.
        benchmark::DoNotOptimize(grade.GetEntryRank(p.m_race_time, stage));
        grade.setGradeParam(p, stage, stRankingMemory::RANK_MAX);
        grade.Sort(stage);
        ms -= 1;  // every entry a new best
    }
}
BENCHMARK(BM_RankEntryAndSort)->Unit(benchmark::kMicrosecond);

// A save's buffers and seals for both copies of both records, without the
// transfer to backup memory.
void BM_SaveCopiesAndCrcs(benchmark::State& state)
{
    makeRecords();
    amBackupInit();
    const AM_BACKUP_RECORD main = {&amBackupDevInfo_BbBuSram, 0xC000, 4316, 1, 1, "KEL1-5"};
    const AM_BACKUP_RECORD small = {&amBackupDevInfo_BbBuSram, 0xE1B8, 60, 1, 1, "KEL1-1"};
    clBackup& b = clBackup::getInstance();
    for (auto _ : state) {
        // Each round gets fresh zeroed buffers filled from the backup's two records, so every
        // round copies and seals as a save would.
        std::vector<uint8_t> m(sizeof(stBackupData), 0), s(sizeof(stBackupData2), 0);
        std::memcpy(s.data(), &b.m_data2, s.size());
        std::memcpy(m.data(), &b.m_data, m.size());
        // Two passes of validation stand for the two copies of each record.
        for (int copy = 0; copy < 2; ++copy) {
            amBackupRecordValidate(&small, s.data());
            amBackupRecordValidate(&main, m.data());
        }
        benchmark::DoNotOptimize(m.data());
    }
}
BENCHMARK(BM_SaveCopiesAndCrcs)->Unit(benchmark::kMicrosecond);

}  // namespace
