#pragma once

#include <vector>

#include "carcore/mmath.h"
#include "kernel/singleton.h"

// Declarations the player car actor needs until the effects are built: each
// keeps what it is told, so the actor's calls can be read back.

// The effect driver of one car: four spark generators (front, back, left,
// right) and five slots for sparks at breakable objects.
class clCarEffector {
public:
    static const int GENERATION_COUNT = 10;
    static const int OBJECT_GENERATION_COUNT = 10;
    static const int OBJECT_SPARK_NUM = 5;

    clCarEffector()
    {
        m_reference.zero();
        m_matrix.identity();
        m_force.zero();
        for (clVector3& v : m_object_offset) v.zero();
        m_OldPos.zero();
    }

    template <class T>
    void setupStatus(const T&)
    {
        ++m_setup_status_count;
    }

    // What a computer car hands over each frame.
    void setBrakeLight(bool hon) { m_brake_light = hon; }
    void setMatrix(const clMatrix& hm) { m_matrix = hm; }
    void setForce(const clVector3& hv) { m_force = hv; }
    void startBoost(int htimer) { m_boost_timer = htimer; }

    int m_generation[4] = {0, 0, 0, 0};
    bool m_brake_light = false;
    clMatrix m_matrix;
    clVector3 m_force;
    int m_boost_timer = 0;
    clVector3 m_reference;
    clVector3 m_object_offset[OBJECT_SPARK_NUM];
    int m_object_count[OBJECT_SPARK_NUM] = {0, 0, 0, 0, 0};
    float m_light[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    bool m_no_effect = false;
    // The draw-time state a player car hands over each drawn frame, with
    // the brake light, matrix and force above.
    int m_setup_status_count = 0;
    clVector3 m_OldPos;
    int m_BoostCount = 0;
    float m_camera_length = -1.0f;
    float m_camera_dot = -1.0f;
    // Scale of the boost flame being shown, which sets the boost sound's volume.
    float m_boost_flame_scale = 0.0f;
};

typedef clCarEffector* clCarEffectorHandle;

class clEffectManager : public teSingleton<clEffectManager> {
public:
    static void create(bool)
    {
        if (sm_instance == nullptr) {
            sm_instance = new clEffectManager();
        }
    }
    static clCarEffectorHandle createCarEffector(int, int, bool, int) { return new clCarEffector(); }
    static void deleteCarEffector(clCarEffectorHandle heffector) { delete heffector; }
    void update(int hcamera_mode)
    {
        ++m_update_count;
        m_camera_mode = hcamera_mode;
    }
    void draw(int) { ++m_draw_count; }

    int m_update_count = 0;
    int m_draw_count = 0;
    int m_camera_mode = 0;
};

// The effect models of the breakable objects.
class clFglEffModelList : public teSingleton<clFglEffModelList> {
public:
    static void create()
    {
        if (sm_instance == nullptr) {
            sm_instance = new clFglEffModelList();
        }
    }
};

// The boost-bonus orbs launched at a car, and the bonus objects the race
// console starts and whose arrivals it reads.
class clBoostBonusManager : public teSingleton<clBoostBonusManager> {
public:
    static const int OBJECT_NUM = 25;

    class clObject {
    public:
        // Starts a flight to the gauge; busy until it has ended.
        void setup(const clVector3& hposition, float hboost_per, int hcamera_mode)
        {
            m_busy = true;
            m_position = hposition;
            m_boost_per = hboost_per;
            m_camera_mode = hcamera_mode;
        }
        bool isBusy() const { return m_busy; }

        bool m_busy = false;
        clVector3 m_position{0.0f, 0.0f, 0.0f};
        float m_boost_per = 0.0f;
        int m_camera_mode = 0;
    };

    static void create()
    {
        if (sm_instance == nullptr) {
            sm_instance = new clBoostBonusManager();
        }
    }
    const std::vector<float>& getFinishList() const { return m_finish_list; }

    clObject m_object[OBJECT_NUM];
    std::vector<float> m_finish_list;
    float m_boost_per = 0.0f;
    bool m_use_boost = false;
    int m_camera_mode = 0;

    struct Orb {
        clVector3 from;
        float boost;
    };
    static void launch(const clVector3& hfrom, float hboost) { sm_orbs.push_back({hfrom, hboost}); }
    static inline std::vector<Orb> sm_orbs;
};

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
