#pragma once

#include <cstdint>

#include "carcore/mmath.h"

// Compiled-in ground and wall tables of a stage. The course compiler writes
// them as plain constant arrays; pointers are native.

typedef uint32_t tdGroundAttribute;
typedef uint32_t tdWallAttribute;

// Ground kind bits.
enum : tdGroundAttribute {
    DART1 = 0x1,
    DART2 = 0x2,
    MUD1 = 0x4,
    WIRENETTING1 = 0x8,
    GRASS1 = 0x10,
    PUDDLE1 = 0x20,
    RIVER1 = 0x40,
    WOOD1 = 0x80,
    SNOW1 = 0x100,
    SNOWPOWDER1 = 0x200,
    HEAVYSNOW1 = 0x400,
    ICE1 = 0x800,
    ICE2 = 0x100000,
    ASPHALT1 = 0x1000,
    IRONPLATE1 = 0x2000,
    RUBBLE1 = 0x4000,
    ROCK = 0x20000,
    STONE_FLOOR = 0x40000,
    SOIL = 0x80000,
    OIL = 0x200000,
    JUMP1 = 0x8000,
    SLOPE = 0x80000000u,
    JUMPBOARD = 0x20000000,
};

// A ground triangle that is also a wall polygon.
const tdGroundAttribute GROUND_ATTRIBUTE_WALL = 0x10000;

// {x, z} on the ground plane.
struct stGroundCollPoint {
    float x;
    float z;
};

struct stGroundCollPlane {
    stGroundCollPoint rect[2];  // smallest and largest x/z of the vertices
    stVector3 v[3];             // wound so that (v1 - v0) x (v2 - v0) points up
    stVector3 h[3];             // unit vector v[i] -> v[(i+1) % 3]
    tdWallAttribute wall;       // bit i: edge i is a wall edge
    tdGroundAttribute ground_atrb;
    float a, b, c;              // unit normal, b >= 0
    float d;                    // a*x + b*y + c*z + d = 0 on the plane
};

struct stGroundCollWallLine {
    stGroundCollPoint rect_point[2];  // smaller and larger x/z of the ends
    stGroundCollPoint line_point[2];  // v[i] and v[(i+1) % 3] of the triangle
};

struct stGroundColl {
    const stGroundCollPlane* list;  // cgrd_dummy for an empty cell; null only at the end
    int32_t member;
    const stGroundCollWallLine* wallline_list;  // cgrd_wl_dummy when empty
    int32_t wallline_member;
};

struct stGroundCollHeader {
    int32_t split_x;
    int32_t split_z;
    float split_sx;
    float split_sz;
    float left;
    float top;
    float right;
    float bottom;
    float ofs_x;
    float ofs_z;
    const stGroundColl* list;  // split_x * split_z cells in row order, then a zero entry
};

// One wall polygon (3 or 4 vertices; unused vertices are 0).
struct stPlane {
    stVector3 m_p[4];
    int32_t m_v_member;
};

struct stPlaneHeader {
    const stPlane* m_list;
    int32_t m_member;
};

// A 2-D segment; y carries the z coordinate.
struct stLine {
    struct {
        float x;
        float y;
    } p[2];
};

// Shared placeholders of empty cell lists.
extern const stGroundCollPlane cgrd_dummy;
extern const stGroundCollWallLine cgrd_wl_dummy;
