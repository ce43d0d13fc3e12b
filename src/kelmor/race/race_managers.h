#pragma once

#include "carcore/vector3f.h"

// Declarations of the race managers that are not built yet, so the race
// service can hold its slots in their order. Each is replaced by its own
// header when it is built; until then its slot stays empty.

class clRaceEnamyCarStatusManager {};
class clRaceEnemyCarCommManager {};
class clDrive {};
class clRaceCarOperationManager {};
class clJumpActionAreaManager {};
class clRaceEvent {};
class clRaceCarBattleManager {};
class clRaceCarCollitionReaction {};

// The course mileage; without data it is not initialised and measures
// nothing.
class clDriveMileage {
public:
    float calcMileage_(int, const nsSystem::nsMath::clVector3f&) const { return 0.0f; }
    int chkStartPlaneCross_(const nsSystem::nsMath::clVector3f&, const nsSystem::nsMath::clVector3f&,
                            nsSystem::nsMath::clVector3f*, float*) const
    {
        return 0;
    }
    bool m_initialized = false;
};
