// Arbitrary main and small images, sealed with valid CRCs and ids, stored in
// the baseboard stand-in's backup SRAM; the game's records are made from
// them, the grades rank and sort, and a play is counted and closed.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "kelmor/bookkeeping.h"
#include "kelmor/game_backup.h"
#include "kelmor/game_records.h"
#include "kelmor/rank_team_work.h"
#include "kelmor/rank_time_attack.h"
#include "kernel/root_path.h"
#include "platform/amBackup.h"
#include "platform/bcLib.h"
#include "support/test_support.h"

namespace {

const AM_BACKUP_RECORD kMain[2] = {
    {&amBackupDevInfo_BbBuSram, 0xC000, 4316, 1, 1, "KEL1-5"},
    {&amBackupDevInfo_BbBuSram, 0xD0DC, 4316, 1, 1, "KEL1-5"},
};
const AM_BACKUP_RECORD kSmall[2] = {
    {&amBackupDevInfo_BbBuSram, 0xE1B8, 60, 1, 1, "KEL1-1"},
    {&amBackupDevInfo_BbBuSram, 0xE1F4, 60, 1, 1, "KEL1-1"},
};

testsupport::FakeClock* l_clock = nullptr;

int32_t word(const uint8_t* data, size_t size, size_t at)
{
    int32_t v = 0;
    for (size_t i = 0; i < 4; ++i) v |= int32_t(at + i < size ? data[at + i] : 0) << (8 * i);
    return v;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The stand-in's SRAM file in a folder of this run's own.
    char root[] = "/tmp/kelmor-fuzz-records-XXXXXX";
    if (mkdtemp(root) == nullptr) return 1;
    SetRootPath(root);
    amBackupInit();
    l_clock = new testsupport::FakeClock();
    return bcLibInit() == 1 ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> main(4316, 0), small(60, 0);
    std::memcpy(main.data(), data, size < main.size() ? size : main.size());
    if (size > main.size()) {
        const size_t rest = size - main.size();
        std::memcpy(small.data(), data + main.size(), rest < small.size() ? rest : small.size());
    }
    main[12] = 0;  // the cabinet's own region: another one only resets the platform
    amBackupRecordWriteDup(main.data(), kMain);
    amBackupRecordWriteDup(small.data(), kSmall);

    if (RecordsCreate(*l_clock)) {
        using namespace nsKelmorGameDef;
        clBookkeeping& books = clBookkeeping::getInstance();
        const emStageId stage = static_cast<emStageId>(word(data, size, 20) & 3);
        books.startPlay((word(data, size, 24) & 1) != 0);
        books.setStage(stage);
        books.setMode(static_cast<emGameMode>(word(data, size, 28) % 4 - 1));
        books.setPlayMember(static_cast<clBookkeeping::emPlayStyle>(word(data, size, 32) & 3));
        books.addJumpActionCount(word(data, size, 36));
        books.addRivalTakedownCount();
        float teamwork;
        const int32_t bits = word(data, size, 40);
        std::memcpy(&teamwork, &bits, sizeof teamwork);
        books.addTeamworkResult(teamwork);
        l_clock->advance(int64_t(uint32_t(word(data, size, 44))) * 1000);
        books.endRace(0.0f, true);
        books.endPlay();

        clTimeAttackGrade& times = clTimeAttackGrade::getInstance();
        clTeamWorkGrade& teams = clTeamWorkGrade::getInstance();
        times.GetEntryRank(word(data, size, 48), stage);
        teams.GetEntryRank(word(data, size, 52), stage);
        times.setGradeParam(times.getGradeParam(stage, 20), stage, 20);
        times.Sort(stage);
        teams.Sort(stage);
        for (int i = 0; i < 20; ++i) {
            clRankingMemory::getInstance().setTimeRanking(times.getGradeParam(stage, i), stage, i);
            clRankingMemory::getInstance().setTeamRanking(teams.getGradeParam(stage, i), stage, i);
        }
        clBackup::getInstance().update();
    }
    RecordsDestroy();
    return 0;
}
