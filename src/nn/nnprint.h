#pragma once

#include "nn/nntypes.h"

// Debug text print: characters collect as textured quads in a caller's
// buffer during a frame and are drawn together, in screen pixels, above
// everything else, at the flush.

// One character: 4 vertices of texture s, t, colour RGBA bytes and x, y, z.
struct NNS_PRINT_VERTEX {
    Float s, t;
    Uint8 r, g, b, a;
    Float x, y, z;
};
static_assert(sizeof(NNS_PRINT_VERTEX) == 24, "interleaved T2F_C4UB_V3F");

// The built-in font: 16 x 16 cells of 8 x 8 colour indices in code order
// (0 transparent, 1 black shadow, 2 white glyph, 3 transparent).
constexpr int NND_PRINT_TEX_SIZE = 128;
extern const Uint8* const nngPrintTex;
extern const Uint16 nngPrintTableRGB[4];
extern const Uint16 nngPrintTableA[4];

extern NNS_PRINT_VERTEX* nnsPrintBuf;
extern Sint32 nnsDebugMax;
extern Sint32 nnsDebugNum;
extern Float nnsCharSizeX;
extern Float nnsCharSizeY;
extern Uint8 nnsCharColor[4];
extern Uint32 nnsPrintTexName;
extern NNE_BOOL nnsLoadDefaultFont;

unsigned nnGetPrintBufferSize(int n);
// font: null for the built-in one, else its first word is a GL texture name.
void nnInitPrint(void* buf, int n, const void* font);
void nnExitPrint();
void nnSetPrintSize(float sizex, float sizey);
void nnSetPrintColor(NNS_RGBA8888 c);
void nnCharacter(int x, int y, char ch);
// A line of at most 255 characters; columns left of the screen are skipped.
void nnPrint(int x, int y, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
void nnPrintC(int x, int y, const char* s);
void nnFlushPrint();
