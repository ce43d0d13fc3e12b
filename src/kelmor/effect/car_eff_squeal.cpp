/*
 * Builds and draws the skid-mark bands of one car's four tyres. Each update first fades every
 * stored vertex. Then, for each tyre that skids on marking ground, it appends one vertex pair
 * through createEffect and pushData. A tyre that stops marking gets one transparent closing pair.
 * Per tyre, the vertex and alpha vectors stay the same length and in step, and m_strip_start
 * indexes into them, so every erase must shift all three alike.
 */
#include "kelmor/effect/car_eff_squeal.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "kernel/graphics.h"
#include "kernel/tallowmir/glprocs_link.h"
#include "kelmor/effect/effect_texture.h"
#include "nn/nnmath.h"
#include "nn/nnstdshader.h"

namespace {

const char* const TexturePath = "./data-kelmor/effect/";

// Mud, wire netting, river and wall triangles leave no mark.
const tdGroundAttribute NO_MARK = 0x1004c;

int l_GetTextureID(tdGroundAttribute hattr) { return (hattr & NO_MARK) != 0 ? -1 : 0; }

// For an opacity of 0 or more, which the fade only writes.
NNS_RGBA8888 whiteAlpha(float ha)
{
    // For 0.6 this gives 153 in the low byte, the byte that carries the opacity; values at or
    // above 1 clamp to 255.
    const float a = ha * 255.0f;
    return 0xFFFFFF00u | NNS_RGBA8888(a < 255.0f ? int(a) : 255);
}

clVector3 axis(const clMatrix& hm, int hrow)
{
    clVector3 v(hm.list[4 * hrow], hm.list[4 * hrow + 1], hm.list[4 * hrow + 2]);
    v.normalize();
    return v;
}

}  // namespace

clCarEffSqueal::clCarEffSqueal()
{
    for (int t = 0; t < 4; ++t) {
        m_PrimitiveContainer[t].reserve(RESERVE);
        m_SquealContainer[t].reserve(RESERVE);
        m_old_tire_pos[t].zero();
    }
    m_texture.reset(new clEffectTexture(TexturePath, "sp_ef_tiya.dds"));
}

clCarEffSqueal::~clCarEffSqueal() {}

bool clCarEffSqueal::isTextureLoaded() const { return m_texture->isLoaded(); }

void clCarEffSqueal::alphaAttenuation()
{
    for (int t = 0; t < 4; ++t) {
        std::vector<_stSquealData>& d = m_SquealContainer[t];
        std::vector<NNS_PRIM3D_PCT>& v = m_PrimitiveContainer[t];
        for (size_t i = 0; i < d.size(); ++i) {
            // Each call takes 0.01 off every vertex, so a pair laid at 0.6 reaches 0 after 60
            // updates; negative values leave the colour as it was.
            d[i].m_alpha -= 0.01f;
            if (d[i].m_alpha >= 0.0f) {
                v[i].Col = whiteAlpha(d[i].m_alpha);
            }
        }
        // Only the front pair, the oldest, is tested, and at most one pair (two vertices) goes per
        // call, matching the one pair a frame that is laid.
        if (!d.empty() && d[0].m_alpha <= 0.0f) {
            const size_t n = d.size() < 2 ? d.size() : 2;
            d.erase(d.begin(), d.begin() + long(n));
            v.erase(v.begin(), v.begin() + long(n));
            std::vector<size_t>& s = m_strip_start[t];
            for (size_t& i : s) {
                // Strip starts shift with the erase: with n of 2, a start of 6 becomes 4, and a
                // start of 2 or less becomes 0.
                i = i > n ? i - n : 0;
            }
            // A strip now at the front is no longer a later one.
            s.erase(std::remove(s.begin(), s.end(), size_t(0)), s.end());
        }
    }
}

void clCarEffSqueal::update(clVector3* htirepos, const clMatrix& hposture, tdGroundAttribute* hattr, bool b_squeal,
                            bool* bTireFly)
{
    alphaAttenuation();
    bool laying[4] = {false, false, false, false};
    if (b_squeal) {
        for (int t = 0; t < 4; ++t) {
            const clVector3& p = htirepos[t];
            const clVector3& o = m_old_tire_pos[t];
            // A tyre on no-mark ground, one whose position is unchanged since the last update, or
            // one in the air lays nothing this frame.
            if (l_GetTextureID(hattr[t]) < 0 || (p.x == o.x && p.y == o.y && p.z == o.z) || bTireFly[t]) {
                continue;
            }
            // If last frame had no skid and the tyre was on the ground, both flags are false and
            // the pair gets the start look; if last frame skidded with the tyre grounded, the band
            // continues.
            const bool begin = m_old_bTireFly[t] == m_old_bSqueal;
            if (!m_old_bTireSqueal[t] && !m_PrimitiveContainer[t].empty()) {
                m_strip_start[t].push_back(m_PrimitiveContainer[t].size());
            }
            createEffect(t, hposture, &htirepos[t], hattr[t], begin, false);
            laying[t] = true;
        }
    }
    for (int t = 0; t < 4; ++t) {
        // A tyre that marked last frame but not now gets one closing pair at its current position.
        if (m_old_bTireSqueal[t] && !laying[t]) {
            createEffect(t, hposture, &htirepos[t], hattr[t], false, true);
        }
        m_old_bTireSqueal[t] = laying[t];
    }
    setOldStatus(htirepos, bTireFly, hattr, b_squeal);
}

void clCarEffSqueal::setOldStatus(const clVector3* htirepos, const bool* bTireFly, const tdGroundAttribute* hattr,
                                  bool b_squeal)
{
    for (int t = 0; t < 4; ++t) {
        m_old_tire_pos[t] = htirepos[t];
        m_old_bTireFly[t] = bTireFly[t];
        m_old_attr[t] = hattr[t];
    }
    m_old_bSqueal = b_squeal;
}

void clCarEffSqueal::createEffect(int t, const clMatrix& hposture, clVector3* vNow, tdGroundAttribute hattr,
                                  bool begin_squeal, bool end_squeal)
{
    const clVector3 side = axis(hposture, 0);
    clVector3 adjust = axis(hposture, 1);
    adjust *= 2.0f;
    // Closing pairs arrive here without the ground check, so on no-mark ground they are not laid.
    if (l_GetTextureID(hattr) < 0) {
        return;
    }
    NNS_PRIM3D_PCT right, left;
    // Each vertex sits 2 units to one side along the car's X axis and 2 units along its Y axis
    // from the tyre point.
    right.Pos = {vNow->x + adjust.x + 2.0f * side.x, vNow->y + adjust.y + 2.0f * side.y,
                 vNow->z + adjust.z + 2.0f * side.z};
    left.Pos = {vNow->x + adjust.x - 2.0f * side.x, vNow->y + adjust.y - 2.0f * side.y,
                vNow->z + adjust.z - 2.0f * side.z};
    _stSquealData d;
    // Marks that begin, or that come right after no-mark ground, use the right half of the texture
    // at v 0.2; the others use the left half at v 0.05.
    if (begin_squeal || l_GetTextureID(m_old_attr[t]) < 0) {
        left.Tex = {0.5f, 0.2f};
        right.Tex = {1.0f, 0.2f};
        d.m_alpha = 0.6f;
    } else if (end_squeal) {
        left.Tex = {0.0f, 0.05f};
        right.Tex = {0.5f, 0.05f};
        d.m_alpha = 0.0f;
    } else {
        left.Tex = {0.0f, 0.05f};
        right.Tex = {0.5f, 0.05f};
        d.m_alpha = 0.6f;
    }
    // 0x99 is 153, the opacity 0.6 in the low byte as whiteAlpha writes it; a closing pair gets 0
    // and stays invisible.
    left.Col = right.Col = d.m_alpha > 0.0f ? 0xFFFFFF99u : 0xFFFFFF00u;
    pushData(t, right, d);
    pushData(t, left, d);
}

void clCarEffSqueal::pushData(int t, const NNS_PRIM3D_PCT& hvtx, const _stSquealData& hdata)
{
    m_PrimitiveContainer[t].push_back(hvtx);
    m_SquealContainer[t].push_back(hdata);
}

void clCarEffSqueal::draw()
{
    if (m_PrimitiveContainer[0].empty() && m_PrimitiveContainer[1].empty() && m_PrimitiveContainer[2].empty() &&
        m_PrimitiveContainer[3].empty()) {
        return;
    }
    if (!clGraphics::isLive()) {
        return;
    }
    NNS_MATRIX unit, scale, m;
    nnMakeUnitMatrix(&unit);
    nnMakeScaleMatrix(&scale, 1.0f, 1.0f, 1.0f);
    nnMultiplyMatrix(&m, &unit, &scale);
    // Scale 1 leaves the unit matrix unchanged, so the marks use the camera matrix alone and their
    // vertices are in world space.
    nnMultiplyMatrix(&m, &clGraphics::getInstance().getView().getCameraMatrix(), &m);
    nnSetPrimitive3DMatrix(&m);
    nnSetPrimitiveBlend(NNE_PRIM_BLEND_BLEND);
    nnSetPrimitiveTexNum(m_texture->list(), 0);
    nnSetPrimitiveTexState(NNE_PRIM_TEXBLEND_MODULATE, NNE_PRIM_TEXCOORD_UV, NNE_PRIM_TEXWRAP_REPEAT,
                           NNE_PRIM_TEXWRAP_REPEAT);
    nnBeginDrawPrimitive3D(NNE_PRIM3D_FMT_PCT, NNE_PRIM_ALPHABLEND_ON, NNE_PRIM_LIGHT_DISABLE, NNE_PRIM_CULL_R);
    glEnable(GL_BLEND);
    // Reverse subtract with these factors writes destination minus source times source alpha, so
    // the marks darken what is already drawn; the add equation is restored before drawing ends.
    _glBlendEquation(GL_FUNC_REVERSE_SUBTRACT);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    for (int t = 0; t < 4; ++t) {
        const std::vector<NNS_PRIM3D_PCT>& v = m_PrimitiveContainer[t];
        size_t first = 0;
        // The loop runs once more than there are strip starts: for starts 4 and 10 in 14 vertices,
        // it draws 0 to 4, 4 to 10 and 10 to 14.
        for (size_t i = 0; i <= m_strip_start[t].size(); ++i) {
            const size_t end = i < m_strip_start[t].size() ? m_strip_start[t][i] : v.size();
            if (end > first) {
                nnDrawPrimitive3D(NNE_PRIM_TRIANGLE_STRIP, v.data() + first, Sint32(end - first));
            }
            first = end;
        }
    }
    _glBlendEquation(GL_FUNC_ADD);
    nnEndDrawPrimitive3D();
}
