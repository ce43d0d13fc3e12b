/*
 * Tests for the demo data writer. Writing the demo tree into a temporary directory creates its
 * config and global folders. writeFile fails with a message on a path that cannot exist. Each face
 * that boxFaces builds is wound and lit outwards.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "datawriter/demo_tree.h"
#include "datawriter/model_writer.h"
#include "support/test_support.h"

TEST(Tools, DemoTreeHasItsFolders)
{
    testsupport::TempDir dir;
    std::string error;
    ASSERT_TRUE(demodata::writeDemoTree(dir.path(), &error)) << error;
    struct stat st;
    EXPECT_EQ(stat((dir / "data-kelmor/config").c_str(), &st), 0);
    EXPECT_EQ(stat((dir / "data-global").c_str(), &st), 0);
}

TEST(Tools, WriteFileReportsFailure)
{
    std::string error;
    EXPECT_FALSE(demodata::writeFile("/proc/no/such/place/file", "x", &error));
    EXPECT_FALSE(error.empty());
}

// Every face of the demo box is counter-clockwise seen from outside, so a
// box drawn with back faces culled is solid from all six sides.
TEST(Tools, BoxFacesWindOutwards)
{
    demodata::ModelVertexList v;
    demodata::ModelPrimList p;
    const float c[3] = {1.0f, 2.0f, 3.0f}, h[3] = {0.5f, 1.0f, 2.0f};
    demodata::boxFaces(v, p, c, h);
    // Six faces, each a strip of four vertex indices, which the loop below splits into two
    // triangles.
    ASSERT_EQ(p.prims.size(), 6u);
    for (size_t f = 0; f < p.prims.size(); ++f) {
        const std::vector<uint16_t>& strip = p.prims[f];
        ASSERT_EQ(strip.size(), 4u);
        auto at = [&](int k, int axis) { return v.positions[strip[k] * 3 + axis]; };
        // Both triangles of the strip (the second is wound 1, 3, 2).
        const int tris[2][3] = {{0, 1, 2}, {1, 3, 2}};
        for (const auto& t : tris) {
            float e1[3], e2[3], centre[3];
            for (int i = 0; i < 3; ++i) {
                e1[i] = at(t[1], i) - at(t[0], i);
                e2[i] = at(t[2], i) - at(t[0], i);
                // The face's centroid taken relative to the box centre c, so this vector points
                // from the box out through the face.
                centre[i] = (at(0, i) + at(1, i) + at(2, i) + at(3, i)) * 0.25f - c[i];
            }
            const float cross[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                                    e1[0] * e2[1] - e1[1] * e2[0]};
            float outward = 0.0f, along_normal = 0.0f;
            for (int i = 0; i < 3; ++i) {
                // A positive dot product of the triangle's cross product with that direction means
                // the triangle is counter-clockwise seen from outside; the stored normal of its
                // first vertex must point the same way.
                outward += cross[i] * centre[i];
                along_normal += cross[i] * v.normals[strip[t[0]] * 3 + i];
            }
            EXPECT_GT(outward, 0.0f) << "face " << f;
            EXPECT_GT(along_normal, 0.0f) << "face " << f;
        }
    }
}
