#pragma once

// The registry entries (sprite_id.h) of the menus: the time display's digits,
// the loading gauges and the bitmap font of the start-up gauge.

#define KELMOR_MENU_SPRITE_IMAGES(X) \
    X(IMAGE_ID_SEL_COMMON_TIME_3, 161, "sel_common_time_3") \
    X(IMAGE_ID_SEL_COMMON_TIME_2, 162, "sel_common_time_2") \
    X(IMAGE_ID_SEL_COMMON_TIME_1, 163, "sel_common_time_1") \
    X(IMAGE_ID_SEL_COMMON_TIME_0, 164, "sel_common_time_0") \
    X(IMAGE_ID_SEL_COMMON_TIME_7, 165, "sel_common_time_7") \
    X(IMAGE_ID_SEL_COMMON_TIME_6, 166, "sel_common_time_6") \
    X(IMAGE_ID_SEL_COMMON_TIME_5, 167, "sel_common_time_5") \
    X(IMAGE_ID_SEL_COMMON_TIME_4, 168, "sel_common_time_4") \
    X(IMAGE_ID_SEL_COMMON_TIME_9, 169, "sel_common_time_9") \
    X(IMAGE_ID_SEL_COMMON_TIME_8, 170, "sel_common_time_8") \
    X(IMAGE_ID_SEL_RANK_NAME_S_2, 499, "sel_rank_name_s_2")

#define KELMOR_MENU_SPRITE_ANIMES(X) \
    X(ANIME_ID_SEL_COMMON_BOTTOM_DECIDE, 53, "sel_common_bottom_decide") \
    X(ANIME_ID_SEL_TIPS_LOADING_A, 146, "sel_tips_loading_a") \
    X(ANIME_ID_SEL_TIPS_LOADING_B, 161, "sel_tips_loading_b") \
    X(ANIME_ID_SEL_COMMON_PART_TIME, 177, "sel_common_part_time") \
    X(ANIME_ID_SEL_TIPS_LOADING_BLACK, 189, "sel_tips_loading_black")
