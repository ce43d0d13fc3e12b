/*
 * Checks normal, tangent and binormal line drawing by capturing GL feedback and turning each
 * two-vertex line token into a Line holding its screen start, end and colour. The fixture sets the
 * fixed debug material and a pixel projection, and sets lengths 6, 3 and 2 so each kind of line is
 * told apart by its length. TearDown puts all three lengths back to 1 and checks for GL errors.
 * The cases cover the model-view's inverse transpose, lists lacking arrays with object-space list
 * flags, palette blending of skinned vertices, and drawing through nnDrawObject from client memory
 * and from buffer objects.
 */
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <vector>

#include "datawriter/model_writer.h"
#include "draw_window.h"
#include "feedback.h"
#include "motion_fixture.h"
#include "nn/nndrawdivcolor.h"
#include "nn/nndrawnormal.h"
#include "nn/nndrawobject.h"
#include "nn/nnmath.h"

namespace {

using namespace demodata;
using nntest::FbPrim;

// kS = sqrt(0.5), so the normal (kS, kS, 0) has unit length and a length-6 line spans 6 · kS ≈
// 4.243 on each axis.
constexpr float kS = 0.70710678f;

// One triangle with slanted normals, tangents and binormals.
Model slanted(bool normals = true, bool tangents = true)
{
    // The box model's textures are dropped, and its vertex and primitive lists are replaced by one
    // triangle at (0, 0), (1, 0) and (0, 1).
    Model m = boxModel("box.dds", 1.0f);
    m.materials[0].textures.clear();
    ModelVertexList v;
    v.positions = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    for (int i = 0; i < 3; ++i) {
        if (normals) {
            v.normals.insert(v.normals.end(), {kS, kS, 0});
        }
        if (tangents) {
            v.tangents.insert(v.tangents.end(), {1, 0, 0});
            v.binormals.insert(v.binormals.end(), {0, 1, 0});
        }
    }
    ModelPrimList p;
    p.mode = 4;
    p.prims = {{0, 1, 2}};
    m.vtxLists = {v};
    m.primLists = {p};
    return m;
}

struct Line {
    float x0, y0, x1, y1;
    float r, g, b;
};

std::vector<Line> lines(const std::vector<FbPrim>& prims)
{
    std::vector<Line> out;
    for (const FbPrim& p : prims) {
        // Every feedback primitive must be a line; those without exactly two vertices are not
        // collected.
        EXPECT_EQ(p.token, GLenum(GL_LINE_TOKEN)) << "lines only";
        if (p.v.size() == 2) {
            // The colour is taken from the first vertex only.
            out.push_back({p.v[0].x, p.v[0].y, p.v[1].x, p.v[1].y, p.v[0].r, p.v[0].g, p.v[0].b});
        }
    }
    return out;
}

void expectLine(const Line& l, float x0, float y0, float dx, float dy, const NNS_RGBA& col, const char* what)
{
    EXPECT_NEAR(l.x0, x0, 1e-3) << what;
    EXPECT_NEAR(l.y0, y0, 1e-3) << what;
    // The end is compared as an offset from the start, so direction and length are checked apart
    // from position.
    EXPECT_NEAR(l.x1 - l.x0, dx, 1e-3) << what;
    EXPECT_NEAR(l.y1 - l.y0, dy, 1e-3) << what;
    EXPECT_NEAR(l.r, col.r, 1e-3) << what;
    EXPECT_NEAR(l.g, col.g, 1e-3) << what;
    EXPECT_NEAR(l.b, col.b, 1e-3) << what;
}

class NnNormalLines : public ::testing::Test {
protected:
    void SetUp() override
    {
        nntest::openDrawWindow();
        nnPutFixedMaterialGL();
        nntest::pixelProjection(nntest::kDrawW, nntest::kDrawH);
        nnSetNormalLength(6);
        nnSetTangentLength(3);
        nnSetBinormalLength(2);
    }
    void TearDown() override
    {
        nnSetNormalLength(1);
        nnSetTangentLength(1);
        nnSetBinormalLength(1);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
    std::vector<Line> draw(const NNS_OBJECT* obj, NNS_MATRIX* pal, NNF_DRAWOBJ flag)
    {
        return lines(nntest::feedback([&] {
            // Only the first vertex list and the first primitive list are drawn.
            nnDrawObjectNormal(&obj->pVtxListPtrList[0], &obj->pPrimListPtrList[0], pal, flag);
        }));
    }
};

}  // namespace

// Without palette matrices the lines start at the model-view's image of each
// vertex and point along the inverse transpose of its normal.
TEST_F(NnNormalLines, NormalsFollowTheInverseTransposeOfTheModelView)
{
    LoadedObject model(slanted());
    NNS_MATRIX mv;
    nnMakeUnitMatrix(&mv);
    nnTranslateMatrix(&mv, &mv, 20, 10, 0);
    nnScaleMatrix(&mv, &mv, 4, 2, 1);
    // The model-view is translate(20, 10) times scale(4, 2, 1).
    glLoadMatrixf(mv.M);
    const std::vector<Line> got = draw(model.obj, nullptr, 0x100);
    ASSERT_EQ(got.size(), 3u);
    // (s, s, 0) under diag(1/4, 1/2, 1): along (1, 2).
    const float dx = 6 / std::sqrt(5.0f), dy = 12 / std::sqrt(5.0f);
    expectLine(got[0], 20, 10, dx, dy, nngNormalColor, "vertex 0");
    // Vertex (1, 0, 0) maps to (24, 10) and vertex (0, 1, 0) to (20, 12). The direction is (1,
    // 2)/√5 times 6, about (2.683, 5.367).
    expectLine(got[1], 24, 10, dx, dy, nngNormalColor, "vertex 1");
    expectLine(got[2], 20, 12, dx, dy, nngNormalColor, "vertex 2");
    NNS_MATRIX after;
    glGetFloatv(GL_MODELVIEW_MATRIX, after.M);
    // The draw must leave the model-view matrix as it found it.
    expectMatrixNear(after, mv);
}

// Tangent and binormal lines in their colours; a list without those arrays
// draws none unless its normals come from an object-space map, which gives
// the fixed directions.
TEST_F(NnNormalLines, TangentsBinormalsAndTheObjectSpaceDefaults)
{
    glLoadIdentity();
    // The translation puts vertex 0 at (10, 10), where every first line starts.
    glTranslatef(10, 10, 0);
    struct Case {
        const char* name;
        bool normals, tangents;
        uint32_t listFlags;
        NNF_DRAWOBJ flag;
        size_t lines;
        float tx, ty;  // first line's direction
        NNS_RGBA col;
    } cases[] = {
        {"tangent and binormal arrays", true, true, 0, 0x200, 6, 3, 0, nngTangentColor},
        {"no tangent arrays", true, false, 0, 0x200, 0, 0, 0, nngTangentColor},
        {"no normal array", false, true, 0, 0x100, 0, 0, 0, nngNormalColor},
        {"object-space normals, reversed tangent", false, false, 0x50000000, 0x200, 6, -3, 0, nngTangentColor},
        {"object-space normals, normal lines", false, false, 0x40000000, 0x100, 3, 0, 0, nngNormalColor},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Model m = slanted(c.normals, c.tangents);
        m.vtxLists[0].listFlags = c.listFlags;
        LoadedObject model(m);
        const std::vector<Line> got = draw(model.obj, nullptr, c.flag);
        ASSERT_EQ(got.size(), c.lines);
        if (!got.empty()) {
            expectLine(got[0], 10, 10, c.tx, c.ty, c.col, "first line");
        }
        if (c.flag == 0x200 && got.size() == 6) {
            // In the six-line case the second line is vertex 0's binormal.
            expectLine(got[1], 10, 10, 0, 2, nngBinormalColor, "its binormal");
        }
    }
}

// With palette matrices each vertex is blended like the skin: weight byte 64
// gives 64/255 to the first matrix and the rest to the second.
TEST_F(NnNormalLines, SkinnedVerticesAreBlendedByThePalette)
{
    Model m = slanted();
    ModelVertexList& v = m.vtxLists[0];
    v.indicesPerVertex = 2;
    // There is one weight byte a vertex: 64 for vertex 0, 255 for vertex 1 and 0 for vertex 2.
    v.weights = {64, 255, 0};
    v.matrixIndices = {0, 1, 0, 1, 0, 1};
    // Local 1 is palette entry 0.
    v.matrices = {1, 0};  // local 0 is palette entry 1
    m.nMtxPal = 2;
    LoadedObject model(m);
    NNS_MATRIX pal[2];
    nnMakeTranslateMatrix(&pal[0], 40, 10, 0);
    nnMakeTranslateMatrix(&pal[1], 10, 10, 0);
    glLoadIdentity();
    const std::vector<Line> got = draw(model.obj, pal, 0x100);
    ASSERT_EQ(got.size(), 3u);
    const float w = 64 / 255.0f;
    const float d = 6 * kS;
    // Vertex 0 blends pal[1] at x = 10 and pal[0] at x = 40 with w ≈ 0.251, giving x ≈ 32.47. Both
    // are translations, so the direction stays (d, d).
    expectLine(got[0], 10 * w + 40 * (1 - w), 10, d, d, nngNormalColor, "weight byte 64");
    // Weight 255 puts vertex (1, 0, 0) wholly on pal[1], giving (11, 10). Weight 0 puts vertex (0,
    // 1, 0) wholly on pal[0], giving (40, 11).
    expectLine(got[1], 11, 10, d, d, nngNormalColor, "all on local matrix 0");
    expectLine(got[2], 40, 11, d, d, nngNormalColor, "all on local matrix 1");
}

// The normal view of object drawing: the same lines from client memory and
// from buffer objects, and no surfaces.
TEST_F(NnNormalLines, ObjectDrawingShowsTheSameLinesFromBufferObjects)
{
    Model m = slanted();
    m.subobjs[0].meshsets[0] = ModelMeshset();
    LoadedObject model(m);
    NNS_MATRIX pal;
    nnMakeTranslateMatrix(&pal, 30, 20, 0);
    auto drawObject = [&] {
        // Flag 0x300 joins the normal flag 0x100 and the tangent flag 0x200 used above.
        return lines(nntest::feedback([&] { nnDrawObject(model.obj, &pal, nullptr, 0x80000000u, 0x300); }));
    };
    const std::vector<Line> client = drawObject();
    ASSERT_EQ(client.size(), 9u) << "a normal, a tangent and a binormal a vertex";
    expectLine(client[0], 30, 20, 6 * kS, 6 * kS, nngNormalColor, "first normal");
    // After binding buffer objects the lines must match the client-memory ones. The buffers are
    // deleted before the comparison so later tests start unbound.
    nnBindBufferObjectDirectGL(model.obj, 0);
    const std::vector<Line> bound = drawObject();
    nnDeleteBufferObjectGL(model.obj);
    ASSERT_EQ(bound.size(), client.size());
    for (size_t i = 0; i < bound.size(); ++i) {
        expectLine(bound[i], client[i].x0, client[i].y0, client[i].x1 - client[i].x0, client[i].y1 - client[i].y0,
                   {client[i].r, client[i].g, client[i].b, 1}, "bound");
    }
}
