/*
 * Lays route planes across the road at even steps round the course, places pass points on them,
 * checks the result, and renders it as script and table text. buildRoutes samples stations from
 * just ahead of the grid and pushes every main plane first, so main plane k is entry k of the
 * plane list. It then adds branch planes at fork stations and side planes along side runs, and
 * links followers by list index. checkRoutes walks those indices from entry 0, and
 * nextPlaneOrderNutText turns them into names. pointParamCsvText matches each route's pass points
 * to speed statements by route index and centre-line parameter.
 */
#include "datawriter/course_routes.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <sstream>

namespace course {

namespace {

// The start plane stands this far ahead of the frontmost grid place.
const float kStartAhead = 100.0f;
// Route planes reach past the road edge and from below the road to well
// above it.
const float kMargin = 60.0f;
const float kBelow = 50.0f;
const float kAbove = 350.0f;
// Added to a main plane's number. When main numbers end in 0 or 1, a branch plane ends in 5 or 6
// and a side plane in 3 or 4, and checkRoutes tells them apart by that last digit.
const int kBranchAdd = 5;
const int kSideAdd = 3;

// Zero-pads the number to four digits. With the default empty tail, plane 120 becomes drive_0120_
// with a trailing underscore.
std::string planeName(int no, const char* tail = "")
{
    char b[48];
    std::snprintf(b, sizeof b, "drive_%04d_%s", no, tail);
    return b;
}

// The route letter is an index from 0, so letter 1 on plane 130 gives null_B_0130_.
std::string pointName(int letter, int no)
{
    char b[32];
    std::snprintf(b, sizeof b, "null_%c_%04d_", 'A' + letter, no);
    return b;
}

// A plane across the road at a station from `right` to `left` (offsets from
// the centre line, left positive).
RoutePlane across(const Station& st, float right, float left)
{
    RoutePlane p;
    // (tz, -tx) is the station direction turned a quarter, the sideways axis the offsets scale.
    // Right is the smaller offset, so p[0] is the right corner and p[1] the left one.
    float lx = st.tz, lz = -st.tx;
    stVector3 r = {st.x + lx * right, st.y - kBelow, st.z + lz * right};
    stVector3 l = {st.x + lx * left, st.y - kBelow, st.z + lz * left};
    p.p[0] = r;
    p.p[1] = l;
    // Low corners sit kBelow under the station and high ones kAbove over it: at a station height
    // of 10 the corners are at -40 and 360.
    p.p[2] = {r.x, r.y + kBelow + kAbove, r.z};
    p.p[3] = {l.x, l.y + kBelow + kAbove, l.z};
    p.s = st.s;
    p.u = st.u;
    return p;
}

stVector3 offsetPoint(const Station& st, float offset)
{
    // Uses the same sideways axis as across, but stays at road height so a pass point lies on the
    // surface rather than below it.
    return {st.x + st.tz * offset, st.y, st.z - st.tx * offset};
}

// Distance forward from `from` to s, wrapped into [0, length). fmod keeps the sign of its first
// operand, and adding two lengths keeps that operand positive for s up to two laps behind.
// relative(90, 600, 1000) is 490.
float relative(float s, float from, float length) { return std::fmod(s - from + 2.0f * length, length); }

// Distance along the centre line of the frontmost grid place.
float gridFront(const Course& c, const Built& b)
{
    // The first gate's crossing is taken as the start line. A course with no gates, or a negative
    // crossing, counts from 0.
    float s0 = c.gates.empty() ? 0.0f : gateCrossing(b, c.gates[0]);
    if (s0 < 0.0f) s0 = 0.0f;
    // The grid lies before the start line: the place least far behind it leads.
    float best = -1.0f, front = 0.0f;
    for (const GridSetting& g : gridPlaces(c)) {
        int k = nearestStation(b, g.x, g.z, -1);
        const Station& st = b.stations[static_cast<size_t>(k)];
        // Along the road from the station to the place itself.
        float s = st.s + (g.x - st.x) * st.tx + (g.z - st.z) * st.tz;
        // Measured from the point half a lap past the start line, so places up to half a lap
        // behind the line rank by how close they are to it. With the line at 100 in a 1000 lap, a
        // place at 90 scores 490 and one at 50 scores 450, so the place at 90 leads.
        float rel = relative(s, s0 + b.length * 0.5f, b.length);
        if (rel > best) {
            best = rel;
            front = s;
        }
    }
    // With no grid places, front stays 0.
    return front;
}

}  // namespace

RouteData buildRoutes(const Course& c, const Built& b)
{
    RouteData r;
    // No routes statement (spacing zero or less) or no stations gives empty route data.
    if (c.routeSpacing <= 0.0f || b.stations.empty()) return r;
    const float start = gridFront(c, b) + kStartAhead;
    // At least three planes, otherwise the lap over the spacing, rounded. A 5000 lap at spacing
    // 400 gives 12.5, rounded to 13, so step is about 384.6 and the planes spread evenly over the
    // whole lap.
    const int n = std::max(3, static_cast<int>(std::lround(b.length / c.routeSpacing)));
    const float step = b.length / static_cast<float>(n);

    std::vector<Station> at;
    for (int k = 0; k < n; ++k) at.push_back(stationAt(b, start + step * static_cast<float>(k)));
    // The fork: main planes inside it, never the start plane nor the last.
    std::vector<bool> fork(static_cast<size_t>(n), false);
    // Indices 0 and n-1 stay outside the fork. Every fork plane therefore has a main plane before
    // and after it, and the wrap from the last plane to the start plane never enters the fork.
    for (int k = 1; k + 1 < n && c.haveFork; ++k) fork[static_cast<size_t>(k)] = inRun(at[static_cast<size_t>(k)].u, c.forkFrom, c.forkTo);

    // Main line.
    for (int k = 0; k < n; ++k) {
        const Station& st = at[static_cast<size_t>(k)];
        // A plane spans the road from edge to edge, where it lies about a
        // road widened on one side too.
        const float half = st.width * 0.5f + kMargin;
        // In the fork the main plane stops at the centre line (offset 0), leaving the left half to
        // the branch plane.
        RoutePlane p = fork[static_cast<size_t>(k)] ? across(st, st.shift - half, 0.0f)
                                                    : across(st, st.shift - half, st.shift + half);
        // Main planes are pushed before any other, so this is entry k of r.planes. The branch and
        // side loops and the pass points index main planes by k and rely on that order.
        p.no = c.routeFirst + 10 * k;
        p.name = planeName(p.no);
        p.main = true;
        // The last main plane's follower wraps to 0, closing the lap at the start plane.
        p.next.push_back((k + 1) % n);
        r.planes.push_back(p);
    }
    // Branch planes beside the fork's main planes.
    std::map<int, int> branchOf;  // main index -> branch index
    for (int k = 0; k < n; ++k) {
        if (!fork[static_cast<size_t>(k)]) continue;
        const Station& st = at[static_cast<size_t>(k)];
        // Runs from the centre line out to the left edge plus margin, mirroring the main plane's
        // right half.
        RoutePlane p = across(st, 0.0f, st.shift + st.width * 0.5f + kMargin);
        p.no = r.planes[static_cast<size_t>(k)].no + kBranchAdd;
        p.name = planeName(p.no);
        p.branch = true;
        // The plane's index in r.planes, taken before the push. Followers are list indices, not
        // plane numbers.
        branchOf[k] = static_cast<int>(r.planes.size());
        r.planes.push_back(p);
    }
    for (const auto& e : branchOf) {
        int k = e.first, bi = e.second;
        // Never wraps, because the last main plane is never in the fork.
        int ahead = (k + 1) % n;
        auto bAhead = branchOf.find(ahead);
        RoutePlane& main = r.planes[static_cast<size_t>(k)];
        RoutePlane& br = r.planes[static_cast<size_t>(bi)];
        // Own line first, then the plane beside it ahead.
        if (bAhead != branchOf.end()) {
            // Where the fork goes on, the main plane also lists the branch plane ahead, after its
            // own main follower, so a car crossing to the left half keeps counting.
            main.next.push_back(bAhead->second);
            br.next = {bAhead->second, ahead};
        } else {
            // At the fork's last station the branch rejoins the main plane ahead.
            br.next = {ahead};
        }
        // Only the main plane just before the fork's first station gains the branch as an added
        // follower. Planes inside the fork already reach the branch through bAhead.
        if (!fork[static_cast<size_t>((k + n - 1) % n)]) r.planes[static_cast<size_t>((k + n - 1) % n)].next.push_back(bi);
    }
    // Side planes beside main planes, reached from the plane before.
    for (const SideRun& sr : c.sides) {
        // Starts at 1 so that entry k-1 is always a main plane the side plane can hang from.
        for (int k = 1; k < n; ++k) {
            const Station& st = at[static_cast<size_t>(k)];
            if (fork[static_cast<size_t>(k)] || !inRun(st.u, sr.from, sr.to)) continue;
            // Both edges include the margin, so a side plane starts where the main plane ends and
            // reaches sr.width further out.
            const float left = st.shift + st.width * 0.5f + kMargin, right = st.shift - st.width * 0.5f - kMargin;
            RoutePlane p =
                sr.side == SIDE_LEFT ? across(st, left, left + sr.width) : across(st, right - sr.width, right);
            // Numbered from main plane k, whose list index equals k because main planes come
            // first.
            p.no = r.planes[static_cast<size_t>(k)].no + kSideAdd;
            p.name = planeName(p.no, sr.side == SIDE_LEFT ? "side_l" : "side_r");
            p.side = true;
            // The side plane leads back to the main plane ahead. It is entered from main plane k-1
            // as an added follower, after that plane's main one.
            p.next = {(k + 1) % n};
            r.planes[static_cast<size_t>(k - 1)].next.push_back(static_cast<int>(r.planes.size()));
            r.planes.push_back(p);
        }
    }

    // Pass points on every main plane, or in the fork on the route's half.
    for (const RouteLine& line : c.routes) {
        std::vector<RoutePoint> pts;
        for (int k = 0; k < n; ++k) {
            const Station& st = at[static_cast<size_t>(k)];
            RoutePoint pt;
            pt.plane = k;
            // Outside the fork each route keeps its own sideways offset. Inside it, branch routes
            // sit a quarter road width left of the centre line and the others a quarter right, on
            // the plane covering that half: a width of 12 gives +3 or -3.
            float offset = line.offset;
            if (fork[static_cast<size_t>(k)]) {
                // branchOf[k] already exists here because k is a fork index.
                pt.plane = line.branch ? branchOf[k] : k;
                offset = (line.branch ? 0.25f : -0.25f) * st.width;
            }
            // Named after the plane's number, so route 0's point on branch plane 125 becomes
            // null_A_0125_.
            pt.name = pointName(line.letter, r.planes[static_cast<size_t>(pt.plane)].no);
            pt.at = offsetPoint(st, offset);
            pt.u = st.u;
            pts.push_back(pt);
        }
        // One list per route, in c.routes order. pointParamCsvText compares that index with a
        // speed statement's letter.
        r.points.push_back(pts);
        const Station& st0 = at[0];
        // Each route's origin is the start-plane station, so every route of a course shares it.
        r.origins.push_back({st0.x, st0.y, st0.z});
    }
    return r;
}

std::string checkRoutes(const Course& c, const Built& b, const RouteData& r)
{
    std::ostringstream err;
    const std::string& src = c.source;
    // Without a routes statement this is the only message, and the checks below are skipped.
    if (c.routeSpacing <= 0.0f) return src + ": no routes statement\n";
    if (c.routes.empty()) err << src << ": no route\n";
    const int np = static_cast<int>(r.planes.size());
    for (const RoutePlane& p : r.planes) {
        if (p.no > 8999) err << src << ": plane " << p.name << " is numbered past 8999\n";
        // Main planes must end in 0 or 1 and no other plane may. With routeFirst 100 the main
        // planes are 100, 110 and so on, so a routeFirst ending in 2 to 9 flags every main plane.
        if (p.main != (p.no % 10 <= 1)) err << src << ": plane " << p.name << " breaks the main-line numbering\n";
        for (int k : p.next) {
            if (k < 0 || k >= np) err << src << ": plane " << p.name << " has a follower that is no plane\n";
        }
        if (p.next.empty()) err << src << ": plane " << p.name << " has no follower\n";
    }
    // Every plane reachable from the start plane; the main line back to it in a lap.
    std::vector<bool> seen(static_cast<size_t>(np), false);
    // Depth-first walk from the start plane. An index out of range is skipped here, having been
    // reported above.
    std::vector<int> todo = {0};
    while (!todo.empty() && np > 0) {
        int k = todo.back();
        todo.pop_back();
        if (k < 0 || k >= np || seen[static_cast<size_t>(k)]) continue;
        seen[static_cast<size_t>(k)] = true;
        for (int j : r.planes[static_cast<size_t>(k)].next) todo.push_back(j);
    }
    // A point is reported when its plane index is out of range or its plane was not reached by the
    // walk.
    for (size_t i = 0; i < r.points.size(); ++i) {
        for (const RoutePoint& pt : r.points[i]) {
            if (pt.plane < 0 || pt.plane >= np || !seen[static_cast<size_t>(pt.plane)]) {
                err << src << ": pass point " << pt.name << " cannot be reached from the start plane\n";
            }
        }
    }
    // The start plane and its followers ahead of every grid place.
    for (int k : np > 0 ? std::vector<int>{0} : std::vector<int>()) {
        const RoutePlane& p = r.planes[static_cast<size_t>(k)];
        // The bottom edge, right corner minus left, turned a quarter so it points along the
        // course. Its length is the plane width, but only the sign of the product below is used.
        float nx = p.p[0].z - p.p[1].z, nz = p.p[1].x - p.p[0].x;  // along the course
        for (const GridSetting& g : gridPlaces(c)) {
            float ahead = (p.p[0].x - g.x) * nx + (p.p[0].z - g.z) * nz;
            // The negated test also reports a NaN distance, and a place exactly on the plane
            // counts as past it.
            if (!(ahead > 0.0f)) err << src << ": grid place at " << g.x << " " << g.z << " lies past the start plane\n";
        }
    }
    (void)b;
    return err.str();
}

std::string nextPlaneOrderNutText(const RouteData& r)
{
    // Each entry holds the plane's own name first and then its followers in list order, the layout
    // followersOf in the function script reads.
    std::string t = "// The route planes in model order, each with the planes that may follow it,\n"
                    "// in the order cars test them.\n"
                    "NEXT_PLANE_ORDER <- [\n";
    for (const RoutePlane& p : r.planes) {
        t += "    [\"" + p.name + "\"";
        for (int k : p.next) t += ", \"" + r.planes[static_cast<size_t>(k)].name + "\"";
        t += "],\n";
    }
    t += "];\n";
    return t;
}

std::string nextPlaneFunctionNutText()
{
    // The name index is built from NEXT_PLANE_ORDER on the first question. A name not in it
    // answers as a one-element list, so it has zero followers. Counts and indices skip element 0,
    // the plane's own name, hence the -1 and j + 1. Each function stores its answer in a root slot
    // instead of returning it.
    return "// Answers the race's questions about NEXT_PLANE_ORDER of the stage script;\n"
           "// each answer is left in a root slot.\n"
           "PLANE_LIST_SIZE <- 0;\n"
           "PLANE_NAME <- \"\";\n"
           "NEXT_PLANE_LIST_SIZE <- 0;\n"
           "NEXT_PLANE_NAME <- \"\";\n"
           "NEXT_PLANE_BY_NAME <- null;\n"
           "\n"
           "function followersOf(name)\n"
           "{\n"
           "    if (NEXT_PLANE_BY_NAME == null) {\n"
           "        NEXT_PLANE_BY_NAME = {};\n"
           "        foreach (entry in NEXT_PLANE_ORDER) {\n"
           "            NEXT_PLANE_BY_NAME[entry[0]] <- entry;\n"
           "        }\n"
           "    }\n"
           "    if (name in NEXT_PLANE_BY_NAME) {\n"
           "        return NEXT_PLANE_BY_NAME[name];\n"
           "    }\n"
           "    return [name];\n"
           "}\n"
           "\n"
           "function getPlaneListSize()\n"
           "{\n"
           "    PLANE_LIST_SIZE = NEXT_PLANE_ORDER.len();\n"
           "}\n"
           "\n"
           "function getPlaneName(i)\n"
           "{\n"
           "    PLANE_NAME = NEXT_PLANE_ORDER[i][0];\n"
           "}\n"
           "\n"
           "function getNextPlaneListSize(name)\n"
           "{\n"
           "    NEXT_PLANE_LIST_SIZE = followersOf(name).len() - 1;\n"
           "}\n"
           "\n"
           "function getNextPlaneName(name, j)\n"
           "{\n"
           "    NEXT_PLANE_NAME = followersOf(name)[j + 1];\n"
           "}\n";
}

std::string pointParamCsvText(const Course& c, const RouteData& r, int htable_bit)
{
    std::string t = "pass point,mode,first km/h,second km/h\n";
    for (size_t i = 0; i < r.points.size(); ++i) {
        for (const RoutePoint& pt : r.points[i]) {
            // When several speed statements cover a point, the last one in c.speeds wins. A point
            // that none covers gives no row.
            const SpeedRun* last = nullptr;
            for (const SpeedRun& sp : c.speeds) {
                // The route index i is compared with the statement's letter, and htable_bit picks
                // the kind of play. A statement with bits 1 and 4, for example, appears in the
                // single one-member and versus tables only.
                if ((sp.tables & htable_bit) && sp.letter == static_cast<int>(i) && inRun(pt.u, sp.from, sp.to)) {
                    last = &sp;
                }
            }
            if (last == nullptr) continue;
            char row[128];
            // Mode 2 carries two speeds. Any other mode writes only the first, a row one column
            // short.
            if (last->mode == 2) {
                std::snprintf(row, sizeof row, "\"%s\",2,%.1f,%.1f\n", pt.name.c_str(), last->first, last->second);
            } else {
                std::snprintf(row, sizeof row, "\"%s\",%d,%.1f\n", pt.name.c_str(), last->mode, last->first);
            }
            t += row;
        }
    }
    return t;
}

}  // namespace course
