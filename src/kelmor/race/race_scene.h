#pragma once

#include <vector>

#include "kelmor/car_object.h"
#include "kelmor/game_def-kelmor.h"

class clCarEnemyObject;

// Steps of a race scene shared by the race and the replay behind the ending.
namespace nsRaceScene {

// The stage's collision: the ground grid, the car walls and the camera
// walls (a wall layer already made stays).
void setupStageCollision(nsKelmorGameDef::emStageId hstage);

// The construction record of car hcar for slot hid on the grid place of
// slot hgrid.
clCarObjectParam gridCarParam(nsKelmorGameDef::emPlayerId hid, nsKelmorGameDef::emPlayerId hgrid,
                              nsKelmorGameDef::emCarId hcar, nsKelmorGameDef::emCabinetColor hcolor);

// The hit pass of every player car, then of every computer car, then the
// collision reactions.
void updateHits(const std::vector<clCarObject*>& hcars, const std::vector<clCarEnemyObject*>& henemies);

}  // namespace nsRaceScene
