/*
 * Tests the node-matrix palette. A five-node fixture gives each node a different flag, and
 * nnCalcMatrixPalette's output is compared with matrices that composeRest builds by hand. Motion
 * tests load channel fixtures through LoadedMotion and check that nnCalcMatrixPaletteMotion
 * applies translation, quaternion and hide channels, clamps or repeats at end frames, ignores
 * channels aimed at absent nodes, and calls the user callback held by nnSetNodeUserMotionCallback.
 * Other tests cover the matrix stack depth check, node name lookup in both sort orders, and
 * multiplying a palette by a view matrix.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "nn/motion_fixture.h"
#include "nn/nnmath.h"

using demodata::Model;
using demodata::ModelSubmotion;

namespace {

// Five nodes, each showing node flags:
//   0 root: translated, rotated, scaled
//   1 child of 0: no translation, rotation or scaling (0x1 | 0x2 | 0x4)
//   2 child of 0: palette takes the node matrix itself (0x8)
//   3 child of 2: orientation from the base (0x1000)
//   4 child of 2: translation in base space (0x2000), column 0 normalised
Model fiveNodes()
{
    Model m = demodata::boxModel("box.dds", 1.0f);
    // boxModel supplies the geometry and materials; resizing to five adds the extra nodes, which
    // the lines below fill in.
    m.nodes.resize(5);
    auto& n = m.nodes;
    n[0].matrix = 0;
    n[0].translation[0] = 1;
    n[0].translation[1] = 2;
    n[0].translation[2] = 3;
    n[0].rotation[0] = 0x1000;
    n[0].scaling[0] = n[0].scaling[1] = n[0].scaling[2] = 2;
    n[1].parent = 0;
    n[1].matrix = 1;
    // Because these flags mask node 1's own transform, the translation, rotation and scaling set
    // below must not reach the rest pose; composeRest therefore gives node 1 the root's matrix
    // unchanged.
    n[1].type = 0x1 | 0x2 | 0x4;
    n[1].translation[1] = 7;
    n[1].rotation[1] = 0x2000;
    n[1].scaling[0] = 5;
    n[2].parent = 0;
    n[2].matrix = 2;
    n[2].type = 0x8;
    n[2].translation[1] = 1;
    n[2].rotation[2] = 0x4000;
    n[3].parent = 2;
    n[3].matrix = 3;
    n[3].type = 0x1000;
    n[3].translation[0] = 1;
    // Gives node 3 its own inverse bind pose, a Y turn with an X offset, so its palette entry
    // shows the multiplication by InvInitMtx.
    n[3].ownInvInit = true;
    nnMakeRotateYMatrix(reinterpret_cast<NNS_MATRIX*>(n[3].invInit), 0x1800);
    n[3].invInit[12] = 0.5f;
    n[4].parent = 2;
    n[4].matrix = 4;
    // Scaling[0] of 3 is applied after column 0 is normalised; composeRest repeats that order with
    // S(3, 1, 1).
    n[4].type = 0x2000 | 0x40000;
    n[4].translation[2] = 5;
    n[4].scaling[0] = 3;
    m.nodeNames = {"root", "arm", "body", "head", "tail"};
    return m;
}

// A base that is not the identity, a translation followed by a Y turn, so the flags that read from
// the base (0x1000, 0x2000) give results that differ from the node chain.
NNS_MATRIX baseMatrix()
{
    NNS_MATRIX b;
    nnMakeTranslateMatrix(&b, 10, 0, 0);
    NNS_MATRIX r;
    nnMakeRotateYMatrix(&r, 0x2000);
    nnMultiplyMatrix(&b, &b, &r);
    return b;
}

NNS_MATRIX T(Float x, Float y, Float z)
{
    NNS_MATRIX m;
    nnMakeTranslateMatrix(&m, x, y, z);
    return m;
}

NNS_MATRIX S(Float x, Float y, Float z)
{
    NNS_MATRIX m;
    nnMakeScaleMatrix(&m, x, y, z);
    return m;
}

NNS_MATRIX Q(const NNS_QUATERNION& q)
{
    NNS_MATRIX m;
    nnMakeQuaternionMatrix(&m, &q);
    return m;
}

NNS_MATRIX mul(std::initializer_list<NNS_MATRIX> ms)
{
    // Multiplies left to right, so mul({A, B, C}) is A * B * C; an empty list gives the unit
    // matrix.
    NNS_MATRIX r;
    nnMakeUnitMatrix(&r);
    for (const NNS_MATRIX& m : ms) {
        nnMultiplyMatrix(&r, &r, &m);
    }
    return r;
}

NNS_MATRIX rotXYZ(Angle32 x, Angle32 y, Angle32 z)
{
    NNS_MATRIX m;
    nnMakeRotateXYZMatrix(&m, x, y, z);
    return m;
}

// Node matrices of the fixture, composed by hand from full matrix products.
struct Expected {
    NNS_MATRIX node[5];
    NNS_MATRIX pal[5];
};

Expected composeRest(const NNS_OBJECT* obj, const NNS_MATRIX& b)
{
    Expected e;
    const NNS_NODE* n = obj->pNodeList;
    e.node[0] = mul({b, T(1, 2, 3), rotXYZ(0x1000, 0, 0), S(2, 2, 2)});
    e.node[1] = e.node[0];
    e.node[2] = mul({e.node[0], T(0, 1, 0), rotXYZ(0, 0, 0x4000)});
    e.node[3] = mul({e.node[2], T(1, 0, 0)});
    // Flag 0x1000: the 3x3 part is replaced by the base's orientation, while the translation still
    // comes from node 2's chain.
    nnCopyMatrix33(&e.node[3], &b);
    e.node[4] = e.node[2];
    NNS_VECTOR p = {0, 0, 5}, at;
    // Flag 0x2000: node 4's own translation (0, 0, 5) is taken through the base, not through its
    // parent, and written into a copy of node 2's matrix.
    nnTransformVector(&at, &b, &p);
    nnCopyVectorMatrixTranslation(&e.node[4], &at);
    Float* c0 = e.node[4].M;
    // Column 0 here has length 2, from the root's S(2, 2, 2), since the rotations keep lengths.
    // Dividing makes it 1, and S(3, 1, 1) then makes it 3.
    Float len = std::sqrt(c0[0] * c0[0] + c0[1] * c0[1] + c0[2] * c0[2]);
    c0[0] /= len;
    c0[1] /= len;
    c0[2] /= len;
    e.node[4] = mul({e.node[4], S(3, 1, 1)});
    for (int i = 0; i < 5; ++i) {
        // Node 2 (flag 0x8) takes its node matrix as its palette entry; every other entry is the
        // node matrix times that node's inverse bind pose.
        e.pal[i] = (i == 2) ? e.node[i] : mul({e.node[i], n[i].InvInitMtx});
    }
    return e;
}

}  // namespace

TEST(NnPalette, RestPoseHonoursEveryNodeFlag)
{
    LoadedObject o(fiveNodes());
    ASSERT_NE(o.obj, nullptr);
    Stack s;
    NNS_MATRIX b = baseMatrix();
    NNS_MATRIX pal[5];
    // No node status list and a non-identity base; every flag of the fixture is checked against
    // the hand-built products.
    nnCalcMatrixPalette(pal, nullptr, o.obj, &b, &s.mstk, 0);
    Expected e = composeRest(o.obj, b);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE("node " + std::to_string(i));
        expectMatrixNear(pal[i], e.pal[i]);
    }
    // The walk pushes a matrix per level and must leave the stack empty; otherwise the next call
    // would start deeper.
    EXPECT_EQ(s.mstk.StackIdx, 0u) << "every push is popped";
}

namespace {

// Channels over the fixture: node 1 moves along X (with its own repeat rule,
// to show the clamp at the end frame), node 2 turns by a quaternion, node 3
// hides from frame 10.
demodata::ModelMotion fixtureMotion(uint32_t type, const NNS_QUATERNION& q)
{
    // Node 1's X channel has keys 0 at frame 0 and 5 at frame 10.
    ModelSubmotion tx = channel(0x100, 0x2 | 0x40000, 1, 0, 10);
    demodata::keyF1(tx, 0, 0);
    demodata::keyF1(tx, 10, 5);
    ModelSubmotion rot = channel(0x4000, 0x4, 2);
    demodata::keyQuaternion(rot, 0, q.x, q.y, q.z, q.w);
    ModelSubmotion hide = channel(0x100000, 0x4, 3);
    demodata::keyS32(hide, 0, 0);
    demodata::keyS32(hide, 10, 1);
    // Thirty frames in all. The out-of-range test expects frame 30 itself to fall outside and give
    // the rest pose.
    return nodeMotion({tx, rot, hide}, 30, type);
}

NNS_QUATERNION someTurn()
{
    NNS_QUATERNION q;
    nnMakeRotateXYZQuaternion(&q, 0x0800, -0x1000, 0x2000);
    return q;
}

}  // namespace

TEST(NnPalette, MotionChannelsComposeOntoTheNodes)
{
    LoadedObject o(fiveNodes());
    LoadedMotion m(fixtureMotion(0x20001, someTurn()));
    Stack s;
    NNS_MATRIX b = baseMatrix();
    NNS_MATRIX pal[5];
    NNF_NODESTATUS stat[5];
    // Clears all five statuses so the hide bit starts unset.
    nnSetUpNodeStatusList(stat, 5, 0);
    nnCalcMatrixPaletteMotion(pal, stat, o.obj, m.mot, 4, &b, &s.mstk, 0);

    Expected e = composeRest(o.obj, b);
    // Node 1 lacks 0x1, but the channel moves it from its rest translation.
    NNS_MATRIX n1 = mul({e.node[0], T(2, 7, 0)});
    // At frame 4 the X channel interpolates between 0 and 5 to give 2; Y keeps node 1's rest
    // translation of 7. Its rest rotation and scaling stay masked by its flags.
    expectMatrixNear(pal[1], mul({n1, o.obj->pNodeList[1].InvInitMtx}));
    // The quaternion replaces node 2's rest rotation.
    NNS_MATRIX n2 = mul({e.node[0], T(0, 1, 0), Q(someTurn())});
    expectMatrixNear(pal[2], n2);
    expectMatrixNear(pal[0], e.pal[0]);
    EXPECT_EQ(stat[3] & 1u, 0u) << "not hidden before frame 10";

    // Frame 12 is past the hide key at frame 10; node 4 has no hide channel and stays clear.
    nnCalcMatrixPaletteMotion(pal, stat, o.obj, m.mot, 12, &b, &s.mstk, 0);
    EXPECT_EQ(stat[3] & 1u, 1u) << "hidden from frame 10";
    EXPECT_EQ(stat[4] & 1u, 0u);
}

TEST(NnPalette, ClampedMotionTakesTheEndKeyAtASubmotionsEndFrame)
{
    LoadedObject o(fiveNodes());
    Stack s;
    NNS_MATRIX pal[5];
    Float x[2];
    const Uint32 types[2] = {0x20001, 0x40001};
    for (int i = 0; i < 2; ++i) {
        LoadedMotion m(fixtureMotion(types[i], someTurn()));
        // Frame 10 is the X channel's own end frame; no base, so only the node chain is in the
        // result.
        nnCalcMatrixPaletteMotion(pal, nullptr, o.obj, m.mot, 10, nullptr, &s.mstk, 0);
        NNS_MATRIX bind;
        // Inverting the inverse bind pose takes it off the palette entry, recovering node 1's node
        // matrix.
        nnInvertMatrix(&bind, &o.obj->pNodeList[1].InvInitMtx);
        NNS_MATRIX node1 = mul({pal[1], bind});
        // Node 1's X offset from the root, in the root's (doubled) frame.
        NNS_MATRIX root = mul({T(1, 2, 3), rotXYZ(0x1000, 0, 0), S(2, 2, 2)});
        NNS_MATRIX inv;
        nnInvertMatrix(&inv, &root);
        // Since node1 = root * T(x, 7, 0), inv(root) * node1 is T(x, 7, 0), and its M[12] is the
        // channel's X value.
        x[i] = mul({inv, node1}).M[12];
    }
    EXPECT_NEAR(x[0], 5.0f, 1e-4f) << "clamp: the end key, not the repeat's start";
    EXPECT_NEAR(x[1], 0.0f, 1e-4f) << "repeat: the channel's own rule wraps to the start";
}

TEST(NnPalette, MotionOfAnotherKindLeavesThePaletteAndOutOfRangeGivesTheRestPose)
{
    LoadedObject o(fiveNodes());
    Stack s;
    NNS_MATRIX pal[5], rest[5];
    NNS_MATRIX b = baseMatrix();
    nnCalcMatrixPalette(rest, nullptr, o.obj, &b, &s.mstk, 0);

    LoadedMotion material(fixtureMotion(0x20010, someTurn()));
    // Fills the palette with a byte pattern so that any write by a motion of the other kind would
    // show.
    std::memset(pal, 0x5A, sizeof(pal));
    nnCalcMatrixPaletteMotion(pal, nullptr, o.obj, material.mot, 4, &b, &s.mstk, 0);
    for (const NNS_MATRIX& p : pal) {
        EXPECT_EQ(std::memcmp(&p, &pal[0], sizeof(p)), 0);
        Uint32 word;
        std::memcpy(&word, &p.M[0], 4);
        EXPECT_EQ(word, 0x5A5A5A5Au);
    }

    LoadedMotion inRange(fixtureMotion(0x10001, someTurn()));
    for (Float f : {-1.0f, 30.0f, 45.0f}) {
        nnCalcMatrixPaletteMotion(pal, nullptr, o.obj, inRange.mot, f, &b, &s.mstk, 0);
        for (int i = 0; i < 5; ++i) {
            // Out of range, the result must match the plain palette byte for byte, not just
            // approximately.
            EXPECT_EQ(std::memcmp(&pal[i], &rest[i], sizeof(NNS_MATRIX)), 0) << "frame " << f << " node " << i;
        }
    }
}

TEST(NnPalette, ChannelsOfMissingNodesAndShortKeysAreIgnored)
{
    LoadedObject o(fiveNodes());
    // Node index 40 lies beyond the five nodes; the hide channel below aims at node 9, also beyond
    // them.
    ModelSubmotion far = channel(0x700, 0x2, 40);  // no node 40
    demodata::keyF3(far, 0, 100, 100, 100);
    ModelSubmotion hideFar = channel(0x100000, 0x4, 9);
    demodata::keyS32(hideFar, 0, 1);
    ModelSubmotion shortKeys = channel(0x700, 0x2, 0);  // 8-byte keys for a 16-byte record
    demodata::keyF1(shortKeys, 0, 50);
    ModelSubmotion noKeys = channel(0x800, 0x2, 2);  // set-up takes it; nothing reads it
    LoadedMotion m(nodeMotion({shortKeys, noKeys, hideFar, far}));
    ASSERT_NE(m.mot, nullptr);
    Stack s;
    NNS_MATRIX pal[5], rest[5];
    // Six entries for a five-node list: the sixth holds a sentinel that must survive
    // nnCalcNodeHideMotion.
    NNF_NODESTATUS stat[6] = {0, 0, 0, 0, 0, 0xABC};
    nnCalcMatrixPalette(rest, nullptr, o.obj, nullptr, &s.mstk, 0);
    // No base here, to match the rest palette, which was also computed without one.
    nnCalcMatrixPaletteMotion(pal, stat, o.obj, m.mot, 3, nullptr, &s.mstk, 0);
    for (int i = 0; i < 5; ++i) {
        expectMatrixNear(pal[i], rest[i]);
    }
    nnCalcNodeHideMotion(stat, 5, m.mot, 3);
    EXPECT_EQ(stat[5], 0xABCu) << "no status beyond the list";
}

TEST(NnPalette, HideMotionSetsBitsFromItsFrameOn)
{
    LoadedMotion m(fixtureMotion(0x20001, someTurn()));
    NNF_NODESTATUS stat[5];
    nnSetUpNodeStatusList(stat, 5, 0);
    // Frame 9 is before the hide key at frame 10, so node 3 stays visible.
    nnCalcNodeHideMotion(stat, 5, m.mot, 9);
    EXPECT_EQ(stat[3], 0u);
    nnCalcNodeHideMotion(stat, 5, m.mot, 10);
    EXPECT_EQ(stat[3], 1u);
    // Going back to frame 2 does not clear the bit; callers must reset the list with
    // nnSetUpNodeStatusList to unhide.
    nnCalcNodeHideMotion(stat, 5, m.mot, 2);
    EXPECT_EQ(stat[3], 1u) << "bits are only set";
}

TEST(NnPalette, WalkRefusesATreeDeeperThanTheStack)
{
    Model chain = demodata::boxModel("box.dds", 1.0f);
    // A 40-node chain, each node one unit along X from its parent, so the walk needs 40 levels.
    chain.nodes.resize(40);
    for (int i = 1; i < 40; ++i) {
        chain.nodes[i].parent = i - 1;
        chain.nodes[i].matrix = int16_t(i);
        chain.nodes[i].translation[0] = 1;
    }
    LoadedObject o(chain);
    NNS_MATRIX buf[64];
    NNS_MATRIXSTACK small;
    // Twenty stack entries are fewer than the chain's depth, so the walk must refuse before
    // writing anything.
    nnSetUpMatrixStack(&small, buf, 20);
    NNS_MATRIX pal[40];
    // Zeroing the palette lets M[15] show whether any entry was written, since a written affine
    // matrix has 1 there.
    std::memset(pal, 0, sizeof(pal));
    testing::internal::CaptureStderr();
    nnCalcMatrixPalette(pal, nullptr, o.obj, nullptr, &small, 0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("deeper than"), std::string::npos) << err;
    EXPECT_EQ(pal[39].M[15], 0.0f) << "nothing written";

    NNS_MATRIXSTACK big;
    // The same buffer as a 64-entry stack is deep enough for the full chain.
    nnSetUpMatrixStack(&big, buf, 64);
    nnCalcMatrixPalette(pal, nullptr, o.obj, nullptr, &big, 0);
    EXPECT_FLOAT_EQ(pal[39].M[12], 0.0f) << "each node's matrix times its inverse bind pose";
    EXPECT_EQ(pal[39].M[15], 1.0f);
}

namespace {

// The callback is a plain function pointer, so the test records the call count and the last record
// in globals.
int g_user_calls = 0;
NNS_NODEUSRMOT_CALLBACK_VAL g_val;
void onUser(NNS_NODEUSRMOT_CALLBACK_VAL* v)
{
    ++g_user_calls;
    g_val = *v;
}

}  // namespace

TEST(NnPalette, UserChannelsCallTheCallbackWithTheirRecord)
{
    LoadedObject o(fiveNodes());
    ModelSubmotion user = channel(0x80000, 0x2, 4);
    demodata::keyF1(user, 0, 1);
    demodata::keyF1(user, 10, 2);
    // Keys 1 at frame 0 and 2 at frame 10, in a 20-frame motion of type 0x40001, the repeat type
    // from the clamp test.
    LoadedMotion m(nodeMotion({user}, 20, 0x40001));
    Stack s;
    NNS_MATRIX pal[5];
    g_user_calls = 0;
    // Frame 25 repeats to 5; with no callback set, the user channel is skipped.
    nnCalcMatrixPaletteMotion(pal, nullptr, o.obj, m.mot, 25, nullptr, &s.mstk, 0);
    EXPECT_EQ(g_user_calls, 0) << "no callback set";
    nnSetNodeUserMotionCallback(onUser);
    EXPECT_EQ(nnGetNodeUserMotionCallback(), &onUser);
    nnCalcMatrixPaletteMotion(pal, nullptr, o.obj, m.mot, 25, nullptr, &s.mstk, 0);
    // Cleared before the assertions so that a failure cannot leave the callback set for later
    // tests.
    nnSetNodeUserMotionCallback(nullptr);
    ASSERT_EQ(g_user_calls, 1);
    EXPECT_EQ(g_val.iNode, 4);
    EXPECT_EQ(g_val.Frame, 5.0f) << "the frame after the motion's repeat rule";
    // Halfway between the keys: 1 + (2 - 1) * 5 / 10 = 1.5.
    EXPECT_FLOAT_EQ(g_val.FValue, 1.5f);
    EXPECT_EQ(g_val.pMotion, m.mot);
    EXPECT_EQ(g_val.iSubmot, 0);
    EXPECT_EQ(g_val.fSubmotType, 0x80000u);
    EXPECT_EQ(g_val.pObject, o.obj);
}

TEST(NnPalette, NodeNamesAreFoundInBothSortOrders)
{
    // Runs the lookups against a name file sorted by index and one sorted by name.
    for (bool byName : {false, true}) {
        Model m = fiveNodes();
        m.nodeNames = {"delta", "alpha", "echo", "charlie", "bravo"};
        m.nodeNamesByName = byName;
        std::vector<uint8_t> img = demodata::writeNodeNameFile(m);
        NNS_NODENAMELIST* names = nullptr;
        smpBinSetUpNodeNameList(&names, img.data(), Uint32(img.size()), "fixture.lna");
        ASSERT_NE(names, nullptr);
        ASSERT_EQ(names->SortType, byName ? 1 : 0);
        struct Case {
            const char* name;
            Sint32 index;
        };
        for (const Case& c : {Case{"alpha", 1}, Case{"charlie", 3}, Case{"echo", 2}, Case{"delta", 0},
                              Case{"bravo", 4}, Case{"bz", -1}, Case{"Alpha", -1}, Case{"a", -1}, Case{"f", -1}}) {
            EXPECT_EQ(nnGetNodeIndex(names, c.name), c.index) << c.name << (byName ? " by name" : " by index");
            if (c.index >= 0) {
                EXPECT_STREQ(nnGetNodeName(names, c.index), c.name);
            }
        }
        // Indexes outside 0..4 give null rather than a name.
        EXPECT_EQ(nnGetNodeName(names, 5), nullptr);
        EXPECT_EQ(nnGetNodeName(names, -1), nullptr);
        smpBinReleaseSetUp(img.data());
    }
}

TEST(NnPalette, PaletteMultipliesByAViewMatrix)
{
    LoadedObject o(fiveNodes());
    Stack s;
    NNS_MATRIX pal[5], view[5];
    nnCalcMatrixPalette(pal, nullptr, o.obj, nullptr, &s.mstk, 0);
    NNS_MATRIX v = T(0, 0, -50);
    nnCalcMatrixPaletteMultiplyMatrix(view, &v, pal, 5);
    for (int i = 0; i < 5; ++i) {
        // Each output is the view matrix times the palette entry, in that order.
        expectMatrixNear(view[i], mul({v, pal[i]}));
    }
    // With a null source array, each result is the view matrix itself, as checked for entry 1.
    nnCalcMultiplyMatrices(view, &v, nullptr, 2);
    expectMatrixNear(view[1], v);
}
