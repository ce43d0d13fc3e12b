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

// Until start-up is built, whoever starts a race scene makes what start-up
// will: the model cache with the models start-up preloads (the computer
// cars' bodies and tyres, the player cars' shadows), the shared car displays
// and the shadow maps. The scene's end takes down only what it made, after
// its cars and stage are gone (main thread).
void startUpCarModels();
void endCarModels();

// The hit pass of every player car, then of every computer car, then the
// collision reactions.
void updateHits(const std::vector<clCarObject*>& hcars, const std::vector<clCarEnemyObject*>& henemies);

}  // namespace nsRaceScene
