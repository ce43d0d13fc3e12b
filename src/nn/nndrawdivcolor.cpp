#include "nn/nndrawdivcolor.h"

#include <GL/gl.h>

#include <cstdlib>

void nnSetDivColorRandomA(Sint32 nSeed, const Uint32* seeds)
{
    Uint32 s = 0, a = 0, b = 0, c = 0;
    for (Sint32 i = 0; i < nSeed; ++i) {
        s ^= seeds[i] * 986956175u;
        std::srand(s);
        Uint32 r1 = Uint32(std::rand());
        Uint32 r2 = Uint32(std::rand());
        Uint32 r3 = Uint32(std::rand());
        s ^= r1 ^ (r2 << 10) ^ (r3 << 20);
        a ^= Uint32(std::rand());
        b ^= Uint32(std::rand());
        c ^= Uint32(std::rand());
    }
    const Float k = 1.0f / 2147483648.0f;
    glColor3f(Float(a) * k, Float(b) * k, Float(c) * k);
}
