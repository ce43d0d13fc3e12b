#pragma once

#include "platform/arcade/tcl_draw.h"

// The test menus' drawer in the game: every character goes into the debug
// text layer, one cell each, measured from the current view.
class DemoDraw : public TCL_DRAW {
public:
    static DemoDraw* m_this;

    DemoDraw();
    ~DemoDraw() override;
    using TCL_DRAW::Init;
    void Init();
    void DrawText(Int x, Int y, Uint32 colour, const char* text) override;
    void DrawText(const TCL_LOCATOR& locator, const char* text, Uint32 colour, TCL_TEXT_ALIGN align,
                  Uint32 option) override;
    void DrawErrorScreen(Int ErrNo);

protected:
    Int m_CharaSizeX;
    Int m_CharaSizeY;
    Int m_HomeX;
    Int m_HomeY;
};
