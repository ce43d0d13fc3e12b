/*
 * Supplies the image and animation rows of the tips and loading screens for the registry in
 * sprite_id.h. Each tips picture has a plain row with _MILE and _KM rows beside it, for example
 * IMAGE_ID_SEL_TIPS_SPEED at 573, _SPEED_MILE at 923 and _SPEED_KM at 1594. The three ids are
 * unrelated, so a unit variant is chosen by name, never derived from the plain id.
 */
#pragma once

// The registry entries (sprite_id.h) of the screens between the menus and a
// race: the tips pages with the pictures they replace in by language and
// speed unit, and the loading screen.

#define KELMOR_TIPS_SPRITE_IMAGES(X) \
    X(IMAGE_ID_SEL_TIPS_SPEED, 573, "sel_tips_speed") \
    X(IMAGE_ID_SEL_TIPS_JUMP, 9, "sel_tips_jump") \
    X(IMAGE_ID_SEL_TIPS_BOOST, 44, "sel_tips_boost") \
    X(IMAGE_ID_SEL_TIPS3_RANK, 2056, "sel_tips3_rank") \
    X(IMAGE_ID_SEL_TIPS3_TIME, 1205, "sel_tips3_time") \
    X(IMAGE_ID_SEL_TIPS_SPEED_MILE, 923, "sel_tips_speed_mile") \
    X(IMAGE_ID_SEL_TIPS_JUMP_MILE, 862, "sel_tips_jump_mile") \
    X(IMAGE_ID_SEL_TIPS_BOOST_MILE, 2591, "sel_tips_boost_mile") \
    X(IMAGE_ID_SEL_TIPS_SPEED_KM, 1594, "sel_tips_speed_km") \
    X(IMAGE_ID_SEL_TIPS_JUMP_KM, 803, "sel_tips_jump_km") \
    X(IMAGE_ID_SEL_TIPS_BOOST_KM, 1911, "sel_tips_boost_km") \
    X(IMAGE_ID_SEL_TIPS3_RANK_MILE, 2417, "sel_tips3_rank_mile") \
    X(IMAGE_ID_SEL_TIPS3_TIME_MILE, 514, "sel_tips3_time_mile") \
    X(IMAGE_ID_SEL_TIPS3_RANK_KM, 572, "sel_tips3_rank_km") \
    X(IMAGE_ID_SEL_TIPS3_TIME_KM, 1632, "sel_tips3_time_km") \
    X(IMAGE_ID_SEL_PL_MESSAGE_SEAT, 1168, "sel_pl_message_seat")

// The tips pages' animations come in groups of BG, A and B. Within a group the ids are as
// unrelated as elsewhere: 181, 39 and 154 for the first group.
#define KELMOR_TIPS_SPRITE_ANIMES(X) \
    X(ANIME_ID_SEL_TIPS_BG_CUS, 181, "sel_tips_bg_cus") \
    X(ANIME_ID_SEL_TIPS_A_CUS, 39, "sel_tips_a_cus") \
    X(ANIME_ID_SEL_TIPS_B_CUS, 154, "sel_tips_b_cus") \
    X(ANIME_ID_SEL_TIPS2_BG_CUS, 238, "sel_tips2_bg_cus") \
    X(ANIME_ID_SEL_TIPS2_A_CUS, 180, "sel_tips2_a_cus") \
    X(ANIME_ID_SEL_TIPS2_B_CUS, 255, "sel_tips2_b_cus") \
    X(ANIME_ID_SEL_TIPS3_BG_CUS, 48, "sel_tips3_bg_cus") \
    X(ANIME_ID_SEL_TIPS3_A_CUS, 82, "sel_tips3_a_cus") \
    X(ANIME_ID_SEL_TIPS3_B_CUS, 140, "sel_tips3_b_cus") \
    X(ANIME_ID_SEL_TIPS_S_BG_CUS, 29, "sel_tips_s_bg_cus") \
    X(ANIME_ID_SEL_TIPS_S_A_CUS, 84, "sel_tips_s_a_cus") \
    X(ANIME_ID_SEL_TIPS_S_B_CUS, 257, "sel_tips_s_b_cus") \
    X(ANIME_ID_SEL_TIPS_D_BG_CUS, 102, "sel_tips_d_bg_cus") \
    X(ANIME_ID_SEL_TIPS_D_A_CUS, 160, "sel_tips_d_a_cus") \
    X(ANIME_ID_SEL_TIPS_D_B_CUS, 99, "sel_tips_d_b_cus") \
    X(ANIME_ID_SEL_PL_MESSAGE_CUS, 65, "sel_PL_message_cus")
