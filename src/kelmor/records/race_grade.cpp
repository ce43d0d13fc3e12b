/*
 * Turns a race result into a grade index 0 to 7 and picks a comment picture for a grade.
 * getPlayerGrade grades a finishing time by the stage's time row, and a car that did not finish by
 * its rank alone. getCommentImage draws one entry from that grade's comment set.
 */
#include "kelmor/records/race_grade.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace nsRaceGrade {

const float s_grade_time_table[nsKelmorGameDef::STAGE_ID_TERMINAL][8] = {
    {136.999f, 139.999f, 142.999f, 149.999f, 157.999f, 164.999f, 179.999f, 0.0f},
    {145.999f, 148.999f, 151.999f, 159.999f, 167.999f, 174.999f, 189.999f, 0.0f},
    {149.999f, 152.999f, 155.999f, 159.999f, 164.999f, 179.999f, 189.999f, 0.0f},
    {182.999f, 184.999f, 186.999f, 195.999f, 199.999f, 204.999f, 209.999f, 0.0f},
};

const int image_id_race_rank_list[GRADE_MAX] = {1817, 1907, 62, 492, 371, 1069, 2543, 1891};

const int result_rank_voice_id[GRADE_MAX] = {134, 135, 136, 137, 138, 139, 140, 141};

namespace {
const int s_comment_sss[] = {2182};
const int s_comment_ss[] = {1706};
const int s_comment_s[] = {1705, 1701};
const int s_comment_a[] = {2183, 1002, 2670};
const int s_comment_b[] = {2176, 1971, 157};
const int s_comment_c[] = {1969, 845, 1255};
const int s_comment_d[] = {1963, 2575, 1253};
const int s_comment_e[] = {1248, 37, 112};
}  // namespace

const stCommentSet s_comment_texture_table[GRADE_MAX] = {
    {1, s_comment_sss}, {1, s_comment_ss}, {2, s_comment_s}, {3, s_comment_a},
    {3, s_comment_b},   {3, s_comment_c},  {3, s_comment_d}, {3, s_comment_e},
};

void getPlayerGrade(nsKelmorGameDef::emStageId nStageId, float fPlayerTime, bool bGoalFlag, int nPlayerRank,
                    int& kPlayerGrade, int& kCommentGrade)
{
    // Both outputs start at the worst grade, so every early return leaves them written.
    kPlayerGrade = GRADE_WORST;
    kCommentGrade = GRADE_WORST;
    if (nStageId < nsKelmorGameDef::STAGE_ID_TOP || nStageId > nsKelmorGameDef::STAGE_ID_END) {
        std::fprintf(stderr, "race grade: stage %d has no grade times; graded E\n", int(nStageId));
        return;
    }
    if (!bGoalFlag) {
        // Without a goal, the letter comes from the rank alone (0 to 7 gives 5, 8 to 15 gives 6,
        // anything else gives 7), and the comment grade stays 7.
        kPlayerGrade = nPlayerRank <= 7 ? 5 : (nPlayerRank <= 15 ? 6 : 7);
        return;
    }
    if (!std::isfinite(fPlayerTime)) {
        return;
    }
    const float* row = s_grade_time_table[nStageId];
    int grade = 0;
    // Stops at the first column the time does not exceed: 141.0 on row 0 passes 136.999 and
    // 139.999 and stops at grade 2; a time over all seven columns ends at 7.
    while (grade < GRADE_WORST && fPlayerTime > row[grade]) {
        ++grade;
    }
    kPlayerGrade = grade;
    kCommentGrade = grade;
}

int getCommentImage(int kCommentGrade)
{
    if (kCommentGrade < 0 || kCommentGrade >= GRADE_MAX) {
        kCommentGrade = GRADE_WORST;
    }
    const stCommentSet& set = s_comment_texture_table[kCommentGrade];
    // Grade 2 has two pictures, so rand() % 2 picks either one.
    return set.m_list[std::rand() % set.m_num];
}

}  // namespace nsRaceGrade
