/*
 * Each stage's shipped course text is read from the source tree, optionally with one substring
 * replaced, parsed, built and checked against its map picture. Every listed stage must pass that
 * check, while one canyon point moved ten thousand units away must be refused with the file name
 * and a reason. The picture's pixels must also agree with the console map's projection: bright
 * road under stations spread along the ice course, dark ground in a corner.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "datawriter/course.h"
#include "datawriter/course_map.h"
#include "kelmor/console/race_console_map_projection.h"

namespace {

// The first occurrence of from is replaced by to, with a test failure if it is absent. A failed
// parse is likewise recorded as a failure, and the partly filled Course is still returned.
course::Course load(const char* st, const char* from = nullptr, const char* to = nullptr)
{
    std::ifstream in(std::string(KELMOR_SOURCE_DIR) + "/courses/" + st + ".course");
    std::ostringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    if (from != nullptr) {
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        text.replace(at, std::string(from).size(), to);
    }
    course::Course c;
    std::string error;
    EXPECT_TRUE(course::parseCourse(text, std::string(st) + ".course", &c, &error)) << error;
    return c;
}

}  // namespace

TEST(CarcoreCourseMap, EveryStageLiesOnItsMapPictureAndOneOffItIsRefused)
{
    for (const char* st : {"grd", "jun", "ice", "fac"}) {
        course::Course c = load(st);
        EXPECT_EQ(course::checkMapPicture(c, course::buildCourse(c)), "") << st;
    }
    course::Course far = load("grd", "point -6250 -2200  80", "point -6250 -12200  80");
    const std::string bad = course::checkMapPicture(far, course::buildCourse(far));
    EXPECT_NE(bad.find("grd.course: the centre line at"), std::string::npos) << bad;
    EXPECT_NE(bad.find("outside the map picture"), std::string::npos) << bad;
}

TEST(CarcoreCourseMap, ThePictureDrawsTheRoadWhereTheMapPlacesItsMarkers)
{
    course::Course c = load("ice");
    const course::Built b = course::buildCourse(c);
    const std::vector<uint8_t> px = course::mapPicturePixels(c, b);
    ASSERT_EQ(px.size(), size_t(course::kMapPictureW) * course::kMapPictureH * 4);
    // A UV pair in [0,1) becomes the first of the four bytes of the pixel at that spot, with rows
    // kMapPictureW pixels long; u or v of 1 or more would index past the buffer.
    auto at = [&](float u, float v) {
        const int x = int(u * course::kMapPictureW), y = int(v * course::kMapPictureH);
        return &px[(size_t(y) * course::kMapPictureW + size_t(x)) * 4];
    };
    // Stations far from the start: the road's colour under each.
    for (size_t i = 40; i < b.stations.size(); i += 97) {
        float u, v;
        // The same projection that places markers on the map gives the UV, so a match means the
        // picture and the markers line up.
        nsConsoleMap::calcWorldPosToUV(c.stage, b.stations[i].x, b.stations[i].z, &u, &v);
        const uint8_t* p = at(u, v);
        EXPECT_GT(p[0], 150) << i;
        EXPECT_GT(p[1], 150) << i;
    }
    EXPECT_LT(at(0.02f, 0.02f)[0], 40) << "the ground";
}
