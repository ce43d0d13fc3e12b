// coursec: compiles one course description into the stage's collision unit,
// its camera-wall unit and a top-down picture, after checking the course
// against its gates, grid and mileage and the tables against the grid rules.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "datawriter/course_map.h"
#include "datawriter/course_routes.h"
#include "emit.h"

namespace {

// Makes the folders of a file's path.
bool makeParents(const std::string& path, std::string* error)
{
    for (size_t i = 1; i < path.size(); ++i) {
        if (path[i] == '/') {
            std::string dir = path.substr(0, i);
            if (mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) {
                *error = dir + ": " + std::strerror(errno);
                return false;
            }
        }
    }
    return true;
}

// Written beside the target and renamed, so a failed run leaves no half file.
bool writeText(const std::string& path, const std::string& text, std::string* error)
{
    if (!makeParents(path, error)) return false;
    std::string tmp = path + ".tmp";
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out || std::rename(tmp.c_str(), path.c_str()) != 0) {
        *error = path + ": cannot write";
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: coursec <course> <collision unit> <camera unit> <picture>\n");
        return 2;
    }
    std::string error;
    course::Course c;
    if (!course::loadCourse(argv[1], &c, &error)) {
        std::fprintf(stderr, "coursec: %s\n", error.c_str());
        return 1;
    }
    course::Built b = course::buildCourse(c);
    std::unique_ptr<coursegrid::GroundGrid> g = coursegrid::buildGroundGrid(b.mesh);
    if (!g) {
        std::fprintf(stderr, "coursec: %s: the course has no ground\n", argv[1]);
        return 1;
    }
    std::string bad = course::checkCourse(c, b, *g->header()) + course::checkRoutes(c, b, course::buildRoutes(c, b)) +
                      course::checkMapPicture(c, b);
    if (!bad.empty()) {
        std::fprintf(stderr, "coursec: %s", bad.c_str());
        return 1;
    }
    if (!writeText(argv[2], emitCollisionUnit(c, b, *g), &error) ||
        !writeText(argv[3], emitCameraUnit(c, b, *g), &error) || !makeParents(argv[4], &error) ||
        !writeCoursePicture(c, b, *g, argv[4], &error)) {
        std::fprintf(stderr, "coursec: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
