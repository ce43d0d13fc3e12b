/*
 * Exercises material motion: keyed channels that rewrite a model's material colours, texture
 * offsets and other fields frame by frame. Motions are written by the data writer and set up from
 * bytes. Each is paired with a buffer sized by nnCalcMaterialMotionObjectBufferSize and filled by
 * nnInitMaterialMotionObject, which copies only the materials and blocks the motion animates.
 * nnCalcMaterialMotion then writes each frame's values into that copy, always reading from the
 * untouched model. The last test draws the copy inside a draw run.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include <GL/gl.h>

#include "datawriter/model_writer.h"
#include "draw_window.h"
#include "kernel/tallowmir/smpbin.h"
#include "motion_fixture.h"
#include "nn/nndrawobject.h"
#include "nn/nnmaterialmotion.h"

namespace {

using namespace demodata;

// Five materials: 0, 1, 3 and 4 standard-shader ones (3 with two textures,
// the first ignoring its offset), 2 a fixed-pipeline one.
Model fiveMaterials()
{
    Model m = boxModel("box.dds", 1.0f);
    ModelMaterial std2 = m.materials[0];
    ModelMaterial fixed;
    fixed.kind = 1;
    // The fixed-pipeline material gets one texture on coordinate set 0, so it has a texture block
    // that can be animated.
    fixed.textures.push_back(ModelTexRef());
    fixed.textures[0].type = 0x100;
    ModelMaterial twoTex = std2;
    // The base texture is duplicated, so material 3 has two textures; only the first one is then
    // marked to ignore its offset.
    twoTex.textures.push_back(std2.textures[0]);
    twoTex.textures[0].type = 0x40000002;  // base map, offset ignored
    m.materials = {std2, std2, fixed, twoTex, std2};
    return m;
}

struct LoadedMatMotion {
    // The motion is set up in place over bytes, so bytes must outlive mot; the destructor releases
    // the setup of that same buffer.
    explicit LoadedMatMotion(const ModelMotion& m) : bytes(writeMotionFile(m, "NLMA"))
    {
        smpBinSetUpMaterialMotion(&mot, bytes.data(), Uint32(bytes.size()), "fixture.lnv");
        EXPECT_NE(mot, nullptr) << smpBinLastError();
    }
    ~LoadedMatMotion() { smpBinReleaseSetUp(bytes.data()); }
    std::vector<uint8_t> bytes;
    NNS_MOTION* mot = nullptr;
};

ModelSubmotion matChannel(uint32_t channel, uint32_t ip, int material, int texture = 0)
{
    // The material index goes in the low 16 bits and the texture number in the high 16: material
    // 2, texture 1 gives 0x10002.
    ModelSubmotion s = ::channel(channel, ip, int32_t(uint32_t(material) | uint32_t(texture) << 16));
    return s;
}

ModelMotion matMotion(std::vector<ModelSubmotion> subs)
{
    ModelMotion mo;
    mo.type = 0x20010;  // material motion, clamped
    mo.endFrame = 30;
    mo.submotions = std::move(subs);
    return mo;
}

// A block of exactly the measured size, so that a write past it is caught.
struct Block {
    // The memory is held as 64-bit words, so the block starts on an 8-byte boundary and the size
    // is rounded up (a size of 13 takes two words, or 16 bytes).
    Block(const NNS_OBJECT* obj, const NNS_MOTION* mot)
        : size(nnCalcMaterialMotionObjectBufferSize(obj, mot)), mem(new uint64_t[(size + 7) / 8])
    {
        // The fill with 0xA5 comes before the init, so any field the init leaves unwritten holds a
        // visible pattern instead of zero.
        std::memset(mem.get(), 0xA5, (size + 7) / 8 * 8);
        nnInitMaterialMotionObject(object(), obj, mot);
    }
    NNS_MATMOTOBJ* object() { return reinterpret_cast<NNS_MATMOTOBJ*>(mem.get()); }
    NNS_MATERIAL_STDSHADER_DESC* std(int i)
    {
        // This reads the copy's material pointer, which points into the block for animated
        // materials and at the model's record otherwise.
        return static_cast<NNS_MATERIAL_STDSHADER_DESC*>(object()->pMatPtrList[i].pMaterial);
    }
    Uint32 size;
    std::unique_ptr<uint64_t[]> mem;
};

const NNS_MATERIAL_STDSHADER_DESC* stdDesc(const NNS_OBJECT* obj, int i)
{
    return static_cast<const NNS_MATERIAL_STDSHADER_DESC*>(obj->pMatPtrList[i].pMaterial);
}

}  // namespace

TEST(NnMaterialMotion, ColourAndTextureOffsetFollowTheirKeys)
{
    LoadedObject model(fiveMaterials());
    // Red runs from 0 at frame 0 to 1 at frame 10, and material 3's first texture offset runs from
    // (0, 0) to (1, 2).
    ModelSubmotion red = matChannel(0x200, 0x2, 3);
    keyF1(red, 0, 0.0f);
    keyF1(red, 10, 1.0f);
    ModelSubmotion offset = matChannel(0x1800000, 0x2, 3, 0);
    keyTexCoord(offset, 0, 0, 0);
    keyTexCoord(offset, 10, 1, 2);
    LoadedMatMotion motion(matMotion({red, offset}));
    Block block(model.obj, motion.mot);

    // The animated offset takes effect although the model ignores it.
    EXPECT_EQ(block.std(3)->pTexDesc[0].fType & 0x40000000u, 0u);
    EXPECT_NE(stdDesc(model.obj, 3)->pTexDesc[0].fType & 0x40000000u, 0u);

    struct {
        Float frame, red, u, v;
    } frames[] = {{5, 0.5f, 0.5f, 1.0f}, {10, 1.0f, 1.0f, 2.0f}};
    for (const auto& f : frames) {
        nnCalcMaterialMotion(block.object(), model.obj, motion.mot, f.frame);
        EXPECT_FLOAT_EQ(block.std(3)->pColor->Diffuse.r, f.red) << f.frame;
        EXPECT_FLOAT_EQ(block.std(3)->pTexDesc[0].Offset.u, f.u) << f.frame;
        EXPECT_FLOAT_EQ(block.std(3)->pTexDesc[0].Offset.v, f.v) << f.frame;
    }
    // The model itself is untouched.
    EXPECT_FLOAT_EQ(stdDesc(model.obj, 3)->pColor->Diffuse.r, 0.8f);
    EXPECT_FLOAT_EQ(stdDesc(model.obj, 3)->pTexDesc[0].Offset.u, 0.0f);
}

TEST(NnMaterialMotion, AFrameTheChannelRejectsRestoresTheModelsValue)
{
    LoadedObject model(fiveMaterials());
    // This channel is given keys only up to frame 10.
    ModelSubmotion alpha = matChannel(0x1000, 0x10002, 0);  // in range only
    alpha.endFrame = 10;
    keyF1(alpha, 0, 0.25f);
    keyF1(alpha, 10, 0.25f);
    LoadedMatMotion motion(matMotion({alpha}));
    Block block(model.obj, motion.mot);
    nnCalcMaterialMotion(block.object(), model.obj, motion.mot, 5);
    EXPECT_FLOAT_EQ(block.std(0)->pColor->Diffuse.a, 0.25f);
    // Frame 20 lies past the channel's end, so alpha goes back to the model's value instead of
    // keeping 0.25.
    nnCalcMaterialMotion(block.object(), model.obj, motion.mot, 20);
    EXPECT_FLOAT_EQ(block.std(0)->pColor->Diffuse.a, stdDesc(model.obj, 0)->pColor->Diffuse.a);
}

TEST(NnMaterialMotion, ShininessKeyAHalfGives128)
{
    LoadedObject model(fiveMaterials());
    ModelSubmotion gloss = matChannel(0x20000, 0x2, 4);
    keyF1(gloss, 0, 0.5f);
    keyF1(gloss, 30, 0.5f);
    LoadedMatMotion motion(matMotion({gloss}));
    Block block(model.obj, motion.mot);
    nnCalcMaterialMotion(block.object(), model.obj, motion.mot, 3);
    // A shininess key of 0.5 is stored as 128.
    EXPECT_FLOAT_EQ(block.std(4)->pColor->Shininess, 128.0f);
}

TEST(NnMaterialMotion, OnlyAnimatedMaterialsAndBlocksAreCopied)
{
    LoadedObject model(fiveMaterials());
    // Each copy starts on 8 bytes.
    auto a8 = [](size_t n) { return Uint32((n + 7) / 8 * 8); };
    // Even with nothing copied, the block holds the object record and its five material pointers.
    const Uint32 bare = a8(sizeof(NNS_OBJECT)) + a8(5 * sizeof(NNS_MATERIALPTR));

    ModelSubmotion user = matChannel(0x2000000, 0x4, 3);
    keyU32(user, 0, 77);
    LoadedMatMotion userOnly(matMotion({user}));
    Block block(model.obj, userOnly.mot);
    // The user channel of material 3 copies only that material's description, without its colour
    // or texture blocks.
    EXPECT_EQ(block.size, bare + a8(sizeof(NNS_MATERIAL_STDSHADER_DESC))) << "one description, no blocks";
    for (int i = 0; i < 5; ++i) {
        // Only material 3 points at a copy; the other four still share the model's records.
        EXPECT_EQ(block.object()->pMatPtrList[i].pMaterial == model.obj->pMatPtrList[i].pMaterial, i != 3) << i;
    }
    EXPECT_EQ(block.std(3)->pColor, stdDesc(model.obj, 3)->pColor) << "colour stays shared";
    // Vertex lists are never copied; the copy points at the model's own list.
    EXPECT_EQ(block.object()->pVtxListPtrList, model.obj->pVtxListPtrList);
    nnCalcMaterialMotion(block.object(), model.obj, userOnly.mot, 1);
    EXPECT_EQ(block.std(3)->User, 77u);

    // Unknown channels and texture numbers past the material's or past 7
    // animate nothing.
    ModelSubmotion unknown = matChannel(0x4000000, 0x2, 1);
    keyF1(unknown, 0, 1);
    ModelSubmotion pastCount = matChannel(0x800000, 0x2, 0, 1);
    keyF1(pastCount, 0, 1);
    ModelSubmotion past7 = matChannel(0x200000, 0x4, 4, 9);
    keyS32(past7, 0, 1);
    LoadedMatMotion ignored(matMotion({unknown, pastCount, past7}));
    Block none(model.obj, ignored.mot);
    // None of the three channels names something to animate, so nothing past the object and
    // pointers is allocated.
    EXPECT_EQ(none.size, bare);
    nnCalcMaterialMotion(none.object(), model.obj, ignored.mot, 1);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(none.object()->pMatPtrList[i].pMaterial, model.obj->pMatPtrList[i].pMaterial) << i;
    }

    // Without a motion every material is copied with all its blocks.
    Block full(model.obj, nullptr);
    const Uint32 stdFull = a8(sizeof(NNS_MATERIAL_STDSHADER_DESC)) + a8(sizeof(NNS_MATERIAL_STDSHADER_COLOR));
    const Uint32 glFull = a8(sizeof(NNS_MATERIAL_GL_DESC)) + a8(sizeof(NNS_MATERIAL_GL_COLOR)) +
                          a8(sizeof(NNS_MATERIAL_GL_TEXMAP));
    const Uint32 tex = Uint32(sizeof(NNS_MATERIAL_STDSHADER_TEXTURE));
    // The four standard materials (0, 1, 3 and 4) each add a description and a colour block.
    // Texture arrays add three one-texture arrays and material 3's two-texture array. The
    // fixed-pipeline material adds its description, colour and one texture map.
    EXPECT_EQ(full.size, bare + 4 * stdFull + 3 * a8(tex) + a8(2 * tex) + glFull);
    for (int i = 0; i < 5; ++i) {
        EXPECT_NE(full.object()->pMatPtrList[i].pMaterial, model.obj->pMatPtrList[i].pMaterial) << i;
    }
}

TEST(NnMaterialMotion, FixedPipelineChannels)
{
    LoadedObject model(fiveMaterials());
    // src is the model's fixed-pipeline material, which the expected values are derived from.
    const auto* src = static_cast<const NNS_MATERIAL_GL_DESC*>(model.obj->pMatPtrList[2].pMaterial);
    ModelSubmotion level = matChannel(0x10000, 0x4, 2);
    keyF1(level, 0, 2.0f);
    ModelSubmotion blend = matChannel(0x400000, 0x4, 2, 0);
    keyF1(blend, 0, 0.5f);
    LoadedMatMotion motion(matMotion({level, blend}));
    Block block(model.obj, motion.mot);
    auto* d = static_cast<NNS_MATERIAL_GL_DESC*>(block.object()->pMatPtrList[2].pMaterial);
    // Twice: the intensity multiplies the model's colour, not last frame's.
    for (int pass = 0; pass < 2; ++pass) {
        nnCalcMaterialMotion(block.object(), model.obj, motion.mot, 1);
        EXPECT_FLOAT_EQ(d->pColor->Specular.r, src->pColor->Specular.r * 2.0f);
    }
    // The blend key of 0.5 reaches the green part of texture 0's environment colour.
    EXPECT_FLOAT_EQ(d->pTexDesc[0].EnvColor.g, 0.5f);
    EXPECT_FLOAT_EQ(d->pTexDesc[0].EnvColor.a, src->pTexDesc[0].EnvColor.a) << "alpha is not animated";
}

TEST(NnMaterialMotion, ARunAppliesTheMaterialsOfEveryFrame)
{
    nntest::openDrawWindow();
    // A material callback left by an earlier test could change how the draws below apply
    // materials, so it is cleared.
    nnSetMaterialCallback(nullptr);
    LoadedObject model(boxModel("box.dds", 1.0f));
    ModelSubmotion red = matChannel(0x200, 0x2, 0);
    keyF1(red, 0, 0.0f);
    keyF1(red, 10, 1.0f);
    LoadedMatMotion motion(matMotion({red}));
    Block block(model.obj, motion.mot);
    NNS_MATRIX pal;
    // A unit matrix is enough here: only GL's material state is read back, not pixels.
    nnMakeUnitMatrix(&pal);
    // The motion rewrites the same material record between the draws.
    nnBeginDrawObjectRun();
    for (Float frame : {2.0f, 8.0f}) {
        nnCalcMaterialMotion(block.object(), model.obj, motion.mot, frame);
        nnDrawMaterialMotionObject(block.object(), &pal, nullptr, 0x80000000u, 0);
        GLfloat diffuse[4];
        glGetMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
        // Red is keyed 0 at frame 0 and 1 at frame 10, so frame 2 sends a front diffuse red of 0.2
        // and frame 8 sends 0.8.
        EXPECT_FLOAT_EQ(diffuse[0], frame / 10.0f) << frame;
    }
    nnEndDrawObjectRun();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
