/*
 * Copies the given buffer's color texture to the screen through drawTexture2D, and does nothing
 * while the frame buffer manager is not live.
 */
#include "kelmor/race/race_effect_decl.h"

#include "kernel/draw_line.h"
#include "kernel/fbo.h"

void clHDR::draw_(emDrawBufferId hbuffer, bool, float)
{
    if (!clFrameBufferObjectManager::isLive()) {
        return;
    }
    const GLuint tex = clFrameBufferObjectManager::getInstance().getColorTextureGLId(hbuffer);
    drawTexture2D(tex, 1.0f, 1.0f, 0.0f, 0.0f, true, 0.0f, 0.0f, 1.0f, 1.0f);
}
