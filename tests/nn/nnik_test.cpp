/*
 * Tests the one- and two-bone IK solvers, the palette walks that run them over a node tree, and
 * the TRS pose helpers. Small helpers build unit and translation matrices and compare the
 * translation (elements 12–14) or the X axis (elements 0–2) within 1e-5. TwoBone calls the
 * two-bone solver directly on five matrices it owns. A six-node model then puts a two-bone chain
 * through the motion palette, the TRS-list palette and the TRS-list solver, which must agree. The
 * NnTRS tests build poses from rest and from a motion, then check linking by ratio, each blend
 * mode and the link-motion palette against the separate calls.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "nn/motion_fixture.h"
#include "nn/nnmath.h"

using demodata::Model;
using demodata::ModelSubmotion;

namespace {

NNS_MATRIX unit()
{
    NNS_MATRIX m;
    nnMakeUnitMatrix(&m);
    return m;
}

NNS_MATRIX at(Float x, Float y, Float z)
{
    NNS_MATRIX m;
    nnMakeTranslateMatrix(&m, x, y, z);
    return m;
}

void expectAt(const NNS_MATRIX& m, Float x, Float y, Float z, const char* what)
{
    EXPECT_NEAR(m.M[12], x, 1e-5f) << what;
    EXPECT_NEAR(m.M[13], y, 1e-5f) << what;
    EXPECT_NEAR(m.M[14], z, 1e-5f) << what;
}

void expectXAxis(const NNS_MATRIX& m, Float x, Float y, Float z, const char* what)
{
    EXPECT_NEAR(m.M[0], x, 1e-5f) << what;
    EXPECT_NEAR(m.M[1], y, 1e-5f) << what;
    EXPECT_NEAR(m.M[2], z, 1e-5f) << what;
}

// True only when none of the sixteen elements is NaN or infinite.
bool finite(const NNS_MATRIX& m)
{
    for (Float f : m.M) {
        if (!std::isfinite(f)) {
            return false;
        }
    }
    return true;
}

// All five matrices start as unit matrices. solve overwrites the effector with a translation to
// the target, and the solver then rewrites jnt1, jnt2 and eff in place; bone lengths default to 1.
struct TwoBone {
    NNS_MATRIX jnt1 = unit(), jnt2 = unit(), eff = unit(), mot1 = unit(), mot2 = unit();
    void solve(Float x, Float y, Float z, bool zpref, Float l1 = 1, Float l2 = 1)
    {
        eff = at(x, y, z);
        nnCalc2BoneSIIK(&jnt1, &mot1, &jnt2, &mot2, &eff, l1, l2, zpref ? NNE_TRUE : NNE_FALSE);
    }
};

}  // namespace

TEST(NnIK, OneBoneAimsAtTheTargetAndStopsAtItsLength)
{
    NNS_MATRIX jnt = unit(), mot = unit(), eff = at(0, 5, 0);
    // The target is 5 away but the bone is 2 long: the joint's X axis turns toward +Y and the
    // effector stops at (0, 2, 0).
    nnCalc1BoneSIIK(&jnt, &mot, &eff, 2);
    expectXAxis(jnt, 0, 1, 0, "joint X turns to +Y");
    expectAt(eff, 0, 2, 0, "effector at the bone's tip");

    // A parent frame: the target is taken in it.
    NNS_MATRIX parent = at(1, 1, 1);
    // 0x4000 is the quarter-turn angle used elsewhere in this file. A turn about Z leaves the
    // parent's Z axis pointing along world +Z.
    nnRotateZMatrix(&parent, &parent, 0x4000);
    jnt = parent;
    mot = unit();
    // (1, 1, 4) is 3 units straight along the joint's Z axis from (1, 1, 1), so there is no
    // direction to aim in and the X axis must keep the parent's.
    eff = at(1, 1, 4);  // straight up the parent's Z axis... off it by nothing: aim skipped
    nnCalc1BoneSIIK(&jnt, &mot, &eff, 1);
    EXPECT_TRUE(finite(jnt) && finite(eff));
    expectXAxis(jnt, parent.M[0], parent.M[1], parent.M[2], "no aim on the Z axis");
}

TEST(NnIK, TwoBonesReachStraightenAndBend)
{
    const Float r2 = std::sqrt(2.0f);
    const Float h = std::sqrt(0.5f);
    struct Case {
        const char* what;
        Float target;
        bool zpref;
        Float j2x, j2y, effx, effy;
    };
    // With bones of 1 and 1, a target at √2 makes a right angle at the second joint, so the first
    // bone lies at 45° and joint 2 is at (h, ±h) with h = √0.5. zpref chooses +Y. A target of 3
    // exceeds the reach of 2, so the chain straightens.
    const Case cases[] = {
        {"exact reach lies straight", 2, true, 1, 0, 2, 0},
        {"out of reach straightens, effector at the chain's tip", 3, false, 1, 0, 2, 0},
        {"bend to +Y with zpref", r2, true, h, h, r2, 0},
        {"bend to -Y without zpref", r2, false, h, -h, r2, 0},
    };
    for (const Case& c : cases) {
        TwoBone b;
        b.solve(c.target, 0, 0, c.zpref);
        expectAt(b.jnt1, 0, 0, 0, c.what);
        expectAt(b.jnt2, c.j2x, c.j2y, 0, c.what);
        expectAt(b.eff, c.effx, c.effy, 0, c.what);
        // The second bone points from the second joint to the effector.
        Float dx = c.effx - c.j2x, dy = c.effy - c.j2y;
        expectXAxis(b.jnt2, dx, dy, 0, c.what);
    }
}

TEST(NnIK, StretchedJointsKeepTheirStretch)
{
    NNS_MATRIX jnt = unit(), mot, eff = at(0, 5, 0);
    // X scale 2 in the joint's motion matrix doubles the bone's reach, and the stretch stays in
    // both resulting X axes.
    nnMakeScaleMatrix(&mot, 2, 1, 1);
    nnCalc1BoneSIIK(&jnt, &mot, &eff, 1);
    expectAt(eff, 0, 2, 0, "a stretch of 2 doubles the reach");
    expectXAxis(jnt, 0, 2, 0, "the joint keeps the stretch");
    expectXAxis(eff, 0, 2, 0, "and so does the effector");

    TwoBone b;
    nnMakeScaleMatrix(&b.mot1, 2, 1, 1);
    // The reach is 2 + 2 = 4, short of 5, so the chain lies straight with the second bone also
    // doubled.
    b.solve(5, 0, 0, true);
    expectAt(b.jnt2, 2, 0, 0, "first bone of length 2");
    expectAt(b.eff, 4, 0, 0, "second bone scaled by both joints");
}

TEST(NnIK, DegenerateTargetsGiveFiniteMatrices)
{
    // Targets at the root, on the Z axis out of reach, and on the Z axis behind within reach.
    const Float targets[][3] = {{0, 0, 0}, {0, 0, 3}, {0, 0, -0.5f}};
    for (const auto& t : targets) {
        for (bool z : {false, true}) {
            TwoBone b;
            b.solve(t[0], t[1], t[2], z);
            EXPECT_TRUE(finite(b.jnt1) && finite(b.jnt2) && finite(b.eff)) << t[2];
        }
        NNS_MATRIX jnt = unit(), mot = unit(), eff = at(t[0], t[1], t[2]);
        nnCalc1BoneSIIK(&jnt, &mot, &eff, 1);
        EXPECT_TRUE(finite(jnt) && finite(eff)) << t[2];
    }
    Float s, c;
    // With a zero side the cosine is 1 and the sine is 0; sides 1, 1 and 3 form no triangle,
    // giving cosine -1.
    nnCalcCosineTheorem(&s, &c, 0, 1, 1);
    EXPECT_EQ(c, 1.0f);
    EXPECT_EQ(s, 0.0f);
    nnCalcCosineTheorem(&s, &c, 1, 1, 3);  // no such triangle: folded flat
    EXPECT_EQ(c, -1.0f);
    EXPECT_EQ(s, 0.0f);
}

namespace {

// root - joint1 (two-bone, 0x8000) - joint2 (bend to +Y) - effector - tip;
// joint2 has a sibling "hand" that follows joint1; every bind matrix identity.
Model ikModel(Float tx, Float ty)
{
    Model m = demodata::boxModel("box.dds", 1.0f);
    m.nodes.resize(6);
    for (int i = 0; i < 6; ++i) {
        m.nodes[i].matrix = int16_t(i);
        m.nodes[i].ownInvInit = true;
        nnMakeUnitMatrix(reinterpret_cast<NNS_MATRIX*>(m.nodes[i].invInit));
    }
    m.nodes[1].parent = 0;
    m.nodes[1].type = 0x8000;
    m.nodes[1].box[0] = 1;
    m.nodes[1].rotation[2] = 0x1234;  // ignored: IK joints start from zero angles
    m.nodes[2].parent = 1;
    m.nodes[2].type = 0x20000;
    m.nodes[2].box[0] = 1;
    m.nodes[3].parent = 2;
    m.nodes[3].translation[0] = tx;
    m.nodes[3].translation[1] = ty;
    m.nodes[4].parent = 3;
    m.nodes[4].translation[2] = 1;
    m.nodes[5].parent = 1;
    m.nodes[5].translation[1] = 3;
    return m;
}

}  // namespace

TEST(NnIK, PaletteWalkSolvesChainsAndWalksOnUnderThem)
{
    const Float r2 = std::sqrt(2.0f), h = std::sqrt(0.5f);
    LoadedObject o(ikModel(r2, 0));
    // A single channel keyed to 0 at frame 0, so the solver works from the rest pose.
    ModelSubmotion still = channel(0x100, 0x4, 0);  // a motion that moves nothing
    demodata::keyF1(still, 0, 0);
    LoadedMotion m(nodeMotion({still}));
    Stack s;
    NNS_MATRIX pal[6];
    nnCalcMatrixPaletteMotion(pal, nullptr, o.obj, m.mot, 0, nullptr, &s.mstk, 0);
    // The target (√2, 0) is the 45° case of the two-bone test, putting joint 2 at (h, h).
    expectAt(pal[2], h, h, 0, "second joint bends to +Y");
    expectAt(pal[3], r2, 0, 0, "effector at the target");
    expectAt(pal[4], r2, 0, 1, "the effector's child under it");
    // The sibling of the second joint hangs from the first joint, turned by +45 degrees.
    expectAt(pal[5], -3 * h, 3 * h, 0, "sibling under the first joint");
    // The walk must leave the matrix stack where it found it.
    EXPECT_EQ(s.mstk.StackIdx, 0u);

    // The same pose from a TRS list.
    NNS_TRS pose[6];
    nnCalcTRSList(pose, o.obj);
    NNS_MATRIX trs[6];
    // The rest TRS list must reproduce the motion palette entry by entry.
    nnCalcMatrixPaletteTRSList(trs, nullptr, o.obj, pose, nullptr, &s.mstk, 0);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        expectMatrixNear(trs[i], pal[i]);
    }
    NNS_MATRIX j1 = unit(), j2, eff;
    // Solving the chain at node 1 directly from the TRS list must match the palette's joint 2 and
    // effector.
    nnCalcMatrixTRSList2BoneSIIK(&j1, &j2, &eff, o.obj, pose, nullptr, 1);
    expectMatrixNear(j2, pal[2]);
    expectMatrixNear(eff, pal[3]);
}

// A joint's own motion that zeroes its stretch (element 0 of its motion
// matrix) leaves nothing to divide by: the palette stays finite.
TEST(NnIK, JointMotionsWithoutStretchGiveFinitePalettes)
{
    struct Case {
        const char* what;
        uint32_t chainType;  // on node 1: 0x8000 two bones, 0x4000 one bone
        int joint;
        bool scale;
        Angle32 y, z;
    } cases[] = {
        {"two bones, quarter turn about Y on joint 1", 0x8000, 1, false, 0x4000, 0},
        {"two bones, quarter turn about Z on joint 1", 0x8000, 1, false, 0, 0x4000},
        {"two bones, quarter turn about Y on joint 2", 0x8000, 2, false, 0x4000, 0},
        {"two bones, zero X scale on joint 1", 0x8000, 1, true, 0, 0},
        {"two bones, zero X scale on joint 2", 0x8000, 2, true, 0, 0},
        {"one bone, quarter turn about Z", 0x4000, 1, false, 0, 0x4000},
        {"one bone, quarter turn about Y", 0x4000, 1, false, 0x4000, 0},
        {"one bone, zero X scale", 0x4000, 1, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A target off both axes, so the solvers have a real aim and bend to compute.
        Model model = ikModel(1.2f, 0.3f);
        model.nodes[1].type = c.chainType;
        if (c.chainType == 0x4000) {
            // For one-bone cases node 2 becomes a plain node, so the chain is a single joint.
            model.nodes[2].type = 0;
        }
        LoadedObject o(model);
        ModelSubmotion m;
        if (c.scale) {
            // A scale channel keyed to 0 zeroes the joint's X stretch; the other cases turn the
            // joint a quarter about Y or Z.
            m = channel(0x8000, 0x2, c.joint);
            demodata::keyF1(m, 0, 0);
        } else {
            m = channel(0x3800, 0x2, c.joint);
            demodata::keyA32x3(m, 0, 0, c.y, c.z);
        }
        LoadedMotion mot(nodeMotion({m}));
        Stack s;
        NNS_MATRIX pal[6];
        nnCalcMatrixPaletteMotion(pal, nullptr, o.obj, mot.mot, 0, nullptr, &s.mstk, 0);
        for (int i = 0; i < 6; ++i) {
            EXPECT_TRUE(finite(pal[i])) << "palette entry " << i;
        }
    }
    // Unchanged where the stretch is there: X scale 2 still doubles the reach.
    NNS_MATRIX jnt = unit(), mot = unit(), eff = at(0, 5, 0);
    mot.M[0] = 2;
    nnCalc1BoneSIIK(&jnt, &mot, &eff, 1);
    expectAt(eff, 0, 2, 0, "the bone's tip at twice its length");
}

namespace {

// Two nodes at rest: node 1 at (1, 2, 3), turned about Z, scaled 2.
Model poseModel()
{
    // Node 0 stays at its defaults; node 1 holds the non-trivial rest pose that the motions are
    // compared against.
    Model m = demodata::boxModel("box.dds", 1.0f);
    m.nodes.resize(2);
    m.nodes[1].parent = 0;
    m.nodes[1].matrix = 1;
    m.nodes[1].translation[0] = 1;
    m.nodes[1].translation[1] = 2;
    m.nodes[1].translation[2] = 3;
    m.nodes[1].rotation[2] = 0x1000;
    for (float& s : m.nodes[1].scaling) {
        s = 2;
    }
    return m;
}

NNS_QUATERNION quat(Angle32 x, Angle32 y, Angle32 z)
{
    NNS_QUATERNION q;
    nnMakeRotateXYZQuaternion(&q, x, y, z);
    return q;
}

void expectQuatParallel(const NNS_QUATERNION& a, const NNS_QUATERNION& b, const char* what)
{
    // q and -q are the same rotation, so the test requires |q·p| ≈ 1 instead of equal components.
    Float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    EXPECT_NEAR(std::fabs(d), 1.0f, 1e-5f) << what;
}

// A motion on node 1: translation (5, 2, 3) (y and z at rest), rotation
// about Y, scaling x 4.
demodata::ModelMotion poseMotion(uint32_t type = 0x20001)
{
    // Channels at frame 0: translation x = 5 (rest 1), rotation about Y by 0x2000, scaling x = 4
    // (rest 2).
    ModelSubmotion t = channel(0x100, 0x2, 1);
    demodata::keyF1(t, 0, 5);
    ModelSubmotion r = channel(0x3800, 0x2, 1);
    demodata::keyA32x3(r, 0, 0, 0x2000, 0);
    ModelSubmotion s = channel(0x8000, 0x2, 1);
    demodata::keyF1(s, 0, 4);
    return nodeMotion({t, r, s}, 30, type);
}

}  // namespace

TEST(NnTRS, PosesLinkByRatio)
{
    LoadedObject o(poseModel());
    NNS_TRS p0[2], p1[2], out[2];
    nnCalcTRSList(p0, o.obj);
    LoadedMotion m(poseMotion());
    nnCalcTRSListMotion(p1, o.obj, m.mot, 0);
    EXPECT_EQ(p1[1].Translation.x, 5.0f);
    EXPECT_EQ(p1[1].Scaling.x, 4.0f);

    // Ratio 0 must give p0 exactly, down to the quaternion's bytes.
    nnLinkMotion(out, p0, p1, 2, 0);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(out[i].Translation.x, p0[i].Translation.x);
        EXPECT_EQ(out[i].Scaling.x, p0[i].Scaling.x);
        EXPECT_EQ(std::memcmp(&out[i].Rotation, &p0[i].Rotation, sizeof(NNS_QUATERNION)), 0);
    }
    nnLinkMotion(out, p0, p1, 2, 1);
    EXPECT_FLOAT_EQ(out[1].Translation.x, 5);
    EXPECT_FLOAT_EQ(out[1].Scaling.x, 4);
    expectQuatParallel(out[1].Rotation, p1[1].Rotation, "ratio 1");
    nnLinkMotion(out, p0, p1, 2, 0.5f);
    // Halfway between rest x = 1 and motion x = 5 gives 3.
    EXPECT_FLOAT_EQ(out[1].Translation.x, 3);
}

TEST(NnTRS, BlendModesLayerAMotionOverAPose)
{
    LoadedObject o(poseModel());
    LoadedMotion m(poseMotion());
    NNS_TRS src[2], dst[2];
    nnCalcTRSList(src, o.obj);
    src[1].Translation.x = 10;  // a pose already moved away from rest
    src[1].Rotation = quat(0x800, 0, 0);
    src[1].Scaling.x = 3;

    nnBlendMotion(dst, src, o.obj, m.mot, 0, NNE_MOTIONBLEND_REPLACE_ALL);
    EXPECT_EQ(dst[1].Translation.x, 5.0f);
    expectQuatParallel(dst[1].Rotation, quat(0, 0x2000, 0), "replace");
    EXPECT_EQ(dst[1].Scaling.x, 4.0f);
    EXPECT_EQ(dst[0].Translation.x, src[0].Translation.x) << "a node no channel acts on keeps src";

    nnBlendMotion(dst, src, o.obj, m.mot, 0, NNE_MOTIONBLEND_ADD_TRANSLATION);
    // ADD_TRANSLATION adds the motion's offset from rest to src: 10 + (5 - 1) = 14. Y is at rest
    // in the motion and adds 0, so it stays 2.
    EXPECT_FLOAT_EQ(dst[1].Translation.x, 14);  // 10 + (5 - 1)
    EXPECT_FLOAT_EQ(dst[1].Translation.y, 2) << "kept at rest by the motion: src's unchanged";
    expectQuatParallel(dst[1].Rotation, quat(0, 0x2000, 0), "the motion's rotation");

    nnBlendMotion(dst, src, o.obj, m.mot, 0, NNE_MOTIONBLEND_ADD_ALL);
    EXPECT_FLOAT_EQ(dst[1].Translation.x, 14);
    // ADD_ALL scales src by the motion's scale over rest: 3 × 4 / 2 = 6; y has motion equal to
    // rest, so it keeps src's 2.
    EXPECT_FLOAT_EQ(dst[1].Scaling.x, 6);  // 3 x 4 / 2
    EXPECT_FLOAT_EQ(dst[1].Scaling.y, 2);

    // A rotation channel equal to the rest rotation adds nothing.
    ModelSubmotion rest = channel(0x3800, 0x2, 1);
    // (0, 0, 0x1000) equals node 1's rest rotation, so adding it must leave src's rotation; this
    // motion has no translation channel, so x stays 10.
    demodata::keyA32x3(rest, 0, 0, 0, 0x1000);
    LoadedMotion same(nodeMotion({rest}));
    nnBlendMotion(dst, src, o.obj, same.mot, 0, NNE_MOTIONBLEND_ADD_ALL);
    expectQuatParallel(dst[1].Rotation, src[1].Rotation, "add-all of the rest rotation");
    EXPECT_EQ(dst[1].Translation.x, 10.0f);

    // Outside an in-range-only motion every node is a copy of src.
    LoadedMotion inRange(poseMotion(0x10001));
    // dst is zeroed first so that any copy from src shows in the checks.
    std::memset(dst, 0, sizeof(dst));
    // Frame 40 is outside the in-range-only motion (type 0x10001), so every node is expected to
    // equal src.
    nnBlendMotion(dst, src, o.obj, inRange.mot, 40, NNE_MOTIONBLEND_REPLACE_ALL);
    EXPECT_EQ(dst[1].Translation.x, 10.0f);
    EXPECT_EQ(dst[0].Scaling.x, src[0].Scaling.x);

    NNS_TRS one;
    nnBlendMotionNode(&one, &src[1], o.obj, 1, m.mot, 0, NNE_MOTIONBLEND_ADD_TRANSLATION);
    EXPECT_FLOAT_EQ(one.Translation.x, 14);
}

TEST(NnTRS, LinkMotionPaletteCrossFadesTwoMotions)
{
    LoadedObject o(poseModel());
    LoadedMotion m0(poseMotion());
    ModelSubmotion t = channel(0x700, 0x2, 1);
    // The second motion moves only translation, to x = -3, so halfway gives (5 + -3) / 2 = 1.
    demodata::keyF3(t, 0, -3, 0, 0);
    LoadedMotion m1(nodeMotion({t}));
    demodata::ModelMotion notNode = poseMotion(0x20010);
    LoadedMotion m2(notNode);
    Stack s;
    NNS_MATRIX pal[2], ref[2];

    // Ratio 0 must give the first motion's own palette.
    nnCalcMatrixPaletteLinkMotion(pal, nullptr, o.obj, m0.mot, 0, m1.mot, 0, 0, nullptr, &s.mstk, 0);
    nnCalcMatrixPaletteMotion(ref, nullptr, o.obj, m0.mot, 0, nullptr, &s.mstk, 0);
    expectMatrixNear(pal[1], ref[1], 1e-3f);  // quaternion against the sine-table Euler matrix

    // Halfway: the palette of the two poses linked halfway.
    nnCalcMatrixPaletteLinkMotion(pal, nullptr, o.obj, m0.mot, 0, m1.mot, 0, 0.5f, nullptr, &s.mstk, 0);
    NNS_TRS p0[2], p1[2], mid[2];
    nnCalcTRSListMotion(p0, o.obj, m0.mot, 0);
    nnCalcTRSListMotion(p1, o.obj, m1.mot, 0);
    nnLinkMotion(mid, p0, p1, 2, 0.5f);
    EXPECT_FLOAT_EQ(mid[1].Translation.x, 1);
    nnCalcMatrixPaletteTRSList(ref, nullptr, o.obj, mid, nullptr, &s.mstk, 0);
    expectMatrixNear(pal[1], ref[1], 1e-3f);  // quaternion against the sine-table Euler matrix
    // ref becomes the first motion's palette again for the next comparison.
    nnCalcMatrixPaletteMotion(ref, nullptr, o.obj, m0.mot, 0, nullptr, &s.mstk, 0);

    // The second motion is of type 0x20010; the test expects the 0.7 link to give the first
    // motion's palette unchanged.
    nnCalcMatrixPaletteLinkMotion(pal, nullptr, o.obj, m0.mot, 0, m2.mot, 0, 0.7f, nullptr, &s.mstk, 0);
    expectMatrixNear(pal[1], ref[1], 1e-3f);  // quaternion against the sine-table Euler matrix
}
