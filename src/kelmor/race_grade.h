#pragma once

#include <algorithm>
#include <string>

#include "kelmor/game_def-kelmor.h"

// The grade a finishing time earns, 0 (SSS) to 7 (E), and the tables the
// result screens pick by grade.
namespace nsRaceGrade {

enum { GRADE_MAX = 8, GRADE_WORST = 7 };

// Seconds per stage: a time at or under column g earns grade g; only the
// first seven columns are used.
extern const float s_grade_time_table[nsKelmorGameDef::STAGE_ID_TERMINAL][8];

// The letter picture of each grade.
extern const int image_id_race_rank_list[GRADE_MAX];
// The rank voice of each grade (global voice list of the race sound).
extern const int result_rank_voice_id[GRADE_MAX];

struct stCommentSet {
    int m_num;
    const int* m_list;
};
// The one-line comments to choose from, by comment grade.
extern const stCommentSet s_comment_texture_table[GRADE_MAX];

// kPlayerGrade is the letter shown; kCommentGrade picks the comments and the
// voice. Both are written on every call. A time that is not finite, or a
// stage without a row, grades E.
void getPlayerGrade(nsKelmorGameDef::emStageId nStageId, float fPlayerTime, bool bGoalFlag, int nPlayerRank,
                    int& kPlayerGrade, int& kCommentGrade);

// A comment picture of the grade's set, chosen by rand().
int getCommentImage(int kCommentGrade);

}  // namespace nsRaceGrade

// Declaration the race needs until the ranking grades are built: the stage
// record of each stage's time-attack list, which tests may set.
struct clTimeAttackParam {
    int m_race_time = 599999;  // milliseconds
    nsKelmorGameDef::emCarId m_car_id = nsKelmorGameDef::CAR_ID_DEFAULT;
};

// One place of a stage's time-attack list.
struct stTimeAttackRankEntry {
    std::string m_str;
    int m_race_time = 599999;  // milliseconds
    nsKelmorGameDef::emCarId m_car_id = nsKelmorGameDef::CAR_ID_DEFAULT;
    int m_boost_use_num = 0;
    bool m_motion_stop = false;
};

class clTimeAttackGrade {
public:
    static constexpr int RANK_MAX = 20;
    // The place 1..20 a time would take, 21 when none.
    static int GetEntryRank(int htime_ms, nsKelmorGameDef::emStageId hstage)
    {
        int place = 1;
        for (int i = 0; i < RANK_MAX; ++i) {
            place += sm_list[hstage][i].m_race_time <= htime_ms ? 1 : 0;
        }
        return place;
    }
    // The 21st place is the spare one a new entry goes into.
    static stTimeAttackRankEntry* getList(nsKelmorGameDef::emStageId hstage) { return sm_list[hstage]; }
    static void Sort(nsKelmorGameDef::emStageId hstage)
    {
        std::stable_sort(sm_list[hstage], sm_list[hstage] + RANK_MAX + 1,
                         [](const stTimeAttackRankEntry& a, const stTimeAttackRankEntry& b) {
                             return a.m_race_time < b.m_race_time;
                         });
    }
    static inline stTimeAttackRankEntry sm_list[nsKelmorGameDef::STAGE_ID_TERMINAL][RANK_MAX + 1];

    static clTimeAttackParam getGradeParam(nsKelmorGameDef::emStageId hstage, int)
    {
        return hstage >= nsKelmorGameDef::STAGE_ID_TOP && hstage <= nsKelmorGameDef::STAGE_ID_END ? sm_top[hstage]
                                                                                                  : clTimeAttackParam();
    }
    static inline clTimeAttackParam sm_top[nsKelmorGameDef::STAGE_ID_TERMINAL];
};
