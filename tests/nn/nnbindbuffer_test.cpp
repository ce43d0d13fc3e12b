/*
 * Checks the buffer-object binder against its size function. For three layouts of the fixture
 * model and four flag values, the copy must fill exactly the measured bytes, keep its pointers
 * inside that block, and mark each vertex list as a buffer or client array. A second test shows
 * that an object flagged out of buffer objects is copied at plain object size. Both tests run in
 * the draw window's current GL context.
 */
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <vector>

#include "datawriter/model_writer.h"
#include "draw_window.h"
#include "model_fixture.h"
#include "motion_fixture.h"
#include "nn/nncopyobject.h"
#include "nn/nndrawobject.h"

namespace {

using namespace demodata;

// True only when p lies in the first used bytes of block, so the padding past used does not count.
bool inside(const void* p, const std::vector<uint8_t>& block, size_t used)
{
    const auto* b = static_cast<const uint8_t*>(p);
    return b >= block.data() && b < block.data() + used;
}

}  // namespace

// The size function and the builder agree to the byte for every kind of
// list and every flag, and what the copy points to lies inside its block.
TEST(NnBindBuffer, TheCopyUsesExactlyTheBytesItsSizeGives)
{
    nntest::openDrawWindow();
    Model separate = fixtureModel();
    Model oneBuffer = fixtureModel();
    // objectType 0, and then interleaved lists, give the other two layouts; the first model keeps
    // the fixture's own object type.
    oneBuffer.objectType = 0;
    Model interleaved = fixtureModel();
    interleaved.objectType = 0;
    for (ModelVertexList& v : interleaved.vtxLists) {
        v.interleaved = true;
    }
    const Model* models[] = {&separate, &oneBuffer, &interleaved};
    for (const Model* m : models) {
        LoadedObject src(*m);
        ASSERT_NE(src.obj, nullptr);
        for (NNF_BINDOBJ flag = 0; flag < 4; ++flag) {
            SCOPED_TRACE(testing::Message() << "object type 0x" << std::hex << m->objectType << " flag " << flag
                                            << (m == &interleaved ? " interleaved" : ""));
            const Uint32 size = nnCalcBindBufferObjectSizeGL(src.obj, flag);
            // The 64 spare bytes of 0xA5 catch any write past the measured size.
            std::vector<uint8_t> block(size + 64, 0xA5);
            auto* copy = reinterpret_cast<NNS_OBJECT*>(block.data());
            ASSERT_EQ(nnBindBufferObjectGL(copy, src.obj, flag), size);
            for (size_t i = size; i < block.size(); ++i) {
                ASSERT_EQ(block[i], 0xA5) << "byte " << i - size << " past the measured size";
            }
            EXPECT_EQ(copy->fType & 0x1000080u, 0x1000080u);
            for (const auto* p : {static_cast<const void*>(copy->pMatPtrList), static_cast<const void*>(copy->pNodeList),
                                  static_cast<const void*>(copy->pSubobjList)}) {
                EXPECT_TRUE(inside(p, block, size));
            }
            for (Sint32 i = 0; i < copy->nVtxList; ++i) {
                const NNS_VTXLISTPTR& e = copy->pVtxListPtrList[i];
                const auto* d = static_cast<const NNS_VTXLIST_GL_DESC*>(e.pVtxList);
                ASSERT_TRUE(inside(d, block, size));
                const bool skinned = d->Type & 0x6;
                // Only with flag bit 0x1 set and a list whose Type has bit 0x2 or 0x4 do the
                // arrays stay in client memory inside the block; every other list must get a
                // buffer name and bit 0x10 in its entry.
                const bool client = (flag & 0x1) && skinned;
                EXPECT_EQ(bool(e.fType & 0x10), !client) << "list " << i;
                EXPECT_EQ(d->BufferName != 0, !client);
                for (Sint32 a = 0; a < d->nArray; ++a) {
                    if (client) {
                        EXPECT_TRUE(inside(d->pArray[a].Pointer, block, size)) << "list " << i << " array " << a;
                    } else {
                        // For a buffer-backed list, Pointer holds an offset, so it is compared
                        // with the buffer's size rather than with the block.
                        EXPECT_LT(reinterpret_cast<uintptr_t>(d->pArray[a].Pointer), uintptr_t(d->VertexBufferSize))
                            << "an offset into the buffer object";
                    }
                }
            }
            for (Sint32 i = 0; i < copy->nPrimList; ++i) {
                EXPECT_EQ(copy->pPrimListPtrList[i].fType, 0x3u);
            }
            // Releases this copy's buffer objects before its block goes out of scope at the end of
            // the iteration.
            nnDeleteBufferObjectGL(copy);
        }
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// An object kept out of buffer objects is copied as it is.
TEST(NnBindBuffer, AnObjectWithoutBufferObjectsIsAPlainCopy)
{
    nntest::openDrawWindow();
    Model m = fixtureModel();
    // Bit 0x10000 in objectType keeps the object out of buffer objects, so the size must equal
    // nnCalcObjectSize and bit 0x1000000 must stay clear.
    m.objectType |= 0x10000;
    LoadedObject src(m);
    ASSERT_NE(src.obj, nullptr);
    const Uint32 size = nnCalcBindBufferObjectSizeGL(src.obj, 0x1);
    EXPECT_EQ(size, nnCalcObjectSize(src.obj));
    std::vector<uint8_t> block(size);
    auto* copy = reinterpret_cast<NNS_OBJECT*>(block.data());
    ASSERT_EQ(nnBindBufferObjectGL(copy, src.obj, 0x1), size);
    EXPECT_EQ(copy->fType & 0x1000000u, 0u);
    for (Sint32 i = 0; i < copy->nVtxList; ++i) {
        EXPECT_EQ(copy->pVtxListPtrList[i].fType, 0x1u);
    }
}
