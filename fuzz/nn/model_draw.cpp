// Drawing every model set-up accepts, through every drawing path: plain and
// shader-skinned arrays, CPU blending, the strip view, normal lines and bound
// copies; GL must report no error after any of them. The first byte picks raw
// input or one of the writer-made models to patch, so the checks behind the
// header are reached without a corpus.
#include <GL/gl.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "datawriter/model_writer.h"
#include "kernel/tallowmir/smpbin.h"
#include "nn/nndrawobject.h"
#include "nn/nnmath.h"
#include "nn/nnsystem.h"
#include "support/gl_window.h"

namespace {

// A skinned strip over two palette matrices, with normals, colours and
// coordinates, separate or interleaved, and a plain box beside it.
std::vector<uint8_t> sampleModel(bool interleaved, int influences, uint32_t objectType)
{
    // Sets the object type and makes the box's vertex list follow the interleaving choice. A
    // second node, a child of node 0 that uses palette matrix 1, gives the skin its second bone.
    demodata::Model m = demodata::boxModel("box.dds", 1.0f);
    m.objectType = objectType;
    m.vtxLists[0].interleaved = interleaved;
    m.nodes.resize(2);
    m.nodes[1].parent = 0;
    m.nodes[1].matrix = 1;
    demodata::ModelVertexList v;
    v.interleaved = interleaved;
    demodata::ModelPrimList p;
    std::vector<uint16_t> strip;
    // Walks three columns and, in each, the top vertex then the bottom one, giving six vertices in
    // strip order. Their strip indices run from 0 to 5.
    for (int x = 0; x < 3; ++x) {
        for (int y = 1; y >= 0; --y) {
            v.positions.insert(v.positions.end(), {float(x) - 1, float(y) - 0.5f, 0});
            v.normals.insert(v.normals.end(), {0, 0, 1});
            v.colors.insert(v.colors.end(), {uint8_t(80 * x), 200, uint8_t(100 * y), 255});
            v.uvs.insert(v.uvs.end(), {float(x), float(y)});
            // Stores influences minus one weights per vertex, each 200 / influences. For example,
            // 3 influences give two weights of 66, and 1 influence gives none.
            for (int j = 0; j + 1 < influences; ++j) {
                v.weights.push_back(uint8_t(200 / influences));
            }
            for (int j = 0; j < influences; ++j) {
                // Matrix indices alternate between the two palette entries by column and slot. For
                // example, x = 1 with 2 influences gives 1 then 0.
                v.matrixIndices.push_back(uint8_t((x + j) & 1));
            }
            strip.push_back(uint16_t(v.vertexCount() - 1));
        }
    }
    v.indicesPerVertex = influences;
    v.matrices = {0, 1};
    p.prims = {strip};
    m.vtxLists.push_back(v);
    m.primLists.push_back(p);
    demodata::ModelSubobj s;
    s.type = 0x201;
    s.meshsets.push_back({1, 1, 0, 1, 1});
    m.subobjs.push_back(s);
    return demodata::writeModelFile(m);
}

void patch(std::vector<uint8_t>& img, const uint8_t* data, size_t size)
{
    for (size_t i = 0; i + 3 <= size; i += 3) {
        size_t at = (size_t(data[i]) | size_t(data[i + 1]) << 8) % img.size();
        img[at] = data[i + 2];
    }
}

bool openWindow()
{
    // The window lives for the whole process. Projection and GL configuration are set only on a
    // run where the window opens, and a failed open is retried on the next input.
    static testsupport::GlWindow* window = new testsupport::GlWindow();
    if (!window->isOpen() && window->open(32, 32)) {
        NNS_CONFIG_GL cfg = {32, 32};
        nnConfigureSystemGL(&cfg);
        NNS_MATRIX44 proj;
        nnMakePerspectiveMatrix(&proj, 0x2000, 1.0f, 1.0f, 100.0f);
        nnSetProjection(&proj, NNE_PROJECTION_TYPE_PERSPECTIVE);
    }
    return window->isOpen();
}

// Any GL error left after a draw or bind aborts the run, naming the path and the flag value that
// caused it.
void checkGL(const char* path, NNF_DRAWOBJ flag)
{
    const GLenum err = glGetError();
    if (err != GL_NO_ERROR) {
        std::fprintf(stderr, "%s with flags 0x%llx left GL error 0x%x\n", path, (unsigned long long)flag, err);
        std::abort();
    }
}

void drawAll(const NNS_OBJECT* obj, NNS_MATRIX* pal, const char* what)
{
    // Sets bit 33 of the 64-bit flag word. The list runs 0 and 0x3000 both without and with that
    // bit, plus four other flag sets, so each draw path is tried once per model.
    const NNF_DRAWOBJ gpu = NNF_DRAWOBJ(0x2) << 32;
    const NNF_DRAWOBJ flags[] = {0, gpu, 0x3000, 0x3000 | gpu, 0x100, 0x300, 0x1000, 0x80};
    for (NNF_DRAWOBJ f : flags) {
        nnDrawObject(obj, pal, nullptr, 0x80000000u, f);
        checkGL(what, f);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Gives four variants: separate or interleaved vertices, 2, 3, 1 or 4 influences, and object
    // type 0x40 or 0.
    static const std::vector<uint8_t> samples[4] = {sampleModel(false, 2, 0x40), sampleModel(true, 3, 0),
                                                    sampleModel(true, 1, 0x40), sampleModel(false, 4, 0)};
    if (size == 0 || !openWindow()) {
        return 0;
    }
    std::vector<uint8_t> img;
    // The first byte modulo 5 picks the source. A value of 4 means the raw bytes are used;
    // otherwise it picks a sample to patch. For example, 7 selects sample 2.
    if (data[0] % 5 == 4) {
        img.assign(data + 1, data + size);
    } else {
        img = samples[data[0] % 5];
        patch(img, data + 1, size - 1);
    }
    NNS_OBJECT* obj = nullptr;
    smpBinSetUpObject(&obj, nullptr, img.data(), uint32_t(img.size()), "fuzz");
    if (obj != nullptr) {
        // The palette gets one more entry than the object declares. Entry i is a translation of
        // 0.1·i along x and -4 along z, so entry 3 sits at (0.3, 0, -4).
        std::vector<NNS_MATRIX> pal(size_t(obj->nMtxPal) + 1);
        for (size_t i = 0; i < pal.size(); ++i) {
            nnMakeTranslateMatrix(&pal[i], 0.1f * Float(i), 0, -4);
        }
        drawAll(obj, pal.data(), "the set-up model");
        for (NNF_BINDOBJ bind : {0u, 1u}) {
            // The block holds size / 8 + 1 words, which covers the reported byte size and leaves
            // at least one spare word.
            std::vector<uint64_t> block(nnCalcBindBufferObjectSizeGL(obj, bind) / 8 + 1);
            auto* copy = reinterpret_cast<NNS_OBJECT*>(block.data());
            nnBindBufferObjectGL(copy, obj, bind);
            checkGL("binding a copy", bind);
            drawAll(copy, pal.data(), "the bound copy");
            // Each bound copy is deleted before the next bind mode is tried, so only one exists at
            // a time.
            nnDeleteBufferObjectGL(copy);
        }
    }
    // Releases the image on every path, including when set-up gave no object.
    smpBinReleaseSetUp(img.data());
    return 0;
}
