#pragma once

// The ice stage's herd: eleven areas, each moving along a recorded motion of
// six tracks (rotation about x, y and z in degrees, then position x, y and
// z), one key of two floats (frame, value) for each frame 0 to 1200. Every
// value at frame f equals the one at frame f + 600. The course compiler
// writes them from the ice course.
const int HERD_AREA_NUM = 11;
const int HERD_TRACK_NUM = 6;
const int HERD_KEY_NUM = 1201;

typedef float tdHerdMotion[HERD_TRACK_NUM][HERD_KEY_NUM][2];

extern const tdHerdMotion fr_area3_a1, fr_area3_b1, fr_area3_c1, fr_area4_a5, fr_area4_a6, fr_area4_a7,
    fr_area4_a8, fr_area4_b5, fr_area4_b6, fr_area4_b7, fr_area4_b8;
extern const tdHerdMotion* const fr_date_list[HERD_AREA_NUM];
