#pragma once

#include "carcore/mmath.h"

// Declarations the player car actor needs until the car display and its
// container are built: the display keeps what it is told, so the actor's
// calls can be read back. It draws nothing.
class clCarDisp {
public:
    void setPostureMatrix_(const clMatrix& hm, bool) { m_posture = hm; ++m_posture_count; }
    void setSuspensiton_(int hi, float hv)
    {
        if (hi >= 0 && hi < 4) m_sus[hi] = hv;
    }
    void setTireRotate_(float hf, float hr)
    {
        m_tire_rot[0] = hf;
        m_tire_rot[1] = hr;
    }
    void setSteer_(float hsteer) { m_steer = hsteer; }
    void update()
    {
        m_use_bonnet_matrix = false;
        ++m_update_count;
    }
    void setImageEffect_(float hbreak, float hdirty)
    {
        m_break = hbreak;
        m_dirty = hdirty;
    }

    void setColor_(float hr, float hg, float hb, float ha)
    {
        m_color[0] = hr;
        m_color[1] = hg;
        m_color[2] = hb;
        m_color[3] = ha;
    }
    void updateDraw_() { ++m_draw_update_count; }
    void updateDrawShadow_() { ++m_shadow_update_count; }

    clMatrix m_posture;
    int m_posture_count = 0;
    // The bonnet model's place for this frame, set by the race camera in
    // its bonnet view and cleared by the actor every frame.
    bool m_use_bonnet_matrix = false;
    clMatrix m_bonnet_matrix;
    float m_color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    int m_draw_update_count = 0;
    int m_shadow_update_count = 0;
    float m_sus[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float m_tire_rot[2] = {0.0f, 0.0f};
    float m_steer = 0.0f;
    int m_update_count = 0;
    float m_break = 0.0f;
    float m_dirty = 0.0f;
};

// One display per player slot, handed out and given back.
class clCarDispContainer {
public:
    static clCarDisp& get_(int hplayer_id) { return sm_disp[hplayer_id & 3]; }
    static void release_(int) {}
    static inline clCarDisp sm_disp[4];
};
