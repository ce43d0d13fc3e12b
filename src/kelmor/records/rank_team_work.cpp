/*
 * Creates the team-work lists once, and only after the ranking memory exists.
 */
#include "kelmor/records/rank_team_work.h"

bool clTeamWorkGrade::create(int hnum)
{
    return createOnce(sm_instance, hnum, clRankingMemory::isLive(), "team-work");
}
