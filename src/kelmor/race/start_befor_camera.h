#pragma once

#include "carcore/mmath.h"
#include "base/game_def-kelmor.h"

// The fly-in camera of the countdown: glides along a straight line over the
// course while the counter is above 180, looking at a fixed point.
class clStartBeforCamera {
public:
    clStartBeforCamera();

    // Reads start, end and look-at point from the stage's table (lines 1 to 3).
    void init(nsKelmorGameDef::emStageId stage_id, int game_mode, const clVector3* pos);
    // One step of the glide; a count of 0 or less stops it for good.
    void update(int count);
    void setup();

    clVector3 m_camera_pos;
    clVector3 m_scrutiny_point;
    clVector3 m_camera_check_point[2];
    int m_prosecc_id = 0;
};

// The stage's before-race camera table, "" for a stage without one.
const char* startCameraTableName(int hstage_id);
