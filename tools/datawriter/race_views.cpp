#include "datawriter/race_views.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <vector>

#include "carcore/planehitmanager.h"
#include "datawriter/course.h"
#include "datawriter/course_grid.h"
#include "datawriter/demo_tree.h"
#include "datawriter/source_dirs.h"

namespace demodata {

namespace {

const char* const kUnits[4] = {"grd", "jun", "ice", "fac"};
const char* const kCameraScripts[6] = {"camera_q1r_conf", "camera_q1s_conf", "camera_q2r_conf",
                                       "camera_q2s_conf", "camera_q3r_conf", "camera_q3s_conf"};
const char* const kTableNames[4] = {"canyon", "mountain", "ice", "factory"};

std::string num(float v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    return buf;
}

std::string inum(float v) { return std::to_string(static_cast<int>(std::lround(v))); }

// A station's left direction on the ground (the course's travel turned left).
void leftOf(const course::Station& st, float* lx, float* lz)
{
    *lx = st.tz;
    *lz = -st.tx;
}

// The fly-in over the grid and the three start shots around the own car,
// the same shots for every mode's block.
std::string beforeTable(const course::Course& c, const course::Built& b)
{
    course::GridSetting g = course::gridPlaces(c)[0];
    const course::Station& st = b.stations[course::nearestStation(b, g.x, g.z, -1)];
    std::ostringstream o;
    o << "fly-in start,,\n";
    o << inum(g.x - st.tx * 700.0f) << "," << inum(g.y + 320.0f) << "," << inum(g.z - st.tz * 700.0f) << "\n";
    o << inum(g.x - st.tx * 250.0f) << "," << inum(g.y + 140.0f) << "," << inum(g.z - st.tz * 250.0f) << "\n";
    o << inum(g.x + st.tx * 150.0f) << "," << inum(g.y) << "," << inum(g.z + st.tz * 150.0f) << "\n";
    // Start vectors run from the eye to the centre in the car's axes (x
    // left, z ahead): a shot from ahead, one from the left side, one behind.
    const char* vectors[3] = {"0,-18,-130", "-90,-14,10", "0,-26,95"};
    const char* moves[3] = {"0.000,0.000,0.060", "0.000,0.000,-0.300", "0.000,0.010,0.120"};
    // Centre mode 0: the car's position plus these values; field 5 the shake switch.
    const char* centres[3] = {"0,0.0,8.0,0.0,,0", "0,0.0,6.0,0.0,,0", "0,0.0,8.0,0.0,,1"};
    for (int block = 0; block < 2; ++block) {
        o << (block == 0 ? "single" : "time attack") << " start vectors\n";
        for (const char* v : vectors) o << v << "\n";
        o << "moves\n";
        for (const char* m : moves) o << m << "\n";
        o << "centres\n";
        for (const char* ce : centres) o << ce << "\n";
    }
    o << "versus start vectors\n";
    for (const char* v : vectors) o << ",,,," << v << "\n";
    o << "moves\n";
    for (const char* m : moves) o << ",,,," << m << "\n";
    o << "centres\n";
    for (const char* ce : centres) o << ",,,,,,," << ce << "\n";
    return o.str();
}

// The road's height under (x, z), or false off the course's ground.
bool groundUnder(const course::Built& b, float x, float z, float* hy)
{
    int t = coursegrid::triangleUnder(b.mesh, x, z);
    if (t < 0) {
        return false;
    }
    const stVector3* v = b.mesh[static_cast<size_t>(t)].v;
    float ux = v[1].x - v[0].x, uy = v[1].y - v[0].y, uz = v[1].z - v[0].z;
    float wx = v[2].x - v[0].x, wy = v[2].y - v[0].y, wz = v[2].z - v[0].z;
    float nx = uy * wz - uz * wy, ny = uz * wx - ux * wz, nz = ux * wy - uy * wx;
    if (std::fabs(ny) < 1e-6f) {
        return false;
    }
    *hy = v[0].y - (nx * (x - v[0].x) + nz * (z - v[0].z)) / ny;
    return true;
}

// Where a car stands on the road at distance hs: the centre line and halfway
// out to either side, a little above the road.
void carsAt(const course::Built& b, float hs, clVector3 hout[3])
{
    course::Station st = course::stationAt(b, hs);
    float lx, lz;
    leftOf(st, &lx, &lz);
    const float side[3] = {0.0f, 0.25f, -0.25f};
    for (int i = 0; i < 3; ++i) {
        float o = side[i] * st.width;
        hout[i] = clVector3(st.x + lx * o, st.y + 6.0f, st.z + lz * o);
    }
}

// Where the cars stand along hs0 to hs1, a little past both ends: the race
// takes the gate with the nearest centre, so a car near a gate may count to
// either stretch.
std::vector<clVector3> carsAlong(const course::Built& b, float hs0, float hs1)
{
    std::vector<clVector3> cars;
    for (float s = hs0 - 40.0f; s <= hs1 + 40.0f; s += 20.0f) {
        clVector3 at[3];
        carsAt(b, s, at);
        cars.insert(cars.end(), at, at + 3);
    }
    return cars;
}

// The walls whose extent on the ground meets [hx0, hx1] x [hz0, hz1]. A
// segment with both ends in that box meets no other wall (a wall's test
// starts by comparing the same extents), so a stretch's lines of sight need
// only these: the same answers, without visiting every wall of the course.
std::unique_ptr<clPlaneHitManager> wallsWithin(const std::vector<stPlane>& hwalls, float hx0, float hx1, float hz0,
                                               float hz1)
{
    auto within = std::make_unique<clPlaneHitManager>(0);
    for (const stPlane& w : hwalls) {
        float left = w.m_p[0].x, right = left, top = w.m_p[0].z, bottom = top;
        for (int i = 1; i < w.m_v_member; ++i) {
            left = std::min(left, w.m_p[i].x);
            right = std::max(right, w.m_p[i].x);
            top = std::min(top, w.m_p[i].z);
            bottom = std::max(bottom, w.m_p[i].z);
        }
        if (right >= hx0 && left <= hx1 && bottom >= hz0 && top <= hz1) {
            within->addPlane(w);
        }
    }
    return within;
}

// The cars a fixed point camera at heye cannot see: lines that meet a car
// wall (from either side: a wall stops what meets its face). Counting stops
// at hlimit (when not negative): an eye that hides that many is not chosen.
int blockedAlong(const clPlaneHitManager& hwalls, const clVector3& heye, const std::vector<clVector3>& hcars,
                 int hlimit)
{
    int blocked = 0;
    for (const clVector3& car : hcars) {
        stVector3 hit, normal;
        if (hwalls.chkLoop(heye, car, hit, normal) || hwalls.chkLoop(car, heye, hit, normal)) {
            if (++blocked == hlimit) {
                break;
            }
        }
    }
    return blocked;
}

// Kind-0 entries for planes hfrom to hto, the cars between hs0 and hs1: a
// point over the road near the middle of the stretch, raised, that sees the
// whole stretch; a stretch that no point sees whole is halved, hdepth more
// times at most, and then takes the point that sees most.
void fixedPoints(const std::vector<stPlane>& hwalls, const course::Built& b, int hfrom, int hto, float hs0, float hs1,
                 const std::vector<float>& hgate_s, int hdepth, std::ostringstream* hout)
{
    const float heights[3] = {90.0f, 150.0f, 240.0f};
    const float sides[4] = {0.42f, -0.42f, 0.3f, -0.3f};
    const float alongs[3] = {0.5f, 0.3f, 0.7f};
    // The eyes on the ground in the order they are tried, and the box round
    // them and the cars.
    struct Eye {
        float x, z, ground;
    };
    std::vector<Eye> eyes;
    for (float along : alongs) {
        course::Station st = course::stationAt(b, hs0 + (hs1 - hs0) * along);
        float lx, lz;
        leftOf(st, &lx, &lz);
        for (float side : sides) {
            Eye e;
            e.x = st.x + lx * side * st.width;
            e.z = st.z + lz * side * st.width;
            if (groundUnder(b, e.x, e.z, &e.ground)) {
                eyes.push_back(e);
            }
        }
    }
    const std::vector<clVector3> cars = carsAlong(b, hs0, hs1);
    float x0 = cars[0].x, x1 = x0, z0 = cars[0].z, z1 = z0;
    for (const clVector3& c : cars) {
        x0 = std::min(x0, c.x), x1 = std::max(x1, c.x), z0 = std::min(z0, c.z), z1 = std::max(z1, c.z);
    }
    for (const Eye& e : eyes) {
        x0 = std::min(x0, e.x), x1 = std::max(x1, e.x), z0 = std::min(z0, e.z), z1 = std::max(z1, e.z);
    }
    const std::unique_ptr<clPlaneHitManager> walls = wallsWithin(hwalls, x0, x1, z0, z1);

    clVector3 best;
    int best_blocked = -1;
    for (const Eye& e : eyes) {
        for (float h : heights) {
            clVector3 eye(e.x, e.ground + h, e.z);
            int blocked = blockedAlong(*walls, eye, cars, best_blocked);
            if (best_blocked < 0 || blocked < best_blocked) {
                best = eye;
                best_blocked = blocked;
            }
            if (blocked == 0) {
                break;
            }
        }
        if (best_blocked == 0) {
            break;
        }
    }
    if (best_blocked != 0 && hdepth > 0 && hto > hfrom) {
        int mid = (hfrom + hto) / 2;
        float s_mid = hgate_s[static_cast<size_t>(mid)];
        fixedPoints(hwalls, b, hfrom, mid, hs0, s_mid, hgate_s, hdepth - 1, hout);
        fixedPoints(hwalls, b, mid + 1, hto, s_mid, hs1, hgate_s, hdepth - 1, hout);
        return;
    }
    *hout << hfrom << "," << hto << ",0," << num(best.x) << "," << num(best.y) << "," << num(best.z) << "\n";
}

// Point cameras by ranges of the mileage planes round the lap: mostly fixed
// points over the road that see the car over no wall, one riding with the
// car and one on its bonnet. Plane k is the one ahead of a car between gates
// k - 1 and k.
std::string afterTable(const course::Course& c, const course::Built& b)
{
    std::vector<course::MileageGate> gates = course::mileageGates(c, b);
    // Each gate's distance along the lap from the start line's side.
    std::vector<float> gate_s;
    for (const course::MileageGate& g : gates) {
        gate_s.push_back(g.s < gates[0].s ? g.s + b.length : g.s);
    }
    std::ostringstream o;
    o << "plane from,plane to,kind,x,y,z\n";
    int n = static_cast<int>(gates.size());
    const int stretches = n >= 8 ? 8 : (n > 0 ? 1 : 0);
    for (int k = 0; k < stretches; ++k) {
        int from = k * n / stretches;
        int to = (k + 1) * n / stretches - 1;
        int kind = (k == 3) ? 1 : (k == 6 ? 2 : 0);
        if (kind == 0) {
            // Plane 0 lies ahead of the cars coming up to the start line.
            float s0 = from == 0 ? gate_s[static_cast<size_t>(n - 1)] - b.length : gate_s[static_cast<size_t>(from - 1)];
            // Six stretches of up to eight entries, and the two riding ones,
            // stay within the table's eighty.
            fixedPoints(b.walls, b, from, to, s0, gate_s[static_cast<size_t>(to)], gate_s, 3, &o);
        } else if (kind == 1) {
            o << from << "," << to << ",1,45.000,28.000,90.000\n";
        } else {
            o << from << "," << to << ",2,0.000,0.000,0.000\n";
        }
    }
    return o.str();
}

struct Zone {
    int event;
    stVector3 in[4], out[4];
};

// A band across the road from the station at hs to 180 units further on,
// wound clockwise seen from above (inner edge, then the outer edge back).
Zone zoneAcross(const course::Built& b, float hs, int hevent)
{
    course::Station a = course::stationAt(b, hs);
    course::Station z = course::stationAt(b, hs + 180.0f);
    float lx, lz;
    Zone zone;
    zone.event = hevent;
    leftOf(a, &lx, &lz);
    float w = course::reach(a) + 120.0f;
    zone.in[0] = {a.x + lx * w, a.y, a.z + lz * w};
    zone.in[1] = {a.x - lx * w, a.y, a.z - lz * w};
    leftOf(z, &lx, &lz);
    w = course::reach(z) + 120.0f;
    zone.out[0] = {z.x + lx * w, z.y, z.z + lz * w};
    zone.out[1] = {z.x - lx * w, z.y, z.z - lz * w};
    // The middle of the band must lie right of I1 -> I2; else swap the ends.
    float mx = (a.x + z.x) * 0.5f, mz = (a.z + z.z) * 0.5f;
    float side = (zone.in[1].x - zone.in[0].x) * (mz - zone.in[0].z) - (zone.in[1].z - zone.in[0].z) * (mx - zone.in[0].x);
    if (side >= 0.0f) {
        std::swap(zone.in[0], zone.in[1]);
        std::swap(zone.out[0], zone.out[1]);
    }
    for (int i = 2; i < 4; ++i) {
        zone.in[i] = zone.in[i - 2];
        zone.out[i] = zone.out[i - 2];
    }
    return zone;
}

std::string point(const stVector3& p) { return "[" + num(p.x) + ", " + num(p.y) + ", " + num(p.z) + "]"; }

std::string stageZones(const course::Built& b)
{
    std::vector<Zone> zones = {zoneAcross(b, b.length * 0.25f, 0), zoneAcross(b, b.length * 0.5f, 2),
                               zoneAcross(b, b.length * 0.75f, 3)};
    std::ostringstream o;
    o << "// Environment zones across the road: glare, ambient sound, reverb.\n";
    o << "AREA_DATA_NUM <- " << zones.size() << "\n";
    o << "ZONES <- [\n";
    for (const Zone& z : zones) {
        o << "  { event = " << z.event << ",\n    inp = [";
        for (int i = 0; i < 4; ++i) o << (i ? ", " : "") << point(z.in[i]);
        o << "],\n    outp = [";
        for (int i = 0; i < 4; ++i) o << (i ? ", " : "") << point(z.out[i]);
        o << "] },\n";
    }
    o << "]\n";
    // Near the neutral look: a zone blooms a little more on its inner side.
    o << "HDR_IN <- [0.90, 0.10, 0.9998, 0.92, 0.92]\n";
    o << "HDR_OUT <- [1.0, 0.0, 0.99985, 0.92, 0.92]\n";
    o << "AMB_CUE <- 12\nAMB_IN_ICS <- 0\nAMB_OUT_ICS <- 1000\n";
    return o.str();
}

const char* kSetupNut =
    "// Default glare (the neutral race look) and the stage's two parallel lights.\n"
    "DEF_GAMMA <- 1.0\nDEF_LUMINANCE <- 0.0\nDEF_DEPTH_OFFSET <- 0.99985\nDEF_DEPTH_MAX <- 0.92\nDEF_DEPTH_SCALE <- 0.92\n"
    "DEF_L1_DIR_X <- -50.0\nDEF_L1_DIR_Y <- 30.0\nDEF_L1_DIR_Z <- 0.0\n"
    "DEF_L1_COL_R <- 1.0\nDEF_L1_COL_G <- 0.96\nDEF_L1_COL_B <- 0.9\nDEF_L1_COL_A <- 1.0\n"
    "DEF_L1_AMB_R <- 0.35\nDEF_L1_AMB_G <- 0.35\nDEF_L1_AMB_B <- 0.4\nDEF_L1_AMB_A <- 1.0\n"
    "DEF_L1_INTEN <- 1.0\nDEF_L1_USED <- true\n"
    "DEF_L2_DIR_X <- -20.0\nDEF_L2_DIR_Y <- 210.0\nDEF_L2_DIR_Z <- 0.0\n"
    "DEF_L2_COL_R <- 0.35\nDEF_L2_COL_G <- 0.4\nDEF_L2_COL_B <- 0.5\nDEF_L2_COL_A <- 1.0\n"
    "DEF_L2_AMB_R <- 0.0\nDEF_L2_AMB_G <- 0.0\nDEF_L2_AMB_B <- 0.0\nDEF_L2_AMB_A <- 1.0\n"
    "DEF_L2_INTEN <- 0.6\nDEF_L2_USED <- true\n"
    "AREA_DATA_NUM <- 0\n";

const char* kFuncNut =
    "// Hands one zone's values to the race in root-table slots.\n"
    "function getDefaultHdrParam(i) {\n}\n"
    "function setCorners(prefix, pts) {\n"
    "  local r = getroottable();\n"
    "  local axes = [\"X\", \"Y\", \"Z\"];\n"
    "  for (local k = 0; k < 4; k += 1) {\n"
    "    for (local a = 0; a < 3; a += 1) {\n"
    "      r[prefix + \"P\" + (k + 1) + axes[a]] <- pts[k][a];\n"
    "    }\n"
    "  }\n"
    "}\n"
    "function getAreaPlane(i) {\n"
    "  local z = ZONES[i];\n"
    "  ::EVENT <- z.event;\n"
    "  setCorners(\"IN_\", z.inp);\n"
    "  setCorners(\"OUT_\", z.outp);\n"
    "}\n"
    "function getHdrParam(i) {\n"
    "  local names = [\"GAMMA\", \"LUMINANCE\", \"DEPTH_OFFSET\", \"DEPTH_MAX\", \"DEPTH_SCALE\"];\n"
    "  local r = getroottable();\n"
    "  for (local k = 0; k < 5; k += 1) {\n"
    "    r[\"IN_\" + names[k]] <- HDR_IN[k];\n"
    "    r[\"OUT_\" + names[k]] <- HDR_OUT[k];\n"
    "  }\n"
    "}\n"
    "function getSoundParam(i) {\n"
    "  ::CUE_NO <- AMB_CUE;\n"
    "  ::IN_ICS <- AMB_IN_ICS;\n"
    "  ::OUT_ICS <- AMB_OUT_ICS;\n"
    "}\n"
    "function getReverbParam(i) {\n"
    "  ::IN_ENVIRONMENTSIZE <- 7.5\n  ::IN_ENVIRONMENTDIFFUSION <- 1.0\n"
    "  ::IN_ROOM <- -1000\n  ::IN_ROOMHF <- -300\n  ::IN_ROOMLF <- 0\n"
    "  ::IN_DECAYTIME <- 2.4\n  ::IN_DECAYHFRATIO <- 0.6\n  ::IN_DECAYLFRATIO <- 1.0\n"
    "  ::IN_REFLECTIONS <- -600\n  ::IN_REFLECTIONSDELAY <- 0.02\n"
    "  ::IN_VREFLECTIONSPANX <- 0.0\n  ::IN_VREFLECTIONSPANY <- 0.0\n  ::IN_VREFLECTIONSPANZ <- 0.0\n"
    "  ::IN_REVERB <- 100\n  ::IN_REVERBDELAY <- 0.03\n"
    "  ::IN_REVERBPANX <- 0.0\n  ::IN_REVERBPANY <- 0.0\n  ::IN_REVERBPANZ <- 0.0\n"
    "  ::IN_ECHOTIME <- 0.25\n  ::IN_ECHODEPTH <- 0.0\n  ::IN_MODULATIONTIME <- 0.25\n  ::IN_MODULATIONDEPTH <- 0.0\n"
    "  ::IN_AIRABSORPTIONHF <- -5.0\n  ::IN_HFREFERENCE <- 5000.0\n  ::IN_LFREFERENCE <- 250.0\n"
    "  ::IN_ROOMROLLOFFFACTOR <- 0.0\n"
    "}\n";

}  // namespace

std::string cameraConfNutText(int hcar)
{
    // The bigger trucks (Q2, Q3) sit the camera a little higher and further back.
    float type = static_cast<float>(hcar / 2);
    std::ostringstream o;
    o << "// Race camera of one truck: chase behind and above, bonnet at the seat.\n"
      << "JUMP_CAMERA_XANGLE <- 12.0\nJUMP_CAMERA_FOV <- 62.0\n"
      << "JUMP_CAMERA_POS_X <- 0.0\nJUMP_CAMERA_POS_Y <- " << num(48.0f + 2.0f * type)
      << "\nJUMP_CAMERA_POS_Z <- " << num(125.0f + 5.0f * type) << "\n"
      << "RACE_CAMERA_POS_X <- 0.0\nRACE_CAMERA_POS_Y <- " << num(30.0f + 2.0f * type)
      << "\nRACE_CAMERA_POS_Z <- " << num(95.0f + 5.0f * type) << "\n"
      << "RACE_CAMERA_FOV <- 55.0\nRACE_CAMERA_ROT_X <- -4.0\n"
      << "RACE_CAMERA_DELAY <- 0.5\nRACE_CAMERA_DELAY_MIN <- 0.05\nRACE_CAMERA_DELAY_MAX <- 0.3\n"
      << "RACE_BONNET_CAMERA_POS_X <- 0.0\nRACE_BONNET_CAMERA_POS_Y <- 14.0\nRACE_BONNET_CAMERA_POS_Z <- -4.0\n"
      << "RACE_BONNET_CAMERA_FOV <- 65.0\nRACE_BONNET_CAMERA_ROT_X <- 0.0\n"
      << "RACE_BONNET_CAMERA_DELAY <- 1.0\nRACE_BONNET_CAMERA_DELAY_MIN <- 0.3\nRACE_BONNET_CAMERA_DELAY_MAX <- 1.0\n"
      << "RACE_COCKPIT_CAMERA_POS_X <- 0.0\nRACE_COCKPIT_CAMERA_POS_Y <- " << num(14.0f + type)
      << "\nRACE_COCKPIT_CAMERA_POS_Z <- -4.0\n"
      << "RACE_COCKPIT_CAMERA_FOV <- 65.0\nRACE_COCKPIT_CAMERA_ROT_X <- 0.0\n"
      << "RACE_COCKPIT_CAMERA_DELAY <- 0.8\nRACE_COCKPIT_CAMERA_DELAY_MIN <- 0.3\nRACE_COCKPIT_CAMERA_DELAY_MAX <- 1.0\n"
      << "BOOST_MODE_TO_BOOST_PER <- 0.1\nBOOST_MODE_TO_RACE_PER <- -0.05\n"
      << "BOOST_FOV_B_VIEW_PER <- 1.2\nBOOST_FOV_D_VIEW_PER <- 1.1\n"
      << "BOOST_B_CAMERA_POS_Y <- 26.0\nBOOST_B_CAMERA_POS_Z <- 115.0\n"
      << "BOOST_D_CAMERA_POS_Y <- 13.0\nBOOST_D_CAMERA_POS_Z <- -2.0\n"
      << "BOOST_EFFECT_B_VIEW_PER <- 0.3\nBOOST_EFFECT_D_VIEW_PER <- 0.2\nBOOST_EFFECT_ATTENUATION_PER <- 0.9\n"
      << "DRIFT_MODE_TO_DRIFT_PER <- 0.05\nDRIFT_MODE_TO_RACE_PER <- -0.05\nDRIFT_FOV_PER <- 1.1\n"
      << "DRIFT_CAMERA_POS_Y <- 34.0\nDRIFT_CAMERA_POS_Z <- 90.0\n"
      << "CAMERA_QUAKE_FLAG_FLYING <- 0\n"
      << "CAMERA_QUAKE_BIRD_VIEW_PER <- 1.0\nCAMERA_QUAKE_DRIVER_VIEW_PER <- 1.0\nCAMERA_QUAKE_ATTENUATION <- 0.9\n"
      << "CAMERA_QUAKE_BOOST_X <- 0.3\nCAMERA_QUAKE_BOOST_Y <- 0.3\nCAMERA_QUAKE_BOOST_Z <- 0.3\n"
      << "CAMERA_QUAKE_HIT_FRAGILE_X <- 1.0\nCAMERA_QUAKE_HIT_FRAGILE_Y <- 1.0\nCAMERA_QUAKE_HIT_FRAGILE_Z <- 1.0\n"
      << "CAMERA_QUAKE_HIT_CAR_X <- 1.5\nCAMERA_QUAKE_HIT_CAR_Y <- 1.5\nCAMERA_QUAKE_HIT_CAR_Z <- 1.5\n"
      << "CAMERA_QUAKE_HIT_WALL_X <- 2.0\nCAMERA_QUAKE_HIT_WALL_Y <- 2.0\nCAMERA_QUAKE_HIT_WALL_Z <- 2.0\n";
    return o.str();
}

namespace {

struct StageViews {
    std::string zones, before, after;
};

// A stage's zones and camera tables, worked out once per course text: the
// test rigs write the race data for every case, and the lines of sight of
// the point cameras are most of that work. The text is the whole input, so
// a changed course is worked out anew.
const StageViews* stageViews(const std::string& hpath, std::string* error)
{
    static std::mutex l_lock;
    static std::map<std::string, StageViews> l_done;
    std::ifstream in(hpath, std::ios::binary);
    if (!in) {
        *error = hpath + ": cannot open";
        return nullptr;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::lock_guard<std::mutex> hold(l_lock);
    auto found = l_done.find(text.str());
    if (found != l_done.end()) {
        return &found->second;
    }
    course::Course c;
    if (!course::parseCourse(text.str(), hpath, &c, error)) {
        return nullptr;
    }
    const course::Built b = course::buildCourse(c);
    return &(l_done[text.str()] = StageViews{stageZones(b), beforeTable(c, b), afterTable(c, b)});
}

}  // namespace

bool writeRaceViewData(const std::string& dir, std::string* error)
{
    const std::string config = dir + "/data-kelmor/config/";
    for (int car = 0; car < 6; ++car) {
        if (!writeFile(config + kCameraScripts[car] + ".nut", cameraConfNutText(car), error)) return false;
    }
    if (!writeFile(config + "race_event_setup.nut", std::string(kSetupNut), error) ||
        !writeFile(config + "race_event_func.nut", std::string(kFuncNut), error) ||
        !writeFile(config + "race_event_dummy.nut", std::string("AREA_DATA_NUM <- 0\n"), error)) {
        return false;
    }
    for (int st = 0; st < 4; ++st) {
        const std::string path = std::string(courseDir()) + "/" + kUnits[st] + ".course";
        const StageViews* views = stageViews(path, error);
        if (views == nullptr) return false;
        char zone_name[64];
        std::snprintf(zone_name, sizeof zone_name, "race_event_st%02d.nut", st + 1);
        const std::string camera = dir + "/data-kelmor/camera/";
        if (!writeFile(config + zone_name, views->zones, error) ||
            !writeFile(camera + "race_before_camera_" + kTableNames[st] + ".csv", views->before, error) ||
            !writeFile(camera + "race_after_camera_" + kTableNames[st] + ".csv", views->after, error)) {
            return false;
        }
    }
    return true;
}

}  // namespace demodata
