/*
 * Checks motion evaluation. nnCalcMotionFrame maps a frame into a start/end range by a play rule,
 * and the per-channel evaluators read the keys of one submotion built with the demodata fixture
 * helpers. Channel wraps a one-submotion LoadedMotion, so each case can hand
 * nnCalcMotionTranslate, Rotate, Scale, NodeHide or UserData a single NNS_SUBMOTION. The trigger
 * time and the user-motion callback are global; tests that change them set them back to 1.0 and
 * null. nnCalcMotionRotate returns 1 after writing Euler angles, 2 after writing the quaternion,
 * and 0 when it writes neither.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "nn/motion_fixture.h"
#include "nn/nnmath.h"
#include "nn/nnmotion.h"

using demodata::ModelSubmotion;

TEST(NnMotion, FrameRulesMapFramesIntoTheRange)
{
    struct Case {
        Uint32 rule;
        Float start, end, frame;
        Sint32 result;
        Float mapped;
    };
    // From the rows: 0x40000 wraps (23 → 3, -3 → 7, and -10 → 10, the end rather than the start);
    // 0x80000 reflects (13 → 7, 27 → 7, -3 → 3); 0x20000 clamps to [0, 10].
    const Case cases[] = {
        {0x40000, 0, 10, 23, 1, 3},    {0x40000, 0, 10, -3, 1, 7},  {0x40000, 0, 10, -10, 1, 10},
        {0x40000, 0, 10, 4, 1, 4},     {0x80000, 0, 10, 13, 1, 7},  {0x80000, 0, 10, 27, 1, 7},
        {0x80000, 0, 10, 5, 1, 5},     {0x80000, 0, 10, -3, 1, 3},  {0x20000, 0, 10, 12, 1, 10},
        {0x20000, 0, 10, -1, 1, 0},    {0x20000, 0, 10, 4, 1, 4},   {0x10000, 0, 10, 10, 0, 10},
        {0x10000, 0, 10, 9.5f, 1, 9.5f}, {0x10000, 0, 10, -1, 0, -1}, {0x40, 5, 5, 5.5f, 1, 5.5f},
        {0x40, 5, 5, 6, 0, 6},         {0x40 | 0x40000, 5, 5, 4, 0, 4}, {0, 0, 10, 4, 0, 4},
        // A range of no length maps every frame somewhere without undefined arithmetic.
        {0x40000, 3, 3, 7, 1, 7},
    };
    // 0x10000 leaves the frame as is and returns 0 outside [start, end), with 10 counted as
    // outside; 0x40 on a key at 5 returns 1 at 5.5 but not at 6 or before the key, even with
    // 0x40000 added; rule 0 returns 0 with the frame unchanged.
    for (const Case& c : cases) {
        // Starting at -999 shows that every row, including those returning 0, writes the mapped
        // frame.
        Float mapped = -999;
        EXPECT_EQ(nnCalcMotionFrame(&mapped, c.rule, c.start, c.end, c.frame), c.result)
            << "rule 0x" << std::hex << c.rule << std::dec << " frame " << c.frame;
        EXPECT_EQ(mapped, c.mapped) << "rule 0x" << std::hex << c.rule << std::dec << " frame " << c.frame;
    }
}

TEST(NnMotion, TriggerTimeWidensTheTriggerRule)
{
    // A trigger time of 2 widens the 0x40 window, so 6.5, which is 1.5 past the key at 5, returns
    // 1; at 1.0 it returns 0 again, the window the table above expects.
    nnSetNodeUserMotionTriggerTime(2.0f);
    Float f;
    EXPECT_EQ(nnCalcMotionFrame(&f, 0x40, 5, 5, 6.5f), 1);
    nnSetNodeUserMotionTriggerTime(1.0f);
    EXPECT_EQ(nnCalcMotionFrame(&f, 0x40, 5, 5, 6.5f), 0);
}

namespace {

// One channel, set up from a motion file.
struct Channel {
    // nodeMotion builds a motion holding only s; get() and operator-> both return m.sub(), the
    // submotion the evaluators read.
    explicit Channel(const ModelSubmotion& s) : m(nodeMotion({s})) {}
    const NNS_SUBMOTION* operator->() const { return m.sub(); }
    const NNS_SUBMOTION* get() const { return m.sub(); }
    LoadedMotion m;
};

Float translateX(const Channel& c, Float frame)
{
    // Prefilled with -1 so an unwritten x shows; every call through here must return 1.
    NNS_VECTOR t = {-1, -1, -1};
    EXPECT_EQ(nnCalcMotionTranslate(c.get(), frame, &t), 1);
    return t.x;
}

ModelSubmotion linearTrack()
{
    // Channel 0x100 with ip 0x2 writes x only (0x200 writes y and 0x400 writes z below); keys
    // (0,0) and (10,100) give a slope of 10 per frame.
    ModelSubmotion s = channel(0x100, 0x2, 0);
    demodata::keyF1(s, 0, 0);
    demodata::keyF1(s, 10, 100);
    return s;
}

Float quatDistance(const NNS_QUATERNION& a, const NNS_QUATERNION& b)
{
    // 1 - |dot| is 0 for the same rotation whatever the sign of either quaternion, since q and -q
    // turn alike.
    Float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    return 1.0f - std::fabs(d);
}

}  // namespace

TEST(NnMotion, LinearKeysExtendTheFirstSegmentAndHoldTheLast)
{
    Channel c(linearTrack());
    // Before the first key the first segment extends, so -5 gives -50; past the last key the value
    // holds at 100.
    const Float frames[][2] = {{2.5f, 25}, {-5, -50}, {20, 100}, {10, 100}, {0, 0}};
    for (const auto& f : frames) {
        EXPECT_FLOAT_EQ(translateX(c, f[0]), f[1]) << "frame " << f[0];
    }
}

TEST(NnMotion, BezierHandlesOnTheLineGiveLinearValues)
{
    ModelSubmotion s = channel(0x200, 0x10, 0);
    // Each handle sits a third of the way toward the neighbouring key along the line from (0,0) to
    // (10,100), so the Bezier curve is that line and must match the linear track to within the
    // solver's 2e-3.
    demodata::keyF1Bezier(s, 0, 0, -10 / 3.0f, -100 / 3.0f, 10 / 3.0f, 100 / 3.0f);
    demodata::keyF1Bezier(s, 10, 100, -10 / 3.0f, -100 / 3.0f, 10 / 3.0f, 100 / 3.0f);
    Channel bez(s);
    Channel lin(linearTrack());
    for (Float f : {0.0f, 1.0f, 2.5f, 5.0f, 7.25f, 9.9f}) {
        NNS_VECTOR t = {0, 0, 0};
        ASSERT_EQ(nnCalcMotionTranslate(bez.get(), f, &t), 1);
        EXPECT_NEAR(t.y, translateX(lin, f), 2e-3f) << "frame " << f;
        EXPECT_EQ(t.x, 0.0f);  // only the channel's own component
    }
}

TEST(NnMotion, SolveBezierFindsTheParameterOfACurvedFrameCurve)
{
    // Handles that bend the frame curve: F(t) must come back to the frame.
    const Float h0 = 6, h1 = -1;
    for (Float frame : {0.5f, 3.0f, 7.0f, 9.5f}) {
        // h0 offsets the first key's out handle from frame 0 and h1 the last key's in handle from
        // frame 10, giving control frames 0, 6, 9 and 10; the returned t must satisfy F(t) =
        // frame.
        Float t = nnSolveBezier(0, h0, 10, h1, frame);
        Float u = 1 - t;
        Float f = 3 * u * u * t * h0 + 3 * u * t * t * (10 + h1) + t * t * t * 10;
        EXPECT_NEAR(f, frame, 1e-3f) << "frame " << frame;
    }
}

TEST(NnMotion, SISplineFollowsItsSlopes)
{
    struct Case {
        Float out0, in1, frame, value;
    };
    // Zero slopes give the ease 100 * (3s^2 - 2s^3), so s = 0.25 gives 15.625 and s = 0.5 gives
    // 50. Slopes of 10, the line's own, give the linear values 25 and 70, and frame 12 holds at
    // 100. The 0x400 channel writes z.
    const Case cases[] = {
        {0, 0, 2.5f, 15.625f}, {0, 0, 5, 50}, {10, 10, 2.5f, 25}, {10, 10, 7, 70}, {0, 0, 12, 100},
    };
    for (const Case& c : cases) {
        ModelSubmotion s = channel(0x400, 0x20, 0);
        demodata::keyF1SISpline(s, 0, 0, 0, c.out0);
        demodata::keyF1SISpline(s, 10, 100, c.in1, 0);
        Channel ch(s);
        NNS_VECTOR t = {0, 0, 0};
        ASSERT_EQ(nnCalcMotionTranslate(ch.get(), c.frame, &t), 1);
        EXPECT_NEAR(t.z, c.value, 1e-4f) << "slopes " << c.out0 << " frame " << c.frame;
    }
}

TEST(NnMotion, Angle16KeysInterpolateInIntegersTheShortWay)
{
    struct Case {
        Sint16 v0, v1;
        Float frame;
        Angle32 x;
    };
    // Keys interpolate as integers the short way round the 16-bit circle: 32000 to -32000 is +1536
    // through the wrap, so frame 5 gives 32000 + 768 = 32768, reported as -32768. Before the first
    // key, -100 to 100 runs at 20 per frame, so frame -10 gives -300.
    const Case cases[] = {
        {0, 1000, 2.5f, 250},
        {0, 1000, 1, 100},
        {32000, -32000, 5, -32768},  // across the wrap, not through zero
        {32000, -32000, 10, -32000},
        {-100, 100, -10, -300},      // before the first key, extended
    };
    for (const Case& c : cases) {
        ModelSubmotion s = channel(0x800 | 0x10, 0x2, 0);
        demodata::keyA16(s, 0, c.v0);
        demodata::keyA16(s, 10, c.v1);
        Channel ch(s);
        // Prefilled with 7: only x belongs to this channel, so y must stay 7; the values are not
        // rescaled, so 250 stays 250 in the Angle32 result.
        NNS_ROTATE_A32 rv = {7, 7, 7};
        NNS_QUATERNION rq;
        ASSERT_EQ(nnCalcMotionRotate(ch.get(), c.frame, &rv, &rq, 0), 1);
        EXPECT_EQ(rv.x, c.x) << c.v0 << " to " << c.v1 << " at " << c.frame;
        EXPECT_EQ(rv.y, 7);
    }
}

TEST(NnMotion, SquadEqualsSlerpOnTheEndSegmentsOnly)
{
    ModelSubmotion sq = channel(0x4000, 0x800, 0);
    ModelSubmotion sl = channel(0x4000, 0x400, 0);
    // Keys at frames 0, 10, 20 and 30 built from Euler turns; the same quaternions go into the
    // squad (0x800) and slerp (0x400) tracks.
    const Angle32 turns[4][3] = {{0, 0, 0}, {0x2000, 0, 0}, {0x2000, 0x3000, 0}, {0x1000, 0x3000, 0x2800}};
    for (int k = 0; k < 4; ++k) {
        NNS_QUATERNION q;
        nnMakeRotateXYZQuaternion(&q, turns[k][0], turns[k][1], turns[k][2]);
        demodata::keyQuaternion(sq, Float(10 * k), q.x, q.y, q.z, q.w);
        demodata::keyQuaternion(sl, Float(10 * k), q.x, q.y, q.z, q.w);
    }
    Channel squad(sq), slerp(sl);
    // Both interpolators must return 2, a quaternion result.
    auto eval = [](const Channel& c, Float f) {
        NNS_ROTATE_A32 rv;
        NNS_QUATERNION rq = {0, 0, 0, 0};
        EXPECT_EQ(nnCalcMotionRotate(c.get(), f, &rv, &rq, 0), 2);
        return rq;
    };
    // Frames in the first and last segments, where squad must match slerp to 1e-6.
    for (Float f : {3.0f, 7.0f, 23.0f, 27.0f}) {
        EXPECT_LT(quatDistance(eval(squad, f), eval(slerp, f)), 1e-6f) << "frame " << f;
    }
    // Between keys 1 and 2 the spline path bends away from slerp, and
    // still meets both keys.
    EXPECT_GT(quatDistance(eval(squad, 13), eval(slerp, 13)), 1e-6f);
    EXPECT_LT(quatDistance(eval(squad, 10), eval(slerp, 10)), 1e-6f);
    // 19.999 is just short of the key at 20, hence the looser 1e-5.
    EXPECT_LT(quatDistance(eval(squad, 19.999f), eval(slerp, 19.999f)), 1e-5f);
}

namespace {

NNS_NODEUSRMOT_CALLBACK_VAL g_lastUser;
int g_userCalls = 0;
// Copies the callback's value and counts the calls.
void recordUser(NNS_NODEUSRMOT_CALLBACK_VAL* v)
{
    g_lastUser = *v;
    ++g_userCalls;
}

}  // namespace

TEST(NnMotion, TriggerKeysFireForTheTriggerTime)
{
    // A trigger channel whose own key range runs from 5 to 20, with one integer key of 7 at frame
    // 5.
    ModelSubmotion s = channel(0x40000, 0x40, 0, 0, 20);
    s.ownKeyRange = true;
    s.startKeyFrame = 5;
    s.endKeyFrame = 20;
    demodata::keyU32(s, 5, 7);
    Channel ch(s);
    NNS_NODEUSRMOT_CALLBACK_VAL v = {};
    EXPECT_EQ(nnCalcMotionUserData(&v, ch.get(), 5), NNE_FALSE) << "no callback: not evaluated";
    nnSetNodeUserMotionCallback(recordUser);
    struct Case {
        Float frame;
        NNE_BOOL result;
        Uint32 value;
    };
    // With the trigger time left at 1, frames 5 and 6 fire and give 7, while 6.5 is past the
    // window: the call returns NNE_FALSE and IValue, prefilled with 99, is set to 0.
    for (const Case& c : {Case{5, NNE_TRUE, 7}, Case{6, NNE_TRUE, 7}, Case{6.5f, NNE_FALSE, 0}}) {
        v.IValue = 99;
        EXPECT_EQ(nnCalcMotionUserData(&v, ch.get(), c.frame), c.result) << "frame " << c.frame;
        EXPECT_EQ(v.IValue, c.value) << "frame " << c.frame;
    }
    // Clears the global callback so later tests start without one.
    nnSetNodeUserMotionCallback(nullptr);
}

TEST(NnMotion, EvaluatorsReportWhatTheyWrote)
{
    auto a32 = [] {
        ModelSubmotion s = channel(0x1000, 0x2, 0);
        demodata::keyA32(s, 0, 0);
        demodata::keyA32(s, 10, 0x4000);
        return s;
    };
    auto euler3 = [](Uint32 ip) {
        ModelSubmotion s = channel(0x3800, ip, 0);
        demodata::keyA32x3(s, 0, 0, 0, 0);
        demodata::keyA32x3(s, 10, 0x4000, 0, 0);
        return s;
    };
    auto quat = [](Uint32 ip) {
        ModelSubmotion s = channel(0x4000, ip, 0);
        demodata::keyQuaternion(s, 0, 0, 0, 0, 1);
        return s;
    };
    // Angles in keys of the wrong record: a 0x3800 channel over 8-byte keys.
    ModelSubmotion shortKeys = channel(0x3800, 0x2, 0);
    demodata::keyA32(shortKeys, 0, 0x1000);
    ModelSubmotion shortA16 = channel(0x3800 | 0x10, 0x2, 0);
    demodata::keyA16(shortA16, 0, 0x100);
    ModelSubmotion a16Bezier = channel(0x800 | 0x10, 0x10, 0);
    demodata::keyA16(a16Bezier, 0, 0x100);
    struct Case {
        const char* what;
        ModelSubmotion s;
        Sint32 result;
    };
    // On angle keys, linear and constant write angles (1) while slerp and squad write a quaternion
    // (2). Bezier on angles and linear on a quaternion track write nothing (0), as do keys shorter
    // than their channel's record and an Angle16 Bezier.
    const Case cases[] = {
        {"single angle, linear", a32(), 1},
        {"three angles, linear", euler3(0x2), 1},
        {"three angles, constant", euler3(0x4), 1},
        {"three angles, slerp", euler3(0x400), 2},
        {"three angles, squad", euler3(0x800), 2},
        {"three angles, Bezier", euler3(0x10), 0},
        {"quaternion, lerp", quat(0x200), 2},
        {"quaternion, linear", quat(0x2), 0},
        {"keys shorter than the record", shortKeys, 0},
        {"Angle16 keys shorter than the record", shortA16, 0},
        {"Angle16 single angle, Bezier", a16Bezier, 0},
    };
    for (const Case& c : cases) {
        Channel ch(c.s);
        NNS_ROTATE_A32 rv = {1, 2, 3};
        NNS_QUATERNION rq = {9, 9, 9, 9};
        EXPECT_EQ(nnCalcMotionRotate(ch.get(), 5, &rv, &rq, 0), c.result) << c.what;
        // A 0 result must leave both outputs as they were prefilled.
        if (c.result == 0) {
            EXPECT_EQ(rv.x, 1) << c.what;
            EXPECT_EQ(rq.x, 9) << c.what;
        }
    }
    // Linear Euler triples: halfway is half the angle.
    Channel half(euler3(0x2));
    NNS_ROTATE_A32 rv = {0, 0, 0};
    NNS_QUATERNION rq;
    // At frame 5, halfway, the integer angle is exactly 0x2000.
    nnCalcMotionRotate(half.get(), 5, &rv, &rq, 0);
    EXPECT_EQ(rv.x, 0x2000);
}

TEST(NnMotion, TranslationAndScaleChannelsNeedAListedAxisSet)
{
    ModelSubmotion two = channel(0x300, 0x2, 0);  // x and y: not a listed set
    demodata::keyF1(two, 0, 5);
    ModelSubmotion xyz = channel(0x700, 0x2, 0);
    demodata::keyF3(xyz, 0, 1, 2, 3);
    demodata::keyF3(xyz, 10, 3, 4, 5);
    ModelSubmotion xyzBezier = channel(0x700, 0x10, 0);
    demodata::keyF3(xyzBezier, 0, 1, 2, 3);
    ModelSubmotion scaleZ = channel(0x20000, 0x4, 0);
    demodata::keyF1(scaleZ, 0, 2);
    demodata::keyF1(scaleZ, 10, 4);

    NNS_VECTOR v = {0, 0, 0};
    // Channel(two) is a temporary that lives to the end of the full expression, so its get()
    // pointer stays valid for the call.
    EXPECT_EQ(nnCalcMotionTranslate(Channel(two).get(), 0, &v), 0);
    EXPECT_EQ(nnCalcMotionTranslate(Channel(xyzBezier).get(), 0, &v), 0);
    EXPECT_EQ(v.x, 0.0f);
    // Halfway between (1,2,3) and (3,4,5) is (2,3,4).
    EXPECT_EQ(nnCalcMotionTranslate(Channel(xyz).get(), 5, &v), 1);
    EXPECT_FLOAT_EQ(v.x, 2);
    EXPECT_FLOAT_EQ(v.z, 4);
    NNS_VECTOR s = {1, 1, 1};
    // Constant ip at frame 9 still takes the key at 0, value 2, and only z is written.
    EXPECT_EQ(nnCalcMotionScale(Channel(scaleZ).get(), 9, &s), 1);
    EXPECT_EQ(s.z, 2.0f);  // constant: the key at or before the frame
    EXPECT_EQ(s.x, 1.0f);
}

TEST(NnMotion, HideChannelsReadConstantIntegerKeys)
{
    ModelSubmotion hide = channel(0x100000, 0x4, 0);
    demodata::keyS32(hide, 0, 0);
    demodata::keyS32(hide, 10, 1);
    Channel c(hide);
    // With constant integer keys, 9.9 still reads the key at 0 and 10.5 reads the key at 10.
    EXPECT_EQ(nnCalcMotionNodeHide(c.get(), 9.9f), 0);
    EXPECT_EQ(nnCalcMotionNodeHide(c.get(), 10.5f), 1);
    ModelSubmotion linear = hide;
    linear.ipType = 0x2;
    // With ip 0x2 the same keys give 0 at 10.5, not the 1 of the constant track.
    EXPECT_EQ(nnCalcMotionNodeHide(Channel(linear).get(), 10.5f), 0);
}
