#include "nn/nndrawcircumsphere.h"

#include "nn/nnmath.h"

NNS_VECTOR nngCircumPoint[120];

namespace {

Angle32 degrees(Sint32 deg)
{
    return deg * 65536 / 360;
}

}  // namespace

void nnInitCircumsphere()
{
    Float s2, c2;
    nnSinCos(0x7FFF, &s2, &c2);
    for (Sint32 j = 0; j < 20; ++j) {
        for (Sint32 end = 0; end < 2; ++end) {
            Float s, c;
            nnSinCos(degrees((j + end) * 18), &s, &c);
            nngCircumPoint[2 * j + end] = {c, s, 0.0f};
            nngCircumPoint[40 + 2 * j + end] = {0.0f, s, c};
            nngCircumPoint[80 + 2 * j + end] = {c * c2, s2, s * c2};
        }
    }
}
