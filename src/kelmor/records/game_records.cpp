/*
 * Builds and tears down the records singletons. RecordsCreate makes the backup image first,
 * because the bookkeeping and ranking memory are created from its sections. It applies the monthly
 * team reset to that image before the two grade lists read their rows through the ranking memory.
 */
#include "kelmor/records/game_records.h"

#include <ctime>

#include "kelmor/records/bookkeeping.h"
#include "kelmor/records/game_backup.h"
#include "kelmor/records/rank_team_work.h"
#include "kelmor/records/rank_time_attack.h"
#include "kelmor/records/ranking_memory.h"

bool RecordsCreate(clClock& hclock)
{
    clBackup::create();
    clBackup& backup = clBackup::getInstance();
    if (!clBookkeeping::create(backup.getBookkeeping(), hclock)) {
        return false;
    }
    if (!clRankingMemory::create(backup.getRankingMemory())) {
        return false;
    }
    // wallUs is in microseconds; dividing by a million gives whole seconds for localtime_r.
    const std::time_t now = std::time_t(hclock.wallUs() / 1000000);
    std::tm local = {};
    localtime_r(&now, &local);
    clRankingMemory::monthlyReset(backup, clRankingMemory::monthStamp(local.tm_year, local.tm_mon));
    return clTimeAttackGrade::create(stRankingMemory::RANK_MAX) && clTeamWorkGrade::create(stRankingMemory::RANK_MAX);
}

void RecordsDestroy()
{
    clBookkeeping::destroy();
    clTeamWorkGrade::destroy();
    clTimeAttackGrade::destroy();
    clRankingMemory::destroy();
    clBackup::destroy();
}
