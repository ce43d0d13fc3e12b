#pragma once

// The small value types of the 2D layer and the sprite blend modes.

struct clColor4f {
    float r, g, b, a;
};

struct clPoint2f {
    float x, y;
};

struct clPoint3f {
    float x, y, z;
};

// Four corners, drawn in this order as one quad.
struct clPolygon3f {
    clPoint3f m_p[4];
};

struct clRect2f {
    clPoint2f m_lt;
    clPoint2f m_rb;
};

namespace nsSprite {

enum emBlendMode {
    BLEND_MODE_NONE = -1,  // chosen from the image's alpha flag when drawn
    BLEND_MODE_SRC_ALPHA_DES_INVERTSRC_ALPHA = 0,
    BLEND_MODE_ADD = 1,
    BLEND_MODE_REPLACE = 2,
    BLEND_MODE_SUB = 3,
    BLEND_MODE_SRC_ALPHA_DES_INVERTSRC_ALPHA_NEGATE = 4,
    BLEND_MODE_ADD_NEGATE = 5,
    BLEND_MODE_REPLACE_NEGATE = 6,
    BLEND_MODE_DES_ALPHA_ONE = 7,
    BLEND_MODE_ZERO_SRC_ALPHA = 8,
    BLEND_MODE_ZERO_SRC_INVERTSRC_ALPHA = 9,
    BLEND_MODE_DST_ALPHA_ZERO = 10,
    BLEND_MODE_DST_COLOR_ZERO = 11,
    BLEND_MODE_TERMINAL = 12,
};

// Anchor points of a sprite; declared for screens, unused so far.
enum emCenterMode {
    CENTER_MODE_LT = 0,
    CENTER_MODE_CT = 1,
    CENTER_MODE_RT = 2,
    CENTER_MODE_LC = 3,
    CENTER_MODE_CC = 4,
    CENTER_MODE_RC = 5,
    CENTER_MODE_LB = 6,
    CENTER_MODE_CB = 7,
    CENTER_MODE_RB = 8,
};

// The fixed screen space sprites are placed in.
const float SCREEN_WIDTH = 1280.0f;
const float SCREEN_HEIGHT = 768.0f;

}  // namespace nsSprite
