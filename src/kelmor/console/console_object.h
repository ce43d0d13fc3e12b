#pragma once

#include "sprite/sprite_anime.h"
#include "sprite/sprite_types.h"

class clSpriteManager;

// One sprite animation of the race console with the blend mode it draws in.
// Ranges are given as (first frame, frame after the last) at the global
// frame step. The images its constructor referenced are released again by
// its destructor.
class clConsoleAnimObj {
public:
    clConsoleAnimObj(clSpriteManager* hsprite_manager, int anmid, ANM type);
    clConsoleAnimObj(clSpriteManager* hsprite_manager, int anmid, bool flg, ANM type);
    virtual ~clConsoleAnimObj();
    clConsoleAnimObj(const clConsoleAnimObj&) = delete;
    clConsoleAnimObj& operator=(const clConsoleAnimObj&) = delete;

    void setAnim(int anmid, int stFrame, int endFrame, ANM type);
    void setAnimeParam(int stFrame, int endFrame, ANM type);
    void setPosition(float x, float y) { m_anm.setPosition(x, y); }
    void addPosition(float x, float y) { m_anm.addPosition(x, y); }
    void setOffsetPos(float x, float y)
    {
        m_anm.setOffsetPosX(x);
        m_anm.setOffsetPosY(y);
    }
    void setOffsetPosY(float y) { m_anm.setOffsetPosY(y); }
    void setScale(float x, float y) { m_anm.setScale(x, y); }
    void setBlend(nsSprite::emBlendMode blend_mode) { m_blend_mode = blend_mode; }
    void replace(int def_sp, int rp_sp) { m_anm.setImageReplace(def_sp, rp_sp); }
    void replaceUV(int src_img_id, int dst_uvid) { m_anm.setImageReplaceUV(src_img_id, dst_uvid); }
    void replace(int def_sp, clSpriteAnimeReplace* obj) { m_anm.setImageReplace(def_sp, obj); }
    void update() { m_anm.update(); }
    void draw(float halpha_scale) { m_anm.draw(m_blend_mode, halpha_scale); }
    // The range played has ended (a loop sets it once per pass).
    bool isBound() const { return m_anm.isBound(); }
    const clSpriteAnime& anime() const { return m_anm; }
    clSpriteAnime& anime() { return m_anm; }

private:
    clSpriteAnime m_anm;
    nsSprite::emBlendMode m_blend_mode = nsSprite::BLEND_MODE_NONE;
    int m_anim_id;
    bool m_loaded = false;
};
