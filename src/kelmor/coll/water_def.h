#pragma once

#include "nn/nntypes.h"

// The stages' compiled-in water: rivers (quads with a surface the body and
// wheels sink below), shallow areas (quads only the wheels notice) and
// water triangles (the factory's, only the wheels notice). The course
// compiler writes them, each quad and triangle wound for its inside test.
struct stWaterPlane {
    NNS_VECTORFAST p[4];
    NNS_VECTORFAST n;

    // Inside the horizontal projection: the y of cross(p[i] - hp,
    // p[i + 1] - hp) is 0 or less for all four edges.
    bool isInside(const NNS_VECTORFAST& hp) const
    {
        for (int i = 0; i < 4; ++i) {
            const NNS_VECTORFAST& a = p[i];
            const NNS_VECTORFAST& b = p[(i + 1) % 4];
            const float ax = a.x - hp.x, az = a.z - hp.z, bx = b.x - hp.x, bz = b.z - hp.z;
            if (az * bx - ax * bz > 0.0f) {
                return false;
            }
        }
        return true;
    }
    // Under the surface when the signed depth d is 0 or less.
    bool isUnder(const NNS_VECTORFAST& hp, float* hd) const
    {
        const float d = n.x * (hp.x - p[0].x) + n.y * (hp.y - p[0].y) + n.z * (hp.z - p[0].z);
        *hd = d;
        return d <= 0.0f;
    }
};

struct stCollisionData {
    NNS_VECTORFAST c;
    float r;  // the largest squared distance from c to a corner
    NNS_VECTORFAST p1, p2, p3;

    bool isInside(const NNS_VECTORFAST& hp) const
    {
        const float dx = hp.x - c.x, dy = hp.y - c.y, dz = hp.z - c.z;
        if (dx * dx + dy * dy + dz * dz > r) {
            return false;
        }
        const NNS_VECTORFAST* q[3] = {&p1, &p2, &p3};
        for (int i = 0; i < 3; ++i) {
            const NNS_VECTORFAST& a = *q[i];
            const NNS_VECTORFAST& b = *q[(i + 1) % 3];
            const float ax = a.x - hp.x, az = a.z - hp.z, bx = b.x - hp.x, bz = b.z - hp.z;
            if (az * bx - ax * bz < 0.0f) {
                return false;
            }
        }
        return true;
    }
};

// The tables, by stage; a stage without a kind of water has none of its table.
extern const stWaterPlane JUN_RIVER_LIST[];
extern const int JUN_RIVER_SIZE;
extern const stWaterPlane JUN_WATER_LIST[];
extern const int JUN_WATER_SIZE;
extern const stWaterPlane VAL_RIVER_LIST[];
extern const int VAL_RIVER_SIZE;
extern const stWaterPlane HIL_WATER_LIST[];
extern const int HIL_WATER_SIZE;
extern const stCollisionData HIL_WATER_COLL_LIST[];
extern const int HIL_WATER_COLL_SIZE;
