#pragma once

#include "kelmor/game_def-kelmor.h"

// Declaration the referee needs until the race grades are built: it gives
// the grade it was set to and records what it was asked.
namespace nsRaceGrade {

struct stGradeQuery {
    int calls = 0;
    nsKelmorGameDef::emStageId stage = nsKelmorGameDef::STAGE_ID_NO;
    float time = 0.0f;
    bool goal = false;
    int position = 0;
    int grade = 0;  // the answer
};
inline stGradeQuery g_grade_query;

inline void getPlayerGrade(nsKelmorGameDef::emStageId hstage, float htime, bool hgoal, int hposition, int& hgrade,
                           int& hcomment_grade)
{
    stGradeQuery& q = g_grade_query;
    ++q.calls;
    q.stage = hstage;
    q.time = htime;
    q.goal = hgoal;
    q.position = hposition;
    hgrade = q.grade;
    hcomment_grade = q.grade;
}

}  // namespace nsRaceGrade

// Declaration the race needs until the ranking grades are built: the stage
// record of each stage's time-attack list, which tests may set.
struct clTimeAttackParam {
    int m_race_time = 599999;  // milliseconds
    nsKelmorGameDef::emCarId m_car_id = nsKelmorGameDef::CAR_ID_DEFAULT;
};

class clTimeAttackGrade {
public:
    static clTimeAttackParam getGradeParam(nsKelmorGameDef::emStageId hstage, int)
    {
        return hstage >= nsKelmorGameDef::STAGE_ID_TOP && hstage <= nsKelmorGameDef::STAGE_ID_END ? sm_top[hstage]
                                                                                                  : clTimeAttackParam();
    }
    static inline clTimeAttackParam sm_top[nsKelmorGameDef::STAGE_ID_TERMINAL];
};
