/*
 * Reads the GL back buffer into top-row-first RGB pictures, loads and saves them as PNG through
 * libpng's simplified API, and answers questions about their pixels. Every colour test rests on
 * rgbNear's tolerance of 8 per channel, which pixelsNear counts over clipped rectangles.
 * showsCardWithWords and timeSeparatorsMiss build on those counts to tell whether demo cards, and
 * the ink on them, show where expected. matchesReference compares a whole shot with a stored PNG,
 * and can rewrite that reference first.
 */
#include "support/picture.h"

#include <GL/gl.h>
#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

namespace testsupport {

Picture readBackBuffer(int w, int h)
{
    Picture p;
    p.w = w;
    p.h = h;
    std::vector<uint8_t> up(size_t(w) * h * 3);
    glReadBuffer(GL_BACK);
    // Alignment 1 keeps rows packed at w*3 bytes. With the default of 4, a width such as 1281
    // would pad each row past the buffer sized w*h*3.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, up.data());
    p.rgb.resize(up.size());
    for (int y = 0; y < h; ++y) {
        // GL returns the bottom row first, so picture row y comes from read row h-1-y. For h =
        // 768, picture row 0 is GL row 767.
        std::copy_n(&up[size_t(h - 1 - y) * w * 3], size_t(w) * 3, &p.rgb[size_t(y) * w * 3]);
    }
    return p;
}

bool readPng(const std::string& path, Picture* out)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        return false;
    }
    // Setting PNG_FORMAT_RGB after the header is read makes libpng convert any stored format, grey
    // or with alpha, to three bytes a pixel, matching Picture's layout.
    image.format = PNG_FORMAT_RGB;
    out->w = int(image.width);
    out->h = int(image.height);
    out->rgb.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows, top row first, as Picture stores them; writePng
    // relies on the same.
    return png_image_finish_read(&image, nullptr, out->rgb.data(), 0, nullptr) != 0;
}

bool writePng(const std::string& path, const Picture& p)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(p.w);
    image.height = png_uint_32(p.h);
    image.format = PNG_FORMAT_RGB;
    return png_image_write_to_file(&image, path.c_str(), 0, p.rgb.data(), 0, nullptr) != 0;
}

bool rgbNear(const int got[3], uint32_t rgb)
{
    // Unpacks 0xRRGGBB; for example, 0x336699 gives 0x33, 0x66 and 0x99.
    const int want[3] = {int(rgb >> 16) & 0xFF, int(rgb >> 8) & 0xFF, int(rgb) & 0xFF};
    for (int k = 0; k < 3; ++k) {
        // Any single channel more than 8 off fails the match; a difference of exactly 8 still
        // matches.
        if (std::abs(got[k] - want[k]) > 8) {
            return false;
        }
    }
    return true;
}

int pixelsNear(const Picture& p, int x0, int y0, int x1, int y1, uint32_t rgb)
{
    int n = 0;
    // The rectangle is clipped to the picture, so parts off the edges count nothing, and a
    // rectangle wholly outside gives 0.
    for (int y = std::max(y0, 0); y < std::min(y1, p.h); ++y) {
        for (int x = std::max(x0, 0); x < std::min(x1, p.w); ++x) {
            const uint8_t* px = &p.rgb[(size_t(y) * size_t(p.w) + size_t(x)) * 3];
            const int got[3] = {px[0], px[1], px[2]};
            n += rgbNear(got, rgb) ? 1 : 0;
        }
    }
    return n;
}

bool showsCardWithWords(const Picture& p, int x, int y, int w, int h, uint32_t rgb)
{
    // Clear of the card's black rim, a 32nd of its shorter side.
    const int in = std::min(w, h) / 32 + 4;
    // For a 128 x 64 card, in = 64/32 + 4 = 6. More than 4096 pixels must be the card's colour,
    // and the inner block from a quarter of the way down must hold more than 40 black pixels.
    return pixelsNear(p, x, y, x + w, y + h, rgb) > w * h / 2 &&
           pixelsNear(p, x + in, y + h / 4, x + w - in, y + h - in, 0) > w * h / 200;
}

namespace {

// Runs of rows of [y0, y1) with black ink in column x, first and last row of each.
std::vector<std::pair<int, int>> inkRunsDown(const Picture& p, int x, int y0, int y1)
{
    std::vector<std::pair<int, int>> runs;
    for (int y = y0; y < y1; ++y) {
        if (pixelsNear(p, x, y, x + 1, y + 1, 0) == 0) {
            continue;
        }
        // A dark pixel right after the last run's end extends that run, while a gap starts a new
        // one, so a colon's two dots give two runs.
        if (!runs.empty() && runs.back().second == y - 1) {
            runs.back().second = y;
        } else {
            runs.push_back({y, y});
        }
    }
    return runs;
}

std::string runsText(const std::vector<std::pair<int, int>>& runs)
{
    std::string t;
    for (const auto& r : runs) {
        t += " " + std::to_string(r.first) + "-" + std::to_string(r.second);
    }
    return runs.empty() ? " none" : t;
}

}  // namespace

std::string timeSeparatorsMiss(const Picture& p, int colon_x0, int colon_x1, int point_x0, int point_x1, int digit_x,
                               int w, int y, int h)
{
    // The digit's glyph: ink clear of the card's rim, below its small id.
    const int rim = std::max(1, std::min(w, h) / 32) + 1;
    int g0 = -1, g1 = -1;
    // Starting a quarter of the way down skips the card's small id. The first and last rows with
    // any black between the rims bound the glyph.
    for (int r = y + h / 4; r < y + h - rim; ++r) {
        if (pixelsNear(p, digit_x + rim, r, digit_x + w - rim, r + 1, 0) > 0) {
            g0 = g0 < 0 ? r : g0;
            g1 = r;
        }
    }
    if (g0 < 0) {
        return "no digit at x " + std::to_string(digit_x);
    }
    // Each gap is probed down its middle column, one row in from the cards' top and bottom edges.
    const auto colon = inkRunsDown(p, (colon_x0 + colon_x1) / 2, y + 1, y + h - 1);
    const auto point = inkRunsDown(p, (point_x0 + point_x1) / 2, y + 1, y + h - 1);
    const std::string where = " (digits' glyph rows " + std::to_string(g0) + "-" + std::to_string(g1) + ")";
    // A colon must be exactly two ink runs lying within the glyph rows, with one row of slack
    // either side.
    if (colon.size() != 2 || colon[0].first < g0 - 1 || colon[1].second > g1 + 1) {
        return "after the minutes: ink rows" + runsText(colon) + ", not a colon" + where;
    }
    // A point must be one run that starts below the glyph's middle and ends within 2 rows of its
    // last row. For glyph rows 40-80, it must start after row 60 and end on rows 78 to 82.
    if (point.size() != 1 || point[0].first <= (g0 + g1) / 2 || std::abs(point[0].second - g1) > 2) {
        return "after the seconds: ink rows" + runsText(point) + ", not a point" + where;
    }
    return std::string();
}

bool matchesReference(const Picture& shot, const std::string& reference, const std::string& got_path,
                      std::string* message)
{
    // With the variable set, the shot becomes the reference and is read back below, so the
    // comparison passes unless the write or the read fails.
    if (std::getenv("KELMOR_WRITE_REFERENCE") != nullptr && !writePng(reference, shot)) {
        *message = "cannot write " + reference;
        return false;
    }
    Picture want;
    if (!readPng(reference, &want) || want.w != shot.w || want.h != shot.h) {
        *message = "no reference picture of the shot's size: " + reference;
        return false;
    }
    size_t off = 0, worst = 0;
    // The sizes match by now, so both vectors have the same length. The loop counts channels, not
    // pixels, that are more than 8 off, and keeps the largest difference.
    for (size_t i = 0; i < want.rgb.size(); ++i) {
        const size_t d = size_t(std::abs(int(want.rgb[i]) - int(shot.rgb[i])));
        worst = std::max(worst, d);
        off += d > 8;
    }
    // At most a thousandth of the channels may be off: of the 2949120 channels in a 1280 x 768
    // shot, up to 2949.
    if (off <= want.rgb.size() / 1000) {
        return true;
    }
    // The failing shot is kept at got_path for inspection, and a failure to write it is not
    // reported.
    writePng(got_path, shot);
    *message = std::to_string(off) + " channels more than 8 off " + reference + "; worst " + std::to_string(worst) +
               "; the shot is " + got_path;
    return false;
}

}  // namespace testsupport
