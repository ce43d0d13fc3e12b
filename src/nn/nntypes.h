#pragma once

#include <cstdint>

#include "kernel/tallowmir/smptypes.h"

// Basic types of the graphics library.
typedef float Float;
typedef uint64_t Uint64;
typedef int64_t Sint64;
typedef Sint32 Angle32;
typedef Sint16 Angle16;

enum NNE_BOOL {
    NNE_FALSE = 0,
    NNE_TRUE = 1,
    NNE_OFF = 0,
    NNE_ON = 1,
};

struct NNS_VECTOR {
    Float x, y, z;
};

struct NNS_VECTOR2D {
    Float x, y;
};

struct NNS_VECTORFAST {
    Float x, y, z, w;
};

struct NNS_QUATERNION {
    Float x, y, z, w;
};

struct NNS_ROTATE_A32 {
    Angle32 x, y, z;
};

struct NNS_ROTATE_A16 {
    Angle16 x, y, z;
};

struct NNS_RGBA {
    Float r, g, b, a;
};

struct NNS_RGB {
    Float r, g, b;
};

// A colour word, red in the high byte: 0xRRGGBBAA.
typedef Uint32 NNS_RGBA8888;

struct NNS_TEXCOORD {
    Float u, v;
};

// Column order as OpenGL loads it: element 4c + r is row r, column c.
struct NNS_MATRIX {
    Float M[16];
};

struct NNS_MATRIX44 {
    Float M[16];
};

struct NNS_MATRIXSTACK {
    Uint32 nMtx;
    Uint32 StackIdx;
    NNS_MATRIX* pStackTop;
    NNS_MATRIX* pCurrent;
};

// Radians per angle unit and angle units per radian, as single floats.
constexpr Float NN_ANGLE_TO_RAD = 9.58738019e-5f;
constexpr Float NN_RAD_TO_ANGLE = 10430.378f;

static_assert(sizeof(NNS_MATRIX) == 64, "NNS_MATRIX is 16 floats");
