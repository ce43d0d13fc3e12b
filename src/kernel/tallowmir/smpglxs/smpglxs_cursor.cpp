/*
 * Sets the pointer shape of the current window and keeps the cursors this needs. Indexes 0 and 1
 * choose a standard font cursor, which is created on first use and cached in a two-entry table.
 * Index 101 chooses an invisible cursor built from an empty one-pixel bitmap. Any other value, or
 * a cursor that could not be made, restores the parent window's cursor. smpGlxFreeCursor drops the
 * blank cursor and clears the cache, so it has to run before the display connection is closed.
 */
#include <X11/cursorfont.h>

#include <cstdio>

#include "kernel/tallowmir/smpglxh/smpglxsys.h"

Cursor smpGlxBlankCursor = 0;

namespace {
struct CursorEntry {
    unsigned int Glyph;
    Cursor Csr;
};
// Glyph is the cursor-font shape passed to XCreateFontCursor; Csr stays 0 until the entry is first
// requested.
CursorEntry smpGlxCsrTbl[2] = {{2, 0}, {132, 0}};
}  // namespace

static Cursor makeBlankCursor()
{
    static char bits[1] = {0};
    Pixmap pix = XCreateBitmapFromData(smpGlxSys.Display, smpGlxSys.Root, bits, 1, 1);
    if (pix == 0) {
        std::fprintf(stderr, "out of memory.\n");
        return 0;
    }
    XColor black{};
    // The same all-zero bitmap serves as both source and mask, so every pixel is masked out and
    // the colours never show.
    Cursor c = XCreatePixmapCursor(smpGlxSys.Display, pix, pix, &black, &black, 0, 0);
    XFreePixmap(smpGlxSys.Display, pix);
    return c;
}

void smpGlxSetCursor(int cursor)
{
    SMPGLX_WINDOW* w = smpGlxSys.CurrentWindow;
    if (w == nullptr) {
        return;
    }
    Cursor c = 0;
    if (cursor == 0 || cursor == 1) {
        CursorEntry& e = smpGlxCsrTbl[cursor];
        if (e.Csr == 0) {
            e.Csr = XCreateFontCursor(smpGlxSys.Display, e.Glyph);
        }
        c = e.Csr;
    } else if (cursor == 101) {
        if (smpGlxBlankCursor == 0) {
            smpGlxBlankCursor = makeBlankCursor();
        }
        c = smpGlxBlankCursor;
    }
    // A zero here covers unknown indexes and a failed blank-cursor build alike; both fall back to
    // the inherited cursor.
    if (c != 0) {
        XDefineCursor(smpGlxSys.Display, w->Win, c);
    } else {
        XUndefineCursor(smpGlxSys.Display, w->Win);
    }
    XFlush(smpGlxSys.Display);
}

void smpGlxFreeCursor()
{
    if (smpGlxBlankCursor != 0 && smpGlxSys.Display != nullptr) {
        XFreeCursor(smpGlxSys.Display, smpGlxBlankCursor);
    }
    smpGlxBlankCursor = 0;
    // Font cursors belong to the connection; a new one is made after a re-init.
    for (CursorEntry& e : smpGlxCsrTbl) {
        e.Csr = 0;
    }
}
