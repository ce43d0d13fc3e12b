/*
 * Checks how sprite entries turn position, pivot, scale, rotation, a matrix and corner offsets
 * into the four corners of their quad, and how grid cells, colour transforms and texture turns set
 * their texture coordinates and colours. The fixture binds a small image-manager table whose file
 * sizes give each entry its quad size. Each test builds entries on those rows, calls setters and
 * apply, and then reads the entry's public fields.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "sprite/sprite_entry.h"
#include "sprite_fixture.h"

namespace {

// Entries read their file's quad size from the image manager: row 2 is a
// 100 x 50 file, row 3 a 16 x 4 grid of 8 x 8 cells.
class SpriteEntry : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_rows = {{"", false, 0, 0, nsImage::SCENE_ID_NONE},
                  {"", false, 0, 0, nsImage::SCENE_ID_NONE},
                  {"a.dds", true, 100, 50, nsImage::SCENE_ID_NONE},
                  {"font.dds", true, 128, 32, nsImage::SCENE_ID_NONE}};
        ASSERT_NE(clImageResourceManager::create(m_rows.data(), int(m_rows.size())), nullptr);
    }
    void TearDown() override { clImageResourceManager::destroy(); }
    std::vector<clImageResourceManager::stFileData> m_rows;
};

struct Corners {
    float p[4][2];
};

void expectCorners(const clSpriteRootEntry& e, const Corners& c)
{
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(e.m_vertex.m_p[k].x, c.p[k][0], 1e-4) << "corner " << k;
        EXPECT_NEAR(e.m_vertex.m_p[k].y, c.p[k][1], 1e-4) << "corner " << k;
    }
}

}  // namespace

TEST_F(SpriteEntry, PlacementByPositionScalePivotRotationAndCornerOffsets)
{
    const clPoint2f offsets[4] = {{10, 0}, {0, 0}, {0, 0}, {0, 10}};
    // For pivot and scale, file 2 is 100 x 50 and is scaled 2 x 1 to 200 x 50 with the pivot at
    // its middle, so x runs from 10 - 100 = -90 to 110 and y from 20 - 25 = -5 to 45. In the
    // offset case, corner 3 is lifted by 10 in y at scale 1, to 55.
    struct Case {
        const char* what;
        float rot;
        bool offset;
        Corners expect;
    } cases[] = {
        {"pivot and scale", 0.0f, false, {{{-90, -5}, {110, -5}, {110, 45}, {-90, 45}}}},
        // (-100, -25) about the position turns to (25, -100).
        {"quarter turn", float(M_PI / 2), false, {{{35, -80}, {35, 120}, {-15, 120}, {-15, -80}}}},
        // Offsets move corners before the scale: +10 in x becomes +20.
        {"corner offsets", 0.0f, true, {{{-70, -5}, {110, -5}, {110, 45}, {-90, 55}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clSpriteEntry e(2, false);
        e.setPosition(10, 20, 0);
        e.setCenter(0.5f, 0.5f);
        e.setScale(2, 1);
        e.m_rot = c.rot;
        if (c.offset) {
            e.setOffsetVertex(offsets);
        }
        e.apply();
        expectCorners(e, c.expect);
    }

    // The matrix entry has no pivot: the quad runs from (0, 0) to (100, 50), x is doubled and
    // shifted by 5, and y is shifted by 6, so corner 3 (0, 50), offset to (0, 60), lands on (5,
    // 66).
    clSpriteMatrixEntry m(2, false);
    const float mat[6] = {2, 0, 0, 1, 5, 6};
    m.setMatrix(mat);
    m.setOffsetVertex(offsets);
    m.apply();
    // Offsets before the matrix: corner 0 (10, 0) maps to (25, 6).
    expectCorners(m, {{{25, 6}, {205, 6}, {205, 56}, {5, 66}}});
}

TEST_F(SpriteEntry, StaleCornersStayUntilRequestApply)
{
    clSpriteEntry e(2, false);
    e.setPosition(10, 20, 0);
    e.apply();
    e.m_position.x = 500;  // changed behind the setters
    // apply keeps the corners it last made until a setter or requestApply asks for new ones, so a
    // field written directly is ignored until requestApply.
    e.apply();
    EXPECT_EQ(e.m_vertex.m_p[0].x, 10.0f);
    e.requestApply();
    e.apply();
    EXPECT_EQ(e.m_vertex.m_p[0].x, 500.0f);
}

TEST_F(SpriteEntry, GridCellsColoursAndTextureTurns)
{
    // 16 x 4 cells of 8 x 8 pixels on a 128 x 32 file.
    clSpriteRectIndexEntry font(3, 16, 4, 0.0f, 0.0f, 8.0f, 8.0f, false);
    // Index 63 is the last cell, column 15 of row 3, so u = 15/16 and v = 3/4. Index 65 is past
    // the 64 cells, so it is refused and the coordinates of 63 remain. Index 17 is column 1 of row
    // 1.
    struct Cell {
        unsigned index;
        bool ok;
        float u, v;  // top-left texture corner afterwards
    } cells[] = {{63, true, 15 / 16.0f, 0.75f}, {65, false, 15 / 16.0f, 0.75f}, {17, true, 1 / 16.0f, 0.25f}};
    for (const Cell& c : cells) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(font.setIndex(c.index), c.ok);
        EXPECT_FLOAT_EQ(font.m_uv[0].x, c.u);
        EXPECT_FLOAT_EQ(font.m_uv[0].y, c.v);
        EXPECT_FLOAT_EQ(font.m_uv[2].x, c.u + 1 / 16.0f);
    }
    font.apply();
    EXPECT_FLOAT_EQ(font.m_vertex.m_p[2].x - font.m_vertex.m_p[0].x, 8.0f) << "scale 1 draws one cell";

    clSpriteEntry e(2, false);
    // The channels come in 1/256 steps, in the order modulate red, green, blue, alpha, then offset
    // red, green, blue, alpha, so 256 gives 1.0 and 128 gives 0.5. Nothing is clamped, so 512
    // gives 2.0 and -128 gives -0.5.
    e.setColorTransform(256, 256, 256, 128, 0, 0, 0, 0);
    EXPECT_EQ(e.m_modulate_color.a, 0.5f);
    EXPECT_EQ(e.m_modulate_color.r, 1.0f);
    e.setColorTransform(255, 0, 512, 256, 256, -128, 0, 64);
    EXPECT_EQ(e.m_modulate_color.r, 255 / 256.0f);
    EXPECT_EQ(e.m_modulate_color.b, 2.0f);
    EXPECT_EQ(e.m_offset_color.g, -0.5f);
    EXPECT_EQ(e.m_offset_color.a, 0.25f);

    e.setRotateUV(float(M_PI / 2));
    // (0, 0) turns about the centre to (0, 1).
    EXPECT_NEAR(e.m_uv[0].x, 0.0f, 1e-6);
    EXPECT_NEAR(e.m_uv[0].y, 1.0f, 1e-6);
}
