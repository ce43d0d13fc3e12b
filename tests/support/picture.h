#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// RGB images for reference pictures, top row first.
struct Picture {
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
};

// The back buffer's w x h pixels from the bottom-left corner, top row first.
Picture readBackBuffer(int w, int h);
bool readPng(const std::string& path, Picture* out);
bool writePng(const std::string& path, const Picture& p);

// Compares a shot with the stored reference picture (rewritten first when
// KELMOR_WRITE_REFERENCE is set): at most one channel in a thousand more
// than 8 off. On a mismatch the shot is written beside got_path and the
// message says how far off it was.
// Whether an RGB triple is within 8 of each channel of a 0xRRGGBB colour.
bool rgbNear(const int got[3], uint32_t rgb);
// Pixels of the rectangle [x0, x1) x [y0, y1) within 8 of a 0xRRGGBB colour
// (0: black, the ink of a demo card's words).
int pixelsNear(const Picture& p, int x0, int y0, int x1, int y1, uint32_t rgb);
// Whether a w x h demo card drawn at (x, y) shows: its colour over half of
// it at least, and black words in its lower three quarters.
bool showsCardWithWords(const Picture& p, int x, int y, int w, int h, uint32_t rgb);

// Whether a time shown by digit cards reads with its separators, probed
// down the middle of two gaps over the cards' rows [y, y + h): between the
// minutes' card and the tens of seconds' (colon_x0 to colon_x1) two dots,
// between the seconds' card and the tenths' (point_x0 to point_x1) one dot
// that ends on the digits' last glyph row. The digits' glyph rows are read
// from the card standing at [digit_x, digit_x + w). Empty when it reads so,
// else what is wrong.
std::string timeSeparatorsMiss(const Picture& p, int colon_x0, int colon_x1, int point_x0, int point_x1, int digit_x,
                               int w, int y, int h);

bool matchesReference(const Picture& shot, const std::string& reference, const std::string& got_path,
                      std::string* message);

}  // namespace testsupport
