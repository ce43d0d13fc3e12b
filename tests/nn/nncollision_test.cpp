/*
 * Runs tables of cases against the three collision checks: box against box, box against capsule,
 * and sphere against capsule. Each row holds an expected NNE_BOOL and a label that is streamed
 * into any failure message. Box pairs are checked in both argument orders and capsules with their
 * ends swapped, so the answer must not depend on order. A box is a corner point p plus three edge
 * vectors v, which lets rows build turned and flat, zero-thickness boxes.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "nn/nncollision.h"

namespace {

// The corner, not the centre, sits at (x, y, z), so the box spans [x, x+1] on each axis.
NNS_BOX unitBoxAt(Float x, Float y, Float z)
{
    return {{x, y, z}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
}

// A unit box turned 45 degrees about Z, centred at (cx, 0.5, 0.5).
NNS_BOX turnedBoxCentredAt(Float cx)
{
    // h = sqrt(0.5) ≈ 0.7071 keeps both turned edge vectors at length 1.
    const Float h = std::sqrt(0.5f);
    NNS_BOX b;
    b.v[0] = {h, h, 0};
    // Corner p + v1 has x = cx - h and y = 0.5, the point nearest the unit box: for cx = 1.7 it is
    // 0.9929, inside x ≤ 1, and for cx = 1.72 it is 1.0129, outside, matching the two turned rows.
    b.v[1] = {-h, h, 0};
    b.v[2] = {0, 0, 1};
    b.p = {cx, 0.5f - h, 0};  // centre = p + (0, 2h, 1) / 2
    return b;
}

}  // namespace

TEST(NnCollision, BoxesTouchOnTheirFacesAndEdges)
{
    struct Case {
        const char* what;
        NNS_BOX other;
        NNE_BOOL touch;
    };
    // The first two rows expect a shared face to count as a hit while a gap of 0.0001 does not.
    const Case cases[] = {
        {"corners 1 apart along x", unitBoxAt(1, 0, 0), NNE_TRUE},
        {"1.0001 apart", unitBoxAt(1.0001f, 0, 0), NNE_FALSE},
        {"overlapping", unitBoxAt(0.5f, 0.5f, 0.5f), NNE_TRUE},
        {"apart along z only", unitBoxAt(0, 0, -1.01f), NNE_FALSE},
        {"turned, corner reaching in", turnedBoxCentredAt(0.5f + 1.2f), NNE_TRUE},
        {"turned, corner short", turnedBoxCentredAt(0.5f + 1.22f), NNE_FALSE},
        // Flat: a square of no thickness inside the unit box.
        {"flat square inside", {{0.2f, 0.2f, 0.5f}, {{0.5f, 0, 0}, {0, 0.5f, 0}, {0, 0, 0}}}, NNE_TRUE},
        {"flat square above", {{0.2f, 0.2f, 1.5f}, {{0.5f, 0, 0}, {0, 0.5f, 0}, {0, 0, 0}}}, NNE_FALSE},
    };
    const NNS_BOX box = unitBoxAt(0, 0, 0);
    for (const Case& c : cases) {
        EXPECT_EQ(nnCheckCollisionBB(&box, &c.other), c.touch) << c.what;
        // The same answer is required with the arguments in the other order.
        EXPECT_EQ(nnCheckCollisionBB(&c.other, &box), c.touch) << c.what << ", swapped";
    }
}

TEST(NnCollision, CapsulesAgainstABoxMeasureTheirSegment)
{
    struct Case {
        const char* what;
        NNS_CAPSULE cap;
        NNE_BOOL touch;
    };
    // With r = 0.5, a segment at y = 1.5 lies exactly r from the top face y = 1 and counts, while
    // 0.49 misses. A zero-length capsule at x = 1.3 is 0.3 from face x = 1 and counts; at 1.31 it
    // is 0.31 and misses.
    const Case cases[] = {
        {"through the box, both ends outside", {{-2, 0.5f, 0.5f}, {3, 0.5f, 0.5f}, 0.1f}, NNE_TRUE},
        {"diagonally through", {{-1, -1, -1}, {2, 2, 2}, 0.01f}, NNE_TRUE},
        {"parallel to an edge at exactly r", {{-1, 1.5f, 0.5f}, {2, 1.5f, 0.5f}, 0.5f}, NNE_TRUE},
        {"parallel to an edge beyond r", {{-1, 1.5f, 0.5f}, {2, 1.5f, 0.5f}, 0.49f}, NNE_FALSE},
        {"the line would hit, the segment stops short", {{-3, 0.5f, 0.5f}, {-2, 0.5f, 0.5f}, 0.5f}, NNE_FALSE},
        {"an end inside", {{0.5f, 0.5f, 0.5f}, {5, 5, 5}, 0.01f}, NNE_TRUE},
        // The line x + y = 2.6 passes the edge at (1, 1) at a distance of 0.4243.
        {"past an edge diagonally", {{-1, 3.6f, 0.5f}, {3.6f, -1, 0.5f}, 0.42f}, NNE_FALSE},
        {"grazing an edge diagonally", {{-1, 3.6f, 0.5f}, {3.6f, -1, 0.5f}, 0.43f}, NNE_TRUE},
        {"ends coincide: a sphere", {{1.3f, 0.5f, 0.5f}, {1.3f, 0.5f, 0.5f}, 0.3f}, NNE_TRUE},
        {"ends coincide, farther", {{1.31f, 0.5f, 0.5f}, {1.31f, 0.5f, 0.5f}, 0.3f}, NNE_FALSE},
    };
    const NNS_BOX box = unitBoxAt(0, 0, 0);
    for (const Case& c : cases) {
        EXPECT_EQ(nnCheckCollisionBC(&box, &c.cap), c.touch) << c.what;
        // Swapping c1 and c2 must give the same answer.
        NNS_CAPSULE rev = {c.cap.c2, c.cap.c1, c.cap.r};
        EXPECT_EQ(nnCheckCollisionBC(&box, &rev), c.touch) << c.what << ", reversed";
    }
    // A flat box (one edge of length zero) is still a square to hit or miss.
    const NNS_BOX flat = {{0, 0, 0}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 0}}};
    // This segment crosses z = 0 inside the flat square.
    NNS_CAPSULE across = {{0.5f, 0.5f, -1}, {0.5f, 0.5f, 1}, 0.01f};
    // At z = 0.6 the segment is 0.6 from the square, beyond r = 0.5.
    NNS_CAPSULE above = {{0.5f, 0.5f, 0.6f}, {0.7f, 0.5f, 0.6f}, 0.5f};
    EXPECT_EQ(nnCheckCollisionBC(&flat, &across), NNE_TRUE);
    EXPECT_EQ(nnCheckCollisionBC(&flat, &above), NNE_FALSE);
}

TEST(NnCollision, SphereAgainstCapsuleMeasuresToTheSegment)
{
    const NNS_CAPSULE cap = {{0, 0, 0}, {10, 0, 0}, 1};
    struct Case {
        const char* what;
        NNS_SPHERE s;
        NNE_BOOL touch;
    };
    // The capsule has radius 1, so the threshold is the sphere radius plus 1. At 2.9 or 3 from the
    // axis against reach 3, the sphere counts; 3.1 misses. At (12.5, 0.5) it is 0.5 from the line
    // but about 2.55 from c2, beyond reach 2. At 11.9 it is 1.9 from c2, and at -2.1 it is 2.1
    // from c1.
    const Case cases[] = {
        {"beside the middle", {{5, 2.9f, 0}, 2}, NNE_TRUE},
        {"beside the middle, just out", {{5, 3.1f, 0}, 2}, NNE_FALSE},
        {"beyond c2 is measured to c2", {{12.5f, 0.5f, 0}, 1}, NNE_FALSE},
        {"beyond c2, within reach", {{11.9f, 0, 0}, 1}, NNE_TRUE},
        {"before c1", {{-2.1f, 0, 0}, 1}, NNE_FALSE},
        {"exactly at the sum of radii", {{5, 3, 0}, 2}, NNE_TRUE},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(nnCheckCollisionSC(&c.s, &cap), c.touch) << c.what;
    }
    // A zero-length capsule: the centres are 1.4 apart for near and 1.6 for far, against a reach
    // of 1.5.
    const NNS_CAPSULE dot = {{1, 1, 1}, {1, 1, 1}, 0.5f};
    NNS_SPHERE near = {{1, 2.4f, 1}, 1};
    NNS_SPHERE far = {{1, 2.6f, 1}, 1};
    EXPECT_EQ(nnCheckCollisionSC(&near, &dot), NNE_TRUE) << "ends coincide: a sphere";
    EXPECT_EQ(nnCheckCollisionSC(&far, &dot), NNE_FALSE);
}
