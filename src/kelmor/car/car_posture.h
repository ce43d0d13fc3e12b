#pragma once

#include <cmath>
#include <cstring>

#include "carcore/grdcoll.h"
#include "carcore/mmath.h"
#include "carcore/mmath2.h"
#include "nn/nnmath.h"

// Wheel, posture and heading routines that the player car and the computer
// car run alike on their members of the same names. Each car keeps its own
// suspension table and passes the entry of a wheel.

namespace nsCarPosture {

// One suspension record; the same layout in both cars' tables.
struct stSusInfo {
    float m_length;
    float m_center;
    float m_up;
    float m_up_max;
    float m_down;
    float m_down_max;
    float m_reflect;
    float m_stabiraizer;
};

inline float chk(float v)
{
    mathChk(v);
    return v;
}

inline float clampf(float x, float lo, float hi) { return std::fmax(std::fmin(x, hi), lo); }

// Degrees to radians, formed in double precision and stored as float.
inline float degToRad(float deg) { return static_cast<float>(static_cast<double>(deg) * 0.017453292519943295); }

// (x, 0, z) made unit, or zero.
inline clVector3 flatUnit(float x, float z)
{
    clVector3 v(x, 0.0f, z);
    v.normalize();
    return v;
}

inline clVector3 unitOf(const clVector3& v)
{
    clVector3 r = v;
    r.normalize();
    return r;
}

inline clVector3 scaled(const clVector3& v, float s)
{
    clVector3 r = v;
    r *= s;
    return r;
}

inline clVector3 plus(const clVector3& a, const clVector3& b)
{
    clVector3 r = a;
    r.add(&b);
    return r;
}

inline clVector3 minus(const clVector3& a, const clVector3& b)
{
    clVector3 r = a;
    r.sub(&b);
    return r;
}

// hv -= hu * hs
inline void subScaled(clVector3& hv, const clVector3& hu, float hs)
{
    clVector3 t = scaled(hu, hs);
    hv.sub(&t);
}

inline clMatrix rotationAY(float hdeg)
{
    clMatrix r;
    r.identity();
    r.rotateAY(degToRad(hdeg));
    return r;
}

template <class Car>
void copyRotRows(Car& car, const clMatrix& hm)
{
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            car.m_posture.list[r * 4 + c] = hm.list[r * 4 + c];
        }
    }
}

// Turns the posture so that its flat forward axis matches the heading m_dir.
template <class Car>
void calcPosture(Car& car)
{
    const float eps = 1.1920929e-7f;
    float psi = degToRad(car.m_dir);
    clVector3 hd = flatUnit(std::sin(psi), std::cos(psi));
    clVector3 f = flatUnit(car.m_posture.list[8], car.m_posture.list[10]);
    clMatrix m(car.m_posture);

    bool turn = true;
    float s = 1.0f;
    int angle = 0;
    if (std::fabs(hd.x - f.x) < eps && std::fabs(hd.z - f.z) < eps) {
        turn = false;
    } else if (std::fabs(f.x + hd.x) < eps && std::fabs(f.z + hd.z) < eps) {
        s = -hd.z >= 0.0f ? 1.0f : -1.0f;
        angle = 32768;
    } else {
        float cy = chk(f.z * hd.x - f.x * hd.z);
        s = cy >= 0.0f ? 1.0f : -1.0f;
        float d = clampf(chk(f.x * hd.x + f.z * hd.z), -1.0f, 1.0f);
        angle = static_cast<int>(chk(std::acos(d) * 10430.378f));
    }
    if (turn) {
        NNS_MATRIX nr;
        nnMakeRotateAxisMatrix(&nr, 0.0f, s, 0.0f, angle);
        clMatrix r;
        std::memcpy(r.list, nr.M, sizeof(r.list));
        m.mul(&r);
        m.normalizeYZ();
        copyRotRows(car, m);
    }
    car.m_posture.normalizeYZ();
    car.m_posture.setTrans(&car.m_tns);
}

// Spreads the sideways load over the suspension targets; with the tables'
// m_reflect of 0 the load is used up.
template <class Car>
void calcRoll(Car& car, const stSusInfo* htable)
{
    clVector3 o(0.0f, 0.0f, 0.0f);
    for (int i = 0; i < 4; ++i) {
        const stSusInfo& s = htable[i / 2];
        clVector3 w = unitOf(minus(car.m_tire[i], car.m_tns));
        float g = w.dot(&car.m_nvforce);
        car.m_sus_l[i] = chk(car.m_sus_l[i] + g * 0.24f);
        if (g < 0.0f) {
            o = scaled(w, chk(car.m_sus_l[i] * s.m_reflect));
        }
        car.m_sus_l[i] = clampf(car.m_sus_l[i], 0.0f, s.m_length);
    }
    car.m_nvforce = o;
}

template <class Car>
void addRoll(Car& car, const clVector3* hv, float hshare, float hlimit)
{
    if (chk(hv->x * hv->x + hv->z * hv->z) <= 0.0f) {
        return;
    }
    clVector3 q = flatUnit(car.m_posture.list[0], car.m_posture.list[2]);
    float d = chk(hv->x * q.x + hv->z * q.z);
    car.m_nvforce.x = chk(car.m_nvforce.x + (hshare * q.x * d + hv->x));
    car.m_nvforce.z = chk(car.m_nvforce.z + (hshare * q.z * d + hv->z));
    float len = car.m_nvforce.length();
    if (len > hlimit) {
        car.m_nvforce *= hlimit / len;
    }
}

// Suspension spring and damping.
template <class Car>
void execTireAction2(Car& car, const stSusInfo* htable)
{
    if (car.m_posture.list[5] < 0.0f) {
        return;
    }
    for (int i = 0; i < 4; ++i) {
        const stSusInfo& s = htable[i / 2];
        car.m_sus_k[i] = chk(car.m_sus_k[i] + (car.m_sus_l[i] - car.m_sus[i]) * 0.4f);
        car.m_sus[i] = clampf(chk(car.m_sus[i] + car.m_sus_k[i]), 0.0f, s.m_length);
    }
    float kmh = chk(car.m_force.length() * 3.6f);
    float c = clampf(chk((kmh - 20.0f) * 0.01f), 0.0f, 0.5f) + 0.1f;
    for (int i = 0; i < 4; ++i) {
        const stSusInfo& s = htable[i / 2];
        float t = car.m_grd[i] ? s.m_center : s.m_length;
        car.m_sus_l[i] = chk(car.m_sus_l[i] + (t - car.m_sus_l[i]) * 0.1f);
        car.m_sus_k[i] = chk(car.m_sus_k[i] * c);
    }
}

// Body orientation and height from the four wheel contacts. The wheels go in
// mirrored so that the sideways axis points to the car's left.
template <class Car>
void calcPostureTire(Car& car)
{
    stVector3 axes[3] = {};
    float y = 0.0f;
    CalcPosture(&car.m_tire[1], &car.m_tire[0], &car.m_tire[3], &car.m_tire[2], axes, &y, 0.5f);
    car.m_tns.y = y;
    car.m_posture.list[13] = y;
    for (int c = 0; c < 3; ++c) {
        car.m_posture.list[c] = (&axes[0].x)[c];
        car.m_posture.list[8 + c] = (&axes[2].x)[c];
    }
    car.m_posture.normalizeYZ();
}

template <class Car>
float headingOf(const Car& car)
{
    float m8 = car.m_posture.list[8];
    float m10 = car.m_posture.list[10];
    float l = chk(std::sqrt(m8 * m8 + m10 * m10));
    float a = l != 0.0f ? m8 / l : 0.0f;
    float b = l != 0.0f ? m10 / l : 0.0f;
    return static_cast<float>(static_cast<double>(std::atan2(a, b)) * 57.29577951308232);
}

template <class Car>
void setPosture(Car& car, const clMatrix* hm)
{
    float px = car.m_posture.list[12];
    float py = car.m_posture.list[13];
    float pz = car.m_posture.list[14];
    car.m_posture = *hm;
    car.m_posture.setTrans(px, py, pz);
    car.m_dir = headingOf(car);
}

template <class Car>
void setPostureWithTranslate(Car& car, const clMatrix* hm)
{
    car.m_posture = *hm;
    car.m_posture.getTrans(&car.m_tns);
    car.m_dir = headingOf(car);
}

// Turns the body about its own up axis; the velocity keeps its direction.
template <class Car>
void setDirection(Car& car, float hdir)
{
    float delta = chk(hdir - car.m_dir);
    car.m_dir = hdir;
    clMatrix r = rotationAY(delta);
    for (clMatrix* m : {&car.m_posture, &car.m_cam_posture}) {
        stVector3 p;
        m->getTrans(&p);
        clMatrix t;
        r.mul(&t, m);
        *m = t;
        m->setTrans(&p);
    }
}

// Turns heading, velocity and postures about the world vertical.
template <class Car>
void rotateDirection(Car& car, float hdir)
{
    car.m_dir = chk(car.m_dir + hdir);
    clMatrix r = rotationAY(hdir);
    clVector3 f = car.m_force;
    r.calcVector(&car.m_force, &f);
    clVector3 n = car.m_nvforce;
    r.calcVector(&car.m_nvforce, &n);
    car.m_posture.mul(&r);
    car.m_cam_posture.mul(&r);
}

template <class Car>
bool isSetPosWallHit(Car& car, clVector3& htns)
{
    stVector3 hit;
    stVector3 normal;
    return clGroundColl::chk2Point(&car.m_old_tns, &htns, &hit, &normal);
}

template <class Car>
void calcPostureFit(Car& car)
{
    float h = 0.0f;
    stVector3 n;
    tdGroundAttribute attr = 0;
    if (clGroundColl::chkPointHeightDifference(&car.m_tns, 10.0f, &h, &n, &attr)) {
        car.m_tns.y = h;
        car.m_old_tns.y = h;
    }
}

// Keeps the nine orientation elements at 30 % of this step's result.
template <class Car>
void smoothPosture(Car& car, const clMatrix& hp0)
{
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            int k = r * 4 + c;
            car.m_posture.list[k] = chk(0.3f * car.m_posture.list[k] + 0.7f * hp0.list[k]);
        }
    }
    car.m_posture.normalizeYZ();
}

// Mirrors the forward axis on the mean front wall normal.
template <class Car>
void summariseFrontWall(Car& car)
{
    clVector3 sum(0.0f, 0.0f, 0.0f);
    for (int i = 0; i < 4; ++i) {
        sum.add(&car.m_wall_hit_normal[i]);
    }
    clVector3 n = scaled(unitOf(sum), -1.0f);
    clVector3 a(car.m_posture.list[8], car.m_posture.list[9], car.m_posture.list[10]);
    a.normalize();
    clVector3 nf = flatUnit(n.x, n.z);
    clVector3 af = flatUnit(a.x, a.z);
    car.m_wall_hit_angle = nf.dot(&af);
    car.m_wall_hit_ave_normal.reflect(n, a);
}

// Grip moves toward its target at the record's rates; moving along the
// heading raises the target by the front grip, within the ground's floor and 1.
template <class Car, class Status>
void approachGrip(Car& car, const Status& st, float base)
{
    clVector3 f = flatUnit(car.m_force.x, car.m_force.z);
    clVector3 v = flatUnit(car.m_mv.x, car.m_mv.z);
    float d = f.dot(&v);
    float target = base;
    if (d > 0.0f) {
        float c = chk(d * st.m_front_force_mue + base);
        float floor = chk(st.m_min_grip * car.m_mue_scale);
        target = floor > c ? floor : std::fmin(c, 1.0f);
    }
    if (target >= car.m_grip) {
        car.m_grip = std::fmin(chk(car.m_grip + st.m_grip_change_up), target);
    } else {
        car.m_grip = std::fmax(chk(car.m_grip - st.m_grip_change_down), target);
    }
}

// A move that crosses a wall line stops on it.
template <class Car>
void stopAtWall(Car& car)
{
    clVector3 hit;
    clVector3 normal;
    if (clGroundColl::chk2Point(&car.m_old_tns, &car.m_tns, &hit, &normal)) {
        car.m_tns.x = hit.x;
        car.m_tns.z = hit.z;
    }
}

// The first wheel corner (in wheel order) whose line from the car's centre
// crosses a wall pushes the car back by 1.4 times its overshoot. Returns that
// corner with the hit point and wall normal, or -1 when no corner crosses.
template <class Car>
int pushOutOfWall(Car& car, clVector3* hhit, clVector3* hnormal)
{
    int corner = -1;
    clVector3 c;
    for (int j = 0; j < 4; ++j) {
        clMatrix body(car.m_posture);
        body.scaleRot(car.m_body_scale);
        body.calcVector(&c, &car.m_car_status->m_tire_pos[j]);
        if (clGroundColl::chk2Point(&car.m_tns, &c, hhit, hnormal)) {
            corner = j;
            break;
        }
    }
    if (corner < 0) {
        return -1;
    }
    car.m_wall_hit_pos = *hhit;
    car.m_tns.x = chk(car.m_tns.x + 1.4f * (hhit->x - c.x));
    car.m_tns.z = chk(car.m_tns.z + 1.4f * (hhit->z - c.z));
    car.m_posture.list[12] = car.m_tns.x;
    car.m_posture.list[14] = car.m_tns.z;
    return corner;
}

// The jump reference point climbs along the jump normal and never sinks
// below the ground.
template <class Car>
void moveJumpPos(Car& car)
{
    if (car.m_jump.length2() <= 0.0f) {
        return;
    }
    clVector3 step = scaled(car.m_jump_normal, chk(car.m_jump.length() * 0.1f));
    car.m_jump_pos.add(&step);
    float h = 0.0f;
    stVector3 n;
    tdGroundAttribute attr = 0;
    if (clGroundColl::chkPoint(&car.m_jump_pos, &h, &n, &attr) && h > car.m_jump_pos.y) {
        car.m_jump_pos.y = h;
    }
}

}  // namespace nsCarPosture
