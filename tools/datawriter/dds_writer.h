#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writer of DDS texture files: uncompressed layouts given by their bit masks,
// and DXT1, DXT3 and DXT5 from ready blocks or from RGBA pixels.
namespace demodata {

struct DdsFormat {
    uint32_t pixelFlags = 0x41;  // RGB with alpha; 4 = compressed
    char fourCC[4] = {0, 0, 0, 0};
    uint32_t bitCount = 32;
    uint32_t r = 0x00FF0000, g = 0x0000FF00, b = 0x000000FF, a = 0xFF000000;
};

DdsFormat ddsMasks(uint32_t bitCount, uint32_t a, uint32_t r, uint32_t g, uint32_t b);
DdsFormat ddsCompressed(const char* fourCC);

// Bytes of one level: whole 4 by 4 DXT blocks (an edge of 6 takes two) or
// pixels padded to 4 bytes.
size_t ddsLevelBytes(const DdsFormat& f, uint32_t width, uint32_t height, int level);

// A file of the given levels (level 0 first); more than one level sets the
// mip-map count.
std::vector<uint8_t> writeDds(uint32_t width, uint32_t height, const DdsFormat& f,
                              const std::vector<std::vector<uint8_t>>& levels);

// DXT1 blocks of RGBA pixels (w and h multiples of 4): two end colours per
// block, the nearest of four per pixel; alpha below 128 gives a clear texel.
std::vector<uint8_t> encodeDxt1(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t height);

// A checker texture of two colours with its whole mip chain, 32-bit BGRA.
std::vector<uint8_t> checkerDds(uint32_t size, uint32_t colorA, uint32_t colorB);

// A square texture of 0xAARRGGBB texels, row 0 first, with its whole mip
// chain averaged down (so it fades to its mean colour far away), 32-bit BGRA.
std::vector<uint8_t> mippedDds(uint32_t size, const std::vector<uint32_t>& texels);

}  // namespace demodata
