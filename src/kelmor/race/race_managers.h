#pragma once

#include "carcore/vector3f.h"
#include "kelmor/drive/drive_manager.h"
#include "kelmor/drive/drive_mileage.h"
#include "kelmor/race/race_car_battle_manager.h"
#include "kelmor/race/race_enemycar_comm_manager.h"
#include "kelmor/race/race_enemycar_status_manager.h"

// The headers of the race managers the race service holds.
