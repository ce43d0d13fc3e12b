#pragma once

#include <algorithm>
#include <string>

#include "base/game_def-kelmor.h"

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
