/*
 * Builds a car body's forward and sideways unit axes and its mean height from four wheel contact
 * points. unitOrZero scales a difference vector to unit length, or writes zero when the length is
 * not positive.
 */
#include "carcore/mmath2.h"

namespace {

void unitOrZero(stVector3* out, float x, float y, float z)
{
    float len = clVector3(x, y, z).calcLength();
    if (len > 0.0f) {
        out->x = x / len;
        out->y = y / len;
        out->z = z / len;
    } else {
        out->x = 0.0f;
        out->y = 0.0f;
        out->z = 0.0f;
    }
}

}  // namespace

void CalcPosture(const stVector3* hfl, const stVector3* hfr, const stVector3* hrl, const stVector3* hrr,
                 stVector3* hret, float* hret_y, float hfp)
{
    // For example, hfp = 0.5 takes the midpoints of the front pair and the rear pair; hfp = 1 uses
    // only the left wheels.
    float g = 1.0f - hfp;
    float fx = hfp * hfl->x + g * hfr->x;
    float fy = hfp * hfl->y + g * hfr->y;
    float fz = hfp * hfl->z + g * hfr->z;
    float rx = hfp * hrl->x + g * hrr->x;
    float ry = hfp * hrl->y + g * hrr->y;
    float rz = hfp * hrl->z + g * hrr->z;
    unitOrZero(&hret[2], fx - rx, fy - ry, fz - rz);

    // Middle of the right side minus middle of the left side, so this axis points to the right,
    // whatever hfp is.
    float sx = (hfr->x + hrr->x) / 2.0f - (hfl->x + hrl->x) / 2.0f;
    float sy = (hfr->y + hrr->y) / 2.0f - (hfl->y + hrl->y) / 2.0f;
    float sz = (hfr->z + hrr->z) / 2.0f - (hfl->z + hrl->z) / 2.0f;
    unitOrZero(&hret[0], sx, sy, sz);

    *hret_y = ((hfr->y + hfl->y) + (hrr->y + hrl->y)) * 0.25f;
}
