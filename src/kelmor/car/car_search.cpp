/*
 * Finds the other cars inside a fan around one car and measures the distance to the walls on each
 * side. clCarSearch loads the fan shape for its radar id from a Squirrel config once, when
 * constructed. update() then rebuilds a 24-slot hit list from the race's car records and sorts the
 * filled part. nsCarSearch::measureWallX casts stepped sideways rays against the ground collision
 * from a recorded car.
 */
#include "kelmor/car/car_search.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "carcore/grdcoll.h"
#include "kelmor/car/enemycar.h"
#include "kelmor/car/playercar.h"
#include "kelmor/race/car_records.h"
#include "kernel/sq_object.h"
#include "nn/nnmath.h"

using namespace nsKelmorGameDef;
typedef nsSystem::nsMath::clVector3f clVector3f;

namespace {

// One slot per player id 0..23. The hit list is sized to this and never grows.
const int CAR_NUM = 24;
const char* const CONF_FILE = "data-kelmor/config/car_operation.nut";

float clampTo(float hv, float hlo, float hhi) { return std::min(std::max(hv, hlo), hhi); }

}  // namespace

template <class T>
clCarSearch<T>::clCarSearch(emSearchRaderId hrader_id, T* hcar_logic) : clCarSearch(hrader_id, hcar_logic, CONF_FILE)
{
}

template <class T>
clCarSearch<T>::clCarSearch(emSearchRaderId hrader_id, T* hcar_logic, const char* hfile)
    : m_car_logic(*hcar_logic),
      m_rader_id(hrader_id),
      m_fan_out_range(0.0f),
      m_fan_in_range(0.0f),
      m_fan_azimuth(0.0f),
      m_fan_angle(0.0f),
      m_fan_offset_center(0.0f),
      m_search_hit_car_list(CAR_NUM),
      m_search_hit_car_num(0)
{
    read(hfile);
}

// Every range is clamped after loading. The inner radius is capped at the outer one, so a reversed
// pair becomes an empty ring at the outer radius. On a load error every field keeps 0, and the fan
// finds nothing. A failed function call is only reported, and the keys are still read.
template <class T>
void clCarSearch<T>::read(const char* hfile)
{
    clSQObject sq(hfile, 1024);
    if (sq.isError()) {
        std::fprintf(stderr, "car search: \"%s\" is missing or fails; radar %d finds nothing\n", hfile,
                     static_cast<int>(m_rader_id));
        return;
    }
    // The function sets the root-table keys for the radar asked for.
    if (!sq.call(0, "sd", "getCarOperationParam", static_cast<int>(m_rader_id))) {
        std::fprintf(stderr, "car search: \"%s\" has no getCarOperationParam\n", hfile);
    }
    m_fan_out_range = clampTo(sq.get<float>("SEARCH_FAN_OUT_RANGE"), 0.0f, 2000.0f);
    m_fan_in_range = clampTo(sq.get<float>("SEARCH_FAN_IN_RANGE"), 0.0f, m_fan_out_range);
    m_fan_azimuth = clampTo(sq.get<float>("SEARCH_FAN_AZIMUTH"), -180.0f, 180.0f);
    m_fan_angle = clampTo(sq.get<float>("SEARCH_FAN_ANGLE"), 0.0f, 360.0f);
    m_fan_offset_center = clampTo(sq.get<float>("SEARCH_FAN_OFFSET_CENTER"), 0.0f, 500.0f);
}

template <class T>
int clCarSearch<T>::update()
{
    const clVector3& c = m_car_logic.m_tns;
    NNS_MATRIX rot;
    // The fan axis is the flattened forward axis rotated by the azimuth in degrees. It is turned
    // into the rotation call's integer angle with the factor 182.04443.
    nnMakeRotateYMatrix(&rot, static_cast<int>(m_fan_azimuth * 182.04443f));
    NNS_VECTOR h = {m_car_logic.m_posture.list[8], 0.0f, m_car_logic.m_posture.list[10]};
    NNS_VECTOR sv;
    nnTransformNormalVector(&sv, &rot, &h);
    clVector3f s(sv.x, sv.y, sv.z);
    s.normalize();
    // The fan's apex lies m_fan_offset_center behind the car along the fan axis. Both the ring and
    // the angle are measured from there.
    float ax = c.x - s.m_x * m_fan_offset_center;
    float az = c.z - s.m_z * m_fan_offset_center;
    // m_fan_angle is the half-width: a car passes when its direction from the apex has a dot with
    // the axis above cos(angle). For 30 degrees that is 0.866.
    float cos_a = std::cos(m_fan_angle * 0.017453292f);
    float in2 = m_fan_in_range * m_fan_in_range;
    float out2 = m_fan_out_range * m_fan_out_range;

    // All slots are reset on each call, so stale hits never survive. This car and cars without a
    // recorded position are skipped.
    m_search_hit_car_num = 0;
    for (int i = 0; i < CAR_NUM; ++i) {
        m_search_hit_car_list[i].reset();
        clVector3f p;
        if (i == m_car_logic.m_playerid || !carRecordPosition(static_cast<emPlayerId>(i), &p)) {
            continue;
        }
        clVector3f d(p.m_x - ax, 0.0f, p.m_z - az);
        float q = d.calcLength2();
        if (q < in2 || q > out2) {
            continue;
        }
        // The returned direction and distance are measured from the car itself, not from the fan
        // apex.
        clVector3f v(p.m_x - c.x, 0.0f, p.m_z - c.z);
        float dist = v.calcLength();
        v.normalize();
        d.normalize();
        float k = d.dot(s);
        if (!(k > cos_a)) {
            continue;
        }
        clCarSearchResult& r = m_search_hit_car_list[m_search_hit_car_num++];
        r.player_id = static_cast<emPlayerId>(i);
        r.pos = clVector3f(p.m_x, 0.0f, p.m_z);
        r.dir = clVector3f(v.m_x, 0.0f, v.m_z);
        r.angle = k;
        r.distance = dist;
        // The side is the sign of the flat cross product of the apex direction and the fan axis: 1
        // when negative, else -1.
        r.lf = d.m_z * s.m_x - d.m_x * s.m_z < 0.0f ? 1 : -1;
    }
    // Only the filled prefix is sorted, by clCarSearchCompareFunc.
    if (m_search_hit_car_num > 0) {
        std::sort(m_search_hit_car_list.begin(), m_search_hit_car_list.begin() + m_search_hit_car_num,
                  clCarSearchCompareFunc());
    }
    return m_search_hit_car_num;
}

namespace nsCarSearch {

namespace {

// The first of the lengths whose segment from hstart along hdir meets a wall.
void castRay(const clVector3f& hstart, const clVector3f& hdir, clRay* hray)
{
    static const float lengths[5] = {200.0f, 400.0f, 600.0f, 800.0f, 1000.0f};
    const stVector3 s = {hstart.m_x, hstart.m_y, hstart.m_z};
    for (float len : lengths) {
        const stVector3 e = {hstart.m_x + hdir.m_x * len, hstart.m_y + hdir.m_y * len, hstart.m_z + hdir.m_z * len};
        stVector3 hit, normal;
        if (clGroundColl::chk2Point(&s, &e, &hit, &normal)) {
            hray->m_start = hstart;
            // The end keeps the start's height, so the ray stays level even if the hit point is
            // not.
            hray->m_end = clVector3f(hit.x, hstart.m_y, hit.z);
            clVector3f d = hray->m_end - hstart;
            hray->m_length = d.calcLength();
            d.normalize();
            hray->m_dir = d;
            return;
        }
    }
}

}  // namespace

// Rays start 15 above the recorded position. Left follows posture row 0 flattened and right is its
// opposite. When either record is missing, both rays are left untouched.
void measureWallX(emPlayerId hid, clRay* hleft, clRay* hright)
{
    clVector3f pos;
    clMatrix posture;
    if (!carRecordPosition(hid, &pos) || !carRecordPosture(hid, &posture)) {
        return;
    }
    clVector3f start(pos.m_x, pos.m_y + 15.0f, pos.m_z);
    clVector3f u(posture.list[0], 0.0f, posture.list[2]);
    u.normalize();
    castRay(start, u, hleft);
    castRay(start, clVector3f(-u.m_x, 0.0f, -u.m_z), hright);
}

}  // namespace nsCarSearch

// Instantiated for both car kinds, which must expose m_tns, m_posture and m_playerid.
template class clCarSearch<clPlayerCar>;
template class clCarSearch<clEnemyCar>;
