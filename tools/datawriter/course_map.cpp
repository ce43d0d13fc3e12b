/*
 * Checks and draws a course against the mini-map: each centre-line station is projected to picture
 * u, v through the race's console map projection for the stage. checkMapPicture stops at the first
 * station with u or v outside 0 to 1. mapPicturePixels fills a dark opaque RGBA picture, stamps
 * small discs along the projected line and marks station 0 with a larger red disc.
 */
#include "datawriter/course_map.h"

#include <cmath>
#include <cstdio>

#include "kelmor/console/race_console_map_projection.h"

namespace course {

std::string checkMapPicture(const Course& c, const Built& b)
{
    for (const Station& s : b.stations) {
        float u, v;
        nsConsoleMap::calcWorldPosToUV(c.stage, s.x, s.z, &u, &v);
        // The negated test also catches NaN u or v.
        if (!(u >= 0.0f && u <= 1.0f && v >= 0.0f && v <= 1.0f)) {
            char line[200];
            std::snprintf(line, sizeof line,
                          "%s: the centre line at %.0f (x %.0f, z %.0f) lies outside the map picture (u %.3f, v %.3f)\n",
                          c.source.c_str(), double(s.s), double(s.x), double(s.z), double(u), double(v));
            // The line is returned at once, so only the first station off the picture is reported.
            return line;
        }
    }
    return "";
}

std::vector<uint8_t> mapPicturePixels(const Course& c, const Built& b)
{
    const int W = kMapPictureW, H = kMapPictureH;
    // The picture uses four bytes per pixel, and pixel (X, Y) starts at (Y * W + X) * 4.
    std::vector<uint8_t> px(size_t(W) * H * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = 24;
        px[i + 1] = 36;
        px[i + 2] = 44;
        px[i + 3] = 255;
    }
    // The disc fills pixels within r of the rounded centre, clipped to the picture. rgb's high
    // byte is red, and alpha stays 255.
    auto disc = [&](float x, float y, int r, uint32_t rgb) {
        for (int dy = -r; dy <= r; ++dy) {
            for (int dx = -r; dx <= r; ++dx) {
                const int X = int(std::lround(x)) + dx, Y = int(std::lround(y)) + dy;
                if (X < 0 || Y < 0 || X >= W || Y >= H || dx * dx + dy * dy > r * r) continue;
                uint8_t* p = &px[(size_t(Y) * W + size_t(X)) * 4];
                p[0] = uint8_t(rgb >> 16);
                p[1] = uint8_t(rgb >> 8);
                p[2] = uint8_t(rgb);
            }
        }
    };
    for (size_t i = 0; i < b.stations.size(); ++i) {
        const Station& a = b.stations[i];
        // The index wraps from the last station back to station 0, which closes the lap.
        const Station& n = b.stations[(i + 1) % b.stations.size()];
        float u0, v0, u1, v1;
        nsConsoleMap::calcWorldPosToUV(c.stage, a.x, a.z, &u0, &v0);
        nsConsoleMap::calcWorldPosToUV(c.stage, n.x, n.z, &u1, &v1);
        // Five discs are drawn per segment, at t = 0, 0.25, 0.5, 0.75 and 1, and end points repeat
        // between neighbouring segments.
        for (int k = 0; k <= 4; ++k) {
            const float t = float(k) / 4.0f;
            disc((u0 + (u1 - u0) * t) * float(W), (v0 + (v1 - v0) * t) * float(H), 2, 0xD8D0B0);
        }
    }
    if (!b.stations.empty()) {
        float u, v;
        nsConsoleMap::calcWorldPosToUV(c.stage, b.stations[0].x, b.stations[0].z, &u, &v);
        disc(u * float(W), v * float(H), 4, 0xF04030);
    }
    return px;
}

}  // namespace course
