/*
 * Holds the drawer's shared state and its two text helpers: tab handling for blinking, and start
 * columns for alignment. The grid is 53 by 24 cells until it is set otherwise.
 */
#include "platform/arcade/tcl_draw.h"

#include <cstring>

TCL_DRAW* TCL_DRAW::m_this = nullptr;

TCL_DRAW::TCL_DRAW() : m_bBlink(0), m_ScreenX(0), m_ScreenY(0), m_CharaScreenX(53), m_CharaScreenY(24), m_bVertical(0)
{
    m_this = this;
}

TCL_DRAW::~TCL_DRAW() { m_this = nullptr; }

void TCL_DRAW::GetTextString(char* out, const char* in)
{
    bool blank = false;
    int n = 0;
    for (const char* c = in; c != nullptr && *c != '\0' && n < TEXT_MAX - 1; ++c) {
        if (*c == '\t') {
            if (m_bBlink) {
                // Tabs are always dropped, and only while blinking does each one switch blanking,
                // so "\tUNDER CONSTRUCTION\t" then shows as blanks.
                blank = !blank;
            }
            continue;
        }
        out[n++] = blank ? ' ' : *c;
    }
    out[n] = '\0';
}

TCL_LOCATOR TCL_DRAW::GetTextLocator(const TCL_LOCATOR& locator, const char* text, TCL_TEXT_ALIGN align)
{
    TCL_LOCATOR l(locator);
    const Int length = GetDifferenceUStoKanjiCount(text);
    switch (align) {
    case TCL_TEXT_ALIGN_RIGHT:
        l.m_PosX -= length;
        break;
    case TCL_TEXT_ALIGN_CENTER:
    case TCL_TEXT_ALIGN_SCREEN_CENTER:
        // Centring ignores the given column: 20 cells on a 53-cell row start at 26 - 10 = 16.
        l.m_PosX = GetCharaScreenX() / 2 - length / 2;
        break;
    default:
        break;
    }
    return l;
}

Int GetDifferenceUStoKanjiCount(const char* text) { return text != nullptr ? Int(std::strlen(text)) : 0; }
