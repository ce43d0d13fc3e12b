#pragma once

#include "kelmor/records/rank_grade_list.h"
#include "kelmor/records/ranking_memory.h"
#include "base/singleton.h"

struct stTimeAttackGradeTraits {
    typedef clTimeAttackParam Param;
    static Param stored(int hstage, int hrank) { return clRankingMemory::getInstance().getTimeRanking(hstage, hrank); }
    // clTimeCompareFunc: faster first.
    static bool before(const Param& a, const Param& b) { return a.m_race_time < b.m_race_time; }
    static bool beats(int htime, const Param& e) { return e.m_race_time > htime; }
    static int key(const Param& e) { return e.m_race_time; }
};

// The time-attack lists of the four stages, built from the ranking memory.
class clTimeAttackGrade : public teSingleton<clTimeAttackGrade>, public teRankGradeList<stTimeAttackGradeTraits> {
public:
    // Needs the ranking memory; a rank size outside 1 to 20 is refused.
    static bool create(int hnum);
    ~clTimeAttackGrade() override {}

private:
    friend class teRankGradeList;
    explicit clTimeAttackGrade(int hnum) : teRankGradeList(hnum) {}
};
