/*
 * Tests the simple shapes: plane vertices laid out by arrangement, sphere divisions and face
 * order, fan vertices and their turn toward a direction, and how planes and meshes set GL blending
 * and depth state. The pure-geometry tests need no GL scene; the picture test uses DrawScene and
 * reads the centre pixel after each draw. Sphere and fan vertices exist only after update or
 * makeFan, and a failed makeFan leaves the earlier mesh in place while marking the fan
 * uninitialised.
 */
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <vector>

#include "graphics/draw_scene.h"
#include "kernel/draw_fan.h"
#include "kernel/draw_mesh.h"
#include "kernel/draw_plane.h"

using nsSystem::nsMath::clVector3f;

namespace {

void expectVec(const NNS_VECTOR& v, float x, float y, float z, const char* what)
{
    // A tolerance of 1e-5 absorbs the rounding in the trigonometry behind the positions.
    EXPECT_NEAR(v.x, x, 1e-5f) << what;
    EXPECT_NEAR(v.y, y, 1e-5f) << what;
    EXPECT_NEAR(v.z, z, 1e-5f) << what;
}

}  // namespace

TEST(DrawShape, PlanesAreLaidOutByArrangement)
{
    struct Case {
        clDrawPlane::emArrangeMent arr;
        float v[4][3];
        float n[3];
    } cases[] = {
        {clDrawPlane::ARRANGEMENT_XY, {{-1, -2, 0}, {-1, 2, 0}, {1, -2, 0}, {1, 2, 0}}, {0, 0, 1}},
        {clDrawPlane::ARRANGEMENT_XZ, {{-1, 0, 2}, {-1, 0, -2}, {1, 0, 2}, {1, 0, -2}}, {0, 1, 0}},
        {clDrawPlane::ARRANGEMENT_YZ, {{0, -2, 1}, {0, 2, 1}, {0, -2, -1}, {0, 2, -1}}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        // A width of 2 and height of 4 give corners at ±1 and ±2 along the arrangement's two axes,
        // with the normal on the third axis.
        clDrawPlane p(2, 4, c.arr);
        for (int i = 0; i < 4; ++i) {
            expectVec(p.getVertex()[i].Pos, c.v[i][0], c.v[i][1], c.v[i][2], "position");
            expectVec(p.getVertex()[i].Nrm, c.n[0], c.n[1], c.n[2], "normal");
        }
        // The copy is taken before the unknown arrangement is tried, and both must still hold the
        // first layout afterwards.
        clDrawPlane copy = p;
        p.setPlane(5, 5, clDrawPlane::emArrangeMent(7));  // unknown: unchanged
        expectVec(p.getVertex()[3].Pos, c.v[3][0], c.v[3][1], c.v[3][2], "unchanged");
        expectVec(copy.getVertex()[3].Pos, c.v[3][0], c.v[3][1], c.v[3][2], "copy");
    }
}

TEST(DrawShape, SpheresClampTheirDivisionsAndBuildFacesByBand)
{
    clDrawMeshSphere small, same;
    // These arguments give the same vertices as the 3, 2, 1.0 sphere: 9 vertices as 3 rings of 3,
    // and 12 faces as 2 bands × 3 slices × 2 triangles.
    EXPECT_TRUE(small.create(2, 1, 0.0f, 5));
    EXPECT_TRUE(same.create(3, 2, 1.0f, 5));
    EXPECT_EQ(small.getVertexNum(), 9);
    EXPECT_EQ(small.getFaceNum(), 12);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(small.getVertexDef()[i].m_x, same.getVertexDef()[i].m_x);
        EXPECT_EQ(small.getVertexDef()[i].m_y, same.getVertexDef()[i].m_y);
    }
    // Ring 0 is the top, ring 2 the bottom; the first faces of band 0.
    EXPECT_NEAR(small.getVertexDef()[0].m_y, 1.0f, 1e-6f);
    EXPECT_NEAR(small.getVertexDef()[8].m_y, -1.0f, 1e-6f);
    // Vertex 4 is ring 1, slice 1, at 120° around the axis and on the unit equator.
    EXPECT_NEAR(small.getVertexDef()[4].m_x, std::sin(120.0f * 3.14159265f / 180.0f), 1e-5f);
    // Each slice of a band adds two triangles joining ring 0's vertices s and s + 1 to ring 1's s
    // + 3 and s + 4.
    const int want[4][3] = {{0, 1, 3}, {1, 4, 3}, {1, 2, 4}, {2, 5, 4}};
    for (int f = 0; f < 4; ++f) {
        for (int k = 0; k < 3; ++k) EXPECT_EQ(small.getFace()[f].link[k], want[f][k]) << f;
    }
    EXPECT_EQ(small.getFace()[4].link[1], 0);  // the last slice wraps to the first
    EXPECT_TRUE(small.getVertex().empty());   // nothing to draw before update
    small.setPosition(1, 2, 3);
    small.update();
    // update expands the 12 faces into a triangle list of 12 × 3 = 36 vertices.
    ASSERT_EQ(small.getVertex().size(), 36u);
    EXPECT_EQ(small.getTriangleType(), NNE_PRIM_TRIANGLE_LIST);
    // The top vertex (0, 1, 0) is moved by the position (1, 2, 3).
    expectVec(small.getVertex()[0].Pos, 1, 3, 3, "top, moved");
    expectVec(small.getVertex()[0].Nrm, 0, 1, 0, "top normal");
}

TEST(DrawShape, FansSpanTheirAngleAndFollowTheirDirection)
{
    clDrawFan fan;
    EXPECT_FALSE(fan.isInitialized());
    fan.draw();  // no mesh yet: nothing happens
    // The 10 vertices are 5 inner and outer pairs across 90°: pair 0 lies at -45°, pair 2 on the
    // +z centre line, and pair 4 at +45°, at radii 2 and 10.
    ASSERT_TRUE(fan.makeFan(10, 2, 90, 3));
    EXPECT_EQ(fan.getVertexNum(), 10);
    const std::vector<NNS_PRIM3D_PN>& v = fan.getMesh()->getVertex();
    ASSERT_EQ(v.size(), 10u);
    const float s = std::sqrt(0.5f);
    expectVec(v[0].Pos, -2 * s, 0, 2 * s, "first inner at -45");
    expectVec(v[1].Pos, -10 * s, 0, 10 * s, "first outer at -45");
    expectVec(v[9].Pos, 10 * s, 0, 10 * s, "last outer at +45");
    expectVec(v[5].Pos, 0, 0, 10, "centre line along +z");
    expectVec(v[5].Nrm, 0, 1, 0, "normal up");

    // The direction's y does not tilt the fan; the centre line turns to +x, so outer vertex 5 is
    // pos + (10, 0, 0) and inner vertex 4 is pos + (2, 0, 0).
    fan.update(clVector3f(1, 0.5f, 2), clVector3f(1, 7, 0));
    expectVec(fan.getMesh()->getVertex()[5].Pos, 11, 0.5f, 2, "centre line turned to +x");
    expectVec(fan.getMesh()->getVertex()[4].Pos, 3, 0.5f, 2, "apex side at pos");

    struct Bad {
        float out, in, angle;
        int partition;
    } bad[] = {{2, 10, 90, 4}, {10, 2, 90, 0}, {0, 0, 90, 4}, {10, -1, 90, 4}};
    for (const Bad& b : bad) {
        EXPECT_FALSE(fan.makeFan(b.out, b.in, b.angle, b.partition));
        EXPECT_FALSE(fan.isInitialized());
        EXPECT_EQ(fan.getMesh()->getVertex().size(), 10u);  // the earlier mesh stays
    }
    fan.update(clVector3f(0, 0, 0), clVector3f(0, 0, 1));  // uninitialised: no change
    expectVec(fan.getMesh()->getVertex()[5].Pos, 11, 0.5f, 2, "unchanged");
}

class DrawShapePicture : public graphicstest::DrawScene {};

TEST_F(DrawShapePicture, OpaqueColoursDrawWithoutBlendingAndMeshesRestoreDepth)
{
    struct Case {
        float alpha;
        bool blend;
    } cases[] = {{1.0f, false}, {0.99f, true}};
    for (const Case& c : cases) {
        clear();
        clDrawPlane p(1, 1, clDrawPlane::ARRANGEMENT_XY);
        p.setColor(1, 0, 0, c.alpha);
        p.setDraw(true);
        p.draw();
        EXPECT_EQ(glIsEnabled(GL_BLEND) != 0, c.blend) << c.alpha;
        glFinish();
        std::vector<int> px = pixel(32, 32);
        EXPECT_GT(px[0], 200) << c.alpha;
        EXPECT_LT(px[1] + px[2], 20) << c.alpha;

        // The mesh quad sits at z = 1, nearer the camera than the plane.
        const clVector3f quad[4] = {{-0.5f, -0.5f, 1}, {0.5f, -0.5f, 1}, {-0.5f, 0.5f, 1}, {0.5f, 0.5f, 1}};
        const clVector3f up[4] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
        clDrawMesh m(4, quad, up);
        m.setColor(0, 1, 0, c.alpha);
        m.setDepthTest(false);
        // Until setDraw(true) is called, draw does nothing, so the pixel stays red.
        m.draw();  // not drawn yet
        glFinish();
        EXPECT_GT(pixel(32, 32)[0], 200);
        m.setDraw(true);
        m.draw();
        EXPECT_EQ(glIsEnabled(GL_BLEND) != 0, c.blend) << c.alpha;
        // After drawing, depth testing is back on and depth writes are enabled, even though the
        // mesh drew with its depth test off.
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
        GLboolean mask = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
        EXPECT_TRUE(mask);
        glFinish();
        EXPECT_GT(pixel(32, 32)[1], 200) << c.alpha;
    }
}
