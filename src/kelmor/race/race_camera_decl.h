#pragma once

#include "carcore/mmath.h"
#include "kelmor/game_def-kelmor.h"

class clCarObject;
class clSqRaceConf;

// Declarations the race needs until the race cameras and lights are built.
// Each keeps what it is told so the race's calls can be read back; the race
// camera follows the own car and reports its position.

class clCamera {
public:
    clCamera(const clSqRaceConf&, nsKelmorGameDef::emCarId, int, int, int hwidth, int hheight)
        : m_width(hwidth), m_height(hheight)
    {
    }
    void setCarObject(clCarObject* hcar) { m_car = hcar; }
    void setSingleView(bool h) { m_single_view = h; }
    // Sets the current view from a point behind and above the followed car.
    void setup(bool);
    void update(bool hchange, bool hpoint_camera)
    {
        ++m_update_count;
        if (hchange) ++m_change_count;
        m_point_camera = hpoint_camera;
    }
    void setSide(int hside) { m_side = hside; }
    // The followed car's position (x, y, z).
    clVector3 getPosition() const;

    int m_disp = 0;
    int m_mode = 0;
    bool m_fixed = false;
    int m_width, m_height;
    clCarObject* m_car = nullptr;
    bool m_single_view = false;
    bool m_point_camera = false;
    int m_side = 0;
    int m_update_count = 0;
    int m_change_count = 0;
    int m_setup_count = 0;
};

// The camera of the last 180 counts of the countdown.
class clStartCamera {
public:
    void init(nsKelmorGameDef::emGameMode, const clMatrix&, nsKelmorGameDef::emStageId, bool, bool) { ++m_init_count; }
    void up_date(int hcount) { m_last_count = hcount; ++m_update_count; }
    void set_up() {}
    int m_init_count = 0;
    int m_update_count = 0;
    int m_last_count = -1;
};

// The fly-over before the start (countdown above 180).
class clStartBeforCamera {
public:
    void init(nsKelmorGameDef::emStageId, nsKelmorGameDef::emGameMode, const clVector3&) { ++m_init_count; }
    void update(int hcount) { m_last_count = hcount; ++m_update_count; }
    void setup() {}
    int m_init_count = 0;
    int m_update_count = 0;
    int m_last_count = -1;
};

// The fixed point cameras of attract replays and after the goal.
class clPointCameraManage {
public:
    void init(nsKelmorGameDef::emStageId, const clVector3&) {}
    void update(const clMatrix&) { ++m_update_count; }
    int get_now_camera_kind() const { return -1; }
    int m_update_count = 0;
};

// The stage's lights.
class clRaceLight {
public:
    explicit clRaceLight(nsKelmorGameDef::emStageId) {}
    void update() { ++m_update_count; }
    int m_update_count = 0;
};
