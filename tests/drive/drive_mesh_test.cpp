/*
 * Writes small model files to a temporary folder and loads them with clDriveMesh, checking what a
 * loaded mesh exposes. quadModel builds one four-vertex triangle-strip mesh with a chosen set of
 * attributes and storage, and writeModel saves it with its node names. The first test checks
 * format, vertex order, colours, centre and node name for each accepted layout, and that loading
 * leaves the smpBin file path as it was. The second lists models the loader must refuse.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "drive/drive_fixture.h"
#include "kelmor/drive/drive_mesh.h"
#include "kernel/tallowmir/smptex.h"
#include "nn/nnnode.h"

using drivetest::writeModel;

namespace {

// One mesh of four vertices, vertex k at (k, 10k, 100k), drawn in index
// order 3, 1, 2, 0; `arrays` says which attributes it carries.
demodata::Model quadModel(bool normals, bool colors, bool uvs, bool interleaved, uint32_t mode = 5)
{
    // A mileage model with no gates serves as the base; the quad node is appended after its root,
    // so it is node 1, which ms.node and the node-name check rely on.
    demodata::Model m = demodata::mileageModel({});
    m.nodes.push_back(demodata::ModelNode());
    m.nodes.back().parent = 0;
    m.nodeNames.push_back("quad");
    demodata::ModelVertexList v;
    v.interleaved = interleaved;
    for (int k = 0; k < 4; ++k) {
        float f = static_cast<float>(k);
        // Every coordinate is a multiple of k, so any extracted value shows which source vertex it
        // came from.
        v.positions.insert(v.positions.end(), {f, 10 * f, 100 * f});
        // The normal's z holds k; the test reads it at float 5 of a vertex, after three position
        // floats.
        if (normals) v.normals.insert(v.normals.end(), {0.0f, 1.0f, f});
        if (colors) v.colors.insert(v.colors.end(), {uint8_t(k), 2, 3, 4});
        if (uvs) v.uvs.insert(v.uvs.end(), {f * 0.5f, 1.0f});
    }
    m.vtxLists.push_back(v);
    demodata::ModelPrimList p;
    p.mode = mode;
    // Vertices come out in this index order, so output vertex j is source vertex order[j].
    p.prims.push_back({3, 1, 2, 0});
    m.primLists.push_back(p);
    demodata::ModelMeshset ms;
    ms.node = 1;
    m.subobjs[0].meshsets.push_back(ms);
    return m;
}

}  // namespace

// Each accepted attribute combination is tried with both separate and interleaved storage.
TEST(DriveMesh, ExtractsEveryLayoutInIndexOrder)
{
    testsupport::TempDir dir;
    struct Case {
        bool n, c, t;
        NNE_PRIM3D_FMT format;
    };
    const Case cases[] = {
        {false, false, false, NNE_PRIM3D_FMT_P}, {true, false, false, NNE_PRIM3D_FMT_PN},
        {false, true, false, NNE_PRIM3D_FMT_PC}, {true, false, true, NNE_PRIM3D_FMT_PNT},
        {false, true, true, NNE_PRIM3D_FMT_PCT},
    };
    // The loader must leave this path unchanged; it is reset to empty at the end of the test.
    smpBinSetFilePath("keep/");
    for (const Case& c : cases) {
        for (bool interleaved : {false, true}) {
            std::string name = "q" + std::to_string(c.format) + (interleaved ? "i" : "s");
            std::string file = writeModel(dir / name, quadModel(c.n, c.c, c.t, interleaved));
            clDriveMesh mesh(file.c_str());
            SCOPED_TRACE(name);
            ASSERT_TRUE(mesh.isInitialized());
            EXPECT_STREQ(smpBinGetFilePath(), "keep/");
            ASSERT_EQ(mesh.getMeshListSize(), 1);
            const clDriveMesh::clMesh& m = mesh.getMesh(0);
            EXPECT_EQ(m.m_format, c.format);
            EXPECT_EQ(m.m_triangle_type, NNE_PRIM_TRIANGLE_STRIP);
            ASSERT_EQ(m.m_num_vertex, 4);
            const int order[4] = {3, 1, 2, 0};
            for (int j = 0; j < 4; ++j) {
                float k = static_cast<float>(order[j]);
                EXPECT_EQ(m.position(j)[0], k);
                EXPECT_EQ(m.position(j)[1], 10 * k);
                EXPECT_EQ(m.position(j)[2], 100 * k);
                if (c.n) {
                    EXPECT_EQ(m.position(j)[5], k);
                }
                if (c.c) {
                    EXPECT_EQ(m.m_color_list[static_cast<size_t>(j)] & 0xff, static_cast<uint32_t>(order[j]));
                }
                if (c.t) {
                    // In formats with texture coordinates, u sits two floats before the end of
                    // each vertex.
                    EXPECT_EQ(m.position(j)[clDriveMesh::clMesh::stride(c.format) - 2], k * 0.5f);
                }
            }
            EXPECT_EQ(m.m_color_list.size(), c.c ? 4u : 0u);
            // Vertex z values run 0, 100, 200, 300, which puts the centre's z at 150.
            EXPECT_FLOAT_EQ(m.m_center[2], 150.0f);
            ASSERT_NE(mesh.getNodeNameList(), nullptr);
            EXPECT_STREQ(nnGetNodeName(mesh.getNodeNameList(), 1), "quad");
        }
    }
    smpBinSetFilePath("");
}

TEST(DriveMesh, RefusesMeshesItCannotRead)
{
    testsupport::TempDir dir;
    struct Case {
        const char* name;
        demodata::Model model;
    };
    demodata::Model unpaired = quadModel(false, false, false, false);
    // This copy adds a second vertex list with no primitive list to pair with it.
    unpaired.vtxLists.push_back(unpaired.vtxLists[0]);
    const Case cases[] = {
        {"position and uv only", quadModel(false, false, true, false)},
        {"position normal colour", quadModel(true, true, false, false)},
        {"fan", quadModel(false, false, false, false, 6)},
        {"two vertex lists, one primitive list", unpaired},
    };
    for (const Case& c : cases) {
        std::string file = writeModel(dir / c.name, c.model);
        EXPECT_FALSE(clDriveMesh(file.c_str()).isInitialized()) << c.name;
    }
    // A null path gives an uninitialized mesh with an empty mesh list.
    EXPECT_FALSE(clDriveMesh(nullptr).isInitialized());
    EXPECT_EQ(clDriveMesh(nullptr).getMeshListSize(), 0);
}
