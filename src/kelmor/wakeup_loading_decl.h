#pragma once

// Declaration the start-up test drive needs until the menus are built: the
// "NOW INITIALIZING" gauge keeps what it is told and draws nothing. The last
// fraction drawn by any gauge is kept for the start-up's checks.
class clWakeupLoading {
public:
    void update() { ++m_update_count; }
    void setPercent(float hrate) { m_percent = hrate; }
    void draw(bool)
    {
        ++m_draw_count;
        sm_last_drawn_percent = m_percent;
    }

    float m_percent = 0.0f;
    int m_update_count = 0;
    int m_draw_count = 0;
    static inline float sm_last_drawn_percent = -1.0f;
};
