#pragma once

#include "carcore/grdcoll_def.h"

// The stages' ground grids and car walls, generated from courses/ at build
// time by the course compiler.
extern const stGroundCollHeader cgrd_grd_data;
extern const stGroundCollHeader cgrd_jun_data;
extern const stGroundCollHeader cgrd_ice_data;
extern const stGroundCollHeader cgrd_fac_data;

extern const stPlaneHeader cgrdw_grd_data;
extern const stPlaneHeader cgrdw_jun_data;
extern const stPlaneHeader cgrdw_ice_data;
extern const stPlaneHeader cgrdw_fac_data;
