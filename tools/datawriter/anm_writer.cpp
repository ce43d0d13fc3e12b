/*
 * Serialises an animation into a byte buffer of little-endian 32-bit words. The header holds the
 * frame count and the largest record count of any frame. A (start, count) row per frame follows,
 * and then one pool with every record. writeAnm flattens per-frame record lists into that table
 * and pool, and anmPlaced builds a record that only scales and places an image.
 */
#include "datawriter/anm_writer.h"

#include <algorithm>
#include <cstring>

namespace demodata {

namespace {

// Little-endian words, as the format stores them on every machine.
void put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) {
        out.push_back(uint8_t(v >> (8 * i)));
    }
}

void putFloat(std::vector<uint8_t>& out, float f)
{
    // The float's bit pattern is copied out unchanged and stored like any other word.
    uint32_t v;
    std::memcpy(&v, &f, 4);
    put32(out, v);
}

}  // namespace

std::vector<uint8_t> writeAnmRaw(int32_t frames, int32_t maxImages,
                                 const std::vector<std::pair<int32_t, int32_t>>& table,
                                 const std::vector<AnmRecord>& pool)
{
    std::vector<uint8_t> out;
    put32(out, uint32_t(frames));
    put32(out, uint32_t(maxImages));
    for (const auto& row : table) {
        put32(out, uint32_t(row.first));
        put32(out, uint32_t(row.second));
    }
    // Each record holds its image, six floats, the factor words, the offset words and the blend
    // word, in that order.
    for (const AnmRecord& r : pool) {
        put32(out, uint32_t(r.image));
        for (float f : {r.a00, r.a01, r.a10, r.a11, r.a20, r.a21}) {
            putFloat(out, f);
        }
        for (int32_t v : r.factor) {
            put32(out, uint32_t(v));
        }
        for (int32_t v : r.offset) {
            put32(out, uint32_t(v));
        }
        put32(out, r.blend);
    }
    return out;
}

std::vector<uint8_t> writeAnm(const std::vector<AnmFrame>& frames)
{
    std::vector<std::pair<int32_t, int32_t>> table;
    std::vector<AnmRecord> pool;
    int32_t maxImages = 0;
    for (const AnmFrame& f : frames) {
        // A frame's row holds where its records start in the pool and how many there are. Frames
        // with 2 and 3 records give rows (0,2) and (2,3), a pool of 5 and maxImages 3.
        table.emplace_back(int32_t(pool.size()), int32_t(f.records.size()));
        pool.insert(pool.end(), f.records.begin(), f.records.end());
        maxImages = std::max(maxImages, int32_t(f.records.size()));
    }
    return writeAnmRaw(int32_t(frames.size()), maxImages, table, pool);
}

AnmRecord anmPlaced(int32_t image, float x, float y, float sx, float sy)
{
    // Scale goes on the diagonal terms a00 and a11, and position goes on a20 and a21. Every other
    // field is left as AnmRecord's construction sets it.
    AnmRecord r;
    r.image = image;
    r.a00 = sx;
    r.a11 = sy;
    r.a20 = x;
    r.a21 = y;
    return r;
}

}  // namespace demodata
