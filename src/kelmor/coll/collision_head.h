#pragma once

#include "carcore/grdcoll_def.h"
#include "kelmor/coll/jump_action_plane_def.h"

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

extern const stJumpActionPlaneHeader jap_grd_data;
extern const stJumpActionPlaneHeader jap_jun_data;
extern const stJumpActionPlaneHeader jap_ice_data;
extern const stJumpActionPlaneHeader jap_fac_data;
