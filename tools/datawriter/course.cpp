/*
 * Reads a course from keyword lines into a Course, builds a closed road from it, and checks the
 * result, returning problems as text. parseCourse (or loadCourse from a file) fills a local Course
 * statement by statement and copies it out only when every line and the whole-course rules pass.
 * buildCourse sweeps a looped Catmull-Rom spline through the control points into stations, then
 * lays lane triangles with ground kinds, jump panels and wall quads over them. The remaining
 * functions read the Built stations as a loop, wrapping indices with % n and distances at length:
 * gate crossings, mileage gates, grid places, a simple driver, herd places and checkCourse.
 */
#include "datawriter/course.h"

#include "datawriter/course_areas.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace course {

namespace {

// Bank angles, grid headings and start headings are stored in degrees; this turns them into
// radians for tan, sin and cos.
const float kDegToRad = 0.017453292f;
// No part of a course lies further than this from the origin, up or across:
// the stage's ground and sky enclose this much.
const float kStageReach = 20000.0f;
// A jump panel reaches this far above and below the ramp's lip.
const float PANEL_ABOVE = 140.0f;
const float PANEL_BELOW = 40.0f;

// Succeeds only when strtof reads the whole word as a finite number in range; "1.5x", "inf" and an
// empty word fail, and *out is left as it was.
bool toFloat(const std::string& s, float* out)
{
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    float v = std::strtof(s.c_str(), &end);
    // An end pointer short of the terminator means trailing characters after the number.
    if (*end != '\0' || errno != 0 || !std::isfinite(v)) return false;
    *out = v;
    return true;
}

// strtoul with base 0 reads decimal, 0x hex or leading-0 octal. A leading minus is refused because
// strtoul would negate it into a huge unsigned value; values beyond 32 bits fail.
bool toAttr(const std::string& s, tdGroundAttribute* out)
{
    if (s.empty() || s[0] == '-') return false;
    char* end = nullptr;
    errno = 0;
    unsigned long v = std::strtoul(s.c_str(), &end, 0);
    if (*end != '\0' || errno != 0 || v > 0xffffffffUL) return false;
    *out = static_cast<tdGroundAttribute>(v);
    return true;
}

// Goes through toFloat, so "3", "3.0" and "3e0" all give 3 while "3.5" fails; lo and hi are
// inclusive.
bool toInt(const std::string& s, int lo, int hi, int* out)
{
    float f;
    if (!toFloat(s, &f) || f != std::floor(f) || f < static_cast<float>(lo) || f > static_cast<float>(hi)) {
        return false;
    }
    *out = static_cast<int>(f);
    return true;
}

// Any other word gives 0, which every caller treats as a bad side.
int sidesOf(const std::string& s)
{
    if (s == "left") return SIDE_LEFT;
    if (s == "right") return SIDE_RIGHT;
    if (s == "both") return SIDE_LEFT | SIDE_RIGHT;
    return 0;
}

// Splits a line into words; a double-quoted word may hold spaces.
bool words(const std::string& line, std::vector<std::string>* out)
{
    out->clear();
    size_t i = 0;
    while (i < line.size()) {
        char ch = line[i];
        // A # starts a comment even directly after a word, so "12#x" yields the word "12".
        if (ch == '#') break;
        if (ch == ' ' || ch == '\t' || ch == '\r') {
            ++i;
            continue;
        }
        std::string w;
        // A quoted word runs to the next quote and may hold spaces; a missing closing quote fails
        // the whole line.
        if (ch == '"') {
            size_t e = line.find('"', i + 1);
            if (e == std::string::npos) return false;
            w = line.substr(i + 1, e - i - 1);
            i = e + 1;
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '#') {
                w += line[i++];
            }
        }
        out->push_back(w);
    }
    return true;
}

// Maps one letter A..T to 0..19 and anything else to -1, which bounds a course at twenty routes.
int letterOf(const std::string& s)
{
    return s.size() == 1 && s[0] >= 'A' && s[0] <= 'T' ? s[0] - 'A' : -1;
}

// The route statements; empty when the line is sound, else what it should be.
std::string parseRouteStatement(const std::vector<std::string>& w, Course* c)
{
    const std::string& k = w[0];
    size_t n = w.size();
    // f holds each word's value, or 0 where it did not parse; num() says whether a word really
    // parsed, so a bad word is caught by num and never read as zero.
    std::vector<float> f(n, 0.0f);
    for (size_t i = 1; i < n; ++i) toFloat(w[i], &f[i]);
    auto num = [&](size_t i) { float v; return i < n && toFloat(w[i], &v); };
    if (k == "routes") {
        // The start plane must end in 0 or 1: 10 and 11 pass, 12 fails through 12 % 10 > 1.
        if (n != 3 || !num(1) || !(f[1] >= 50.0f) || !toInt(w[2], 1, 8999, &c->routeFirst) ||
            c->routeFirst % 10 > 1) {
            return "routes <spacing of 50 or more> <start plane number ending in 0 or 1>";
        }
        c->routeSpacing = f[1];
    } else if (k == "route") {
        int letter = n > 1 ? letterOf(w[1]) : -1;
        if (n < 3 || n > 4 || letter < 0 || !num(2) || (n == 4 && w[3] != "branch")) {
            return "route <letter A-T> <offset> [branch]";
        }
        // Letters must come A, B, C with no gap or repeat, so a route's letter always equals its
        // index in routes.
        if (letter != static_cast<int>(c->routes.size())) return "routes are given in letter order from A";
        c->routes.push_back({letter, f[2], n == 4});
    } else if (k == "fork") {
        if (n != 3 || !num(1) || !num(2)) return "fork <from> <to>";
        // A second fork line fails; haveFork stays set from the first.
        if (c->haveFork) return "one fork a course";
        c->haveFork = true;
        c->forkFrom = f[1];
        c->forkTo = f[2];
    } else if (k == "side") {
        int side = n > 3 ? sidesOf(w[3]) : 0;
        // Unlike walls, a side stretch takes exactly one side; "both" gives both bits and fails
        // here.
        if (n != 5 || !num(1) || !num(2) || (side != SIDE_LEFT && side != SIDE_RIGHT) || !num(4) || !(f[4] > 0.0f)) {
            return "side <from> <to> left|right <width>";
        }
        c->sides.push_back({f[1], f[2], side, f[4]});
    } else if (k == "speed") {
        int tables = 0;
        if (n > 1) {
            // Each word sets table bits: 1p is 1, 2p is 2, vs is 4, all is 7, which is all three.
            tables = w[1] == "1p" ? 1 : w[1] == "2p" ? 2 : w[1] == "vs" ? 4 : w[1] == "all" ? 7 : 0;
        }
        int letter = n > 2 ? letterOf(w[2]) : -1;
        int mode = -1;
        // The extra low speed is required for mode 2 and refused otherwise: (mode == 2) must equal
        // (n == 8).
        if (n < 7 || n > 8 || tables == 0 || letter < 0 || !num(3) || !num(4) || !toInt(w[5], 0, 2, &mode) ||
            !num(6) || (n == 8 && !num(7)) || (mode == 2) != (n == 8)) {
            return "speed 1p|2p|vs|all <letter> <from> <to> <mode 0-2> <km/h> [low km/h for mode 2]";
        }
        c->speeds.push_back({tables, letter, f[3], f[4], mode, f[6], n == 8 ? f[7] : 0.0f});
    }
    // An empty string means the line was accepted.
    return std::string();
}

// Uniform Catmull-Rom: t 0 gives p1, t 1 gives p2, and p0, p3 shape the tangents. With 0, 0, 10,
// 10 at t 0.5 the weights are 0.5625 and -0.0625 on the last two, giving 5.
float catmull(float p0, float p1, float p2, float p3, float t)
{
    float t2 = t * t;
    float t3 = t2 * t;
    return p0 * (-0.5f * t3 + t2 - 0.5f * t) + p1 * (1.5f * t3 - 2.5f * t2 + 1.0f) +
           p2 * (-1.5f * t3 + 2.0f * t2 + 0.5f * t) + p3 * (0.5f * t3 - 0.5f * t2);
}


// Intersects segment a-b with p-q in the x-z plane; t is the fraction along a-b. Nearly parallel
// pairs (|d| under 1e-6) report nothing, and both ends count, so a crossing exactly at a shared
// station is found in two neighbouring segments.
bool segCross(float ax, float az, float bx, float bz, float px, float pz, float qx, float qz, float* t)
{
    float d = (bx - ax) * (qz - pz) - (bz - az) * (qx - px);
    if (std::fabs(d) < 1e-6f) return false;
    float tt = ((px - ax) * (qz - pz) - (pz - az) * (qx - px)) / d;
    float uu = ((px - ax) * (bz - az) - (pz - az) * (bx - ax)) / d;
    if (tt < 0.0f || tt > 1.0f || uu < 0.0f || uu > 1.0f) return false;
    *t = tt;
    return true;
}

// Edge points of a station across the road, left to right.
stVector3 across(const Station& st, int k, int lanes, float lift)
{
    // k runs 0..lanes: k 0 is the edge at shift plus half the width, k lanes the edge at shift
    // minus it. Width 100, shift 0, four lanes, k 1 gives f 0.25 and off 25.
    float half = st.width * 0.5f;
    float f = static_cast<float>(k) / static_cast<float>(lanes);  // 0 left .. 1 right
    float off = st.shift + half - f * st.width;                    // + to the left
    // (tz, -tx) is the unit normal on the side the code calls left; the bank adds off * tan(bank),
    // raising that side and lowering the other.
    float lx = st.tz;
    float lz = -st.tx;
    float y = st.y + lift + off * std::tan(st.bank * kDegToRad);
    return {st.x + lx * off, y, st.z + lz * off};
}

// Wall quads along a stretch, fronts toward the road. `inset` moves a car
// wall onto the road so that a car it stops stays over ground.
void wallQuads(const Course& c, const Built& b, const std::vector<float>& lift, const WallRun& w, float inset,
               std::vector<stPlane>* out)
{
    // Stations are addressed modulo n, so a stretch whose from is above its to wraps past station
    // 0.
    size_t n = b.stations.size();
    auto in = [&](size_t j) { return inRun(b.stations[j % n].u, w.from, w.to); };
    // Start after a station outside the stretch so that no quad is split at
    // the wrap of the station list.
    size_t first = 0;
    while (first < n && in(first)) ++first;
    // Every station lies in the stretch: there is no outside station to start after, so start at
    // 0.
    if (first == n) first = 0;
    // Visits the side bits from SIDE_LEFT upward by doubling, skipping any side the run does not
    // name.
    for (int side = SIDE_LEFT; side <= SIDE_RIGHT; side <<= 1) {
        if ((w.sides & side) == 0) continue;
        // A left wall follows the k 0 edge, a right wall the k lanes edge.
        int k = side == SIDE_LEFT ? 0 : c.lanes;
        float sgn = side == SIDE_LEFT ? 1.0f : -1.0f;  // outward along the left normal
        auto edgeAt = [&](size_t j) {
            const Station& s = b.stations[j % n];
            stVector3 e = across(s, k, c.lanes, lift[j % n]);
            // Pushes the edge outward by offset minus inset: a car wall with offset 0 and inset 3
            // stands 3 units inside the road edge.
            e.x += sgn * s.tz * (w.offset - inset);
            e.z += sgn * -s.tx * (w.offset - inset);
            return e;
        };
        // t counts stations visited from first, so each station is considered at most once per
        // side.
        for (size_t t = 0; t < n;) {
            size_t j = first + t;
            if (!in(j)) {
                ++t;
                continue;
            }
            // One quad over up to six stations while the edge runs straight
            // and level: fewer polygons for the layer's linear scan.
            const Station& s0 = b.stations[j % n];
            stVector3 e0 = edgeAt(j);
            size_t e = j + 1;
            // Grows the quad while it covers fewer than six stations, stays within one lap of t,
            // and the next station is still in the stretch.
            while (e - j < 6 && t + (e - j) < n && in(e)) {
                const Station& se = b.stations[(e + 1) % n];
                // A direction change above about 2.6 degrees (dot product under 0.999) ends the
                // quad.
                if (s0.tx * se.tx + s0.tz * se.tz < 0.999f) break;
                stVector3 far = edgeAt(e + 1);
                bool level = true;
                // Each inner edge point must lie within 4 units of the straight line from e0 to
                // the far end, or the merged quad would float above or sink into the edge.
                for (size_t m = j + 1; m <= e; ++m) {
                    float f = static_cast<float>(m - j) / static_cast<float>(e + 1 - j);
                    level = level && std::fabs(edgeAt(m).y - (e0.y + (far.y - e0.y) * f)) < 4.0f;
                }
                if (!level) break;
                ++e;
            }
            stVector3 e1 = edgeAt(e);
            // Each wall reaches 20 below the edge and its height above it, so a small dip does not
            // open a gap under it.
            stVector3 b0 = {e0.x, e0.y - 20.0f, e0.z}, t0 = {e0.x, e0.y + w.height, e0.z};
            stVector3 b1 = {e1.x, e1.y - 20.0f, e1.z}, t1 = {e1.x, e1.y + w.height, e1.z};
            // (inx, inz) points from the wall toward the station centre, i.e. toward the road, and
            // decides the winding below.
            float inx = s0.x - e0.x;
            float inz = s0.z - e0.z;
            stVector3 tri[2][3] = {{b0, b1, t1}, {b0, t1, t0}};
            for (auto& q : tri) {
                float ax = q[1].x - q[0].x, ay = q[1].y - q[0].y, az = q[1].z - q[0].z;
                float bx = q[2].x - q[0].x, by = q[2].y - q[0].y, bz = q[2].z - q[0].z;
                float nx = ay * bz - az * by;
                float nz = ax * by - ay * bx;
                // (nx, nz) is the horizontal part of the triangle's normal; pointing away from the
                // road swaps two corners to reverse the winding.
                if (nx * inx + nz * inz < 0.0f) std::swap(q[1], q[2]);  // front toward the road
                stPlane p{};
                p.m_p[0] = q[0];
                p.m_p[1] = q[1];
                p.m_p[2] = q[2];
                p.m_v_member = 3;
                out->push_back(p);
            }
            // Skips past the stations this quad covered; a merged quad of three stations advances
            // t by three.
            t += e - j;
        }
    }
}

// An upright panel across the road at the station nearest to the panel's u.
// Corners: top left, top right, bottom right, bottom left, seen along the
// course; that order faces the panel so that driving along the course passes
// its edge test, and driving the other way is turned away by its side test.
stJumpActionPlane panelAt(const Built& b, const std::vector<float>& lift, const Panel& pn)
{
    // The last station at or before u: the lip's own height, not the drop.
    size_t best = 0;
    for (size_t j = 0; j < b.stations.size(); ++j) {
        float uj = b.stations[j].u;
        // Keeps the largest u not above pn.u, and also replaces best while best lies past u; if no
        // station has u at or below pn.u, station 0 is used.
        if (uj <= pn.u && (b.stations[best].u > pn.u || uj > b.stations[best].u)) best = j;
    }
    const Station& st = b.stations[best];
    // Half the panel's span across the road: reach of the station plus 10.
    float half = reach(st) + 10.0f;
    float y = st.y + lift[best];
    // (rx, rz) is the opposite of across()'s left normal, so m_p[0] and m_p[3] lie on the left
    // end.
    float rx = -st.tz, rz = st.tx;  // to the right of the travel direction
    // The panel stands from 40 below the lip to 140 above it.
    float top = y + PANEL_ABOVE, bottom = y - PANEL_BELOW;
    stJumpActionPlane p{};
    p.m_p[0] = {st.x - rx * half, top, st.z - rz * half};
    p.m_p[1] = {st.x + rx * half, top, st.z + rz * half};
    p.m_p[2] = {st.x + rx * half, bottom, st.z + rz * half};
    p.m_p[3] = {st.x - rx * half, bottom, st.z - rz * half};
    p.m_distance = pn.distance;
    return p;
}

}  // namespace

bool inRun(float u, float from, float to)
{
    // Half-open run [from, to). When from exceeds to it wraps past the lap start: from 9, to 1
    // covers u 9.5 and 0.5 but not 5. Equal ends cover nothing.
    return from <= to ? (u >= from && u < to) : (u >= from || u < to);
}

int panelCount(int hstage)
{
    // Panels each stage must carry, by stage 0..3; any other stage expects none, and checkCourse
    // compares the course against this.
    static const int counts[4] = {3, 5, 4, 7};
    return hstage >= 0 && hstage < 4 ? counts[hstage] : 0;
}

bool parseCourse(const std::string& text, const std::string& source, Course* out, std::string* error)
{
    // Everything parses into this local, and *out is written only at the end, so a failing file
    // leaves the caller's Course untouched.
    Course c;
    c.source = source;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    bool haveStart = false, haveGrid = false, haveCol = false, haveRow = false;
    // Builds "source:line: message" from lineNo as it is at the call; after the loop lineNo is 0,
    // so whole-course errors read "source:0:".
    auto fail = [&](const std::string& msg) {
        *error = source + ":" + std::to_string(lineNo) + ": " + msg;
        return false;
    };
    std::vector<std::string> w;
    while (std::getline(in, line)) {
        ++lineNo;
        if (!words(line, &w)) return fail("unterminated quote");
        if (w.empty()) continue;
        const std::string& k = w[0];
        size_t n = w.size();
        // Filled per line by nums(); words nums() does not reach stay 0.
        std::vector<float> f(n, 0.0f);
        auto nums = [&](size_t first, size_t last) {
            for (size_t i = first; i <= last && i < n; ++i) {
                if (!toFloat(w[i], &f[i])) return false;
            }
            return true;
        };
        // Places, sizes and heights stay within the stage.
        auto within = [&](size_t first, size_t last) {
            for (size_t i = first; i <= last && i < n; ++i) {
                // Written as !(<=) so the check is on the magnitude: -25000 fails just as 25000
                // does.
                if (!(std::fabs(f[i]) <= kStageReach)) return false;
            }
            return true;
        };
        const std::string beyond = " beyond the stage (" + std::to_string(int(kStageReach)) + ")";
        if (k == "stage") {
            // The st word must be exactly three characters; the name is the fourth word, quoted
            // when it holds spaces.
            if (n != 4 || !toInt(w[1], 0, 3, &c.stage) || w[2].size() != 3) return fail("stage <0-3> <st> \"<name>\"");
            c.st = w[2];
            c.name = w[3];
        } else if (k == "width" || k == "step") {
            if (n != 2 || !nums(1, 1) || !(f[1] > 0.0f)) return fail(k + " wants one positive number");
            if (!within(1, 1)) return fail(k + beyond);
            (k == "width" ? c.width : c.step) = f[1];
        } else if (k == "lanes") {
            if (n != 2 || !toInt(w[1], 1, 16, &c.lanes)) return fail("lanes wants 1 to 16");
        } else if (k == "ground") {
            if (n != 2 || !toAttr(w[1], &c.ground)) return fail("ground wants a kind");
        } else if (k == "point") {
            // Width and bank are optional; a width of 0 means not given and is replaced by the
            // course width after parsing.
            if (n < 4 || n > 6 || !nums(1, n - 1)) return fail("point <x> <z> <y> [width] [bank]");
            c.points.push_back({f[1], f[2], f[3], n > 4 ? f[4] : 0.0f, n > 5 ? f[5] : 0.0f});
            // Checked after the push, but a failure discards c, so the bad point never reaches the
            // caller.
            if (n > 4 && !(f[4] > 0.0f)) return fail("point width must be positive");
            if (!within(1, n - 1)) return fail("point" + beyond);
        } else if (k == "kind" || k == "slope") {
            tdGroundAttribute a;
            if (n != 4 || !nums(1, 2) || !toAttr(w[3], &a)) return fail(k + " <from> <to> <kind>");
            // Lane range 0 to 1 << 30 covers every lane; kind and slope lines are stored the same
            // way.
            c.kinds.push_back({f[1], f[2], a, 0, 1 << 30});
        } else if (k == "shoulder") {
            tdGroundAttribute a;
            if (n != 4 || !nums(1, 2) || !toAttr(w[3], &a)) return fail("shoulder <from> <to> <kind>");
            // Lane -1 marks a shoulder: buildCourse applies it only to the first and last lane.
            c.kinds.push_back({f[1], f[2], a, -1, -1});
        } else if (k == "patch") {
            tdGroundAttribute a;
            int l0, l1;
            // The last lane may not be below the first, and both lie in 0..15.
            if (n != 6 || !nums(1, 2) || !toAttr(w[3], &a) || !toInt(w[4], 0, 15, &l0) || !toInt(w[5], l0, 15, &l1)) {
                return fail("patch <from> <to> <kind> <first lane> <last lane>");
            }
            c.kinds.push_back({f[1], f[2], a, l0, l1});
        } else if (k == "river") {
            if (n != 4 || !nums(1, 3)) return fail("river <from> <to> <depth>");
            // A river spans all lanes; its depth is later passed to across() as the lift of the
            // water surface.
            c.waters.push_back({WATER_RIVER, f[1], f[2], f[3], 0, 1 << 30});
        } else if (k == "shallow" || k == "pond") {
            int l0, l1;
            if (n != 5 || !nums(1, 2) || !toInt(w[3], 0, 15, &l0) || !toInt(w[4], l0, 15, &l1)) {
                return fail(k + " <from> <to> <first lane> <last lane>");
            }
            // Shallows and ponds use depth 0 and a lane range that waterQuads clamps to the
            // course's lanes.
            c.waters.push_back({k == "shallow" ? WATER_SHALLOW : WATER_TRIANGLES, f[1], f[2], 0.0f, l0, l1});
        } else if (k == "jump") {
            tdGroundAttribute a;
            if (n != 5 || !nums(1, 3) || !toAttr(w[4], &a)) return fail("jump <from> <to> <rise> <kind>");
            if (!within(3, 3)) return fail("jump rise" + beyond);
            c.jumps.push_back({f[1], f[2], f[3], a});
        } else if (k == "widen") {
            // Five words mean both sides; a sixth word must name left, right or both, or sides is
            // 0 and the line fails.
            const int sides = n == 6 ? sidesOf(w[5]) : SIDE_LEFT | SIDE_RIGHT;
            // from < peak < to strictly, so both ramps in buildCourse divide by a positive length.
            if (n < 5 || n > 6 || sides == 0 || !nums(1, 4) || !(f[1] < f[2] && f[2] < f[3]) || !(f[4] > 0.0f)) {
                return fail("widen <from> <peak> <to> <width> [left|right|both], from below peak below to");
            }
            if (!within(4, 4)) return fail("widen width" + beyond);
            c.widens.push_back({f[1], f[2], f[3], f[4], sides});
        } else if (k == "panel") {
            if (n != 3 || !nums(1, 2)) return fail("panel <u> <distance>");
            c.panels.push_back({f[1], f[2]});
        } else if (k == "wall" || k == "camwall") {
            // A camwall carries one more word than a wall, its outward offset.
            size_t want = k == "wall" ? 5 : 6;
            int sides = n > 3 ? sidesOf(w[3]) : 0;
            if (n != want || sides == 0 || !nums(1, 2) || !nums(4, n - 1)) {
                return fail(k + " <from> <to> left|right|both <height>" + (k == "wall" ? "" : " <offset>"));
            }
            if (!within(4, n - 1)) return fail(k + beyond);
            WallRun r = {f[1], f[2], sides, f[4], k == "wall" ? 0.0f : f[5]};
            (k == "wall" ? c.walls : c.camwalls).push_back(r);
        } else if (k == "gate") {
            if (n != 5 || !nums(1, 4)) return fail("gate <x1> <z1> <x2> <z2>");
            // A fifth gate line fails; the gate list never holds more than four.
            if (c.gates.size() >= 4) return fail("at most four gates");
            c.gates.push_back({f[1], f[2], f[3], f[4]});
        } else if (k == "mileage") {
            // One to four lengths; a later mileage line replaces an earlier one entirely.
            if (n < 2 || n > 5 || !nums(1, n - 1)) return fail("mileage <length>...");
            c.mileage.assign(f.begin() + 1, f.end());
        } else if (k == "start" || k == "grid") {
            if (n != 5 || !nums(1, 4)) return fail(k + " <x> <y> <z> <heading>");
            (k == "start" ? c.start : c.grid) = {f[1], f[2], f[3], f[4]};
            (k == "start" ? haveStart : haveGrid) = true;
        } else if (k == "gridcol" || k == "gridrow") {
            if (n != 4 || !nums(1, 3)) return fail(k + " <x> <y> <z>");
            (k == "gridcol" ? c.gridcol : c.gridrow) = {f[1], f[2], f[3], 0.0f};
            (k == "gridcol" ? haveCol : haveRow) = true;
        } else if (k == "milegates") {
            // Spacing under 20 fails; with no milegates line the spacing keeps the Course's own
            // default.
            if (n != 2 || !nums(1, 1) || !(f[1] >= 20.0f)) return fail("milegates <spacing of 20 or more>");
            c.milegateSpacing = f[1];
        } else if (k == "road") {
            if (n != 4 || !nums(1, 2) || w[3].empty()) return fail("road <from> <to> <road part>");
            c.roadparts.push_back({f[1], f[2], w[3]});
        } else if (k == "routes" || k == "route" || k == "fork" || k == "side" || k == "speed") {
            std::string why = parseRouteStatement(w, &c);
            if (!why.empty()) return fail(why);
        } else if (k == "fragile") {
            // scale defaults to 1 so a line without one keeps full size.
            FragilePlace fp{};
            fp.scale = 1.0f;
            // Trailing icon and shadow flags are stripped only while more than six words remain,
            // so they can never take the place of a required word.
            while (n > 6 && (w[n - 1] == "icon" || w[n - 1] == "shadow")) {
                (w[n - 1] == "icon" ? fp.icon : fp.shadow) = true;
                --n;
            }
            // With too few words there is no kind word; w[0] is "fragile", which fails kind_ok
            // below.
            const std::string& kd = n > 3 ? w[3] : w[0];
            int number = 0;
            // The kind is one of g, c, j, s, f, then an underscore, then a number 1..80: "c_03"
            // gives 3, "c_00" fails.
            const bool kind_ok = kd.size() == 4 && std::string("gcjsf").find(kd[0]) != std::string::npos &&
                                 kd[1] == '_' && toInt(kd.substr(2), 1, 80, &number);
            // Turn, scale and lift are optional after the offset; a scale, when given, must be
            // positive.
            if (n < 6 || n > 9 || !kind_ok || !toInt(w[1], 0, 2, &fp.group) || !toInt(w[2], 0, 7, &fp.file) ||
                !nums(4, n - 1) || (n > 7 && !(f[7] > 0.0f))) {
                return fail("fragile <group 0-2> <file 0-7> <kind like c_03> <u> <offset> [turn [scale [lift]]] [icon] "
                            "[shadow]");
            }
            fp.kind = kd;
            fp.u = f[4];
            fp.offset = f[5];
            fp.turn = n > 6 ? f[6] : 0.0f;
            fp.scale = n > 7 ? f[7] : 1.0f;
            fp.lift = n > 8 ? f[8] : 0.0f;
            c.fragiles.push_back(fp);
        } else if (k == "kinds") {
            // Allowed kinds accumulate over every kinds line; each word must be a valid attribute.
            for (size_t i = 1; i < n; ++i) {
                tdGroundAttribute a;
                if (!toAttr(w[i], &a)) return fail("kinds: bad kind " + w[i]);
                c.allowed.push_back(a);
            }
        } else {
            return fail("unknown keyword " + k);
        }
    }
    // Whole-course errors refer to no line.
    lineNo = 0;
    // stage stays below 0 only when no stage line was read.
    if (c.stage < 0) return fail("no stage line");
    if (c.points.size() < 4) return fail("a course needs at least four points");
    // There must be at least one gate and exactly one mileage length per gate.
    if (c.gates.empty() || c.gates.size() != c.mileage.size()) return fail("one mileage entry per gate");
    if (!haveStart || !haveGrid || !haveCol || !haveRow) return fail("start, grid, gridcol and gridrow are needed");
    if (c.allowed.empty()) return fail("no kinds line");
    // Points without a width take the course width, which may itself come from a width line
    // anywhere in the file.
    for (ControlPoint& p : c.points) {
        if (p.width == 0.0f) p.width = c.width;
    }
    // Stretches run along the centre line's points, 0 up to their count.
    const float last = static_cast<float>(c.points.size());
    auto onCourse = [&](const char* what, float from, float to) {
        // Both ends must lie in [0, count]; from above to is allowed, as inRun reads that as a
        // wrap.
        if (from >= 0.0f && from <= last && to >= 0.0f && to <= last) return true;
        std::ostringstream m;
        m << what << " " << from << " to " << to << " is off the course (u 0 to " << last << ")";
        // fail() writes *error; its false return is dropped here and this lambda returns false
        // itself.
        fail(m.str());
        return false;
    };
    for (const KindRun& r : c.kinds) {
        if (!onCourse("kind, slope, shoulder or patch", r.from, r.to)) return false;
    }
    for (const JumpRun& r : c.jumps) {
        if (!onCourse("jump", r.from, r.to)) return false;
    }
    for (const WidenRun& r : c.widens) {
        if (!onCourse("widen", r.from, r.to)) return false;
    }
    for (const WallRun& r : c.walls) {
        if (!onCourse("wall", r.from, r.to)) return false;
    }
    for (const WallRun& r : c.camwalls) {
        if (!onCourse("camwall", r.from, r.to)) return false;
    }
    for (const RoadPart& r : c.roadparts) {
        if (!onCourse("road", r.from, r.to)) return false;
    }
    *out = c;
    return true;
}

bool loadCourse(const std::string& path, Course* out, std::string* error)
{
    // Read in binary so nothing is translated; a trailing \r on each line is skipped by words().
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = path + ": cannot open";
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    return parseCourse(ss.str(), path, out, error);
}

Built buildCourse(const Course& c)
{
    Built b;
    const std::vector<ControlPoint>& P = c.points;
    int np = static_cast<int>(P.size());
    // Segment i runs from point i to point i + 1, and the last wraps back to point 0, so the
    // course is a closed loop.
    for (int i = 0; i < np; ++i) {
        const ControlPoint& p0 = P[static_cast<size_t>((i + np - 1) % np)];
        const ControlPoint& p1 = P[static_cast<size_t>(i)];
        const ControlPoint& p2 = P[static_cast<size_t>((i + 1) % np)];
        const ControlPoint& p3 = P[static_cast<size_t>((i + 2) % np)];
        float chord = std::hypot(p2.x - p1.x, p2.z - p1.z);
        // Stations per segment: chord over step rounded up, at least one. A chord of 250 with step
        // 100 gives three stations at t 0, 1/3 and 2/3; t 1 is the next segment's first.
        int m = std::max(1, static_cast<int>(std::ceil(chord / c.step)));
        for (int k = 0; k < m; ++k) {
            float t = static_cast<float>(k) / static_cast<float>(m);
            Station s{};
            s.x = catmull(p0.x, p1.x, p2.x, p3.x, t);
            s.z = catmull(p0.z, p1.z, p2.z, p3.z, t);
            s.y = catmull(p0.y, p1.y, p2.y, p3.y, t);
            // u is the point index plus t, so u runs over [0, point count).
            s.u = static_cast<float>(i) + t;
            // Width and bank change linearly between points, not along the spline.
            s.width = p1.width + (p2.width - p1.width) * t;
            s.bank = p1.bank + (p2.bank - p1.bank) * t;
            // What each side gains: half the widening, or all of it on a side
            // widened alone.
            float left = 0.0f, right = 0.0f;
            for (const WidenRun& r : c.widens) {
                // Only stations strictly inside the widening are touched.
                if (s.u <= r.from || s.u >= r.to) continue;
                // f climbs from 0 at from to 1 at peak and falls back to 0 at to.
                const float f = s.u < r.peak ? (s.u - r.from) / (r.peak - r.from) : (r.to - s.u) / (r.to - r.peak);
                // A widen only ever adds: target 120 over a road of 80 at f 0.5 gains 20; a target
                // narrower than the road gains nothing.
                const float gain = std::max(0.0f, (r.width - s.width) * f);
                const float share = r.sides == (SIDE_LEFT | SIDE_RIGHT) ? 0.5f : 1.0f;
                // Overlapping widens on one side take the larger gain, not the sum.
                if (r.sides & SIDE_LEFT) left = std::max(left, gain * share);
                if (r.sides & SIDE_RIGHT) right = std::max(right, gain * share);
            }
            s.width += left + right;
            // The centre moves toward the side that gained more: left 20, right 0 gives width plus
            // 20 and shift 10.
            s.shift = (left - right) * 0.5f;
            b.stations.push_back(s);
        }
    }
    size_t n = b.stations.size();
    float s = 0.0f;
    // s is the horizontal distance from station 0; the last step adds the closing segment back to
    // station 0, so length is the full lap.
    for (size_t j = 0; j < n; ++j) {
        Station& st = b.stations[j];
        const Station& prev = b.stations[(j + n - 1) % n];
        const Station& next = b.stations[(j + 1) % n];
        st.s = s;
        s += std::hypot(next.x - st.x, next.z - st.z);
        // The tangent is the central difference from the previous to the next station, wrapped at
        // both ends.
        float tx = next.x - prev.x;
        float tz = next.z - prev.z;
        float len = std::hypot(tx, tz);
        // When prev and next coincide the direction falls back to (1, 0).
        st.tx = len > 0.0f ? tx / len : 1.0f;
        st.tz = len > 0.0f ? tz / len : 0.0f;
    }
    b.length = s;

    std::vector<float> lift(n, 0.0f);
    for (size_t j = 0; j < n; ++j) {
        for (const JumpRun& r : c.jumps) {
            float u = b.stations[j].u;
            // Ramps rise linearly from 0 at from to rise at to, inclusive here and without wrap; a
            // later jump covering the same station overwrites the lift.
            if (u >= r.from && u <= r.to && r.to > r.from) {
                lift[j] = r.rise * (u - r.from) / (r.to - r.from);
            }
        }
    }

    // Quads from station j to j + 1, lane by lane, two triangles each.
    for (size_t j = 0; j < n; ++j) {
        const Station& a = b.stations[j];
        const Station& z = b.stations[(j + 1) % n];
        for (int lane = 0; lane < c.lanes; ++lane) {
            // The course's ground kind is the default; later kind lines override earlier ones and
            // jumps override every kind.
            tdGroundAttribute attr = c.ground;
            for (const KindRun& r : c.kinds) {
                // Shoulder entries (lane -1) mark the outermost lanes, and with one lane both
                // refer to lane 0.
                bool laneIn = r.laneFrom < 0 ? (lane == 0 || lane == c.lanes - 1)
                                             : (lane >= r.laneFrom && lane <= r.laneTo);
                // The stretch test uses the station at the quad's start, so a quad takes the kind
                // of where it begins.
                if (laneIn && inRun(a.u, r.from, r.to)) attr = r.attr;
            }
            for (const JumpRun& r : c.jumps) {
                if (inRun(a.u, r.from, r.to)) attr = r.attr;
            }
            stVector3 a0 = across(a, lane, c.lanes, lift[j]);
            stVector3 a1 = across(a, lane + 1, c.lanes, lift[j]);
            stVector3 z0 = across(z, lane, c.lanes, lift[(j + 1) % n]);
            stVector3 z1 = across(z, lane + 1, c.lanes, lift[(j + 1) % n]);
            // Each lane quad is two triangles sharing the a0-z1 diagonal, with the same kind.
            b.mesh.push_back({{a0, z0, z1}, attr});
            b.mesh.push_back({{a0, z1, a1}, attr});
        }
    }
    for (const Panel& pn : c.panels) b.panels.push_back(panelAt(b, lift, pn));
    // Car walls are moved 3 units onto the road; camera walls stand on the edge itself.
    for (const WallRun& w : c.walls) wallQuads(c, b, lift, w, 3.0f, &b.walls);
    for (const WallRun& w : c.camwalls) wallQuads(c, b, lift, w, 0.0f, &b.camwalls);
    return b;
}

std::vector<WaterQuad> waterQuads(const Course& c, const Built& b, int htype)
{
    std::vector<WaterQuad> out;
    const size_t n = b.stations.size();
    for (const WaterRun& r : c.waters) {
        if (r.type != htype) continue;
        // Lane bounds above the course's last lane are clamped to it, so "0 15" on a four-lane
        // road covers lanes 0..3.
        const int l0 = r.laneFrom < c.lanes ? r.laneFrom : c.lanes - 1;
        const int l1 = r.laneTo < c.lanes ? r.laneTo : c.lanes - 1;
        for (size_t j = 0; j < n; ++j) {
            const Station& a = b.stations[j];
            const Station& z = b.stations[(j + 1) % n];
            // The quad is kept when its starting station lies in the water run.
            if (!inRun(a.u, r.from, r.to)) continue;
            WaterQuad q;
            // Corners go lane l0 edge, lane l1 far edge, then the same at the next station; depth
            // rides as across()'s lift.
            q.p[0] = across(a, l0, c.lanes, r.depth);
            q.p[1] = across(a, l1 + 1, c.lanes, r.depth);
            q.p[2] = across(z, l1 + 1, c.lanes, r.depth);
            q.p[3] = across(z, l0, c.lanes, r.depth);
            out.push_back(q);
        }
    }
    return out;
}

// Returns the s of the single distinct place where the centre line crosses the gate, or -1 when it
// crosses none or more than once.
float gateCrossing(const Built& b, const Gate& g)
{
    size_t n = b.stations.size();
    std::vector<float> hits;
    for (size_t j = 0; j < n; ++j) {
        const Station& a = b.stations[j];
        const Station& z = b.stations[(j + 1) % n];
        float t;
        if (segCross(a.x, a.z, z.x, z.z, g.x1, g.z1, g.x2, g.z2, &t)) {
            float seg = std::hypot(z.x - a.x, z.z - a.z);
            float sAt = a.s + t * seg;
            bool same = false;
            for (float h : hits) {
                // Crossings within 1 unit count as one, also across the lap join (near 0 and near
                // length), since segCross finds a crossing at a station in both neighbouring
                // segments.
                same = same || std::fabs(h - sAt) < 1.0f || std::fabs(std::fabs(h - sAt) - b.length) < 1.0f;
            }
            if (!same) hits.push_back(sAt);
        }
    }
    return hits.size() == 1 ? hits[0] : -1.0f;
}

std::vector<float> sectionLengths(const Course& c, const Built& b)
{
    std::vector<float> at;
    for (const Gate& g : c.gates) at.push_back(gateCrossing(b, g));
    std::vector<float> len;
    size_t k = at.size();
    for (size_t i = 0; i < k; ++i) {
        // A section with an unusable gate at either end gets -1.
        if (at[i] < 0.0f || at[(i + 1) % k] < 0.0f) {
            len.push_back(-1.0f);
            continue;
        }
        float d = at[(i + 1) % k] - at[i];
        // Section i runs from gate i to gate i + 1 and the last wraps to gate 0: gates at 900 and
        // 100 on a 1000 lap give 200.
        if (d <= 0.0f) d += b.length;
        len.push_back(d);
    }
    return len;
}

FragilePosition fragilePosition(const Built& b, const FragilePlace& hplace)
{
    // The station nearest u, around the lap.
    size_t best = 0;
    float bestd = 1e30f;
    // floor of the last station's u plus 1 is the point count, the span of u around the lap.
    const float lap = b.stations.empty() ? 0.0f : std::floor(b.stations.back().u) + 1.0f;
    for (size_t j = 0; j < b.stations.size(); ++j) {
        float d = std::fabs(b.stations[j].u - hplace.u);
        // Distance around the lap: u 9.9 and 0.2 with lap 10 are 0.3 apart, not 9.7.
        d = std::min(d, lap - d);
        if (d < bestd) {
            bestd = d;
            best = j;
        }
    }
    const Station& st = b.stations[best];
    // Left of the travel direction, on the banked road, as across() lays it.
    const float off = hplace.offset;
    FragilePosition out;
    // Offset follows across()'s left normal and bank, so a positive offset sits left and rises on
    // a banked road.
    out.x = st.x + st.tz * off;
    out.z = st.z - st.tx * off;
    out.y = st.y + hplace.lift + off * std::tan(st.bank * kDegToRad);
    // rot_y is the travel heading in degrees, measured as atan2(tx, tz), plus the place's own
    // turn.
    out.rot_y = std::atan2(st.tx, st.tz) / kDegToRad + hplace.turn;
    return out;
}

std::vector<GridSetting> gridPlaces(const Course& c)
{
    std::vector<GridSetting> out;
    // Twenty-four places, two per row: place 5 is column 1 of row 2.
    for (int nplace = 0; nplace < 24; ++nplace) {
        float col = static_cast<float>(nplace % 2);
        float row = static_cast<float>(nplace / 2);
        GridSetting g = {c.grid.x + col * c.gridcol.x + row * c.gridrow.x,
                         c.grid.y + col * c.gridcol.y + row * c.gridrow.y,
                         c.grid.z + col * c.gridcol.z + row * c.gridrow.z, c.grid.dir};
        // Every other row (rows 1, 3, 5 and so on) moves a hundredth of a column step further
        // along the column.
        if ((nplace / 2) % 2 == 1) {
            g.x += 0.01f * c.gridcol.x;
            g.y += 0.01f * c.gridcol.y;
            g.z += 0.01f * c.gridcol.z;
        }
        out.push_back(g);
    }
    return out;
}

int nearestStation(const Built& b, float x, float z, int hfrom)
{
    int n = static_cast<int>(b.stations.size());
    int best = 0;
    float best_d = 1e30f;
    // A car only moves forward a few stations a step: search near the last one.
    int first = hfrom < 0 ? 0 : hfrom - 3;
    // A negative hfrom means no station is known yet and the whole list is searched.
    int count = hfrom < 0 ? n : 24;
    for (int k = 0; k < count; ++k) {
        int i = ((first + k) % n + n) % n;
        const Station& s = b.stations[i];
        float d = std::hypot(s.x - x, s.z - z);
        if (d < best_d) {
            best_d = d;
            best = i;
        }
    }
    return best;
}

DriverInputs centreLineDriver(const Built& b, float x, float z, float dir, float speed_kmh, int* hstation,
                              float hoffset)
{
    const float look_ahead = 220.0f;
    int n = static_cast<int>(b.stations.size());
    *hstation = nearestStation(b, x, z, *hstation);
    // Aim at the centre line a little way ahead.
    int k = *hstation;
    float s0 = b.stations[k].s;
    // Steps forward until the next station is at least 220 ahead in s, wrapping at the lap; the
    // guard caps the walk at one lap.
    for (int guard = 0; guard < n; ++guard) {
        int next = (k + 1) % n;
        float ds = b.stations[next].s - s0;
        if (ds < 0.0f) ds += b.length;
        k = next;
        if (ds >= look_ahead) break;
    }
    const Station& aim = b.stations[k];
    // hoffset shifts the aim point along across()'s left normal, letting a car follow a line
    // beside the centre.
    const float ax = aim.x + aim.tz * hoffset, az = aim.z - aim.tx * hoffset;
    // The wanted heading uses the same atan2(dx, dz) degree convention as rot_y.
    float want = static_cast<float>(std::atan2(ax - x, az - z) * 57.29577951308232);
    float err = want - dir;
    while (err > 180.0f) err -= 360.0f;
    while (err < -180.0f) err += 360.0f;
    DriverInputs in;
    // A heading to the left (larger) needs the wheel turned left (negative).
    in.steer = std::max(-1.0f, std::min(1.0f, -err / 12.0f));
    // Throttle drops to 0.3 above 35 degrees of error at over 60 km/h; the brake comes on above 60
    // degrees at over 40 km/h.
    in.accel = std::fabs(err) > 35.0f && speed_kmh > 60.0f ? 0.3f : 1.0f;
    in.brake = std::fabs(err) > 60.0f && speed_kmh > 40.0f ? 0.3f : 0.0f;
    return in;
}

Station stationAt(const Built& b, float s)
{
    size_t n = b.stations.size();
    // fmod keeps the sign of s, hence the correction for negative input: -100 on a 1000 lap
    // becomes 900.
    s = std::fmod(s, b.length);
    if (s < 0.0f) s += b.length;
    size_t j = 0;
    while (j + 1 < n && b.stations[j + 1].s <= s) ++j;
    const Station& a = b.stations[j];
    const Station& z = b.stations[(j + 1) % n];
    // The last station interpolates toward station 0 over the rest of the lap, length minus its s.
    float seg = (j + 1 < n ? z.s : b.length) - a.s;
    float t = seg > 0.0f ? (s - a.s) / seg : 0.0f;
    // Fields not set below, such as tx, tz, u and bank, come from the station before, not
    // interpolated.
    Station out = a;
    out.x = a.x + (z.x - a.x) * t;
    out.y = a.y + (z.y - a.y) * t;
    out.z = a.z + (z.z - a.z) * t;
    out.s = s;
    out.width = a.width + (z.width - a.width) * t;
    out.shift = a.shift + (z.shift - a.shift) * t;
    return out;
}

HerdPlace herdPlace(const Built& b, int harea, int hframe)
{
    // The place circles the lap every 600 frames; each area starts 0.012 of a lap further on.
    float u = static_cast<float>(hframe % 600) / 600.0f + 0.012f * static_cast<float>(harea);
    u -= std::floor(u);
    const Station st = stationAt(b, u * b.length);
    // Outside the road's reach by 150, plus 30 more per area modulo 4, on across()'s left side.
    const float off = reach(st) + 150.0f + 30.0f * static_cast<float>(harea % 4);
    HerdPlace p;
    p.x = st.x + st.tz * off;
    p.y = st.y;
    p.z = st.z - st.tx * off;
    p.rot_y = std::atan2(st.tx, st.tz) * 57.29578f;
    return p;
}

std::vector<MileageGate> mileageGates(const Course& c, const Built& b)
{
    std::vector<MileageGate> out;
    float s0 = c.gates.empty() ? -1.0f : gateCrossing(b, c.gates[0]);
    // Without a spacing or a usable first gate there are no mileage gates.
    if (c.milegateSpacing <= 0.0f || s0 < 0.0f) return out;
    const float half = c.milegateSpacing * 0.5f;
    // Course distance from the first gate's crossing, in [0, length); adding two laps keeps fmod's
    // argument positive.
    auto rel = [&](float s) { return std::fmod(s - s0 + 2.0f * b.length, b.length); };

    // The race takes the gate with the nearest centre: where the course
    // crosses itself, each road gets a gate half a spacing either side of
    // the crossing, so a point on one road is nearer a gate of its own.
    std::vector<float> anchors = {0.0f, b.length};
    size_t n = b.stations.size();
    for (size_t j = 0; j < n; ++j) {
        const Station& a = b.stations[j];
        const Station& z = b.stations[(j + 1) % n];
        // Segments whose ends could touch j's across the wrap are skipped, as are k within two of
        // j, since neighbours share stations.
        for (size_t k = j + 3; k < n; ++k) {
            if ((k + 2) % n == j || (k + 1) % n == j) continue;
            const Station& p = b.stations[k];
            const Station& q = b.stations[(k + 1) % n];
            float t = 0.0f, u = 0.0f;
            if (!segCross(a.x, a.z, z.x, z.z, p.x, p.z, q.x, q.z, &t)) continue;
            // Same pair reversed to get the fraction along p-q for the second pass's s.
            segCross(p.x, p.z, q.x, q.z, a.x, a.z, z.x, z.z, &u);
            // Both passes through the crossing get anchors half a spacing before and after.
            for (float sc : {a.s + t * std::hypot(z.x - a.x, z.z - a.z), p.s + u * std::hypot(q.x - p.x, q.z - p.z)}) {
                for (float d : {-half, half}) anchors.push_back(rel(sc + d));
            }
        }
    }
    std::sort(anchors.begin(), anchors.end());
    std::vector<float> at;
    for (size_t i = 0; i + 1 < anchors.size(); ++i) {
        float gap = anchors[i + 1] - anchors[i];
        // Anchors less than 1 apart are treated as one, so no gate doubles another.
        if (gap < 1.0f) continue;
        // Each gap is split into about equal parts near the spacing: a gap of 450 at spacing 200
        // rounds 2.25 to 2, giving gates at its start and 225 in.
        int parts = std::max(1, static_cast<int>(std::lround(gap / c.milegateSpacing)));
        for (int k = 0; k < parts; ++k) at.push_back(anchors[i] + gap * static_cast<float>(k) / static_cast<float>(parts));
    }
    for (float r : at) {
        float s = s0 + r;
        Station st = stationAt(b, s);
        // A little wider than the road, so a car on the verge still lies between two gates.
        const float w = st.width * 0.5f + 60.0f;
        const float lx = st.tz, lz = -st.tx;
        // ro and lo are the offsets of the right and left ends, measured along across()'s left
        // normal from the centre.
        const float ro = st.shift - w, lo = st.shift + w;
        stVector3 right = {st.x + lx * ro, st.y - 50.0f, st.z + lz * ro};
        stVector3 left = {st.x + lx * lo, st.y - 50.0f, st.z + lz * lo};
        MileageGate g;
        // Corners go right bottom, left bottom, right top, left top; the gate stands 350 tall from
        // 50 below the road.
        g.p[0] = right;
        g.p[1] = left;
        g.p[2] = {right.x, right.y + 350.0f, right.z};
        g.p[3] = {left.x, left.y + 350.0f, left.z};
        g.s = std::fmod(s, b.length);
        out.push_back(g);
    }
    return out;
}

std::vector<float> gateSectionMileage(const Course& c, const Built& b)
{
    std::vector<MileageGate> gates = mileageGates(c, b);
    std::vector<float> out;
    if (gates.size() < 2) return out;
    size_t n = gates.size();
    // Mileage of each gate from the first, along the chain of centres.
    std::vector<float> at(n + 1, 0.0f);
    auto cx = [&](size_t k) { return (gates[k % n].p[0].x + gates[k % n].p[1].x) * 0.5f; };
    auto cz = [&](size_t k) { return (gates[k % n].p[0].z + gates[k % n].p[1].z) * 0.5f; };
    for (size_t k = 0; k < n; ++k) at[k + 1] = at[k] + std::hypot(cx(k + 1) - cx(k), cz(k + 1) - cz(k));
    float s0 = gates[0].s;
    auto relOf = [&](float s) { return std::fmod(s - s0 + 2.0f * b.length, b.length); };
    auto mileageAt = [&](float s) {
        float r = relOf(s);
        size_t k = 0;
        while (k + 1 < n && relOf(gates[k + 1].s) <= r) ++k;
        float from = relOf(gates[k].s);
        float to = k + 1 < n ? relOf(gates[k + 1].s) : b.length;
        float f = to > from ? (r - from) / (to - from) : 0.0f;
        return at[k] + (at[k + 1] - at[k]) * f;
    };
    std::vector<float> lines;
    for (const Gate& g : c.gates) lines.push_back(gateCrossing(b, g));
    for (size_t i = 0; i < lines.size(); ++i) {
        // A lap line the centre line does not cross once is measured from mileage 0.
        float from = lines[i] < 0.0f ? 0.0f : mileageAt(lines[i]);
        // The last section ends at the full chain length, closing the lap.
        float to = i + 1 < lines.size() ? mileageAt(lines[i + 1]) : at[n];
        out.push_back(to - from);
    }
    return out;
}

std::string checkDrawingAreas(const Course& c, const Built& b)
{
    const std::vector<RoadArea>& areas = roadAreas(c.stage);
    size_t n = b.stations.size();
    // part[j] is the road part named by the last road line covering station j, or null when none
    // does.
    std::vector<const std::string*> part(n, nullptr);
    for (size_t j = 0; j < n; ++j) {
        for (const RoadPart& r : c.roadparts) {
            if (inRun(b.stations[j].u, r.from, r.to)) part[j] = &r.node;
        }
    }
    auto lists = [&](int area, const std::string* node) {
        if (area < 0 || node == nullptr) return false;
        const std::vector<std::string>& road = areas[static_cast<size_t>(area)].road;
        return std::find(road.begin(), road.end(), *node) != road.end();
    };
    std::ostringstream err;
    int bad = 0;
    int shown = 0;
    for (size_t j = 0; j < n; ++j) {
        const Station& st = b.stations[j];
        const std::string* miss = part[j];
        // A station with no road part fails outright.
        bool ok = part[j] != nullptr;
        for (int look = 0; ok && look < 2; ++look) {
            // Pass 0 looks from the car's place, pass 1 from kChaseCameraBack behind it along the
            // tangent.
            float x = st.x - (look ? st.tx * kChaseCameraBack : 0.0f);
            float z = st.z - (look ? st.tz * kChaseCameraBack : 0.0f);
            int area = roadAreaAt(c.stage, x, z);
            // Every road part within kRoadAhead along s must be listed in the drawing area holding
            // the viewpoint; the walk wraps and stops after one lap.
            for (size_t k = j, guard = 0; guard < n; k = (k + 1) % n, ++guard) {
                float ahead = b.stations[k].s - st.s;
                if (ahead < 0.0f) ahead += b.length;
                if (ahead > kRoadAhead) break;
                if (!lists(area, part[k])) {
                    ok = false;
                    miss = part[k];
                    // Only the first six failures are described; bad still counts every failing
                    // station.
                    if (shown < 6) {
                        err << c.source << ": u " << st.u << " (" << st.x << ", " << st.z << "): "
                            << (look ? "the camera" : "the car");
                        if (area < 0) {
                            err << " is in no drawing area\n";
                        } else {
                            err << " is in " << areas[static_cast<size_t>(area)].name << ", which does not show "
                                << (miss ? *miss : std::string("an unnamed road part")) << " " << ahead << " ahead\n";
                        }
                        ++shown;
                    }
                    break;
                }
            }
        }
        bad += ok ? 0 : 1;
    }
    if (bad > 0) err << c.source << ": " << bad << " of " << n << " stations leave the road undrawn\n";
    return err.str();
}

std::string checkCourse(const Course& c, const Built& b, const stGroundCollHeader& grid)
{
    std::ostringstream err;
    const std::string& src = c.source;

    // Gates: each crossed once, across the whole road, in course order.
    std::vector<float> at;
    for (size_t i = 0; i < c.gates.size(); ++i) {
        const Gate& g = c.gates[i];
        float s = gateCrossing(b, g);
        at.push_back(s);
        if (s < 0.0f) {
            err << src << ": the centre line does not cross gate " << i << " exactly once\n";
            continue;
        }
        // Nearest station for the road's width and direction there.
        const Station* st = &b.stations[0];
        // Nearest by s gives the road's width and direction at the crossing.
        for (const Station& x : b.stations) {
            if (std::fabs(x.s - s) < std::fabs(st->s - s)) st = &x;
        }
        float gx = g.x2 - g.x1, gz = g.z2 - g.z1;
        float glen = std::hypot(gx, gz);
        // Sine of the angle between gate and road: 1 for a gate square across.
        float sinA = std::fabs(gx * st->tz - gz * st->tx) / glen;
        // The crossing point is taken by stepping from that station along its tangent by the
        // difference in s.
        float px = st->x + st->tx * (s - st->s), pz = st->z + st->tz * (s - st->s);
        // Each end must reach past the road's edge on its own side: a road
        // widened on one side needs the gate longer on that side only.
        const float half = st->width * 0.5f;
        const float left = half + st->shift, right = half - st->shift;
        float d1 = std::hypot(g.x1 - px, g.z1 - pz), d2 = std::hypot(g.x2 - px, g.z2 - pz);
        // The sign of this cross product tells which gate end lies on the left side.
        const bool leftFirst = (g.x1 - px) * st->tz - (g.z1 - pz) * st->tx > 0.0f;
        // Each end must reach the road edge measured along the gate: half width 50 with the gate
        // at 30 degrees needs 100; fmax keeps a nearly parallel gate from dividing by zero.
        const float need1 = (leftFirst ? left : right) / std::fmax(sinA, 1e-3f);
        const float need2 = (leftFirst ? right : left) / std::fmax(sinA, 1e-3f);
        if (d1 < need1 || d2 < need2) {
            err << src << ": gate " << i << " does not span the road (" << d1 << ", " << d2 << " from the centre, "
                << need1 << ", " << need2 << " needed)\n";
        }
        // The referee counts a crossing towards (-dz, dx) of the gate's ends
        // as forward; the course must run that way through it.
        if (-gz * st->tx + gx * st->tz <= 0.0f) {
            err << src << ": gate " << i << " is crossed against its direction\n";
        }
    }
    // From gate 2 on, each gate's distance from gate 0 must exceed the previous gate's; a gate
    // that is missing is skipped.
    for (size_t i = 2; i < at.size(); ++i) {
        auto rel = [&](size_t k) { return std::fmod(at[k] - at[0] + b.length, b.length); };
        if (at[i] >= 0.0f && at[i - 1] >= 0.0f && at[0] >= 0.0f && !(rel(i) > rel(i - 1))) {
            err << src << ": gate " << i << " comes before gate " << i - 1 << " along the course\n";
        }
    }
    std::vector<float> len = sectionLengths(c, b);
    for (size_t i = 0; i < len.size() && i < c.mileage.size(); ++i) {
        // Two percent tolerance: mileage 1000 accepts 980 to 1020.
        if (len[i] >= 0.0f && std::fabs(len[i] - c.mileage[i]) > 0.02f * c.mileage[i]) {
            err << src << ": section " << i << " is " << len[i] << " long, mileage says " << c.mileage[i] << "\n";
        }
    }

    // Start and grid places on the road, facing along it.
    std::vector<GridSetting> places = gridPlaces(c);
    // The start is appended last, so the last index is the start and all others are grid places.
    places.push_back(c.start);
    for (size_t i = 0; i < places.size(); ++i) {
        const GridSetting& g = places[i];
        const char* what = i + 1 == places.size() ? "the start" : "grid place ";
        if (coursegrid::triangleUnder(b.mesh, g.x, g.z) < 0) {
            err << src << ": " << what << (i + 1 == places.size() ? "" : std::to_string(i)) << " is off the road\n";
        }
        const Station* st = &b.stations[0];
        for (const Station& x : b.stations) {
            if (std::hypot(x.x - g.x, x.z - g.z) < std::hypot(st->x - g.x, st->z - g.z)) st = &x;
        }
        float hx = std::sin(g.dir * kDegToRad), hz = std::cos(g.dir * kDegToRad);
        // Facing must be within about 25.8 degrees of the nearest station's direction (cosine
        // 0.9).
        if (hx * st->tx + hz * st->tz < 0.9f) {
            err << src << ": " << what << (i + 1 == places.size() ? "" : std::to_string(i))
                << " does not face along the course\n";
        }
    }

    // The road edges must run forward: a bend tighter than half the width
    // would fold the inner edge back over itself.
    size_t n = b.stations.size();
    for (size_t j = 0; j < n; ++j) {
        const Station& a = b.stations[j];
        const Station& z = b.stations[(j + 1) % n];
        for (float side : {-1.0f, 1.0f}) {
            // side +1 is the left edge in across()'s sense, -1 the right.
            float off = a.shift + side * a.width * 0.5f, offz = z.shift + side * z.width * 0.5f;
            float ax = a.x + a.tz * off, az = a.z - a.tx * off;
            float zx = z.x + z.tz * offz, zz = z.z - z.tx * offz;
            // The edge must move forward along the station's direction; the break stops after one
            // report per station.
            if ((zx - ax) * a.tx + (zz - az) * a.tz <= 0.0f) {
                err << src << ": the " << (side > 0 ? "left" : "right") << " edge folds at u " << a.u << "\n";
                break;
            }
        }
    }

    // Stops at the first triangle with a kind outside the kinds lines, so one message at most.
    for (size_t t = 0; t < b.mesh.size(); ++t) {
        bool ok = false;
        for (tdGroundAttribute a : c.allowed) ok = ok || a == b.mesh[t].attr;
        if (!ok) {
            err << src << ": triangle " << t << " has kind 0x" << std::hex << b.mesh[t].attr << std::dec
                << ", not one of the stage's kinds\n";
            break;
        }
    }

    // Jump panels: the stage's count, each on a ramp's top, a distance in range.
    if (static_cast<int>(c.panels.size()) != panelCount(c.stage)) {
        err << src << ": " << c.panels.size() << " jump panels, the stage carries " << panelCount(c.stage) << "\n";
    }
    for (size_t i = 0; i < c.panels.size(); ++i) {
        const Panel& pn = c.panels[i];
        bool onRamp = false;
        for (const JumpRun& r : c.jumps) onRamp = onRamp || (pn.u >= r.from && pn.u <= r.to);
        if (!onRamp) err << src << ": jump panel " << i << " at u " << pn.u << " is on no ramp\n";
        // Distances from 175 to 1100 inclusive are accepted.
        if (!(pn.distance >= 175.0f && pn.distance <= 1100.0f)) {
            err << src << ": jump panel " << i << " has distance " << pn.distance << ", outside 175 to 1100\n";
        }
    }

    err << checkDrawingAreas(c, b);

    // The race's mileage between lap lines, from the mileage gates.
    if (c.milegateSpacing > 0.0f) {
        std::vector<float> gm = gateSectionMileage(c, b);
        for (size_t i = 0; i < gm.size() && i < c.mileage.size(); ++i) {
            if (std::fabs(gm[i] - c.mileage[i]) > 0.02f * c.mileage[i]) {
                err << src << ": the mileage gates measure section " << i << " as " << gm[i] << ", mileage says "
                    << c.mileage[i] << "\n";
            }
        }
    }

    // A non-empty result from the ground grid check is reported as one more problem line.
    std::string rules = coursegrid::checkGroundGrid(grid, b.mesh);
    if (!rules.empty()) err << src << ": " << rules << "\n";
    return err.str();
}

}  // namespace course
