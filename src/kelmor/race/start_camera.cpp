/*
 * Drives the countdown's start camera through three shots around the player's car. init stores the
 * car's matrix, puts every shot centre at the car's position and has load_camera_data read the
 * game mode's block from the stage table. up_date takes the count from 180 down to 1 and moves the
 * camera distance along the current shot's path. set_up places the eye at centre minus distance
 * and does nothing until up_date has picked a shot.
 */
#include "kelmor/race/start_camera.h"

#include "kelmor/race/race_camera_table.h"
#include "kelmor/race/race_camera_view.h"
#include "kelmor/race/start_befor_camera.h"
#include "service/csv_load.h"

clStartCamera::clStartCamera()
{
    for (int i = 0; i < 3; ++i) {
        m_center_pos[i].zero();
        m_camera_st_pos[i].zero();
        m_camera_move[i].zero();
    }
    m_distance.zero();
    m_car_posture.identity();
}

void clStartCamera::load_camera_data(int game_mode, nsKelmorGameDef::emStageId stage_id)
{
    using nsRaceCameraTable::cellFloat;
    using nsRaceCameraTable::cellInt;
    for (int i = 0; i < 3; ++i) {
        m_camera_st_pos[i].zero();
        m_camera_move[i].zero();
        m_shake_flag_state[i] = false;
    }
    // If the table cannot be read, start vectors and moves stay zero and the centres keep the car
    // position that init gave them.
    clCsvLoad csv(startCameraTableName(stage_id));
    if (csv.isError()) {
        return;
    }
    // Time attack and versus have blocks of their own; every other mode
    // reads the single-play block.
    int line = 5, field = 0, centre_field = 0;
    if (game_mode == 1) {
        line = 17;
    } else if (game_mode == 2) {
        line = 29;
        field = 4;
        centre_field = 7;
    }
    // Each shot reads three rows of the block: its start vector at line+i, its move at line+4+i
    // and its centre row at line+8+i.
    for (int i = 0; i < 3; ++i) {
        m_camera_st_pos[i].init(float(cellInt(csv, line + i, field)), float(cellInt(csv, line + i, field + 1)),
                                float(cellInt(csv, line + i, field + 2)));
        m_camera_move[i].init(cellFloat(csv, line + 4 + i, field), cellFloat(csv, line + 4 + i, field + 1),
                              cellFloat(csv, line + 4 + i, field + 2));
        int c = line + 8 + i;
        int mode = cellInt(csv, c, centre_field);
        clVector3 v(cellFloat(csv, c, centre_field + 1), cellFloat(csv, c, centre_field + 2),
                    cellFloat(csv, c, centre_field + 3));
        // Mode 0 adds the row to the centre already held, which is the car position from init;
        // mode 1 replaces it; any other value leaves it as it is.
        if (mode == 0) {
            m_center_pos[i].add(&v);
        } else if (mode == 1) {
            m_center_pos[i] = v;
        }
        m_shake_flag_state[i] = cellInt(csv, c, centre_field + 5) != 0;
    }
}

void clStartCamera::init(int game_mode, const clMatrix* mat, nsKelmorGameDef::emStageId stage_id,
                         int play_menber_num, bool mirror_flg)
{
    m_car_posture = *mat;
    for (int i = 0; i < 3; ++i) {
        m_car_posture.getTrans(&m_center_pos[i]);
    }
    load_camera_data(game_mode, stage_id);
    for (int i = 0; i < 3; ++i) {
        clVector3 v = m_camera_st_pos[i];
        m_car_posture.calcVector3(&m_camera_st_pos[i], &v);
        if (mirror_flg) {
            m_camera_st_pos[i].x = -m_camera_st_pos[i].x;
        }
    }
    m_mirror = mirror_flg ? -1.0f : 1.0f;
    m_distance = m_camera_st_pos[0];
    m_befor_cnt_id = 0;
    m_acceleration = 1.0f;
    m_play_menber_num = play_menber_num;
}

void clStartCamera::up_date(int cnt)
{
    if (cnt < 1 || cnt > 180) {
        return;
    }
    // The shot follows the count: 180..120, 119..60, 59..1.
    int shot = cnt >= 120 ? 0 : (cnt >= 60 ? 1 : 2);
    // Above turn[shot] the factor grows by 0.5 per call, and at or below it the factor halves.
    // Shot 0 climbs from 1.0 to 21.0 over counts 180..141, then falls to 10.5, 5.25 and so on.
    static const int turn[3] = {140, 80, 20};
    int id = 3 - shot;
    // Ids 3, 2 and 1 stand for shots 0, 1 and 2, which leaves 0 for "no shot yet". A new shot
    // restarts from its start vector with a factor of 1.
    if (id != m_befor_cnt_id) {
        m_distance = m_camera_st_pos[shot];
        m_acceleration = 1.0f;
        m_befor_cnt_id = id;
    }
    float a = m_acceleration;
    a = cnt <= turn[shot] ? 0.5f * a : a + 0.5f;
    m_acceleration = a;
    const clVector3& mv = m_camera_move[shot];
    float mx = shot == 0 ? a * a * mv.x * m_mirror : a * mv.x * m_mirror;
    stVector3 w;
    m_car_posture.calcVector3(&w, mx, a * mv.y, a * mv.z);
    m_distance.add(&w);
}

void clStartCamera::set_up()
{
    if (m_befor_cnt_id == 0) {
        return;
    }
    int shot = 3 - m_befor_cnt_id;
    const clVector3& c = m_center_pos[shot];
    if (m_shake_flag_state[shot]) {
        // The count is reset right after the test, so starting from 0 the offset flips between
        // +0.05 and -0.05 on every call while shaking is on.
        if (m_shake_count++ == 0) {
            m_shake_data = m_shake_data <= 0.0f ? 0.05f : -0.05f;
            m_shake_count = 0;
        }
    }
    float s = m_shake_data;
    clVector3 eye(c.x - m_distance.x, c.y - m_distance.y + s, c.z - m_distance.z);
    putLookAtView(eye, c, true);
}
