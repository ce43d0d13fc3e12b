/*
 * Runs the ghost banner through three phases after start(): frames 1-20 once, frames 21-40
 * looping, then frames 41-60 once, and then hides it again. draw() shows it only in those phases.
 */
#include "kelmor/console/race_console_ghost_guide.h"

clRaceConsoleGhostGuide::clRaceConsoleGhostGuide(clSpriteManager* hsprite_manager)
    : _pSpriteAnime(new clConsoleAnimObj(hsprite_manager, 110, ANM_FEND))
{
    _pSpriteAnime->setAnimeParam(1, 20, ANM_FEND);
}

clRaceConsoleGhostGuide::~clRaceConsoleGhostGuide() {}

void clRaceConsoleGhostGuide::update()
{
    switch (_nSubMode) {
    case 0:
        _pSpriteAnime->update();
        if (_pSpriteAnime->isBound()) {
            _pSpriteAnime->setAnimeParam(21, 40, ANM_FLOOP);
            _nLoopCount = 0;
            _nSubMode = 1;
        }
        break;
    case 1:
        _pSpriteAnime->update();
        // The count is raised before the test, so the loop phase lasts 301 updates, counting the
        // one that switches.
        if (++_nLoopCount > 300) {
            _pSpriteAnime->setAnimeParam(41, 60, ANM_FEND);
            _nSubMode = 2;
        }
        break;
    case 2:
        _pSpriteAnime->update();
        if (_pSpriteAnime->isBound()) {
            _nSubMode = -1;
        }
        break;
    default:
        break;
    }
}

void clRaceConsoleGhostGuide::draw()
{
    if (_nSubMode >= 0 && _nSubMode <= 2) {
        _pSpriteAnime->draw(1.0f);
    }
}
