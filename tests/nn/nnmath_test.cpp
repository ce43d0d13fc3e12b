/*
 * Checks the nn math library against slow references: the 4x4 product mul, libm sine and cosine,
 * and round trips between matrices, quaternions and inverses. Matrices are column-major,
 * M[4*column+row], with the translation in M[12..14]. The matrix operators are checked to
 * post-multiply their source, so each result must equal mul(src, R). Every operator that takes a
 * destination and a source is also run with both pointing at one matrix, and that run must give
 * bit-identical results. Angles are 16-bit turns, 65536 units to the full circle, so 0x4000 is a
 * quarter turn.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "nn/nnmath.h"

namespace {

// Full 4x4 product, the reference the sparse and affine operators must meet.
NNS_MATRIX mul(const NNS_MATRIX& a, const NNS_MATRIX& b)
{
    NNS_MATRIX r;
    // r.M[4c+row] sums a's row times b's column c, accumulating in double and rounding once, so r
    // = a * b in the column-major layout.
    for (int c = 0; c < 4; ++c) {
        for (int row = 0; row < 4; ++row) {
            double v = 0;
            for (int k = 0; k < 4; ++k) {
                v += double(a.M[4 * k + row]) * b.M[4 * c + k];
            }
            r.M[4 * c + row] = Float(v);
        }
    }
    return r;
}

// A tolerance of 0 demands exact equality, which the in-place checks use; the default 2e-6 allows
// for float rounding.
void expectNear(const NNS_MATRIX& a, const NNS_MATRIX& b, float tol = 2e-6f)
{
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(a.M[i], b.M[i], tol) << "element " << i;
    }
}

// Unequal scales on all three axes plus a nonzero translation, so an operator that drops a row, a
// column or the translation shows up against mul.
NNS_MATRIX sample()
{
    NNS_MATRIX m;
    nnMakeRotateXYZMatrix(&m, 0x1234, -0x2345, 0x3456);
    nnScaleMatrix(&m, &m, 1.5f, 0.5f, 2.0f);
    m.M[12] = 3.0f;
    m.M[13] = -4.0f;
    m.M[14] = 5.0f;
    return m;
}

// v arrives by value, so transforming it with one pointer as both source and destination leaves
// the caller's vector alone.
NNS_VECTOR apply(const NNS_MATRIX& m, NNS_VECTOR v)
{
    nnTransformVector(&v, &m, &v);
    return v;
}

}  // namespace

TEST(NnMath, SineHitsExactValuesAndKeepsItsSymmetries)
{
    // Exact at the quarter turns, not just close: 0 gives +0.0 and 0x8000, half a turn, gives
    // -0.0, which signbit tells apart though EXPECT_EQ does not.
    EXPECT_EQ(nnSin(0), 0.0f);
    EXPECT_FALSE(std::signbit(nnSin(0)));
    EXPECT_EQ(nnSin(0x4000), 1.0f);
    EXPECT_EQ(nnSin(0x8000), 0.0f);
    EXPECT_TRUE(std::signbit(nnSin(0x8000)));
    EXPECT_EQ(nnSin(0xC000), -1.0f);
    EXPECT_EQ(nnCos(0), 1.0f);
    Float s, c;
    nnSinCos(0, &s, &c);
    EXPECT_EQ(s, 0.0f);
    EXPECT_EQ(c, 1.0f);

    // Odd symmetry must hold bit for bit over 1 to 0x1FFF, not only within a tolerance.
    for (Angle32 a = 1; a < 0x2000; ++a) {
        ASSERT_EQ(nnSin(-a), -nnSin(a)) << a;
    }
    // Over two full turns in steps of 7, adding one turn (0x10000) or 0x7FFF0000 must change
    // nothing, and nnSinCos must agree bit for bit with nnSin and nnCos.
    for (Angle32 a = -0x10000; a < 0x10000; a += 7) {
        ASSERT_EQ(nnSin(a + 0x10000), nnSin(a)) << a;
        ASSERT_EQ(nnSin(a + 0x7FFF0000), nnSin(a)) << "only the low 16 bits count";
        nnSinCos(a, &s, &c);
        ASSERT_EQ(s, nnSin(a));
        ASSERT_EQ(c, nnCos(a)) << a;
        // Short Taylor polynomials: about 4e-5 off at the octant edges.
        double rad = a * (2 * M_PI / 65536);
        // Units convert at 2π/65536 radians each, so 0x4000 is π/2.
        ASSERT_NEAR(s, std::sin(rad), 5e-5) << a;
        ASSERT_NEAR(c, std::cos(rad), 5e-5) << a;
    }
}

TEST(NnMath, RootsAreSignedAndUnguarded)
{
    // The argument's sign carries to the root, so -4 gives -2, and the inverse root of 0 comes out
    // infinite.
    EXPECT_EQ(nnSqrt(-4.0f), -2.0f);
    EXPECT_EQ(nnSqrt(9.0f), 3.0f);
    EXPECT_EQ(nnInvertSqrt(4.0f), 0.5f);
    EXPECT_TRUE(std::isinf(nnInvertSqrt(0.0f)));
}

TEST(NnMath, EulerOrdersActInTheNamedOrder)
{
    // X acts first and leaves (1,0,0) alone, then Z turns it onto Y.
    NNS_MATRIX m;
    nnMakeRotateXYZMatrix(&m, 0x4000, 0, 0x4000);
    NNS_VECTOR v = apply(m, {1, 0, 0});
    EXPECT_NEAR(v.x, 0, 1e-7);
    EXPECT_NEAR(v.y, 1, 1e-7);
    EXPECT_NEAR(v.z, 0, 1e-7);

    // Three unequal angles, one negative, so swapping any two factors of an order changes the
    // expected product.
    const Angle32 ax = 0x1111, ay = -0x2222, az = 0x3333;
    NNS_MATRIX rx, ry, rz;
    nnMakeRotateXMatrix(&rx, ax);
    nnMakeRotateYMatrix(&ry, ay);
    nnMakeRotateZMatrix(&rz, az);
    struct Case {
        const char* name;
        void (*make)(NNS_MATRIX*, Angle32, Angle32, Angle32);
        void (*rotate)(NNS_MATRIX*, const NNS_MATRIX*, Angle32, Angle32, Angle32);
        NNS_MATRIX expected;
    };
    // Each name lists the axes in the order they act; with column vectors the first to act is
    // rightmost, so XYZ is Rz * Ry * Rx.
    const Case cases[] = {
        {"XYZ", nnMakeRotateXYZMatrix, nnRotateXYZMatrix, mul(mul(rz, ry), rx)},
        {"XZY", nnMakeRotateXZYMatrix, nnRotateXZYMatrix, mul(mul(ry, rz), rx)},
        {"ZXY", nnMakeRotateZXYMatrix, nnRotateZXYMatrix, mul(mul(ry, rx), rz)},
    };
    const NNS_MATRIX src = sample();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The Make form builds the rotation alone; the other form multiplies it onto src from the
        // right.
        c.make(&m, ax, ay, az);
        expectNear(m, c.expected);
        NNS_MATRIX out;
        c.rotate(&out, &src, ax, ay, az);
        expectNear(out, mul(src, c.expected));
        NNS_MATRIX in = src;
        // With destination equal to source, every source element must be read before it is
        // overwritten, since the result must match out exactly.
        c.rotate(&in, &in, ax, ay, az);
        expectNear(in, out, 0);
    }
}

TEST(NnMath, OperatorsPostMultiplyAndAllowDstEqualToSrc)
{
    const NNS_MATRIX src = sample();
    NNS_QUATERNION q = {0.1f, -0.7f, 0.3f, 0.6f};
    NNS_MATRIX rx, ry, rz, ax, qm, s, t;
    nnMakeRotateXMatrix(&rx, 0x0ABC);
    nnMakeRotateYMatrix(&ry, -0x1ABC);
    nnMakeRotateZMatrix(&rz, 0x7ABC);
    nnMakeRotateAxisMatrix(&ax, 1, 2, -2, 0x2345);
    nnMakeQuaternionMatrix(&qm, &q);
    nnMakeScaleMatrix(&s, 2, -3, 0.5f);
    nnMakeTranslateMatrix(&t, 7, -8, 9);
    struct Case {
        const char* name;
        std::function<void(NNS_MATRIX*, const NNS_MATRIX*)> op;
        NNS_MATRIX right;
    };
    // Each case pairs an operator with the matrix R it should post-multiply by; the multiply case
    // uses ry itself as R.
    const std::vector<Case> cases = {
        {"X", [](NNS_MATRIX* d, const NNS_MATRIX* m) { nnRotateXMatrix(d, m, 0x0ABC); }, rx},
        {"Y", [](NNS_MATRIX* d, const NNS_MATRIX* m) { nnRotateYMatrix(d, m, -0x1ABC); }, ry},
        {"Z", [](NNS_MATRIX* d, const NNS_MATRIX* m) { nnRotateZMatrix(d, m, 0x7ABC); }, rz},
        {"axis", [](NNS_MATRIX* d, const NNS_MATRIX* m) { nnRotateAxisMatrix(d, m, 1, 2, -2, 0x2345); }, ax},
        {"quaternion", [&q](NNS_MATRIX* d, const NNS_MATRIX* m) { nnQuaternionMatrix(d, m, &q); }, qm},
        {"scale", [](NNS_MATRIX* d, const NNS_MATRIX* m) { nnScaleMatrix(d, m, 2, -3, 0.5f); }, s},
        {"translate", [](NNS_MATRIX* d, const NNS_MATRIX* m) { nnTranslateMatrix(d, m, 7, -8, 9); }, t},
        {"multiply", [&ry](NNS_MATRIX* d, const NNS_MATRIX* m) { nnMultiplyMatrix(d, m, &ry); }, ry},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NNS_MATRIX out;
        // Prefilled with 99, so any element the operator fails to write breaks the comparison.
        for (float& f : out.M) {
            f = 99.0f;
        }
        c.op(&out, &src);
        // The result must equal src * R, so the operator acts in src's local frame: translate 7,
        // -8, 9 moves along src's axes, not the world's.
        expectNear(out, mul(src, c.right), 1e-5f);
        NNS_MATRIX in = src;
        c.op(&in, &in);
        expectNear(in, out, 0);
    }

    // Zero angle: nothing at all in place, bottom row included.
    NNS_MATRIX odd = src;
    // A bottom row of 5 and 7 that no affine operator would produce; at angle 0 even these must
    // come through unchanged, so the zero-angle path must not rewrite the bottom row.
    odd.M[3] = 5.0f;
    odd.M[15] = 7.0f;
    NNS_MATRIX before = odd;
    nnRotateXMatrix(&odd, &odd, 0);
    expectNear(odd, before, 0);
}

TEST(NnMath, AxisRotationsAndTheirDegenerateAxis)
{
    NNS_MATRIX a, z;
    // The axis (0,0,2) has length 2, yet the result must be the plain Z rotation to 1e-7, so the
    // axis is normalized before use.
    nnMakeRotateAxisMatrix(&a, 0, 0, 2, 0x1800);
    nnMakeRotateZMatrix(&z, 0x1800);
    expectNear(a, z, 1e-7f);

    // A zero axis cannot be normalized; the result is exactly cos(a) on the diagonal, which is all
    // of the rotation formula that does not involve the axis.
    nnMakeRotateAxisMatrix(&a, 0, 0, 0, 0x1800);
    NNS_MATRIX diag;
    nnMakeScaleMatrix(&diag, nnCos(0x1800), nnCos(0x1800), nnCos(0x1800));
    expectNear(a, diag, 0);

    NNS_QUATERNION q;
    // From the same zero axis the quaternion keeps w = cos of half the angle (0x0C00 for 0x1800)
    // with a zero vector part, so it is not of unit length.
    nnMakeRotateAxisQuaternion(&q, 0, 0, 0, 0x1800);
    EXPECT_EQ(q.x, 0.0f);
    EXPECT_EQ(q.y, 0.0f);
    EXPECT_EQ(q.z, 0.0f);
    EXPECT_EQ(q.w, nnCos(0x0C00));
}

TEST(NnMath, InversesAndTheSingularCase)
{
    const NNS_MATRIX m = sample();
    NNS_MATRIX inv, unit;
    nnMakeUnitMatrix(&unit);
    // m * inv must be the unit to 1e-5; sample() has determinant 1.5 * 0.5 * 2 = 1.5 from its
    // scales.
    EXPECT_EQ(nnInvertMatrix(&inv, &m), NNE_TRUE);
    expectNear(mul(m, inv), unit, 1e-5f);

    NNS_MATRIX singular = m;
    // Zeroing M[4..6] removes the x, y and z of column 1; the call must report NNE_FALSE and zero
    // every element of inv.
    singular.M[4] = singular.M[5] = singular.M[6] = 0.0f;
    EXPECT_EQ(nnInvertMatrix(&inv, &singular), NNE_FALSE);
    for (float f : inv.M) {
        EXPECT_EQ(f, 0.0f);
    }

    NNS_MATRIX rot;
    nnMakeRotateXYZMatrix(&rot, 0x1000, 0x2000, 0x3000);
    nnTranslateMatrix(&rot, &rot, 1, 2, 3);
    // Rotation plus translation only; the orthogonal inverse is held to the looser 3e-4.
    nnInvertOrthoMatrix(&inv, &rot);
    expectNear(mul(rot, inv), unit, 3e-4f);

    NNS_MATRIX tr;
    nnTransposeMatrix(&tr, &m);
    EXPECT_EQ(tr.M[1], m.M[4]);
    EXPECT_EQ(tr.M[12], 0.0f);
    EXPECT_EQ(tr.M[15], 1.0f);
}

TEST(NnMath, ProjectionsMapNearToMinusOneAndFarToZero)
{
    NNS_MATRIX44 p;
    // A field of view of 0x4000 is 90 degrees, so cot(45°) = 1 lands in M[5], and M[0] is that
    // over the aspect of 2, giving 0.5.
    nnMakePerspectiveMatrix(&p, 0x4000, 2.0f, 1.0f, 100.0f);
    EXPECT_EQ(p.M[5], 1.0f);
    EXPECT_EQ(p.M[0], 0.5f);
    EXPECT_EQ(p.M[11], -1.0f);
    EXPECT_EQ(p.M[15], 0.0f);
    // Depth after the divide for a point (0,0,z,1); view space looks down -z, so points in front
    // have negative z.
    auto depth = [](const NNS_MATRIX44& m, Float z) {
        return (m.M[10] * z + m.M[14]) / (m.M[11] * z + m.M[15]);
    };
    // Near z = -1 maps to -1 and far z = -100 maps to 0, so depth runs over [-1, 0] rather than
    // [-1, 1].
    EXPECT_FLOAT_EQ(depth(p, -1.0f), -1.0f);
    EXPECT_NEAR(depth(p, -100.0f), 0.0f, 1e-6);

    NNS_MATRIX44 o;
    // The orthographic form gives the same depth range: near 1 goes to -1 and far 5 to 0; M[0] = 2
    // / (right - left) = 2 / 4.
    nnMakeOrthoMatrix(&o, -2, 2, -1, 1, 1, 5);
    EXPECT_FLOAT_EQ(depth(o, -1.0f), -1.0f);
    EXPECT_FLOAT_EQ(depth(o, -5.0f), 0.0f);
    EXPECT_EQ(o.M[0], 0.5f);

    // The sparse product and the 44 operators against the full product.
    const NNS_MATRIX v = sample();
    NNS_MATRIX full;
    // NNS_MATRIX44 holds 16 floats in the same layout, so copying them lets mul serve as the
    // reference.
    std::copy(p.M, p.M + 16, full.M);
    NNS_MATRIX44 pv;
    // Even though p has zeros in fixed places, the sparse product must still equal the full p * v.
    nnMultiplyProjectionMatrix(&pv, &p, &v);
    NNS_MATRIX ref = mul(full, v);
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(pv.M[i], ref.M[i], 1e-5f) << i;
    }
    NNS_MATRIX t, s;
    nnMakeTranslateMatrix(&t, 1, 2, 3);
    nnMakeScaleMatrix(&s, 2, 3, 4);
    NNS_MATRIX44 tp, sp;
    // These 44 operators pre-multiply: tp = T * pv and sp = S * pv, the reverse of the NNS_MATRIX
    // operators above.
    nnMultiplyTranslationMatrix44(&tp, 1, 2, 3, &pv);
    nnMultiplyScalingMatrix44(&sp, 2, 3, 4, &pv);
    NNS_MATRIX pvm;
    std::copy(pv.M, pv.M + 16, pvm.M);
    NNS_MATRIX tref = mul(t, pvm), sref = mul(s, pvm);
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(tp.M[i], tref.M[i], 1e-5f) << i;
        EXPECT_NEAR(sp.M[i], sref.M[i], 1e-5f) << i;
    }
}

TEST(NnMath, MatrixStackStopsAtItsDepthAndBottom)
{
    std::vector<NNS_MATRIX> buf(512);
    NNS_MATRIXSTACK st;
    // 512 slots with slot 0 starting as the unit matrix, so the deepest index is 511.
    nnSetUpMatrixStack(&st, buf.data(), 512);
    NNS_MATRIX m = sample();
    // A pop at the bottom does nothing: the index stays 0 and the current matrix is still the
    // unit.
    nnPopMatrix(&st);
    EXPECT_EQ(st.StackIdx, 0u);
    EXPECT_EQ(nnGetCurrentMatrix(&st)->M[0], 1.0f);
    // The first push copies m; each null push repeats the current matrix, so m is carried up
    // through all 511 slots.
    for (int i = 0; i < 511; ++i) {
        nnPushMatrix(&st, i == 0 ? &m : nullptr);
    }
    EXPECT_EQ(st.StackIdx, 511u);
    EXPECT_EQ(st.pCurrent, &buf[511]);
    expectNear(buf[511], m, 0);
    NNS_MATRIX other;
    nnMakeUnitMatrix(&other);
    // The stack is full, so this push is dropped and the index and current matrix stay as they
    // were.
    nnPushMatrix(&st, &other);
    EXPECT_EQ(st.StackIdx, 511u);
    expectNear(*nnGetCurrentMatrix(&st), m, 0);
    nnPopMatrix(&st);
    EXPECT_EQ(st.pCurrent, &buf[510]);
    // Clear goes back to slot 0, which holds the unit matrix, equal to other.
    nnClearMatrixStack(&st);
    EXPECT_EQ(st.pCurrent, &buf[0]);
    expectNear(buf[0], other, 0);
}

TEST(NnMath, QuaternionsAgreeWithMatrices)
{
    struct Case {
        void (*quat)(NNS_QUATERNION*, Angle32, Angle32, Angle32);
        void (*mat)(NNS_MATRIX*, Angle32, Angle32, Angle32);
    };
    const Case orders[] = {
        {nnMakeRotateXYZQuaternion, nnMakeRotateXYZMatrix},
        {nnMakeRotateXZYQuaternion, nnMakeRotateXZYMatrix},
        {nnMakeRotateZXYQuaternion, nnMakeRotateZXYMatrix},
    };
    // Single-axis cases, a mixed case, and one whose x angle 0x9000 is past half a turn.
    const Angle32 angles[][3] = {{0x1000, 0, 0}, {0, -0x3000, 0}, {0, 0, 0x7000},
                                 {0x1234, -0x5678, 0x2345}, {0x9000, 0x4000, -0x6000}};
    for (const Case& o : orders) {
        for (const auto& a : angles) {
            NNS_QUATERNION q, back;
            NNS_MATRIX qm, m;
            o.quat(&q, a[0], a[1], a[2]);
            o.mat(&m, a[0], a[1], a[2]);
            nnMakeQuaternionMatrix(&qm, &q);
            // Half and whole angles carry different polynomial errors.
            expectNear(qm, m, 2e-4f);
            // Back from the matrix, up to the sign of the whole quaternion.
            nnMakeRotateMatrixQuaternion(&back, &m);
            // q and -q give the same rotation, so back is flipped when its dot with q is negative
            // before the comparison.
            float sign = (back.x * q.x + back.y * q.y + back.z * q.z + back.w * q.w) < 0 ? -1 : 1;
            EXPECT_NEAR(back.x * sign, q.x, 2e-4f);
            EXPECT_NEAR(back.y * sign, q.y, 2e-4f);
            EXPECT_NEAR(back.z * sign, q.z, 2e-4f);
            EXPECT_NEAR(back.w * sign, q.w, 2e-4f);
        }
    }

    NNS_QUATERNION a, b, ab;
    nnMakeRotateXYZQuaternion(&a, 0x1000, 0x2000, 0x3000);
    nnMakeRotateAxisQuaternion(&b, 1, -1, 2, 0x2800);
    // The product's matrix must equal ma * mb, so quaternion products compose in the same order as
    // matrix products.
    nnMultiplyQuaternion(&ab, &a, &b);
    NNS_MATRIX ma, mb, mab;
    nnMakeQuaternionMatrix(&ma, &a);
    nnMakeQuaternionMatrix(&mb, &b);
    nnMakeQuaternionMatrix(&mab, &ab);
    expectNear(mab, mul(ma, mb), 1e-5f);
}

TEST(NnMath, QuaternionGuardsExpLogAndInterpolation)
{
    const NNS_QUATERNION zero = {0, 0, 0, 0};
    NNS_QUATERNION d = {1, 1, 1, 1};
    // A zero quaternion has no inverse: the call returns NNE_FALSE and overwrites the output's 1s
    // with zeros.
    EXPECT_EQ(nnInvertQuaternion(&d, &zero), NNE_FALSE);
    EXPECT_EQ(d.w, 0.0f);
    d = {1, 1, 1, 1};
    EXPECT_EQ(nnNormalizeQuaternion(&d, &zero), NNE_FALSE);
    EXPECT_EQ(d.x, 0.0f);
    NNS_VECTOR v = {1, 1, 1};
    // Normalizing in place is allowed.
    EXPECT_EQ(nnNormalizeVector(&v, &v), NNE_TRUE);
    NNS_VECTOR z = {0, 0, 0};
    // A zero vector gives NNE_FALSE and a zero result.
    EXPECT_EQ(nnNormalizeVector(&v, &z), NNE_FALSE);
    EXPECT_EQ(v.x, 0.0f);

    NNS_QUATERNION q, l, e;
    nnMakeRotateAxisQuaternion(&q, 0.3f, 0.4f, -0.5f, 0x2400);
    // The log of a unit quaternion has w = 0, and exp must undo it to 1e-4.
    nnLogQuaternion(&l, &q);
    EXPECT_EQ(l.w, 0.0f);
    nnExpQuaternion(&e, &l);
    EXPECT_NEAR(e.x, q.x, 1e-4f);
    EXPECT_NEAR(e.y, q.y, 1e-4f);
    EXPECT_NEAR(e.z, q.z, 1e-4f);
    EXPECT_NEAR(e.w, q.w, 1e-4f);

    NNS_QUATERNION q1, q2, r;
    nnMakeRotateXYZQuaternion(&q1, 0x1000, 0, 0);
    nnMakeRotateXYZQuaternion(&q2, 0, 0x3000, 0x1000);
    // At t = 0 the result is q1, bit for bit.
    nnSlerpQuaternion(&r, &q1, &q2, 0.0f);
    EXPECT_EQ(r.x, q1.x);
    EXPECT_EQ(r.y, q1.y);
    EXPECT_EQ(r.z, q1.z);
    EXPECT_EQ(r.w, q1.w);
    // At t = 1 the dot with q2 is 1 to within 1e-5, so the end key is reached.
    nnSlerpQuaternion(&r, &q1, &q2, 1.0f);
    EXPECT_NEAR(r.x * q2.x + r.y * q2.y + r.z * q2.z + r.w * q2.w, 1.0f, 1e-5f);

    // The far side: the blend heads for -q2.
    NNS_QUATERNION neg = {-q2.x, -q2.y, -q2.z, -q2.w};
    // Given -q2 as the end, the inverting slerp still finishes on q2 itself (dot +1), the same
    // rotation reached the other way round the sign.
    nnSlerpQuaternion(&r, &q1, &neg, 1.0f);
    EXPECT_NEAR(r.x * q2.x + r.y * q2.y + r.z * q2.z + r.w * q2.w, 1.0f, 1e-5f);
    // The non-inverting form ends on neg exactly as given, so its dot with q2 is -1.
    nnSlerpNoInvQuaternion(&r, &q1, &neg, 1.0f);
    EXPECT_NEAR(r.x * q2.x + r.y * q2.y + r.z * q2.z + r.w * q2.w, -1.0f, 1e-3f);
    nnSlerpNoInvQuaternion(&r, &q1, &q2, 0.0f);
    EXPECT_NEAR(r.w, q1.w, 1e-6f);

    // Halfway, both slerps land on the arc's midpoint.
    NNS_QUATERNION mid, mid2, lerp;
    nnSlerpQuaternion(&mid, &q1, &q2, 0.5f);
    nnSlerpNoInvQuaternion(&mid2, &q1, &q2, 0.5f);
    // With q2 as the end, both slerps agree at t = 0.5, and the linear blend matches them in y.
    nnLerpQuaternion(&lerp, &q1, &q2, 0.5f);
    EXPECT_NEAR(mid.w, mid2.w, 1e-4f);
    EXPECT_NEAR(mid.y, mid2.y, 1e-4f);
    EXPECT_NEAR(mid.y, lerp.y, 1e-4f);

    // Squad with its control points at the ends is the slerp.
    NNS_QUATERNION sq;
    // With control points equal to the keys, squad reduces to slerp, which is checked here in y at
    // t = 0.25.
    nnSquadQuaternion(&sq, &q1, &q1, &q2, &q2, 0.25f);
    nnSlerpQuaternion(&r, &q1, &q2, 0.25f);
    EXPECT_NEAR(sq.y, r.y, 1e-4f);
    // A spline point between equal neighbours is the key itself.
    nnSplineQuaternion(&r, &q1, &q1, &q1);
    EXPECT_NEAR(r.x, q1.x, 1e-6f);
    EXPECT_NEAR(r.w, q1.w, 1e-6f);
}
