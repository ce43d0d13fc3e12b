/*
 * Spawns short-lived smoke, dust, spray and mud puffs from pooled effect objects, one pool per
 * entry of the two tables below. createRunSmoke picks a pool from the tyre's ground bits and fills
 * one object from a row of the run table. createLandingSmoke bursts up to six clouds and one
 * gravel piece, and createCaribouSmoke adds up to two dust puffs. Each creator sets position,
 * velocity, rotation, scale and alpha rates on objects taken from a pool; a per-object update
 * procedure is set only for mud and landing gravel. m_pos records the last point a creator was
 * called with.
 */
#include "kelmor/effect/car_smoke_manager.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kelmor/effect/car_eff_model_list.h"
#include "kelmor/race/game_io.h"
#include "kernel/draw_primitive.h"
#include "kernel/graphics.h"

using namespace nsKelmorGameDef;

namespace {

// Capacity of each pool, in the same order as the model files.
const int ARRAY_MAX[clCarSmokeManager::POOL_NUM] = {200, 50, 30, 30, 200, 200, 200, 200,
                                                    50,  200, 200, 30, 30, 400, 200, 200};
// Some pools load the same file but keep separate capacities and uses: pools 7, 11 and 13 share
// one file, and so do pools 8 and 12.
const char* const MODEL_FILE_NAME[clCarSmokeManager::POOL_NUM] = {
    "ef_ch_smoke2.lno",      "ef_ch_gravel.lno",      "ef_ch_cloud_dast2.lno", "ef_ch_gravel2.lno",
    "ef_ch_smoke3.lno",      "ef_ch_smoke4.lno",      "ef_ch_smoke5.lno",      "ef_ch_snowsmoke.lno",
    "ef_ch_gravel3.lno",     "ef_ch_icecrash_a.lno",  "ef_ch_icecrash_b.lno",  "ef_ch_snowsmoke.lno",
    "ef_ch_gravel3.lno",     "ef_ch_snowsmoke.lno",   "ef_ch_gc_doro.lno",     "ef_ch_fc_doro.lno",
};
const char* const MODEL_DIR = "data-kelmor/effect/";
// One row of a run puff: height above the tyre (one less in the factory's
// mud), drift along the force, rise, size and growth, end alpha.
struct stRunRow {
    float lift;
    float drift;
    float rise_lo, rise_hi;
    float scale_lo, scale_hi;
    float grow_lo, grow_hi;
    float end_alpha;
};
// [computer, player][dust, mud]
const stRunRow l_run_rows[2][2] = {
    {{1.0f, -0.2f, 0.1f, 0.3f, 0.6f, 1.0f, 0.4f, 0.6f, 0.01f}, {3.0f, 10.0f, 1.5f, 1.8f, 2.5f, 3.0f, 0.01f, 0.02f, 0.0f}},
    {{1.0f, -3.0f, 0.1f, 0.3f, 0.7f, 1.3f, 0.12f, 0.16f, 0.2f}, {3.0f, -4.0f, 1.3f, 1.4f, 1.2f, 1.5f, 0.01f, 0.02f, 0.0f}},
};

// Rise factor for each of the six landing clouds, by index.
const float TransVecY[6] = {0.3f, 0.6f, 0.5f, 0.3f, 0.6f, 0.5f};

}  // namespace

// Each call lowers the vertical velocity by 0.15 and hides the puff once its frame count passes
// 12.
void UpdateDoro(clEffectObject& o)
{
    o.m_TransVec.y -= 0.15f;
    if (o.m_Frame > 12) {
        o.m_fAlpha = 0.0f;
    }
}

// Same as UpdateDoro with a smaller pull of 0.1 per call, used for the landing gravel.
void UpdateLandGravel(clEffectObject& o)
{
    o.m_TransVec.y -= 0.1f;
    if (o.m_Frame > 12) {
        o.m_fAlpha = 0.0f;
    }
}

void clCarSmokeManager::create()
{
    // Later calls keep the first instance.
    if (sm_instance == nullptr) {
        sm_instance = new clCarSmokeManager();
    }
}

clCarSmokeManager::clCarSmokeManager()
    : clEffectPoolSet(MODEL_DIR, MODEL_FILE_NAME, ARRAY_MAX, POOL_NUM), m_pos(0.0f, 0.0f, 0.0f)
{
    // Without a live game io the stage counts as the canyon, which decides which mud pool is used.
    m_stage_id = clGameIo::isLive() ? clGameIo::getInstance().getStageId() : STAGE_ID_GRAND_CANYON;
}

clCarSmokeManager::~clCarSmokeManager() {}

void clCarSmokeManager::createRunSmoke(const clVector3* hpos, const clMatrix& hposture, const clVector3& hforce,
                                       int hid, bool bActive, tdGroundAttribute Ground)
{
    if (m_no_smoke_flg) {
        return;
    }
    // The first matching bit wins, in this order: soil, rock, dirt, snow, ice, mud. Example: soil
    // and snow both set choose pool 4. Mud has a pool only on two stages; any other ground raises
    // nothing.
    int pool;
    if (Ground & SOIL) {
        pool = 4;
    } else if (Ground & ROCK) {
        pool = 6;
    } else if (Ground & DART1) {
        pool = 0;
    } else if (Ground & SNOW1) {
        pool = 7;
    } else if (Ground & ICE1) {
        pool = 9;
    } else if (Ground & MUD1) {
        if (m_stage_id == STAGE_ID_GRAND_CANYON) {
            pool = 14;
        } else if (m_stage_id == STAGE_ID_FACTORY) {
            pool = 15;
        } else {
            return;
        }
    } else {
        return;
    }
    // Set before the ice and pool checks, so it records the tyre even when no puff appears.
    m_pos = *hpos;
    const clVector3 side = EffectTireSide(hposture, hid);
    const float s = getRandomf(0.01f, 0.02f);
    if (pool == 9) {
        return;  // ice raises no tyre smoke
    }
    clEffectPool& ep = pool_(pool);
    // A full pool drops the puff rather than reusing a live one.
    if (ep.idleNum() == 0) {
        return;
    }
    const clVector3& P = *hpos;
    const clVector3& F = hforce;
    const bool front = hid == 0 || hid == 1;
    if (!bActive && !front) {
        return;  // a computer car raises from its front tyres only
    }
    const bool mud = pool == 14 || pool == 15;
    // A computer car's puff stands in the world beside its tyre; a player's
    // rides its tyre, as an offset from it.
    clVector3 base(0.0f, 0.0f, 0.0f);
    // near is side itself, so a computer puff sits three side vectors out from the tyre, pushed
    // further by s times the force.
    if (!bActive) {
        const clVector3 near = side;
        base.init(P.x + 2.0f * side.x + near.x + s * F.x, P.y, P.z + 2.0f * side.z + near.z + s * F.z);
    }
    const stRunRow& row = l_run_rows[bActive ? 1 : 0][mud ? 1 : 0];
    clEffectObject* o = ep.take();
    const float rx = getRandomf(-3.0f, 3.0f);
    const float ry = getRandomf(0.0f, 1.0f);
    const float rz = getRandomf(-3.0f, 3.0f);
    // Example, player on dust: lift 1 plus ry in [0, 1] puts the puff 1 to 2 above its tyre.
    // Factory mud takes one more off.
    o->m_Trans.init(base.x + rx, base.y + row.lift - (pool == 15 ? 1.0f : 0.0f) + ry, base.z + rz);
    float vy = getRandomf(row.rise_lo, row.rise_hi);
    if (pool == 15) vy *= 0.5f;
    // Example: player dust drift -3, s 0.015 and force x 100 give an x speed of -4.5, against the
    // force.
    o->m_TransVec.init(row.drift * s * F.x, vy, row.drift * s * F.z);
    o->m_Rot.init(0.0f, 0.0f, getRandomf(0.0f, 360.0f));
    o->m_RotVec.zero();
    o->m_fScale = getRandomf(row.scale_lo, row.scale_hi);
    o->m_fScaleVec = getRandomf(row.grow_lo, row.grow_hi);
    if (mud) {
        o->m_fAlpha = 1.0f;
        o->m_fAlphaVec = 0.0f;
        o->m_pUpdateProc = UpdateDoro;
    } else if (bActive) {
        // The raw ground bits: soil over snow fades as snow does.
        const bool snow = (Ground & SNOW1) != 0 && (Ground & ROCK) == 0;
        o->m_fAlpha = snow ? getRandomf(0.3f, 0.4f) : getRandomf(0.5f, 0.6f);
        o->m_fAlphaVec = -getRandomf(0.05f, 0.06f);
    } else if (pool == 7) {
        o->m_fAlpha = getRandomf(0.45f, 0.5f);
        o->m_fAlphaVec = -getRandomf(0.055f, 0.065f);
    } else {
        o->m_fAlpha = getRandomf(0.8f, 0.9f);
        o->m_fAlphaVec = -getRandomf(0.1f, 0.12f);
    }
    o->m_fEndAlpha = row.end_alpha;
    o->m_pTargetTrans = bActive ? hpos : nullptr;
}

// Unlike the other creators this one ignores the no-smoke flag, and each of its two takes is
// skipped on its own when the pool runs dry.
void clCarSmokeManager::createCaribouSmoke(const clVector3* hpos)
{
    m_pos = *hpos;
    clEffectPool& ep = pool_(POOL_CARIBOU);
    const clVector3& P = *hpos;
    for (int k = 0; k < 2; ++k) {
        clEffectObject* o = ep.take();
        if (o == nullptr) {
            continue;
        }
        const float rx = getRandomf(-3.0f, 3.0f);
        const float ry = getRandomf(0.0f, 1.0f);
        const float rz = getRandomf(-3.0f, 3.0f);
        o->m_Trans.init(P.x + rx, P.y + 1.0f + ry, P.z + rz);
        o->m_TransVec.init(0.0f, getRandomf(0.1f, 0.3f), 0.0f);
        o->m_Rot.init(0.0f, 0.0f, getRandomf(0.0f, 360.0f));
        o->m_RotVec.zero();
        o->m_fScale = getRandomf(0.5f, 0.8f);
        o->m_fScaleVec = getRandomf(0.8f, 0.15f);
        o->m_fAlpha = getRandomf(0.6f, 0.8f);
        o->m_fAlphaVec = -getRandomf(0.08f, 0.09f);
        o->m_fEndAlpha = 0.1f;
        o->m_pTargetTrans = nullptr;
    }
}

void clCarSmokeManager::createLandingSmoke(const clVector3& hpos, const clMatrix& hposture, const clVector3& hforce,
                                           int hid, float hheight, tdGroundAttribute Ground)
{
    if (m_no_smoke_flg) {
        return;
    }
    m_pos = hpos;
    // Snow or ice counts only when no soil, rock or dirt bit is set; it chooses pools 11 and 12
    // instead of 2 and 3.
    const bool snow = (Ground & (SNOW1 | ICE1)) != 0 && (Ground & (SOIL | ROCK | DART1)) == 0;
    clEffectPool& clouds = pool_(snow ? 11 : 2);
    clEffectPool& gravel = pool_(snow ? 12 : 3);
    // Example: a height of 10 gives h 0.5, and 30 or more gives 1. The sign of the height is
    // ignored.
    const float h = std::fmin(std::fabs(hheight * 0.05f), 1.0f);
    clVector3 side = EffectTireSide(hposture, hid);
    side *= 2.0f;
    for (int i = 0; i < 6; ++i) {
        clEffectObject* o = clouds.take();
        if (o == nullptr) {
            // The first empty take ends the clouds, leaving fewer than six.
            break;
        }
        o->m_Trans.init(hpos.x + side.x + getRandomf(-3.0f, 3.0f), hpos.y + getRandomf(0.0f, 1.0f),
                        hpos.z + side.z + getRandomf(-3.0f, 3.0f));
        // min(h, 0.3) + 0.7 keeps the factor within 0.7 to 1.0. With h 0.5 and TransVecY 0.6, the
        // rise is 0.48 to 0.6.
        const float rise = getRandomf(0.8f, 1.0f) * (std::fmin(h, 0.3f) + 0.7f) * TransVecY[i];
        o->m_TransVec.init(-0.1f * hforce.x, rise, -0.1f * hforce.z);
        o->m_Rot.init(0.0f, 0.0f, getRandomf(0.0f, 360.0f));
        o->m_RotVec.zero();
        o->m_fScale = 3.0f * getRandomf(0.9f, 1.0f);
        o->m_fScaleVec = getRandomf(0.1f, 0.2f);
        o->m_fAlpha = 1.0f;
        o->m_fAlphaVec = -getRandomf(0.035f, 0.04f);
        o->m_fEndAlpha = 0.01f;
        o->m_pTargetTrans = nullptr;
    }
    clEffectObject* g = gravel.take();
    if (g != nullptr) {
        g->m_Trans.init(hpos.x + side.x, hpos.y + 1.0f, hpos.z + side.z);
        // The gravel rises at h times 1.4 to 1.8, and UpdateLandGravel pulls it back by 0.1 per
        // call.
        g->m_TransVec.init(0.0f, h * getRandomf(1.4f, 1.8f), 0.0f);
        g->m_Rot.init(0.0f, 0.0f, getRandomf(0.0f, 360.0f));
        g->m_RotVec.zero();
        g->m_fScale = getRandomf(0.8f, 1.0f);
        g->m_fScaleVec = 0.0f;
        g->m_fAlpha = 1.0f;
        g->m_fAlphaVec = 0.0f;
        g->m_fEndAlpha = 0.0f;
        g->m_pUpdateProc = UpdateLandGravel;
        g->m_pTargetTrans = nullptr;
    }
}
