/*
 * Checks the carcore math helpers against hand-worked numbers: the 4x4 matrix, its rotations,
 * products and Euler-angle extraction, the quaternion, both vector classes, the counter of
 * non-finite results and the posture built from four wheel contacts. The matrix is stored row by
 * row for row vectors, so rows 0 to 2 are the images of the x, y and z axes and elements 12 to 14
 * hold the translation. Most tests build a posture from known rotations, then compare only the 3x3
 * rotation block, because translation is checked on its own.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "carcore/mmath.h"
#include "carcore/mmath2.h"
#include "carcore/vector3f.h"

using nsSystem::nsMath::clVector3f;

namespace {

// Pi rounded to float, so quarter turns built from it are not exact and rows are compared within a
// tolerance.
const float kPi = 3.14159265f;

// Rotations are applied on top of an existing matrix, so tests that build a posture start from
// this identity.
clMatrix identity()
{
    clMatrix m;
    m.identity();
    return m;
}

// Compares list[r*4] to list[r*4+2] only; the fourth column is left out.
void expectRow(const clMatrix& m, int r, float a, float b, float c, float eps = 1e-6f)
{
    EXPECT_NEAR(m.list[r * 4 + 0], a, eps) << "row " << r;
    EXPECT_NEAR(m.list[r * 4 + 1], b, eps) << "row " << r;
    EXPECT_NEAR(m.list[r * 4 + 2], c, eps) << "row " << r;
}

// Covers the 3x3 rotation block; elements 3, 7, 11 and the translation row are skipped.
void expectBlockNear(const clMatrix& a, const clMatrix& b, float eps)
{
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(a.list[r * 4 + c], b.list[r * 4 + c], eps) << "element " << r * 4 + c;
        }
    }
}

// Each row of the rotation block has length 1 (0.36² + 0.48² + 0.8² = 1), the rows are at right
// angles, and the translation is (10, -20, 30).
clMatrix sample()
{
    return clMatrix(0.36f, 0.48f, -0.8f, 0.0f, -0.8f, 0.6f, 0.0f, 0.0f, 0.48f, 0.64f, 0.6f, 0.0f, 10.0f, -20.0f,
                    30.0f, 1.0f);
}

}  // namespace

TEST(CarcoreMath, TransformsRowVectorsWithAndWithoutTranslation)
{
    clMatrix m(2, 3, 4, 0, 0, 1, 0, 0, 0, 0, 1, 0, 7, 8, 9, 1);
    stVector3 r;
    // With translation, (1,0,0) gives row 0 plus row 3: (2+7, 3+8, 4+9) = (9, 11, 13); calcVector3
    // below leaves the translation out and gives row 0 alone.
    m.calcVector(&r, 1, 0, 0);
    EXPECT_EQ(r.x, 9.0f);
    EXPECT_EQ(r.y, 11.0f);
    EXPECT_EQ(r.z, 13.0f);
    stVector3 in = {1, 0, 0};
    m.calcVector3(&r, &in);
    EXPECT_EQ(r.x, 2.0f);
    EXPECT_EQ(r.y, 3.0f);
    EXPECT_EQ(r.z, 4.0f);
    stVector3 t;
    m.getTrans(&t);
    EXPECT_EQ(t.z, 9.0f);
}

TEST(CarcoreMath, RotationsActInTheMatrixOwnFrameAndKeepTheTranslation)
{
    clMatrix m = identity();
    // A quarter turn about y sends the x row to (0,0,-1) and the z row to (1,0,0).
    m.rotateAY(kPi / 2);
    expectRow(m, 0, 0, 0, -1);
    expectRow(m, 2, 1, 0, 0);

    clMatrix p = identity();
    p.setTrans(5, 6, 7);
    p.rotateAX(0.3f);
    p.rotateAZ(-1.1f);
    p.rotateAY(2.0f);
    // Rotations change only the 3x3 block, so the translation set first survives all three.
    EXPECT_EQ(p.list[12], 5.0f);
    EXPECT_EQ(p.list[13], 6.0f);
    EXPECT_EQ(p.list[14], 7.0f);

    // R x this: a rotation added later turns the local frame first.
    clMatrix z = identity();
    z.rotateAZ(0.5f);
    clMatrix x = identity();
    x.rotateAX(0.7f);
    clMatrix expected;
    // expected = x · z. A zero tolerance means rotateAX on a z-rotated matrix must give exactly
    // the same floats as this explicit product.
    x.mul(&expected, &z);
    clMatrix built = identity();
    built.rotateAZ(0.5f);
    built.rotateAX(0.7f);
    expectBlockNear(built, expected, 0.0f);

    clMatrix rz = identity();
    rz.rotateAZ(kPi / 2);
    expectRow(rz, 0, 0, 1, 0);
    expectRow(rz, 1, -1, 0, 0);
    clMatrix rx = identity();
    rx.rotateAX(kPi / 2);
    expectRow(rx, 1, 0, 0, 1);
    expectRow(rx, 2, 0, -1, 0);
}

TEST(CarcoreMath, ProductAppliesTheLeftMatrixFirst)
{
    clMatrix a = sample();
    clMatrix b = identity();
    b.rotateAY(0.4f);
    b.rotateAX(-0.2f);
    b.setTrans(-3, 2, 11);
    clMatrix ab;
    // ab = a · b. For row vectors p·(a·b) = (p·a)·b, so ab applies a first; the tolerance allows
    // for rounding on coordinates in the tens.
    a.mul(&ab, &b);
    stVector3 p = {1.5f, -2.0f, 0.25f};
    stVector3 viaA, viaAB, direct;
    a.calcVector(&viaA, &p);
    b.calcVector(&viaAB, &viaA);
    ab.calcVector(&direct, &p);
    EXPECT_NEAR(direct.x, viaAB.x, 1e-4f);
    EXPECT_NEAR(direct.y, viaAB.y, 1e-4f);
    EXPECT_NEAR(direct.z, viaAB.z, 1e-4f);

    clMatrix inPlace(&a);
    // The one-argument mul must match the two-argument form element for element, translation row
    // included.
    inPlace.mul(&b);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(inPlace.list[i], ab.list[i]);
}

TEST(CarcoreMath, ScaleRotAndTranspose3TouchOnlyTheRotationBlock)
{
    clMatrix m = sample();
    // Doubling is exact in binary, so 0.36f·2 equals 0.72f and 0.64f·2 equals 1.28f; list[12] and
    // list[15] are outside the block and keep 10 and 1.
    m.scaleRot(2.0f);
    EXPECT_EQ(m.list[0], 0.72f);
    EXPECT_EQ(m.list[9], 1.28f);
    EXPECT_EQ(m.list[12], 10.0f);
    EXPECT_EQ(m.list[15], 1.0f);
    // After scaling, element 4 is -1.6, element 1 is 0.96 and element 9 is 1.28, so the swap moves
    // them to 1, 4 and 6; the translation stays.
    m.transpose3();
    EXPECT_EQ(m.list[1], -1.6f);
    EXPECT_EQ(m.list[4], 0.96f);
    EXPECT_EQ(m.list[6], 1.28f);
    EXPECT_EQ(m.list[13], -20.0f);
}

TEST(CarcoreMath, NormalizeYZKeepsTheForwardRow)
{
    clMatrix m(1, 1, 0, 0, 9, -4, 3, 0, 0, 0, 2, 0, 4, 5, 6, 1);
    // Row 2 is normalized from (0,0,2) to (0,0,1); row 0 comes out as the unit (1,1,0); row 1's
    // input is dropped and it becomes Z × X = (0,0,1) × (0.7071,0.7071,0) = (-0.7071,0.7071,0).
    m.normalizeYZ();
    expectRow(m, 0, 0.7071068f, 0.7071068f, 0, 1e-7f);
    expectRow(m, 1, -0.7071068f, 0.7071068f, 0, 1e-7f);
    expectRow(m, 2, 0, 0, 1, 0);
    EXPECT_EQ(m.list[12], 4.0f);
    EXPECT_EQ(m.list[13], 5.0f);
    EXPECT_EQ(m.list[14], 6.0f);

    // X parallel to Z: the degenerate rows become zero, Z stays.
    clMatrix d(0, 0, 3, 0, 0, 1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1);
    d.normalizeYZ();
    expectRow(d, 0, 0, 0, 0, 0);
    expectRow(d, 1, 0, 0, 0, 0);
    expectRow(d, 2, 0, 0, 1, 0);
}

TEST(CarcoreMath, EulerXYZRebuildsThePostureInXYZOrder)
{
    struct Case {
        float rx, ry, rz;
    };
    const Case cases[] = {{0.3f, -0.4f, 1.2f}, {2.5f, 0.7f, -2.0f}, {-0.6f, 1.1f, 0.1f}, {0, 0, 0}};
    for (const Case& c : cases) {
        // Later rotations multiply on the left, so this matrix is X·Y·Z; the angles are checked by
        // rebuilding the posture, because several angle triples give the same matrix.
        clMatrix m = identity();
        m.rotateAZ(c.rz);
        m.rotateAY(c.ry);
        m.rotateAX(c.rx);
        float rx = 99, ry = 99, rz = 99;
        m.calcEulerXYZ(&rx, &ry, &rz);
        clMatrix r = identity();
        r.rotateAZ(rz);
        r.rotateAY(ry);
        r.rotateAX(rx);
        expectBlockNear(r, m, 2e-6f);
    }
    // Forward axis straight down the x axis: ry is a quarter turn, no roll.
    clMatrix up(0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1);
    float rx = 5, ry, rz;
    up.calcEulerXYZ(&rx, &ry, &rz);
    EXPECT_NEAR(ry, kPi / 2, 1e-6f);
    EXPECT_EQ(rx, 0.0f);

    // m6 / cos(ry) beyond 1: rx is left as it was.
    clMatrix skew(1, 0, 0, 0, 0, 1, 1.5f, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    rx = 5;
    skew.calcEulerXYZ(&rx, &ry, &rz);
    EXPECT_EQ(rx, 5.0f);
    EXPECT_EQ(ry, 0.0f);
}

TEST(CarcoreMath, EulerYZXGivesWrappedAnglesInXZYOrder)
{
    struct Case {
        float x, y, z;
    };
    const Case cases[] = {{0.3f, 0.5f, 0.2f}, {5.9f, 4.0f, 0.9f}, {1.0f, 2.0f, 5.5f}, {0, 0, 0}};
    for (const Case& c : cases) {
        // Built Y, then Z, then X, so the matrix is X·Z·Y; the translation is set to show it does
        // not disturb the angles.
        clMatrix m = identity();
        m.rotateAY(c.y);
        m.rotateAZ(c.z);
        m.rotateAX(c.x);
        m.setTrans(100, 200, 300);
        float hx, hy, hz;
        EularcalculateYZX(m, &hx, &hy, &hz);
        // Each angle is wrapped into [0, 2π); 6.2831855f is 2π in float.
        for (float a : {hx, hy, hz}) {
            EXPECT_GE(a, 0.0f);
            EXPECT_LT(a, 6.2831855f);
        }
        clMatrix r = identity();
        r.rotateAY(hy);
        r.rotateAZ(hz);
        r.rotateAX(hx);
        expectBlockNear(r, m, 3e-6f);
    }
}

TEST(CarcoreMath, QuaternionMatchesTheMatrixRotations)
{
    const float a = 0.83f;
    clQuaternion q;
    // A default quaternion has w = 0, so it is not the identity rotation.
    EXPECT_EQ(q.w, 0.0f);
    q.setVectorToQuaternion(0, 1, 0, a);
    clMatrix fromQ = identity();
    fromQ.list[3] = 7.0f;  // outside the 3x3 block: untouched
    // getMatrix3 writes only the 3x3 block, so the 7 put in element 3 must survive.
    q.getMatrix3(&fromQ);
    clMatrix ry = identity();
    ry.rotateAY(a);
    expectBlockNear(fromQ, ry, 1e-6f);
    EXPECT_EQ(fromQ.list[3], 7.0f);

    // this x h: the product turns by this first, then by h.
    clQuaternion qx;
    qx.setVectorToQuaternion(1, 0, 0, 0.4f);
    clQuaternion h;
    h.setVectorToQuaternion(0, 0, 1, -1.3f);
    qx.mul(&h);
    clMatrix got = identity();
    qx.getMatrix3(&got);
    clMatrix mx = identity();
    mx.rotateAX(0.4f);
    clMatrix mz = identity();
    mz.rotateAZ(-1.3f);
    clMatrix want;
    // want = mx · mz applies the x turn first, matching qx.mul(&h).
    mx.mul(&want, &mz);
    expectBlockNear(got, want, 1e-6f);
}

TEST(CarcoreMath, VectorOperations)
{
    clVector3 a(1, 2, 3);
    clVector3 b(4, -5, 6);
    // (1,2,3)·(4,-5,6) = 4 - 10 + 18 = 12; the cross product is (2·6 + 15, 12 - 6, -5 - 8) = (27,
    // 6, -13).
    EXPECT_EQ(a.dot(&b), 12.0f);
    clVector3 c = a.cross(&b);
    EXPECT_EQ(c.x, 27.0f);
    EXPECT_EQ(c.y, 6.0f);
    EXPECT_EQ(c.z, -13.0f);
    clVector3 d;
    d.cross(&a, &b);
    EXPECT_EQ(d.x, c.x);

    clVector3 v(3, 4, 0);
    // normalize returns the length it had before; a zero vector returns 0 and stays zero.
    EXPECT_EQ(v.normalize(), 5.0f);
    EXPECT_FLOAT_EQ(v.x, 0.6f);
    clVector3 zero(0, 0, 0);
    EXPECT_EQ(zero.normalize(), 0.0f);
    EXPECT_EQ(zero.x, 0.0f);

    clVector3 s(2, -3, 5);
    clVector3 up(0, 1, 0);
    // velocity returns the component along up (-3) and removes it from s, leaving x and z alone.
    EXPECT_EQ(s.velocity(&up), -3.0f);
    EXPECT_EQ(s.y, 0.0f);
    EXPECT_EQ(s.x, 2.0f);
    clVector3 r;
    // The component along up flips: (1,-2,0) becomes (1,2,0).
    r.reflect(up, clVector3(1, -2, 0));
    EXPECT_EQ(r.x, 1.0f);
    EXPECT_EQ(r.y, 2.0f);

    stVector3 raw = {1, 2, 3};
    // castClass views the same storage as a clVector3, so the address is unchanged.
    EXPECT_EQ(static_cast<const void*>(clVector3::castClass(&raw)), static_cast<const void*>(&raw));
}

TEST(CarcoreMath, Vector3fNormalizeLeavesZeroAndComparesWithinAThousandth)
{
    clVector3f z(0.0f);
    EXPECT_EQ(z.normalize(), 0.0f);
    EXPECT_EQ(z.calcLength(), 0.0f);
    EXPECT_EQ(z.m_x, 0.0f);
    // A NaN component makes normalize return 0 and leave the components as they were.
    clVector3f n(std::nanf(""), 1, 1);
    EXPECT_EQ(n.normalize(), 0.0f);
    EXPECT_EQ(n.m_y, 1.0f);
    clVector3f v(0, 6, 8);
    EXPECT_EQ(v.normalize(), 10.0f);
    EXPECT_FLOAT_EQ(v.m_z, 0.8f);

    clVector3f a(1, 2, 3);
    // Equality allows 0.001 in each component: 1.0009 passes, 1.002 does not.
    EXPECT_TRUE(a == clVector3f(1.0009f, 2, 3));
    EXPECT_FALSE(a == clVector3f(1.002f, 2, 3));
    // (1,2,3) + (2,2,2) - (-1,-2,-3), so z = 3 + 2 + 3 = 8.
    clVector3f sum = a + clVector3f(1) * 2.0f - -a;
    EXPECT_EQ(sum.m_z, 8.0f);
    EXPECT_EQ(a.cross(clVector3f(4, -5, 6)).m_x, 27.0f);
}

TEST(CarcoreMath, FloatCheckCountsNonFiniteResultsAndChangesNothing)
{
    // NaNcounter is global and other tests may raise it, so only increases from a reading taken
    // here are checked.
    int before = NaNcounter.load();
    clVector3 a(1, 2, 3);
    a.dot(&a);
    clMatrix m = identity();
    m.setTrans(1, 2, 3);
    EXPECT_EQ(NaNcounter.load(), before);

    clVector3 big(3e38f, 0, 0);
    // 3e38² overflows to infinity; the result is returned as it is and the counter goes up.
    float l2 = big.calcLength2();
    EXPECT_TRUE(std::isinf(l2));
    EXPECT_GT(NaNcounter.load(), before);

    int mid = NaNcounter.load();
    // The NaN is stored anyway; the check only counts it.
    m.setTrans(std::nanf(""), 0, 0);
    EXPECT_TRUE(std::isnan(m.list[12]));
    EXPECT_GT(NaNcounter.load(), mid);
}

TEST(CarcoreMath, PostureFromWheelContacts)
{
    stVector3 fl = {-1, 3, 2}, fr = {1, 3, 2}, rl = {-1, 3, -2}, rr = {1, 3, -2};
    stVector3 axes[3] = {{0, 0, 0}, {7, 8, 9}, {0, 0, 0}};
    float y = 0;
    // All four contacts at y = 3 give forward axis (0,0,1), sideways axis (1,0,0) from the left to
    // the right contacts, and height 3; axes[1] keeps its (7,8,9).
    CalcPosture(&fl, &fr, &rl, &rr, axes, &y, 0.5f);
    EXPECT_EQ(axes[2].z, 1.0f);
    EXPECT_EQ(axes[2].y, 0.0f);
    EXPECT_EQ(axes[0].x, 1.0f);
    EXPECT_EQ(y, 3.0f);
    EXPECT_EQ(axes[1].x, 7.0f);  // axis 1 left to the caller

    // Rising 1 in 2 toward the front: axis 2 tilts by atan(0.5); the height is
    // the mean of the contacts.
    stVector3 f2l = {-1, 2, 2}, f2r = {1, 2, 2}, r2l = {-1, 0, -2}, r2r = {1, 0, -2};
    // The front is 2 higher over a wheelbase of 4, a slope of 0.5; height (2 + 2 + 0 + 0) / 4 = 1.
    CalcPosture(&f2l, &f2r, &r2l, &r2r, axes, &y, 0.5f);
    EXPECT_NEAR(std::atan2(axes[2].y, axes[2].z), std::atan(0.5f), 1e-6f);
    EXPECT_EQ(y, 1.0f);

    // Front and rear together: no forward axis, the sideways one still holds.
    CalcPosture(&fl, &fr, &fl, &fr, axes, &y, 0.5f);
    EXPECT_EQ(axes[2].x, 0.0f);
    EXPECT_EQ(axes[2].z, 0.0f);
    EXPECT_EQ(axes[0].x, 1.0f);
}
