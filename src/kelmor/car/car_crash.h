#pragma once

#include "carcore/mmath.h"

// The crash state of one car. While it runs it takes the car's motion from
// the driver: a spin turns the car on the spot while it slides, until it
// faces along the course again; a road recovery slides it off a wall for a
// fixed time while steering it gently back to the course direction. T is the
// car's physics class.
template <class T>
class clCarCrash {
public:
    enum emCrashMode {
        CRASH_MODE_NOTHING = 0,
        CRASH_MODE_SPIN = 1,
        CRASH_MODE_RECOVER_ROAD = 2,
        CRASH_MODE_TERMINAL = 3,
    };

    // A normal spin whose turn rate has shrunk to nothing would never face
    // the course again; it ends after this many steps.
    static const int SPIN_STEP_LIMIT = 600;

    class clSpinCrash {
    public:
        explicit clSpinCrash(T& hcar);
        void set(const clVector3& hroad_normal, const clVector3& hmove_vector, float hspin, int htimer);
        bool update();

        T& m_car_logic;
        int m_timer;
        clVector3 m_road_normal;
        clVector3 m_move_vector;
        float m_rotate;
        float m_rotate_speed;
        clMatrix m_default_posture;
        bool m_is_action;
        bool m_side_flag;
        bool m_high_speed;
        int m_steps;

    private:
        bool updateNormal();
        bool updateHighSpeed();
        void end();
    };

    class clRecoverRoad {
    public:
        explicit clRecoverRoad(T& hcar);
        void set(const clVector3& hroad_normal, const clVector3& hmove_vector);
        bool update();

        T& m_car_logic;
        clMatrix m_default_posture;
        clVector3 m_road_normal;
        clVector3 m_move_vector;
        int m_timer;
        bool m_is_action;
        bool m_side_flag;
        bool m_high_speed;
    };

    explicit clCarCrash(T* hcar) : m_crash_mode(CRASH_MODE_NOTHING), m_spin_crash(*hcar), m_recover_road(*hcar) {}

    void setSpinCrash(const clVector3& hroad_normal, const clVector3& hmove_vector, float hspin, int htimer);
    void setRecoverRoad(const clVector3& hroad_normal, const clVector3& hmove_vector);
    bool update();

    emCrashMode getMode() const { return m_crash_mode; }
    bool isAction() const { return m_crash_mode == CRASH_MODE_SPIN && m_spin_crash.m_is_action; }
    bool getSideFlag() const { return m_spin_crash.m_side_flag; }
    const clMatrix& getCameraMatrix() const { return m_spin_crash.m_default_posture; }
    void setHightSpeedMode(bool hflag)
    {
        m_spin_crash.m_high_speed = hflag;
        m_recover_road.m_high_speed = hflag;
    }
    const clSpinCrash& getSpinCrash() const { return m_spin_crash; }
    const clRecoverRoad& getRecoverRoad() const { return m_recover_road; }

private:
    emCrashMode m_crash_mode;
    clSpinCrash m_spin_crash;
    clRecoverRoad m_recover_road;
};

class clPlayerCar;
class clEnemyCar;
extern template class clCarCrash<clPlayerCar>;
extern template class clCarCrash<clEnemyCar>;
