#pragma once

#include "kernel/fbo.h"

// The start-up's table of the twelve off-screen buffers, in id order.
extern stDrawBufferParam l_fbo_param_list[DRAW_BUFFER_ID_TERMINAL];

// Sizes the screen-sized entries from the configuration: the two main
// buffers and HDR to the main-screen size, the console layers to the screen.
void fboParamListSetSize(int main_xsize, int main_ysize, int screen_xsize, int screen_ysize);
