/*
 * Maps a world (x, z) onto a stage's mini-map picture in three steps. It first rotates about y by
 * the stage angle plus an adjustment. It then normalises into the stage's box to get (u, v).
 * Finally it scales (u, v) into console pixels, mirroring u when asked. Stage ids outside 0..3
 * count as stage 0 in both steps.
 */
#include "kelmor/console/race_console_map_projection.h"

#include <cmath>

namespace nsConsoleMap {

const stStageInfo stage_info[4] = {
    {"Bluster Canyon", 1882, -6932.28f, -7453.422f, 4964.502f, 16266.435f, 90.0f, 256.0f, 512.0f},
    {"Isolate Jungle", 90, -6777.7847f, -8634.467f, 7340.4634f, 19845.135f, 45.0f, 256.0f, 512.0f},
    {"Carivou Valley", 1756, -9165.106f, -12582.694f, 8173.806f, 22058.201f, 90.0f, 256.0f, 512.0f},
    {"Industrial Hill", 1174, -8085.289f, -15168.159f, 9037.458f, 19127.064f, 90.0f, 256.0f, 512.0f},
};
const float l_stage_rotate_adjust[4] = {-0.5f, -0.4f, -0.42f, -0.5f};

namespace {

const float PICTURE_SCALE = 1.25f;
const float PICTURE_X = -32.0f;

}  // namespace

void calcWorldPosToUV(int hstage, float hx, float hz, float* hu, float* hv)
{
    const int s = hstage >= 0 && hstage < 4 ? hstage : 0;
    const stStageInfo& info = stage_info[s];
    // The table's degrees go into the turn as radians: the pictures are
    // drawn for these angles. (x, 0, z) times the turn about y.
    const float t = info.m_dir + l_stage_rotate_adjust[s];
    const float c = std::cos(t), sn = std::sin(t);
    const float x = (hx * c + 0.0f) + hz * sn;
    const float z = (hx * -sn + 0.0f) + hz * c;
    *hu = (x - info.m_sx) / (info.m_ex - info.m_sx);
    *hv = (z - info.m_sz) / (info.m_ez - info.m_sz);
}

void calcWorldPosToImagePos(int hstage, bool hmirror, float hx, float hz, float* houtx, float* houtz)
{
    const stStageInfo& info = stage_info[hstage >= 0 && hstage < 4 ? hstage : 0];
    float u, v;
    calcWorldPosToUV(hstage, hx, hz, &u, &v);
    // u 0 maps to x -32 and u 1 maps to 256 × 1.25 − 32 = 288. v 1 maps to y 640. Mirroring flips
    // only u.
    if (hmirror) {
        u = 1.0f - u;
    }
    *houtx = info.m_img_size_w * PICTURE_SCALE * u + PICTURE_X;
    *houtz = PICTURE_SCALE * info.m_img_size_h * v;
}

}  // namespace nsConsoleMap
