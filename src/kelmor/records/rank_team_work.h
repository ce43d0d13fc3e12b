#pragma once

#include "kelmor/records/rank_grade_list.h"
#include "kelmor/records/ranking_memory.h"
#include "base/singleton.h"

struct stTeamWorkGradeTraits {
    typedef clTeamWorkParam Param;
    static Param stored(int hstage, int hrank) { return clRankingMemory::getInstance().getTeamRanking(hstage, hrank); }
    // clTeamWorkCompareFunc: higher teamwork first, then the larger time.
    static bool before(const Param& a, const Param& b)
    {
        return a.m_team_work > b.m_team_work || (a.m_team_work == b.m_team_work && a.m_time_score > b.m_time_score);
    }
    static bool beats(int hteam_work, const Param& e) { return e.m_team_work < hteam_work; }
    static int key(const Param& e) { return e.m_team_work; }
};

// The team-work lists of the four stages, built from the ranking memory.
class clTeamWorkGrade : public teSingleton<clTeamWorkGrade>, public teRankGradeList<stTeamWorkGradeTraits> {
public:
    static bool create(int hnum);
    ~clTeamWorkGrade() override {}

private:
    friend class teRankGradeList;
    explicit clTeamWorkGrade(int hnum) : teRankGradeList(hnum) {}
};
