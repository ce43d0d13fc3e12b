// The draw primitives' strip flattening over every model set-up accepts. The
// first byte picks raw input or one of the writer-made strips to patch, so the
// checks behind the header are reached without a corpus.
#include <cstdint>
#include <vector>

#include "datawriter/model_writer.h"
#include "kernel/draw_primitive.h"
#include "kernel/tallowmir/smpbin.h"

namespace {

// A strip of four vertices with the given arrays, indices out of order.
std::vector<uint8_t> sampleStrip(bool normals, bool colours, bool uvs)
{
    demodata::Model m = demodata::boxModel("box.dds", 1.0f);
    demodata::ModelVertexList v;
    for (int k = 0; k < 4; ++k) {
        v.positions.insert(v.positions.end(), {float(k & 1), float(k >> 1), 0.0f});
        if (normals) v.normals.insert(v.normals.end(), {0, 0, 1});
        if (uvs) v.uvs.insert(v.uvs.end(), {float(k & 1), float(k >> 1)});
        if (colours) v.colors.insert(v.colors.end(), {uint8_t(k), 2, 3, 4});
    }
    m.vtxLists = {v};
    demodata::ModelPrimList p;
    p.prims = {{2, 0, 3, 1}};
    m.primLists = {p};
    return demodata::writeModelFile(m);
}

void patch(std::vector<uint8_t>& img, const uint8_t* data, size_t size)
{
    for (size_t i = 0; i + 3 <= size; i += 3) {
        size_t at = (size_t(data[i]) | size_t(data[i + 1]) << 8) % img.size();
        img[at] = data[i + 2];
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::vector<uint8_t> samples[4] = {sampleStrip(true, false, true), sampleStrip(false, true, false),
                                                    sampleStrip(false, true, true), sampleStrip(false, false, true)};
    if (size == 0) {
        return 0;
    }
    std::vector<uint8_t> img;
    if (data[0] % 5 == 4) {
        img.assign(data + 1, data + size);
    } else {
        img = samples[data[0] % 5];
        patch(img, data + 1, size - 1);
    }
    NNS_OBJECT* obj = nullptr;
    smpBinSetUpObject(&obj, nullptr, img.data(), uint32_t(img.size()), "fuzz");
    if (obj != nullptr) {
        clDrawPrimitive::stStrip strip;
        if (clDrawPrimitive::buildStrip(obj, &strip, "fuzz")) {
            // Every vertex of the format is there.
            const size_t words = strip.format == NNE_PRIM3D_FMT_PC ? 4 : strip.format == NNE_PRIM3D_FMT_PNT ? 8 : 6;
            if (strip.data.size() != words * size_t(strip.num_vertex)) {
                __builtin_trap();
            }
        }
    }
    smpBinReleaseSetUp(img.data());
    return 0;
}
