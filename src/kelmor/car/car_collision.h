#pragma once

#include <cmath>
#include <list>
#include <memory>

#include "carcore/obb.h"
#include "base/game_def-kelmor.h"

class clCarObject;
class clCarEnemyObject;

// Which race cars touch each other. Every car of a race is registered in one
// list when the race is set up; each frame every car asks whether its box
// touches the box of any other registered car, and hears the face hit, a
// contact point and a push vector through its setCarHitState_. Nothing here
// moves a car.
//
// A car kind provides getPlayerId_(), getObbPtr_() (its box, kept current),
// setCarHitState_(face, other id, contact point, push), and a free function
// isAgainstWall(const Kind&) found beside it. The list is a template over the
// two kinds so that the pair test runs on any two such kinds; the race uses
// clCarCollision, over the player and computer car actors.
template <class TPlayer, class TEnemy>
class teCarCollision {
public:
    typedef nsSystem::nsMath::clVector3f clVector3f;

    class clCar {
    public:
        explicit clCar(TPlayer* hcar) : player(hcar), enemy(nullptr), is_check(true) {}
        explicit clCar(TEnemy* hcar) : player(nullptr), enemy(hcar), is_check(true) {}
        virtual ~clCar() {}

        int getPlayerId() const
        {
            if (player != nullptr) return player->getPlayerId_();
            if (enemy != nullptr) return enemy->getPlayerId_();
            return -1;
        }

        TPlayer* player;
        TEnemy* enemy;
        bool is_check;
    };

    virtual ~teCarCollision() {}

    static void addRegistCar(TPlayer* hcar) { m_car_list.emplace_back(new clCar(hcar)); }
    static void addRegistCar(TEnemy* hcar) { m_car_list.emplace_back(new clCar(hcar)); }
    static void clear() { m_car_list.clear(); }
    static int getRegistCarNum() { return static_cast<int>(m_car_list.size()); }

    // The frame's test of one car against every other registered car; true
    // when any pair touched. The contact point argument is never written.
    template <class TCar>
    static bool chkHitOBB(TCar& hcar, clVector3f* /*coll_point*/)
    {
        bool hit = false;
        int own = hcar.getPlayerId_();
        for (const std::unique_ptr<clCar>& e : m_car_list) {
            if (e->getPlayerId() == own) {
                continue;
            }
            if (e->player != nullptr) {
                hit = chkHitOBB(hcar, static_cast<const TPlayer&>(*e->player), nullptr) || hit;
            } else if (e->enemy != nullptr) {
                hit = chkHitOBB(hcar, static_cast<const TEnemy&>(*e->enemy), nullptr) || hit;
            }
        }
        return hit;
    }

    template <class TCar, class TOther>
    static bool chkHitOBB(TCar& hcar, const TOther& hother, clVector3f* hcoll_point)
    {
        return teCheckHitOBB<TCar, TOther>(hcar, hother, hcoll_point);
    }

    template <class TCar, class TOther>
    static bool teCheckHitOBB(TCar& hcar, const TOther& hother, clVector3f* hcoll_point);

    // The bounding-sphere pre-test: true (go on to the boxes) unless the
    // centres are further apart than the sum of the radii.
    static bool chkSphere(const clOBB& ha, const clOBB& hb)
    {
        float rsum = ha.getRadius() + hb.getRadius();
        return (hb.getPositionRef() - ha.getPositionRef()).calcLength2() <= rsum * rsum;
    }

    // Crossing of the lines a0-a1 and b0-b1 on the ground plane; false only
    // when they are parallel. point.y is not touched.
    static bool calcIntersectionPoint(const clVector3f& a0, const clVector3f& a1, const clVector3f& b0,
                                      const clVector3f& b1, clVector3f& point, float& r, float& s);
    static float calcLengthDotToPlane(const clVector3f& p, const clVector3f& point, const clVector3f& normal)
    {
        return (p - point).dot(normal);
    }
    static bool chkHitSegmentToPlane(const clVector3f& start, const clVector3f& end, const clVector3f& point,
                                     const clVector3f& normal, clVector3f* coll_point);
    static bool chkHitSegmentToPolygon(const clVector3f& start, const clVector3f& end, const clVector3f* vtx_list,
                                       int vtx_count, clVector3f* coll_point);

private:
    static constexpr float EPS = 1.1920929e-07f;

    // The first face of the box moved by hshift that the ray from its centre
    // towards hc passes, or -1.
    static int rayOutOfBox(const clOBB& hbox, const clVector3f& hshift, const clVector3f& hc, clVector3f* hpoint);

    static inline std::list<std::unique_ptr<clCar>> m_car_list;
};

typedef teCarCollision<clCarObject, clCarEnemyObject> clCarCollision;

template <class TPlayer, class TEnemy>
bool teCarCollision<TPlayer, TEnemy>::calcIntersectionPoint(const clVector3f& a0, const clVector3f& a1,
                                                            const clVector3f& b0, const clVector3f& b1,
                                                            clVector3f& point, float& r, float& s)
{
    float den = (a1.m_x - a0.m_x) * (b1.m_z - b0.m_z) - (a1.m_z - a0.m_z) * (b1.m_x - b0.m_x);
    if (std::fabs(den) < EPS) {
        return false;
    }
    r = ((b1.m_z - b0.m_z) * (b0.m_x - a0.m_x) - (b1.m_x - b0.m_x) * (b0.m_z - a0.m_z)) / den;
    s = ((a1.m_z - a0.m_z) * (b0.m_x - a0.m_x) - (a1.m_x - a0.m_x) * (b0.m_z - a0.m_z)) / den;
    point.m_x = a0.m_x + r * (a1.m_x - a0.m_x);
    point.m_z = a0.m_z + r * (a1.m_z - a0.m_z);
    // Snap to an axis-parallel edge's own coordinate: the division above
    // would otherwise put the point a rounding error off that edge.
    if (std::fabs(a0.m_x - a1.m_x) < EPS) point.m_x = a0.m_x;
    if (std::fabs(b0.m_x - b1.m_x) < EPS) point.m_x = b0.m_x;
    if (std::fabs(a0.m_z - a1.m_z) < EPS) point.m_z = a0.m_z;
    if (std::fabs(b0.m_z - b1.m_z) < EPS) point.m_z = b0.m_z;
    return true;
}

template <class TPlayer, class TEnemy>
bool teCarCollision<TPlayer, TEnemy>::chkHitSegmentToPlane(const clVector3f& start, const clVector3f& end,
                                                           const clVector3f& point, const clVector3f& normal,
                                                           clVector3f* coll_point)
{
    float d0 = calcLengthDotToPlane(start, point, normal);
    float d1 = calcLengthDotToPlane(end, point, normal);
    if (!(d0 * d1 < 0.0f)) {
        return false;
    }
    if (coll_point != nullptr) {
        float a0 = std::fabs(d0);
        *coll_point = start + (end - start) * (a0 / (a0 + std::fabs(d1)));
    }
    return true;
}

template <class TPlayer, class TEnemy>
bool teCarCollision<TPlayer, TEnemy>::chkHitSegmentToPolygon(const clVector3f& start, const clVector3f& end,
                                                             const clVector3f* vtx_list, int vtx_count,
                                                             clVector3f* coll_point)
{
    clVector3f normal = (vtx_list[1] - vtx_list[0]).cross(vtx_list[2] - vtx_list[1]);
    normal.normalize();
    clVector3f p;
    if (!chkHitSegmentToPlane(start, end, vtx_list[0], normal, &p)) {
        return false;
    }
    for (int k = 0; k < vtx_count; ++k) {
        const clVector3f& q0 = vtx_list[k];
        const clVector3f& q1 = vtx_list[(k + 1) % vtx_count];
        if ((q1 - q0).cross(p - q0).dot(normal) < 0.0f) {
            return false;
        }
    }
    if (coll_point != nullptr) {
        *coll_point = p;
    }
    return true;
}

template <class TPlayer, class TEnemy>
int teCarCollision<TPlayer, TEnemy>::rayOutOfBox(const clOBB& hbox, const clVector3f& hshift, const clVector3f& hc,
                                                 clVector3f* hpoint)
{
    clVector3f start = hbox.getPositionRef() + hshift;
    clVector3f dir = hc - start;
    dir.normalize();
    clVector3f end = start + dir * (2.0f * hbox.getLengthAt());
    clVector3f face[4];
    for (int f = clOBB::OBB_ID_F; f <= clOBB::OBB_ID_D; ++f) {
        hbox.getSurface(static_cast<clOBB::emObbSurfaceIndex>(f), face);
        for (clVector3f& v : face) v += hshift;
        if (chkHitSegmentToPolygon(start, end, face, 4, hpoint)) {
            return f;
        }
    }
    return -1;
}

template <class TPlayer, class TEnemy>
template <class TCar, class TOther>
bool teCarCollision<TPlayer, TEnemy>::teCheckHitOBB(TCar& hcar, const TOther& hother, clVector3f* hcoll_point)
{
    const clOBB& box1 = *hcar.getObbPtr_();
    const clOBB& box2 = *hother.getObbPtr_();
    if (!chkSphere(box1, box2)) {
        return false;
    }

    clVector3f o(0.0f, 0.0f, 0.0f);
    clVector3f contact(0.0f, 0.0f, 0.0f);
    bool found = false;
    int face = 0;
    clVector3f bottom1[4], bottom2[4];
    box1.getSurface(clOBB::OBB_ID_D, bottom1);
    box2.getSurface(clOBB::OBB_ID_D, bottom2);
    // Each pass moves box 1 by -o and box 2 by +o, nearer to apart.
    for (int pass = 0;;) {
        float y1 = box1.getPositionRef().m_y - o.m_y;
        float y2 = box2.getPositionRef().m_y + o.m_y;
        if (std::fabs(y2 - y1) > box1.getLengthUp() + box2.getLengthUp()) {
            break;
        }
        clVector3f sum(0.0f, 0.0f, 0.0f);
        int counted = 0;
        for (int h = 0; h < 4; ++h) {
            clVector3f a0 = bottom1[h] - o;
            clVector3f a1 = bottom1[(h + 1) % 4] - o;
            for (int j = 0; j < 4; ++j) {
                clVector3f b0 = bottom2[j] + o;
                clVector3f b1 = bottom2[(j + 1) % 4] + o;
                clVector3f p(0.0f, 0.0f, 0.0f);
                float r = 0.0f, s = 0.0f;
                if (!calcIntersectionPoint(a0, a1, b0, b1, p, r, s)) {
                    continue;
                }
                if (r > 0.0f && r < 1.0f && s > 0.0f && s < 1.0f) {
                    sum += p;
                    ++counted;
                }
            }
        }
        if (counted == 0) {
            break;
        }
        float inv = 1.0f / static_cast<float>(counted);
        clVector3f c(sum.m_x * inv, y1 + (y2 - y1) * 0.5f, sum.m_z * inv);

        clVector3f p1, p2;
        int f1 = rayOutOfBox(box1, -o, c, &p1);
        if (f1 < 0 || rayOutOfBox(box2, o, c, &p2) < 0) {
            break;
        }
        if (!found) {
            found = true;
            contact = p1;
            face = f1;
        }
        clVector3f d = ((c - p2) + (p1 - c)) * 0.5f;
        o += d;
        if (d.calcLength2() < 0.010000001f || ++pass >= 10) {
            break;
        }
    }
    if (!found) {
        return false;
    }
    if (isAgainstWall(hcar)) {
        o.zero();
    } else if (isAgainstWall(hother)) {
        o *= 2.0f;
    }
    hcar.setCarHitState_(static_cast<clOBB::emObbSurfaceIndex>(face),
                         static_cast<nsKelmorGameDef::emPlayerId>(hother.getPlayerId_()), contact, o);
    if (hcoll_point != nullptr) {
        *hcoll_point = contact;
    }
    return true;
}
