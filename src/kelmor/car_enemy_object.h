#pragma once

#include "carcore/obb.h"
#include "kelmor/car_object.h"
#include "kelmor/game_def-kelmor.h"

// Declaration the car-to-car list and the race need until the computer car
// actor is built: a slot id and the box the race keeps current. It takes no
// hits and does not move; it counts the race's calls.
class clCarEnemyObject {
public:
    explicit clCarEnemyObject(nsKelmorGameDef::emPlayerId hid) : m_player_id(hid) {}
    clCarEnemyObject(nsKelmorGameDef::emPlayerId hid, const clCarObjectParam& hparam, bool)
        : m_player_id(hid), m_param(hparam)
    {
    }

    void setIdleFlag(bool h) { m_idle = h; }
    void input(float, float, float, bool) { ++m_input_count; }
    void update() { ++m_update_count; }
    void updateHit() {}
    void updateCommRecv() {}
    void setHighSpeedMoving() { m_high_speed = true; }
    void setLockOnState(int h) { m_lock_on = h; }
    clVector3 getPosition() const { return clVector3(m_param.m_x, 0.0f, m_param.m_z); }
    const clCarObjectParam& getParam() const { return m_param; }

    bool m_idle = true;
    bool m_high_speed = false;
    int m_lock_on = 0;
    int m_input_count = 0;
    int m_update_count = 0;

    nsKelmorGameDef::emPlayerId getPlayerId_() const { return m_player_id; }
    const clOBB* getObbPtr_() const { return &m_obb; }
    clOBB* getObb_() { return &m_obb; }
    void setCarHitState_(clOBB::emObbSurfaceIndex, nsKelmorGameDef::emPlayerId, const nsSystem::nsMath::clVector3f&,
                         const nsSystem::nsMath::clVector3f&)
    {
    }

private:
    nsKelmorGameDef::emPlayerId m_player_id;
    clCarObjectParam m_param;
    clOBB m_obb;
};

inline bool isAgainstWall(const clCarEnemyObject&) { return false; }
