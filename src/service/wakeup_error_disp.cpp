/*
 * Draws the boot screens: an error card sprite, a red warning line in the debug font, and the
 * waiting screen built from both. l_shown records each id given to DispWakeupError before any
 * early return, so a test can read what was asked for even when nothing could be drawn.
 */
#include "service/wakeup_error_disp.h"

#include "kernel/debug_font.h"
#include "kernel/fader.h"
#include "kernel/graphics.h"
#include "nn/nnprint.h"
#include "sprite/sprite_entry.h"
#include "sprite/sprite_manager.h"

// Holds the last id given to DispWakeupError, until WakeupErrorShownClear.
static emErrorId l_shown = ERROR_ID_NO;

emErrorId WakeupErrorShown()
{
    return l_shown;
}

void WakeupErrorShownClear()
{
    l_shown = ERROR_ID_NO;
}

void DispWakeupError(emErrorId hid)
{
    l_shown = hid;
    // ERROR_ID_39 is drawn as debug text rather than a card, and before the range check.
    if (hid == ERROR_ID_39) {
        DebugString(5, 5, "Error 39");
        DebugString(5, 6, "Unexpected Error.");
        return;
    }
    // Out-of-range ids, or no graphics, draw nothing but stay recorded.
    if (hid < 0 || hid >= ERROR_ID_TERMINAL || !clGraphics::isLive()) {
        return;
    }
    clGraphics& g = clGraphics::getInstance();
    g.getFader().setFade(1.0f, 1.0f, 0.0f, true);
    clSpriteManager* sprites = g.getSpriteManager(clGraphics::SPRITE_PRW_0);
    if (sprites == nullptr) {
        return;
    }
    // The error cards are the error table's images.
    clSpriteEntry e(clErrorDisp::getImageId(hid), true);
    // With a centre of (0.5, 0) the card is centred on x 640, with its top edge at y 130.
    e.setPosition(640.0f, 130.0f, 0.0f);
    e.setScale(1.0f, 1.0f);
    e.setCenter(0.5f, 0.0f);
    sprites->entry(e);
}

static void flushPrint()
{
    nnFlushPrint();
    nnPrint(0, 0, " ");
}

void DispWakeupWarning(int hx, int hy, const char* htext)
{
    if (!clDebugFont::isLive()) {
        return;
    }
    clDebugFont& font = clDebugFont::getInstance();
    flushPrint();
    // The current font size is saved so it can be put back after the red line.
    const int xsize = font.getFontXSize();
    const int ysize = font.getFontYSize();
    font.setFontSize(24, 24);
    font.setColor(255, 0, 0, 255);
    DebugString(hx, hy, "%s", htext);
    flushPrint();
    font.setFontSize(xsize, ysize);
    // The colour is set back to opaque white, not to a saved value.
    font.setColor(255, 255, 255, 255);
    flushPrint();
}

void DispWakeupWait(const char* htitle, const char* hwarning, int hflick)
{
    DebugString(1, 24, "%s", htitle);
    // hflick runs 0–31, so WAIT shows for 0–23 and is hidden for 24–31.
    if (hflick < 24) {
        DebugString(1, 26, "WAIT");
    }
    DispWakeupWarning(1, 14, hwarning);
}
