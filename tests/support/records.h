#pragma once

#include "kelmor/records/bookkeeping.h"
#include "base/game_def-kelmor.h"
#include "kelmor/records/rank_time_attack.h"
#include "kelmor/records/ranking_memory.h"

namespace testsupport {

// The bookkeeping (from the defaults unless one exists) with a play of this
// mode and stage open, as the menu chain opens it.
inline clBookkeeping& openPlay(nsKelmorGameDef::emGameMode hmode, nsKelmorGameDef::emStageId hstage,
                               clClock& hclock = clClock::system())
{
    if (!clBookkeeping::isLive()) {
        stBookkeeping b;
        clBookkeeping::defaults(&b);
        clBookkeeping::create(b, hclock);
    }
    clBookkeeping& books = clBookkeeping::getInstance();
    books.startPlay(false);
    books.setStage(hstage);
    books.setMode(hmode);
    return books;
}

// The counts of a stage in the bookkeeping's working copy.
inline const stStage& playedStage(nsKelmorGameDef::emStageId hstage)
{
    return clBookkeeping::getInstance().getBookkeepingWork().m_stage[hstage];
}

// Sets a stage's time-attack record (entry 0 of its list), making the
// ranking memory and the list from the defaults (or the backup image) when
// there are none; dropGrades() removes what this made.
inline void setStageRecord(nsKelmorGameDef::emStageId hstage, int hms)
{
    if (!clRankingMemory::isLive()) {
        stRankingMemory rows;
        rows.init();
        clRankingMemory::create(clBackup::isLive() ? clBackup::getInstance().getRankingMemory() : rows);
    }
    clTimeAttackGrade::create(stRankingMemory::RANK_MAX);
    clTimeAttackParam top = clTimeAttackGrade::getInstance().getGradeParam(hstage, 0);
    top.m_race_time = hms;
    clTimeAttackGrade::getInstance().setGradeParam(top, hstage, 0);
}

inline void dropGrades()
{
    clTimeAttackGrade::destroy();
    clRankingMemory::destroy();
}

}  // namespace testsupport
