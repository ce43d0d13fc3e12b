/*
 * Implements the row-major matrix's fill, product, determinant and two inverses, plus
 * re-orthonormalising the rotation block. Values stored by set, the product, determinant and
 * inverse pass through mathChk. determinant and inverse share the cofactor helpers, and inverse
 * divides each transposed cofactor by the determinant.
 */
#include "service/matrix44f.h"

#include <utility>

namespace nsSystem {
namespace nsMath {

void clMatrix44f::identity()
{
    set(1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
}

void clMatrix44f::set(float h00, float h01, float h02, float h03, float h10, float h11, float h12, float h13,
                      float h20, float h21, float h22, float h23, float h30, float h31, float h32, float h33)
{
    const float v[16] = {h00, h01, h02, h03, h10, h11, h12, h13, h20, h21, h22, h23, h30, h31, h32, h33};
    for (int i = 0; i < 16; ++i) {
        m_list[i] = v[i];
        mathChk(v[i]);
    }
}

void clMatrix44f::setRow(int hrow, const clVector4f& hvec)
{
    float* r = &m_list[4 * hrow];
    r[0] = hvec.m_x;
    r[1] = hvec.m_y;
    r[2] = hvec.m_z;
    r[3] = hvec.m_w;
}

// Writes only column 3 of rows 0 to 2; the rotation block and row 3 are kept.
void clMatrix44f::setTranslate(const clVector3f& hpos)
{
    m_list[3] = hpos.m_x;
    m_list[7] = hpos.m_y;
    m_list[11] = hpos.m_z;
}

clMatrix44f clMatrix44f::operator*(const clMatrix44f& hmat) const
{
    clMatrix44f r;
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            // Row of this times column of hmat, so for column vectors hmat applies first; e.g.
            // translating by (1,0,0) times translating by (0,2,0) puts 1 and 2 in elements 3 and
            // 7.
            float s = m_list[4 * row] * hmat.m_list[col];
            s += m_list[4 * row + 1] * hmat.m_list[4 + col];
            s += m_list[4 * row + 2] * hmat.m_list[8 + col];
            s += m_list[4 * row + 3] * hmat.m_list[12 + col];
            mathChk(s);
            r.m_list[4 * row + col] = s;
        }
    }
    return r;
}

void clMatrix44f::inverse2(clMatrix44f* hdst) const
{
    *hdst = *this;
    // The three swaps transpose the upper 3x3 block; row 3 is copied unchanged.
    std::swap(hdst->m_list[1], hdst->m_list[4]);
    std::swap(hdst->m_list[2], hdst->m_list[8]);
    std::swap(hdst->m_list[6], hdst->m_list[9]);
    hdst->m_list[3] = -m_list[3];
    hdst->m_list[7] = -m_list[7];
    hdst->m_list[11] = -m_list[11];
}

namespace {

// Determinant of the 3x3 minor left when row hr and column hc are struck out.
float minor3(const float* m, int hr, int hc)
{
    // Collects the nine kept elements row by row, then expands along the first three of them.
    float a[9];
    int k = 0;
    for (int r = 0; r < 4; ++r) {
        if (r == hr) {
            continue;
        }
        for (int c = 0; c < 4; ++c) {
            if (c != hc) {
                a[k++] = m[4 * r + c];
            }
        }
    }
    return a[0] * (a[4] * a[8] - a[5] * a[7]) - a[1] * (a[3] * a[8] - a[5] * a[6]) +
           a[2] * (a[3] * a[7] - a[4] * a[6]);
}

float cofactor(const float* m, int hr, int hc)
{
    const float d = minor3(m, hr, hc);
    return ((hr + hc) % 2 == 0) ? d : -d;
}

}  // namespace

float clMatrix44f::determinant() const
{
    float d = 0.0f;
    // Laplace expansion along row 0.
    for (int c = 0; c < 4; ++c) {
        d += m_list[c] * cofactor(m_list, 0, c);
    }
    mathChk(d);
    return d;
}

clMatrix44f clMatrix44f::inverse() const
{
    const float det = determinant();
    clMatrix44f r;
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            // Adjugate: the cofactor matrix transposed.
            const float v = cofactor(m_list, col, row) / det;
            mathChk(v);
            r.m_list[4 * row + col] = v;
        }
    }
    return r;
}

void clMatrix44f::computeZX()
{
    // Row 0 is taken as the x axis and row 2 as the z axis. y = z × x is built first, then z again
    // from x × y, then x from y × z. Elements 3, 7 and 11 and row 3 are left as they were.
    const clVector3f x(m_list[0], m_list[1], m_list[2]);
    const clVector3f z(m_list[8], m_list[9], m_list[10]);
    clVector3f y = z.cross(x);
    y.normalize();
    clVector3f z2 = x.cross(y);
    z2.normalize();
    clVector3f x2 = y.cross(z2);
    x2.normalize();
    m_list[0] = x2.m_x;
    m_list[1] = x2.m_y;
    m_list[2] = x2.m_z;
    m_list[4] = y.m_x;
    m_list[5] = y.m_y;
    m_list[6] = y.m_z;
    m_list[8] = z2.m_x;
    m_list[9] = z2.m_y;
    m_list[10] = z2.m_z;
}

}  // namespace nsMath
}  // namespace nsSystem
