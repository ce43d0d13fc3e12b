#pragma once

#include <cstdint>
#include <memory>

#include "base/singleton.h"

// Sets up the graphics library's debug print and filters debug text by a
// display flag and a debug id. The graphics frame draws the text above
// everything else at the end of each frame.
class clDebugFont : public teSingleton<clDebugFont> {
public:
    static const int PRINT_CHARACTER_MAX = 16384;

    static bool create(int xsize, int ysize);
    ~clDebugFont() override;

    void setColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
    void getColor(uint8_t* r, uint8_t* g, uint8_t* b, uint8_t* a) const;
    void setDisp(bool disp) { m_disp = disp; }
    bool getDisp() const { return m_disp; }
    void setId(int id) { m_id = id; }
    int getId() const { return m_id; }
    void setFontSize(int x, int y);
    void setDefaultFontSize() { setFontSize(_nDefaultXSize, _nDefaultYSize); }
    int getFontXSize() const { return m_font_xsize; }
    int getFontYSize() const { return m_font_ysize; }

    // Prints s verbatim at cell (x, y) whatever the display flag and id.
    void setStringForce(int x, int y, const char* s);
    // Prints s verbatim when the text is shown and id is the shown one.
    void setString(int id, int x, int y, const char* s);
    void draw();
    bool isError() const { return m_error; }

private:
    clDebugFont(int xsize, int ysize);

    int m_font_xsize;
    int m_font_ysize;
    const int _nDefaultXSize;
    const int _nDefaultYSize;
    bool m_error = false;
    bool m_disp = true;
    int m_id = 0;
    uint8_t m_r = 255;
    uint8_t m_g = 255;
    uint8_t m_b = 255;
    uint8_t m_a = 255;
    std::unique_ptr<unsigned char[]> m_print_buffer;
};

// printf-style debug text at character cell (x, y), shown while the font's
// id is 0 (or id) and its display flag is on. Formatted into 2,048
// characters; the result is printed as it stands.
void DebugString(int x, int y, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
void DebugString(int id, int x, int y, const char* fmt, ...) __attribute__((format(printf, 4, 5)));
