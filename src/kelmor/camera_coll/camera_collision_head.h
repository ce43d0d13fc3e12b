#pragma once

#include "carcore/grdcoll_def.h"

// The stages' camera walls, generated with the ground grids. The camera
// ground headers have no cells and nothing reads them.
extern const stGroundCollHeader cgrd_grd_camera_data;
extern const stGroundCollHeader cgrd_jun_camera_data;
extern const stGroundCollHeader cgrd_ice_camera_data;
extern const stGroundCollHeader cgrd_fac_camera_data;

extern const stPlaneHeader cgrdw_grd_camera_data;
extern const stPlaneHeader cgrdw_jun_camera_data;
extern const stPlaneHeader cgrdw_ice_camera_data;
extern const stPlaneHeader cgrdw_fac_camera_data;
