#pragma once

// The HUD parts that are not built yet: loss time, you lose, takedown, the team-play
// gauges and the versus positions (the win count is declared in its own
// file). The console never creates
// them, so every call to them is skipped as for a mode that lacks them;
// these declarations give the console their names until they are built.

#include "carcore/mmath.h"
#include "kelmor/car_effects.h"
#include "kelmor/console/race_console_win_num.h"
#include "kelmor/game_def-kelmor.h"

class clRaceConsoleLossTime {
public:
    void startLossTime(bool, nsKelmorGameDef::emPlayerId) {}
    void addGoalPlayer(nsKelmorGameDef::emPlayerId) {}
    void update() {}
    void draw() {}
};

class clRaceConsoleYouLose {
public:
    void setYouLose() {}
    void update() {}
    void draw() {}
};

class clRaceConsoleTakeDown {
public:
    void startTakeDown() {}
    void update() {}
    void draw() {}
};

class clRaceConsoleDriverChange {
public:
    void update() {}
    void draw() {}
};

class clRaceConsoleUnisonMode {
public:
    void setSpeed(int) {}
    void setCountDownFlag(bool) {}
    float getHandleBounce() const { return 0.0f; }
    int getUnisonState() const { return 0; }
    void update() {}
    void draw() {}
};

class clRaceConsoleVSPosition {
public:
    void update() {}
    void draw() {}
};
