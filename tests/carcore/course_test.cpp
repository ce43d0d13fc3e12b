/*
 * Course parsing, course checking and the ground collision grid are exercised against expected
 * error fragments. Malformed text must be refused by parseCourse with a message naming the file
 * and line. Text that parses but breaks a stage rule must draw the named complaint from
 * checkCourse, given the built mesh and its ground grid header. A small hand-built mesh's grid
 * must pass checkGroundGrid until one field is spoilt. Most cases edit a shipped course with one
 * exact substring replacement, so those files must keep the replaced lines verbatim.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

#include "datawriter/course.h"
#include "datawriter/course_grid.h"

namespace {

std::string courseText(const char* st)
{
    std::ifstream in(std::string(KELMOR_SOURCE_DIR) + "/courses/" + st + ".course");
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Only the first occurrence is replaced. A missing pattern fails the test and returns the text
// unchanged, so that case then also fails on the wrong error or on no error.
std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

}  // namespace

TEST(CarcoreCourse, BadDescriptionsAreRefusedWithFileAndLine)
{
    const std::string ok = "stage 0 grd \"G\"\nkinds 0x1\n";
    // The canyon's slope line, wherever comments have put it.
    const std::string grd = courseText("grd");
    // The line number is one more than the newlines before the slope text. For example, 41
    // newlines before it give x.course:42: slope.
    const std::string slopeLine =
        "x.course:" + std::to_string(1 + std::count(grd.begin(), grd.begin() + grd.find("slope 5 6.5"), '\n')) + ": slope";
    struct Case {
        std::string text;
        const char* message;
    };
    // The appended lines give too few numbers, a nan, a bad side word, a negative value or a bad
    // patch. The edits of shipped courses change one value so that parsing alone, before any
    // check, must refuse it.
    const Case cases[] = {
        {ok + "bogus 1 2\n", "x.course:3: unknown keyword bogus"},
        {ok + "point 1 2\n", "x.course:3: point"},
        {ok + "point 1 nan 3\n", "x.course:3: point"},
        {ok + "wall 1 2 up 30\n", "x.course:3: wall"},
        {ok + "kind 1 2 -4\n", "x.course:3: kind"},
        {ok + "patch 1 2 0x4 3 1\n", "x.course:3: patch"},
        {"stage 0 grd \"unterminated\n", "x.course:1: unterminated quote"},
        {"stage 9 grd \"G\"\n", "x.course:1: stage"},
        {"kinds 0x1\n", "no stage line"},
        {ok + "point 0 0 0\npoint 1 0 0\npoint 1 1 0\n", "at least four points"},
        {replaced(courseText("jun"), "mileage 10100 18700", "mileage 10100"), "one mileage entry per gate"},
        {replaced(courseText("grd"), "gridrow -100 0 0", ""), "start, grid, gridcol and gridrow"},
        // Sizes, rises and stretches that are not finite or leave the stage.
        {replaced(courseText("grd"), "jump 8.45 8.6 80", "jump 8.45 8.6 1e30"), "jump rise beyond the stage"},
        {replaced(courseText("grd"), "jump 8.45 8.6 80", "jump 8.45 8.6 inf"), "jump <from> <to> <rise>"},
        {replaced(courseText("grd"), "jump 8.45 8.6 80", "jump 8.45 86 80"), "jump 8.45 to 86 is off the course"},
        {replaced(courseText("grd"), "slope 5 6.5", "slope -5 6.5"), "slope, shoulder or patch -5 to 6.5 is off"},
        {replaced(courseText("grd"), "slope 5 6.5", "slope 5 nan"), slopeLine.c_str()},
        {replaced(courseText("grd"), "width 360", "width 1e30"), "width beyond the stage"},
        {replaced(courseText("grd"), "step 50", "step inf"), "step wants one positive number"},
        {replaced(courseText("grd"), "point   300  1436   0", "point 300 1e9 0"), "point beyond the stage"},
        {replaced(courseText("grd"), "wall 4 9 both 80", "wall 4 9 both 1e30"), "wall beyond the stage"},
    };
    for (const Case& c : cases) {
        course::Course out;
        std::string error;
        // Refusal alone is not enough: the message fragment pins which rule fired.
        EXPECT_FALSE(course::parseCourse(c.text, "x.course", &out, &error)) << c.message;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

TEST(CarcoreCourse, CheckRefusesCoursesThatBreakTheStageConstants)
{
    struct Case {
        std::string text;
        const char* message;
    };
    const std::string grd = courseText("grd");
    // Each edit leaves the text parseable; the breach is in geometry or stage rules. Examples
    // include a section mileage, a gate moved off the road or reversed, a grid place or start
    // facing, an unknown kind bit, a folding edge, a road texture the stage lacks, and two ice
    // gates in swapped order.
    const Case cases[] = {
        {replaced(grd, "mileage 27200", "mileage 28000"), "section 0 is"},
        {replaced(grd, "gate 1242 1830 1242 990", "gate 1242 5830 1242 4990"), "gate 0 exactly once"},
        {replaced(grd, "gate 1242 1830 1242 990", "gate 1242 1500 1242 1350"), "gate 0 does not span the road"},
        {replaced(grd, "grid 290.136 0 1411.6393 90", "grid 290.136 0 2411.6393 90"), "grid place 0 is off the road"},
        {replaced(grd, "start 290.136 0 1411.6393 90", "start 290.136 0 1411.6393 -90"),
         "the start does not face along the course"},
        {replaced(grd, "kind 10 14 0x2", "kind 10 14 0x800"), "not one of the stage's kinds"},
        {replaced(grd, "point  -400 -4300   0", "point  -400 -2000   0"), "edge folds"},
        {replaced(grd, "point -5900  -800 120", "point -5900  -400 120"), "stations leave the road undrawn"},
        {replaced(grd, "road 3 6 a2_road", "road 3 6 a4_road"), "which does not show a4_road"},
        {replaced(courseText("ice"),
                  "gate 5532.544 3160.873 4940.311 3603.2676\ngate -5548.569 247.63718 -6728.0166 -143.98314",
                  "gate -5548.569 247.63718 -6728.0166 -143.98314\ngate 5532.544 3160.873 4940.311 3603.2676"),
         "gate 2 comes before gate 1"},
        {replaced(grd, "gate 1242 1830 1242 990", "gate 1242 990 1242 1830"), "gate 0 is crossed against its direction"},
    };
    for (const Case& c : cases) {
        course::Course crs;
        std::string error;
        ASSERT_TRUE(course::parseCourse(c.text, "x.course", &crs, &error)) << error;
        course::Built b = course::buildCourse(crs);
        // The grid is built from the same mesh that checkCourse then receives, so rule failures
        // come from the course and not from a stale grid.
        auto g = coursegrid::buildGroundGrid(b.mesh);
        std::string bad = course::checkCourse(crs, b, *g->header());
        EXPECT_NE(bad.find(c.message), std::string::npos) << c.message << "\ngot: " << bad;
    }
}

// The canyon's first gate crosses the road at x 1242, its left end 443 from
// the centre line, its right end 397: a road widened to reach 420 on one
// side fits between the gate's ends on the left and is refused on the right.
TEST(CarcoreCourse, AGateSpansARoadWidenedOnOneSideEndByEnd)
{
    for (const char* side : {"left", "right"}) {
        course::Course crs;
        std::string error;
        ASSERT_TRUE(course::parseCourse(courseText("grd") + "\nwiden 1.5 2 2.5 620 " + side + "\n", "x.course", &crs,
                                        &error))
            << error;
        course::Built b = course::buildCourse(crs);
        auto g = coursegrid::buildGroundGrid(b.mesh);
        const std::string bad = course::checkCourse(crs, b, *g->header());
        // Only the right side must be refused: reaching 420 stays inside the left end's 443 but
        // passes the right end's 397.
        EXPECT_EQ(bad.find("gate 0 does not span the road") != std::string::npos, std::string(side) == "right")
            << side << ": " << bad;
    }
}

TEST(CarcoreCourse, GridRuleCheckFindsEveryKindOfBreach)
{
    // Two quads side by side, and a third over a cell boundary.
    std::vector<coursegrid::Triangle> mesh;
    // Each quad is split along its diagonal into a DART1 and a DART2 triangle. The quads at x 0
    // and 100 share the edge x 100, while the one at 250 stands apart.
    for (float x0 : {0.0f, 100.0f, 250.0f}) {
        mesh.push_back({{{x0, 0, 0}, {x0 + 100, 0, 100}, {x0 + 100, 0, 0}}, DART1});
        mesh.push_back({{{x0, 0, 0}, {x0, 0, 100}, {x0 + 100, 0, 100}}, DART2});
    }
    auto grid = coursegrid::buildGroundGrid(mesh);
    // The unspoilt grid must pass, split into three cells across, and hold more than one triangle
    // in its first cell, so that each spoiler below has something to break.
    ASSERT_EQ(coursegrid::checkGroundGrid(*grid->header(), mesh), "");
    ASSERT_EQ(grid->m_header.split_x, 3);
    ASSERT_GT(grid->m_cells[0].member, 1);

    struct Case {
        const char* what;
        void (*spoil)(coursegrid::GroundGrid&);
        const char* message;
    };
    // Each spoiler changes one field of the grid: plane order, a cell's member count, a wall bit,
    // a wall line point, the header offset, the cell size, the terminating cell or a plane's
    // normal sign.
    const Case cases[] = {
        {"order", [](coursegrid::GroundGrid& g) { std::swap(g.m_planes[0], g.m_planes[1]); }, "is not mesh triangle"},
        {"missing copy", [](coursegrid::GroundGrid& g) { g.m_cells[2].member -= 1; }, "lists"},
        {"wall bit", [](coursegrid::GroundGrid& g) { g.m_planes[0].wall ^= 1; }, "is not mesh triangle"},
        {"wall line", [](coursegrid::GroundGrid& g) { g.m_lines[0].line_point[0].x += 1; }, "wall line"},
        {"bounds", [](coursegrid::GroundGrid& g) { g.m_header.ofs_x += 1; }, "header"},
        {"cell size", [](coursegrid::GroundGrid& g) { g.m_header.split_sx = 100; }, "cell size"},
        {"end", [](coursegrid::GroundGrid& g) { g.m_cells.back().member = 1; }, "terminating"},
        {"downward", [](coursegrid::GroundGrid& g) { g.m_planes[0].b = -g.m_planes[0].b; }, "is not mesh triangle"},
    };
    for (const Case& c : cases) {
        // A fresh grid per case keeps one spoil from masking another.
        auto spoilt = coursegrid::buildGroundGrid(mesh);
        c.spoil(*spoilt);
        std::string bad = coursegrid::checkGroundGrid(*spoilt->header(), mesh);
        EXPECT_NE(bad.find(c.message), std::string::npos) << c.what << ": " << bad;
    }

    // Shared edges are no walls; the outline is.
    int walls = 0;
    // wall keeps one bit per triangle edge, so adding the low three bits counts a plane's outline
    // edges.
    for (const stGroundCollPlane& p : grid->m_planes) walls += (p.wall & 1) + ((p.wall >> 1) & 1) + ((p.wall >> 2) & 1);
    EXPECT_GT(walls, 0);
    EXPECT_EQ(grid->m_planes[0].wall, 4u);  // only its bottom edge (100,0)-(0,0)
}
