/*
 * Supplies two sub-tables that sprite_id.h splices into its full registry: the images of the
 * continue prompt, game over and ending roll, and the animations that stage them. The header
 * defines only macros, so it has no effect until sprite_id.h expands KELMOR_CLOSE_SPRITE_IMAGES
 * and KELMOR_CLOSE_SPRITE_ANIMES. The ending names are numbered 00 to 64, but their ids are
 * scattered: 00 is 642, 01 is 263 and 02 is 352. Code that walks the roll must therefore reach
 * each image through its name or a table built from these rows, never by an offset from NAME_00.
 * Reordering rows changes no id; changing an id changes the enumerator every user compiles
 * against.
 */
#pragma once

// The registry entries (sprite_id.h) of the screens that close a play: the
// continue prompt, the game over, the ending's frame and the ending's names in
// roll order (the last one's own image outside the first region after them).

#define KELMOR_CLOSE_SPRITE_IMAGES(X) \
    X(IMAGE_ID_SEL_GO_BELT, 524, "sel_go_belt") \
    X(IMAGE_ID_SEL_CONTINUE_MES_A, 2355, "sel_continue_mes_a") \
    X(IMAGE_ID_SEL_CONTINUE_MES_B, 436, "sel_continue_mes_b") \
    X(IMAGE_ID_SEL_CONTINUE_MES_C, 771, "sel_continue_mes_c") \
    X(IMAGE_ID_SEL_ENDING_NAME_00, 642, "sel_ending_name_00") \
    X(IMAGE_ID_SEL_ENDING_NAME_01, 263, "sel_ending_name_01") \
    X(IMAGE_ID_SEL_ENDING_NAME_02, 352, "sel_ending_name_02") \
    X(IMAGE_ID_SEL_ENDING_NAME_03, 2410, "sel_ending_name_03") \
    X(IMAGE_ID_SEL_ENDING_NAME_04, 206, "sel_ending_name_04") \
    X(IMAGE_ID_SEL_ENDING_NAME_05, 1553, "sel_ending_name_05") \
    X(IMAGE_ID_SEL_ENDING_NAME_06, 1278, "sel_ending_name_06") \
    X(IMAGE_ID_SEL_ENDING_NAME_07, 209, "sel_ending_name_07") \
    X(IMAGE_ID_SEL_ENDING_NAME_08, 421, "sel_ending_name_08") \
    X(IMAGE_ID_SEL_ENDING_NAME_09, 962, "sel_ending_name_09") \
    X(IMAGE_ID_SEL_ENDING_NAME_10, 353, "sel_ending_name_10") \
    X(IMAGE_ID_SEL_ENDING_NAME_11, 1214, "sel_ending_name_11") \
    X(IMAGE_ID_SEL_ENDING_NAME_12, 2220, "sel_ending_name_12") \
    X(IMAGE_ID_SEL_ENDING_NAME_13, 1374, "sel_ending_name_13") \
    X(IMAGE_ID_SEL_ENDING_NAME_14, 2723, "sel_ending_name_14") \
    X(IMAGE_ID_SEL_ENDING_NAME_15, 351, "sel_ending_name_15") \
    X(IMAGE_ID_SEL_ENDING_NAME_16, 697, "sel_ending_name_16") \
    X(IMAGE_ID_SEL_ENDING_NAME_17, 179, "sel_ending_name_17") \
    X(IMAGE_ID_SEL_ENDING_NAME_18, 354, "sel_ending_name_18") \
    X(IMAGE_ID_SEL_ENDING_NAME_19, 706, "sel_ending_name_19") \
    X(IMAGE_ID_SEL_ENDING_NAME_20, 2580, "sel_ending_name_20") \
    X(IMAGE_ID_SEL_ENDING_NAME_21, 277, "sel_ending_name_21") \
    X(IMAGE_ID_SEL_ENDING_NAME_22, 360, "sel_ending_name_22") \
    X(IMAGE_ID_SEL_ENDING_NAME_23, 1816, "sel_ending_name_23") \
    X(IMAGE_ID_SEL_ENDING_NAME_24, 248, "sel_ending_name_24") \
    X(IMAGE_ID_SEL_ENDING_NAME_25, 742, "sel_ending_name_25") \
    X(IMAGE_ID_SEL_ENDING_NAME_26, 432, "sel_ending_name_26") \
    X(IMAGE_ID_SEL_ENDING_NAME_27, 212, "sel_ending_name_27") \
    X(IMAGE_ID_SEL_ENDING_NAME_28, 1915, "sel_ending_name_28") \
    X(IMAGE_ID_SEL_ENDING_NAME_29, 1624, "sel_ending_name_29") \
    X(IMAGE_ID_SEL_ENDING_NAME_30, 2447, "sel_ending_name_30") \
    X(IMAGE_ID_SEL_ENDING_NAME_31, 1031, "sel_ending_name_31") \
    X(IMAGE_ID_SEL_ENDING_NAME_32, 2521, "sel_ending_name_32") \
    X(IMAGE_ID_SEL_ENDING_NAME_33, 1682, "sel_ending_name_33") \
    X(IMAGE_ID_SEL_ENDING_NAME_34, 1130, "sel_ending_name_34") \
    X(IMAGE_ID_SEL_ENDING_NAME_35, 205, "sel_ending_name_35") \
    X(IMAGE_ID_SEL_ENDING_NAME_36, 2209, "sel_ending_name_36") \
    X(IMAGE_ID_SEL_ENDING_NAME_37, 631, "sel_ending_name_37") \
    X(IMAGE_ID_SEL_ENDING_NAME_38, 211, "sel_ending_name_38") \
    X(IMAGE_ID_SEL_ENDING_NAME_39, 2080, "sel_ending_name_39") \
    X(IMAGE_ID_SEL_ENDING_NAME_40, 1874, "sel_ending_name_40") \
    X(IMAGE_ID_SEL_ENDING_NAME_41, 659, "sel_ending_name_41") \
    X(IMAGE_ID_SEL_ENDING_NAME_42, 835, "sel_ending_name_42") \
    X(IMAGE_ID_SEL_ENDING_NAME_43, 657, "sel_ending_name_43") \
    X(IMAGE_ID_SEL_ENDING_NAME_44, 129, "sel_ending_name_44") \
    X(IMAGE_ID_SEL_ENDING_NAME_45, 656, "sel_ending_name_45") \
    X(IMAGE_ID_SEL_ENDING_NAME_46, 1398, "sel_ending_name_46") \
    X(IMAGE_ID_SEL_ENDING_NAME_47, 837, "sel_ending_name_47") \
    X(IMAGE_ID_SEL_ENDING_NAME_48, 216, "sel_ending_name_48") \
    X(IMAGE_ID_SEL_ENDING_NAME_49, 127, "sel_ending_name_49") \
    X(IMAGE_ID_SEL_ENDING_NAME_50, 217, "sel_ending_name_50") \
    X(IMAGE_ID_SEL_ENDING_NAME_51, 128, "sel_ending_name_51") \
    X(IMAGE_ID_SEL_ENDING_NAME_52, 654, "sel_ending_name_52") \
    X(IMAGE_ID_SEL_ENDING_NAME_53, 2369, "sel_ending_name_53") \
    X(IMAGE_ID_SEL_ENDING_NAME_54, 414, "sel_ending_name_54") \
    X(IMAGE_ID_SEL_ENDING_NAME_55, 2161, "sel_ending_name_55") \
    X(IMAGE_ID_SEL_ENDING_NAME_56, 989, "sel_ending_name_56") \
    X(IMAGE_ID_SEL_ENDING_NAME_57, 1073, "sel_ending_name_57") \
    X(IMAGE_ID_SEL_ENDING_NAME_58, 1220, "sel_ending_name_58") \
    X(IMAGE_ID_SEL_ENDING_NAME_59, 1930, "sel_ending_name_59") \
    X(IMAGE_ID_SEL_ENDING_NAME_60, 210, "sel_ending_name_60") \
    X(IMAGE_ID_SEL_ENDING_NAME_61, 2079, "sel_ending_name_61") \
    X(IMAGE_ID_SEL_ENDING_NAME_62, 2650, "sel_ending_name_62") \
    X(IMAGE_ID_SEL_ENDING_NAME_63, 2657, "sel_ending_name_63") \
    X(IMAGE_ID_SEL_ENDING_NAME_64, 472, "sel_ending_name_64") \
    X(IMAGE_ID_SEL_ENDING_NAME_64_REGION, 2363, "sel_ending_name_64_region")

// Animation rows for the same screens. They go into emAnimeId, an enum separate from the images,
// so ANIME_ID_SEL_GO_GAMEOVER's 44 does not clash with IMAGE_ID_SEL_TIPS_BOOST, which is also 44.
// This is the first feature list that sprite_id.h splices into its animation table, after the rows
// written there. Adding a row here is enough to add the enumerator; the file name column reaches
// only the expansions that use it.
#define KELMOR_CLOSE_SPRITE_ANIMES(X) \
    X(ANIME_ID_SEL_ED, 9, "sel_ed") \
    X(ANIME_ID_SEL_GO_GAMEOVER, 44, "sel_go_gameover") \
    X(ANIME_ID_SEL_CONTINUE_CUS, 166, "sel_continue_cus") \
    X(ANIME_ID_SEL_CONTINUE_BG_CUS, 243, "sel_continue_bg_cus")
