#pragma once

#include "kelmor/console/console_anime_table.h"
#include "sprite/sprite_anime.h"
#include "sprite/sprite_types.h"

class clSpriteManager;

// One sprite animation of the HUD with its blend mode: digits, labels and
// colours change by replacing images of the animation, never by text.
class clConsoleAnimObj {
public:
    clConsoleAnimObj(clSpriteManager* hsprite_manager, int anmid, ANM type);
    clConsoleAnimObj(clSpriteManager* hsprite_manager, int anmid, bool flg, ANM type);
    // Gives back the sprite references the constructor took.
    virtual ~clConsoleAnimObj();
    clConsoleAnimObj(const clConsoleAnimObj&) = delete;
    clConsoleAnimObj& operator=(const clConsoleAnimObj&) = delete;

    // Frames stFrame to endFrame - 1.
    void setAnim(int anmid, int stFrame, int endFrame, ANM type);
    void setAnimeParam(int stFrame, int endFrame, ANM type);
    void play(nsConsoleAnime::emRange hrange);

    void setPosition(float x, float y) { m_anm.setPosition(x, y); }
    void addPosition(float x, float y) { m_anm.addPosition(x, y); }
    void setOffsetPos(float x, float y)
    {
        m_anm.setOffsetPosX(x);
        m_anm.setOffsetPosY(y);
    }
    void setOffsetPosY(float y) { m_anm.setOffsetPosY(y); }
    void setRotate(float dir) { m_anm.setRotate(dir); }
    void setRotateUV(float dir) { m_anm.setRotateUV(dir); }
    void setOffsetVertex(const clPoint2f* vtx) { m_anm.setOffsetVertex(vtx); }
    void clearOffsetVertex() { m_anm.clearOffsetVertex(); }
    void setScale(float x, float y) { m_anm.setScale(x, y); }
    void setBlend(nsSprite::emBlendMode blend_mode) { m_blend_mode = blend_mode; }
    void setColorTransform(int fac_r, int fac_g, int fac_b, int fac_a, int off_r, int off_g, int off_b, int off_a)
    {
        m_anm.setColorTransform(fac_r, fac_g, fac_b, fac_a, off_r, off_g, off_b, off_a);
    }
    // A slot the language lacks is left alone: the player would take it as
    // "clear every replacement".
    void replace(int def_sp, int rp_sp);
    void replaceUV(int src_img_id, int dst_uvid);
    void replace(int def_sp, clSpriteAnimeReplace* obj);
    void update() { m_anm.update(); }
    void draw(float halpha_scale) { m_anm.draw(m_blend_mode, halpha_scale); }

    // The range played has ended (a loop sets it once per pass).
    bool isBound() const { return m_anm.isBound(); }
    const clSpriteAnime& anime() const { return m_anm; }
    clSpriteAnime& anime() { return m_anm; }
    nsSprite::emBlendMode getBlend() const { return m_blend_mode; }
    int getAnimId() const { return m_anim_id; }

private:
    clSpriteAnime m_anm;
    nsSprite::emBlendMode m_blend_mode;
    int m_anim_id;
    bool m_loaded;
};

// Plays a fixed table of single images one after another at a fractional
// step, one sprite per draw; the step advances on draw.
class clConsoleSprObj {
public:
    clConsoleSprObj(const int* spr_tbl, int tbl_num);
    virtual ~clConsoleSprObj();
    clConsoleSprObj(const clConsoleSprObj&) = delete;
    clConsoleSprObj& operator=(const clConsoleSprObj&) = delete;

    void setPosition(float x, float y)
    {
        m_xpos = x;
        m_ypos = y;
    }
    void addPosition(float dx, float dy)
    {
        m_xpos += dx;
        m_ypos += dy;
    }
    void setCenter()
    {
        m_xcenter = 0.5f;
        m_ycenter = 0.5f;
    }
    void setScale(float sx, float sy)
    {
        m_scale_x = sx;
        m_scale_y = sy;
    }
    void setFrmStep(float step) { m_frm_step = step; }
    void setBlend(nsSprite::emBlendMode mode) { m_blend_mode = mode; }
    void setModulateColor(float r, float g, float b, float a)
    {
        m_mod_r = r;
        m_mod_g = g;
        m_mod_b = b;
        m_mod_a = a;
    }
    bool isFinalFrame() const { return m_is_final_frame; }
    float getFrmCounter() const { return m_frm_counter; }
    float getXPos() const { return m_xpos; }
    float getYPos() const { return m_ypos; }

    void draw(clSpriteManager& hsprite_manager);

private:
    const int* m_spr_tbl;
    const int m_tbl_num;
    float m_frm_counter = 0.0f;
    float m_frm_step = 1.0f;
    float m_xpos = 0.0f, m_ypos = 0.0f, m_zpos = 0.0f;
    float m_xcenter = 0.0f, m_ycenter = 0.0f;
    float m_scale_x = 1.0f, m_scale_y = 1.0f;
    float m_mod_r = 1.0f, m_mod_g = 1.0f, m_mod_b = 1.0f, m_mod_a = 1.0f;
    bool m_is_final_frame = false;
    nsSprite::emBlendMode m_blend_mode = nsSprite::BLEND_MODE_NONE;
};

// One reference on a global image in the image manager, and its release.
void ConsoleImageLoad(int himage_id);
void ConsoleImageFree(int himage_id);
