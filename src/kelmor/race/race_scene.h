#pragma once

#include <memory>
#include <vector>

#include "kelmor/car/car_object.h"
#include "base/game_def-kelmor.h"

class clCamera;
class clCarEnemyObject;
class clRaceLight;
class clStage;

// Steps of a race scene shared by the race and the replay behind the ending.
namespace nsRaceScene {

// Until start-up is built, a race scene makes what start-up will and its end
// takes down what it made: the model cache with the models start-up preloads
// (the computer cars' bodies and tyres, the player cars' shadows), the shared
// car displays and the shadow maps.
void startUpCarModels();
void endCarModels();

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

// The race camera behind car hcar on the main screen (the configuration's
// size, its default without one), one view.
std::unique_ptr<clCamera> makeCamera(nsKelmorGameDef::emCarId hcar);

// The start of the scene pass once the cameras are set up: a fresh depth
// buffer, the stage's lights, and the stage's models queued for drawing.
void beginScenePass(clRaceLight& hlight, clStage& hstage);

}  // namespace nsRaceScene
