/*
 * Tests nnDrawObject by replacing four GL procedure pointers with wrappers that count each call
 * and then forward it to the real procedure, and by a material callback that records, for each
 * pass, what the material setup issued. SetUp installs the wrappers and the callback and resets
 * every shared global. TearDown puts the real procedures back and fails the test on any GL error
 * left behind. Each test draws a small demo model with chosen subobject masks, node states and
 * flags, then compares the counts or the read-back pixels. Draw runs bracketed by
 * nnBeginDrawObjectRun and nnEndDrawObjectRun are expected to skip vertex-array and colour setup
 * that the previous draw already left, while drawing the same picture.
 */
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <vector>

#include "datawriter/model_writer.h"
#include "draw_window.h"
#include "kernel/tallowmir/glprocs_link.h"
#include "motion_fixture.h"
#include "nn/nndrawdivcolor.h"
#include "nn/nndrawobject.h"
#include "nn/nnmath.h"
#include "nn/nnsystem.h"
#include "support/gl_window.h"

namespace {

using namespace demodata;

// GL calls of the proc table, counted and passed on.
struct Counts {
    int arrayBinds = 0, multiDraws = 0, activeTexture = 0, secondaryColour = 0;
};
// Shared by the wrappers and the callback; SetUp and individual tests reset it so only the draw
// being measured is counted.
Counts g_counts;
// Saved in SetUp before the table entries are overwritten, so the wrappers can forward and
// TearDown can restore them.
_PFNGLBINDBUFFERPROC realBindBuffer;
_PFNGLMULTIDRAWELEMENTSPROC realMultiDraw;
_PFNGLACTIVETEXTUREPROC realActiveTexture;
_PFNGLSECONDARYCOLOR3FPROC realSecondary;

void APIENTRY countBindBuffer(GLenum target, GLuint name)
{
    // The bool adds 0 or 1, so only array-buffer binds are counted and element-array binds are
    // ignored.
    g_counts.arrayBinds += target == GL_ARRAY_BUFFER;
    realBindBuffer(target, name);
}
void APIENTRY countMultiDraw(GLenum mode, const GLsizei* counts, GLenum type, const void* const* idx, GLsizei n)
{
    ++g_counts.multiDraws;
    realMultiDraw(mode, counts, type, idx, n);
}
void APIENTRY countActiveTexture(GLenum unit)
{
    ++g_counts.activeTexture;
    realActiveTexture(unit);
}
void APIENTRY countSecondary(GLfloat r, GLfloat g, GLfloat b)
{
    ++g_counts.secondaryColour;
    realSecondary(r, g, b);
}

// What the material callback saw, one entry per pass.
struct Pass {
    Sint32 subobject, meshset;
    int activeTexture, secondaryColour;
};
std::vector<Pass> g_passes;
int g_redraws = 0;
bool g_modify = false;

// Copies the counts before nnPutMaterialCore, so the recorded differences are exactly the
// texture-unit and secondary-colour calls made by applying that pass's material.
NNE_BOOL recordingCallback(NNS_DRAWCALLBACK_VAL* val)
{
    const Counts before = g_counts;
    // g_modify sets bModified before the material is applied; the first test expects this to make
    // an unchanged second material apply everything again.
    if (g_modify) {
        val->bModified = NNE_TRUE;
    }
    nnPutMaterialCore(val);
    g_passes.push_back({val->iSubobject, val->iMeshset, g_counts.activeTexture - before.activeTexture,
                        g_counts.secondaryColour - before.secondaryColour});
    // Post-decrement: with g_redraws = 3 the passes see 3, 2, 1 and then 0, so redraw is requested
    // three times and the meshset is drawn four times.
    val->bReDraw = g_redraws-- > 0 ? NNE_TRUE : NNE_FALSE;
    return NNE_TRUE;
}

// The box with a second meshset on its vertex list and material, and a
// skinned-only subobject of its own.
Model twoMeshsets()
{
    // Starts from the one-subobject box and appends a default meshset to subobject 0. It then adds
    // a three-vertex skinned list, one triangle, and a subobject whose single meshset uses them,
    // which gives three passes in all.
    Model m = boxModel("box.dds", 1.0f);
    m.subobjs[0].meshsets.push_back(ModelMeshset());
    ModelVertexList skin;
    skin.positions = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    skin.indicesPerVertex = 1;
    // One matrix index per vertex, all pointing at local matrix 0; the vertex-blend test reads
    // this list at index 1.
    skin.matrixIndices = {0, 0, 0};
    skin.matrices = {0};
    m.vtxLists.push_back(skin);
    ModelPrimList tri;
    tri.prims = {{0, 1, 2}};
    m.primLists.push_back(tri);
    ModelSubobj skinned;
    skinned.type = 0x201;
    skinned.meshsets.push_back({0, 0, 0, 1, 1});
    m.subobjs.push_back(skinned);
    return m;
}

class NnDrawObject : public ::testing::Test {
protected:
    // The real pointers are read before the swap; reversing the two steps would make the wrappers
    // forward to themselves.
    void SetUp() override
    {
        nntest::openDrawWindow();
        realBindBuffer = _glBindBuffer, realMultiDraw = _glMultiDrawElements;
        realActiveTexture = _glActiveTexture, realSecondary = _glSecondaryColor3f;
        _glBindBuffer = countBindBuffer, _glMultiDrawElements = countMultiDraw;
        _glActiveTexture = countActiveTexture, _glSecondaryColor3f = countSecondary;
        // Globals are reset in every SetUp because they persist between tests.
        g_counts = Counts();
        g_passes.clear();
        g_redraws = 0;
        g_modify = false;
        nnSetMaterialCallback(recordingCallback);
        // Both palette entries place the model 5 units along -Z.
        nnMakeUnitMatrix(&m_pal[0]);
        m_pal[0].M[14] = -5;
        m_pal[1] = m_pal[0];
    }
    void TearDown() override
    {
        // The callback is cleared before the procedures are restored, so no recorded pass outlives
        // the test.
        nnSetMaterialCallback(nullptr);
        _glBindBuffer = realBindBuffer, _glMultiDrawElements = realMultiDraw;
        _glActiveTexture = realActiveTexture, _glSecondaryColor3f = realSecondary;
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
    // Two-entry matrix palette passed to every draw.
    NNS_MATRIX m_pal[2];
};

}  // namespace

TEST_F(NnDrawObject, MeshsetsOnOneVertexListSetItUpOnceAndDrawOnceEach)
{
    LoadedObject model(twoMeshsets());
    nnBindBufferObjectDirectGL(model.obj, 0);
    // Counts are reset after nnBindBufferObjectDirectGL, so the buffer creation does not count as
    // draw setup.
    g_counts = Counts();
    nnDrawObject(model.obj, m_pal, nullptr, 0x101, 0);
    // Two meshsets share one vertex list, yet each still issues its own multi-draw.
    EXPECT_EQ(g_counts.multiDraws, 2) << "one multi-draw a primitive list";
    // Binding the list's buffer is the first step of setting its arrays up.
    EXPECT_EQ(g_counts.arrayBinds, 1);
    ASSERT_EQ(g_passes.size(), 2u);
    // The first pass applies the material: at least one texture-unit or secondary-colour call.
    EXPECT_GT(g_passes[0].secondaryColour + g_passes[0].activeTexture, 0);
    EXPECT_EQ(g_passes[1].secondaryColour + g_passes[1].activeTexture, 0) << "same material applies nothing";

    // With every value forced, the second meshset applies it all again.
    g_passes.clear();
    g_modify = true;
    nnDrawObject(model.obj, m_pal, nullptr, 0x101, 0);
    ASSERT_EQ(g_passes.size(), 2u);
    // With bModified forced, the second pass makes the same number of calls as the first.
    EXPECT_EQ(g_passes[1].secondaryColour, g_passes[0].secondaryColour);
    EXPECT_EQ(g_passes[1].activeTexture, g_passes[0].activeTexture);
    EXPECT_GT(g_passes[1].secondaryColour, 0);
    nnDeleteBufferObjectGL(model.obj);
}

TEST_F(NnDrawObject, ACallbackKeepingRedrawSetDrawsTheMeshsetAgain)
{
    LoadedObject model(boxModel("box.dds", 1.0f));
    // Three redraw requests plus the first draw give four passes and four multi-draws.
    g_redraws = 3;
    nnDrawObject(model.obj, m_pal, nullptr, 0x80000000u, 0);
    EXPECT_EQ(g_passes.size(), 4u);
    EXPECT_EQ(g_counts.multiDraws, 4);
}

TEST_F(NnDrawObject, SubobjectMaskAndHiddenNodes)
{
    LoadedObject model(twoMeshsets());
    struct {
        Uint32 mask;
        size_t passes;
    } cases[] = {{0x80000000u, 3}, {0x307, 3}, {0x107, 2}, {0x207, 1}, {0x306, 0}};
    for (const auto& c : cases) {
        g_passes.clear();
        nnDrawObject(model.obj, m_pal, nullptr, c.mask, 0);
        EXPECT_EQ(g_passes.size(), c.passes) << std::hex << c.mask;
    }
    // Status 0x1 on node 0 is expected to suppress every pass; drawing flag 0x1 below is expected
    // to do the same.
    NNF_NODESTATUS hidden[1] = {0x1};
    g_passes.clear();
    nnDrawObject(model.obj, m_pal, hidden, 0x80000000u, 0);
    EXPECT_TRUE(g_passes.empty());
    g_passes.clear();
    nnDrawObject(model.obj, m_pal, nullptr, 0x80000000u, 0x1);
    EXPECT_TRUE(g_passes.empty()) << "draw nothing";
}

TEST_F(NnDrawObject, CpuBlendingRefusesWhatItCannotRead)
{
    LoadedObject model(twoMeshsets());
    // Index 1 is the skinned vertex list and triangle list that twoMeshsets appended.
    const NNS_VTXLISTPTR* vp = &model.obj->pVtxListPtrList[1];
    NNS_PRIMLISTPTR* pp = &model.obj->pPrimListPtrList[1];
    EXPECT_TRUE(nnDrawObjectVertexBlend(vp, pp, m_pal, 0));
    auto* pd = static_cast<NNS_PRIMLIST_GL_DESC*>(pp->pPrimList);
    // Each descriptor field is altered for one call and restored afterwards, so the next check and
    // the loaded object see the original data.
    pd->DataType = GL_UNSIGNED_INT;
    EXPECT_FALSE(nnDrawObjectVertexBlend(vp, pp, m_pal, 0)) << "32-bit indices are never read as 16-bit";
    pd->DataType = GL_UNSIGNED_SHORT;
    auto* vd = static_cast<NNS_VTXLIST_GL_DESC*>(vp->pVtxList);
    const Sint32 nMatrix = vd->nMatrix;
    vd->nMatrix = 17;
    EXPECT_FALSE(nnDrawObjectVertexBlend(vp, pp, m_pal, 0)) << "at most 16 local matrices";
    vd->nMatrix = nMatrix;
}

TEST_F(NnDrawObject, TheWireframeViewDrawsLinesOnly)
{
    LoadedObject model(boxModel("box.dds", 1.0f));
    NNS_MATRIX44 proj;
    nnMakePerspectiveMatrix(&proj, 0x2000, Float(nntest::kDrawW) / nntest::kDrawH, 1.0f, 100.0f);
    nnSetProjection(&proj, NNE_PROJECTION_TYPE_PERSPECTIVE);
    nnSetMaterialCallback(nullptr);
    // The material callback is off here, so nothing is recorded while the wire colour, red, is
    // used.
    nnSetWireColor(1, 0, 0, 1);
    NNS_MATRIX view;
    nnMakeUnitMatrix(&view);
    view.M[14] = -4;
    m_pal[0] = view;
    // readPixel returns RGBA with red in the high byte.
    auto redAt = [](int x, int y) { return (testsupport::GlWindow::readPixel(x, y) >> 24) & 0xFF; };
    const int cx = nntest::kDrawW / 2, cy = nntest::kDrawH / 2;
    for (Uint32 view1 : {0u, 0x1000u}) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // 0x80 is set in both passes; 0x1000 is the only difference between the filled pass and
        // the wireframe pass.
        nnDrawObject(model.obj, m_pal, nullptr, 0x80000000u, view1 | 0x80);
        int edge = 0;
        for (int x = 0; x < nntest::kDrawW; ++x) {
            // Counts fully red pixels across the middle row: a filled cube gives a long run, while
            // the outline crosses the row only a few times.
            edge += redAt(x, cy) == 255;
        }
        if (view1 != 0) {
            // Off the edges and the strip's diagonal, inside the front face.
            EXPECT_EQ(redAt(cx + 5, cy - 1), 0u) << "inside a face stays empty";
            EXPECT_EQ(redAt(cx - 1, cy + 5), 0u) << "inside a face stays empty";
            EXPECT_GE(edge, 2) << "the front face's edges cross the middle row";
            EXPECT_LE(edge, 8);
        } else {
            EXPECT_GT(edge, 10) << "the filled cube covers the middle row";
        }
    }
    // Polygon mode is reset so that later tests draw filled.
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

namespace {

// The box with a second meshset of its own colour, on a copy of the vertex
// list or on the same one.
Model twoMaterials(bool hshared_list)
{
    // Colour 1 differs from colour 0 only in diffuse red 0.1, so the second material changes the
    // secondary-colour state.
    Model m = boxModel("box.dds", 1.0f);
    m.colors.push_back(ModelColor());
    m.colors[1].diffuse[0] = 0.1f;
    ModelMaterial second = m.materials[0];
    second.color = 1;
    m.materials.push_back(second);
    if (!hshared_list) {
        // With an unshared list, the copy becomes vertex list 1.
        m.vtxLists.push_back(m.vtxLists[0]);
    }
    // The meshset uses material 1, and list 0 or 1 according to hshared_list.
    m.subobjs[0].meshsets.push_back({0, 0, 1, hshared_list ? 0 : 1, 0});
    return m;
}

}  // namespace

TEST_F(NnDrawObject, ARunSetsUpOnlyWhatThePreviousDrawDidNotLeave)
{
    LoadedObject box(boxModel("box.dds", 1.0f)), two(twoMaterials(false)), shared(twoMaterials(true));
    // Columns of each case: name, object, the flags for its three draws, whether they form a run,
    // whether the callback is set, and the expected array binds and colour applications.
    const NNF_DRAWOBJ noTextures = 0x800;
    struct {
        const char* what;
        const NNS_OBJECT* obj;
        NNF_DRAWOBJ flags[3];
        bool run, callback;
        int arrays, colours;
    } cases[] = {
        {"outside a run", box.obj, {0, 0, 0}, false, false, 3, 3},
        {"the same object", box.obj, {0, 0, 0}, true, false, 1, 1},
        {"other flags each time", box.obj, {0, 0x400, 0}, true, false, 3, 3},
        {"two materials on two lists", two.obj, {0, 0, 0}, true, false, 6, 6},
        // The second material turns texture arrays off: the first list is set up again.
        {"two materials on one list, no textures", shared.obj, {noTextures, noTextures, noTextures}, true, false, 3,
         6},
        {"under a material callback", box.obj, {0, 0, 0}, true, true, 3, 3},
    };
    // Outside a run each draw sets up its arrays and colour (3, 3). Within a run, the same object
    // with the same flags sets them up once (1, 1). Changing the flags between draws, or a
    // material callback, brings back full setup on every draw.
    for (const auto& c : cases) {
        nnSetMaterialCallback(c.callback ? recordingCallback : nullptr);
        g_counts = Counts();
        g_passes.clear();
        if (c.run) {
            nnBeginDrawObjectRun();
        }
        for (NNF_DRAWOBJ f : c.flags) {
            nnDrawObject(c.obj, m_pal, nullptr, 0x80000000u, f);
        }
        if (c.run) {
            nnEndDrawObjectRun();
        }
        // Each of the three draws issues one multi-draw per meshset of subobject 0.
        EXPECT_EQ(g_counts.multiDraws, 3 * c.obj->pSubobjList[0].nMeshset) << c.what;
        EXPECT_EQ(g_counts.arrayBinds, c.arrays) << c.what << ": vertex arrays set up";
        EXPECT_EQ(g_counts.secondaryColour, c.colours) << c.what << ": colours applied";
        if (c.callback) {
            EXPECT_EQ(g_passes.size(), 3u) << "the callback sees every draw";
        }
    }
    // After the run each draw sets up its own again.
    nnSetMaterialCallback(nullptr);
    // Counts are reset after the runs so that only the two plain draws below are measured.
    g_counts = Counts();
    nnDrawObject(box.obj, m_pal, nullptr, 0x80000000u, 0);
    nnDrawObject(box.obj, m_pal, nullptr, 0x80000000u, 0);
    EXPECT_EQ(g_counts.arrayBinds, 2);
    EXPECT_EQ(g_counts.secondaryColour, 2);
}

TEST_F(NnDrawObject, ARunDrawsWhatSeparateDrawsDraw)
{
    LoadedObject model(boxModel("box.dds", 1.0f));
    nnSetMaterialCallback(nullptr);
    NNS_MATRIX44 proj;
    nnMakePerspectiveMatrix(&proj, 0x2000, Float(nntest::kDrawW) / nntest::kDrawH, 1.0f, 100.0f);
    nnSetProjection(&proj, NNE_PROJECTION_TYPE_PERSPECTIVE);
    // Draws three boxes 2.2 units apart along X, optionally inside a run, and returns the whole
    // frame as RGBA words.
    auto picture = [&](bool run) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (run) {
            nnBeginDrawObjectRun();
        }
        for (int i = 0; i < 3; ++i) {
            nnMakeUnitMatrix(&m_pal[0]);
            m_pal[0].M[12] = Float(i - 1) * 2.2f;
            m_pal[0].M[14] = -6;
            // The middle box gets flag 0x80000000; the expectation below relies on it writing no
            // colour.
            nnDrawObject(model.obj, m_pal, nullptr, 0x80000000u, i == 1 ? 0x80000000u : 0);
        }
        if (run) {
            nnEndDrawObjectRun();
        }
        std::vector<uint32_t> px(size_t(nntest::kDrawW * nntest::kDrawH));
        glReadPixels(0, 0, nntest::kDrawW, nntest::kDrawH, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        return px;
    };
    const std::vector<uint32_t> separate = picture(false);
    int drawn = 0;
    for (uint32_t p : separate) {
        // The mask drops the alpha byte, so a pixel counts when any colour channel is nonzero.
        drawn += (p & 0xFFFFFF) != 0;
    }
    EXPECT_GT(drawn, 100) << "the outer boxes are on the picture; the middle one writes no colour";
    // The run must reproduce the separate draws pixel for pixel.
    EXPECT_EQ(picture(true), separate);
}
