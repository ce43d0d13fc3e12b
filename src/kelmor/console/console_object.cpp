#include "kelmor/console/console_object.h"

clConsoleAnimObj::clConsoleAnimObj(clSpriteManager* hsprite_manager, int anmid, ANM type)
    : clConsoleAnimObj(hsprite_manager, anmid, true, type)
{
}

clConsoleAnimObj::clConsoleAnimObj(clSpriteManager* hsprite_manager, int anmid, bool flg, ANM type)
    : m_anm(hsprite_manager), m_anim_id(anmid)
{
    m_anm.setAnime(anmid, type, 0, 0, -2);
    if (flg) {
        m_anm.loadSprite();
        m_loaded = true;
    }
}

clConsoleAnimObj::~clConsoleAnimObj()
{
    if (m_loaded) {
        // Replacements would redirect the release to other images.
        m_anm.setImageReplace(0, 0);
        m_anm.freeSprite();
    }
}

void clConsoleAnimObj::setAnim(int anmid, int stFrame, int endFrame, ANM type)
{
    if (anmid == m_anim_id) {
        m_anm.setAnimeParam(type, stFrame, endFrame - stFrame, 10000);
        return;
    }
    m_anim_id = anmid;
    m_anm.setAnime(anmid, type, stFrame, endFrame - stFrame, 10000);
}

void clConsoleAnimObj::setAnimeParam(int stFrame, int endFrame, ANM type)
{
    m_anm.setAnimeParam(type, stFrame, endFrame - stFrame, 10000);
}
