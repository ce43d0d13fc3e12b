#pragma once

#include "platform/arcade/tcl_type.h"

// A position in character cells of the text screen.
class TCL_LOCATOR {
public:
    TCL_LOCATOR() : m_PosX(0), m_PosY(0) {}
    TCL_LOCATOR(Int x, Int y) : m_PosX(x), m_PosY(y) {}
    TCL_LOCATOR(const TCL_LOCATOR&) = default;
    TCL_LOCATOR& operator=(const TCL_LOCATOR&) = default;

    TCL_LOCATOR& Locate(Int x, Int y)
    {
        m_PosX = x;
        m_PosY = y;
        return *this;
    }
    TCL_LOCATOR& Move(Int dx, Int dy)
    {
        m_PosX += dx;
        m_PosY += dy;
        return *this;
    }
    // Callers rely on these changing the locator itself.
    TCL_LOCATOR& operator+(const TCL_LOCATOR& o) { return Move(o.m_PosX, o.m_PosY); }
    TCL_LOCATOR& operator-(const TCL_LOCATOR& o) { return Move(-o.m_PosX, -o.m_PosY); }

    Int m_PosX;
    Int m_PosY;
};
