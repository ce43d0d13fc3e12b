/*
 * Shows the takedown banner: startTakeDown arms it and rewinds the animation, update counts frames
 * and hides the banner once the animation reports isBound, and draw only draws while it is shown.
 */
#include "kelmor/console/race_console_takedown.h"

clRaceConsoleTakeDown::clRaceConsoleTakeDown(clSpriteManager* hsprite_manager, nsKelmorGameDef::emGameMode hmode)
    : m_anim_obj(new clConsoleAnimObj(hsprite_manager, AnimeID, ANM_FEND)), m_game_mode(hmode)
{
    // Size 0: frame 1 to the file's last frame.
    m_anim_obj->setAnimeParam(1, 1, ANM_FEND);
}

clRaceConsoleTakeDown::~clRaceConsoleTakeDown() {}

void clRaceConsoleTakeDown::startTakeDown()
{
    // While shown and at count 14 or less, a new takedown is ignored; from count 15 it rewinds the
    // banner.
    if (_bDisp && _nDispCount <= 14) {
        return;
    }
    _bDisp = true;
    _nDispCount = 0;
    m_anim_obj->setAnimeParam(1, 1, ANM_FEND);
}

void clRaceConsoleTakeDown::update()
{
    if (!_bDisp) {
        return;
    }
    ++_nDispCount;
    m_anim_obj->update();
    if (m_anim_obj->isBound()) {
        _bDisp = false;
    }
}

void clRaceConsoleTakeDown::draw()
{
    if (_bDisp) {
        m_anim_obj->draw(1.0f);
    }
}
