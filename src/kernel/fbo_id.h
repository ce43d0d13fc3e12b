#pragma once

// The off-screen buffers of the frame-buffer manager, by id. As a bound id
// DRAW_BUFFER_ID_TERMINAL is the window's own frame buffer; as an attach id
// it means none.
enum emDrawBufferId {
    DRAW_BUFFER_ID_MAIN1 = 0,
    DRAW_BUFFER_ID_MAIN2 = 1,
    DRAW_BUFFER_ID_SHADOW = 2,
    DRAW_BUFFER_ID_SHADOW_STAGE = 3,
    DRAW_BUFFER_ID_SHADOW2 = 4,
    DRAW_BUFFER_ID_HDR = 5,
    DRAW_BUFFER_ID_GLARE_X = 6,
    DRAW_BUFFER_ID_GLARE_Y = 7,
    DRAW_BUFFER_ID_EFFECT = 8,
    DRAW_BUFFER_ID_CONSOLE_LAYER = 9,
    DRAW_BUFFER_ID_CONSOLE_LAYER_2 = 10,
    DRAW_BUFFER_ID_CONSOLE_LAYER_3 = 11,
    DRAW_BUFFER_ID_TERMINAL = 12,
};
