/*
 * Small menu helpers: a countdown stepped once a frame that sounds the menu core's alarm, a
 * full-screen colour fill, and wrappers that start, draw and place sprite animations. Each helper
 * that needs the menu core first checks clMenuCore::isLive(); without a core it does nothing or
 * returns null. The countdown steps by menuFramePeriod(), so it follows the configured frame time.
 */
#include "kelmor/menu/menu_util.h"

#include <GL/gl.h>

#include <cmath>

#include "kelmor/menu/menu_core.h"
#include "kernel/draw_line.h"
#include "kernel/sq_app_conf.h"
#include "kernel/tallowmir/glprocs_link.h"
#include "nn/nnmotion.h"
#include "sprite/sprite_id.h"

// Falls back to 1/60 s when no application configuration is live.
float menuFramePeriod() { return clSqAppConf::isLive() ? clSqAppConf::getInstance().m_frame_per : 1.0f / 60.0f; }

namespace {

// The whole seconds of a time; times from outside are finite by now.
int wholeSeconds(float ht) { return nnTruncateToSint32(ht); }

float finiteOrZero(float ht) { return std::isfinite(ht) ? ht : 0.0f; }

}  // namespace

// The 0.999 keeps time() at the starting second for almost a whole second: htime 15 gives 15.999,
// which reads as 15 until it drops below 15.
clCountDownTimer::clCountDownTimer(int htime, int halarm)
    : m_alart_time(halarm), m_fTime(static_cast<float>(htime) + 0.999f)
{
}

void clCountDownTimer::reset(int htime) { m_fTime = static_cast<float>(htime) + 0.999f; }

void clCountDownTimer::setFloat(float ht)
{
    // Non-finite input becomes 0 and negatives clamp to 0, so the truncation only ever sees a
    // finite, non-negative time.
    ht = finiteOrZero(ht);
    m_fTime = ht < 0.0f ? 0.0f : ht;
}

void clCountDownTimer::clear()
{
    m_fTime = 0.0f;
    // A value of -1 means no second has been seen yet, so the next update can neither sound the
    // alarm nor re-base the time.
    m_nLastSec = -1;
}

int clCountDownTimer::time() const { return wholeSeconds(m_fTime); }

void clCountDownTimer::update()
{
    if (!m_start) {
        return;
    }
    const float per = menuFramePeriod();
    m_fTime -= per;
    // Runs only when the whole second has just dropped and the time is not negative; the first
    // update after construction or clear() only records the second. With per 1/60 and alarm 5, a
    // last second of 6 and a time of 6.01 give 5.993. Its whole second 5 is below 6, the alarm
    // plays because 5 <= 5, and the time is re-based to 6 - 0.0167 = 5.983.
    if (m_fTime >= 0.0f && wholeSeconds(m_fTime) < m_nLastSec) {
        if (m_alart_time >= 0 && wholeSeconds(m_fTime) <= m_alart_time && clMenuCore::isLive()) {
            clMenuCore::getInstance().playSE(clMenuCore::SE_TIME_ALARM2);
        }
        m_fTime = static_cast<float>(m_nLastSec) - per;
    }
    m_nLastSec = wholeSeconds(m_fTime);
}

void fillScreen(float hr, float hg, float hb, float ha)
{
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // With both matrices reset, this projection maps the unit square onto the whole viewport.
    glOrtho(0.0, 1.0, 0.0, 1.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    _glUseProgram(0);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_COLOR_MATERIAL);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.0f);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_TEXTURE_2D);
    glColor4f(hr, hg, hb, ha);
    drawUnitQuad();
    // Alpha test and blending end up off whatever their earlier state; lighting, depth test,
    // colour material and texturing stay disabled.
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_BLEND);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

void startAnimRow(clSpriteAnime& hanim, int hanime_id, const stAnimData& hrow)
{
    hanim.setAnime(hanime_id, hrow.anm, hrow.start, hrow.size, 10000);
}

void drawThroughMenuCore(clSpriteAnime& hanim)
{
    if (!clMenuCore::isLive()) {
        return;
    }
    // Sprites are drawn between beginSprite and endSprite, then flushed by drawSprite.
    clMenuCore& core = clMenuCore::getInstance();
    core.beginSprite();
    hanim.draw(nsSprite::BLEND_MODE_NONE, 1.0f);
    core.endSprite();
    core.drawSprite(false, false);
}

clSpriteManager* menuMainLayer()
{
    return clMenuCore::isLive() ? clMenuCore::getInstance().getSpriteManager(clMenuCore::SPR_LAYER_MAIN) : nullptr;
}

namespace {

// The countdowns' digit images 0 to 9.
const int SPR_TIME[10] = {
    nsSpriteId::IMAGE_ID_SEL_WAIT_TIME_0, nsSpriteId::IMAGE_ID_SEL_WAIT_TIME_1, nsSpriteId::IMAGE_ID_SEL_WAIT_TIME_2,
    nsSpriteId::IMAGE_ID_SEL_WAIT_TIME_3, nsSpriteId::IMAGE_ID_SEL_WAIT_TIME_4, nsSpriteId::IMAGE_ID_SEL_WAIT_TIME_5,
    nsSpriteId::IMAGE_ID_SEL_WAIT_TIME_6, nsSpriteId::IMAGE_ID_SEL_WAIT_TIME_7, nsSpriteId::IMAGE_ID_SEL_WAIT_TIME_8,
    nsSpriteId::IMAGE_ID_SEL_WAIT_TIME_9,
};

}  // namespace

// Clamps to the two digits shown: -3 gives 0 and 120 gives 99.
int clampWidgetTime(int ht) { return ht < 0 ? 0 : (ht > 99 ? 99 : ht); }

void setTimeDigits(clSpriteAnime& hanim, int htime, int hunits_slot)
{
    // htime must be 0 to 99. For 37, 7 goes in the units slot and 3 in the tens placeholder; 5
    // shows a leading 0.
    hanim.setImageReplace(hunits_slot, SPR_TIME[htime % 10]);
    hanim.setImageReplace(nsSpriteId::IMAGE_ID_SEL_WAIT_TIME_0, SPR_TIME[htime / 10]);
}
