/*
 * Grades a special jump. start records the jump plane, position and distance limit, and arms an
 * eight-slot ring of the car's forward and left axes. update refills one slot per frame and counts
 * flight and accelerator-off frames. end compares the landing pose with every slot and measures
 * travel along the plane normal.
 */
#include "kelmor/car/car_landing_judge.h"

#include <cmath>

#include "kelmor/car/playercar.h"

void clCarLandingJudge::logAxes(stLog* hlog) const
{
    const float* m = m_car_logic.m_posture.list;
    hlog->m_ax.init(m[8], m[9], m[10]);
    hlog->m_az.init(m[0], m[1], m[2]);
}

void clCarLandingJudge::init()
{
    m_log = -1;
    m_jump_counter = 0;
    m_acc_off_frame = 0;
    // m_log stays -1 until start, so update logs nothing before the first jump.
    for (stLog& l : m_logs) logAxes(&l);
    m_jump_plane_normal.zero();
    m_jump_pos = m_car_logic.m_tns;
    m_max_distance = 0.0f;
    m_judge = SPECIAL_JUMP_STATUS_NOTHING;
    m_on_jump = false;
    m_distance = 0.0f;
}

void clCarLandingJudge::start(const clVector3& hnormal, float hmax_distance)
{
    m_jump_plane_normal = hnormal;
    m_jump_pos = m_car_logic.m_tns;
    m_max_distance = hmax_distance;
    for (stLog& l : m_logs) logAxes(&l);
    m_distance = 0.0f;
    m_log = 0;
    m_jump_counter = 0;
    m_acc_off_frame = 0;
    m_judge = SPECIAL_JUMP_STATUS_NOW;
    m_on_jump = true;
}

void clCarLandingJudge::update(bool hacc_off)
{
    if (m_log >= 0) {
        logAxes(&m_logs[m_log]);
        // Wraps over 0..7; m_log stays non-negative after end, so logging goes on between jumps.
        m_log = (m_log + 1) % 8;
    }
    if (m_on_jump) {
        ++m_jump_counter;
        if (hacc_off) {
            ++m_acc_off_frame;
        }
    }
}

void clCarLandingJudge::end()
{
    stLog now;
    logAxes(&now);
    float sum_f = 0.0f;
    float sum_l = 0.0f;
    for (const stLog& l : m_logs) {
        // Each term is 0 for parallel or opposite axes and 1 for perpendicular ones, so each sum
        // lies in 0..8.
        sum_f += 1.0f - std::fabs(now.m_ax.dot(&l.m_ax));
        sum_l += 1.0f - std::fabs(now.m_az.dot(&l.m_az));
    }
    clVector3 d = m_car_logic.m_tns;
    d.sub(&m_jump_pos);
    float distance = std::fabs(m_jump_plane_normal.dot(&d));
    m_judge = SPECIAL_JUMP_STATUS_NO;
    m_on_jump = false;
    // A driver who lifted off the accelerator gets more room.
    float lim = m_acc_off_frame > 5 ? 1.5f : 1.0f;
    // The levels nest. LV1 needs sum_l < lim and sum_f < 0.07·lim; with six accelerator-off
    // frames, sum_f = 0.09 still passes (0.09 < 0.105). LV4 also needs distance ≥ 1.05 ×
    // m_max_distance.
    if (lim > sum_l && lim * 0.07f > sum_f) {
        m_judge = SPECIAL_JUMP_STATUS_SUCCESS_LV1;
        if (sum_l < 0.03f && sum_f < 0.02f) {
            m_judge = SPECIAL_JUMP_STATUS_SUCCESS_LV2;
            if (sum_l < 0.01f && sum_f < 0.0035f) {
                m_judge = SPECIAL_JUMP_STATUS_SUCCESS_LV3;
                if (distance >= 1.05f * m_max_distance) {
                    m_judge = SPECIAL_JUMP_STATUS_SUCCESS_LV4;
                }
            }
        }
    }
    m_distance = distance;
}
