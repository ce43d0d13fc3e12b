/*
 * Implements the HUD's sprite objects and their image reference counting. clConsoleAnimObj takes
 * references on its animation's images at construction when its load flag is set, swaps them
 * across a change of file, and gives them back at destruction. clConsoleSprObj holds one reference
 * per table entry and steps through them on draw. Every load has a matching free under the same
 * region test.
 */
#include "kelmor/console/console_object.h"

#include <cmath>

#include "sprite/image_resource_manager.h"
#include "sprite/sprite_data.h"
#include "sprite/sprite_entry.h"
#include "sprite/sprite_manager.h"

namespace {
// The global frame step.
const int GLOBAL_INTERVAL = 10000;
}  // namespace

void ConsoleImageLoad(int himage_id)
{
    // Only region ids of 2 or more are loaded or freed, and the same test in ConsoleImageFree
    // keeps the counts balanced.
    int region = GlobalImageIdToRegionImageId(himage_id);
    if (region >= 2 && clImageResourceManager::isLive()) {
        clImageResourceManager::getInstance().load(region);
    }
}

void ConsoleImageFree(int himage_id)
{
    int region = GlobalImageIdToRegionImageId(himage_id);
    if (region >= 2 && clImageResourceManager::isLive()) {
        clImageResourceManager::getInstance().free(region, true);
    }
}

clConsoleAnimObj::clConsoleAnimObj(clSpriteManager* hsprite_manager, int anmid, ANM type)
    : clConsoleAnimObj(hsprite_manager, anmid, true, type)
{
}

// m_loaded decides both the load here and the free in the destructor. An object built with flg
// false never takes or gives back references.
clConsoleAnimObj::clConsoleAnimObj(clSpriteManager* hsprite_manager, int anmid, bool flg, ANM type)
    : m_anm(hsprite_manager), m_blend_mode(nsSprite::BLEND_MODE_NONE), m_anim_id(anmid), m_loaded(flg)
{
    // Start 0, size 0: the whole file; interval -2: three frames a tick.
    m_anm.setAnime(anmid, type, 0, 0, -2);
    if (m_loaded) {
        m_anm.loadSprite();
    }
}

clConsoleAnimObj::~clConsoleAnimObj()
{
    if (m_loaded) {
        // The references were taken over the file's own images: drop the
        // replacements so that the same images are released.
        m_anm.setImageReplace(0, 0);
        m_anm.freeSprite();
    }
}

void clConsoleAnimObj::setAnim(int anmid, int stFrame, int endFrame, ANM type)
{
    // For the same file, only the range changes and no reload happens. Note that GLOBAL_INTERVAL
    // replaces the constructor's -2.
    if (anmid == m_anim_id) {
        m_anm.setAnimeParam(type, stFrame, endFrame - stFrame, GLOBAL_INTERVAL);
        return;
    }
    if (m_loaded) {
        // Keep the references balanced across a change of file.
        m_anm.setImageReplace(0, 0);
        m_anm.freeSprite();
    }
    m_anim_id = anmid;
    m_anm.setAnime(anmid, type, stFrame, endFrame - stFrame, GLOBAL_INTERVAL);
    if (m_loaded) {
        m_anm.loadSprite();
    }
}

void clConsoleAnimObj::replace(int def_sp, int rp_sp)
{
    if (GlobalImageIdToRegionImageId(def_sp) != 0) {
        m_anm.setImageReplace(def_sp, rp_sp);
    }
}

void clConsoleAnimObj::replaceUV(int src_img_id, int dst_uvid)
{
    if (GlobalImageIdToRegionImageId(src_img_id) != 0) {
        m_anm.setImageReplaceUV(src_img_id, dst_uvid);
    }
}

void clConsoleAnimObj::replace(int def_sp, clSpriteAnimeReplace* obj)
{
    if (GlobalImageIdToRegionImageId(def_sp) != 0) {
        m_anm.setImageReplace(def_sp, obj);
    }
}

void clConsoleAnimObj::setAnimeParam(int stFrame, int endFrame, ANM type)
{
    m_anm.setAnimeParam(type, stFrame, endFrame - stFrame, GLOBAL_INTERVAL);
}

// Takes only the row's frames and mode; its animation id is not checked, so the object must
// already hold that file.
void clConsoleAnimObj::play(nsConsoleAnime::emRange hrange)
{
    const nsConsoleAnime::stRange& r = nsConsoleAnime::l_range[hrange];
    setAnimeParam(r.m_first, r.m_end, r.m_mode);
}

clConsoleSprObj::clConsoleSprObj(const int* spr_tbl, int tbl_num) : m_spr_tbl(spr_tbl), m_tbl_num(tbl_num)
{
    for (int i = 0; i < m_tbl_num; ++i) {
        ConsoleImageLoad(m_spr_tbl[i]);
    }
}

clConsoleSprObj::~clConsoleSprObj()
{
    for (int i = 0; i < m_tbl_num; ++i) {
        ConsoleImageFree(m_spr_tbl[i]);
    }
}

void clConsoleSprObj::draw(clSpriteManager& hsprite_manager)
{
    if (m_tbl_num <= 0) {
        return;
    }
    // The counter is truncated and wrapped into the table. A negative counter, from a negative
    // step, clamps to entry 0.
    int index = int(m_frm_counter) % m_tbl_num;
    if (index < 0) {
        index = 0;
    }
    clSpriteEntry e(m_spr_tbl[index], true);
    e.setPosition(m_xpos, m_ypos, m_zpos);
    e.setCenter(m_xcenter, m_ycenter);
    e.setScale(m_scale_x, m_scale_y);
    e.setModulateColor(m_mod_r, m_mod_g, m_mod_b, m_mod_a);
    e.setBlendMode(m_blend_mode);
    hsprite_manager.entry(e);
    m_frm_counter += m_frm_step;
    // For a table of 4 with step 1.5, the draws show entries 0, 1 and 3. The third draw takes the
    // counter to 4.5, which sets the final flag and wraps it to 0.5, so the next draw shows entry
    // 0.
    if (m_frm_counter >= float(m_tbl_num)) {
        m_is_final_frame = true;
        m_frm_counter -= float(m_tbl_num);
    } else {
        m_is_final_frame = false;
    }
}
