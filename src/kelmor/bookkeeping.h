#pragma once

#include <vector>

#include "kernel/singleton.h"

// Declaration the race needs until the bookkeeping is built: it counts what
// it is asked, so the race's calls can be seen.
class clBookkeeping : public teSingleton<clBookkeeping> {
public:
    // A second call keeps the first instance and its counts.
    static void create()
    {
        if (sm_instance == nullptr) {
            sm_instance = new clBookkeeping();
        }
    }
    void startRace(int hstage)
    {
        // Start and end are counted apart, so a race that never ends shows as m_race_start ahead
        // of m_race_end.
        ++m_race_start;
        m_last_race_stage = hstage;
    }
    void addBoostFullCount() { ++m_boost_full; }
    void addTeamworkResult(int hpercentage) { m_teamwork_results.push_back(hpercentage); }
    void endRace(float htotal_time, bool hgoal)
    {
        ++m_race_end;
        m_last_end_time = htotal_time;
        m_last_end_goal = hgoal;
    }
    void addBoostUseCount() { ++m_boost_use; }
    void addDispBoostGuideCount() { ++m_disp_boost_guide; }
    void addDriverChangeCount() { ++m_driver_change; }
    void addRivalTakedownCount() { ++m_rival_takedown; }
    void addOtherTakedownCount() { ++m_other_takedown; }
    void addJumpActionCount(int hspecial_jump_status)
    {
        ++m_jump_action;
        m_last_jump_status = hspecial_jump_status;
    }

    // The seat counts, 16 bits, held at 65535.
    void addMotionStopCount() { hold(m_motion_stop_count); }
    void addMotionStopResumeCount() { hold(m_motion_resume_count); }

    int m_race_start = 0;
    int m_race_end = 0;
    float m_last_end_time = 0.0f;
    bool m_last_end_goal = false;
    // One entry per addTeamworkResult call, in call order.
    std::vector<int> m_teamwork_results;
    // -1 until the first startRace.
    int m_last_race_stage = -1;
    int m_boost_full = 0;
    int m_boost_use = 0;
    int m_disp_boost_guide = 0;
    int m_driver_change = 0;
    int m_rival_takedown = 0;
    int m_other_takedown = 0;
    int m_jump_action = 0;
    int m_last_jump_status = 0;
    unsigned short m_motion_stop_count = 0;
    unsigned short m_motion_resume_count = 0;

private:
    static void hold(unsigned short& n)
    {
        if (n < 65535) {
            ++n;
        }
    }
};
