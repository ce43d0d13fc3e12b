#pragma once

// Draw modes of a draw object (a bit set): which subobject classes a draw
// takes, and how it changes the object's flag word.
enum emDrawMode {
    DRAW_MODE_NOALPHA = 1,
    DRAW_MODE_ALPHA = 2,
    DRAW_MODE_PUNCHTHROUGH = 4,
    DRAW_MODE_DOUBLESIDE = 8,
    DRAW_MODE_LIGHT_WEIGHT = 16,
    DRAW_MODE_BACKSIDE = 32,
    DRAW_MODE_OPAQUE = 5,
    DRAW_MODE_DOUBLESIDE_ALPHA = 10,
    DRAW_MODE_ALL = 7,
};
