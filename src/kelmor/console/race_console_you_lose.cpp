/*
 * Holds one banner animation that stays hidden until setYouLose starts it, swaps in each image
 * listed in ReplaceUV and plays a voice. update and draw do nothing before that.
 */
#include "kelmor/console/race_console_you_lose.h"

#include "kelmor/console/console_util.h"
#include "kelmor/sound/race_sound.h"

const clRaceConsoleYouLose::stReplaceUV clRaceConsoleYouLose::ReplaceUV[12] = {
    {1382, 70}, {1385, 59}, {1383, 116}, {2041, 163}, {2032, 179}, {2035, 5},
    {2378, 183}, {2374, 29}, {386, 180}, {1333, 189}, {1334, 184}, {1331, 192}};

clRaceConsoleYouLose::clRaceConsoleYouLose(clSpriteManager* hsprite_manager)
    : m_anim_obj(new clConsoleAnimObj(hsprite_manager, AnimeID, ANM_ERASE))
{
    m_anim_obj->setPosition(0.0f, 0.0f);
}

clRaceConsoleYouLose::~clRaceConsoleYouLose() {}

void clRaceConsoleYouLose::setYouLose()
{
    // Repeat calls are ignored, so the banner and its voice start only once.
    if (_bDispFlag) {
        return;
    }
    _bDispFlag = true;
    m_anim_obj->setAnim(AnimeID, 1, 250, ANM_FEND);
    for (const stReplaceUV& r : ReplaceUV) {
        m_anim_obj->replaceUV(r.image, r.uv);
    }
    if (clRaceSound* sound = ConsoleRaceSound()) {
        sound->playStreamVoice_Global(64, 1.0f);
    }
}

void clRaceConsoleYouLose::update()
{
    if (_bDispFlag) {
        m_anim_obj->update();
    }
}

void clRaceConsoleYouLose::draw()
{
    if (_bDispFlag) {
        m_anim_obj->draw(1.0f);
    }
}
