/*
 * Simulates and draws water particles for cars on stages that have rivers, water areas or water
 * collision data. Each car takes a handle and is given its body matrix every frame. update
 * subtracts the previous matrix to get the car's motion, tests eight points of the car against the
 * stage water, and turns the points under water into droplets, bow waves and splashes. All effects
 * come from 200 shared records that move between a free list and four lists, one per kind.
 * advance_ ages each record by its range and frees it once its time reaches 1. The public class
 * forwards every call to clImpl.
 */
#include "kelmor/effect/effect_water.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <list>
#include <string>
#include <vector>

#include "kelmor/coll/water_def.h"
#include "kelmor/effect/car_eff_model_list.h"
#include "kelmor/effect/effect_water_impl.h"
#include "kelmor/race/game_io.h"
#include "kernel/draw_primitive.h"
#include "kernel/graphics.h"
#include "nn/nnmath.h"

using namespace nsKelmorGameDef;

namespace {

// This is a total for all four kinds together. Once every record is live, take_ returns null and
// new effects are dropped.
const int EFFECT_MAX = 200;
// The index is the effect kind (0 droplet, 1 splash, 2 steam, 3 bow wave). It matches eff_use and
// eff_model.
const char* const EFF_MODEL[4] = {"data-kelmor/effect/ef_ch_shibuki_c.lno", "data-kelmor/effect/ef_ch_splash.lno",
                                  "data-kelmor/effect/ef_stg_steam.lno", "data-kelmor/effect/ef_ch_tatenami.lno"};

// Each row holds eight points in car space. The first four are upper corners at y 0. The last four
// are inset lower points at y -3, matched by index (minus 4) with tire_fly. scale multiplies
// droplet growth. getHandle picks the row from the car id.
struct stCarDataRow {
    NNS_VECTORFAST pos[8];
    float scale;
};
const stCarDataRow CarData[clEffectWater::clImpl::CAR_DATA_TERM] = {
    {{{-8.6f, 0, 19, 0}, {8.6f, 0, 19, 0}, {8.6f, 0, -19, 0}, {-8.6f, 0, -19, 0},
      {-7.6f, -3, 14, 0}, {7.6f, -3, 14, 0}, {7.6f, -3, -14, 0}, {-7.6f, -3, -14, 0}}, 0.2f},
    {{{-7.6f, 0, 18, 0}, {7.6f, 0, 18, 0}, {7.6f, 0, -20, 0}, {-7.6f, 0, -20, 0},
      {-6.6f, -3, 14, 0}, {6.6f, -3, 14, 0}, {6.6f, -3, -14, 0}, {-6.6f, -3, -14, 0}}, 0.2f},
    {{{-7.2f, 0, 18, 0}, {7.2f, 0, 18, 0}, {7.2f, 0, -18, 0}, {-7.2f, 0, -18, 0},
      {-6.2f, -3, 13, 0}, {6.2f, -3, 13, 0}, {6.2f, -3, -13, 0}, {-6.2f, -3, -13, 0}}, 0.15f},
};

const float PI_F = 3.14159265f;

// rand() % 65535 yields 0 to 65534, so the result lies in [a, b) and never quite reaches b.
float randf(float a, float b) { return a + float(std::rand() % 65535) * (b - a) / 65535.0f; }

float clampf(float v, float lo, float hi) { return v > hi ? hi : (v < lo ? lo : v); }

NNS_VECTORFAST vf(float x, float y, float z) { return NNS_VECTORFAST{x, y, z, 0.0f}; }

NNS_VECTORFAST normalized(const NNS_VECTORFAST& v)
{
    const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return l > 0.0f ? vf(v.x / l, v.y / l, v.z / l) : vf(0.0f, 0.0f, 0.0f);
}

float dot3(const NNS_VECTORFAST& a, const NNS_VECTORFAST& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// A full turn is 65536 units, so 90 degrees gives 16384 and π radians gives 32768.
Angle32 toAngle(float hdeg) { return Angle32(hdeg * 65536.0f / 360.0f); }
Angle32 radToAngle(float hrad) { return Angle32(hrad * 65536.0f / (2.0f * PI_F)); }

// Scales, positions and alpha take their adds: every kind but the bow
// wave, whose alpha waits for the end of its life.
template <class T>
void stepCommon(T& d, bool halpha)
{
    d.scl_x += d.scl_x_add;
    d.scl_y += d.scl_y_add;
    d.pos_x += d.pos_x_add;
    d.pos_y += d.pos_y_add;
    d.pos_z += d.pos_z_add;
    if (halpha) {
        d.alpha += d.alpha_add;
    }
}

}  // namespace

clEffectWater::clImpl::clImpl(emStageId hstage, bool hattract) : stage_id(hstage), attract(hattract)
{
    // Stages not listed return before anything is allocated. active then stays false, every method
    // returns early, and getHandle gives -1.
    switch (hstage) {
    case STAGE_ID_JUNGLE_MOUNTAIN:
        river_list = JUN_RIVER_LIST;
        river_size = JUN_RIVER_SIZE;
        water_list = JUN_WATER_LIST;
        water_size = JUN_WATER_SIZE;
        break;
    case STAGE_ID_ICE_SNOW:
        river_list = VAL_RIVER_LIST;
        river_size = VAL_RIVER_SIZE;
        break;
    case STAGE_ID_FACTORY:
        water_list = HIL_WATER_LIST;
        water_size = HIL_WATER_SIZE;
        coll_list = HIL_WATER_COLL_LIST;
        coll_size = HIL_WATER_COLL_SIZE;
        break;
    default:
        return;  // the canyon has no water: stay inactive
    }
    // The () value-initialises every record, so all of its floats start at zero.
    eff_buf.reset(new stEffect[EFFECT_MAX]());
    for (int i = 0; i < EFFECT_MAX; ++i) {
        eff_free.push_back(&eff_buf[size_t(i)]);
    }
    for (int k = 0; k < 4; ++k) {
        eff_model[k] = clCarEffModelList::getInstance().createPrimitive(EFF_MODEL[k]);
    }
    active = true;
}

clEffectWater::clImpl::~clImpl() {}

int clEffectWater::clImpl::getHandle(emCarId hcar_id)
{
    if (!active) {
        return -1;
    }
    int h = 0;
    // This finds the smallest handle no car holds. If handles 0, 1 and 3 are taken, 0 and 1 are
    // found used, and the loop breaks at 2 and returns it.
    for (bool used = true; used; ++h) {
        used = false;
        for (const stCarState& s : car_state) {
            used = used || s.handle == h;
        }
        if (!used) {
            break;
        }
    }
    stCarState s;
    s.handle = h;
    if (hcar_id == CAR_ID_Q2_A || hcar_id == CAR_ID_Q2_B || (hcar_id >= CAR_ID_Q2_OC1 && hcar_id <= CAR_ID_Q2_OC7)) {
        s.data = CAR_DATA_Q2;
    } else if (hcar_id == CAR_ID_Q3_A || hcar_id == CAR_ID_Q3_B ||
               (hcar_id >= CAR_ID_Q3_OC1 && hcar_id <= CAR_ID_Q3_OC7)) {
        s.data = CAR_DATA_Q3;
    } else {
        s.data = CAR_DATA_Q1;
    }
    // With both matrices set to identity, an update before the first posture measures zero motion.
    nnMakeUnitMatrix(&s.body_mtx);
    nnMakeUnitMatrix(&s.body_mtx_old);
    s.has_posture = false;
    car_state.push_back(s);
    return h;
}

void clEffectWater::clImpl::releaseHandle(int hhandle)
{
    if (!active || hhandle < 0) {
        return;
    }
    for (auto it = car_state.begin(); it != car_state.end();) {
        // Every state with this handle is erased, and erase's returned iterator keeps the loop
        // valid.
        it = it->handle == hhandle ? car_state.erase(it) : it + 1;
    }
}

void clEffectWater::clImpl::setPostureMatrix(int hhandle, const float (&hmtx)[16])
{
    if (!active || hhandle < 0) {
        return;
    }
    for (stCarState& s : car_state) {
        if (s.handle == hhandle) {
            std::memcpy(s.body_mtx.M, hmtx, sizeof(s.body_mtx.M));
            // The first posture is also the previous one: no motion measured
            // from the world origin.
            if (!s.has_posture) {
                s.body_mtx_old = s.body_mtx;
                s.has_posture = true;
            }
        }
    }
}

void clEffectWater::clImpl::setTireFly(int hhandle, bool hfl, bool hfr, bool hrl, bool hrr)
{
    if (!active || hhandle < 0) {
        return;
    }
    for (stCarState& s : car_state) {
        if (s.handle == hhandle) {
            s.tire_fly[0] = hfl;
            s.tire_fly[1] = hfr;
            // The fields follow the FL, FR, RR, RL order of the lower CarData points, so the rear
            // pair is stored swapped relative to the argument order.
            s.tire_fly[2] = hrr;
            s.tire_fly[3] = hrl;
        }
    }
}

stEffect* clEffectWater::clImpl::take_(int hkind)
{
    if (eff_free.empty()) {
        return nullptr;
    }
    // Moved between the lists without allocating.
    eff_use[hkind].splice(eff_use[hkind].end(), eff_free, eff_free.begin());
    return eff_use[hkind].back();
}

void clEffectWater::clImpl::setDroplet(const NNS_VECTORFAST& t, const NNS_VECTORFAST& dir, const NNS_VECTORFAST& mov,
                                       float s, float uscl, float scl)
{
    stEffect* e = take_(0);
    if (e == nullptr) return;
    stDroplet& d = e->droplet;
    // v is speed × 0.2, plus the fall speed when the car is moving down. For s 10 and mov.y -2, v
    // is 4.
    float v = s * 0.2f;
    if (mov.y < 0.0f) v -= mov.y;
    d.time = 0.0f;
    // The life is 12 to 18 updates. alpha_add = -alpha × range brings alpha to about 0 just as
    // time reaches 1.
    d.range = 1.0f / (12.0f + randf(0.0f, 6.0f));
    d.scl_x = d.scl_y = randf(1.0f, 1.5f);
    d.rot_z = randf(0.0f, 360.0f);
    d.pos_x = t.x + randf(0.0f, 1.0f) - 0.5f;
    d.pos_y = t.y;
    d.pos_z = t.z + randf(0.0f, 1.0f) - 0.5f;
    d.alpha = clampf(v * randf(0.0f, 0.3f), 0.2f, 0.5f);
    d.scl_x_add = d.scl_y_add = (v * scl + randf(0.0f, 1.0f)) * 0.3f;
    d.pos_x_add = mov.x * 0.6f + dir.x * 0.5f * v;
    d.pos_y_add = v * (randf(0.0f, 0.2f) + uscl * 0.1f);
    d.pos_z_add = mov.z * 0.6f + dir.z * 0.5f * v;
    d.alpha_add = -d.alpha * d.range;
}

void clEffectWater::clImpl::setDropletW(const NNS_VECTORFAST& t, const NNS_VECTORFAST& dir, const NNS_VECTORFAST& mov,
                                        float s, float scl)
{
    stEffect* e = take_(0);
    if (e == nullptr) return;
    stDroplet& d = e->droplet;
    // Unlike setDroplet, s is used unscaled here; emit_ already passes spd × 0.2.
    const float v = s;
    d.time = 0.0f;
    d.range = 1.0f / (12.0f + randf(0.0f, 6.0f));
    d.scl_x = d.scl_y = randf(1.0f, 1.5f);
    d.rot_z = randf(0.0f, 360.0f);
    d.pos_x = t.x;
    d.pos_y = t.y;
    d.pos_z = t.z;
    d.alpha = clampf(v * 0.2f * randf(0.0f, 1.0f), 0.3f, 0.6f);
    d.scl_x_add = d.scl_y_add = (scl * v + randf(0.0f, 1.0f)) * 0.3f;
    d.pos_x_add = mov.x * 0.6f + v * 0.4f * dir.x;
    d.pos_y_add = randf(0.3f, 0.5f) * v;
    d.pos_z_add = mov.z * 0.6f + v * 0.4f * dir.z;
    d.alpha_add = -d.alpha * d.range;
}

void clEffectWater::clImpl::setSplash(const NNS_VECTORFAST& t, const NNS_VECTORFAST& dir, const NNS_VECTORFAST& mov,
                                      float s)
{
    stEffect* e = take_(1);
    if (e == nullptr) return;
    stSplash& d = e->splash;
    float v = s;
    if (mov.y < 0.0f) v -= mov.y;
    // For s 3 and mov.y -2, v is 5 and is capped to 4.
    if (v > 4.0f) v = 4.0f;
    d.time = 0.0f;
    // A splash lives 10 updates. rot_x starts at 20 degrees and grows by π/60 (3 degrees) per
    // update, which is 30 degrees more over its life.
    d.range = 0.1f;
    d.scl_x = 5.0f;
    d.scl_y = 1.0f;
    d.rot_x = 20.0f * PI_F / 180.0f;
    // The splash's yaw, in radians, comes from the horizontal direction of the point from the
    // car's centre.
    d.rot_y = std::atan2(dir.z, -dir.x) - PI_F / 2.0f;
    d.pos_x = t.x;
    d.pos_y = t.y - 3.0f;
    d.pos_z = t.z;
    d.alpha = clampf(v * 0.1f + randf(0.0f, 0.2f), 0.3f, 0.7f);
    d.scl_x_add = 0.0f;
    d.scl_y_add = (randf(0.0f, 1.0f) + v) * d.range;
    d.rot_x_add = d.range * PI_F / 6.0f;
    d.pos_x_add = mov.x;
    d.pos_y_add = 0.0f;
    d.pos_z_add = mov.z;
    d.alpha_add = -d.alpha * d.range;
}

void clEffectWater::clImpl::setTatenami(const NNS_VECTORFAST& t, float rot, const NNS_VECTORFAST& mov, float s)
{
    stEffect* e = take_(3);
    if (e == nullptr) return;
    stSplash& d = e->tatenami;
    float v = s * 0.1f;
    if (mov.y < 0.0f) v -= 0.5f * mov.y;
    d.time = 0.0f;
    // For s 10, v is 1 and the life is 1/(8 + 0..6), so 8 to 14 updates. The bow wave is made only
    // when spd > 2, which keeps the divisor above zero.
    d.range = 1.0f / (8.0f * v + randf(0.0f, 6.0f));
    d.scl_x = randf(0.5f, 1.0f);
    d.scl_y = randf(0.2f, 0.3f);
    d.rot_x = 0.0f;
    d.rot_y = rot;
    d.pos_x = t.x;
    d.pos_y = t.y;
    d.pos_z = t.z;
    d.alpha = clampf(v * 0.2f + randf(0.0f, 0.1f), 0.1f, 1.0f);
    d.scl_x_add = 0.0f;
    d.scl_y_add = (randf(0.0f, 1.0f) + v * 0.5f) * d.range;
    d.rot_x_add = 0.0f;
    d.pos_x_add = mov.x * 0.7f;
    d.pos_y_add = 0.0f;
    d.pos_z_add = mov.z * 0.7f;
    d.alpha_add = -d.alpha * d.range;
}

void clEffectWater::clImpl::setSteam(const NNS_VECTORFAST& t, float s)
{
    stEffect* e = take_(2);
    if (e == nullptr) return;
    stSteam& d = e->steam;
    // Resetting first zeroes time and every field not set below.
    d = stSteam();
    d.range = 1.0f / (12.0f + randf(0.0f, 6.0f));
    d.scl_x = d.scl_y = 1.0f;
    d.pos_x = t.x;
    d.pos_y = t.y;
    d.pos_z = t.z;
    d.alpha = clampf(s * 0.1f, 0.1f, 0.5f);
    // advance_ adds the rise and then takes 0.1 off it, flooring it at 0. The steam climbs 0.5 +
    // 0.4 + 0.3 + 0.2 + 0.1 = 1.5 in total and then holds its height.
    d.pos_y_add = 0.5f;
    d.alpha_add = -d.alpha * d.range;
}

void clEffectWater::clImpl::emit_(stCarState& cs, unsigned mask, const NNS_VECTORFAST* pt, const NNS_VECTORFAST* hit,
                                  const NNS_VECTORFAST& mov, const NNS_VECTORFAST& dir, const NNS_VECTORFAST& side,
                                  float spd, const NNS_VECTORFAST& centre)
{
    const float scale = CarData[cs.data].scale;
    const float a = spd * 0.1f;
    // w is the upward part of each point's direction, and it grows as the car falls: mov.y -2
    // gives w 3, tilting the spray up.
    const float w = mov.y < 0.0f ? 1.0f - mov.y : 1.0f;
    auto dirOf = [&](const NNS_VECTORFAST& q) { return normalized(vf(q.x - centre.x, w, q.z - centre.z)); };
    auto point = [&](const NNS_VECTORFAST& q, float hs) {
        const NNS_VECTORFAST d = dirOf(q);
        const float dt = dot3(dir, d);
        // Points almost straight behind the direction of travel emit nothing.
        if (dt < -0.9f) {
            return;
        }
        // uscl is 1 for points beside or behind the car and 2 to 2.5 for points ahead, so droplets
        // at the front rise faster.
        const float uscl = dt <= 0.0f ? 1.0f : dt * 0.5f + 2.0f;
        // When bit is 1, bow waves are made instead, and only on points not well ahead (dt < 0.25)
        // while the car is faster than 2.
        if (cs.bit == 0) {
            setDroplet(q, d, mov, hs, uscl, scale);
        } else if (dt < 0.25f && spd > 2.0f) {
            // Passes a bow wave yaw of 0 or 180 degrees, chosen by which side of travel the point
            // lies on.
            setTatenami(q, dot3(side, d) < 0.0f ? 0.0f : 180.0f, mov, hs);
        }
        // Any submerged point of a car falling faster than 0.5 also splashes, with strength spd ×
        // 0.1.
        if (mov.y < -0.5f) {
            setSplash(q, d, mov, a);
        }
    };
    // Each corner emits, and so does the midpoint of each edge that touches a submerged corner.
    // For mask 0b0011, the result is corners 0 and 1, the 0–1 midpoint at full speed, and the 1–2
    // and 3–0 midpoints at half speed.
    for (int k = 0; k < 4; ++k) {
        const int j = (k + 1) % 4;
        const bool bk = (mask >> k) & 1u, bj = (mask >> j) & 1u;
        if (bk) {
            point(hit[k], spd);
        }
        if (bk || bj) {
            const NNS_VECTORFAST mid =
                vf((hit[k].x + hit[j].x) * 0.5f, (hit[k].y + hit[j].y) * 0.5f, (hit[k].z + hit[j].z) * 0.5f);
            point(mid, bk && bj ? spd : spd * 0.5f);
        }
    }
    // bit is read above before it flips here. While any upper point is submerged, droplets and bow
    // waves alternate between updates; with none submerged, bit resets to 0.
    cs.bit = (mask & 0xFu) == 0 ? 0 : 1 - cs.bit;
    for (int k = 4; k < 8; ++k) {
        if ((mask >> k) & 1u) {
            // The lower points make wheel droplets from their own positions, since hit is moved
            // only for river points.
            setDropletW(pt[k], dirOf(pt[k]), mov, spd * 0.2f, scale);
        }
    }
}

void clEffectWater::clImpl::update(int hcamera)
{
    if (!active) {
        return;
    }
    for (stCarState& cs : car_state) {
        // mov is the change in the body translation since the previous update.
        NNS_VECTORFAST mov = vf(cs.body_mtx.M[12] - cs.body_mtx_old.M[12], cs.body_mtx.M[13] - cs.body_mtx_old.M[13],
                                cs.body_mtx.M[14] - cs.body_mtx_old.M[14]);
        if (attract) {
            mov = vf(mov.x * 1.2f, mov.y * 1.2f, mov.z * 1.2f);
        }
        float spd = std::sqrt(mov.x * mov.x + mov.z * mov.z);
        // Horizontal speed above 15 is halved, so 25 becomes 15 + 10 × 0.5 = 20.
        if (spd > 15.0f) {
            spd = 15.0f + (spd - 15.0f) * 0.5f;
        }
        const NNS_VECTORFAST dir = normalized(vf(mov.x, 0.0f, mov.z));
        NNS_VECTORFAST side = vf(0.0f, 1.0f, 0.0f);
        if (spd > 2.0f) {
            // side is the horizontal perpendicular to travel. It stays straight up when the car is
            // slow; emit_ uses it only for bow waves, which need spd > 2.
            side = normalized(vf(-dir.z, 0.0f, dir.x));  // dir x (0, 1, 0)
        }
        NNS_MATRIX mtx = cs.body_mtx;
        // With a positive camera value, the points and centre are taken from the body matrix after
        // nnScaleMatrix by 0.2.
        if (hcamera > 0) {
            nnScaleMatrix(&mtx, &cs.body_mtx, 0.2f, 0.2f, 0.2f);
        }
        const NNS_VECTORFAST centre = vf(mtx.M[12], mtx.M[13], mtx.M[14]);
        NNS_VECTORFAST pt[8], hit[8];
        for (int k = 0; k < 8; ++k) {
            pt[k] = vf(0.0f, 0.0f, 0.0f);
            nnTransformVectorFast(&pt[k], &mtx, &CarData[cs.data].pos[k]);
            hit[k] = pt[k];
        }
        // Effects are made only when the car moves faster than 1 horizontally or falls faster than
        // 0.5.
        if (spd > 1.0f || mov.y < -0.5f) {
            unsigned mask = 0;
            // Each river plane tests only points not yet claimed. A lower point is skipped once
            // its upper partner is under a river.
            for (int r = 0; r < river_size; ++r) {
                const stWaterPlane& wp = river_list[r];
                auto test = [&](int k) {
                    float d;
                    if (wp.isInside(pt[k]) && wp.isUnder(pt[k], &d)) {
                        mask |= 1u << k;
                        // hit is moved by d along the plane's n and becomes the point where
                        // effects start.
                        hit[k] = vf(pt[k].x - d * wp.n.x, pt[k].y - d * wp.n.y, pt[k].z - d * wp.n.z);
                    }
                };
                for (int k = 0; k < 4; ++k) {
                    if (!((mask >> k) & 1u)) test(k);
                }
                for (int k = 4; k < 8; ++k) {
                    if (!((mask >> k) & 1u) && !((mask >> (k - 4)) & 1u)) test(k);
                }
            }
            // Water areas test only the lower points, and skip any point whose tyre is off the
            // ground. Only isInside is checked, so hit stays at pt.
            for (int k = 4; k < 8; ++k) {
                if ((mask >> k) & 1u || cs.tire_fly[k - 4]) continue;
                for (int q = 0; q < water_size; ++q) {
                    if (water_list[q].isInside(pt[k])) {
                        mask |= 1u << k;
                        break;
                    }
                }
            }
            // The collision areas use the same rules as the water areas above.
            for (int k = 4; k < 8; ++k) {
                if ((mask >> k) & 1u || cs.tire_fly[k - 4]) continue;
                for (int q = 0; q < coll_size; ++q) {
                    if (coll_list[q].isInside(pt[k])) {
                        mask |= 1u << k;
                        break;
                    }
                }
            }
            if (mask != 0) {
                emit_(cs, mask, pt, hit, mov, dir, side, spd, centre);
            }
        }
        // The previous matrix advances for every car, even one that emitted nothing, so the next
        // motion spans one update.
        cs.body_mtx_old = cs.body_mtx;
    }
    // Ageing runs after spawning, so new effects take their first step in the same update.
    advance_();
    // view_mode is stored here for draw to read.
    view_mode = hcamera;
}

void clEffectWater::clImpl::advance_()
{
    // Kinds are stepped in this order: droplets, steam, splashes, bow waves. draw uses the same
    // order.
    static const int order[4] = {0, 2, 1, 3};
    for (int kind : order) {
        std::list<stEffect*>& live = eff_use[kind];
        for (auto it = live.begin(); it != live.end();) {
            stEffect* e = *it;
            float& time = e->droplet.time;  // every record starts with time, range
            time += e->droplet.range;
            if (time >= 1.0f) {
                // it++ moves the iterator on before the node leaves for eff_free. Otherwise the
                // loop would carry on through the free list.
                eff_free.splice(eff_free.end(), live, it++);
                continue;
            }
            if (kind == 0) {
                stDroplet& d = e->droplet;
                stepCommon(d, true);
                // Droplets fall by 0.1 more per update down to a limit of -0.5, while their
                // horizontal speed shrinks by 2% per update.
                d.pos_y_add -= 0.1f;
                if (d.pos_y_add < -0.5f) d.pos_y_add = -0.5f;
                d.pos_x_add *= 0.98f;
                d.pos_z_add *= 0.98f;
            } else if (kind == 2) {
                stSteam& d = e->steam;
                stepCommon(d, true);
                d.pos_y_add -= 0.1f;
                if (d.pos_y_add < 0.0f) d.pos_y_add = 0.0f;
            } else if (kind == 1) {
                stSplash& d = e->splash;
                stepCommon(d, true);
                d.rot_x += d.rot_x_add;
            } else {
                stSplash& d = e->tatenami;
                stepCommon(d, false);
                // rot_x is in degrees and follows the life, reaching 30 as time reaches 1.
                d.rot_x = d.time * 30.0f;
                d.pos_x_add *= 0.98f;
                d.pos_z_add *= 0.98f;
                // After time 0.8, alpha falls by 5 × alpha × range per update. Over the remaining
                // 0.2/range updates this totals 5 × alpha × 0.2 = alpha, so it ends near 0.
                if (d.time > 0.8f) {
                    d.alpha += 5.0f * d.alpha_add;
                }
            }
            ++it;
        }
    }
}

void clEffectWater::clImpl::draw()
{
    if (!active || !clGraphics::isLive()) {
        return;
    }
    // Effects are drawn at 0.4 of their alpha while the camera value from the last update is
    // positive.
    const float f = view_mode > 0 ? 0.4f : 1.0f;
    // The inverse camera matrix's rotation turns billboards toward the camera. Its translation is
    // overwritten at the end of each matrix.
    const NNS_MATRIX& V = clGraphics::getInstance().getView().getInvertCameraMatrix();
    static const int order[4] = {0, 2, 1, 3};
    for (int kind : order) {
        std::list<stEffect*>& live = eff_use[kind];
        clDrawPrimitive* prim = eff_model[kind];
        if (live.empty() || prim == nullptr) {
            continue;
        }
        prim->begin();
        for (stEffect* e : live) {
            NNS_MATRIX M, tmp;
            // This is read for every kind. Droplets and steam replace the position and alpha just
            // below.
            const stSplash& sp = kind == 1 ? e->splash : e->tatenami;
            float x = sp.pos_x, y = sp.pos_y, z = sp.pos_z, alpha = sp.alpha;
            if (kind == 0 || kind == 2) {
                // Droplets and steam face the camera.
                const bool drop = kind == 0;
                nnMakeScaleMatrix(&tmp, drop ? e->droplet.scl_x : e->steam.scl_x,
                                  drop ? e->droplet.scl_y : e->steam.scl_y, 1.0f);
                if (drop) nnRotateZMatrix(&tmp, &tmp, toAngle(e->droplet.rot_z));
                nnMultiplyMatrix(&M, &V, &tmp);
                x = drop ? e->droplet.pos_x : e->steam.pos_x;
                y = drop ? e->droplet.pos_y : e->steam.pos_y;
                z = drop ? e->droplet.pos_z : e->steam.pos_z;
                alpha = drop ? e->droplet.alpha : e->steam.alpha;
            } else if (kind == 1) {
                // A splash stands fixed in the world.
                NNS_MATRIX rot;
                nnMakeRotateXYZMatrix(&rot, radToAngle(sp.rot_x), radToAngle(sp.rot_y), 0);
                nnMakeScaleMatrix(&tmp, sp.scl_x, sp.scl_y, 1.0f);
                nnMultiplyMatrix(&M, &rot, &tmp);
            } else {
                // A bow wave stands on the water.
                nnMakeScaleMatrix(&tmp, sp.scl_x, sp.scl_y, 1.0f);
                nnRotateXMatrix(&tmp, &tmp, toAngle(sp.rot_x));
                nnRotateYMatrix(&tmp, &tmp, toAngle(sp.rot_y));
                nnMultiplyMatrix(&M, &V, &tmp);
                // The bow wave is lifted by five times its height scale: scl_y 0.3 raises it by
                // 1.5.
                y += 5.0f * sp.scl_y;
            }
            // The translation is always set from the effect, so no part of the matrix's own
            // translation remains.
            M.M[12] = x;
            M.M[13] = y;
            M.M[14] = z;
            prim->draw(M, alpha * f);
        }
        prim->end();
    }
}

int clEffectWater::clImpl::liveNum(int hkind) const { return int(eff_use[hkind].size()); }

void clEffectWater::create(bool hattract)
{
    // Only the first call builds the instance; later calls ignore hattract.
    if (sm_instance == nullptr) {
        sm_instance = new clEffectWater(hattract);
    }
}

clEffectWater::clEffectWater(bool hattract)
    : m_pimpl(new clImpl(clGameIo::isLive() ? clGameIo::getInstance().getStageId() : STAGE_ID_GRAND_CANYON, hattract))
{
}

clEffectWater::~clEffectWater() {}

int clEffectWater::getHandle(emCarId hcar_id) { return m_pimpl->getHandle(hcar_id); }
void clEffectWater::releaseHandle(int hhandle) { m_pimpl->releaseHandle(hhandle); }
void clEffectWater::setPostureMatrix(int hhandle, const float (&hmtx)[16]) { m_pimpl->setPostureMatrix(hhandle, hmtx); }
void clEffectWater::setTireFly(int hhandle, bool hfl, bool hfr, bool hrl, bool hrr)
{
    m_pimpl->setTireFly(hhandle, hfl, hfr, hrl, hrr);
}
void clEffectWater::update(int hcamera) { m_pimpl->update(hcamera); }
void clEffectWater::draw() { m_pimpl->draw(); }
bool clEffectWater::isActive() const { return m_pimpl->active; }
int clEffectWater::liveNum(int hkind) const { return m_pimpl->liveNum(hkind); }
int clEffectWater::liveNum() const { return liveNum(0) + liveNum(1) + liveNum(2) + liveNum(3); }
