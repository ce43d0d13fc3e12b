/*
 * Supplies the menu screens' image and animation rows for the registry's full tables: digit sets,
 * player slot pictures, stage names and the continue window's digits. The digit sets of ten do not
 * follow their digits. sel_common_time fills 161 to 170 in the order 3, 2, 1, 0, 7, 6, 5, 4, 9, 8,
 * so IMAGE_ID_SEL_COMMON_TIME_0 + 1 gives 165, the image for 7. sel_wait_time fills 2136 to 2145
 * in yet another order, starting 9, 8, 5, 4. sel_wait_credit is the only set that runs straight,
 * and it runs downwards: digit d is 1050 - d, so 3 gives 1047, IMAGE_ID_SEL_WAIT_CREDIT_3.
 * sel_continue_win is scattered, from 2315 for 0 to 397 for 9. Digits are therefore best chosen
 * through a ten-entry table built from these names.
 */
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
    X(IMAGE_ID_SEL_RANK_NAME_S_2, 499, "sel_rank_name_s_2") \
    X(IMAGE_ID_SEL_WAIT_TIME_9, 2136, "sel_wait_time_9") \
    X(IMAGE_ID_SEL_WAIT_TIME_8, 2137, "sel_wait_time_8") \
    X(IMAGE_ID_SEL_WAIT_TIME_5, 2138, "sel_wait_time_5") \
    X(IMAGE_ID_SEL_WAIT_TIME_4, 2139, "sel_wait_time_4") \
    X(IMAGE_ID_SEL_WAIT_TIME_7, 2140, "sel_wait_time_7") \
    X(IMAGE_ID_SEL_WAIT_TIME_6, 2141, "sel_wait_time_6") \
    X(IMAGE_ID_SEL_WAIT_TIME_1, 2142, "sel_wait_time_1") \
    X(IMAGE_ID_SEL_WAIT_TIME_0, 2143, "sel_wait_time_0") \
    X(IMAGE_ID_SEL_WAIT_TIME_3, 2144, "sel_wait_time_3") \
    X(IMAGE_ID_SEL_WAIT_TIME_2, 2145, "sel_wait_time_2") \
    X(IMAGE_ID_SEL_WAIT_CREDIT_9, 1041, "sel_wait_credit_9") \
    X(IMAGE_ID_SEL_WAIT_CREDIT_8, 1042, "sel_wait_credit_8") \
    X(IMAGE_ID_SEL_WAIT_CREDIT_7, 1043, "sel_wait_credit_7") \
    X(IMAGE_ID_SEL_WAIT_CREDIT_6, 1044, "sel_wait_credit_6") \
    X(IMAGE_ID_SEL_WAIT_CREDIT_5, 1045, "sel_wait_credit_5") \
    X(IMAGE_ID_SEL_WAIT_CREDIT_4, 1046, "sel_wait_credit_4") \
    X(IMAGE_ID_SEL_WAIT_CREDIT_3, 1047, "sel_wait_credit_3") \
    X(IMAGE_ID_SEL_WAIT_CREDIT_2, 1048, "sel_wait_credit_2") \
    X(IMAGE_ID_SEL_WAIT_CREDIT_1, 1049, "sel_wait_credit_1") \
    X(IMAGE_ID_SEL_WAIT_CREDIT_0, 1050, "sel_wait_credit_0") \
    X(IMAGE_ID_SEL_WAIT_WINDOW2, 842, "sel_wait_window2") \
    X(IMAGE_ID_SEL_WAIT_CREDIT_CONTINUE_CUS, 1001, "sel_wait_credit_continue_cus") \
    X(IMAGE_ID_SEL_WAIT_CREDIT_CREDIT, 2370, "sel_wait_credit_credit") \
    X(IMAGE_ID_SEL_WAIT_MESS_C, 762, "sel_wait_mess_c") \
    X(IMAGE_ID_SEL_WAIT_MESS_A, 2509, "sel_wait_mess_a") \
    X(IMAGE_ID_SEL_WAIT_MESS_D2, 1642, "sel_wait_mess_d2") \
    X(IMAGE_ID_SEL_WAIT_MESS_D3, 1641, "sel_wait_mess_d3") \
    X(IMAGE_ID_SEL_WAIT_MESS_D4, 1644, "sel_wait_mess_d4") \
    X(IMAGE_ID_SEL_STAGE_NAME_L_CAN, 2124, "sel_stage_name_l_can") \
    X(IMAGE_ID_SEL_STAGE_NAME_L_JUN, 2023, "sel_stage_name_l_jun") \
    X(IMAGE_ID_SEL_STAGE_NAME_L_VAL, 2199, "sel_stage_name_l_val") \
    X(IMAGE_ID_SEL_STAGE_NAME_L_HIL, 959, "sel_stage_name_l_hil") \
    X(IMAGE_ID_SEL_WAIT_1P_SHAPE, 2600, "sel_wait_1p_shape") \
    X(IMAGE_ID_SEL_WAIT_2P_SHAPE, 2710, "sel_wait_2p_shape") \
    X(IMAGE_ID_SEL_WAIT_3P_SHAPE, 2318, "sel_wait_3p_shape") \
    X(IMAGE_ID_SEL_WAIT_4P_SHAPE, 2313, "sel_wait_4p_shape") \
    X(IMAGE_ID_SEL_WAIT_1P_SHAPE_ADD, 1755, "sel_wait_1p_shape_add") \
    X(IMAGE_ID_SEL_WAIT_2P_SHAPE_ADD, 1451, "sel_wait_2p_shape_add") \
    X(IMAGE_ID_SEL_WAIT_3P_SHAPE_ADD, 1326, "sel_wait_3p_shape_add") \
    X(IMAGE_ID_SEL_WAIT_4P_SHAPE_ADD, 2213, "sel_wait_4p_shape_add") \
    X(IMAGE_ID_SEL_WAIT_1P_CUS, 1210, "sel_wait_1p_cus") \
    X(IMAGE_ID_SEL_WAIT_2P_CUS, 1108, "sel_wait_2p_cus") \
    X(IMAGE_ID_SEL_WAIT_3P_CUS, 48, "sel_wait_3p_cus") \
    X(IMAGE_ID_SEL_WAIT_4P_CUS, 1754, "sel_wait_4p_cus") \
    X(IMAGE_ID_SEL_WAIT_GLAY_W_1, 2110, "sel_wait_glay_w_1") \
    X(IMAGE_ID_SEL_WAIT_GLAY_W_2, 2112, "sel_wait_glay_w_2") \
    X(IMAGE_ID_SEL_WAIT_GLAY_W_3, 2111, "sel_wait_glay_w_3") \
    X(IMAGE_ID_SEL_WAIT_GLAY_YOU, 506, "sel_wait_glay_you") \
    X(IMAGE_ID_SEL_WAIT_YOU_CUS, 1445, "sel_wait_you_cus") \
    X(IMAGE_ID_SEL_WAIT_YOU_W1_CUS, 496, "sel_wait_you_w1_cus") \
    X(IMAGE_ID_SEL_WAIT_YOU_W2_CUS, 600, "sel_wait_you_w2_cus") \
    X(IMAGE_ID_SEL_WAIT_YOU_W3_CUS, 874, "sel_wait_you_w3_cus") \
    X(IMAGE_ID_SEL_WAIT_ENTRY, 2454, "sel_wait_entry") \
    X(IMAGE_ID_SEL_WAIT_REMATCH, 2294, "sel_wait_rematch") \
    X(IMAGE_ID_SEL_WAIT_PLAY, 1890, "sel_wait_play") \
    X(IMAGE_ID_SEL_WAIT_2P_NAME, 159, "sel_wait_2p_name") \
    X(IMAGE_ID_SEL_CONTINUE_WIN, 1145, "sel_continue_win") \
    X(IMAGE_ID_SEL_CONTINUE_WIN_0_CUS, 2315, "sel_continue_win_0_cus") \
    X(IMAGE_ID_SEL_CONTINUE_WIN_1_CUS, 1270, "sel_continue_win_1_cus") \
    X(IMAGE_ID_SEL_CONTINUE_WIN_2_CUS, 160, "sel_continue_win_2_cus") \
    X(IMAGE_ID_SEL_CONTINUE_WIN_3_CUS, 637, "sel_continue_win_3_cus") \
    X(IMAGE_ID_SEL_CONTINUE_WIN_4_CUS, 538, "sel_continue_win_4_cus") \
    X(IMAGE_ID_SEL_CONTINUE_WIN_5_CUS, 668, "sel_continue_win_5_cus") \
    X(IMAGE_ID_SEL_CONTINUE_WIN_6_CUS, 1485, "sel_continue_win_6_cus") \
    X(IMAGE_ID_SEL_CONTINUE_WIN_7_CUS, 841, "sel_continue_win_7_cus") \
    X(IMAGE_ID_SEL_CONTINUE_WIN_8_CUS, 999, "sel_continue_win_8_cus") \
    X(IMAGE_ID_SEL_CONTINUE_WIN_9_CUS, 397, "sel_continue_win_9_cus")

// The menu animation rows, which sprite_id.h splices into emAnimeId after the console list. Some
// share a number with an image row in this header: ANIME_ID_SEL_TIPS_LOADING_B and
// IMAGE_ID_SEL_COMMON_TIME_3 are both 161. That is harmless only because they live in different
// enums, so a value from one must not be passed where the other is expected. Rows need not be
// sorted: SEL_WAIT_TIME at 49 follows 189.
#define KELMOR_MENU_SPRITE_ANIMES(X) \
    X(ANIME_ID_SEL_COMMON_BOTTOM_DECIDE, 53, "sel_common_bottom_decide") \
    X(ANIME_ID_SEL_TIPS_LOADING_A, 146, "sel_tips_loading_a") \
    X(ANIME_ID_SEL_TIPS_LOADING_B, 161, "sel_tips_loading_b") \
    X(ANIME_ID_SEL_COMMON_PART_TIME, 177, "sel_common_part_time") \
    X(ANIME_ID_SEL_TIPS_LOADING_BLACK, 189, "sel_tips_loading_black") \
    X(ANIME_ID_SEL_WAIT_TIME, 49, "sel_wait_time") \
    X(ANIME_ID_SEL_WAIT_CUS, 218, "sel_wait_cus") \
    X(ANIME_ID_SEL_WAIT_CREDIT, 251, "sel_wait_credit") \
    X(ANIME_ID_SEL_CONTINUE_TIME, 258, "sel_continue_time") \
    X(ANIME_ID_SEL_CAR_PART_CAR, 19, "sel_car_part_car") \
    X(ANIME_ID_SEL_WAIT_CANCEL, 76, "sel_wait_cancel") \
    X(ANIME_ID_SEL_CAR_SELECT_MES_WAIT, 195, "sel_car_select_mes_wait") \
    X(ANIME_ID_SEL_STAGE_SELECT_VS_DECIDE, 234, "sel_stage_select_vs_decide") \
    X(ANIME_ID_SEL_WAIT_P_CUS, 188, "sel_wait_p_cus")
