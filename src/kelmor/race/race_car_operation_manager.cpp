/*
 * For each car slot, finds whether another car lies in the left or the right half of a fan ahead
 * of it. Positions and postures come from the car records. update_ takes each car's search
 * direction from its posture turned by the script azimuth, places the fan apex behind the car by
 * the center offset, and stores the first side found in that car's fan. update and searchCar build
 * the same apex themselves through apexOf. Each fan keeps only its latest answer.
 */
#include "kelmor/race/race_car_operation_manager.h"

#include <cmath>
#include <cstdio>

#include "kelmor/race/car_records.h"
#include "kernel/sq_object.h"
#include "nn/nnmath.h"

using namespace nsKelmorGameDef;
typedef nsSystem::nsMath::clVector3f clVector3f;

namespace {

const int CAR_NUM = 24;

// Rotates a direction about the vertical axis with the nn math library. The vector is transformed
// as a direction, so no translation is added.
clVector3f turnY(const clVector3f& hv, int hangle)
{
    NNS_MATRIX m;
    nnMakeRotateYMatrix(&m, hangle);
    NNS_VECTOR in = {hv.m_x, hv.m_y, hv.m_z};
    NNS_VECTOR out;
    nnTransformNormalVector(&out, &m, &in);
    return clVector3f(out.x, out.y, out.z);
}

}  // namespace

clSearchFan::clSearchFan()
    : m_player_id(PLAYER_ID_NO),
      m_initialized(false),
      m_fan_out_range(0.0f),
      m_fan_in_range(0.0f),
      m_fan_angle(0.0f),
      m_fan_center_offset(0.0f),
      m_sd_another_car(SD_NON)
{
}

// The trailing int is ignored and the call always returns true. Calling it again also resets the
// stored answer.
bool clSearchFan::init(emPlayerId hplayer_id, float hout_range, float hin_range, float hangle, float hcenter_offset,
                       int)
{
    m_player_id = hplayer_id;
    m_fan_out_range = hout_range;
    m_fan_in_range = hin_range;
    m_fan_angle = hangle;
    m_fan_center_offset = hcenter_offset;
    m_sd_another_car = SD_NON;
    m_initialized = true;
    return true;
}

// First comes a ring test on squared distance: with in range 10 and out range 50, an offset 30
// away gives q = 900, inside 100..2500. Then hdir is turned by the fan angle each way, and the
// unit offset must lie within half the fan angle of one of the turned axes. That half angle is
// taken as degrees, giving a cosine of m_fan_angle*pi/360.
emSearchDirection clSearchFan::side(const clVector3f& ho, const clVector3f& hdir, bool hinclusive) const
{
    float q = ho.calcLength2();
    float in2 = m_fan_in_range * m_fan_in_range;
    float out2 = m_fan_out_range * m_fan_out_range;
    bool ring = hinclusive ? (in2 <= q && q <= out2) : (in2 < q && q < out2);
    if (!ring) {
        return SD_NON;
    }
    int quarter = static_cast<int>(m_fan_angle * 45.51111f);
    clVector3f dr = turnY(hdir, quarter);
    clVector3f dl = turnY(hdir, -quarter);
    clVector3f u = ho;
    if (q > 0.0f) {
        u *= 1.0f / std::sqrt(q);
    }
    float c = std::cos(m_fan_angle * 3.14159265f / 360.0f);
    // Right is tested first, so an offset inside both halves counts as right.
    if (u.dot(dr) > c) return SD_RIGHT;
    if (u.dot(dl) > c) return SD_LEFT;
    return SD_NON;
}

clVector3f clSearchFan::apexOf(const clVector3f& hdir) const
{
    clVector3f own(0.0f, 0.0f, 0.0f);
    carRecordPosition(m_player_id, &own);
    return clVector3f(own.m_x - m_fan_center_offset * hdir.m_x, 0.0f, own.m_z - m_fan_center_offset * hdir.m_z);
}

void clSearchFan::update(const clVector3f& hsearch_dir)
{
    if (!m_initialized) {
        return;
    }
    clVector3f a = apexOf(hsearch_dir);
    clVector3f d(hsearch_dir.m_x, 0.0f, hsearch_dir.m_z);
    m_sd_another_car = SD_NON;
    // Cars are checked in id order and the first hit wins. The car's own slot and cars without a
    // recorded position are skipped.
    for (int i = 0; i < CAR_NUM; ++i) {
        clVector3f p;
        if (i == m_player_id || !carRecordPosition(static_cast<emPlayerId>(i), &p)) {
            continue;
        }
        emSearchDirection s = side(clVector3f(p.m_x - a.m_x, 0.0f, p.m_z - a.m_z), d, true);
        if (s != SD_NON) {
            m_sd_another_car = s;
            return;
        }
    }
}

// The caller supplies the apex; update_ passes one at height 0.
void clSearchFan::updateSearchAnotherCar(const clVector3f& hapex, const clVector3f& hsearch_dir)
{
    m_sd_another_car = SD_NON;
    for (int i = 0; i < CAR_NUM; ++i) {
        clVector3f p;
        if (i == m_player_id || !carRecordPosition(static_cast<emPlayerId>(i), &p)) {
            continue;
        }
        // The other car is taken at height 0.
        emSearchDirection s = side(clVector3f(p.m_x - hapex.m_x, -hapex.m_y, p.m_z - hapex.m_z), hsearch_dir, true);
        if (s != SD_NON) {
            m_sd_another_car = s;
            return;
        }
    }
}

emSearchDirection clSearchFan::searchCar(emPlayerId htarget, const clVector3f& hsearch_dir)
{
    m_sd_another_car = SD_NON;
    clVector3f own, p;
    if (htarget == m_player_id || !carRecordPosition(m_player_id, &own) || !carRecordPosition(htarget, &p)) {
        return m_sd_another_car;
    }
    clVector3f a = apexOf(hsearch_dir);
    clVector3f d(hsearch_dir.m_x, 0.0f, hsearch_dir.m_z);
    // Unlike update, this call excludes the ring's ends.
    m_sd_another_car = side(clVector3f(p.m_x - a.m_x, 0.0f, p.m_z - a.m_z), d, false);
    return m_sd_another_car;
}

clRaceCarOperationManager::clRaceCarOperationManager()
    : clRaceCarOperationManager("data-kelmor/config/car_operation.nut")
{
}

clRaceCarOperationManager::clRaceCarOperationManager(const char* hfile) : m_fan_azimuth(0.0f)
{
    clSQObject sq(hfile, 1024);
    if (sq.isError()) {
        std::fprintf(stderr, "car operation: \"%s\" is missing or fails; its fans stay 0\n", hfile);
    }
    float out = sq.get<float>("SEARCH_FAN_OUT_RANGE");
    float in = sq.get<float>("SEARCH_FAN_IN_RANGE");
    m_fan_azimuth = sq.get<float>("SEARCH_FAN_AZIMUTH");
    float angle = sq.get<float>("SEARCH_FAN_ANGLE");
    float offset = sq.get<float>("SEARCH_FAN_OFFSET_CENTER");
    // Every slot gets the same shape values; only the player id differs.
    for (int i = 0; i < CAR_NUM; ++i) {
        m_search_fan[i].init(static_cast<emPlayerId>(i), out, in, angle, offset);
    }
}

clVector3f clRaceCarOperationManager::searchDirection(int hid) const
{
    clMatrix m;
    m.identity();
    carRecordPosture(static_cast<emPlayerId>(hid), &m);
    // Forward is the posture's third row (list[8], list[10]). It is turned by the azimuth, scaled
    // to turnY's integer angle, then flattened and normalized.
    clVector3f d = turnY(clVector3f(m.list[8], 0.0f, m.list[10]), static_cast<int>(m_fan_azimuth * 182.04443f));
    d.m_y = 0.0f;
    d.normalize();
    return d;
}

void clRaceCarOperationManager::update_()
{
    for (int i = 0; i < CAR_NUM; ++i) {
        clVector3f own;
        // Slots without a recorded position keep their previous answer.
        if (!carRecordPosition(static_cast<emPlayerId>(i), &own)) {
            continue;
        }
        clVector3f d = searchDirection(i);
        clSearchFan& fan = m_search_fan[i];
        if (fan.isInitialized()) {
            float off = fan.getCenterOffset();
            clVector3f apex(own.m_x - off * d.m_x, 0.0f, own.m_z - off * d.m_z);
            fan.updateSearchAnotherCar(apex, d);
        }
    }
}

emSearchDirection clRaceCarOperationManager::getSearchAnotherCar_(emPlayerId hid) const
{
    // Ids outside 0..CAR_NUM-1 answer SD_NON.
    if (hid < 0 || hid >= CAR_NUM) {
        return SD_NON;
    }
    return m_search_fan[hid].getSearchAnotherCar();
}

// No caller; answers as it always has: SD_NON for two different cars, and a
// car's own fan asked about itself also finds nothing.
emSearchDirection clRaceCarOperationManager::searcCar_(emPlayerId hid1, emPlayerId hid2)
{
    if (hid1 != hid2 || hid1 < 0 || hid1 >= CAR_NUM) {
        return SD_NON;
    }
    return m_search_fan[hid1].searchCar(hid2, searchDirection(hid1));
}
