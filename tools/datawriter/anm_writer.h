#pragma once

#include <cstdint>
#include <utility>
#include <vector>

// Writer of sprite animation files (.anm): two counts, a frame table of
// {first record, image count} and a pool of 64-byte image records.
namespace demodata {

struct AnmRecord {
    int32_t image = 0;  // region image id, or minus a region UV id
    float a00 = 1, a01 = 0, a10 = 0, a11 = 1, a20 = 0, a21 = 0;
    int32_t factor[4] = {255, 255, 255, 255};
    int32_t offset[4] = {0, 0, 0, 0};
    uint32_t blend = 0;
};

struct AnmFrame {
    std::vector<AnmRecord> records;
};

// A record of an image placed at (x, y) with scales (sx, sy).
AnmRecord anmPlaced(int32_t image, float x, float y, float sx = 1.0f, float sy = 1.0f);

// Each frame's records follow the previous frame's in the pool.
std::vector<uint8_t> writeAnm(const std::vector<AnmFrame>& frames);

// Any table over any pool, for files the tidy form cannot make.
std::vector<uint8_t> writeAnmRaw(int32_t frames, int32_t maxImages,
                                 const std::vector<std::pair<int32_t, int32_t>>& table,
                                 const std::vector<AnmRecord>& pool);

}  // namespace demodata
