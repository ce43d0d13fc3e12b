#pragma once

#include "carcore/mmath.h"
#include "base/game_def-kelmor.h"

// A look-at camera at a fixed place.
class clPointCamera {
public:
    clPointCamera();
    void setup();

    clVector3 m_CameraPos;
    clMatrix m_Posture;
    clVector3 m_PointLocal;
};

struct stPointCameraDate {
    int plane[2];
    int camera_kind;
    clVector3 point_pos;
};

// After the goal (and in half the attract replays) the car is shown from
// fixed points along the course: the stage's table maps stretches of the
// mileage planes to a camera kind and a point; the first stretch holding the
// plane ahead of the car wins.
class clPointCameraManage {
public:
    static const int DATA_NUM = 80;

    clPointCameraManage();
    void init(nsKelmorGameDef::emStageId stage_id, clVector3* pos);
    void update(clMatrix* posture);
    void setup() { m_point_camera.setup(); }
    // The current entry's kind; -1 while no stretch holds the car.
    int get_now_camera_kind() const;

    // The entry chosen for a plane index, -1 for none.
    int findEntry(int hplane) const;

    stPointCameraDate m_camera_date[DATA_NUM];
    int m_now_index = 0;
    clPointCamera m_point_camera;
};
