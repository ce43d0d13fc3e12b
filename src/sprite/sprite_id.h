/*
 * Gathers every sprite id the program names into three X-macro tables, one each for images, UV
 * records and animations, and turns each table into an enum inside nsSpriteId. Each feature header
 * included here supplies its own sub-tables, and the combined tables splice them in, so a row is
 * written once yet reaches every expansion. Any code can pass its own X to a table to build
 * parallel data from the same rows, such as a lookup from enumerator to file name. The enums are
 * only one such expansion. Values are the global ids themselves and follow no order, so no id can
 * be reached by arithmetic on another.
 */
#pragma once

#include "sprite/sprite_id_attract.h"
#include "sprite/sprite_id_close.h"
#include "sprite/sprite_id_console.h"
#include "sprite/sprite_id_menu.h"
#include "sprite/sprite_id_navi.h"
#include "sprite/sprite_id_rank.h"
#include "sprite/sprite_id_result.h"
#include "sprite/sprite_id_tips.h"

// The global sprite ids the code uses: images, UV records and animations,
// the same in every language. The catalogue generator checks each one against
// the catalogue source (catalogue/catalogue.txt), the data writer draws a card
// or writes an animation for each, and tests find them here. Add an id here
// and its row in the catalogue source together.
//
// X(name, global id, file name without folder and extension)

// The error display's message images and the lost-cabinet notice.
#define KELMOR_ERROR_SPRITE_IMAGES(X) \
    X(IMAGE_ID_SEL_ERROR_11, 2058, "sel_error_11") \
    X(IMAGE_ID_SEL_ERROR_12, 2059, "sel_error_12") \
    X(IMAGE_ID_SEL_ERROR_1001, 2266, "sel_error_1001") \
    X(IMAGE_ID_SEL_ERROR_1002, 2263, "sel_error_1002") \
    X(IMAGE_ID_SEL_ERROR_1003, 2264, "sel_error_1003") \
    X(IMAGE_ID_SEL_ERROR_1011, 2040, "sel_error_1011") \
    X(IMAGE_ID_SEL_ERROR_1012, 2042, "sel_error_1012") \
    X(IMAGE_ID_SEL_CAUTION_1021, 507, "sel_caution_1021") \
    X(IMAGE_ID_SEL_ERROR_1101, 2469, "sel_error_1101") \
    X(IMAGE_ID_SEL_ERROR_1102, 2468, "sel_error_1102") \
    X(IMAGE_ID_SEL_ERROR_1103, 2467, "sel_error_1103") \
    X(IMAGE_ID_SEL_ERROR_1104, 2472, "sel_error_1104") \
    X(IMAGE_ID_SEL_ERROR_1105, 2471, "sel_error_1105") \
    X(IMAGE_ID_SEL_ERROR_1111, 2660, "sel_error_1111") \
    X(IMAGE_ID_SEL_ERROR_1112, 2661, "sel_error_1112") \
    X(IMAGE_ID_SEL_ERROR_1113, 23, "sel_error_1113") \
    X(IMAGE_ID_SEL_ERROR_1114, 2663, "sel_error_1114") \
    X(IMAGE_ID_SEL_ERROR_1115, 43, "sel_error_1115") \
    X(IMAGE_ID_SEL_ERROR_1121, 142, "sel_error_1121") \
    X(IMAGE_ID_SEL_ERROR_1122, 145, "sel_error_1122") \
    X(IMAGE_ID_SEL_ERROR_1123, 144, "sel_error_1123") \
    X(IMAGE_ID_SEL_ERROR_1124, 140, "sel_error_1124") \
    X(IMAGE_ID_SEL_ERROR_1201, 993, "sel_error_1201") \
    X(IMAGE_ID_SEL_ERROR_1202, 994, "sel_error_1202") \
    X(IMAGE_ID_SEL_ERROR_1211, 827, "sel_error_1211") \
    X(IMAGE_ID_SEL_ERROR_1212, 826, "sel_error_1212") \
    X(IMAGE_ID_SEL_ERROR_1213, 825, "sel_error_1213") \
    X(IMAGE_ID_SEL_ERROR_1214, 830, "sel_error_1214") \
    X(IMAGE_ID_SEL_ERROR_1215, 829, "sel_error_1215") \
    X(IMAGE_ID_SEL_ERROR_1221, 1417, "sel_error_1221") \
    X(IMAGE_ID_SEL_ERROR_1222, 1415, "sel_error_1222") \
    X(IMAGE_ID_SEL_ERROR_1223, 1416, "sel_error_1223") \
    X(IMAGE_ID_SEL_ERROR_1224, 1418, "sel_error_1224") \
    X(IMAGE_ID_SEL_ERROR_1225, 1419, "sel_error_1225") \
    X(IMAGE_ID_SEL_ERROR_1301, 1226, "sel_error_1301") \
    X(IMAGE_ID_SEL_ERROR_1302, 1229, "sel_error_1302") \
    X(IMAGE_ID_SEL_ERROR_1303, 1228, "sel_error_1303") \
    X(IMAGE_ID_SEL_ERROR_1304, 1231, "sel_error_1304") \
    X(IMAGE_ID_SEL_ERROR_1305, 1230, "sel_error_1305") \
    X(IMAGE_ID_SEL_ERROR_1306, 1233, "sel_error_1306") \
    X(IMAGE_ID_SEL_LINK_LOST, 934, "sel_link_lost")

// The menu flow's message screen: its own message images (the others it
// shares with the seat notices and the lost-cabinet notice).
#define KELMOR_MESSAGE_SPRITE_IMAGES(X) \
    X(IMAGE_ID_SEL_ERROR_MENU_02, 766, "sel_error_menu_02") \
    X(IMAGE_ID_SEL_ERROR_MENU_03, 767, "sel_error_menu_03") \
    X(IMAGE_ID_SEL_ERROR_MENU_04, 2505, "sel_error_menu_04") \
    X(IMAGE_ID_SEL_ERROR_MENU_05, 2506, "sel_error_menu_05") \
    X(IMAGE_ID_SEL_ERROR_MENU_06, 763, "sel_error_menu_06") \
    X(IMAGE_ID_SEL_ERROR_MENU_07, 764, "sel_error_menu_07") \
    X(IMAGE_ID_SEL_ERROR_MENU_08, 759, "sel_error_menu_08") \
    X(IMAGE_ID_SEL_ERROR_MENU_09, 760, "sel_error_menu_09") \
    X(IMAGE_ID_SEL_ERROR_MENU_10, 936, "sel_error_menu_10") \
    X(IMAGE_ID_SEL_ERROR_MENU_11, 935, "sel_error_menu_11") \
    X(IMAGE_ID_SEL_ERROR_MENU_13, 933, "sel_error_menu_13") \
    X(IMAGE_ID_SEL_ERROR_STARTUP_01, 1868, "sel_error_startup_01")

// The coin display's digits, prompts and link advertisements.
#define KELMOR_COIN_SPRITE_IMAGES(X) \
    X(IMAGE_ID_CREDIT_DIGIT_0, 1834, "sel_credit_digit_0") \
    X(IMAGE_ID_CREDIT_DIGIT_1, 1833, "sel_credit_digit_1") \
    X(IMAGE_ID_CREDIT_DIGIT_2, 1836, "sel_credit_digit_2") \
    X(IMAGE_ID_CREDIT_DIGIT_3, 1835, "sel_credit_digit_3") \
    X(IMAGE_ID_CREDIT_DIGIT_4, 1830, "sel_credit_digit_4") \
    X(IMAGE_ID_CREDIT_DIGIT_5, 1829, "sel_credit_digit_5") \
    X(IMAGE_ID_CREDIT_DIGIT_6, 1832, "sel_credit_digit_6") \
    X(IMAGE_ID_CREDIT_DIGIT_7, 1831, "sel_credit_digit_7") \
    X(IMAGE_ID_CREDIT_DIGIT_8, 1839, "sel_credit_digit_8") \
    X(IMAGE_ID_CREDIT_DIGIT_9, 1838, "sel_credit_digit_9") \
    X(IMAGE_ID_CREDIT_SLASH, 2514, "sel_credit_slash") \
    X(IMAGE_ID_CREDIT_WORD, 1828, "sel_credit_word") \
    X(IMAGE_ID_FREE_PLAY, 2515, "atr_free_play") \
    X(IMAGE_ID_INSERT_PART_A, 78, "atr_insert_part_a") \
    X(IMAGE_ID_INSERT_PART_B, 2046, "atr_insert_part_b") \
    X(IMAGE_ID_INSERT_PART_LANG2, 2246, "atr_insert_part_lang2") \
    X(IMAGE_ID_INSERT_MORE, 922, "atr_insert_more") \
    X(IMAGE_ID_INSERT_COIN, 2720, "atr_insert_coin") \
    X(IMAGE_ID_LINK_AD_2, 1028, "atr_link_ad_2") \
    X(IMAGE_ID_LINK_AD_2_SUB, 856, "atr_link_ad_2_sub") \
    X(IMAGE_ID_LINK_AD_3, 1027, "atr_link_ad_3") \
    X(IMAGE_ID_LINK_AD_3_SUB, 855, "atr_link_ad_3_sub") \
    X(IMAGE_ID_LINK_AD_4, 1029, "atr_link_ad_4") \
    X(IMAGE_ID_LINK_AD_4_SUB, 857, "atr_link_ad_4_sub")

// The full image table: the rows written here first, then each feature's sub-table in turn. Every
// row carries its own id, so the order of rows fixes no value; it only sets the order in which an
// expansion visits them. The sub-table macros come from the headers included above, and a macro is
// expanded only where it is used, so they need only be defined before the first expansion. Sets of
// numbered rows do not run in step: CREDIT_DIGIT_0 is 1834 while DIGIT_1 is 1833, so DIGIT_0 + 4
// gives 1838, which is DIGIT_9.
#define KELMOR_SPRITE_IMAGES(X)                               \
    X(IMAGE_ID_SEL_TIPS_SPARK, 2, "sel_tips_spark")           \
    X(IMAGE_ID_WHITE_MASK, 542, "white_mask")                 \
    X(IMAGE_ID_SEL_ERROR_MESSAGE, 765, "sel_error_message")   \
    X(IMAGE_ID_BLACK_MASK, 920, "black_mask")                 \
    X(IMAGE_ID_COS_LAP, 1236, "cos_lap")                      \
    X(IMAGE_ID_COS_MAP, 1237, "cos_map")                      \
    X(IMAGE_ID_ATR_ROCK, 1238, "atr_rock")                    \
    X(IMAGE_ID_CONS_PACK_1, 1240, "cons_pack_1")              \
    X(IMAGE_ID_CONS_PACK_3, 1242, "cons_pack_3")              \
    X(IMAGE_ID_CONS_NOTICE_CHECK, 1525, "cons_notice_check")  \
    X(IMAGE_ID_CONS_MOTION_RESUME, 1528, "cons_motion_resume") \
    X(IMAGE_ID_CONS_MOTION_STOP, 1541, "cons_motion_stop")    \
    X(IMAGE_ID_SEL_RECOVER_MOVE, 2345, "sel_recover_move")    \
    X(IMAGE_ID_SEL_RECOVER_STOP, 2348, "sel_recover_stop")    \
    X(IMAGE_ID_CONS_NOTICE_SEAT, 2528, "cons_notice_seat")    \
    X(IMAGE_ID_CONS_NOTICE_BELT, 2530, "cons_notice_belt")    \
    X(IMAGE_ID_CONS_NOTICE_FLOOR, 2531, "cons_notice_floor")  \
    X(IMAGE_ID_CONS_NOTICE_HOLD, 2534, "cons_notice_hold")    \
    X(IMAGE_ID_CONS_NOTICE_WAIT, 2535, "cons_notice_wait")   \
    X(IMAGE_ID_EF_LINE_B, 1918, "ef_line_b")                  \
    KELMOR_CONSOLE_SPRITE_IMAGES(X)                           \
    KELMOR_MENU_SPRITE_IMAGES(X)                              \
    KELMOR_NAVI_SPRITE_IMAGES(X)                              \
    KELMOR_RESULT_SPRITE_IMAGES(X)                           \
    KELMOR_ERROR_SPRITE_IMAGES(X)                            \
    KELMOR_MESSAGE_SPRITE_IMAGES(X)                          \
    KELMOR_CLOSE_SPRITE_IMAGES(X)                            \
    KELMOR_TIPS_SPRITE_IMAGES(X)                             \
    KELMOR_ATTRACT_SPRITE_IMAGES(X)                          \
    KELMOR_COIN_SPRITE_IMAGES(X)                             \
    KELMOR_RANK_SPRITE_IMAGES(X)

// UV records: X(name, global UV id, global image id of the file they cut)
#define KELMOR_SPRITE_UVS(X)                         \
    X(UV_ID_CONS_PACK_1_A, 2, IMAGE_ID_CONS_PACK_1)  \
    X(UV_ID_CONS_PACK_1_B, 3, IMAGE_ID_CONS_PACK_1) \
    KELMOR_CONSOLE_SPRITE_UVS(X)

// Animations: X(name, global animation id, file name)
#define KELMOR_SPRITE_ANIMES(X) \
    X(ANIME_ID_SEL_ERROR, 200, "sel_error") \
    X(ANIME_ID_ATR_VS_OK_S, 18, "atr_vs_ok_s") \
    X(ANIME_ID_ATR_VS_OK, 58, "atr_vs_ok") \
    X(ANIME_ID_ATR_TITLE_PRESS_START, 122, "atr_title_press_start") \
    X(ANIME_ID_ATR_TITLE_FREE_PLAY, 127, "atr_title_free_play") \
    X(ANIME_ID_ATR_TITLE_INSERT, 173, "atr_title_insert") \
    X(ANIME_ID_SEL_COMMON_CREDIT, 211, "sel_common_credit") \
    KELMOR_CLOSE_SPRITE_ANIMES(X) \
    KELMOR_TIPS_SPRITE_ANIMES(X) \
    KELMOR_CONSOLE_SPRITE_ANIMES(X) \
    KELMOR_MENU_SPRITE_ANIMES(X) \
    KELMOR_NAVI_SPRITE_ANIMES(X) \
    KELMOR_RESULT_SPRITE_ANIMES(X) \
    KELMOR_RANK_SPRITE_ANIMES(X)

namespace nsSpriteId {

// The values 0 and 1 are taken before the table, so no row may use either. C++ accepts two
// enumerators with the same value, so a repeated id in the rows compiles without complaint, while
// a repeated name does not compile.
enum emImageId {
    IMAGE_ID_NONE = 0,  // absent: the catalogue's empty row
    IMAGE_ID_HIDE = 1,  // draws nothing; the target that hides an image
// Each row becomes "name = id,". The variadic tail swallows the third column whatever it holds: a
// file name string in the image and animation tables, or an image enumerator in the UV table. That
// column therefore never reaches the enums.
#define KELMOR_SPRITE_ENUM(name, id, ...) name = id,
    KELMOR_SPRITE_IMAGES(KELMOR_SPRITE_ENUM)
};

// UV ids reserve the same 0 and 1 but form a separate enum, so equal numbers across the two never
// clash. UV_ID_CONS_PACK_1_A is 2, and so is IMAGE_ID_SEL_TIPS_SPARK.
enum emUVId {
    UV_ID_NONE = 0,
    UV_ID_HIDE = 1,
    // The enum expansion discards each row's image enumerator, so a misspelt one is caught only by
    // an expansion that uses the third column.
    KELMOR_SPRITE_UVS(KELMOR_SPRITE_ENUM)
};

// Animations reserve only 0. Unlike images and UVs they have no hide value, so a row may use 1.
enum emAnimeId {
    ANIME_ID_NONE = 0,
    // One helper serves all three enums, so it stays defined until this last expansion; undefining
    // it afterwards frees the name for other headers.
    KELMOR_SPRITE_ANIMES(KELMOR_SPRITE_ENUM)
#undef KELMOR_SPRITE_ENUM
};

}  // namespace nsSpriteId
