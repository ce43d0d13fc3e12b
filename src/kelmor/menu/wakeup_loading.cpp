/*
 * Draws a start-up progress gauge with the sprite bitmap font. update() steps a 32-frame cycle
 * whose quarters give 0 to 3 trailing dots. draw() records the progress, then puts "NOW
 * INITIALIZING" with those dots and the per-cent value as font cells.
 */
#include "kelmor/menu/wakeup_loading.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "kernel/graphics.h"
#include "nn/nnmotion.h"
#include "sprite/sprite_entry.h"
#include "sprite/sprite_id.h"
#include "sprite/sprite_manager.h"

namespace {

const char* const NowLoading = "NOW INITIALIZING";

// One character of the font: 16 x 8 cells of 44 x 48 pixels.
void putChar(clSpriteManager& hmanager, int hcell, float hx, float hy)
{
    clSpriteRectIndexEntry e(nsSpriteId::IMAGE_ID_SEL_RANK_NAME_S_2, 16, 8, 0.0f, 0.0f, 44.0f, 48.0f, true);
    e.setIndex(static_cast<unsigned int>(hcell));
    e.setPosition(hx, hy, 0.0f);
    hmanager.entry(e);
}

}  // namespace

void clWakeupLoading::update()
{
    ++m_updates;
    // m_frame wraps from 0 to 31, so each dot count lasts 8 updates.
    if (++m_frame >= 32) {
        m_frame = 0;
    }
}

void clWakeupLoading::draw(bool hclear_buf)
{
    // Recorded before the graphics check, so it is set even when nothing can be drawn.
    sm_last_drawn_percent = m_percent;
    if (!clGraphics::isLive()) {
        return;
    }
    clGraphics& g = clGraphics::getInstance();
    if (hclear_buf) {
        float r, gr, b, a;
        g.getClearColor(&r, &gr, &b, &a);
        glClearColor(r, gr, b, a);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    clSpriteManager* manager = g.getSpriteManager(clGraphics::SPRITE_PRW_0);
    if (manager == nullptr) {
        return;
    }
    // Example: m_frame 17 gives 17 / 8 = 2 dots.
    const std::string text = std::string(NowLoading) + std::string(m_frame / 8, '.');
    for (size_t j = 0; j < text.size(); ++j) {
        const int code = static_cast<signed char>(text[j]);
        // Cells count from character code 32; codes of 32 and below use cell 0.
        putChar(*manager, code - 32 > 0 ? code - 32 : 0, 100.0f + 44.0f * static_cast<float>(j), 600.0f);
    }
    // A progress that is not a number shows 0.
    const float per = std::isfinite(m_percent) ? m_percent : 0.0f;
    char buf[64];
    // Truncates: 0.456 shows "45%".
    std::snprintf(buf, sizeof buf, "%d%%", nnTruncateToSint32(100.0f * per));
    for (int j = 0; buf[j] != '\0'; ++j) {
        const int code = static_cast<unsigned char>(buf[j]);
        const int cell = code < 32 ? 0 : code - 32;
        // Only ASCII codes are drawn.
        if (code < 128) {
            putChar(*manager, cell, 1000.0f + 44.0f * static_cast<float>(j), 672.0f);
        }
    }
}
