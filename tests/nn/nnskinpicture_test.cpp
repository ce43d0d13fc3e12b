/*
 * Draws one skinned strip twice, first with its vertices blended before drawing (flags 0) and then
 * with the GPU skinning flag, and compares the two read-back pictures. Shader profiles are
 * registered for both flag sets and built until none is waiting. The test passes when the first
 * picture has over 200 pixels with red above 20 and at most one percent of the pixel count in
 * channel values differ by more than 8.
 */
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "datawriter/model_writer.h"
#include "datawriter/std_shader.h"
#include "draw_window.h"
#include "motion_fixture.h"
#include "nn/nndrawobject.h"
#include "nn/nnlight.h"
#include "nn/nnmath.h"
#include "nn/nnstdshader.h"
#include "nn/nnsystem.h"

namespace {

using namespace demodata;

// A strip of 3 x 2 quads bent between two palette matrices, lit and
// untextured.
Model skinnedStrip()
{
    // Starts from the box model for its material and sub-object, then drops the texture so the
    // strip is lit and untextured.
    Model m = boxModel("box.dds", 1.0f);
    m.nodes.resize(2);
    // The second node hangs under the first and uses matrix 1, giving a palette of two matrices.
    m.nodes[1].parent = 0;
    m.nodes[1].matrix = 1;
    m.materials[0].textures.clear();
    ModelVertexList v;
    ModelPrimList p;
    std::vector<uint16_t> strip;
    for (int x = 0; x < 4; ++x) {
        for (int y = 1; y >= 0; --y) {  // counter-clockwise
            // Four columns at x -1.5 to 1.5 and two rows at y 0.5 and -0.5; taking the upper row
            // first in each column gives a strip whose faces turn towards +z.
            v.positions.insert(v.positions.end(), {float(x) - 1.5f, float(y) - 0.5f, 0});
            v.normals.insert(v.normals.end(), {0, 0, 1});
            // The weight 255, 170, 85, 0 across the columns moves each vertex from the first
            // palette matrix fully to the second.
            v.weights.push_back(uint8_t(255 - x * 85));
            v.matrixIndices.insert(v.matrixIndices.end(), {0, 1});
            strip.push_back(uint16_t(v.vertexCount() - 1));
        }
    }
    v.indicesPerVertex = 2;
    v.matrices = {0, 1};
    p.prims = {strip};
    m.vtxLists = {v};
    m.primLists = {p};
    m.subobjs[0].type = 0x201;  // opaque, skinned
    return m;
}

std::vector<uint8_t> readBack()
{
    std::vector<uint8_t> px(size_t(nntest::kDrawW * nntest::kDrawH * 4));
    glReadBuffer(GL_BACK);
    // An alignment of 1 keeps the rows packed with no padding between them.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, nntest::kDrawW, nntest::kDrawH, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return px;
}

}  // namespace

TEST(NnSkinPicture, CpuBlendedAndGpuSkinnedDrawTheSamePicture)
{
    nntest::openDrawWindow();
    NNS_SHADER_CONFIG config;
    nnSetUpShaderConfigBasicGL(&config);
    config.nMaxParallelLight = 1;
    config.bLightAmbient = NNE_TRUE;
    // The byte size divided by 8 plus one word always rounds up.
    std::vector<Uint64> manager(nnCalcShaderManageBufferSizeGL(16) / 8 + 1, 0);
    nnConfigureShaderGL(&config, manager.data(), 16);

    LoadedObject model(skinnedStrip());
    ASSERT_NE(model.obj, nullptr);
    const NNF_DRAWOBJ gpu = NNF_DRAWOBJ(0x2) << 32;
    ASSERT_GE(nnRegistDefaultShader(), 0);
    ASSERT_GE(nnRegistObjectShaderProfilesGL(model.obj, 0), 0);
    ASSERT_GE(nnRegistObjectShaderProfilesGL(model.obj, gpu), 0);
    const std::string vs = standardVertexShader(), fs = standardFragmentShader();
    std::vector<char> work(nnCalcBuildShaderWorkBufferSizeGL(Uint32(vs.size()), Uint32(fs.size())));
    // Builds go on until no registered profile is left waiting.
    while (nnGetUnbuildShaderProfileNumberGL() > 0) {
        ASSERT_GE(nnBuildShaderGL(work.data(), vs.data(), Uint32(vs.size()), fs.data(), Uint32(fs.size())), 0);
    }

    NNS_MATRIX44 proj;
    nnMakePerspectiveMatrix(&proj, 0x2000, Float(nntest::kDrawW) / nntest::kDrawH, 1.0f, 100.0f);
    nnSetProjection(&proj, NNE_PROJECTION_TYPE_PERSPECTIVE);
    nnInitLight();
    nnSetLightMatrix(nullptr);
    nnSetLightSwitch(0, NNE_TRUE);
    nnSetLightDirection(0, 0.3f, -0.4f, -1.0f);
    nnPutLightSettings();
    NNS_MATRIX pal[2];
    nnMakeUnitMatrix(&pal[0]);
    // Both matrices move the strip 5 away; the second also turns it about y and lifts it 0.5, so
    // the blend bends the strip.
    pal[0].M[14] = -5;
    nnMakeUnitMatrix(&pal[1]);
    nnRotateYMatrix(&pal[1], &pal[1], 0x1800);
    pal[1].M[13] = 0.5f;
    pal[1].M[14] = -5;

    std::vector<uint8_t> pictures[2];
    const NNF_DRAWOBJ flags[2] = {0, gpu};
    for (int i = 0; i < 2; ++i) {
        glClearColor(0, 0, 0.2f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        nnDrawObject(model.obj, pal, nullptr, 0x80000000u, flags[i]);
        ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        pictures[i] = readBack();
    }
    int covered = 0, off = 0, worst = 0;
    for (size_t i = 0; i < pictures[0].size(); i += 4) {
        // Coverage is counted on the first picture only, as pixels with red above 20.
        covered += pictures[0][i] > 20;
        for (size_t c = 0; c < 3; ++c) {
            const int d = std::abs(int(pictures[0][i + c]) - int(pictures[1][i + c]));
            worst = std::max(worst, d);
            off += d > 8;
        }
    }
    EXPECT_GT(covered, 200) << "the strip shows";
    // One pixel in a hundred, counted over all channels.
    EXPECT_LE(off, int(pictures[0].size() / 4 / 100)) << "channels more than 8 apart; worst " << worst;
    nnReleaseShaderGL();
    nnClearShaderProfilesGL();
}
