#pragma once

#include <string>

#include "kelmor/car/car_drive_log.h"

// The time-attack ghost: the stage's best run played beside the player, and
// the run being recorded, saved as the stage's new ghost when it is faster.
namespace nsGameReplay {

enum emDirectoryError {
    DIRECTORY_OK = 0,
    DIRECTORY_NG = 1,
};

const unsigned GHOST_REC_FRAME_MAX = 18000;
const float GHOST_NO_TIME = 9999.999f;

void GhostCar_Initialize(unsigned hframe_max);
void GhostCar_Finalize(bool hending);
bool GhostCar_RecEntry(int hcar, unsigned hframe_max);
bool GhostCar_LoadReplayFile(const char* hfile);
bool GhostCar_SaveRecFile(const char* hfile, float htotal_time);
bool GhostCar_SetRecFrame(stDriveLogFrameData_& hrecord);
void GhostCar_SetRecTotalTime(float hseconds);
bool GhostCar_GetReplayFrame(stDriveLogFrameData_& hrecord, bool hadvance);
bool GhostCar_IsEffective();
bool GhostCar_IsReplayEnd();
bool GhostCar_GetReplayCarId(int* hcar);
bool GhostCar_GetReplayTotalTime(float* hseconds);

// The saved and the shipped ghost of a stage; empty outside 0..3.
std::string GhostCar_SavedFile(int hstage);
std::string GhostCar_ShippedFile(int hstage);

// Deletes every saved ghost: empties the saved-ghost folder.
emDirectoryError ghostDestory();

}  // namespace nsGameReplay
