#pragma once

// The registry entries (sprite_id.h) of the attract loop's notices and logos
// and the board-id font of the maker's logo.

#define KELMOR_ATTRACT_SPRITE_IMAGES(X) \
    X(IMAGE_ID_ATR_WARNING, 2187, "atr_warning") \
    X(IMAGE_ID_ATR_RATING, 137, "atr_rating") \
    X(IMAGE_ID_ATR_LOGO_ORVA_JP, 4, "atr_logo_orva_jp") \
    X(IMAGE_ID_ATR_LOGO_ORVA_US, 399, "atr_logo_orva_us") \
    X(IMAGE_ID_ATR_LOGO_CRI, 2160, "atr_logo_cri") \
    X(IMAGE_ID_ATR_LOGO_VX, 707, "atr_logo_vx") \
    X(IMAGE_ID_ATR_LOGO_KELMOR, 2620, "atr_logo_kelmor") \
    X(IMAGE_ID_FONT_BOARD_ID, 785, "font_board_id")
