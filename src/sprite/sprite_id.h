#pragma once

#include "sprite/sprite_id_console.h"
#include "sprite/sprite_id_menu.h"
#include "sprite/sprite_id_navi.h"
#include "sprite/sprite_id_result.h"

// The global sprite ids the code uses: images, UV records and animations,
// the same in every language. The catalogue generator checks each one against
// the catalogue source (catalogue/catalogue.txt), the data writer draws a card
// or writes an animation for each, and tests find them here. Add an id here
// and its row in the catalogue source together.
//
// X(name, global id, file name without folder and extension)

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
    KELMOR_RESULT_SPRITE_IMAGES(X)

// UV records: X(name, global UV id, global image id of the file they cut)
#define KELMOR_SPRITE_UVS(X)                         \
    X(UV_ID_CONS_PACK_1_A, 2, IMAGE_ID_CONS_PACK_1)  \
    X(UV_ID_CONS_PACK_1_B, 3, IMAGE_ID_CONS_PACK_1) \
    KELMOR_CONSOLE_SPRITE_UVS(X)

// Animations: X(name, global animation id, file name)
#define KELMOR_SPRITE_ANIMES(X) \
    X(ANIME_ID_SEL_ERROR, 200, "sel_error") \
    KELMOR_CONSOLE_SPRITE_ANIMES(X) \
    KELMOR_MENU_SPRITE_ANIMES(X) \
    KELMOR_NAVI_SPRITE_ANIMES(X) \
    KELMOR_RESULT_SPRITE_ANIMES(X)

namespace nsSpriteId {

enum emImageId {
    IMAGE_ID_NONE = 0,  // absent: the catalogue's empty row
    IMAGE_ID_HIDE = 1,  // draws nothing; the target that hides an image
#define KELMOR_SPRITE_ENUM(name, id, ...) name = id,
    KELMOR_SPRITE_IMAGES(KELMOR_SPRITE_ENUM)
};

enum emUVId {
    UV_ID_NONE = 0,
    UV_ID_HIDE = 1,
    KELMOR_SPRITE_UVS(KELMOR_SPRITE_ENUM)
};

enum emAnimeId {
    ANIME_ID_NONE = 0,
    KELMOR_SPRITE_ANIMES(KELMOR_SPRITE_ENUM)
#undef KELMOR_SPRITE_ENUM
};

}  // namespace nsSpriteId
