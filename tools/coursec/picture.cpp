/*
 * Draws a top-down RGB picture of the stage at a fixed number of world units per pixel and writes
 * it as a PNG with libpng. The image spans the ground grid's area and starts with cell lines on a
 * dark background. Mesh triangles are then filled by ground kind, and wall edges, walls, camera
 * walls, mileage gates, route planes and points, gates, jump panels, grid places and the start are
 * drawn over them in that order, so each later layer paints over the earlier ones.
 */
#include <png.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "datawriter/course_routes.h"
#include "emit.h"

namespace {

// World units covered by one pixel; the image size and every X/Y conversion divide by it.
const float kUnitsPerPixel = 10.0f;

// A w by h RGB canvas, three bytes per pixel in row-major order, whose pixel (0,0) sits at world
// (left, top).
struct Image {
    int w, h;
    float left, top;
    std::vector<uint8_t> px;

    void put(int x, int y, uint32_t rgb)
    {
        // Off-image pixels are dropped here, so lines, dots and fills may run partly outside the
        // canvas.
        if (x < 0 || y < 0 || x >= w || y >= h) return;
        size_t i = (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 3;
        px[i] = static_cast<uint8_t>(rgb >> 16);
        px[i + 1] = static_cast<uint8_t>(rgb >> 8);
        px[i + 2] = static_cast<uint8_t>(rgb);
    }
    // World x/z to pixels, seen from above: x to the right, z down.
    float X(float x) const { return (x - left) / kUnitsPerPixel; }
    float Y(float z) const { return (z - top) / kUnitsPerPixel; }

    void line(float x0, float z0, float x1, float z1, uint32_t rgb)
    {
        float ax = X(x0), ay = Y(z0), bx = X(x1), by = Y(z1);
        // The step count is the longer pixel span rounded up, plus one, so neighbouring samples
        // never sit more than a pixel apart; a span of 3.2 by 1 pixels gives n = 5 and steps of t
        // = 0.2.
        int n = static_cast<int>(std::ceil(std::fmax(std::fabs(bx - ax), std::fabs(by - ay)))) + 1;
        for (int i = 0; i <= n; ++i) {
            float t = static_cast<float>(i) / static_cast<float>(n);
            put(static_cast<int>(std::lround(ax + (bx - ax) * t)), static_cast<int>(std::lround(ay + (by - ay) * t)),
                rgb);
        }
    }
    // A 3 by 3 square centred on the nearest pixel.
    void dot(float x, float z, uint32_t rgb)
    {
        int cx = static_cast<int>(std::lround(X(x))), cy = static_cast<int>(std::lround(Y(z)));
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) put(cx + dx, cy + dy, rgb);
    }
    void fill(const stVector3* v, uint32_t rgb)
    {
        float x[3], y[3];
        for (int i = 0; i < 3; ++i) {
            x[i] = X(v[i].x);
            y[i] = Y(v[i].z);
        }
        int x0 = static_cast<int>(std::floor(std::fmin(x[0], std::fmin(x[1], x[2]))));
        int x1 = static_cast<int>(std::ceil(std::fmax(x[0], std::fmax(x[1], x[2]))));
        int y0 = static_cast<int>(std::floor(std::fmin(y[0], std::fmin(y[1], y[2]))));
        int y1 = static_cast<int>(std::ceil(std::fmax(y[0], std::fmax(y[1], y[2]))));
        // Each pixel in the triangle's bounding box is tested against all three edges. It is drawn
        // unless the signs disagree, so either winding fills, and pixels lying exactly on an edge
        // are kept.
        for (int py = y0; py <= y1; ++py) {
            for (int pxl = x0; pxl <= x1; ++pxl) {
                float fx = static_cast<float>(pxl), fy = static_cast<float>(py);
                float d0 = (x[1] - x[0]) * (fy - y[0]) - (y[1] - y[0]) * (fx - x[0]);
                float d1 = (x[2] - x[1]) * (fy - y[1]) - (y[2] - y[1]) * (fx - x[1]);
                float d2 = (x[0] - x[2]) * (fy - y[2]) - (y[0] - y[2]) * (fx - x[2]);
                bool neg = d0 < 0 || d1 < 0 || d2 < 0, pos = d0 > 0 || d1 > 0 || d2 > 0;
                if (!(neg && pos)) put(pxl, py, rgb);
            }
        }
    }
};

// A colour per ground kind; ramps and slopes are shaded from their surface.
uint32_t kindColour(tdGroundAttribute a)
{
    // The table is searched in order and the first matching bit wins; a kind with no match stays
    // dark grey.
    static const struct {
        tdGroundAttribute bit;
        uint32_t rgb;
    } surface[] = {
        {DART1, 0xb08850}, {DART2, 0x967040}, {MUD1, 0x5a4028}, {WIRENETTING1, 0x909090}, {GRASS1, 0x50a040},
        {PUDDLE1, 0x6080a0}, {RIVER1, 0x3060c0}, {WOOD1, 0x805020}, {SNOW1, 0xf0f0f8}, {SNOWPOWDER1, 0xe0e8f8},
        {HEAVYSNOW1, 0xd0d8e8}, {ICE1, 0xa0d8f0}, {ICE2, 0x80c0e8}, {ASPHALT1, 0x505058}, {IRONPLATE1, 0x7880a0},
        {RUBBLE1, 0x807060}, {ROCK, 0x706860}, {STONE_FLOOR, 0xa09888}, {SOIL, 0x6a5030}, {OIL, 0x202020},
    };
    uint32_t rgb = 0x404040;
    for (const auto& s : surface) {
        if (a & s.bit) {
            rgb = s.rgb;
            break;
        }
    }
    // Jumps override the surface colour.
    if (a & (JUMP1 | JUMPBOARD)) rgb = 0xe08020;
    // The mask halves each channel without bits spilling into the next one, and then red is
    // raised. For example, 0xb08850 becomes 0x584428, and adding 0x400000 gives 0x984428.
    if (a & SLOPE) rgb = ((rgb >> 1) & 0x7f7f7f) + 0x400000;
    return rgb;
}

}  // namespace

bool writeCoursePicture(const course::Course& c, const course::Built& b, const coursegrid::GroundGrid& g,
                        const std::string& path, std::string* error)
{
    const stGroundCollHeader& hd = g.m_header;
    Image im;
    im.left = hd.left;
    im.top = hd.top;
    // The grid's world width in pixels, rounded up, plus one so the last cell line fits: 8 cells
    // of 100 units give 81 pixels.
    im.w = static_cast<int>(std::ceil(static_cast<float>(hd.split_x) * hd.split_sx / kUnitsPerPixel)) + 1;
    im.h = static_cast<int>(std::ceil(static_cast<float>(hd.split_z) * hd.split_sz / kUnitsPerPixel)) + 1;
    im.px.assign(static_cast<size_t>(im.w) * static_cast<size_t>(im.h) * 3, 0x18);
    // Cell lines are drawn first so the triangle fills below cover them inside the road.
    for (int x = 0; x <= hd.split_x; ++x) {
        float wx = hd.left + static_cast<float>(x) * hd.split_sx;
        im.line(wx, hd.top, wx, hd.top + static_cast<float>(hd.split_z) * hd.split_sz, 0x303030);
    }
    for (int z = 0; z <= hd.split_z; ++z) {
        float wz = hd.top + static_cast<float>(z) * hd.split_sz;
        im.line(hd.left, wz, hd.left + static_cast<float>(hd.split_x) * hd.split_sx, wz, 0x303030);
    }
    for (const coursegrid::Triangle& t : b.mesh) im.fill(t.v, kindColour(t.attr));
    for (const stGroundCollWallLine& w : g.m_lines) {
        im.line(w.line_point[0].x, w.line_point[0].z, w.line_point[1].x, w.line_point[1].z, 0x000000);
    }
    for (const stPlane& p : b.camwalls) im.line(p.m_p[0].x, p.m_p[0].z, p.m_p[1].x, p.m_p[1].z, 0x4060ff);
    for (const stPlane& p : b.walls) im.line(p.m_p[0].x, p.m_p[0].z, p.m_p[1].x, p.m_p[1].z, 0xff2020);
    for (const course::MileageGate& mg : course::mileageGates(c, b)) {
        im.line(mg.p[0].x, mg.p[0].z, mg.p[1].x, mg.p[1].z, 0x30c0c0);
    }
    // Route planes orange (side planes darker), pass points by route.
    course::RouteData routes = course::buildRoutes(c, b);
    for (const course::RoutePlane& p : routes.planes) {
        im.line(p.p[0].x, p.p[0].z, p.p[1].x, p.p[1].z, p.side ? 0x905000 : (p.branch ? 0xffc040 : 0xff9000));
    }
    // Route point colours repeat every three routes.
    static const unsigned kRouteColour[3] = {0xff0000, 0x00ff00, 0x4080ff};
    for (size_t r = 0; r < routes.points.size(); ++r) {
        for (const course::RoutePoint& pt : routes.points[r]) im.dot(pt.at.x, pt.at.z, kRouteColour[r % 3]);
    }
    for (const course::Gate& gt : c.gates) im.line(gt.x1, gt.z1, gt.x2, gt.z2, 0xffff00);
    for (const stJumpActionPlane& p : b.panels) im.line(p.m_p[0].x, p.m_p[0].z, p.m_p[1].x, p.m_p[1].z, 0xff40ff);
    for (const course::GridSetting& s : course::gridPlaces(c)) im.dot(s.x, s.z, 0xffffff);
    im.dot(c.start.x, c.start.z, 0x00ff00);

    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        *error = path + ": cannot write";
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng returns here through setjmp on any later encoding error, and the writer and file are
    // released on that path too.
    if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        *error = path + ": PNG encoding failed";
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(im.w), static_cast<png_uint_32>(im.h), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Rows go straight from the canvas because its stride of w * 3 bytes matches the 8-bit RGB
    // header.
    for (int y = 0; y < im.h; ++y) {
        png_write_row(png, &im.px[static_cast<size_t>(y) * static_cast<size_t>(im.w) * 3]);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // The close is checked because buffered bytes can still fail to reach the file.
    if (std::fclose(f) != 0) {
        *error = path + ": cannot write";
        return false;
    }
    return true;
}
