#pragma once

#include <vector>

#include "carcore/obb.h"
#include "kelmor/car/car_collision.h"
#include "kelmor/car/enemycar.h"
#include "kelmor/car/playercar.h"

// Small car kinds for the car-to-car test, standing where the race's car
// actors will: an id, a box and the hits the pair test hands over.
namespace testcars {

typedef nsSystem::nsMath::clVector3f V;

struct Hit {
    clOBB::emObbSurfaceIndex face;
    nsKelmorGameDef::emPlayerId other;
    V point;
    V push;
};

struct Car {
    int id = 0;
    clOBB obb;
    bool wall = false;
    std::vector<Hit> hits;

    int getPlayerId_() const { return id; }
    const clOBB* getObbPtr_() const { return &obb; }
    void setCarHitState_(clOBB::emObbSurfaceIndex hface, nsKelmorGameDef::emPlayerId hother, const V& hpoint,
                         const V& hpush)
    {
        hits.push_back({hface, hother, hpoint, hpush});
    }
    // A box with the given axes and half-lengths (left, up, at).
    void place(const V& hcentre, const V& hleft, const V& hup, const V& hat, float hl, float hu, float ha)
    {
        obb.setPosition(hcentre);
        obb.setPostureLeft(hleft);
        obb.setPostureUp(hup);
        obb.setPostureAt(hat);
        obb.setLengthLeft(hl);
        obb.setLengthUp(hu);
        obb.setLengthAt(ha);
        obb.update();
    }
    // The box a car actor keeps: 6 above the physics position, along its
    // posture's rows.
    void placeOn(const clVector3& hpos, const clMatrix& hposture, float hl, float hu, float ha)
    {
        const float* m = hposture.list;
        V up(m[4], m[5], m[6]);
        place(V(hpos.x, hpos.y, hpos.z) + up * 6.0f, V(m[0], m[1], m[2]), up, V(m[8], m[9], m[10]), hl, hu, ha);
    }
};
inline bool isAgainstWall(const Car& hcar) { return hcar.wall; }

struct PlayerCar : Car {};
struct EnemyCar : Car {};

typedef teCarCollision<PlayerCar, EnemyCar> Collision;

// The actors' box sizes.
const float PLAYER_BOX[3] = {10.0f, 8.0f, 22.0f};
const float ENEMY_BOX[3] = {12.0f, 10.0f, 24.0f};

}  // namespace testcars
