/*
 * Implements DemoDraw, which draws test-menu text one character per cell through the debug font
 * and shows a plain error screen. The constructor stores the single instance in the static m_this
 * and the destructor clears it. Init turns the view's pixel size and the font width into a screen
 * size in cells. The locator overload of DrawText resolves alignment, the lower offset and the
 * background box, then hands off to the cell overload, which walks the string.
 */
#include "kelmor/testmode/demodraw.h"

#include <GL/gl.h>

#include "kernel/debug_font.h"
#include "kernel/graphics.h"
#include "nn/nnprint.h"

// Null until a DemoDraw is constructed, and null again once it is destroyed.
DemoDraw* DemoDraw::m_this = nullptr;

namespace {

const int l_chara_size_y = 20;
// Upper bound, exclusive, on error numbers whose message DrawErrorScreen looks up.
const int l_err_message_count = 64;

// Returns an empty string for a number with no message, and the caller tests its first character
// for that.
const char* errMessage(int no)
{
    switch (no) {
    case 11:
        return "JVS I/O board is not connected to base board.";
    case 12:
        return "JVS I/O board does not fulfill the game spec.";
    default:
        return "";
    }
}

}  // namespace

DemoDraw::DemoDraw() : m_CharaSizeX(0), m_CharaSizeY(l_chara_size_y), m_HomeX(0), m_HomeY(0)
{
    m_this = this;
    Init();
}

DemoDraw::~DemoDraw() { m_this = nullptr; }

void DemoDraw::Init()
{
    m_bVertical = 0;
    if (clGraphics::isLive()) {
        int left = 0, top = 0, width = 0, height = 0;
        clGraphics::getInstance().getView().getDrawRect(&left, &top, &width, &height);
        // Extent of the draw rectangle past its origin: left 0 and width 1280 give 1280.
        m_ScreenX = width - left;
        m_ScreenY = height - top;
    }
    m_CharaSizeX = clDebugFont::isLive() ? clDebugFont::getInstance().getFontXSize() : 0;
    m_CharaSizeY = l_chara_size_y;
    // Without a font there is nothing to measure by: the base's 53 by 24 stays.
    if (m_CharaSizeX > 0 && m_ScreenX > 0 && m_ScreenY > 0) {
        // With a font 16 wide on a 1280 by 720 view, this gives 80 columns and 720 / 20 = 36 rows.
        m_CharaScreenX = m_ScreenX / m_CharaSizeX;
        m_CharaScreenY = m_ScreenY / m_CharaSizeY;
    }
    m_HomeX = 0;
    m_HomeY = 0;
}

void DemoDraw::DrawText(const TCL_LOCATOR& locator, const char* text, Uint32 colour, TCL_TEXT_ALIGN align,
                        Uint32 option)
{
    char processed[TEXT_MAX];
    GetTextString(processed, text);
    const TCL_LOCATOR at = GetTextLocator(locator, processed, align);
    Int row = at.m_PosY;
    // The lower option moves the text two units per magnification step, so a magnification of 2
    // adds 4 to the row.
    if (option & OPTION_LOWER) {
        row += 2 * Int(GetScreenMagnification());
    }
    // When both box options are set, the black box wins over the grey one.
    if (option & OPTION_BOX_BLACK) {
        DrawRectangle(at, processed, 0x00000000);
    } else if (option & OPTION_BOX_GREY) {
        DrawRectangle(at, processed, 0x4B4B4B00);
    }
    DrawText(at.m_PosX, row, colour, processed);
}

void DemoDraw::DrawText(Int x, Int y, Uint32 colour, const char* text)
{
    if (!clDebugFont::isLive() || text == nullptr) {
        return;
    }
    clDebugFont& font = clDebugFont::getInstance();
    // The colour is packed as red, green and blue bytes from high to low. Its low byte is ignored,
    // and the text is drawn fully opaque.
    font.setColor(Uint8(colour >> 24), Uint8(colour >> 16), Uint8(colour >> 8), 255);
    const Int home = m_HomeX + x;
    Int column = home;
    Int row = m_HomeY + y;
    for (const char* c = text; *c != '\0'; ++c) {
        // A newline moves down one row and back to the column this call started at, not to the
        // screen's first column.
        if (*c == '\n') {
            ++row;
            column = home;
            continue;
        }
        // Semicolons are dropped and take up no cell.
        if (*c == ';') {
            continue;
        }
        // A percent sign goes through nnPrint as "%%" so it is not read as a format. It is printed
        // only when the font is shown with id 0, but it takes a cell either way.
        if (*c == '%') {
            if (font.getDisp() && font.getId() == 0) {
                Uint8 r, g, b, a;
                font.getColor(&r, &g, &b, &a);
                nnSetPrintColor((Uint32(r) << 24) | (Uint32(g) << 16) | (Uint32(b) << 8) | a);
                nnPrint(column, row, "%%");
            }
        } else {
            DebugString(column, row, "%c", *c);
        }
        ++column;
    }
    // Resets the font to white so later debug text does not inherit this call's colour.
    font.setColor(255, 255, 255, 255);
}

void DemoDraw::DrawErrorScreen(Int ErrNo)
{
    glClearColor(0.1f, 0.1f, 0.1f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    DebugString(50, 200, "Error %d", int(ErrNo));
    // A message needs both an in-range number and a non-empty text. For example, 11 prints the JVS
    // connection line, while 30 prints only "Error 30".
    if (ErrNo >= 0 && ErrNo < l_err_message_count && errMessage(ErrNo)[0] != '\0') {
        DebugString(50, 220, "%s", errMessage(ErrNo));
    }
    // Depth test, normalisation and lighting are switched off after the error text is drawn.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_NORMALIZE);
    glDisable(GL_LIGHTING);
    glDisable(GL_LIGHT0);
}
