#pragma once

#include "carcore/vector3f.h"
#include "kelmor/drive/drive_manager.h"
#include "kelmor/drive/drive_mileage.h"
#include "kelmor/race/race_car_battle_manager.h"
#include "kelmor/race/race_enemycar_comm_manager.h"
#include "kelmor/race/race_enemycar_status_manager.h"

// Declarations of the race managers that are not built yet, so the race
// service can hold its slots in their order. Each is replaced by its own
// header when it is built; until then its slot stays empty.

// The stage's event areas; counts its steps until built.
class clRaceEvent {
public:
    void setCarPosition(int, const nsSystem::nsMath::clVector3f&) {}
    void update() { ++m_update_count; }
    int m_update_count = 0;
};
