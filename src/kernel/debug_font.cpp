/*
 * Wraps the graphics library's print module as a single font object. create builds it once with
 * its print buffer. DebugString formats text and hands it to setString, which prints it only while
 * the display flag is on and the ids match. draw flushes what was queued.
 */
#include "kernel/debug_font.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "nn/nnprint.h"

namespace {

const int l_string_max = 2048;
// The longest piece the print module takes in one call.
const int l_print_line = 255;

void printVerbatim(int x, int y, const char* s)
{
    char piece[l_print_line + 1];
    // Each piece starts at cell x plus its offset, so a 600-character string prints at x, x + 255
    // and x + 510, the last piece 90 characters long.
    for (size_t at = 0, len = std::strlen(s); at < len; at += l_print_line) {
        std::strncpy(piece, s + at, l_print_line);
        piece[l_print_line] = '\0';
        nnPrintC(x + int(at), y, piece);
    }
}

void debugStringV(int id, int x, int y, const char* fmt, va_list ap)
{
    // With no font object the text is dropped before it is formatted.
    if (!clDebugFont::isLive()) {
        return;
    }
    char text[l_string_max];
    // Output past 2,047 characters is cut off, and the text is always terminated.
    std::vsnprintf(text, sizeof text, fmt, ap);
    clDebugFont::getInstance().setString(id, x, y, text);
}

}  // namespace

bool clDebugFont::create(int xsize, int ysize)
{
    if (sm_instance != nullptr) {
        // A second create keeps the first object and its sizes, whatever sizes it is given.
        return true;
    }
    sm_instance = new clDebugFont(xsize, ysize);
    return !sm_instance->m_error;
}

clDebugFont::clDebugFont(int xsize, int ysize)
    : m_font_xsize(xsize), m_font_ysize(ysize), _nDefaultXSize(xsize), _nDefaultYSize(ysize)
{
    m_print_buffer.reset(new unsigned char[nnGetPrintBufferSize(PRINT_CHARACTER_MAX)]);
    nnInitPrint(m_print_buffer.get(), PRINT_CHARACTER_MAX, nullptr);
    nnSetPrintSize(float(xsize), float(ysize));
}

clDebugFont::~clDebugFont()
{
    nnExitPrint();
}

void clDebugFont::setColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    m_r = r;
    m_g = g;
    m_b = b;
    m_a = a;
}

void clDebugFont::getColor(uint8_t* r, uint8_t* g, uint8_t* b, uint8_t* a) const
{
    *r = m_r;
    *g = m_g;
    *b = m_b;
    *a = m_a;
}

void clDebugFont::setFontSize(int x, int y)
{
    m_font_xsize = x;
    m_font_ysize = y;
    nnSetPrintSize(float(x), float(y));
}

void clDebugFont::setStringForce(int x, int y, const char* s)
{
    // Packs the colour with red in the top byte and alpha in the bottom byte.
    nnSetPrintColor((NNS_RGBA8888(m_r) << 24) | (NNS_RGBA8888(m_g) << 16) | (NNS_RGBA8888(m_b) << 8) | m_a);
    printVerbatim(x, y, s);
}

void clDebugFont::setString(int id, int x, int y, const char* s)
{
    if (m_disp && id == m_id) {
        setStringForce(x, y, s);
    }
}

void clDebugFont::draw()
{
    nnFlushPrint();
    nnPrint(0, 0, " ");
}

void DebugString(int x, int y, const char* fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    // The id-less form passes 0, so its text shows only while the font's id is 0.
    debugStringV(0, x, y, fmt, ap);
    va_end(ap);
}

void DebugString(int id, int x, int y, const char* fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    debugStringV(id, x, y, fmt, ap);
    va_end(ap);
}
