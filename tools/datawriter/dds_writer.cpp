/*
 * Builds DDS texture files in memory. The two format helpers fill a DdsFormat, and writeDds lays
 * down the 128-byte header and then each mip level, padded or cut to the size ddsLevelBytes
 * computes. encodeDxt1 turns RGBA pixels into DXT1 blocks for callers to pass as levels.
 * checkerDds and mippedDds build full 32-bit mip chains themselves and hand them to writeDds with
 * the default format.
 */
#include "datawriter/dds_writer.h"

#include <algorithm>
#include <cstring>

namespace demodata {

DdsFormat ddsMasks(uint32_t bitCount, uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    DdsFormat f;
    // 0x40 is the DDS RGB flag and 0x1 the alpha-pixels flag, set only when an alpha mask is
    // given.
    f.pixelFlags = a ? 0x41 : 0x40;
    f.bitCount = bitCount;
    f.a = a;
    f.r = r;
    f.g = g;
    f.b = b;
    return f;
}

DdsFormat ddsCompressed(const char* fourCC)
{
    DdsFormat f;
    // 4 is the DDS fourCC flag. Masks and bit count are cleared because the fourCC alone names the
    // layout.
    f.pixelFlags = 4;
    std::memcpy(f.fourCC, fourCC, 4);
    f.bitCount = 0;
    f.r = f.g = f.b = f.a = 0;
    return f;
}

size_t ddsLevelBytes(const DdsFormat& f, uint32_t width, uint32_t height, int level)
{
    // Each level halves both sides, down to 1: a 256 by 64 texture at level 3 is 32 by 8.
    uint32_t w = std::max(1u, width >> level), h = std::max(1u, height >> level);
    if (f.pixelFlags == 4) {
        // DXT1 blocks take 8 bytes and every other fourCC 16. An edge of 6 rounds up to 2 blocks,
        // so a 6 by 6 DXT1 level is 2 * 2 * 8 = 32 bytes.
        size_t block = std::memcmp(f.fourCC, "DXT1", 4) == 0 ? 8 : 16;
        return size_t((w + 3) / 4) * ((h + 3) / 4) * block;
    }
    // Only the whole level is padded, not each row: 3 by 1 pixels at 24 bits is 9 bytes, rounded
    // up to 12.
    return (size_t(f.bitCount / 8) * w * h + 3) & ~size_t(3);
}

namespace {

void put32(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) {
        // Little-endian, low byte first.
        out[at + i] = uint8_t(v >> (8 * i));
    }
}

uint16_t to565(const uint8_t* p)
{
    // Keeps the top 5, 6 and 5 bits of the first three bytes, red in the high bits as RGB565
    // needs.
    return uint16_t((p[0] >> 3) << 11 | (p[1] >> 2) << 5 | (p[2] >> 3));
}

void from565(uint16_t c, int out[3])
{
    // Spreads each field back over 0..255, so 31 becomes 255 and 0 stays 0.
    out[0] = ((c >> 11) & 31) * 255 / 31;
    out[1] = ((c >> 5) & 63) * 255 / 63;
    out[2] = (c & 31) * 255 / 31;
}

}  // namespace

std::vector<uint8_t> writeDds(uint32_t width, uint32_t height, const DdsFormat& f,
                              const std::vector<std::vector<uint8_t>>& levels)
{
    // The 4-byte magic plus the 124-byte header. Fields not set below stay zero.
    std::vector<uint8_t> out(128, 0);
    std::memcpy(out.data(), "DDS ", 4);
    put32(out, 4, 124);
    // 0x1007 sets the caps, height, width and pixel format flags, and 0x20000 the mip count when
    // there are several levels. Compressed files claim a linear size (0x80000), others a pitch
    // (0x8).
    uint32_t flags = 0x1007 | (levels.size() > 1 ? 0x20000 : 0) | (f.pixelFlags == 4 ? 0x80000 : 0x8);
    put32(out, 8, flags);
    put32(out, 12, height);
    put32(out, 16, width);
    // The pitch or linear size is level 0's byte count as given, before padding.
    put32(out, 20, uint32_t(levels.empty() ? 0 : levels[0].size()));
    put32(out, 28, uint32_t(levels.size()));
    put32(out, 76, 32);
    put32(out, 80, f.pixelFlags);
    std::memcpy(&out[84], f.fourCC, 4);
    put32(out, 88, f.bitCount);
    put32(out, 92, f.r);
    put32(out, 96, f.g);
    put32(out, 100, f.b);
    put32(out, 104, f.a);
    // 0x1000 marks a texture, and 0x400008 adds the mip-map and complex flags for a chain.
    put32(out, 108, 0x1000 | (levels.size() > 1 ? 0x400008 : 0));
    for (size_t k = 0; k < levels.size(); ++k) {
        std::vector<uint8_t> level = levels[k];
        // Each level is copied, then padded with zeros or cut to the size ddsLevelBytes gives.
        level.resize(ddsLevelBytes(f, width, height, int(k)), 0);
        out.insert(out.end(), level.begin(), level.end());
    }
    return out;
}

std::vector<uint8_t> encodeDxt1(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t height)
{
    std::vector<uint8_t> out;
    for (uint32_t by = 0; by < height; by += 4) {
        for (uint32_t bx = 0; bx < width; bx += 4) {
            const uint8_t* px[16];
            bool clear = false;
            // The end colours are the darkest and brightest pixels by R+G+B sum. On ties the first
            // pixel found is kept.
            int lo = 0, hi = 0, loSum = 1 << 30, hiSum = -1;
            for (int i = 0; i < 16; ++i) {
                px[i] = &rgba[4 * ((by + i / 4) * width + bx + i % 4)];
                // A single pixel with alpha under 128 puts the whole block in three-colour mode
                // with a transparent index.
                clear = clear || px[i][3] < 128;
                int sum = px[i][0] + px[i][1] + px[i][2];
                if (sum < loSum) {
                    loSum = sum;
                    lo = i;
                }
                if (sum > hiSum) {
                    hiSum = sum;
                    hi = i;
                }
            }
            uint16_t c0 = to565(px[hi]), c1 = to565(px[lo]);
            // c0 > c1 selects four opaque colours, c0 <= c1 three and clear.
            if (clear ? c0 > c1 : c0 < c1) {
                std::swap(c0, c1);
            }
            int e0[3], e1[3], pal[4][3];
            from565(c0, e0);
            from565(c1, e1);
            for (int c = 0; c < 3; ++c) {
                pal[0][c] = e0[c];
                pal[1][c] = e1[c];
                // Opaque blocks interpolate at a third and two thirds. Clear blocks take the
                // midpoint and keep index 3 for transparency, as the two DXT1 modes decode.
                pal[2][c] = clear ? (e0[c] + e1[c]) / 2 : (2 * e0[c] + e1[c]) / 3;
                pal[3][c] = clear ? 0 : (e0[c] + 2 * e1[c]) / 3;
            }
            uint32_t bits = 0;
            for (int i = 0; i < 16; ++i) {
                int best = 0, bestD = 1 << 30;
                // Clear blocks search only three colours, leaving index 3 for the transparent
                // pixels set just below.
                for (int k = 0; k < (clear ? 3 : 4); ++k) {
                    int d = 0;
                    for (int c = 0; c < 3; ++c) {
                        d += (px[i][c] - pal[k][c]) * (px[i][c] - pal[k][c]);
                    }
                    if (d < bestD) {
                        bestD = d;
                        best = k;
                    }
                }
                if (clear && px[i][3] < 128) {
                    best = 3;
                }
                // Two bits per pixel, row by row, with pixel 0 in the lowest bits.
                bits |= uint32_t(best) << (2 * i);
            }
            // The end colours and then the index word, each little-endian: 8 bytes per block.
            out.push_back(uint8_t(c0));
            out.push_back(uint8_t(c0 >> 8));
            out.push_back(uint8_t(c1));
            out.push_back(uint8_t(c1 >> 8));
            for (int i = 0; i < 4; ++i) {
                out.push_back(uint8_t(bits >> (8 * i)));
            }
        }
    }
    return out;
}

std::vector<uint8_t> checkerDds(uint32_t size, uint32_t colorA, uint32_t colorB)
{
    std::vector<std::vector<uint8_t>> levels;
    for (uint32_t s = size; ; s >>= 1) {
        std::vector<uint8_t> level;
        // About eight cells per side at each level: a size of 64 gives cells of 8, and below 8 the
        // cells shrink to one texel.
        uint32_t cell = std::max(1u, s / 8);
        for (uint32_t y = 0; y < s; ++y) {
            for (uint32_t x = 0; x < s; ++x) {
                uint32_t c = ((x / cell + y / cell) & 1) ? colorB : colorA;
                for (int i = 0; i < 4; ++i) {
                    // Low byte first, so a 0xAARRGGBB colour is stored as B, G, R, A, matching the
                    // default masks.
                    level.push_back(uint8_t(c >> (8 * i)));
                }
            }
        }
        levels.push_back(level);
        if (s == 1) {
            break;
        }
    }
    // The default DdsFormat is 32-bit with A, R, G and B masks.
    return writeDds(size, size, DdsFormat(), levels);
}

std::vector<uint8_t> mippedDds(uint32_t size, const std::vector<uint32_t>& texels)
{
    std::vector<std::vector<uint8_t>> levels(1);
    for (uint32_t c : texels) {
        for (int i = 0; i < 4; ++i) {
            levels[0].push_back(uint8_t(c >> (8 * i)));
        }
    }
    // Halves until 1; then s / 2 is 0 and the loop ends.
    for (uint32_t s = size / 2; s >= 1; s /= 2) {
        const std::vector<uint8_t>& up = levels.back();
        std::vector<uint8_t> level(size_t(s) * s * 4);
        for (uint32_t y = 0; y < s; ++y) {
            for (uint32_t x = 0; x < s; ++x) {
                for (int c = 0; c < 4; ++c) {
                    int sum = 0;
                    for (int k = 0; k < 4; ++k) {
                        // The level above is 2s wide and k walks its 2 by 2 square. (sum + 2) / 4
                        // rounds to the nearest value, so 10, 11, 12 and 13 average to 12.
                        sum += up[(size_t(2 * y + k / 2) * 2 * s + 2 * x + k % 2) * 4 + c];
                    }
                    level[(size_t(y) * s + x) * 4 + c] = uint8_t((sum + 2) / 4);
                }
            }
        }
        levels.push_back(level);
    }
    return writeDds(size, size, DdsFormat(), levels);
}

}  // namespace demodata
