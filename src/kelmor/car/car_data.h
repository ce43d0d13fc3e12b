#pragma once

#include "carcore/car_param_def.h"

namespace nsCarData {

// The program-wide normal and boost records. Every race car built reads its
// car scripts into them.
extern stCarStatus CarStatusCarData;
extern stCarStatus BoostCarStatusCarData;

}  // namespace nsCarData

// Blends the scalar members by the boost fraction. The weight is a sine of the
// fraction scaled by pi/2, so a full boost lies beyond the boost record.
void LepCarStatus(const _st_car_status_& hnormal, const _st_car_status_& hboost, float hper,
                  _st_car_status_* hstatus);

// Blends the first engine record and its curve linearly into hstatus's engine
// record. Its m_member on entry is the number of points its list has room for
// (the owner allocates the normal record's count); no more are written, and
// m_member becomes the number written.
void LepCarStatusEngine(const _st_car_status_& hnormal, const _st_car_status_& hboost,
                        float hper, _st_car_status_* hstatus);
