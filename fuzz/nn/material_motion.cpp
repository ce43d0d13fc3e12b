// Material-motion blocks built and evaluated over every model and material
// motion that set-up accepts. The first byte picks which writer-made image
// the rest patches (model or motion), or splits raw input between the two.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "datawriter/model_writer.h"
#include "kernel/tallowmir/smpbin.h"
#include "nn/nnmaterialmotion.h"

namespace {

// Returns the writer's box model with two materials appended: one of kind 1 with a single texture
// reference of type 0x100, and a copy of the box's first material with its first texture listed
// twice. Material 2 therefore has a second texture, which the motion's channel for texture 1 can
// address.
demodata::Model sampleModel()
{
    demodata::Model m = demodata::boxModel("box.dds", 1.0f);
    demodata::ModelMaterial fixed;
    fixed.kind = 1;
    fixed.textures.push_back(demodata::ModelTexRef());
    fixed.textures[0].type = 0x100;
    demodata::ModelMaterial two = m.materials[0];
    two.textures.push_back(two.textures[0]);
    m.materials.push_back(fixed);
    m.materials.push_back(two);
    return m;
}

// One channel of each value type on each material.
demodata::ModelMotion sampleMotion()
{
    demodata::ModelMotion mo;
    mo.type = 0x40010;
    mo.endFrame = 20;
    auto add = [&](uint32_t type, uint32_t ip, int mat, int tex) -> demodata::ModelSubmotion& {
        demodata::ModelSubmotion s;
        s.type = type;
        s.ipType = ip;
        // The channel id packs the material index into the low 16 bits and the texture index above
        // them. For example, material 2 with texture 1 gives 0x10002.
        s.id = int32_t(uint32_t(mat) | uint32_t(tex) << 16);
        s.endFrame = 20;
        mo.submotions.push_back(s);
        // Returns the stored copy so that keys land on the channel inside the motion. Use each
        // reference only before the next add, because a later push_back may move the vector's
        // elements.
        return mo.submotions.back();
    };
    demodata::keyF1(add(0x200, 0x20002, 0, 0), 0, 0.5f);
    auto& b = add(0x1000, 0x20010, 0, 0);
    demodata::keyF1Bezier(b, 0, 1, -1, 0, 1, 0);
    demodata::keyF1Bezier(b, 10, 0, -1, 0, 1, 0);
    demodata::keyF3(add(0xE000, 0x20004, 1, 0), 0, 1, 2, 3);
    demodata::keyF1(add(0x10000, 0x20002, 1, 0), 0, 2);
    demodata::keyTexCoord(add(0x1800000, 0x20002, 1, 0), 0, 0.5f, 0.5f);
    demodata::keyS32(add(0x200000, 0x20004, 2, 1), 0, 3);
    demodata::keyF1SISpline(add(0x400000, 0x20020, 2, 0), 0, 1, 0, 0);
    demodata::keyU32(add(0x2000000, 0x40, 2, 0), 3, 9);
    return mo;
}

// Each (low byte, high byte, value) triple writes the value at that 16-bit offset modulo the image
// size. For example, 0x34 0x12 0xAB writes 0xAB at 0x1234 % size. One or two trailing bytes are
// ignored.
void patch(std::vector<uint8_t>& img, const uint8_t* data, size_t size)
{
    for (size_t i = 0; i + 3 <= size; i += 3) {
        size_t at = (size_t(data[i]) | size_t(data[i + 1]) << 8) % img.size();
        img[at] = data[i + 2];
    }
}

// Both images are set up in place. The model's material motions are evaluated only if the model
// set-up produced an object, and the motion may still be null here.
void exercise(std::vector<uint8_t>& modelImg, std::vector<uint8_t>& motionImg)
{
    NNS_OBJECT* obj = nullptr;
    NNS_MOTION* mot = nullptr;
    if (!modelImg.empty()) {
        smpBinSetUpObject(&obj, nullptr, modelImg.data(), Uint32(modelImg.size()), "fuzz.lno");
    }
    if (!motionImg.empty()) {
        smpBinSetUpMaterialMotion(&mot, motionImg.data(), Uint32(motionImg.size()), "fuzz.lnv");
    }
    if (obj != nullptr) {
        // Each model is evaluated twice: once with no motion at all, and once with whatever the
        // motion set-up produced.
        for (const NNS_MOTION* m : {static_cast<const NNS_MOTION*>(nullptr), static_cast<const NNS_MOTION*>(mot)}) {
            const Uint32 size = nnCalcMaterialMotionObjectBufferSize(obj, m);
            // The block is sized in 8-byte words, rounded up. For example, a size of 20 bytes
            // gives 3 words (24 bytes), aligned to 8.
            std::unique_ptr<uint64_t[]> block(new uint64_t[(size + 7) / 8]);
            NNS_MATMOTOBJ* mm = reinterpret_cast<NNS_MATMOTOBJ*>(block.get());
            nnInitMaterialMotionObject(mm, obj, m);
            // The frames cover before the start, the start, the middle, just under the end frame
            // of 20, far past the end, and NaN.
            for (Float f : {-3.0f, 0.0f, 7.5f, 19.99f, 1e9f, __builtin_nanf("")}) {
                nnCalcMaterialMotion(mm, obj, m, f);
            }
        }
    }
    // Each non-empty image is released here, whether or not its set-up succeeded.
    if (!modelImg.empty()) {
        smpBinReleaseSetUp(modelImg.data());
    }
    if (!motionImg.empty()) {
        smpBinReleaseSetUp(motionImg.data());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The reference images are written once per process and copied into fresh vectors on each run,
    // so patches from one input never carry into the next.
    static const std::vector<uint8_t> model = demodata::writeModelFile(sampleModel());
    static const std::vector<uint8_t> motion = demodata::writeMotionFile(sampleMotion(), "NLMA");
    if (size == 0) {
        return 0;
    }
    std::vector<uint8_t> modelImg = model, motionImg = motion;
    // Case 0 splits the raw bytes after the first one in half, with the motion getting any odd
    // byte. For example, size 8 gives half 3: the model gets bytes 1 to 3 and the motion bytes 4
    // to 7.
    switch (data[0] % 3) {
    case 0: {
        const size_t half = (size - 1) / 2;
        modelImg.assign(data + 1, data + 1 + half);
        motionImg.assign(data + 1 + half, data + size);
        break;
    }
    case 1:
        patch(modelImg, data + 1, size - 1);
        break;
    default:
        patch(motionImg, data + 1, size - 1);
        break;
    }
    exercise(modelImg, motionImg);
    return 0;
}
