#pragma once

#include "platform/arcade/tcl_locator.h"
#include "platform/arcade/tcl_type.h"

// The test menus' text drawer on a grid of character cells. Items reach the
// current one through m_this. Colours are RGBA words, red in the top byte.
class TCL_DRAW {
public:
    static constexpr Uint32 COLOR_WHITE = 0xFFFFFFFF;
    static constexpr Uint32 COLOR_GREY = 0x808080FF;
    // Option bits: one row lower by the screen's magnification, and two
    // background boxes.
    static constexpr Uint32 OPTION_LOWER = 0x1;
    static constexpr Uint32 OPTION_BOX_BLACK = 0x2;
    static constexpr Uint32 OPTION_BOX_GREY = 0x4;
    // The processed text of one call, terminator included.
    static constexpr int TEXT_MAX = 256;

    static TCL_DRAW* m_this;

    TCL_DRAW();
    virtual ~TCL_DRAW();
    virtual void Init(Bool) {}
    virtual void Init(Bool, Int, Int) {}
    virtual Bool IsVertical() { return m_bVertical; }
    virtual Int GetTextWidth(const char*) { return 0; }
    virtual void DrawText(Int, Int, Uint32, const char*) {}
    virtual void DrawText(const TCL_LOCATOR&, const char*, Uint32, TCL_TEXT_ALIGN, Uint32) {}
    virtual void DrawLine(Int, Int, Int, Int, Uint32) {}
    virtual void DrawRectangle(Int, Int, Int, Int, Uint32) {}
    virtual void DrawRectangle(const TCL_LOCATOR&, const char*, Uint32) {}
    virtual Int GetCharaSizeX() { return 0; }
    virtual Int GetCharaSizeY() { return 0; }

    void SetBlink(Bool blink) { m_bBlink = blink; }
    // Copies in to out (TEXT_MAX bytes) without tabs; while blinking, text
    // between a pair of tabs turns to blanks.
    void GetTextString(char* out, const char* in);
    // Where text starts for the alignment; the row never changes.
    TCL_LOCATOR GetTextLocator(const TCL_LOCATOR& locator, const char* text, TCL_TEXT_ALIGN align);
    Int GetCharaScreenX() const { return m_bVertical ? m_CharaScreenY : m_CharaScreenX; }
    Int GetCharaScreenY() const { return m_bVertical ? m_CharaScreenX : m_CharaScreenY; }
    float GetScreenMagnification() const { return m_bVertical ? float(m_ScreenY / 480) : float(m_ScreenX / 640); }

protected:
    Bool m_bBlink;
    Int m_ScreenX;
    Int m_ScreenY;
    Int m_CharaScreenX;
    Int m_CharaScreenY;
    Bool m_bVertical;
};

// Cells a text takes: one per byte.
Int GetDifferenceUStoKanjiCount(const char* text);
