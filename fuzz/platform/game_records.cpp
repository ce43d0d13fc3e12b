// Arbitrary main and small images, sealed with valid CRCs and ids, stored in
// the baseboard stand-in's backup SRAM; the game's records are made from
// them, the grades rank and sort, and a play is counted and closed.
#include <cstring>
#include <vector>

#include "kelmor/records/bookkeeping.h"
#include "kelmor/records/game_backup.h"
#include "kelmor/records/game_records.h"
#include "kelmor/records/rank_team_work.h"
#include "kelmor/records/rank_time_attack.h"

#include "records_fuzz.h"

namespace {

// The two copies of the 60-byte small record sit back to back in backup SRAM: 0xE1F4 is 0xE1B8
// plus 60.
const AM_BACKUP_RECORD kSmall[2] = {
    {&amBackupDevInfo_BbBuSram, 0xE1B8, 60, 1, 1, "KEL1-1"},
    {&amBackupDevInfo_BbBuSram, 0xE1F4, 60, 1, 1, "KEL1-1"},
};

}  // namespace

using recordsfuzz::word;

extern "C" int LLVMFuzzerInitialize(int*, char***) { return recordsfuzz::start(); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Input beyond the main image fills the small record, up to 60 bytes. For example, MAIN_SIZE +
    // 10 bytes fill the first 10, and the rest stay zero.
    std::vector<uint8_t> small(60, 0);
    if (size > recordsfuzz::MAIN_SIZE) {
        const size_t rest = size - recordsfuzz::MAIN_SIZE;
        std::memcpy(small.data(), data + recordsfuzz::MAIN_SIZE, rest < small.size() ? rest : small.size());
    }
    recordsfuzz::storeMain(data, size);
    // The small record is written to both copies, with the main image stored just before.
    amBackupRecordWriteDup(small.data(), kSmall);

    // The books, grades and backup are driven only when records are created from the stored
    // images.
    if (RecordsCreate(*recordsfuzz::clock())) {
        using namespace nsKelmorGameDef;
        clBookkeeping& books = clBookkeeping::getInstance();
        // Each setting comes from the input word at a fixed offset, from 20 to 52 in steps of 4.
        const emStageId stage = static_cast<emStageId>(word(data, size, 20) & 3);
        books.startPlay((word(data, size, 24) & 1) != 0);
        books.setStage(stage);
        books.setMode(static_cast<emGameMode>(word(data, size, 28) % 4 - 1));
        books.setPlayMember(static_cast<clBookkeeping::emPlayStyle>(word(data, size, 32) & 3));
        books.addJumpActionCount(word(data, size, 36));
        books.addRivalTakedownCount();
        float teamwork;
        const int32_t bits = word(data, size, 40);
        // The word's bits are copied into a float, so any bit pattern, including NaN and the
        // infinities, reaches the teamwork result.
        std::memcpy(&teamwork, &bits, sizeof teamwork);
        books.addTeamworkResult(teamwork);
        // The word is read as unsigned and scaled by 1000. For example, 5 advances the clock by
        // 5000.
        recordsfuzz::clock()->advance(int64_t(uint32_t(word(data, size, 44))) * 1000);
        books.endRace(0.0f, true);
        books.endPlay();

        clTimeAttackGrade& times = clTimeAttackGrade::getInstance();
        clTeamWorkGrade& teams = clTeamWorkGrade::getInstance();
        times.GetEntryRank(word(data, size, 48), stage);
        teams.GetEntryRank(word(data, size, 52), stage);
        times.setGradeParam(times.getGradeParam(stage, 20), stage, 20);
        times.Sort(stage);
        teams.Sort(stage);
        // After sorting, entries 0 to 19 of both grade tables for the stage are copied into
        // ranking memory, then the backup is updated.
        for (int i = 0; i < 20; ++i) {
            clRankingMemory::getInstance().setTimeRanking(times.getGradeParam(stage, i), stage, i);
            clRankingMemory::getInstance().setTeamRanking(teams.getGradeParam(stage, i), stage, i);
        }
        clBackup::getInstance().update();
    }
    // Destroys the records after every input, whether or not creation succeeded.
    RecordsDestroy();
    return 0;
}
