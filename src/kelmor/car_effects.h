#pragma once

#include <vector>

#include "carcore/mmath.h"
#include "kelmor/effect/boost_bonus_manager.h"
#include "kelmor/effect/effect_manager.h"
#include "kelmor/effect/fgl_eff_model.h"
#include "kernel/singleton.h"

// What the car actors and the race console use of the effects, and the
// breakable objects' declaration the actors reach until those are built.

// The stage's breakable objects. Until they are built, a test lays the hits
// the next check reports.
struct _stFragileParam {
    bool m_is_driver_change;
    clVector3 m_position;
    int m_score;
    float m_add_boost_per;
    float m_slowdown;
    bool m_is_spark;
};

// The hits of one frame and the icon places, as the race console reads them.
struct _stFragileParams {
    int _nMax = 0;
    int _nNum = 0;
    std::vector<_stFragileParam> _vParam;
};
struct _stFragileIconPosition {
    clVector3 m_pos{0.0f, 0.0f, 0.0f};
    float m_object_frame = 0.0f;
};
struct stFragileIconPositions {
    int _nMax = 0;
    int _nNum = 0;
    std::vector<_stFragileIconPosition> _vParam;
};

class clFragileManager : public teSingleton<clFragileManager> {
public:
    static void create()
    {
        if (sm_instance == nullptr) {
            sm_instance = new clFragileManager();
        }
    }
    static void create(int hmode, int hstage, int hplayer)
    {
        create();
        sm_instance->m_mode = hmode;
        sm_instance->m_stage = hstage;
        sm_instance->m_player = hplayer;
    }
    void init(bool) { ++m_init_count; }
    void camebackIdleFragile() { ++m_comeback_count; }
    void update_(int hcamera_mode)
    {
        ++m_update_count;
        m_camera_mode = hcamera_mode;
    }
    void draw_() { ++m_draw_count; }
    void setClipFlag(bool h) { m_clip = h; }

    int m_mode = 0, m_stage = 0, m_player = 0;
    int m_init_count = 0, m_comeback_count = 0, m_update_count = 0, m_draw_count = 0, m_camera_mode = 0;
    bool m_clip = true;
    int m_fragile_break_num = 0;  // broken by this cabinet
    int m_fragile_total_num = 0;
    _stFragileParams m_hit_fragile_info;
    stFragileIconPositions m_icon_position_list;

    static bool hitCheck_normal_obj(const clVector3&, const clVector3&, const clVector3&, int, bool)
    {
        sm_hit = sm_pending;
        sm_pending.clear();
        ++sm_checks;
        return !sm_hit.empty();
    }
    static int getHitNum() { return static_cast<int>(sm_hit.size()); }
    static const _stFragileParam& getHit(int hi) { return sm_hit[hi]; }

    static inline std::vector<_stFragileParam> sm_pending;
    static inline std::vector<_stFragileParam> sm_hit;
    static inline int sm_checks = 0;
};
