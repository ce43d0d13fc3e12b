#pragma once

#include <vector>

#include "carcore/mmath.h"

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
};

typedef clCarEffector* clCarEffectorHandle;

class clEffectManager {
public:
    static clCarEffectorHandle createCarEffector(int, int, bool, int) { return new clCarEffector(); }
    static void deleteCarEffector(clCarEffectorHandle heffector) { delete heffector; }
};

// The boost-bonus orbs launched at a car.
class clBoostBonusManager {
public:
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

class clFragileManager {
public:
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
