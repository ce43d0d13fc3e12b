#pragma once

#include <string>
#include <vector>

#include "carcore/grdcoll_def.h"
#include "datawriter/course_grid.h"
#include "kelmor/coll/jump_action_plane_def.h"

// Course descriptions (courses/<st>.course): a closed centre line through
// control points, road width, heights and banking, ground kinds by stretch,
// walls, jumps, gates, the start grid and the section lengths. Stretches are
// given in centre-line parameter u: control point i is u = i, halfway to the
// next one is i + 0.5; a stretch whose end is below its start wraps past 0.
namespace course {

struct ControlPoint {
    float x, z, y;
    float width;
    float bank;  // degrees, left side up
};

// Ground kind over a stretch and a range of lanes (0 = leftmost).
struct KindRun {
    float from, to;
    tdGroundAttribute attr;
    int laneFrom, laneTo;
};

// A ramp rising by `rise` over the stretch, dropping back after it.
struct JumpRun {
    float from, to;
    float rise;
    tdGroundAttribute attr;
};

enum { SIDE_LEFT = 1, SIDE_RIGHT = 2 };

// A jump panel across the road at centre-line parameter u (a ramp's lip),
// with its reference jump distance.
struct Panel {
    float u;
    float distance;
};

// The road widened over a stretch: from its own width at `from` linearly to
// `width` at `peak` and back to its own by `to`; where the road is wider of
// itself, it keeps its width. Widened on one side (SIDE_LEFT, SIDE_RIGHT) or
// both.
struct WidenRun {
    float from, peak, to;
    float width;
    int sides;
};

struct WallRun {
    float from, to;
    int sides;
    float height;
    float offset;  // outward from the road edge
};

struct Gate {
    float x1, z1, x2, z2;
};

// The road model part under a stretch of the centre line.
struct RoadPart {
    float from, to;
    std::string node;
};

struct GridSetting {
    float x, y, z, dir;
};

// A route that computer cars follow: its pass points stand on the main
// route planes, offset from the centre line (left positive); a route that
// takes the fork keeps to the branch there.
struct RouteLine {
    int letter;  // 0 = A
    float offset;
    bool branch;
};

// Route planes beside the road over a stretch, for cars that run wide.
struct SideRun {
    float from, to;
    int side;  // SIDE_LEFT or SIDE_RIGHT
    float width;
};

// A speed limit for the pass points of one route over a stretch, in the
// tables of some kinds of play (bit 0 single with one member, bit 1 single
// with two, bit 2 versus).
struct SpeedRun {
    int tables;
    int letter;
    float from, to;
    int mode;  // 0 below first, 1 above first, 2 between second and first
    float first, second;
};

// Water for the water effects over a stretch: a river (the whole width,
// its surface `depth` above the road), shallow water or water triangles
// over a range of lanes.
enum { WATER_RIVER = 0, WATER_SHALLOW = 1, WATER_TRIANGLES = 2 };
struct WaterRun {
    int type;
    float from, to;
    float depth;
    int laneFrom, laneTo;
};

// A breakable object that a layout file of the stage places: layout group
// (0 to 2) and file within it, kind ("c_03"), where along the centre line and
// how far left (+) of it, turn about Y from the travel direction in degrees,
// uniform scale, height above the road, marker and shadow variation.
struct FragilePlace {
    int group, file;
    std::string kind;
    float u, offset;
    float turn, scale, lift;
    bool icon, shadow;
};

struct Course {
    std::string source;
    int stage = -1;
    std::string st;
    std::string name;
    float width = 360.0f;
    float step = 60.0f;
    int lanes = 4;
    tdGroundAttribute ground = 0;
    std::vector<ControlPoint> points;
    std::vector<KindRun> kinds;  // later entries win
    std::vector<JumpRun> jumps;
    std::vector<Panel> panels;  // in the stage's order
    std::vector<WidenRun> widens;
    std::vector<WallRun> walls;
    std::vector<WallRun> camwalls;
    std::vector<Gate> gates;  // gate 0 is the start and finish line
    std::vector<float> mileage;
    GridSetting start{};
    GridSetting grid{};
    GridSetting gridcol{};
    GridSetting gridrow{};
    std::vector<tdGroundAttribute> allowed;
    std::vector<RoadPart> roadparts;  // later entries win
    float milegateSpacing = 0.0f;     // mileage gates along the centre line; 0: none
    float routeSpacing = 0.0f;        // route planes along the centre line; 0: none
    int routeFirst = 1;               // number of the start plane; the main line counts on by 10
    std::vector<RouteLine> routes;
    bool haveFork = false;
    float forkFrom = 0.0f, forkTo = 0.0f;  // the main line splits into halves here
    std::vector<SideRun> sides;
    std::vector<SpeedRun> speeds;
    std::vector<WaterRun> waters;
    std::vector<FragilePlace> fragiles;  // in file order
};

struct Station {
    float x, y, z;
    float u;       // centre-line parameter
    float s;       // x/z distance from control point 0
    float tx, tz;  // unit travel direction on the ground
    float width;
    float bank;
    float shift;  // the road's middle, left (+) of the centre line: a road widened on one side
};

// How far the road reaches from the centre line on its wider side.
inline float reach(const Station& hst) { return hst.width * 0.5f + (hst.shift < 0.0f ? -hst.shift : hst.shift); }

struct Built {
    std::vector<Station> stations;
    std::vector<coursegrid::Triangle> mesh;  // in mesh order
    std::vector<stPlane> walls;
    std::vector<stPlane> camwalls;
    std::vector<stJumpActionPlane> panels;
    float length = 0.0f;  // the whole lap along the centre line
};

// Whether centre-line parameter u lies in a stretch (wrapping past 0 when
// to is below from).
bool inRun(float u, float from, float to);

bool parseCourse(const std::string& text, const std::string& source, Course* out, std::string* error);
bool loadCourse(const std::string& path, Course* out, std::string* error);

Built buildCourse(const Course& c);

// The water of one type as quads, one per station step of each run: corners
// left and right at the step's start, then right and left at its end, at
// the road's height plus the run's depth.
struct WaterQuad {
    stVector3 p[4];
};
std::vector<WaterQuad> waterQuads(const Course& c, const Built& b, int htype);

// Where the centre line crosses a gate: distance along it, or -1 when it does
// not cross exactly once.
float gateCrossing(const Built& b, const Gate& g);
// Length of each gate section (gate k to gate k+1, the last back to gate 0).
std::vector<float> sectionLengths(const Course& c, const Built& b);
// Where a breakable object stands: x, y, z on the road (y the road's
// height plus the lift) and its heading about Y in degrees.
struct FragilePosition {
    float x, y, z, rot_y;
};
FragilePosition fragilePosition(const Built& b, const FragilePlace& hplace);

// Grid places 0..23 as the race lays them out.
std::vector<GridSetting> gridPlaces(const Course& c);

// The station nearest (x, z); from a known station hfrom only a few either
// side are searched (-1: all).
int nearestStation(const Built& b, float x, float z, int hfrom);

// A simple driver that follows the centre line: it steers for a point a
// little way ahead and eases off in tight bends. *hstation carries the
// nearest station from one step to the next (-1 the first time). With
// hoffset it keeps that far left (+) or right (-) of the centre line.
struct DriverInputs {
    float steer;
    float accel;
    float brake;
};
DriverInputs centreLineDriver(const Built& b, float x, float z, float dir, float speed_kmh, int* hstation,
                              float hoffset = 0.0f);

// The race draws only the road parts that the drawing area holding the
// camera lists: every station and the chase camera behind it must lie in an
// area that lists the road under the car and kRoadAhead ahead of it. Empty
// when all hold, else a count and the first few stretches that do not.
const float kChaseCameraBack = 300.0f;
const float kRoadAhead = 600.0f;
std::string checkDrawingAreas(const Course& c, const Built& b);

// The centre line at distance s from control point 0 (wrapping): position,
// travel direction and road width.
Station stationAt(const Built& b, float s);

// The herd on the ice stage: eleven areas running beside the course, left of
// the road, one lap every 600 frames, each a little behind the one before
// and a little further out. Area harea's place and heading (degrees about
// Y) at frame hframe.
struct HerdPlace {
    float x, y, z;
    float rot_y;
};
const int kHerdAreas = 11;
HerdPlace herdPlace(const Built& b, int harea, int hframe);

// Mileage gates: upright quads across the road, the first on the start
// line, then every milegateSpacing along the course. Each is four corners
// in strip order (right low, left low, right high, left high), so that
// (p2 - p1) x (p0 - p1) points along the course.
struct MileageGate {
    stVector3 p[4];
    float s;  // distance along the centre line
};
std::vector<MileageGate> mileageGates(const Course& c, const Built& b);
// The mileage of each gate section as the race measures it: the sum of the
// distances between the gate centres, in x-z, from one lap line to the next.
std::vector<float> gateSectionMileage(const Course& c, const Built& b);

// The number of jump panels each stage carries.
int panelCount(int hstage);

// Gates, grid, section lengths, jump panels, ground kinds, drawing areas and
// the grid rules. Empty when
// all hold, else one line per breach.
std::string checkCourse(const Course& c, const Built& b, const stGroundCollHeader& grid);

}  // namespace course
