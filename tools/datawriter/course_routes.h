#pragma once

#include <string>
#include <vector>

#include "datawriter/course.h"

// The route data of a course: upright route planes across the road with the
// planes that may follow each, and each route's pass points on them.
//
// The main line runs from the start plane, just ahead of the grid, once round
// the course, numbered from the course's first number by 10, so every main
// number ends in 0 or 1 (the race's forward and rear searches use only
// those). Where the course forks, main planes cover the right half of the
// road and branch planes (main number + 5) the left half; side planes (main
// number + 3) stand beside the road. Each fork plane also lists the plane
// beside it ahead, so a car that changes half keeps counting.
namespace course {

struct RoutePlane {
    std::string name;
    int no = 0;
    stVector3 p[4];  // strip order: right low, left low, right high, left high
    std::vector<int> next;
    bool side = false;
    bool branch = false;
    bool main = false;
    float s = 0.0f;  // distance along the centre line
    float u = 0.0f;  // centre-line parameter
};

struct RoutePoint {
    std::string name;
    stVector3 at;
    int plane = 0;
    float u = 0.0f;
};

struct RouteData {
    std::vector<RoutePlane> planes;  // main line in course order, then branch, then side planes
    std::vector<std::vector<RoutePoint>> points;  // by route
    std::vector<stVector3> origins;               // by route
};

RouteData buildRoutes(const Course& c, const Built& b);

// Followers that are no plane, pass points that cannot be reached from the
// start plane, a start plane or follower not ahead of the grid, numbers out
// of range. Empty when all hold.
std::string checkRoutes(const Course& c, const Built& b, const RouteData& r);

// The stage's next-plane order script and the common functions that answer
// the race's four calls from it.
std::string nextPlaneOrderNutText(const RouteData& r);
std::string nextPlaneFunctionNutText();

// A speed table: one row per pass point that a speed statement of this kind
// of play (bit 0 single with one member, 1 with two, 2 versus) covers.
std::string pointParamCsvText(const Course& c, const RouteData& r, int htable_bit);

}  // namespace course
