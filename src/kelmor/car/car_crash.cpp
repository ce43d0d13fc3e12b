/*
 * Runs a car's crash reactions one step at a time. clCarCrash holds a mode and passes each update
 * to either the spin state or the road-recovery state, and goes back to no crash once that state
 * reports it has finished. Each state is armed by its set, which ignores calls while the state is
 * already running. While a state runs, each step clears or fades the car's force, slides the car
 * by a stored move vector and turns its heading. Both states keep a level unit course direction,
 * and a camera posture that faces that direction and follows the car's position.
 */
#include "kelmor/car/car_crash.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "kelmor/car/enemycar.h"
#include "kelmor/car/playercar.h"
#include "kelmor/race/car_records.h"

namespace {

// Starting turn per step of a normal spin. Its sign follows hspin, and |hspin| scales the rate the
// spin settles to.
const float SPIN_RATE = 15.428572f;     // degrees per step at full rate
// Cosine of 10 degrees: when the dot product of two level unit vectors is above it, the car heads
// within 10 degrees of the course.
const float COS_10_DEG = 0.98480775f;  // the window that ends a spin
const float RAD_TO_DEG = 57.29578f;

// The course direction of a vector: level and of unit length.
bool levelUnit(const clVector3& hv, clVector3* hout)
{
    // Drops the height so only the level heading is kept; the negated test also rejects a NaN
    // length.
    hout->init(hv.x, 0.0f, hv.z);
    if (!(hout->calcLength2() > 0.0f)) {
        return false;
    }
    hout->normalize();
    return true;
}

// x and z of the car's forward row, normalised; 0 when it points straight up.
void flatForward(const clMatrix& hposture, float* hx, float* hz)
{
    float x = hposture.list[8];
    float z = hposture.list[10];
    float len = std::sqrt(x * x + z * z);
    *hx = len > 0.0f ? x / len : 0.0f;
    *hz = len > 0.0f ? z / len : 0.0f;
}

template <class T>
float facing(const T& hcar, const clVector3& hroad)
{
    float fx, fz;
    flatForward(hcar.m_posture, &fx, &fz);
    // Cosine of the level angle between heading and course: 1 when aligned, -1 when reversed.
    return fx * hroad.x + fz * hroad.z;
}

template <class T>
void turn(T& hcar, float hdeg)
{
    hcar.setDirection(hcar.m_dir + hdeg);
}

template <class T>
void slide(T& hcar, const clVector3& hmove)
{
    clVector3 v = hmove;
    hcar.addMoveVector(&v);
}

// The spin's picture of the car facing the course, for the crash camera.
template <class T>
clMatrix facingPosture(const T& hcar, const clVector3& hroad)
{
    clMatrix m = hcar.m_posture;
    m.list[8] = hroad.x;
    m.list[9] = 0.0f;
    m.list[10] = hroad.z;
    m.normalizeYZ();
    return m;
}

// Sign of the level cross product of course and move. Road (0,0,1) with move (1,0,0) gives -1, so
// false; move (-1,0,0) gives true.
bool sideOf(const clVector3& hroad, const clVector3& hmove) { return (-hroad.z * hmove.x + hroad.x * hmove.z) > 0.0f; }

template <class T>
void followCar(clMatrix& hposture, const T& hcar)
{
    hposture.setTrans(hcar.m_tns.x, hcar.m_tns.y, hcar.m_tns.z);
}

template <class T>
void setRoadNormal(const T& hcar, const clVector3& hroad_normal, clVector3* hout)
{
    // A zero course direction falls back to the car's own heading.
    if (!levelUnit(hroad_normal, hout)) {
        clVector3 f(hcar.m_posture.list[8], 0.0f, hcar.m_posture.list[10]);
        if (!levelUnit(f, hout)) {
            // Both the course and the car's heading are vertical or zero, so plain +z is used.
            hout->init(0.0f, 0.0f, 1.0f);
        }
    }
}

}  // namespace

template <class T>
clCarCrash<T>::clSpinCrash::clSpinCrash(T& hcar)
    : m_car_logic(hcar),
      m_timer(0),
      m_road_normal(0.0f, 0.0f, 0.0f),
      m_move_vector(0.0f, 0.0f, 0.0f),
      m_rotate(0.0f),
      m_rotate_speed(0.0f),
      m_is_action(false),
      m_side_flag(true),
      m_high_speed(false),
      m_steps(0)
{
    m_default_posture.identity();
}

template <class T>
void clCarCrash<T>::clSpinCrash::set(const clVector3& hroad_normal, const clVector3& hmove_vector, float hspin,
                                     int htimer)
{
    // A spin already running keeps its state, so a repeated call is ignored.
    if (m_is_action) {
        return;
    }
    m_is_action = true;
    m_timer = htimer;
    m_steps = 0;
    setRoadNormal(m_car_logic, hroad_normal, &m_road_normal);
    m_move_vector = hmove_vector;
    m_rotate = hspin >= 0.0f ? SPIN_RATE : -SPIN_RATE;
    m_rotate_speed = std::fabs(hspin);
    m_car_logic.clearForce(true);
    m_default_posture = facingPosture(m_car_logic, m_road_normal);
    m_side_flag = sideOf(m_road_normal, m_move_vector);
}

template <class T>
void clCarCrash<T>::clSpinCrash::end()
{
    clEngine1& e = m_car_logic.m_engine;
    if (e.m_engine != nullptr && e.m_gear >= 0 && e.m_gear < e.m_member) {
        // Leaves the engine at the current gear's max rpm, capped at 1e7; an empty engine list or
        // a gear out of range is skipped.
        e.setRPM(std::min(e.m_engine[e.m_gear].m_max_rpm, 1e7f));
    }
    m_is_action = false;
}

template <class T>
bool clCarCrash<T>::clSpinCrash::updateNormal()
{
    if (m_timer > 0) {
        --m_timer;
    }
    m_car_logic.clearForce(true);
    slide(m_car_logic, m_move_vector);
    // The slide loses 2% per step, so after 35 steps it is near half its speed.
    m_move_vector *= 0.98f;
    // With |hspin| 0.5 the limit is 7.71. The turn goes 13.89, 12.50 ... 8.20, 7.38, and that last
    // value is raised to 7.71, where it stays. With |hspin| of 1 or more the turn never shrinks.
    float limit = SPIN_RATE * m_rotate_speed;
    if (std::fabs(m_rotate) > limit) {
        m_rotate *= 0.9f;
        if (std::fabs(m_rotate) < limit) {
            m_rotate = m_rotate < 0.0f ? -limit : limit;
        }
    }
    turn(m_car_logic, m_rotate);
    if (m_timer < 1 && facing(m_car_logic, m_road_normal) > COS_10_DEG) {
        end();
    } else if (++m_steps >= SPIN_STEP_LIMIT && m_timer < 1) {
        std::fprintf(stderr, "car crash: the spin of car %d turned %d steps without facing the course; ended\n",
                     m_car_logic.m_playerid, m_steps);
        end();
    }
    // The camera keeps the course-facing rotation from set and takes only the car's current
    // position.
    followCar(m_default_posture, m_car_logic);
    return m_is_action;
}

template <class T>
bool clCarCrash<T>::clSpinCrash::updateHighSpeed()
{
    if (m_timer > 0) {
        --m_timer;
    }
    m_car_logic.clearForce(true);
    slide(m_car_logic, m_move_vector);
    float d = facing(m_car_logic, m_road_normal);
    // Outside the window, the turn becomes the whole unsigned angle to the course; for example, d
    // 0.5 gives 60 degrees. The clamp keeps acos defined when rounding pushes d past ±1.
    if (d < COS_10_DEG) {
        m_rotate = std::acos(std::max(-1.0f, std::min(1.0f, d))) * RAD_TO_DEG;
    }
    turn(m_car_logic, m_rotate);
    d = facing(m_car_logic, m_road_normal);
    if (d > COS_10_DEG || m_timer < 1) {
        end();
    }
    followCar(m_default_posture, m_car_logic);
    return m_is_action;
}

template <class T>
bool clCarCrash<T>::clSpinCrash::update()
{
    if (!m_is_action) {
        return false;
    }
    return m_high_speed ? updateHighSpeed() : updateNormal();
}

template <class T>
clCarCrash<T>::clRecoverRoad::clRecoverRoad(T& hcar)
    : m_car_logic(hcar),
      m_road_normal(0.0f, 0.0f, 0.0f),
      m_move_vector(0.0f, 0.0f, 0.0f),
      m_timer(0),
      m_is_action(false),
      m_side_flag(true),
      m_high_speed(false)
{
    m_default_posture.identity();
}

template <class T>
void clCarCrash<T>::clRecoverRoad::set(const clVector3& hroad_normal, const clVector3& hmove_vector)
{
    if (m_is_action) {
        return;
    }
    m_is_action = true;
    // The timer counts from 45 down to -1, so update reports running for 45 steps and stops on the
    // 46th.
    m_timer = 45;
    setRoadNormal(m_car_logic, hroad_normal, &m_road_normal);
    // Only the level part of the move is kept, unlike the spin, which keeps hmove_vector whole.
    m_move_vector.init(hmove_vector.x, 0.0f, hmove_vector.z);
    m_car_logic.clearForce(true);
    m_default_posture = facingPosture(m_car_logic, m_road_normal);
    m_side_flag = sideOf(m_road_normal, m_move_vector);
}

template <class T>
bool clCarCrash<T>::clRecoverRoad::update()
{
    if (!m_is_action) {
        return false;
    }
    clVector3 f = m_car_logic.m_force;
    // The car's force is cut by 20% each step, so it fades instead of being cleared.
    f *= 0.8f;
    m_car_logic.setForce(&f);
    clVector3 n;
    if (courseDirectionAhead(m_car_logic.m_tns, &n)) {
        n.normalize();
        // When a course direction ahead is reported, the stored one moves halfway towards it; its
        // height part is dropped when x and z are renormalised below.
        m_road_normal.x += (n.x - m_road_normal.x) * 0.5f;
        m_road_normal.y += (n.y - m_road_normal.y) * 0.5f;
        m_road_normal.z += (n.z - m_road_normal.z) * 0.5f;
    }
    slide(m_car_logic, m_move_vector);
    float bx, bz;
    flatForward(m_car_logic.m_posture, &bx, &bz);
    float rl = std::sqrt(m_road_normal.x * m_road_normal.x + m_road_normal.z * m_road_normal.z);
    float rx = rl > 0.0f ? m_road_normal.x / rl : 0.0f;
    float rz = rl > 0.0f ? m_road_normal.z / rl : 0.0f;
    float s = rx * bz - rz * bx;
    // Turns towards one side only, the side the slide points to.
    if ((s < 0.0f && m_side_flag) || (s >= 0.0f && !m_side_flag)) {
        // Steers 20 degrees per unit of s, capped at 2: s 0.05 turns 1 degree, s 0.2 turns 2.
        turn(m_car_logic, std::max(-2.0f, std::min(2.0f, 20.0f * s)));
    }
    followCar(m_default_posture, m_car_logic);
    if (--m_timer < 0) {
        m_is_action = false;
    }
    return m_is_action;
}

template <class T>
void clCarCrash<T>::setSpinCrash(const clVector3& hroad_normal, const clVector3& hmove_vector, float hspin,
                                 int htimer)
{
    // A crash already under way blocks a new one of either kind.
    if (m_crash_mode != CRASH_MODE_NOTHING) {
        return;
    }
    m_crash_mode = CRASH_MODE_SPIN;
    m_spin_crash.set(hroad_normal, hmove_vector, hspin, htimer);
}

template <class T>
void clCarCrash<T>::setRecoverRoad(const clVector3& hroad_normal, const clVector3& hmove_vector)
{
    if (m_crash_mode != CRASH_MODE_NOTHING) {
        return;
    }
    m_crash_mode = CRASH_MODE_RECOVER_ROAD;
    m_recover_road.set(hroad_normal, hmove_vector);
}

template <class T>
bool clCarCrash<T>::update()
{
    bool going = false;
    if (m_crash_mode == CRASH_MODE_SPIN) {
        going = m_spin_crash.update();
    } else if (m_crash_mode == CRASH_MODE_RECOVER_ROAD) {
        going = m_recover_road.update();
    }
    // Once the running state finishes, or when none was armed, the mode returns to nothing so the
    // next set call can start.
    if (!going) {
        m_crash_mode = CRASH_MODE_NOTHING;
    }
    return going;
}

template class clCarCrash<clPlayerCar>;
template class clCarCrash<clEnemyCar>;
