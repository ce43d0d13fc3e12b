#pragma once

#include "base/game_def-kelmor.h"
#include "base/port.h"

// What the kernel, the link and the frame loop read and set of the play's
// shared state. The race's game state implements it.
class clGameIoPort : public tePort<clGameIoPort> {
public:
    virtual nsKelmorGameDef::emGameMode getGameMode() const = 0;
    virtual void setGameMode(nsKelmorGameDef::emGameMode hmode) = 0;
    virtual nsKelmorGameDef::emStageId getStageId() const = 0;
    virtual nsKelmorGameDef::emPlayerId getActiveMachineId() const = 0;
    virtual bool isMirrorMode() const = 0;
    virtual bool isMirrorModeStartFlip() const = 0;
    virtual void setCabinetColor(nsKelmorGameDef::emPlayerId hplayer, nsKelmorGameDef::emCabinetColor hcolor) = 0;
    virtual void setWinnerFreeContinue(bool h) = 0;
    virtual void setDifficulty(nsKelmorGameDef::emDifficulty h) = 0;
};
