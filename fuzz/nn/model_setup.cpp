// Model image set-up and the DDS reader over any bytes, and the evaluation of
// every motion set-up accepts. The first byte picks raw input, or patches
// over a writer-made model, motion or DDS image (reaching the checks behind
// the header without a corpus).
#include <cstdint>
#include <cstring>
#include <vector>

#include "datawriter/dds_writer.h"
#include "datawriter/model_writer.h"
#include "kernel/tallowmir/smpbin.h"
#include "kernel/tallowmir/smptex.h"
#include "nn/nncamera.h"
#include "nn/nncopyobject.h"
#include "nn/nnmath.h"
#include "nn/nnnode.h"
#include "nn/nnobjectmeasure.h"

namespace {

// Adds a skin list of three interleaved vertices to the box. It carries two matrix indices per
// vertex (six in all), three weight bytes and palette matrices 0 and 1. One triangle of mode 4
// uses the skin, and a subobject of type 0x202 refers to it.
std::vector<uint8_t> sampleModel()
{
    demodata::Model m = demodata::boxModel("box.dds", 1.0f);
    m.nodes.resize(2);
    m.nodes[1].parent = 0;
    m.nodes[1].matrix = 1;
    demodata::ModelVertexList skin;
    skin.interleaved = true;
    skin.positions = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    skin.indicesPerVertex = 2;
    skin.weights = {255, 0, 9};
    skin.matrixIndices = {0, 1, 1, 0, 0, 0};
    skin.matrices = {0, 1};
    m.vtxLists.push_back(skin);
    demodata::ModelPrimList tri;
    tri.mode = 4;
    tri.prims = {{0, 1, 2}};
    m.primLists.push_back(tri);
    demodata::ModelSubobj s;
    s.type = 0x202;
    s.meshsets.push_back({1, 1, 0, 1, 1});
    m.subobjs.push_back(s);
    return demodata::writeModelFile(m);
}

// Eight nodes with flags and a two-bone chain, for motions to act on.
demodata::Model sampleSkeleton()
{
    // Nodes 1 to 7 get the parents listed, forming the chain 0→1→2→3→4 and a branch where node 5
    // hangs from 0 and nodes 6 and 7 hang from 5. Each node uses its own matrix index and has an x
    // translation, radius and box of 1.
    demodata::Model m = demodata::boxModel("box.dds", 1.0f);
    m.nodes.resize(8);
    const int parents[8] = {-1, 0, 1, 2, 3, 0, 5, 5};
    const uint32_t types[8] = {0, 0x8000, 0x20000, 0x1000, 0x2000 | 0x40000, 0x4000, 0x7, 0x8 | 0x200000};
    for (int i = 1; i < 8; ++i) {
        m.nodes[i].parent = parents[i];
        m.nodes[i].matrix = int16_t(i);
        m.nodes[i].type = types[i];
        m.nodes[i].translation[0] = 1;
        m.nodes[i].radius = 1;
        m.nodes[i].box[0] = m.nodes[i].box[1] = m.nodes[i].box[2] = 1;
    }
    return m;
}

// Channels of many kinds on the skeleton's nodes.
demodata::ModelMotion sampleMotion()
{
    demodata::ModelMotion mo;
    mo.type = 0x40001;
    mo.endFrame = 20;
    // Channel ids here are plain node indices, unlike the material motion's packed ids.
    auto add = [&](uint32_t type, uint32_t ip, int id) -> demodata::ModelSubmotion& {
        demodata::ModelSubmotion s;
        s.type = type;
        s.ipType = ip;
        s.id = id;
        s.endFrame = 20;
        mo.submotions.push_back(s);
        return mo.submotions.back();
    };
    // The node 0 channel has keys at frames 0 and 20, which is the motion's end frame. The node 1
    // channel has four keys at frames 0, 5, 10 and 15.
    auto& t = add(0x700, 0x20002, 0);
    demodata::keyF3(t, 0, 0, 0, 0);
    demodata::keyF3(t, 20, 1, 2, 3);
    auto& q = add(0x4000, 0x40800, 1);
    for (int k = 0; k < 4; ++k) {
        demodata::keyQuaternion(q, float(5 * k), 0, 0, 0.1f * float(k), 1);
    }
    auto& a = add(0x800 | 0x10, 0x80020, 2);
    demodata::keyA16SISpline(a, 0, 0, 1, 2);
    demodata::keyA16SISpline(a, 10, 0x4000, 2, 1);
    // Node 4 gets two Bezier keys at frames 0 and 10. Node 6 gets one key at frame 3 with value 9,
    // and node 7 gets keys at frames 0 and 8.
    auto& b = add(0x10000, 0x20010, 4);
    demodata::keyF1Bezier(b, 0, 1, -1, 0, 1, 0);
    demodata::keyF1Bezier(b, 10, 2, -1, 0, 1, 0);
    auto& u = add(0x40000, 0x40, 6);
    demodata::keyU32(u, 3, 9);
    auto& h = add(0x100000, 0x20004, 7);
    demodata::keyS32(h, 0, 0);
    demodata::keyS32(h, 8, 1);
    return mo;
}

// An installed no-op callback lets the motion code take its user-callback path without changing
// anything.
void onUserMotion(NNS_NODEUSRMOT_CALLBACK_VAL*) {}

// Every operation that reads a motion, at frames inside, outside and odd.
void evaluate(const NNS_OBJECT* obj, const NNS_MOTION* mot)
{
    // The 64-matrix stack buffer is static and shared by every call of evaluate.
    static NNS_MATRIX stackBuf[64];
    NNS_MATRIXSTACK mstk;
    nnSetUpMatrixStack(&mstk, stackBuf, 64);
    // Every per-node and per-palette array gets one entry more than the object reports.
    std::vector<NNS_MATRIX> pal(size_t(obj->nMtxPal) + 1);
    std::vector<NNF_NODESTATUS> stat(size_t(obj->nNode) + 1);
    std::vector<NNS_TRS> pose(size_t(obj->nNode) + 1), other(size_t(obj->nNode) + 1);
    nnSetNodeUserMotionCallback(onUserMotion);
    const Float frames[] = {-7.5f, 0, 3, 10, 19.99f, 1e9f, -1e30f, __builtin_nanf("")};
    for (Float f : frames) {
        // The status list is reset at the top of each frame, so every frame starts from the same
        // list.
        nnSetUpNodeStatusList(stat.data(), obj->nNode, 0);
        nnCalcMatrixPaletteMotion(pal.data(), stat.data(), obj, mot, f, nullptr, &mstk, 0x11);
        nnCalcNodeHideMotion(stat.data(), obj->nNode, mot, f);
        nnCalcTRSListMotion(pose.data(), obj, mot, f);
        // The blended pose goes into other, which the TRS-list palette call below then consumes.
        nnBlendMotion(other.data(), pose.data(), obj, mot, f, NNE_MOTIONBLEND_ADD_ALL);
        nnCalcMatrixPaletteTRSList(pal.data(), stat.data(), obj, other.data(), nullptr, &mstk, 0x19);
        // Links the motion with itself at half the frame, using weight 0.3, through the same
        // status list and stack.
        nnCalcMatrixPaletteLinkMotion(pal.data(), stat.data(), obj, mot, f, mot, f * 0.5f, 0.3f, nullptr, &mstk,
                                      0x11);
        nnCheckObjectClipMotion(obj, mot, f, nullptr);
    }
    // Clears the callback so that it stays installed only while evaluate runs.
    nnSetNodeUserMotionCallback(nullptr);
}

// Pairs of (16-bit offset, byte) written over the image.
void patch(std::vector<uint8_t>& img, const uint8_t* data, size_t size)
{
    for (size_t i = 0; i + 3 <= size; i += 3) {
        size_t at = (size_t(data[i]) | size_t(data[i + 1]) << 8) % img.size();
        img[at] = data[i + 2];
    }
}

// The same bytes are offered to each set-up function in turn: object, node names, motion, camera,
// light and morph targets. Whatever a set-up accepts is then used.
void exercise(std::vector<uint8_t>& img)
{
    void* buf = img.data();
    Uint32 size = Uint32(img.size());
    NNS_OBJECT* obj = nullptr;
    NNS_TEXFILELIST* tex = nullptr;
    smpBinSetUpObject(&obj, &tex, buf, size, "fuzz");
    if (obj) {
        NNS_MATRIX stackBuf[16];
        NNS_MATRIXSTACK mstk;
        nnSetUpMatrixStack(&mstk, stackBuf, 16);
        std::vector<NNS_MATRIX> pal(size_t(obj->nMtxPal) + 1);
        // Computes the palette with no status list and no motion.
        nnCalcMatrixPalette(pal.data(), nullptr, obj, nullptr, &mstk, 0);
        // The block is sized in words from the reported object size, plus one spare word, for the
        // copy.
        std::vector<uint64_t> block(nnCalcObjectSize(obj) / 8 + 1);
        nnCopyObject(reinterpret_cast<NNS_OBJECT*>(block.data()), obj, 0);
        NNS_OBJECT_MEASURE st, dr;
        nnSetUpObjectMeasure(&st);
        nnSetUpObjectMeasure(&dr);
        nnCalcObjectMeasure(&st, &dr, obj, nullptr, nullptr, 0x80000000, 0);
    }
    NNS_NODENAMELIST* names = nullptr;
    smpBinSetUpNodeNameList(&names, buf, size, "fuzz");
    NNS_MOTION* motion = nullptr;
    smpBinSetUpMotion(&motion, buf, size, "fuzz");
    if (motion) {
        // The skeleton is written and set up once per process from a static buffer that is never
        // released here. Every accepted motion is then evaluated against the same skeleton.
        static const std::vector<uint8_t> skeletonImage = demodata::writeModelFile(sampleSkeleton());
        static std::vector<uint8_t> skeletonBuf = skeletonImage;
        static NNS_OBJECT* skeleton = [] {
            NNS_OBJECT* o = nullptr;
            smpBinSetUpObject(&o, nullptr, skeletonBuf.data(), Uint32(skeletonBuf.size()), "skeleton");
            return o;
        }();
        evaluate(skeleton, motion);
    }
    NNS_CAMERAPTR* cam = nullptr;
    // The camera set-up reuses the motion pointer, so its result replaces the motion found above.
    smpBinSetUpCameraMotion(&cam, &motion, buf, size, "fuzz");
    if (cam) {
        NNS_MATRIX view;
        NNS_MATRIX44 proj;
        nnMakeCameraPointerViewMatrix(&view, cam);
        nnMakeCameraPointerPerspectiveMatrix(&proj, cam);
    }
    NNS_LIGHTPTR* light = nullptr;
    smpBinSetUpLightMotion(&light, &motion, buf, size, "fuzz");
    NNS_MORPHTARGETLIST* morph = nullptr;
    smpBinSetUpMorphTargetList(&morph, buf, size, "fuzz");
    // After the release, the same bytes are checked as a DDS image, so a patched DDS sample
    // reaches the reader.
    smpBinReleaseSetUp(buf);
    smpTexCheckDDS(buf, size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::vector<uint8_t> model = sampleModel();
    static const std::vector<uint8_t> motion = demodata::writeMotionFile(sampleMotion());
    static const std::vector<uint8_t> dds = demodata::checkerDds(16, 0xFF000000, 0xFFFFFFFF);
    if (size == 0) {
        return 0;
    }
    std::vector<uint8_t> img;
    switch (data[0] % 4) {
    case 0:
        img.assign(data + 1, data + size);
        break;
    case 1:
        img = model;
        patch(img, data + 1, size - 1);
        break;
    case 2:
        img = motion;
        patch(img, data + 1, size - 1);
        break;
    default:
        img = dds;
        patch(img, data + 1, size - 1);
        break;
    }
    // An odd last byte cuts the image by that byte modulo its size. For example, 100 bytes and a
    // last byte of 53 leave 47. At least one byte always remains.
    if (!img.empty() && data[size - 1] & 1) {
        img.resize(img.size() - data[size - 1] % img.size());  // cut short
    }
    exercise(img);
    return 0;
}
