#pragma once

#include "carcore/obb.h"
#include "kelmor/game_def-kelmor.h"

// Declaration the car-to-car list needs until the computer car actor is
// built: a slot id and the box the race keeps current. It takes no hits.
class clCarEnemyObject {
public:
    explicit clCarEnemyObject(nsKelmorGameDef::emPlayerId hid) : m_player_id(hid) {}

    nsKelmorGameDef::emPlayerId getPlayerId_() const { return m_player_id; }
    const clOBB* getObbPtr_() const { return &m_obb; }
    clOBB* getObb_() { return &m_obb; }
    void setCarHitState_(clOBB::emObbSurfaceIndex, nsKelmorGameDef::emPlayerId, const nsSystem::nsMath::clVector3f&,
                         const nsSystem::nsMath::clVector3f&)
    {
    }

private:
    nsKelmorGameDef::emPlayerId m_player_id;
    clOBB m_obb;
};

inline bool isAgainstWall(const clCarEnemyObject&) { return false; }
