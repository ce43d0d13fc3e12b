#pragma once

#include <cstdint>
#include <cstring>

// Little-endian words in byte buffers (char or uint8_t), whatever the host
// order: what the link and the save files carry.
namespace nsLeBytes {

template <class B>
inline void putU32(B* p, uint32_t v)
{
    p[0] = static_cast<B>(v);
    p[1] = static_cast<B>(v >> 8);
    p[2] = static_cast<B>(v >> 16);
    p[3] = static_cast<B>(v >> 24);
}

template <class B>
inline uint32_t getU32(const B* p)
{
    const unsigned char* u = reinterpret_cast<const unsigned char*>(p);
    return static_cast<uint32_t>(u[0]) | static_cast<uint32_t>(u[1]) << 8 | static_cast<uint32_t>(u[2]) << 16 |
           static_cast<uint32_t>(u[3]) << 24;
}

template <class B>
inline void putF32(B* p, float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    putU32(p, u);
}

template <class B>
inline float getF32(const B* p)
{
    uint32_t u = getU32(p);
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

}  // namespace nsLeBytes
