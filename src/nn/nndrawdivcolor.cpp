/*
 * Holds debug colouring helpers for the GL drawing path. Each sets the current GL colour from an
 * index, a seed list, a texture count or a skin weight count, or from global colours and lengths
 * that the setters here overwrite. nnPutFixedMaterialGL puts GL into a plain blended state for
 * such colours, and two functions write the inverse transpose of a matrix's upper 3×3 part.
 */
#include "nn/nndrawdivcolor.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdlib>

#include "kernel/tallowmir/glprocs_link.h"
#include "nn/nnlight.h"
#include "nn/nnstdshader.h"

Float nngNormalLength = 1.0f, nngTangentLength = 1.0f, nngBinormalLength = 1.0f;
NNS_RGBA nngNormalColor = {1, 1, 1, 1};
NNS_RGBA nngTangentColor = {1, 0, 0, 1};
NNS_RGBA nngBinormalColor = {0, 1, 0, 1};
NNS_RGBA nngWireColor = {1, 1, 1, 1};

namespace {

// Scales a rand() value in 0 to 2^31-1 into [0, 1).
constexpr Float kRandScale = 1.0f / 2147483648.0f;  // 2^-31
constexpr Uint32 kSeedMul = 986956175u;

const GLfloat kTextureCountColor[8][3] = {{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0},
                                          {1, 1, 0}, {1, 0, 0}, {1, 0, 1}, {1, 1, 1}};
const GLfloat kWeightCountColor[5][3] = {{0, 0, 1}, {0, 1, 0}, {1, 1, 0}, {1, 0, 1}, {1, 0, 0}};

// Writes the cofactor of each element of the upper 3×3 into c at the same column-major spot. The
// cyclic row and column indices supply the signs with no separate term, e.g. element (0,0) gets
// a(1,1)a(2,2) - a(1,2)a(2,1).
void cofactors(Float c[9], const NNS_MATRIX* src)
{
    const Float* m = src->M;
    // a(r, col) = m[4 col + r]
    auto a = [m](int r, int col) { return m[4 * col + r]; };
    for (int r = 0; r < 3; ++r) {
        for (int col = 0; col < 3; ++col) {
            const int r1 = (r + 1) % 3, r2 = (r + 2) % 3, c1 = (col + 1) % 3, c2 = (col + 2) % 3;
            c[3 * col + r] = a(r1, c1) * a(r2, c2) - a(r1, c2) * a(r2, c1);
        }
    }
}

}  // namespace

void nnSetDivColorRandom(Sint32 i)
{
    // Reseeds the shared std::rand state, so the same index always gives the same colour, but
    // later rand() callers see a changed sequence.
    std::srand(unsigned(Uint32(i) * kSeedMul));
    const int r = std::rand(), g = std::rand(), b = std::rand();
    glColor3f(Float(r) * kRandScale, Float(g) * kRandScale, Float(b) * kRandScale);
}

void nnSetDivColorRandomA(Sint32 nSeed, const Uint32* seeds)
{
    // Each seed is mixed into s before reseeding, so the colour depends on all the seeds and their
    // order; with nSeed of 0 the colour is black.
    Uint32 s = 0, a = 0, b = 0, c = 0;
    for (Sint32 k = 0; k < nSeed; ++k) {
        s ^= seeds[k] * kSeedMul;
        std::srand(s);
        const Uint32 r1 = Uint32(std::rand()), r2 = Uint32(std::rand()), r3 = Uint32(std::rand());
        s = s ^ r1 ^ (r2 << 10) ^ (r3 << 20);
        a ^= Uint32(std::rand());
        b ^= Uint32(std::rand());
        c ^= Uint32(std::rand());
    }
    glColor3f(Float(a) * kRandScale, Float(b) * kRandScale, Float(c) * kRandScale);
}

void nnPutColorMaterial(Sint32 iMaterial)
{
    nnSetDivColorRandom(iMaterial);
}

void nnPutColorMeshset(Sint32 iMeshset, Sint32 iSubobj)
{
    // E.g. meshset 2 of subobject 3 uses seed 17.
    nnSetDivColorRandom(iSubobj + iMeshset * 7);
}

void nnPutColorStrip(Sint32 iStrip, Sint32 iMeshset, Sint32 iSubobj)
{
    nnSetDivColorRandom(iStrip * 10007 + iMeshset * 7 + iSubobj);
}

void nnPutColorNTexture(Sint32 nTexture)
{
    // Negative counts and counts above 7 both give the last colour.
    const int idx = nTexture < 0 ? 7 : std::min(nTexture, 7);
    glColor3fv(kTextureCountColor[idx]);
}

void nnPutColorNWeight(const NNS_VTXLISTPTR* vlistptr)
{
    if (vlistptr->fType & NNF_VTXTYPE_GL) {
        const NNS_VTXLIST_GL_DESC* d = static_cast<const NNS_VTXLIST_GL_DESC*>(vlistptr->pVtxList);
        Sint32 n = 0;
        for (Sint32 i = 0; i < d->nArray; ++i) {
            // If several matrix index arrays exist, the last one's Size counts; with none, the
            // count is 0.
            if (d->pArray[i].Type == NND_VTXARRAYTYPE_GL_MTXIDX) {
                n = d->pArray[i].Size;
            }
        }
        // Counts above 4 have no colour of their own.
        if (n >= 0 && n <= 4) {
            glColor3fv(kWeightCountColor[n]);
        }
    } else if (vlistptr->fType & NNF_VTXTYPE_COMMON_MASK) {
        const NNS_VTXLIST_COMMON_DESC* d = static_cast<const NNS_VTXLIST_COMMON_DESC*>(vlistptr->pVtxList);
        int idx;
        // Only a single bit in 0x3E00, or no bit at all, selects a colour; any other pattern
        // leaves the GL colour unchanged.
        switch (d->List0.fType & 0x3E00) {
        case 0:
            idx = 0;
            break;
        case 0x200:
            idx = 1;
            break;
        case 0x400:
            idx = 2;
            break;
        case 0x800:
            idx = 3;
            break;
        case 0x1000:
            idx = 4;
            break;
        default:
            return;
        }
        glColor3fv(kWeightCountColor[idx]);
    }
}

void nnSetDivColor(Float r, Float g, Float b, Float a)
{
    glColor4f(r, g, b, a);
}

void nnPutWireColor()
{
    glColor4fv(&nngWireColor.r);
}

void nnSetNormalLength(Float len)
{
    nngNormalLength = len;
}

void nnSetTangentLength(Float len)
{
    nngTangentLength = len;
}

void nnSetBinormalLength(Float len)
{
    nngBinormalLength = len;
}

void nnSetNormalColor(Float r, Float g, Float b, Float a)
{
    nngNormalColor = {r, g, b, a};
}

void nnSetTangentColor(Float r, Float g, Float b, Float a)
{
    nngTangentColor = {r, g, b, a};
}

void nnSetBinormalColor(Float r, Float g, Float b, Float a)
{
    nngBinormalColor = {r, g, b, a};
}

void nnSetWireColor(Float r, Float g, Float b, Float a)
{
    nngWireColor = {r, g, b, a};
}

void nnPutDisableTexturesGL()
{
    // Only units 1 to 3 are turned off; unit 0 keeps its array, and the client active unit is left
    // at unit 3.
    for (GLenum unit = 1; unit < 4; ++unit) {
        _glClientActiveTexture(GL_TEXTURE0 + unit);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
}

void nnPutFixedMaterialGL()
{
    glDisable(GL_CULL_FACE);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 0);
    glDisable(GL_VERTEX_PROGRAM_TWO_SIDE);
    glDisable(GL_LIGHTING);
    nnPutFogSwitchGL(NNE_FALSE);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_COLOR_MATERIAL);
    // Blending uses source alpha over the destination, with depth writes on and a less-or-equal
    // depth test.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    _glBlendEquation(GL_FUNC_ADD);
    glDisable(GL_COLOR_LOGIC_OP);
    glDisable(GL_ALPHA_TEST);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    nnBindFixedShaderGL();
    const GLfloat white[4] = {1, 1, 1, 1};
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, white);
}

// Writes the cofactor matrix, which equals the inverse transpose times the determinant. Only the
// upper 3×3 of dst changes, and dst may be src because all cofactors are computed first.
void nnInvertTransposeMatrix33NotNormalized(NNS_MATRIX* dst, const NNS_MATRIX* src)
{
    Float c[9];
    cofactors(c, src);
    for (int col = 0; col < 3; ++col) {
        for (int r = 0; r < 3; ++r) {
            dst->M[4 * col + r] = c[3 * col + r];
        }
    }
}

void nnInvertTransposeMatrix33(NNS_MATRIX* dst, const NNS_MATRIX* src)
{
    Float c[9];
    cofactors(c, src);
    const Float* m = src->M;
    // The determinant comes from expanding along the first column, and a singular matrix yields an
    // all-zero 3×3. E.g. a uniform scale of 2 has cofactors of 4, a determinant of 8, and gives
    // 0.5 on the diagonal.
    const Float det = m[0] * c[0] + m[1] * c[1] + m[2] * c[2];
    const Float inv = det == 0.0f ? 0.0f : 1.0f / det;
    for (int col = 0; col < 3; ++col) {
        for (int r = 0; r < 3; ++r) {
            dst->M[4 * col + r] = c[3 * col + r] * inv;
        }
    }
}
