/*
 * Exercises the breakable-object model list against small models written into the scene's folder:
 * registering standing, alternative and shadow variations, finding broken models, reading part
 * nodes' rest rotations and translations, setting a node's posture from a matrix, and drawing a
 * standing model. SetUp writes a white texture, three standing boxes whose parts_01 node is
 * displaced, and two broken models whose parts carry rotation (r, r+1, r+2) and translation (t,
 * t+1, t+2). Each test can therefore read back exact numbers. The draw-object cache is created
 * before the list and destroyed after it.
 */
#include <gtest/gtest.h>

#include <string>

#include "datawriter/dds_writer.h"
#include "datawriter/model_writer.h"
#include "graphics/draw_scene.h"
#include "kelmor/car/draw_object_cache.h"
#include "kelmor/fragile/fragile_model_list.h"
#include "kernel/draw_object.h"
#include "nn/nnmath.h"

namespace {

using nsFragile::FRAGILE_ID_G01;
using nsFragile::FRAGILE_ID_G02;

// A model list over the draw-object cache, in a folder of small models: a
// standing box, and broken ones whose part nodes sit at known rest postures.
class FragileModelList : public graphicstest::DrawScene {
protected:
    void SetUp() override
    {
        DrawScene::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        clDrawObjectCache::create(16);
        clFragileDrawObjectList::create(nsKelmorGameDef::STAGE_ID_JUNGLE_MOUNTAIN, true);
        write("m/white.dds", demodata::checkerDds(4, 0xFFFFFFFF, 0xFFFFFFFF));
        demodata::Model standing = demodata::boxModel("white.dds", 1.0f);
        int p1 = demodata::addNamedNode(standing, 0, "parts_01", 5.0f, 5.0f, 5.0f);
        // The standing box's first part is left displaced (translation 5, a Y rotation) so that
        // the draw test can see draw put it back at rest.
        standing.nodes[p1].rotation[1] = 4000;
        standing.nodes[p1].type = 3;  // unrotated, untranslated
        // One standing model is written under three names: two variations and a shadow.
        model("m/a.lno", standing);
        model("m/b.lno", standing);
        model("m/s.lno", standing);

        demodata::Model broken = demodata::boxModel("white.dds", 1.0f);
        // parts_01 sits at (1,2,3) rotated (100,101,102) and parts_03 at (3,4,5) rotated
        // (300,301,302); parts_02 is left out, and eff_01 stands at height 7.
        part(broken, "parts_01", 1.0f, 100);
        part(broken, "parts_03", 3.0f, 300);
        demodata::addNamedNode(broken, 0, "eff_01", 0.0f, 7.0f, 0.0f);
        model("m/a_bk.lno", broken);
        // The shadow's broken model has one part, at (9,10,11) rotated (900,901,902), so its
        // numbers differ from a's.
        demodata::Model shadow_bk = demodata::boxModel("white.dds", 1.0f);
        part(shadow_bk, "parts_01", 9.0f, 900);
        model("m/s_bk.lno", shadow_bk);
    }
    void TearDown() override
    {
        clFragileDrawObjectList::destroy();
        clDrawObjectCache::destroy();
        DrawScene::TearDown();
    }
    // A node-name file goes beside the model under the same stem, with ".lno" replaced by ".lna";
    // rel must end in a four-character extension.
    void model(const std::string& rel, const demodata::Model& m)
    {
        write(rel, demodata::writeModelFile(m));
        write(rel.substr(0, rel.size() - 4) + ".lna", demodata::writeNodeNameFile(m));
    }
    static void part(demodata::Model& m, const char* name, float t, int r)
    {
        // Each part is a named child of node 0.
        int n = demodata::addNamedNode(m, 0, name, t, t + 1.0f, t + 2.0f);
        m.nodes[n].rotation[0] = r;
        m.nodes[n].rotation[1] = r + 1;
        m.nodes[n].rotation[2] = r + 2;
    }
    static clFragileDrawObjectList& list() { return clFragileDrawObjectList::getInstance(); }
    static NNS_ROTATE_A32 rest(nsFragile::emFragileId id, const char* name)
    {
        // Prefilled with -1 so the expected zeros show that the query writes them.
        NNS_ROTATE_A32 r = {-1, -1, -1};
        list().getBaseNodeRotate(id, name, &r);
        return r;
    }
    // The name must exist in the loaded object's node list.
    static const NNS_NODE& node(clDrawObject* m, const char* name) { return m->getObject()->pNodeList[m->getNodeIndex(name)]; }
};

}  // namespace

TEST_F(FragileModelList, VariationsAndShadowIds)
{
    list().pushModel(FRAGILE_ID_G01, 0, "m/a.lno", "m/a_bk.lno", 3);
    list().pushModel(FRAGILE_ID_G01, 1, "m/b.lno", nullptr, 3);
    // ~0 is -1: shadow variation 0 is stored under a negative id and read back at -1.
    list().pushModel(FRAGILE_ID_G01, ~0, "m/s.lno", "m/s_bk.lno", 1);
    clDrawObject* a = clDrawObjectCache::getObject("m/a.lno");
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->isLoad());
    EXPECT_EQ(list().getDrawObject(FRAGILE_ID_G01, 0), a);
    EXPECT_EQ(list().getDrawObject(FRAGILE_ID_G01, 1), clDrawObjectCache::getObject("m/b.lno"));
    EXPECT_EQ(list().getDrawObject(FRAGILE_ID_G01, -1), clDrawObjectCache::getObject("m/s.lno"));
    EXPECT_EQ(list().getBreakDrawObject(FRAGILE_ID_G01, 0), clDrawObjectCache::getObject("m/a_bk.lno"));
    EXPECT_EQ(list().getBreakDrawObject(FRAGILE_ID_G01, -1), clDrawObjectCache::getObject("m/s_bk.lno"));
    // Variation 1 was registered with no break file.
    EXPECT_EQ(list().getBreakDrawObject(FRAGILE_ID_G01, 1), nullptr);
    EXPECT_EQ(list().getVariationNum(FRAGILE_ID_G01), 2);
    EXPECT_EQ(list().getShadowVariationNum(FRAGILE_ID_G01), 1);
    // A kind never registered has no variations.
    EXPECT_EQ(list().getVariationNum(FRAGILE_ID_G02), 0);

    // The first registration stays, a lookup before it leaves null for good,
    // and a file the cache cannot read is no model.
    list().pushModel(FRAGILE_ID_G01, 0, "m/b.lno", nullptr, 0);
    EXPECT_EQ(list().getDrawObject(FRAGILE_ID_G01, 0), a);
    EXPECT_EQ(list().getDrawObject(FRAGILE_ID_G02, 0), nullptr);
    list().pushModel(FRAGILE_ID_G02, 0, "m/a.lno", nullptr, 0);
    EXPECT_EQ(list().getDrawObject(FRAGILE_ID_G02, 0), nullptr);
    // The cache's complaint about the missing file is captured and thrown away.
    testing::internal::CaptureStderr();
    list().pushModel(FRAGILE_ID_G02, 1, "m/none.lno", "", 0);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(list().getDrawObject(FRAGILE_ID_G02, 1), nullptr);
    EXPECT_EQ(list().getBreakDrawObject(FRAGILE_ID_G02, 1), nullptr);
}

TEST_F(FragileModelList, RestPosturesOfTheParts)
{
    list().pushModel(FRAGILE_ID_G01, 0, "m/a.lno", "m/a_bk.lno", 3);
    // "parts_02" is missing: it repeats "parts_01".
    NNS_ROTATE_A32 r = rest(FRAGILE_ID_G01, "parts_02");
    EXPECT_EQ(r.x, 100);
    EXPECT_EQ(r.z, 102);
    // parts_03 was written with rotation (300,301,302), so y is 301.
    r = rest(FRAGILE_ID_G01, "parts_03");
    EXPECT_EQ(r.y, 301);
    // w starts at 42 to show the call writes only x, y and z; parts_03 sits at (3,4,5).
    NNS_VECTORFAST t = {0, 0, 0, 42.0f};
    list().getBaseNodeTranslation(FRAGILE_ID_G01, "parts_03", &t);
    EXPECT_EQ(t.x, 3.0f);
    EXPECT_EQ(t.z, 5.0f);
    EXPECT_EQ(t.w, 42.0f);
    // Beyond the part count, and kinds without parts, answer zero.
    r = rest(FRAGILE_ID_G01, "parts_04");
    EXPECT_EQ(r.x, 0);
    // Registered with zero parts, G02 answers zero even though its broken model has parts.
    list().pushModel(FRAGILE_ID_G02, 0, "m/a.lno", "m/a_bk.lno", 0);
    r = rest(FRAGILE_ID_G02, "parts_01");
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.y, 0);

    // The last registration with parts gives the kind's postures.
    list().pushModel(FRAGILE_ID_G01, ~0, "m/s.lno", "m/s_bk.lno", 1);
    // s_bk's parts_01 rotation starts at 900, replacing a_bk's 100.
    EXPECT_EQ(rest(FRAGILE_ID_G01, "parts_01").x, 900);

    // The effect node of a broken model, present position.
    NNS_VECTOR e = {-1.0f, -1.0f, -1.0f};
    // The current translation of eff_01 in variation 0's broken model keeps the written height 7.
    list().getNodeTranslation(FRAGILE_ID_G01, 0, "eff_01", &e);
    EXPECT_EQ(e.y, 7.0f);
    e = {-1.0f, -1.0f, -1.0f};
    // An absent node leaves the output untouched, still -1.
    list().getNodeTranslation(FRAGILE_ID_G01, 0, "eff_02", &e);
    EXPECT_EQ(e.y, -1.0f);
}

TEST_F(FragileModelList, NodePostureFromMatrix)
{
    list().pushModel(FRAGILE_ID_G01, 0, "m/a.lno", "m/a_bk.lno", 3);
    clDrawObject* bk = list().getBreakDrawObject(FRAGILE_ID_G01, 0);
    ASSERT_NE(bk, nullptr);
    // Cosine and sine of 30 degrees.
    const float c30 = 0.8660254f, s30 = 0.5f;
    struct Case {
        const char* what;
        float m[16];
        int x, y, z;
    };
    // Translation is read from entries 12 to 14; angles count 65536 to a turn, so a quarter turn
    // is -16384, 30 degrees 65536/12 ≈ 5461 and 120 degrees 65536/3 ≈ 21845.
    const Case cases[] = {
        {"translated unit", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1}, 0, 0, 0},
        {"X axis onto Z", {0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 1, 2, 3, 1}, 0, -16384, 0},
        {"30 degrees about Z", {c30, s30, 0, 0, -s30, c30, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1}, 0, 0, 5461},
        {"120 degrees about X", {1, 0, 0, 0, 0, -s30, c30, 0, 0, -c30, -s30, 0, 1, 2, 3, 1}, 21845, 0, 0},
    };
    const int id = bk->getNodeIndex("parts_03");
    for (const Case& c : cases) {
        clFragileDrawObjectList::setNodePosture(bk, id, c.m);
        const NNS_NODE& n = bk->getObject()->pNodeList[id];
        // x and z may be off by one from rounding; y must be exact.
        EXPECT_NEAR(n.Rotation.x, c.x, 1) << c.what;
        EXPECT_EQ(n.Rotation.y, c.y) << c.what;
        EXPECT_NEAR(n.Rotation.z, c.z, 1) << c.what;
        EXPECT_EQ(n.Translation.x, 1.0f);
        EXPECT_EQ(n.Translation.z, 3.0f);
        // After every set, the low two bits of the node type are clear.
        EXPECT_EQ(n.fType & 3u, 0u);
    }
    // By name; an unknown name changes nothing.
    const float moved[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 8, 9, 10, 1};
    clFragileDrawObjectList::setNodePosture(bk, "parts_01", moved);
    EXPECT_EQ(node(bk, "parts_01").Translation.y, 9.0f);
    clFragileDrawObjectList::setNodePosture(bk, "parts_09", moved);
}

// The standing model is drawn with its first part at rest, at the posture.
TEST_F(FragileModelList, DrawResetsTheFirstPart)
{
    list().pushModel(FRAGILE_ID_G01, 0, "m/a.lno", "m/a_bk.lno", 3);
    clDrawObject* a = list().getDrawObject(FRAGILE_ID_G01, 0);
    ASSERT_NE(a, nullptr);
    NNS_MATRIX posture;
    nnMakeUnitMatrix(&posture);
    clear();
    // Drawing at the unit posture puts back parts_01's translation and rotation from SetUp and
    // clears the low type bits.
    list().draw(a, posture.M);
    const NNS_NODE& p = node(a, "parts_01");
    EXPECT_EQ(p.Translation.x, 0.0f);
    EXPECT_EQ(p.Rotation.y, 0);
    EXPECT_EQ(p.fType & 3u, 0u);
    // The white box covers the centre, so the centre pixel has red.
    EXPECT_GT(pixel(32, 32)[0], 0);

    // Moved off to the side, the centre stays dark.
    posture.M[12] = 30.0f;
    clear();
    list().draw(a, posture.M);
    EXPECT_EQ(pixel(32, 32)[0], 0);
    // The posture passed to draw is kept as the object's posture matrix.
    EXPECT_EQ(a->getPostureMatrix().M[12], 30.0f);
}
