/*
 * Shows one image entry at the origin, entered into the first sprite layer on each draw, with an
 * optional debug line. The object installs itself as the draw callback when it is built and, on
 * destruction, removes itself only if it is still installed.
 */
#include "kelmor/menu/full_screen_image.h"

#include "kernel/debug_font.h"
#include "sprite/sprite_manager.h"

clFullScreenImage::clFullScreenImage(int himage_id, const char* hdebug) : m_image(himage_id, true), m_debug(hdebug)
{
    m_image.setPosition(0.0f, 0.0f, 0.0f);
    if (clGraphics::isLive()) {
        clGraphics::getInstance().setCallback(this);
    }
}

clFullScreenImage::~clFullScreenImage()
{
    if (clGraphics::isLive() && clGraphics::getInstance().getCallback() == this) {
        clGraphics::getInstance().setCallback(nullptr);
    }
}

void clFullScreenImage::draw()
{
    if (clGraphics::isLive()) {
        clGraphics::getInstance().getSpriteManager(clGraphics::SPRITE_PRW_0)->entry(m_image);
    }
    if (m_debug != nullptr) {
        DebugString(3, 3, "%s", m_debug);
    }
}
