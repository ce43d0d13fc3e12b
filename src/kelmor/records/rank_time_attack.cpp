/*
 * Creates the time-attack lists once, and only after the ranking memory exists.
 */
#include "kelmor/records/rank_time_attack.h"

bool clTimeAttackGrade::create(int hnum)
{
    return createOnce(sm_instance, hnum, clRankingMemory::isLive(), "time-attack");
}
