#pragma once

// The registry entries (sprite_id.h) of the screens that close a play: the
// continue prompt and the game over.

#define KELMOR_CLOSE_SPRITE_IMAGES(X) \
    X(IMAGE_ID_SEL_GO_BELT, 524, "sel_go_belt") \
    X(IMAGE_ID_SEL_CONTINUE_MES_A, 2355, "sel_continue_mes_a") \
    X(IMAGE_ID_SEL_CONTINUE_MES_B, 436, "sel_continue_mes_b") \
    X(IMAGE_ID_SEL_CONTINUE_MES_C, 771, "sel_continue_mes_c")

#define KELMOR_CLOSE_SPRITE_ANIMES(X) \
    X(ANIME_ID_SEL_GO_GAMEOVER, 44, "sel_go_gameover") \
    X(ANIME_ID_SEL_CONTINUE_CUS, 166, "sel_continue_cus") \
    X(ANIME_ID_SEL_CONTINUE_BG_CUS, 243, "sel_continue_bg_cus")
