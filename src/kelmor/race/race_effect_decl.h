#pragma once

// Declarations the race needs until the glare, blur, debris and smoke
// effects are built: each counts its steps and draws nothing.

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
    sHDRParam m_param;
};

class clBlur {
public:
    int m_state = 0;
    float m_fead = 0.0f;
    bool m_focus_line_flag = false;
};

class clCarBrokenPieceManager {
public:
    static void update() { ++sm_update_count; }
    static inline int sm_update_count = 0;
};

class clCarSmokeManager {
public:
    static void update() { ++sm_update_count; }
    static inline int sm_update_count = 0;
};
