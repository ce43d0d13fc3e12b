#pragma once

// Declarations the race needs until the glare, blur, debris and smoke
// effects are built: each counts its steps and draws nothing, except the
// glare pass, which copies the finished picture to the screen.

#include "kernel/fbo_id.h"

class clHDR {
public:
    struct sHDRParam {
        float m_gamma_threshold;
        float m_luminance_threshold;
        float m_depth_offset;
        float m_depth_max;
        float m_depth_scale;
        float m_color_offset;
    };
    static void initParam(sHDRParam* hp)
    {
        *hp = sHDRParam{0.6f, 0.7f, 0.0f, 0.5f, 1.0f, 0.0f};
    }
    clHDR() { initParam(&m_param); }
    const sHDRParam& getParam() const { return m_param; }
    // Copies the buffer's picture onto the whole screen; the glare and the
    // mirror game's turn come with the real pass.
    void draw_(emDrawBufferId hbuffer, bool hmirror, float hrate);
    sHDRParam m_param;
};

class clBlur {
public:
    enum emBlurType { BLUR_TYPE_OBJECTIVE = 0, BLUR_TYPE_SUBJECTIVE = 1 };
    void setType(emBlurType htype) { m_type = htype; }
    void draw(emDrawBufferId) { ++m_draw_count; }
    emBlurType m_type = BLUR_TYPE_OBJECTIVE;
    int m_draw_count = 0;
    int m_state = 0;
    float m_fead = 0.0f;
    bool m_focus_line_flag = false;
};

class clCarBrokenPieceManager {
public:
    static void update() { ++sm_update_count; }
    static void draw() { ++sm_draw_count; }
    static inline int sm_update_count = 0;
    static inline int sm_draw_count = 0;
};

class clCarSmokeManager {
public:
    static void update() { ++sm_update_count; }
    static void draw() { ++sm_draw_count; }
    static inline int sm_update_count = 0;
    static inline int sm_draw_count = 0;
};
