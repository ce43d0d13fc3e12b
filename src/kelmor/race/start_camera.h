#pragma once

#include "carcore/mmath.h"
#include "base/game_def-kelmor.h"

// The start camera of the countdown: three shots of the own car from 180
// down to 1, each travelling along a path in the car's axes, speeding up and
// then easing out.
class clStartCamera {
public:
    clStartCamera();

    void init(int game_mode, const clMatrix* mat, nsKelmorGameDef::emStageId stage_id, int play_menber_num,
              bool mirror_flg);
    // The table reading of init: start vectors and moves in the car's axes,
    // centres and shake switches of the game mode's block.
    void load_camera_data(int game_mode, nsKelmorGameDef::emStageId stage_id);
    void up_date(int cnt);
    void set_up();

    clVector3 m_center_pos[3];
    clVector3 m_distance;
    clVector3 m_camera_st_pos[3];
    clVector3 m_camera_move[3];
    bool m_shake_flag_state[3] = {false, false, false};
    float m_mirror = 1.0f;
    int m_befor_cnt_id = 0;
    float m_acceleration = 1.0f;
    clMatrix m_car_posture;
    float m_shake_data = 0.05f;
    int m_shake_count = 0;
    int m_play_menber_num = 0;
};
