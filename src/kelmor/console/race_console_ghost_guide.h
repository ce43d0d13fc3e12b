#pragma once

#include <memory>

#include "kelmor/console/console_object.h"

class clSpriteManager;

// The banner telling a time-attack player that a ghost car runs with them:
// it comes in, stays about five seconds and leaves.
class clRaceConsoleGhostGuide {
public:
    explicit clRaceConsoleGhostGuide(clSpriteManager* hsprite_manager);
    virtual ~clRaceConsoleGhostGuide();
    clRaceConsoleGhostGuide(const clRaceConsoleGhostGuide&) = delete;
    clRaceConsoleGhostGuide& operator=(const clRaceConsoleGhostGuide&) = delete;

    void start() { _nSubMode = 0; }
    void update();
    void draw();

    std::unique_ptr<clConsoleAnimObj> _pSpriteAnime;
    int _nSubMode = -1;  // -1 hidden, 0 coming in, 1 staying, 2 leaving
    int _nLoopCount = 0;
};
