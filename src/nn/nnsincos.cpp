/*
 * Sine and cosine of Angle32 angles, with 0x10000 as one turn and only the low 16 bits used, from
 * short polynomials on a reduced angle.
 */
#include "nn/nnmath.h"

namespace {

// Polynomials on the reduced angle d in -0x2000..0x2000, in this nesting.
inline Float polySin(Sint32 d)
{
    Float x = static_cast<Float>(d) * NN_ANGLE_TO_RAD;
    Float x2 = x * x;
    return x * (1.0f + x2 * (x2 * 0.008333334f - 0.16666667f));
}

inline Float polyCos(Sint32 d)
{
    Float x = static_cast<Float>(d) * NN_ANGLE_TO_RAD;
    Float x2 = x * x;
    return 1.0f + x2 * (x2 * (x2 * -0.0013888889f + 0.041666668f) - 0.5f);
}

}  // namespace

void nnSinCos(Angle32 ang, Float* s, Float* c)
{
    Sint32 a = static_cast<Sint32>(static_cast<Uint32>(ang) & 0xFFFFu);
    // The top three bits pick an eighth of a turn, and pairs of eighths share a quarter-turn
    // centre so the reduced angle stays within ±0x2000. For 0x5000 the centre is 0x4000, d =
    // 0x1000, and sin = cos(d).
    switch (a & 0xE000) {
    case 0x0000:
        *s = polySin(a);
        *c = polyCos(a);
        break;
    case 0x2000:
    case 0x4000:
        *s = polyCos(a - 0x4000);
        *c = -polySin(a - 0x4000);
        break;
    case 0x6000:
    case 0x8000:
        *s = -polySin(a - 0x8000);
        *c = -polyCos(a - 0x8000);
        break;
    case 0xA000:
    case 0xC000:
        *s = -polyCos(a - 0xC000);
        *c = polySin(a - 0xC000);
        break;
    default:
        *s = polySin(a - 0x10000);
        *c = polyCos(a - 0x10000);
        break;
    }
}

Float nnSin(Angle32 ang)
{
    Float s, c;
    nnSinCos(ang, &s, &c);
    return s;
}

Float nnCos(Angle32 ang)
{
    // The cosine is the sine a quarter turn later.
    return nnSin(static_cast<Angle32>(static_cast<Uint32>(ang) + 0x4000u));
}
