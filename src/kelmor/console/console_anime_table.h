/*
 * Keeps every frame range the race console plays in one X-macro list, so that the enum and the
 * table expand from the same rows. Each row's RANGE_name index therefore always selects its own
 * row, and adding or reordering a row keeps both in step. Ranges may share an animation and
 * overlap: GAUGE_CHAGE loops 51..69, the tail of GAUGE_OPEN's 1..69. l_console_animes also lists
 * ids with no row here, such as 77 and 185, which are played only as whole files.
 */
#pragma once

#include "sprite/sprite_anime.h"

// Every frame range the race console plays, by animation: {first, end}
// plays frames first to end - 1. The parts play them from here, and the
// demo data writer and its check size each animation file from here.
//
// X(name, animation id, first, end, mode)
#define KELMOR_CONSOLE_RANGES(X)                         \
    X(TIME_OPEN, 206, 1, 80, ANM_FEND)                   \
    X(TIME_3DIG, 206, 101, 160, ANM_FEND)                \
    X(TIME_2DIG, 206, 301, 360, ANM_FEND)                \
    X(TIME_LIMIT, 206, 401, 460, ANM_FLOOP)              \
    X(TOTAL_TIME, 245, 0, 160, ANM_FEND)                 \
    X(LAP_LINE_RUN, 208, 1, 24, ANM_FEND)                \
    X(LAP_LINE_FIX, 208, 25, 43, ANM_FEND)               \
    X(START, 152, 1, 270, ANM_FEND)                      \
    X(TIME_UP, 219, 1, 250, ANM_FEND)                    \
    X(GOAL, 100, 30, 400, ANM_FEND)                      \
    X(LAP_OPEN, 123, 1, 160, ANM_FEND)                   \
    X(LAP_CHANGE, 123, 201, 230, ANM_FEND)               \
    X(LAP_FINAL, 123, 271, 300, ANM_FEND)                \
    X(LAP_FINAL_LOOP, 123, 301, 420, ANM_FLOOP)          \
    X(FINAL_LAP_BANNER, 216, 1, 82, ANM_FERASE)          \
    X(GAUGE_OPEN, 192, 1, 70, ANM_FEND)                  \
    X(GAUGE_CHAGE, 192, 51, 70, ANM_FLOOP)               \
    X(GAUGE_ACTION4, 192, 170, 200, ANM_FEND)            \
    X(GAUGE_FULL, 192, 225, 250, ANM_FEND)               \
    X(GAUGE_KEEP, 192, 251, 370, ANM_FLOOP)              \
    X(GAUGE_ON, 192, 381, 410, ANM_FLOOP)                \
    X(GAUGE_END, 192, 425, 440, ANM_FEND)                \
    X(GAUGE2_OPEN, 237, 1, 70, ANM_FEND)                 \
    X(GAUGE2_CHAGE, 237, 51, 70, ANM_FLOOP)              \
    X(GAUGE2_ACTION4, 237, 170, 200, ANM_FEND)           \
    X(GAUGE2_FULL, 237, 225, 250, ANM_FEND)              \
    X(GAUGE2_KEEP, 237, 251, 370, ANM_FLOOP)             \
    X(GAUGE2_ON, 237, 381, 410, ANM_FLOOP)               \
    X(METER_NORMAL, 162, 1, 60, ANM_FLOOP)               \
    X(METER_WHEEL, 104, 251, 370, ANM_FLOOP)             \
    X(METER_FULL, 178, 1, 60, ANM_FLOOP)                 \
    X(METER_MASK, 162, 1, 70, ANM_FEND)                  \
    X(POINT_ROW_1, 25, 81, 110, ANM_FEND)                \
    X(POINT_ROW_2, 25, 141, 170, ANM_FEND)               \
    X(COMBO_0, 222, 1, 10, ANM_FEND)                     \
    X(COMBO_1, 222, 11, 12, ANM_FLOOP)                   \
    X(COMBO_2, 222, 21, 26, ANM_FEND)                    \
    X(COMBO_3, 222, 41, 56, ANM_FEND)                    \
    X(COMBO_4, 222, 73, 80, ANM_FERASE)                  \
    X(COMBO_5, 222, 81, 86, ANM_FEND)                    \
    X(COMBO_6, 222, 87, 88, ANM_FLOOP)                   \
    X(COMBO_7, 222, 91, 96, ANM_FEND)                    \
    X(COMBO_8, 222, 101, 106, ANM_FEND)                  \
    X(COMBO_9, 222, 121, 136, ANM_FEND)                  \
    X(COMBO_10, 222, 153, 160, ANM_FERASE)               \
    X(COMBO_11, 222, 161, 166, ANM_FEND)                 \
    X(COMBO_12, 222, 171, 176, ANM_FEND)                 \
    X(COMBO_13, 222, 181, 186, ANM_FEND)                 \
    X(COMBO_14, 222, 191, 196, ANM_FEND)                 \
    X(COMBO_15, 222, 201, 202, ANM_FLOOP)                \
    X(COMBO_16, 222, 211, 226, ANM_FEND)                 \
    X(COMBO_17, 222, 243, 250, ANM_FERASE)               \
    X(PRESS_BOOST_IN, 204, 1, 30, ANM_FEND)              \
    X(PRESS_BOOST_LOOP, 204, 31, 62, ANM_FLOOP)          \
    X(PRESS_BOOST_OUT, 204, 63, 74, ANM_FEND)            \
    X(POS_START_2DIG, 98, 1, 140, ANM_FEND)              \
    X(POS_START_1DIG, 98, 401, 480, ANM_FEND)            \
    X(POS_RISE_FIRST, 98, 301, 330, ANM_FEND)            \
    X(POS_RISE_1DIG, 98, 541, 570, ANM_FEND)             \
    X(POS_RISE_2TO1, 98, 261, 290, ANM_FEND)             \
    X(POS_RISE_2DIG, 98, 141, 170, ANM_FEND)             \
    X(POS_FALL_1DIG, 98, 581, 610, ANM_FEND)             \
    X(POS_FALL_1TO2, 98, 221, 250, ANM_FEND)             \
    X(POS_FALL_2DIG, 98, 181, 210, ANM_FEND)             \
    X(POS_FIRST_LOOP, 98, 341, 400, ANM_FLOOP)           \
    X(LANDING_AMAZING, 88, 1, 105, ANM_FERASE)           \
    X(LANDING_EXCELLENT, 88, 111, 215, ANM_FERASE)       \
    X(LANDING_GOOD, 88, 221, 325, ANM_FERASE)            \
    X(LANDING_FANTASTIC, 88, 326, 430, ANM_FERASE)       \
    X(LANDING_SCORE, 75, 1, 118, ANM_FERASE)             \
    X(JUMP_GUIDE_START, 148, 101, 116, ANM_FEND)         \
    X(JUMP_GUIDE_LOOP, 148, 117, 172, ANM_FLOOP)         \
    X(JUMP_GUIDE_END, 148, 175, 184, ANM_FERASE)         \
    X(EXTEND_CHECK, 93, 1, 115, ANM_FERASE)              \
    X(EXTEND_LAP, 93, 201, 315, ANM_FERASE)

namespace nsConsoleAnime {

// One row: m_end is exclusive, and players pass m_end - m_first as the size. TIME_OPEN {206, 1,
// 80} plays frames 1..79. COMBO_1 {11, 12} loops the single frame 11.
struct stRange {
    int m_anime_id;
    int m_first;
    int m_end;
    ANM m_mode;
};

// The enumerators follow the list order, so RANGE_TERMINAL equals the row count and sizes l_range.
enum emRange {
// The variadic form discards every column but the name, so both macros can consume the same
// five-column rows.
#define KELMOR_CONSOLE_RANGE_ENUM(name, ...) RANGE_##name,
    KELMOR_CONSOLE_RANGES(KELMOR_CONSOLE_RANGE_ENUM)
#undef KELMOR_CONSOLE_RANGE_ENUM
        RANGE_TERMINAL
};

// Rows fill the table in list order. Since one list drives both, no index can point at another
// row's data. A row's mode and range are read only through play(), which ignores m_anime_id.
inline constexpr stRange l_range[RANGE_TERMINAL] = {
#define KELMOR_CONSOLE_RANGE_ROW(name, id, first, end, mode) {id, first, end, mode},
    KELMOR_CONSOLE_RANGES(KELMOR_CONSOLE_RANGE_ROW)
#undef KELMOR_CONSOLE_RANGE_ROW
};

// Every animation the console plays, and the whole files it plays as created.
inline constexpr int l_console_animes[] = {206, 245, 208, 77,  152, 219, 100, 123, 216, 192, 237, 162,
                                           104, 178, 185, 25,  222, 204, 98,  88,  75,  148, 93};

}  // namespace nsConsoleAnime
