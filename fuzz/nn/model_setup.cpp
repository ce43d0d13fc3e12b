// Model image set-up and the DDS reader over any bytes. The first byte picks
// raw input, or patches over a writer-made model or DDS image (reaching the
// checks behind the header without a corpus).
#include <cstdint>
#include <cstring>
#include <vector>

#include "datawriter/dds_writer.h"
#include "datawriter/model_writer.h"
#include "kernel/tallowmir/smpbin.h"
#include "kernel/tallowmir/smptex.h"
#include "nn/nncamera.h"
#include "nn/nncopyobject.h"
#include "nn/nnobjectmeasure.h"

namespace {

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

// Pairs of (16-bit offset, byte) written over the image.
void patch(std::vector<uint8_t>& img, const uint8_t* data, size_t size)
{
    for (size_t i = 0; i + 3 <= size; i += 3) {
        size_t at = (size_t(data[i]) | size_t(data[i + 1]) << 8) % img.size();
        img[at] = data[i + 2];
    }
}

void exercise(std::vector<uint8_t>& img)
{
    void* buf = img.data();
    Uint32 size = Uint32(img.size());
    NNS_OBJECT* obj = nullptr;
    NNS_TEXFILELIST* tex = nullptr;
    smpBinSetUpObject(&obj, &tex, buf, size, "fuzz");
    if (obj) {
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
    NNS_CAMERAPTR* cam = nullptr;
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
    smpBinReleaseSetUp(buf);
    smpTexCheckDDS(buf, size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::vector<uint8_t> model = sampleModel();
    static const std::vector<uint8_t> dds = demodata::checkerDds(16, 0xFF000000, 0xFFFFFFFF);
    if (size == 0) {
        return 0;
    }
    std::vector<uint8_t> img;
    switch (data[0] % 3) {
    case 0:
        img.assign(data + 1, data + size);
        break;
    case 1:
        img = model;
        patch(img, data + 1, size - 1);
        break;
    default:
        img = dds;
        patch(img, data + 1, size - 1);
        break;
    }
    if (!img.empty() && data[size - 1] & 1) {
        img.resize(img.size() - data[size - 1] % img.size());  // cut short
    }
    exercise(img);
    return 0;
}
