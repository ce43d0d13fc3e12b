/*
 * Checks model objects set up from a fixture file image: deep copies into one measured block,
 * interleaved vertex arrays, copies of GL buffer objects, counts of what is stored against what a
 * draw would draw, and the camera and texture-list helpers. LoadedModel pairs smpBinSetUpObject
 * with smpBinReleaseSetUp on one byte image held in bytes. Each copy gets its size first, from
 * nnCalcObjectSize or from a call with a null destination, and then goes into a block of exactly
 * that size. Tests that touch GL first open a 16x16 GlWindow so that a context exists.
 */
#include <gtest/gtest.h>

#include <GL/glx.h>

#include <cstring>
#include <memory>
#include <vector>

#include "kernel/tallowmir/smpbin.h"
#include "support/gl_window.h"
#include "nn/model_fixture.h"
#include "nn/nncamera.h"
#include "nn/nncopyobject.h"
#include "nn/nnmath.h"
#include "nn/nnobjectmeasure.h"
#include "nn/nntexture.h"

namespace {

// The fixture model set up from its file image.
struct LoadedModel {
    // bytes is declared before obj, so it is already filled when the body sets obj up from it.
    LoadedModel() : bytes(demodata::writeModelFile(fixtureModel()))
    {
        smpBinSetUpObject(&obj, nullptr, bytes.data(), Uint32(bytes.size()), "fixture.lno");
    }
    // This body runs before the members are destroyed, so bytes is still alive when the setup is
    // released.
    ~LoadedModel() { smpBinReleaseSetUp(bytes.data()); }
    std::vector<uint8_t> bytes;
    NNS_OBJECT* obj = nullptr;
};

template <class T>
T* as(void* p)
{
    return static_cast<T*>(p);
}

}  // namespace

TEST(NnObject, CopyFillsExactlyTheMeasuredBlockAndStandsAlone)
{
    std::unique_ptr<uint8_t[]> block;
    Uint32 size = 0;
    NNS_OBJECT* copy = nullptr;
    {
        LoadedModel m;
        ASSERT_NE(m.obj, nullptr);
        // Measured while the source is alive; both copies must use exactly this many bytes.
        size = nnCalcObjectSize(m.obj);
        // Exactly the measured size: a write past it is caught by the sanitizer.
        block.reset(new uint8_t[size]);
        copy = reinterpret_cast<NNS_OBJECT*>(block.get());
        EXPECT_EQ(nnCopyObject(copy, m.obj, 0), size);
        std::unique_ptr<uint8_t[]> again(new uint8_t[size]);
        // A second copy from the same source reports the same size.
        EXPECT_EQ(nnCopyObject(reinterpret_cast<NNS_OBJECT*>(again.get()), m.obj, 0), size);
        std::memset(m.bytes.data(), 0xEE, m.bytes.size());  // the source image is gone
    }
    // m is gone and its bytes were overwritten with 0xEE, so everything read from here on must
    // come from block.
    EXPECT_EQ(copy->fType, 0xC0u);
    EXPECT_EQ(copy->nNode, 3);
    EXPECT_EQ(copy->pNodeList[1].Translation.y, 1.5f);
    EXPECT_EQ(copy->pNodeList[0].iChild, 1);

    auto* m0 = as<NNS_MATERIAL_STDSHADER_DESC>(copy->pMatPtrList[0].pMaterial);
    auto* m1 = as<NNS_MATERIAL_STDSHADER_DESC>(copy->pMatPtrList[1].pMaterial);
    auto* m2 = as<NNS_MATERIAL_GL_DESC>(copy->pMatPtrList[2].pMaterial);
    EXPECT_EQ(copy->pMatPtrList[1].fType, 6u);
    EXPECT_EQ(m1->UserProfile, 7u);
    EXPECT_EQ(m0->pColor, m1->pColor) << "shared in the source, shared in the copy";
    EXPECT_EQ(m0->pLogic, m1->pLogic);
    EXPECT_EQ(m0->pLogic, m2->pLogic);
    EXPECT_NE(static_cast<void*>(m2->pColor), static_cast<void*>(m0->pColor));
    EXPECT_EQ(m2->pColor->Diffuse.r, 1.0f);
    EXPECT_EQ(m0->pColor->Diffuse.r, 0.8f);
    ASSERT_NE(m1->pTexDesc[0].pFilterMode, nullptr);
    EXPECT_EQ(m1->pTexDesc[0].pFilterMode->MagFilter, 0x2601);
    uint8_t* lo = block.get();
    uint8_t* hi = lo + size;
    // True only for pointers into the copy's own block.
    auto inside = [&](const void* p) { return p >= lo && p < hi; };
    EXPECT_TRUE(inside(m1->pTexDesc[0].pFilterMode));
    EXPECT_TRUE(inside(m2->pBackColor));

    auto* v0 = as<NNS_VTXLIST_GL_DESC>(copy->pVtxListPtrList[0].pVtxList);
    auto* v1 = as<NNS_VTXLIST_GL_DESC>(copy->pVtxListPtrList[1].pVtxList);
    demodata::Model src = fixtureModel();
    EXPECT_TRUE(inside(v0->pArray[0].Pointer));
    // 24 vertices of three floats, 12 bytes each, copied unchanged.
    EXPECT_EQ(std::memcmp(v0->pArray[0].Pointer, src.vtxLists[0].positions.data(), 24 * 12), 0);
    EXPECT_EQ(std::memcmp(v0->pArray[1].Pointer, src.vtxLists[0].normals.data(), 24 * 12), 0);
    EXPECT_EQ(v0->pVertexBuffer, v0->pArray[0].Pointer);
    EXPECT_EQ(v1->pMatrixIndices[1], 2);
    EXPECT_EQ(as<uint8_t>(v1->pArray[2].Pointer)[1], 1);

    auto* p0 = as<NNS_PRIMLIST_GL_DESC>(copy->pPrimListPtrList[0].pPrimList);
    EXPECT_TRUE(inside(p0->pIndices[5]));
    // Primitive 5 holds 4 indices, the last of them 23.
    EXPECT_EQ(as<Uint16>(p0->pIndices[5])[3], 23);
    EXPECT_EQ(p0->pCounts[5], 4);
    EXPECT_EQ(copy->pSubobjList[1].pTexNumList[1], 1);
    EXPECT_EQ(copy->pSubobjList[0].pMeshsetList[1].iMaterial, 1);
}

TEST(NnObject, InterleavedVertexArraysSetUpAndCopy)
{
    demodata::Model src = fixtureModel();
    src.vtxLists[1].interleaved = true;  // the skinned list: floats and bytes in one vertex
    std::vector<uint8_t> bytes = demodata::writeModelFile(src);
    NNS_OBJECT* obj = nullptr;
    smpBinSetUpObject(&obj, nullptr, bytes.data(), Uint32(bytes.size()), "interleaved.lno");
    ASSERT_NE(obj, nullptr) << smpBinLastError();
    const auto* v = as<NNS_VTXLIST_GL_DESC>(obj->pVtxListPtrList[1].pVtxList);
    ASSERT_EQ(v->nArray, 4);
    // Each of the four arrays steps over a whole 32-byte vertex: 12 + 4 + 4 + 12 bytes.
    EXPECT_EQ(v->pArray[3].Stride, 12 + 4 + 4 + 12);
    // Array 3 begins 20 bytes into the vertex, after 12 + 4 + 4.
    EXPECT_EQ(as<uint8_t>(v->pArray[3].Pointer) - as<uint8_t>(v->pArray[0].Pointer), 20);

    // The vertex buffer alone, so a read past it is caught.
    std::unique_ptr<uint8_t[]> vb(new uint8_t[size_t(v->VertexBufferSize)]);
    std::memcpy(vb.get(), v->pVertexBuffer, size_t(v->VertexBufferSize));
    NNS_VTXARRAY_GL arrays[4];
    NNS_VTXLIST_GL_DESC list = *v;
    for (int a = 0; a < 4; ++a) {
        arrays[a] = v->pArray[a];
        // Each array keeps its offset into the buffer, rebased onto vb.
        arrays[a].Pointer = vb.get() + (as<uint8_t>(v->pArray[a].Pointer) - as<uint8_t>(v->pVertexBuffer));
    }
    list.pArray = arrays;
    list.pVertexBuffer = vb.get();
    NNS_VTXLISTPTR table = {1, &list};
    // A null destination returns only the number of bytes needed.
    Uint32 size = nnCopyVertexList(nullptr, &table, 1, 0);
    std::unique_ptr<uint8_t[]> block(new uint8_t[size]);
    // The second call fills the block and must report the same size.
    ASSERT_EQ(nnCopyVertexList(reinterpret_cast<NNS_VTXLISTPTR*>(block.get()), &table, 1, 0), size);
    const auto* c = as<NNS_VTXLIST_GL_DESC>(reinterpret_cast<NNS_VTXLISTPTR*>(block.get())->pVtxList);
    for (int k = 0; k < 4; ++k) {
        Float n[3];
        // Vertex k's normal lies k strides past the array start; memcpy reads it without assuming
        // alignment.
        std::memcpy(n, as<uint8_t>(c->pArray[3].Pointer) + k * c->pArray[3].Stride, 12);
        EXPECT_EQ(n[2], src.vtxLists[1].normals[size_t(3 * k + 2)]) << k;
        EXPECT_EQ(as<uint8_t>(c->pArray[2].Pointer)[k * c->pArray[2].Stride + 1],
                  src.vtxLists[1].matrixIndices[size_t(2 * k + 1)]) << k;
    }
    // Released with the same image that was set up.
    smpBinReleaseSetUp(bytes.data());
}

TEST(NnObject, CopiedBufferObjectsGetNewNamesWithTheSameContents)
{
    testsupport::GlWindow gl;
    ASSERT_TRUE(gl.open(16, 16));
    typedef void (*GenBuffers)(GLsizei, GLuint*);
    typedef void (*BindBuffer)(GLenum, GLuint);
    typedef void (*BufferData)(GLenum, ptrdiff_t, const void*, GLenum);
    typedef void (*GetBufferSubData)(GLenum, ptrdiff_t, ptrdiff_t, void*);
    // The buffer entry points are looked up through GLX at run time, and the typedefs give them
    // their parameter lists.
    auto proc = [](const char* n) { return glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(n)); };
    auto gen = reinterpret_cast<GenBuffers>(proc("glGenBuffers"));
    auto bind = reinterpret_cast<BindBuffer>(proc("glBindBuffer"));
    auto data = reinterpret_cast<BufferData>(proc("glBufferData"));
    auto read = reinterpret_cast<GetBufferSubData>(proc("glGetBufferSubData"));
    const float verts[6] = {1, 2, 3, 4, 5, 6};
    const Uint16 idx[4] = {0, 1, 1, 0};
    GLuint vb = 0, ib = 0;
    // Two buffers get the vertex and index data, and binding 0 afterwards leaves no buffer bound
    // when the copies run.
    gen(1, &vb);
    bind(0x8892, vb);
    data(0x8892, sizeof(verts), verts, 0x88E4);
    gen(1, &ib);
    bind(0x8892, ib);
    data(0x8892, sizeof(idx), idx, 0x88E4);
    bind(0x8892, 0);

    NNS_VTXARRAY_GL arr = {NND_VTXARRAYTYPE_GL_POS, 3, 0x1406, 12, nullptr};
    // The pointer fields are null because the data lives in buffer vb; the copy has to produce a
    // new buffer holding the same bytes.
    NNS_VTXLIST_GL_DESC vl = {1, 2, 1, &arr, sizeof(verts), nullptr, 0, nullptr, vb};
    NNS_VTXLISTPTR vp = {NNF_VTXTYPE_GL | NNF_VTXTYPE_BUFFER_OBJECT, &vl};
    // size / 8 uint64_t elements give the block 8-byte alignment.
    std::vector<uint64_t> vblock(nnCopyVertexList(nullptr, &vp, 1, 0) / 8);
    auto* vcopy = reinterpret_cast<NNS_VTXLISTPTR*>(vblock.data());
    nnCopyVertexList(vcopy, &vp, 1, 0);
    GLuint newVb = as<NNS_VTXLIST_GL_DESC>(vcopy->pVtxList)->BufferName;
    EXPECT_NE(newVb, 0u);
    EXPECT_NE(newVb, vb);

    Sint32 counts[1] = {4};
    // Starts are offsets into the index buffer ib, here 0, rather than pointers.
    void* starts[1] = {reinterpret_cast<void*>(0)};
    NNS_PRIMLIST_GL_DESC pl = {5, counts, 0x1403, starts, 1, sizeof(idx), nullptr, ib};
    NNS_PRIMLISTPTR pp = {NNF_PRIMTYPE_GL | NNF_PRIMTYPE_BUFFER_OBJECT, &pl};
    std::vector<uint64_t> pblock(nnCopyPrimitiveList(nullptr, &pp, 1, 0) / 8);
    auto* pcopy = reinterpret_cast<NNS_PRIMLISTPTR*>(pblock.data());
    nnCopyPrimitiveList(pcopy, &pp, 1, 0);
    GLuint newIb = as<NNS_PRIMLIST_GL_DESC>(pcopy->pPrimList)->BufferName;
    EXPECT_NE(newIb, ib);

    float gotV[6] = {};
    Uint16 gotI[4] = {};
    bind(0x8892, newVb);
    // Read back through the new names; matching verts and idx shows that the contents were copied,
    // not just the names.
    read(0x8892, 0, sizeof(gotV), gotV);
    bind(0x8892, newIb);
    read(0x8892, 0, sizeof(gotI), gotI);
    bind(0x8892, 0);
    EXPECT_EQ(std::memcmp(gotV, verts, sizeof(verts)), 0);
    EXPECT_EQ(std::memcmp(gotI, idx, sizeof(idx)), 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(NnObject, MeasuresContentsAndWhatADrawDraws)
{
    LoadedModel m;
    ASSERT_NE(m.obj, nullptr);
    EXPECT_EQ(nnCountSubObject(m.obj, 0x80000000), 2);
    EXPECT_EQ(nnCountSubObject(m.obj, 0x107), 1) << "skinned-only subobjects left out";
    EXPECT_EQ(nnCountSubObject(m.obj, 0x302), 1);

    NNS_OBJECT_MEASURE st, dr;
    nnSetUpObjectMeasure(&st);
    nnSetUpObjectMeasure(&dr);
    const NNF_NODESTATUS status[3] = {0, 1, 0};  // node 1 hidden
    // With node 1 hidden, the draw counts fall to 2 nodes, 2 meshsets, 7 of 13 primitives and 30
    // of 54 vertices, while matrices stay at 3 and the stored counts keep everything.
    nnCalcObjectMeasure(&st, &dr, m.obj, nullptr, status, 0x80000000, 0);
    struct Row {
        const char* name;
        Sint32 have, want;
    };
    const Row rows[] = {
        {"static nObj", st.nObj, 1}, {"static nSubobj", st.nSubobj, 2}, {"static nNode", st.nNode, 3},
        {"static nMtx", st.nMtx, 3}, {"static nMeshset", st.nMeshset, 3}, {"static nMaterial", st.nMaterial, 3},
        {"static nTex", st.nTex, 2}, {"static nPrim", st.nPrim, 13}, {"static nVtx", st.nVtx, 54},
        {"draw nObj", dr.nObj, 1}, {"draw nSubobj", dr.nSubobj, 2}, {"draw nNode", dr.nNode, 2},
        {"draw nMeshset", dr.nMeshset, 2}, {"draw nMaterial", dr.nMaterial, 2}, {"draw nTex", dr.nTex, 2},
        {"draw nMtx", dr.nMtx, 3}, {"draw nPrim", dr.nPrim, 7}, {"draw nVtx", dr.nVtx, 30},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(r.have, r.want) << r.name;
    }
    NNS_OBJECT_MEASURE none;
    nnSetUpObjectMeasure(&none);
    const NNF_NODESTATUS allHidden[3] = {1, 1, 1};
    // The static measure may be null. With every node hidden nothing is drawn, yet both subobjects
    // are still counted.
    nnCalcObjectMeasure(nullptr, &none, m.obj, nullptr, allHidden, 0x80000000, 0);
    EXPECT_EQ(none.nObj, 0);
    EXPECT_EQ(none.nSubobj, 2);
    EXPECT_EQ(none.nMeshset, 0);
}

TEST(NnCamera, ViewMatricesPlaceTheEyeAtTheOrigin)
{
    // The eye is at (0,0,10) looking at the origin with roll 0; view space puts the eye at the
    // origin looking down -z, so (1,0,0) lands at z = -10.
    NNS_CAMERA_TARGET_ROLL roll = {0, 0x2000, 1.5f, 1, 100, {0, 0, 10}, {0, 0, 0}, 0};
    NNS_CAMERAPTR ptr = {NNE_CAMERATYPE_TARGET_ROLL, &roll};
    NNS_MATRIX v;
    nnMakeCameraPointerViewMatrix(&v, &ptr);
    NNS_VECTOR p = {1, 0, 0};
    nnTransformVector(&p, &v, &p);
    EXPECT_NEAR(p.x, 1, 1e-6);
    EXPECT_NEAR(p.y, 0, 1e-6);
    EXPECT_NEAR(p.z, -10, 1e-6);
    // A quarter turn of roll sends world x to view -y.
    roll.Roll = 0x4000;
    nnMakeCameraPointerViewMatrix(&v, &ptr);
    p = {1, 0, 0};
    nnTransformVector(&p, &v, &p);
    EXPECT_NEAR(p.x, 0, 1e-6);
    EXPECT_NEAR(p.y, -1, 1e-6);
    EXPECT_NEAR(p.z, -10, 1e-6);

    // The three target cameras agree on the same view.
    NNS_CAMERA_TARGET_UPVECTOR upv = {0, 0x2000, 1.5f, 1, 100, {3, 4, 10}, {0, 1, 0}, {0, 1, 0}};
    // The up target (3,5,10) is the position plus (0,1,0), the same up as the other two, so all
    // three views must agree.
    NNS_CAMERA_TARGET_UPTARGET upt = {0, 0x2000, 1.5f, 1, 100, {3, 4, 10}, {0, 1, 0}, {3, 5, 10}};
    NNS_CAMERA_TARGET_ROLL r0 = {0, 0x2000, 1.5f, 1, 100, {3, 4, 10}, {0, 1, 0}, 0};
    NNS_MATRIX a, b, c;
    nnMakeTargetUpVectorCameraViewMatrix(&a, &upv);
    nnMakeTargetUpTargetCameraViewMatrix(&b, &upt);
    nnMakeTargetRollCameraViewMatrix(&c, &r0);
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(a.M[i], b.M[i], 1e-5) << i;
        EXPECT_NEAR(a.M[i], c.M[i], 1e-5) << i;
    }

    // Straight down: the right vector is zero, with no fallback.
    NNS_CAMERA_TARGET_ROLL down = {0, 0x2000, 1, 1, 100, {0, 10, 0}, {0, 0, 0}, 0};
    nnMakeTargetRollCameraViewMatrix(&v, &down);
    EXPECT_EQ(v.M[0], 0.0f);
    EXPECT_EQ(v.M[4], 0.0f);
    EXPECT_EQ(v.M[8], 0.0f);

    // A rotation camera's view undoes its world placement, in every order.
    struct Order {
        Sint32 type;
        void (*make)(NNS_MATRIX*, Angle32, Angle32, Angle32);
    };
    const Order orders[] = {{NNE_ROTATETYPE_XYZ, nnMakeRotateXYZMatrix},
                            {NNE_ROTATETYPE_XZY, nnMakeRotateXZYMatrix},
                            {NNE_ROTATETYPE_ZXY, nnMakeRotateZXYMatrix}};
    for (const Order& o : orders) {
        // view * world must be the unit, so the view is the inverse of the camera's rotation
        // followed by its position.
        NNS_CAMERA_ROTATION rc = {0, 0x2000, 1, 1, 100, {1, 2, 3}, o.type, {0x1000, -0x2000, 0x3000}};
        NNS_MATRIX world, view, prod;
        o.make(&world, 0x1000, -0x2000, 0x3000);
        nnCopyVectorMatrixTranslation(&world, &rc.Position);
        NNS_CAMERAPTR rp = {NNE_CAMERATYPE_ROTATION, &rc};
        nnMakeCameraPointerViewMatrix(&view, &rp);
        nnMultiplyMatrix(&prod, &view, &world);
        for (int i = 0; i < 16; ++i) {
            // i % 5 == 0 picks the diagonal, indices 0, 5, 10 and 15.
            EXPECT_NEAR(prod.M[i], (i % 5 == 0) ? 1.0f : 0.0f, 2e-4f) << "order " << o.type << " element " << i;
        }
    }

    NNS_MATRIX44 proj, want;
    // Byte-identical to a projection built straight from the camera's values 0x2000, 1.5, 1 and
    // 100.
    nnMakeCameraPointerPerspectiveMatrix(&proj, &ptr);
    nnMakePerspectiveMatrix(&want, 0x2000, 1.5f, 1, 100);
    EXPECT_EQ(std::memcmp(&proj, &want, sizeof(proj)), 0);
    // An unknown camera type leaves v byte-identical.
    NNS_CAMERAPTR unknown = {0x3, &roll};
    NNS_MATRIX keep = v;
    nnMakeCameraPointerViewMatrix(&v, &unknown);
    EXPECT_EQ(std::memcmp(&keep, &v, sizeof(v)), 0);

    EXPECT_EQ(nnEstimateCameraBufferSize(0x27F), 56u);
    EXPECT_EQ(nnEstimateCameraBufferSize(0xFF), 48u);
    EXPECT_EQ(nnEstimateCameraBufferSize(0xC3F), 48u);
    EXPECT_EQ(nnEstimateCameraBufferSize(0x17F), 56u);
}

TEST(NnTextureList, CurrentListAndSlots)
{
    // With no current list, nnGetTextureList returns -1 and accepts a null out pointer.
    nnSetTextureList(nullptr);
    const NNS_TEXLIST* cur = nullptr;
    EXPECT_EQ(nnGetTextureList(&cur), -1);
    EXPECT_EQ(nnGetTextureList(nullptr), -1);

    // Filled with all ones so that any field the setup leaves unwritten shows; the extra word
    // covers the rounding down of the division by 8.
    std::vector<uint64_t> buf(nnEstimateTexlistSize(3) / 8 + 1, ~0ull);
    NNS_TEXLIST* list = nullptr;
    nnSetUpTexlist(&list, 3, buf.data());
    ASSERT_EQ(list->nTex, 3);
    EXPECT_EQ(list->pTexInfoList[2].TexName, 0u);
    // The info array ends within the estimated size.
    EXPECT_LE(reinterpret_cast<uint8_t*>(list->pTexInfoList + 3),
              reinterpret_cast<uint8_t*>(buf.data()) + nnEstimateTexlistSize(3));

    testsupport::GlWindow gl;
    ASSERT_TRUE(gl.open(16, 16));
    GLuint names[2];
    glGenTextures(2, names);
    list->pTexInfoList[1].TexName = names[1];
    // Binds slot 1 of list on unit 1, returns 1 and makes list current.
    EXPECT_EQ(nnSetTexture(1, list, 1), 1);
    EXPECT_EQ(nnGetTextureList(&cur), 1);
    EXPECT_EQ(cur, list);
    GLint active = 0, bound = 0;
    glGetIntegerv(0x84E0, &active);  // GL_ACTIVE_TEXTURE
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(active, GL_TEXTURE0 + 1);
    EXPECT_EQ(GLuint(bound), names[1]);

    // A negative number leaves the binding and the current list alone.
    NNS_TEXLIST other = {0, nullptr};
    EXPECT_EQ(nnSetTexture(1, &other, -1), 1);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(GLuint(bound), names[1]);
    nnGetTextureList(&cur);
    EXPECT_EQ(cur, list);

    // A slot past the units does nothing.
    NNS_TEXINFO info = {names[0], 0, 0, 0};
    // Slot 1000 returns 1 yet changes nothing, and the active unit stays at 1.
    EXPECT_EQ(nnSetTexInfo(1000, &info), 1);
    glGetIntegerv(0x84E0, &active);
    EXPECT_EQ(active, GL_TEXTURE0 + 1);
    // A negative texture number still selects the unit: after the second call the active unit is
    // 0.
    nnSetTextureNum(1, 1);
    nnSetTextureNum(0, -1);
    glGetIntegerv(0x84E0, &active);
    EXPECT_EQ(active, GL_TEXTURE0);
    // Clears the current list so later tests start with none.
    nnSetTextureList(nullptr);
    glDeleteTextures(2, names);
}
