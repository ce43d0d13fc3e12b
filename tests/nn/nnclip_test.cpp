/*
 * Exercises the clip functions on a 200 x 200 screen with near 1 and far 100. It covers spheres,
 * boxes and nodes in perspective and orthographic volumes, narrowing by a screen rectangle and a z
 * range, node status flags, status recovered from a palette, whole-object checks with motion,
 * extension matching and GL configuration. Clip results read 2 inside, 0 crossing a side plane, 4
 * crossing near, 8 crossing far, 12 crossing both and 0x10 outside. The ortho and screen-rectangle
 * tests call perspectiveView again at the end to put the shared globals back.
 */
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <cstring>

#include "nn/motion_fixture.h"
#include "nn/nndrawcircumsphere.h"
#include "nn/nnmath.h"
#include "nn/nnsystem.h"
#include "support/gl_window.h"

using demodata::Model;

namespace {

// A 200 x 200 screen, the whole of it clipped, near 1 and far 100.
void perspectiveView()
{
    // The screen, clip volume and projection globals are written directly; nnSetClipPlane then
    // derives the planes from them, so it must run after any of them changes.
    nngScreen.w = nngScreen.h = 200;
    nngScreen.cx = nngScreen.cy = 100;
    nngClip3d = {100, 1, 100, -100, 100, -100};
    nnMakePerspectiveMatrix(&nngProjectionMatrix, 0x4000, 1.0f, 1, 100);  // 90 degrees
    nngProjectionType = NNE_PROJECTION_TYPE_PERSPECTIVE;
    nnSetClipPlane();
}

void orthoView()
{
    perspectiveView();
    // Only the projection changes here, so the planes are derived a second time from the ortho
    // matrix.
    nnMakeOrthoMatrix(&nngProjectionMatrix, -100, 100, -100, 100, 1, 100);
    nngProjectionType = NNE_PROJECTION_TYPE_ORTHO;
    nnSetClipPlane();
}

NNS_MATRIX unit()
{
    NNS_MATRIX m;
    nnMakeUnitMatrix(&m);
    return m;
}

}  // namespace

TEST(NnClip, SpheresAndBoxesAgainstThePerspectiveVolume)
{
    perspectiveView();
    // With a 90-degree view, each side plane is tilted 45 degrees, so its normal components are
    // sqrt(0.5), about 0.7071.
    const Float r2 = std::sqrt(0.5f);
    EXPECT_NEAR(nngClipPlane.Top.n, r2, 1e-6f);
    EXPECT_NEAR(nngClipPlane.Top.nz, r2, 1e-6f);
    EXPECT_NEAR(nngClipPlane.Left.n, -r2, 1e-6f);

    struct Case {
        const char* what;
        NNS_VECTOR c;
        Float r;
        NNF_CLIP clip;
    };
    // With the unit matrix, the right plane is x = -z: at z = -50 it is at x = 50, so a radius-1
    // sphere centred there crosses it (0). Radius 60 about z = -50 spans -110 to 10, past far -100
    // and near -1 (12). A zero radius returns 0 without testing.
    const Case cases[] = {
        {"inside", {0, 0, -50}, 1, 2},
        {"zero radius: no test", {0, 0, 500}, 0, 0},
        {"touching only the right plane", {50, 0, -50}, 1, 0},
        {"crossing the top plane", {0, 50.5f, -50}, 1, 0},
        {"crossing near and far", {0, 0, -50}, 60, 12},
        {"crossing near only", {0, 0, -1.5f}, 1, 4},
        {"crossing far only", {0, 0, -99.5f}, 1, 8},
        {"behind the eye", {0, 0, 10}, 1, 0x10},
        {"beyond far", {0, 0, -102}, 1, 0x10},
        {"right of the view", {200, 0, -50}, 1, 0x10},
        {"below the view", {0, -60, -50}, 1, 0x10},
    };
    const NNS_MATRIX m = unit();
    for (const Case& c : cases) {
        EXPECT_EQ(nnCalcClip(&c.c, c.r, &m), c.clip) << c.what;
    }
    // The radius follows the matrix's scale; the uniform form takes the given factor.
    NNS_MATRIX twice;
    // Scaling by 2 moves the centre to z = -50 and the radius to 60, crossing near and far (12).
    // The uniform form with factor 1 keeps radius 30, spanning -80 to -20 and lying 35.4 inside
    // each side plane (2); nnCalcClipCore likewise keeps 30.
    nnMakeScaleMatrix(&twice, 2, 2, 2);
    NNS_VECTOR c = {0, 0, -25};
    EXPECT_FLOAT_EQ(nnEstimateMatrixScaling(&twice), 2);
    EXPECT_EQ(nnCalcClip(&c, 30, &twice), 12u);
    EXPECT_EQ(nnCalcClipUniformScale(&c, 30, &twice, 1), 2u);
    EXPECT_EQ(nnCalcClipUniformScale(&c, 30, &twice, 2), 12u);
    EXPECT_EQ(nnCalcClipUniformScale(&c, 0, &twice, 1), 0u);
    EXPECT_EQ(nnCalcClipCore(&c, 30, &twice), 2u);

    // Boxes: their extent along each plane, not a sphere about them.
    NNS_VECTOR mid = {0, 0, -50};
    EXPECT_EQ(nnCalcClipBox(&mid, 1, 1, 1, &m), 2u);
    EXPECT_EQ(nnCalcClipBox(&mid, 100, 1, 1, &m), 0u) << "wide: crosses the side planes";
    NNS_VECTOR side = {53, 0, -50};
    // The centre is 3 / sqrt2, about 2.12, beyond the right plane. Taken as half-extents, 1 and 1
    // along x and z reach only 2 / sqrt2, about 1.41, along the plane's normal (0x10), while 1.6
    // and 1.6 reach 3.2 / sqrt2, about 2.26 (crossing, 0).
    EXPECT_EQ(nnCalcClipBox(&side, 1, 1, 1, &m), 0x10u);
    EXPECT_EQ(nnCalcClipBox(&side, 1.6f, 1, 1.6f, &m), 0u);
    NNS_MATRIX turned;
    nnMakeTranslateMatrix(&turned, 0, 0, -50);
    nnRotateYMatrix(&turned, &turned, 0x4000);  // local x along view z
    NNS_VECTOR origin = {0, 0, 0};
    // After the turn, 60 along local x spans view z from -110 to 10, crossing near and far; 60
    // along local z lies along view x, past the side planes at x = ±50.
    EXPECT_EQ(nnCalcClipBox(&origin, 60, 1, 1, &turned), 12u);
    EXPECT_EQ(nnCalcClipBox(&origin, 1, 1, 60, &turned), 0u);
    NNS_NODE node = {};
    node.Center = mid;
    node.BoundingBoxX = node.BoundingBoxY = node.BoundingBoxZ = 1;
    EXPECT_EQ(nnCalcClipBoxNode(&node, &m), 2u);
}

TEST(NnClip, OrthographicPlanesAreOffsets)
{
    orthoView();
    EXPECT_FLOAT_EQ(nngClipPlane.Right.mul + nngClipPlane.Right.ofs, 100);
    EXPECT_FLOAT_EQ(nngClipPlane.Left.mul + nngClipPlane.Left.ofs, -100);
    EXPECT_FLOAT_EQ(nngClipPlane.Top.mul + nngClipPlane.Top.ofs, 100);
    EXPECT_FLOAT_EQ(nngClipPlane.Bottom.mul + nngClipPlane.Bottom.ofs, -100);
    struct Case {
        NNS_VECTOR c;
        NNF_CLIP clip;
    };
    const NNS_MATRIX m = unit();
    // With radius 2, a centre at x = 99 still crosses the edge at 100 (0), while one at 103 is 1
    // beyond it (0x10).
    for (const Case& c : {Case{{0, 0, -50}, 2}, Case{{99, 0, -50}, 0}, Case{{103, 0, -50}, 0x10},
                          Case{{-103, 0, -50}, 0x10}, Case{{0, -99, -50}, 0}, Case{{0, 103, -50}, 0x10}}) {
        EXPECT_EQ(nnCalcClip(&c.c, 2, &m), c.clip) << c.c.x << ", " << c.c.y;
    }
    perspectiveView();
}

TEST(NnClip, ScreenRectangleNarrowsThePlanes)
{
    perspectiveView();
    const NNS_VECTOR2D rect[2] = {{100, 100}, {200, 200}};  // the lower right quarter
    nnSetClipScreenCoordinates(rect);
    EXPECT_EQ(nngClip2d.x0, 100.0f);
    EXPECT_EQ(nngClip3d.x0, 0.0f);
    EXPECT_EQ(nngClip3d.y1, 100.0f);
    const NNS_MATRIX m = unit();
    // The narrowed volume starts at view x = 0, so the sphere at x = -20 falls outside while the
    // one at x = 20 stays inside.
    NNS_VECTOR upperLeft = {-20, 20, -50};
    NNS_VECTOR lowerRight = {20, -20, -50};
    EXPECT_EQ(nnCalcClip(&upperLeft, 1, &m), 0x10u);
    EXPECT_EQ(nnCalcClip(&lowerRight, 1, &m), 2u);
    // With the z range set to 10 and 20, the sphere at depth 50 falls outside it.
    nnSetClipZ(10, 20);
    EXPECT_EQ(nngClip2d.n_clip, 10.0f);
    EXPECT_EQ(nnCalcClip(&lowerRight, 1, &m), 0x10u);
    perspectiveView();
}

TEST(NnClip, NodeStatusMarksHidesAndSpreads)
{
    perspectiveView();
    // 0 root inside; 1 outside, with child 2; 3 without a matrix, outside;
    // 4 subtree-hidden type with child 5.
    NNS_NODE nodes[6] = {};
    // Each row gives iMatrix, iChild and iSibling: node 0 has child 1, node 1 has child 2 and
    // sibling 3, node 3 has no matrix and sibling 4, and node 4 has child 5.
    const Sint16 links[6][3] = {{0, 1, -1}, {1, 2, 3}, {2, -1, -1}, {-1, -1, 4}, {4, 5, -1}, {5, -1, -1}};
    for (int i = 0; i < 6; ++i) {
        nodes[i].iMatrix = links[i][0];
        nodes[i].iChild = links[i][1];
        nodes[i].iSibling = links[i][2];
        nodes[i].Radius = 1;
    }
    nodes[0].iChild = 1;
    // With type 0x20, node 4 and its child 5 read 1 under every flag, including 0.
    nodes[4].fType = 0x20;
    NNS_MATRIX inside, outside;
    nnMakeTranslateMatrix(&inside, 0, 0, -50);
    nnMakeTranslateMatrix(&outside, 0, 0, 50);

    struct Case {
        const char* what;
        NNF_SETNODESTATUS flag;
        NNF_NODESTATUS before1;
        NNF_NODESTATUS want1, want2, want3;
    };
    // Columns are the flag, node 1's prior status, and the expected statuses of nodes 1, 2 and 3.
    // Bit 0x8 adds node 3, which has no matrix, and spreads the result to child 2. A prior status
    // of 1 or 0x400 is left as it is.
    const Case cases[] = {
        {"no request: nothing tested", 0, 0, 0, 0, 0},
        {"hide outside nodes", 0x11, 0, 0x11, 0, 0},
        {"mark instead of hide", 0x13, 0, 0x410, 0, 0},
        {"nodes without a matrix too, spreading to the subtree", 0x19, 0, 0x11, 0x11, 0x11},
        {"already hidden: not tested again", 0x19, 1, 1, 0, 0x11},
        {"already marked: not tested again", 0x19, 0x400, 0x400, 0, 0x11},
    };
    for (const Case& c : cases) {
        NNF_NODESTATUS st[6] = {0, c.before1, 0, 0, 0, 0};
        // Each listed node gets one call: the matrix at z = -50 for nodes 0 and 4, and the one at
        // z = +50, behind the eye, for nodes 1 and 3.
        nnCalcClipSetNodeStatus(st, nodes, 0, &inside, 1, c.flag);
        nnCalcClipSetNodeStatus(st, nodes, 1, &outside, 1, c.flag);
        nnCalcClipSetNodeStatus(st, nodes, 3, &outside, 1, c.flag);
        nnCalcClipSetNodeStatus(st, nodes, 4, &inside, 1, c.flag);
        EXPECT_EQ(st[0], c.flag ? 2u : 0u) << c.what;
        EXPECT_EQ(st[1], c.want1) << c.what;
        EXPECT_EQ(st[2], c.want2) << c.what;
        EXPECT_EQ(st[3], c.want3) << c.what;
        EXPECT_EQ(st[4], 1u) << c.what;
        EXPECT_EQ(st[5], 1u) << c.what << ": hidden with its parent";
    }

    // A box-bounded node is tested as a box, unless asked for its sphere.
    NNS_NODE box = {};
    box.fType = 0x200000;
    box.iChild = box.iSibling = -1;
    box.Center = {53, 0, 0};
    box.Radius = 3;
    box.BoundingBoxX = box.BoundingBoxY = box.BoundingBoxZ = 1;
    NNF_NODESTATUS st = 0;
    // Through the inside matrix the centre is (53, 0, -50), about 2.12 past the right plane. The
    // unit box misses the volume (0x11), while adding 0x20 to the flag tests the radius-3 sphere,
    // which reaches the volume and leaves status 0.
    nnCalcClipSetNodeStatus(&st, &box, 0, &inside, 1, 0x11);
    EXPECT_EQ(st, 0x11u);
    st = 0;
    nnCalcClipSetNodeStatus(&st, &box, 0, &inside, 1, 0x31);
    EXPECT_EQ(st, 0u);
}

namespace {

// Two nodes: the root at the origin, node 1 at x = 60, each a sphere of radius 1.
Model twoSpheres()
{
    Model m = demodata::boxModel("box.dds", 1.0f);
    m.nodes.resize(2);
    m.nodes[0].radius = 1;
    m.nodes[1].parent = 0;
    m.nodes[1].matrix = 1;
    m.nodes[1].translation[0] = 60;
    m.nodes[1].radius = 1;
    return m;
}

}  // namespace

TEST(NnClip, StatusFromAViewPaletteMatchesTheClippedWalk)
{
    perspectiveView();
    LoadedObject o(twoSpheres());
    Stack s;
    NNS_MATRIX view, pal[2], viewPal[2];
    nnMakeTranslateMatrix(&view, 0, 0, -50);
    NNF_NODESTATUS walked[2] = {0, 0}, recovered[2] = {0, 0};
    // The first walk applies the view and sets statuses. The second builds the palette with
    // neither; multiplying it by the view afterwards must recover the same statuses: the root at z
    // = -50 is inside (2), and node 1 at x = 60 is beyond x = 50 (0x11).
    nnCalcMatrixPalette(pal, walked, o.obj, &view, &s.mstk, 0x11);
    nnCalcMatrixPalette(pal, nullptr, o.obj, nullptr, &s.mstk, 0);
    nnCalcMatrixPaletteMultiplyMatrix(viewPal, &view, pal, 2);
    nnCalcNodeStatusListMatrixPalette(recovered, viewPal, o.obj, 0x11);
    EXPECT_EQ(walked[0], 2u);
    EXPECT_EQ(walked[1], 0x11u);
    EXPECT_EQ(recovered[0], walked[0]);
    EXPECT_EQ(recovered[1], walked[1]);
}

TEST(NnClip, ObjectClipAtTheRootPose)
{
    perspectiveView();
    LoadedObject o(twoSpheres());
    NNS_MATRIX view;
    nnMakeTranslateMatrix(&view, 0, 0, -50);
    // 2 when the root pose is in view, 1 when the view puts it behind the eye.
    EXPECT_EQ(nnCheckObjectClip(o.obj, &view), 2u);
    nnMakeTranslateMatrix(&view, 0, 0, 50);
    EXPECT_EQ(nnCheckObjectClip(o.obj, &view), 1u);
    nnMakeTranslateMatrix(&view, 0, 0, -50);

    demodata::ModelSubmotion away = channel(0x100, 0x2, 0);
    demodata::keyF1(away, 0, 0);
    demodata::keyF1(away, 10, 200);
    LoadedMotion m(nodeMotion({away}, 10));
    // The two keys leave the object in view at frame 0 and out of view at frame 10; a null motion
    // keeps the rest pose.
    EXPECT_EQ(nnCheckObjectClipMotion(o.obj, m.mot, 0, &view), 2u);
    EXPECT_EQ(nnCheckObjectClipMotion(o.obj, m.mot, 10, &view), 1u);
    EXPECT_EQ(nnCheckObjectClipMotion(o.obj, nullptr, 10, &view), 2u);
    LoadedMotion material(nodeMotion({away}, 10, 0x20010));
    // Changing only the motion type to 0x20010 makes the check return 0xFFFFFFFF instead of a clip
    // result.
    EXPECT_EQ(nnCheckObjectClipMotion(o.obj, material.mot, 10, &view), 0xFFFFFFFFu);
    LoadedMotion inRange(nodeMotion({away}, 10, 0x10001));
    EXPECT_EQ(nnCheckObjectClipMotion(o.obj, inRange.mot, 10, &view), 2u) << "outside the range: rest pose";
}

TEST(NnClip, ExtensionNamesMatchWholeEntries)
{
    struct Case {
        const char* list;
        bool found;
    };
    // A name counts only as a whole space-separated entry: a longer entry that starts with it, or
    // one with a prefix, does not match, while an exact entry later in the list does.
    const Case cases[] = {
        {"GL_NV_half_float", true},
        {"GL_A GL_NV_half_float", true},
        {"GL_NV_half_float GL_B", true},
        {"GL_NV_half_float_extra GL_B", false},
        {"GL_NV_half_float2 GL_NV_half_float", true},
        {"XGL_NV_half_float", false},
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(nnIsExtensionSupported(c.list, "GL_NV_half_float"), c.found) << '"' << c.list << '"';
    }
}

TEST(NnClip, ConfigureQueriesGLAndLoadsTheProjection)
{
    testsupport::GlWindow win;
    ASSERT_TRUE(win.open(320, 240));
    NNS_CONFIG_GL config = {320, 240};
    nnConfigureSystemGL(&config);
    GLint units = 0;
    glGetIntegerv(0x8872, &units);
    EXPECT_GT(units, 0);
    EXPECT_EQ(nngGLExtensions.max_texture_units, units);
    const char* ext = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    EXPECT_EQ(nngGLExtensions.half_float, nnIsExtensionSupported(ext, "GL_NV_half_float"));
    EXPECT_EQ(nngGLExtensions.max_shininess, nngGLExtensions.light_max_exponent ? nngGLExtensions.max_shininess : 128.0f);
    EXPECT_EQ(nngScreen.cx, 160.0f);
    EXPECT_EQ(nngScreen.yad, -500.0f);
    EXPECT_EQ(nngClip2d.x1, 319.0f) << "one pixel short of the width";
    EXPECT_EQ(nngClip3d.y0, -120.0f);
    EXPECT_EQ(nngClip3d.f_clip, 10000.0f);
    EXPECT_FLOAT_EQ(nngCircumPoint[0].x, 1.0f);
    EXPECT_NEAR(nngCircumPoint[1].y, std::sin(18 * M_PI / 180), 1e-4);
    EXPECT_NEAR(nngCircumPoint[41].z, std::cos(18 * M_PI / 180), 1e-4);

    NNS_MATRIX44 proj;
    nnMakePerspectiveMatrix(&proj, 0x2000, 320.0f / 240.0f, 1, 1000);
    nnSetProjection(&proj, NNE_PROJECTION_TYPE_PERSPECTIVE);
    GLfloat back[16];
    glGetFloatv(GL_PROJECTION_MATRIX, back);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    for (int i = 0; i < 16; ++i) {
        // In GL's column-major array, i % 4 == 2 is the z row. Each element there becomes twice
        // proj's z-row element plus its w-row element; the other rows load unchanged.
        Float want = (i % 4 == 2) ? 2 * proj.M[i] + proj.M[i + 1] : proj.M[i];
        EXPECT_FLOAT_EQ(back[i], want) << "element " << i;
    }
    // The near plane lands on GL's -1 and the far plane on +1.
    for (Float z : {-1.0f, -1000.0f}) {
        Float clipZ = back[10] * z + back[14];
        Float clipW = back[11] * z + back[15];
        EXPECT_NEAR(clipZ / clipW, z == -1.0f ? -1.0f : 1.0f, 1e-3f);
    }
    // The global keeps proj exactly as given, not the adjusted form loaded into GL.
    EXPECT_EQ(std::memcmp(&nngProjectionMatrix, &proj, sizeof(proj)), 0);
}
