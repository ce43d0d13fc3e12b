/*
 * Tests the binary model loader on images built by the demo data writer. A full model and its
 * companion name, motion and camera files are read back field by field, and further tests cover
 * which chunk each set-up call keeps, pointer-table entries with low bits set, and a table of
 * damaged images that must each be refused with a reason. Image holds the bytes while a set-up may
 * point into them and releases that set-up when it goes. Its offset helpers read the header and
 * chunk layout so that each kind of damage can be aimed at one field.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "kernel/tallowmir/smpbin.h"
#include "nn/model_fixture.h"

namespace {

using demodata::nlChunkId;

// A file image in a buffer the set-up may keep pointing into; released with it.
struct Image {
    explicit Image(std::vector<uint8_t> b) : bytes(std::move(b)) {}
    // The set-up is released before the vector frees the bytes it may point into.
    ~Image() { smpBinReleaseSetUp(bytes.data()); }
    void* buf() { return bytes.data(); }
    Uint32 size() const { return Uint32(bytes.size()); }
    uint32_t u32(size_t at) const
    {
        // memcpy reads the 32-bit word without any alignment demand, in host byte order.
        uint32_t v;
        std::memcpy(&v, bytes.data() + at, 4);
        return v;
    }
    void set32(size_t at, uint32_t v) { std::memcpy(bytes.data() + at, &v, 4); }
    // File offset of the main record of the first chunk with this id.
    size_t mainOf(const char* id) const
    {
        // Header word 12 is the data area's start, which is also where the first chunk header
        // sits.
        size_t d = u32(12);
        // A chunk header holds its id at +0, its body size at +4 and its main record's offset from
        // the data area at +8. The walk steps 8 plus the body size and stops once fewer than 16
        // bytes remain.
        for (size_t c = d; c + 16 <= bytes.size(); c += 8 + u32(c + 4)) {
            if (u32(c) == nlChunkId(id)) {
                return d + u32(c + 8);
            }
        }
        // 0 means no chunk with that id was found.
        return 0;
    }
    // The data area's start is the base for the main-record offsets and for the pointers stored in
    // the records.
    size_t data() const { return u32(12); }
    std::vector<uint8_t> bytes;
};

// A camera motion chunk ahead of a camera chunk.
std::vector<uint8_t> motionThenCamera()
{
    demodata::NlBuilder b;
    // The motion record is a type word, two floats whose second is read back as the end frame
    // (10), a zero, a null pointer, the float 60 and two zeros.
    uint32_t c = b.beginChunk(nlChunkId("NLMC"));
    uint32_t main = b.put32(0x20000);
    b.putF(0);
    b.putF(10);
    b.put32(0);
    b.putNull();
    b.putF(60);
    b.put32(0);
    b.put32(0);
    b.setMain(c, main);
    b.endChunk(c);
    // The camera chunk comes after the motion chunk, so the walk meets the motion first. Its main
    // record is a type word and a pointer to twelve zero words.
    c = b.beginChunk(nlChunkId("NLCA"));
    uint32_t rec = b.here();
    for (int i = 0; i < 12; ++i) {
        b.put32(0);
    }
    main = b.put32(0xFF);
    b.putPtr(rec);
    b.setMain(c, main);
    b.endChunk(c);
    return b.finish();
}

// Two motions in one file, told apart by their frame counts.
std::vector<uint8_t> twoMotions(const char* a, const char* b)
{
    demodata::NlBuilder nb;
    for (int i = 0; i < 2; ++i) {
        uint32_t c = nb.beginChunk(nlChunkId(i ? b : a));
        uint32_t main = nb.put32(1);
        nb.putF(0);
        // The end frames 10 and 20 tell the first chunk from the second.
        nb.putF(float(10 * (i + 1)));
        nb.put32(0);
        nb.putNull();
        nb.putF(60);
        nb.put32(0);
        nb.put32(0);
        nb.setMain(c, main);
        nb.endChunk(c);
    }
    return nb.finish();
}

}  // namespace

TEST(KernelModelSetUp, WriterModelRoundTripsFieldForField)
{
    demodata::Model m = fixtureModel();
    Image img(demodata::writeModelFile(m));
    NNS_OBJECT* obj = nullptr;
    NNS_TEXFILELIST* tfl = nullptr;
    smpBinSetUpObject(&obj, &tfl, img.buf(), img.size(), "fixture.lno");
    // On failure, the loader's last error says why.
    ASSERT_NE(obj, nullptr) << smpBinLastError();
    ASSERT_NE(tfl, nullptr);

    EXPECT_EQ(obj->nNode, 3);
    EXPECT_EQ(obj->nMtxPal, 3);
    EXPECT_EQ(obj->MaxNodeDepth, 1);
    EXPECT_EQ(obj->nTex, 2);
    EXPECT_EQ(obj->fType, 0x40u);
    EXPECT_GT(obj->Radius, 1.7f);
    // Node tree as first-child and next-sibling links.
    EXPECT_EQ(obj->pNodeList[0].iChild, 1);
    EXPECT_EQ(obj->pNodeList[1].iSibling, 2);
    EXPECT_EQ(obj->pNodeList[2].iParent, 0);
    EXPECT_EQ(obj->pNodeList[1].Translation.y, 1.5f);
    EXPECT_EQ(obj->pNodeList[1].Rotation.z, 0x1000);
    EXPECT_EQ(obj->pNodeList[2].Scaling.x, 2.0f);
    // Node 1's inverse initial matrix undoes its 1.5 translation in y, so that slot holds -1.5.
    EXPECT_EQ(obj->pNodeList[1].InvInitMtx.M[13], -1.5f);

    // Materials: kind 2 twice over shared blocks, kind 1 with a back colour.
    ASSERT_EQ(obj->nMaterial, 3);
    EXPECT_EQ(obj->pMatPtrList[0].fType, 2u);
    EXPECT_EQ(obj->pMatPtrList[1].fType, 6u);
    EXPECT_EQ(obj->pMatPtrList[2].fType, 1u);
    auto* m0 = static_cast<NNS_MATERIAL_STDSHADER_DESC*>(obj->pMatPtrList[0].pMaterial);
    auto* m1 = static_cast<NNS_MATERIAL_STDSHADER_DESC*>(obj->pMatPtrList[1].pMaterial);
    auto* m2 = static_cast<NNS_MATERIAL_GL_DESC*>(obj->pMatPtrList[2].pMaterial);
    // Materials 0 and 1 point to the same colour block and all three point to the same logic
    // block, so shared blocks keep one address after set-up.
    EXPECT_EQ(m0->pColor, m1->pColor);
    EXPECT_EQ(m0->pLogic, m1->pLogic);
    EXPECT_EQ(m0->pLogic, m2->pLogic);
    EXPECT_EQ(m0->UserProfile, 0u);
    EXPECT_EQ(m1->UserProfile, 7u);
    EXPECT_EQ(m0->pColor->Diffuse.r, 0.8f);
    EXPECT_EQ(m0->pLogic->DepthFunc, 0x0203);
    EXPECT_EQ(m0->pLogic->AlphaRef, 0.5f);
    ASSERT_EQ(m1->nTex, 1);
    EXPECT_EQ(m1->pTexDesc[0].iTexIdx, 1);
    ASSERT_NE(m1->pTexDesc[0].pFilterMode, nullptr);
    EXPECT_EQ(m1->pTexDesc[0].pFilterMode->MinFilter, 0x2703);
    // Only material 1's texture has a filter mode; material 0's pointer is null.
    EXPECT_EQ(m0->pTexDesc[0].pFilterMode, nullptr);
    EXPECT_EQ(m2->fFlag, 0x11u);
    EXPECT_EQ(m2->pColor->Diffuse.r, 1.0f);
    EXPECT_EQ(m2->pColor->VtxColMaterial, 0x1602u);
    EXPECT_NE(m2->pBackColor, nullptr);
    EXPECT_EQ(m2->pTexDesc[0].fType, 0x100u);
    EXPECT_EQ(m2->pTexDesc[0].WrapS, 0x2901);

    // Vertex lists: arrays hold the written values; the skinned list has its palette map.
    ASSERT_EQ(obj->nVtxList, 2);
    auto* v0 = static_cast<NNS_VTXLIST_GL_DESC*>(obj->pVtxListPtrList[0].pVtxList);
    auto* v1 = static_cast<NNS_VTXLIST_GL_DESC*>(obj->pVtxListPtrList[1].pVtxList);
    EXPECT_EQ(v0->nVertex, 24);
    EXPECT_EQ(v0->Type, 0x109u);
    ASSERT_EQ(v0->nArray, 3);
    // 24 vertices of three 4-byte floats make 24 × 12 bytes of positions; the UVs are two floats
    // each, 24 × 8.
    EXPECT_EQ(std::memcmp(v0->pArray[0].Pointer, m.vtxLists[0].positions.data(), 24 * 12), 0);
    EXPECT_EQ(std::memcmp(v0->pArray[2].Pointer, m.vtxLists[0].uvs.data(), 24 * 8), 0);
    // The first array starts at the vertex buffer itself.
    EXPECT_EQ(v0->pArray[0].Pointer, v0->pVertexBuffer);
    EXPECT_EQ(v1->Type, 0xFu);
    // The skinned list maps its two local matrices onto palette entries, the second of them onto
    // entry 2.
    ASSERT_EQ(v1->nMatrix, 2);
    EXPECT_EQ(v1->pMatrixIndices[1], 2);
    EXPECT_EQ(v1->pArray[1].Type, NND_VTXARRAYTYPE_GL_WGT);
    EXPECT_EQ(static_cast<uint8_t*>(v1->pArray[1].Pointer)[1], 128);
    EXPECT_EQ(static_cast<uint8_t*>(v1->pArray[2].Pointer)[5], 0);

    // Primitive lists.
    auto* p0 = static_cast<NNS_PRIMLIST_GL_DESC*>(obj->pPrimListPtrList[0].pPrimList);
    auto* p1 = static_cast<NNS_PRIMLIST_GL_DESC*>(obj->pPrimListPtrList[1].pPrimList);
    EXPECT_EQ(p0->Mode, 5u);
    ASSERT_EQ(p0->nPrim, 6);
    EXPECT_EQ(p0->pCounts[5], 4);
    // Strip 5 ends on index 23, the last of the 24 vertices.
    EXPECT_EQ(static_cast<Uint16*>(p0->pIndices[5])[3], 23);
    EXPECT_EQ(p1->Mode, 4u);
    EXPECT_EQ(static_cast<Uint16*>(p1->pIndices[0])[5], 3);
    EXPECT_EQ(p1->IndexBufferSize, 12);

    // Subobjects and meshsets.
    ASSERT_EQ(obj->nSubobj, 2);
    EXPECT_EQ(obj->pSubobjList[0].nMeshset, 2);
    EXPECT_EQ(obj->pSubobjList[0].pMeshsetList[1].iMaterial, 1);
    EXPECT_EQ(obj->pSubobjList[1].fType, 0x202u);
    EXPECT_EQ(obj->pSubobjList[1].pMeshsetList[0].iVtxList, 1);
    EXPECT_EQ(obj->pSubobjList[1].pTexNumList[1], 1);

    ASSERT_EQ(tfl->nTex, 2);
    EXPECT_STREQ(tfl->pTexFileList[0].Filename, "box.dds");
    EXPECT_EQ(tfl->pTexFileList[0].MinFilter, 5);
    EXPECT_STREQ(tfl->pTexFileList[1].Filename, "second.dds");
    EXPECT_EQ(tfl->pTexFileList[1].fType, 0x600u);
    EXPECT_EQ(tfl->pTexFileList[1].GlobalIndex, 7u);
    EXPECT_EQ(tfl->pTexFileList[1].Bank, 3u);

    // The companions.
    Image names(demodata::writeNodeNameFile(m));
    NNS_NODENAMELIST* nl = nullptr;
    // Node names come from a separate file, each paired with its node index.
    smpBinSetUpNodeNameList(&nl, names.buf(), names.size());
    ASSERT_NE(nl, nullptr);
    ASSERT_EQ(nl->nNode, 3);
    EXPECT_STREQ(nl->pNodeNameList[2].Name, "wheel");
    EXPECT_EQ(nl->pNodeNameList[2].iNode, 2);

    Image motion(demodata::writeMotionFile(fixtureMotion()));
    NNS_MOTION* mo = nullptr;
    smpBinSetUpMotion(&mo, motion.buf(), motion.size());
    ASSERT_NE(mo, nullptr);
    EXPECT_EQ(mo->fType, 0x20001u);
    EXPECT_EQ(mo->EndFrame, 30.0f);
    ASSERT_EQ(mo->nSubmotion, 1);
    EXPECT_EQ(mo->pSubmotion[0].fType, 0x700u);
    EXPECT_EQ(mo->pSubmotion[0].Id, 1);
    EXPECT_EQ(mo->pSubmotion[0].nKeyFrame, 2);
    EXPECT_EQ(static_cast<float*>(mo->pSubmotion[0].pKeyList)[7], 3.0f);

    // The same motion written under the NLMA id is read by the material-motion call.
    Image matMotion(demodata::writeMotionFile(fixtureMotion(0x10), "NLMA"));
    NNS_MOTION* mm = nullptr;
    smpBinSetUpMaterialMotion(&mm, matMotion.buf(), matMotion.size());
    ASSERT_NE(mm, nullptr);
    EXPECT_EQ(mm->fType, 0x10u);

    demodata::ModelMotion camMotion = fixtureMotion(0x20000);
    Image cam(demodata::writeCameraFile(fixtureCamera(), &camMotion));
    NNS_CAMERAPTR* cp = nullptr;
    NNS_MOTION* cm = nullptr;
    // The camera file carries both a camera and its motion, and the camera record is read through
    // the target-roll layout.
    smpBinSetUpCameraMotion(&cp, &cm, cam.buf(), cam.size());
    ASSERT_NE(cp, nullptr);
    ASSERT_NE(cm, nullptr);
    EXPECT_EQ(cp->fType, 0xFFu);
    auto* tr = static_cast<NNS_CAMERA_TARGET_ROLL*>(cp->pCamera);
    EXPECT_EQ(tr->Position.z, 10.0f);
    EXPECT_EQ(tr->Roll, 0x800);
    EXPECT_EQ(tr->Fovy, 0x2000);
    EXPECT_EQ(cm->fType, 0x20000u);
}

TEST(KernelModelSetUp, ChunkWalkRules)
{
    // Last wins for the object; the texture list may be absent.
    std::vector<uint8_t> lno = demodata::writeModelFile(fixtureModel());
    {
        Image img(lno);
        // keep starts as a non-null pointer into the Image, so the test can see whether a later
        // call overwrites it.
        NNS_TEXFILELIST* keep = reinterpret_cast<NNS_TEXFILELIST*>(&img);
        NNS_OBJECT* obj = nullptr;
        // A null texture-list out pointer is accepted.
        smpBinSetUpObject(&obj, nullptr, img.buf(), img.size());
        EXPECT_NE(obj, nullptr);
        // With both out pointers null the call still runs and hands nothing back.
        smpBinSetUpObject(nullptr, nullptr, img.buf(), img.size());  // nothing to hand out
        Image motion(demodata::writeMotionFile(fixtureMotion()));
        smpBinSetUpObject(nullptr, &keep, motion.buf(), motion.size());
        EXPECT_EQ(keep, reinterpret_cast<NNS_TEXFILELIST*>(&img)) << "absent chunk leaves it";
    }
    // First NLMA, last NLMO.
    {
        Image img(twoMotions("NLMA", "NLMA"));
        NNS_MOTION* m = nullptr;
        smpBinSetUpMaterialMotion(&m, img.buf(), img.size());
        ASSERT_NE(m, nullptr);
        // EndFrame 10 belongs to the first chunk; the 20 in the NLMO case belongs to the second.
        EXPECT_EQ(m->EndFrame, 10.0f);
        // A null out pointer is accepted here too.
        smpBinSetUpMaterialMotion(nullptr, img.buf(), img.size());
    }
    {
        Image img(twoMotions("NLMO", "NLMO"));
        NNS_MOTION* m = nullptr;
        smpBinSetUpMotion(&m, img.buf(), img.size());
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->EndFrame, 20.0f);
    }
    {
        // A camera motion ahead of the camera ends the walk: motion, no camera.
        Image img(motionThenCamera());
        NNS_CAMERAPTR* cam = nullptr;
        NNS_MOTION* m = nullptr;
        smpBinSetUpCameraMotion(&cam, &m, img.buf(), img.size());
        EXPECT_EQ(cam, nullptr);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->EndFrame, 10.0f);
    }
    {
        // NEND ends the walk even when the chunk count goes on; unknown ids are stepped over.
        demodata::NlBuilder b;
        // An unknown id with a four-byte body sits ahead of NEND and is stepped over.
        uint32_t c = b.beginChunk(nlChunkId("XXXX"));
        b.put32(0xDEADBEEF);
        b.endChunk(c);
        c = b.beginChunk(nlChunkId("NEND"));
        b.endChunk(c);
        Image img(b.finish());
        // nl starts as a non-null pointer to the Image, so the null afterwards shows the call
        // cleared it.
        NNS_NODENAMELIST* nl = reinterpret_cast<NNS_NODENAMELIST*>(&img);
        smpBinSetUpNodeNameList(&nl, img.buf(), img.size());
        EXPECT_EQ(nl, nullptr) << "nulled before the walk";
        img.set32(8, 0);  // nChunk 0: nothing found, nothing refused
        NNS_MOTION* m = nullptr;
        smpBinSetUpMotion(&m, img.buf(), img.size());
        EXPECT_EQ(m, nullptr);
        // Finding nothing is not an error, so the last-error text stays empty.
        EXPECT_TRUE(smpBinLastError().empty());
    }
    {
        // Not an image: no set-up, no message, the nulling routines still null.
        std::vector<uint8_t> junk(64, 0x41);
        NNS_NODENAMELIST* nl = reinterpret_cast<NNS_NODENAMELIST*>(&junk);
        smpBinSetUpNodeNameList(&nl, junk.data(), Uint32(junk.size()));
        EXPECT_EQ(nl, nullptr);
        EXPECT_TRUE(smpBinLastError().empty());
        // The size query returns 0 for an image it cannot read.
        EXPECT_EQ(smpBinGetBinaryDataSize(junk.data(), Uint32(junk.size())), 0u);
    }
    Image img(lno);
    // For a good file the binary data size is the pointer table's offset (header word 20) minus
    // the data area's start (word 12).
    EXPECT_EQ(smpBinGetBinaryDataSize(img.buf(), img.size()), img.u32(20) - img.u32(12));
}

TEST(KernelModelSetUp, PointerTableEntriesIgnoreTheirLowBits)
{
    Image img(demodata::writeModelFile(fixtureModel()));
    size_t nof0 = img.u32(20);
    // The pointer table's word at +8 is its entry count, and the entries begin at +16, four bytes
    // each.
    for (size_t i = 0; i < img.u32(nof0 + 8); ++i) {
        size_t at = nof0 + 16 + 4 * i;
        // Entries 0, 1 and 2 get low bits 1, 2 and 3, and the cycle repeats; set-up still
        // succeeds, so the loader discards those bits.
        img.set32(at, img.u32(at) | (i % 3 + 1));
    }
    NNS_OBJECT* obj = nullptr;
    smpBinSetUpObject(&obj, nullptr, img.buf(), img.size());
    ASSERT_NE(obj, nullptr) << smpBinLastError();
    EXPECT_EQ(obj->nSubobj, 2);
}

TEST(KernelModelSetUp, DamagedFilesAreRefusedWithTheirReason)
{
    const std::vector<uint8_t> good = demodata::writeModelFile(fixtureModel());
    struct Case {
        const char* name;
        std::function<void(Image&)> damage;
        const char* reason;
    };
    // Each case damages a fresh copy of the good model and must give no object and no list, with
    // an error that starts with the file name and contains the reason. A data start of 4 lies
    // inside the header. A chunk size of -8 makes the step 8 + (-8) = 0, so the walk would never
    // advance. The NLOB main record holds the material count at +16, node count at +40, node array
    // at +48, palette size at +52 (2 is too small, since the skinned list maps onto entry 2),
    // subobject count at +56 and array at +60, and texture count at +64.
    const std::vector<Case> cases = {
        {"header cut short", [](Image& i) { i.bytes.resize(20); }, "header"},
        {"pointer table past the end", [](Image& i) { i.set32(20, i.size()); }, "pointer table"},
        {"truncated in the NOF0 chunk", [](Image& i) { i.bytes.resize(i.bytes.size() - 4); }, "pointer table"},
        {"data area before the header", [](Image& i) { i.set32(12, 4); }, "data area"},
        {"pointer table counts too many", [](Image& i) { i.set32(i.u32(20) + 8, 0x40000000); }, "pointer table"},
        {"pointer entry past the data area", [](Image& i) { i.set32(i.u32(20) + 16, 0x7FFFFFF0); }, "pointer table entry"},
        {"chunk walk past the end", [](Image& i) { i.set32(i.data() + 4, 0x7FFFFFF0); }, "runs past"},
        {"chunk walk going backwards", [](Image& i) { i.set32(i.data() + 4, uint32_t(-8)); }, "next chunk"},
        {"object offset past the end", [](Image& i) { i.set32(i.data() + 8, 0x00FFFFF0); }, "object"},
        {"material count too large", [](Image& i) { i.set32(i.mainOf("NLOB") + 16, 100000); }, "material table"},
        {"negative node count", [](Image& i) { i.set32(i.mainOf("NLOB") + 40, uint32_t(-1)); }, "negative node"},
        {"node array pointer past the end",
         [](Image& i) { i.set32(i.mainOf("NLOB") + 48, i.size()); }, "past the data area"},
        {"pointer field missing from the table",
         [](Image& i) {
             // Drop the table's first entry (the first pointer written).
             size_t t = i.u32(20);
             // Copying entry 1 over entry 0 drops the first pointer from the table while the count
             // stays the same.
             i.set32(t + 16, i.u32(t + 16 + 4));
         },
         "not in the pointer table"},
        {"subobject count too large", [](Image& i) { i.set32(i.mainOf("NLOB") + 56, 100000); }, "subobjects"},
        {"texture list count too large", [](Image& i) { i.set32(i.mainOf("NLTL"), 1000000); }, "texture files"},
        {"node links out of range",
         [](Image& i) {
             // Node records are 144 bytes, and +4 holds two 16-bit halves, low first, so
             // 0x0009FFFF reads as -1 and 9.
             size_t nodes = i.data() + i.u32(i.mainOf("NLOB") + 48);
             i.set32(nodes + 4, 0x0009FFFF);  // iMatrix -1, iParent 9
         },
         "links to a node"},
        {"node links forming a loop",
         [](Image& i) {
             size_t nodes = i.data() + i.u32(i.mainOf("NLOB") + 48);
             // Node 1's sibling is node 2, so making node 2's sibling 1 makes the chain 1 → 2 → 1
             // cycle.
             i.set32(nodes + 144 * 2 + 8, 0x0001FFFF);  // node 2: no child, sibling 1
         },
         "loop"},
        {"node matrix outside the palette",
         [](Image& i) {
             size_t nodes = i.data() + i.u32(i.mainOf("NLOB") + 48);
             // iMatrix 3 is one past the three-entry palette, whose indices run from 0 to 2.
             i.set32(nodes + 4, 0xFFFF0003);
         },
         "outside the palette"},
        {"palette shrunk under the skinned list", [](Image& i) { i.set32(i.mainOf("NLOB") + 52, 2); }, "palette"},
        {"meshset material out of range",
         [](Image& i) {
             size_t subs = i.data() + i.u32(i.mainOf("NLOB") + 60);
             size_t ms = i.data() + i.u32(subs + 8);
             // Meshset +24 is the material index, and 3 is one past the three materials.
             i.set32(ms + 24, 3);
         },
         "index outside"},
        {"subobject texture number out of range",
         [](Image& i) {
             size_t subs = i.data() + i.u32(i.mainOf("NLOB") + 60);
             // Subobjects are 20 bytes, so subs + 20 is the second one, and its texture-number
             // list pointer sits at +16. Entry 1 set to 2 is past the two textures.
             size_t tex = i.data() + i.u32(subs + 20 + 16);
             i.set32(tex + 4, 2);
         },
         "texture 2"},
        {"object texture count below a material's index",
         [](Image& i) { i.set32(i.mainOf("NLOB") + 64, 1); }, "texture"},
        {"primitive index past the vertices",
         [](Image& i) {
             size_t obj = i.mainOf("NLOB");
             size_t table = i.data() + i.u32(obj + 36);
             // Table entries are 8 bytes with the pointer at +4, so table + 8 + 4 points to
             // primitive list 1.
             size_t pl = i.data() + i.u32(table + 8 + 4);  // primitive list 1
             size_t buf = i.data() + i.u32(pl + 24);
             // Little-endian 0x00010009 makes the first index 9 and the second 1.
             i.set32(buf, 0x00010009);  // index 9 of a 4-vertex list
         },
         "past the list"},
        {"primitive count past its index buffer",
         [](Image& i) {
             size_t obj = i.mainOf("NLOB");
             size_t table = i.data() + i.u32(obj + 36);
             size_t pl = i.data() + i.u32(table + 4);
             size_t counts = i.data() + i.u32(pl + 4);
             // counts + 20 is the sixth strip's count, 4 in the good file, raised to 5000.
             i.set32(counts + 20, 5000);
         },
         "outside its index buffer"},
        {"vertex count past the arrays",
         [](Image& i) {
             size_t obj = i.mainOf("NLOB");
             size_t table = i.data() + i.u32(obj + 28);
             size_t vl = i.data() + i.u32(table + 4);
             // The vertex count at +4 of list 0 becomes 100000, far beyond the 24 vertices its
             // arrays hold.
             i.set32(vl + 4, 100000);
         },
         "past the data area"},
        {"zero stride",
         [](Image& i) {
             size_t obj = i.mainOf("NLOB");
             size_t table = i.data() + i.u32(obj + 28);
             size_t vl = i.data() + i.u32(table + 4);
             size_t arr = i.data() + i.u32(vl + 12);
             // The stride at +12 of list 0's first array becomes 0.
             i.set32(arr + 12, 0);
         },
         "impossible layout"},
        {"skinned vertex naming a matrix past its list",
         [](Image& i) {
             size_t obj = i.mainOf("NLOB");
             size_t table = i.data() + i.u32(obj + 28);
             size_t vl = i.data() + i.u32(table + 8 + 4);
             size_t arr = i.data() + i.u32(vl + 12);
             size_t idx = i.data() + i.u32(arr + 40 + 16);  // third array: matrix numbers
             // Arrays are 20 bytes apart. Setting the first matrix number to 2 names a third
             // matrix in a list that maps only two.
             i.bytes[idx] = 2;
         },
         "matrix number"},
        {"texture name not terminated",
         [](Image& i) {
             size_t l = i.mainOf("NLTL");
             size_t files = i.data() + i.u32(l + 4);
             // The first file name's offset moves to the last two bytes of the data area. The next
             // line fills those bytes with non-zero values, so no terminator follows inside the
             // area.
             i.set32(files + 4, i.u32(20) - i.data() - 2);  // the last bytes of the data area
             std::memset(&i.bytes[i.u32(20) - 2], 'x', 2);
         },
         "not terminated"},
        {"vertex list claiming a buffer object",
         [](Image& i) {
             size_t table = i.data() + i.u32(i.mainOf("NLOB") + 28);
             // The first vertex-table entry's type word becomes 0x11, which makes list 0 claim a
             // buffer object.
             i.set32(table, 0x11);
         },
         "buffer object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image img(good);
        c.damage(img);
        NNS_OBJECT* obj = nullptr;
        NNS_TEXFILELIST* tfl = nullptr;
        smpBinSetUpObject(&obj, &tfl, img.buf(), img.size(), "car.lno");
        EXPECT_EQ(obj, nullptr);
        EXPECT_EQ(tfl, nullptr);
        // rfind from position 0 can match only at the start, so the message must begin with the
        // file name.
        EXPECT_EQ(smpBinLastError().rfind("car.lno: ", 0), 0u) << smpBinLastError();
        EXPECT_NE(smpBinLastError().find(c.reason), std::string::npos) << smpBinLastError();
    }

    // Every truncation inside the chunks is refused (the pointer table moves out of reach).
    for (size_t cut = 0; cut < good.size(); cut += 97) {
        // Cuts at 0, 97, 194 and so on each build a shorter image, and none of them may yield an
        // object.
        Image img(std::vector<uint8_t>(good.begin(), good.begin() + long(cut)));
        NNS_OBJECT* obj = nullptr;
        smpBinSetUpObject(&obj, nullptr, img.buf(), img.size(), "car.lno");
        EXPECT_EQ(obj, nullptr) << cut;
    }
}
