#pragma once

#include "carcore/mmath.h"
#include "kelmor/race/game_rule.h"

class clPlayerCar;

// Grades the landing of a special jump from how steady the car flew over its
// last eight frames and how far it got past the jump plane.
class clCarLandingJudge {
public:
    struct stLog {
        clVector3 m_ax;  // forward axis
        clVector3 m_az;  // left axis
    };

    explicit clCarLandingJudge(const clPlayerCar& hcar) : m_car_logic(hcar) { init(); }

    void init();
    void start(const clVector3& hnormal, float hmax_distance);
    // Logs the car's axes; hacc_off: the accelerator is below 0.2.
    void update(bool hacc_off);
    void end();
    emSpecialJumpStatus getJudge() const { return m_judge; }
    float getLastDistance() const { return m_log < 0 ? 0.0f : m_distance; }
    void clearJudge(bool) { m_judge = SPECIAL_JUMP_STATUS_NOTHING; }

    const clPlayerCar& m_car_logic;
    int m_log = -1;
    int m_jump_counter = 0;
    int m_acc_off_frame = 0;
    stLog m_logs[8];
    clVector3 m_jump_plane_normal;
    clVector3 m_jump_pos;
    float m_max_distance = 0.0f;
    emSpecialJumpStatus m_judge = SPECIAL_JUMP_STATUS_NOTHING;
    bool m_on_jump = false;
    float m_distance = 0.0f;

private:
    void logAxes(stLog* hlog) const;
};
