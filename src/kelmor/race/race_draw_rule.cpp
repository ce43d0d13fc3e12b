/*
 * Decides, apart from drawing, how the race picture treats cars and effects. It combines the draw
 * mode of a car pass, tests whether a car is drawn, stage-shadowed or casts a shadow from its
 * squared distance and its side of the camera, sets the lock-on blink and state, and works out
 * each frame's motion blur.
 */
#include "kelmor/race/race_draw_rule.h"

#include <algorithm>

namespace {

const int DRAW_MODE_ALPHA = 2;
const int DRAW_MODE_OPAQUE = 5;
const int DRAW_MODE_BACKSIDE = 32;

}  // namespace

int raceCarPassMode(bool halpha, bool hmirror)
{
    return (halpha ? DRAW_MODE_ALPHA : DRAW_MODE_OPAQUE) | (hmirror ? DRAW_MODE_BACKSIDE : 0);
}

bool raceCarDrawn(float hlength2, float hdot, int hmode, bool* hstage_shadow)
{
    // Only the plain translucent pass has the near limit: a mirror race's
    // translucent mode is not exactly it.
    const float far = hmode == DRAW_MODE_ALPHA ? 810000.0f : 3610000.0f;
    // The limits compare squared distances: 810000 is 900 units, 3610000 is 1900 and 40000 is 200.
    // A car with hdot of 0 or more is hidden past 200 units, so hlength2 50000 with hdot 1 is not
    // drawn.
    if (hlength2 >= far || (hlength2 >= 40000.0f && hdot >= 0.0f)) {
        return false;
    }
    *hstage_shadow = hlength2 < 1000000.0f;
    return true;
}

bool raceCarCastsShadow(float hlength2, float hdot)
{
    return hlength2 < 160000.0f && (hlength2 < 6400.0f || hdot < 0.0f);
}

bool raceLockOnBlinkDraws(unsigned hcount, float hpower)
{
    if (hpower < 0.2f) {
        // Below 0.2 power only odd counts draw; below 0.4 every count except multiples of 4 draws,
        // so count 4 at power 0.3 is hidden.
        return hcount % 2u == 1u;
    }
    if (hpower < 0.4f) {
        return hcount % 4u != 0u;
    }
    return true;
}

int raceLockOnState(float hlength2)
{
    if (hlength2 > 902500.0f) {
        return 0;
    }
    return hlength2 > 160000.0f ? 1 : 2;
}

stRaceBlur raceBlurState(bool hlanding, int* hcount, bool hboost, bool hfocus)
{
    stRaceBlur b{0, 0.0f, false};
    if (hlanding) {
        *hcount = 19;
        // Landing restarts the counter at 19, giving a fade of 19/30 * 1.5 = 0.95. The next frame
        // gives 18/30 * 1.5 = 0.9, and so on down to 0 with the blur still on.
        b = {1, 19.0f / 30.0f, true};
    } else if (*hcount > 0) {
        --*hcount;
        b = {1, float(*hcount) / 30.0f, true};
    } else if (hboost) {
        b = {1, 1.0f, true};
    } else {
        return {hfocus ? 1 : 0, 0.0f, false};
    }
    b.m_fead = std::min(1.0f, std::max(0.0f, b.m_fead * 1.5f));
    return b;
}
