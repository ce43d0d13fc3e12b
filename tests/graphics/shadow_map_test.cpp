/*
 * Tests the shadow map in three parts: the configuration read from a script's getParam for each
 * stage and kind, the matrix that takes points into map coordinates, and a rendered scene where a
 * box shadows a plane. The ShadowMap fixture extends DrawScene; it writes the configuration script
 * and sizes the FBO list, then creates the FBO manager and the shadow map in that order. TearDown
 * undoes them in reverse, after clearing the material's shadow map control. Matrices are compared
 * against a product built by hand in doubles with M4, and the picture against pixel probes and a
 * stored PPM.
 */
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "datawriter/dds_writer.h"
#include "datawriter/model_writer.h"
#include "datawriter/shadow_conf.h"
#include "fbo_param_list.h"
#include "graphics/draw_scene.h"
#include "kernel/draw_object.h"
#include "kernel/fbo.h"
#include "kernel/shadow_map.h"
#include "nn/nncamera.h"
#include "nn/nnmaterial.h"

namespace {

using namespace demodata;

void writeText(const std::string& path, const std::string& text)
{
    // The temporary stream is flushed and closed at the end of the statement, so the file is
    // complete before it is read.
    std::ofstream(path) << text;
}

TEST(ShadowMapConfig, ReadsTheScriptsTableOrZeros)
{
    testsupport::TempDir dir;
    writeText(dir / "demo.nut", shadowMapConfNutText());
    clShadowMap::clConfig demo((dir / "demo.nut").c_str());
    EXPECT_TRUE(demo.isLoad());
    // Each row holds a stage, a kind, the light position, the front offset and the shadow colour
    // that the demo script gives for them.
    struct Case {
        int stage, kind;
        float x, y, z, front, r, g, b;
    } cases[] = {
        {0, 0, 30, 120, 20, 2, 0.45f, 0.35f, 0.3f},
        {1, 1, -200, 320, 160, 60, 0.25f, 0.35f, 0.25f},
        {3, 0, 0, 200, 0, 2, 0.3f, 0.3f, 0.35f},
    };
    for (const Case& c : cases) {
        const clShadowMap::clConfig::stShadowState& s = demo.getShadowState(c.stage, c.kind);
        EXPECT_FLOAT_EQ(s.ligth_pos.x, c.x) << c.stage << c.kind;
        EXPECT_FLOAT_EQ(s.ligth_pos.y, c.y) << c.stage << c.kind;
        EXPECT_FLOAT_EQ(s.ligth_pos.z, c.z) << c.stage << c.kind;
        EXPECT_FLOAT_EQ(s.target_front_offset, c.front) << c.stage << c.kind;
        EXPECT_FLOAT_EQ(s.shadow_col_r, c.r);
        EXPECT_FLOAT_EQ(s.shadow_col_g, c.g);
        EXPECT_FLOAT_EQ(s.shadow_col_b, c.b);
    }

    // Hides the load error printed for the missing file.
    testing::internal::CaptureStderr();
    clShadowMap::clConfig missing((dir / "missing.nut").c_str());
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(missing.isLoad());

    // A script that sets only the colours (and reads its stage as a number).
    writeText(dir / "colours.nut",
              "COLOR_R <- 0; COLOR_G <- 0; COLOR_B <- 0;\n"
              "function getParam(stage, kind) { COLOR_R = 0.1 * stage; COLOR_G = 0.5; COLOR_B = kind; }\n");
    clShadowMap::clConfig colours((dir / "colours.nut").c_str());
    EXPECT_TRUE(colours.isLoad());
    for (int stage = 0; stage < 4; ++stage) {
        for (int kind = 0; kind < 2; ++kind) {
            const clShadowMap::clConfig::stShadowState& m = missing.getShadowState(stage, kind);
            const clShadowMap::clConfig::stShadowState& s = colours.getShadowState(stage, kind);
            // A sum of 0 stands in for every field being zero when no script was loaded.
            EXPECT_EQ(m.ligth_pos.x + m.ligth_pos.y + m.ligth_pos.z + m.target_front_offset, 0.0f);
            EXPECT_EQ(m.shadow_col_r + m.shadow_col_g + m.shadow_col_b, 0.0f);
            EXPECT_EQ(s.ligth_pos.x, 0.0f);
            EXPECT_EQ(s.ligth_pos.y, 0.0f);
            EXPECT_EQ(s.ligth_pos.z, 0.0f);
            EXPECT_EQ(s.target_front_offset, 0.0f);
            // stage reaches the script as a number, so 0.1 * stage gives 0, 0.1, 0.2, 0.3; kind
            // comes back as blue 0 or 1.
            EXPECT_FLOAT_EQ(s.shadow_col_r, 0.1f * stage);
            EXPECT_FLOAT_EQ(s.shadow_col_g, 0.5f);
            EXPECT_FLOAT_EQ(s.shadow_col_b, float(kind));
        }
    }
}

// Row-major 4 x 4 in doubles, for matrices computed by hand.
struct M4 {
    // Zero-initialised, so the operator* sums start from zero.
    double m[4][4] = {};
    static M4 unit()
    {
        M4 r;
        for (int i = 0; i < 4; ++i) r.m[i][i] = 1;
        return r;
    }
    // r[i][j] = sum over k of m[i][k] * b[k][j]; A * B applied to a column vector applies B first.
    M4 operator*(const M4& b) const
    {
        M4 r;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                for (int k = 0; k < 4; ++k) r.m[i][j] += m[i][k] * b.m[k][j];
        return r;
    }
};

class ShadowMap : public graphicstest::DrawScene {
protected:
    void SetUp() override
    {
        // The FBO manager is made with 64 x 64 sizes before clShadowMap::create, and the config
        // script is written before either of them.
        DrawScene::SetUp();
        const std::string conf = shadowMapConfNutText();
        write("data-kelmor/config/shadow_map_conf.nut", std::vector<uint8_t>(conf.begin(), conf.end()));
        fboParamListSetSize(64, 64, 64, 64);
        ASSERT_TRUE(clFrameBufferObjectManager::create(l_fbo_param_list, DRAW_BUFFER_ID_TERMINAL));
        // Keeps create's printed messages out of the test output.
        testing::internal::CaptureStdout();
        bool made = clShadowMap::create();
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(made);
    }
    void TearDown() override
    {
        // The shadow map material control is cleared before the map it used is destroyed.
        nnSetMaterialControlShadowMapGL(NNE_SHADOWMAP_1, 0, nullptr, 0, 0, 0);
        clShadowMap::destroy();
        clFrameBufferObjectManager::destroy();
        DrawScene::TearDown();
    }
    static void lookAt(float ex, float ey, float ez)
    {
        // Eye at (ex, ey, ez) looking at the origin with y up; setup() makes the new camera matrix
        // take effect.
        NNS_CAMERA_TARGET_UPVECTOR cam{};
        cam.Position = {ex, ey, ez};
        cam.Target = {0, 0, 0};
        cam.UpVector = {0, 1, 0};
        NNS_MATRIX m;
        nnMakeTargetUpVectorCameraViewMatrix(&m, &cam);
        clGraphics::getInstance().getView().setCameraMatrix(m);
        clGraphics::getInstance().getView().setup();
    }
};

TEST_F(ShadowMap, MapMatrixIsBiasProjectionLightAndInverseCamera)
{
    clShadowMap& s = clShadowMap::getInstance();
    // 512 is also the texture size mapRed assumes.
    EXPECT_EQ(s.getWidth(), 512.0f);
    for (int id = 0; id < 3; ++id) {
        // i % 5 == 0 picks elements 0, 5, 10 and 15, the diagonal, so every map matrix starts as
        // the identity.
        for (int i = 0; i < 16; ++i) EXPECT_EQ(s.getMapMatrix(emShadowMapId(id))[i], i % 5 == 0 ? 1.0f : 0.0f);
    }
    // The scene camera stands at z = 6 (DrawScene); the light at (0, 10, 0)
    // looks down at the origin with the target's x axis to its right.
    s.setLightPosition(0, 10, 0);
    s.setTargetPosition(0, 0, 0);
    clMatrix posture;
    posture.identity();
    s.setTargetPosture(posture);
    const int index = clGraphics::getInstance().getViewStackIndex();
    // A begin pushes the light's view and binds the shadow buffer; end pops it and binds the
    // terminal buffer again.
    s.beginMakeShadowMap(SHADOW_MAP_ID_DEFAULT);
    EXPECT_EQ(clGraphics::getInstance().getViewStackIndex(), index + 1);
    s.beginMakeShadowMap(SHADOW_MAP_ID_STAGE);  // ignored: a map is being made
    EXPECT_EQ(clGraphics::getInstance().getViewStackIndex(), index + 1);
    EXPECT_EQ(clFrameBufferObjectManager::getInstance().getBind(), DRAW_BUFFER_ID_SHADOW);
    s.endMakeShadowMap();
    EXPECT_EQ(clGraphics::getInstance().getViewStackIndex(), index);
    EXPECT_EQ(clFrameBufferObjectManager::getInstance().getBind(), DRAW_BUFFER_ID_TERMINAL);

    // By hand: eye axes right (1, 0, 0), up (0, 0, -1), back (0, 1, 0).
    M4 light = M4::unit();
    // Rows are the eye axes: row 1 up (0, 0, -1), row 2 back (0, 1, 0), with translation -back·eye
    // = -10, so the light at (0, 10, 0) lands at the eye-space origin.
    light.m[1][1] = 0, light.m[1][2] = -1;
    light.m[2][1] = 1, light.m[2][2] = 0, light.m[2][3] = -10;
    M4 invCam = M4::unit();
    // Inverse of the scene camera at z = 6: moves scene eye-space points back to world space.
    invCam.m[2][3] = 6;
    // The library's perspective: half of 0x1FFF by a shift, depth -n/(f-n).
    const double f = 1.0 / std::tan((0x1FFF >> 1) * 2 * 3.14159265358979 / 65536.0), n = 1, fa = 100000;
    M4 proj;
    proj.m[0][0] = f, proj.m[1][1] = f;
    proj.m[2][2] = -n / (fa - n), proj.m[2][3] = -n * fa / (fa - n);
    // Makes w = -z of the eye-space point, for the perspective divide.
    proj.m[3][2] = -1;
    M4 bias = M4::unit();
    // Scales x and y from -1..1 to 0..1; z is only offset by 1.
    bias.m[0][0] = bias.m[1][1] = 0.5;
    bias.m[0][3] = bias.m[1][3] = 0.5, bias.m[2][3] = 1;
    // Applied right to left: scene eye space to world, world to light eye space, then projection
    // and bias.
    M4 want = bias * proj * light * invCam;
    const float* got = s.getMapMatrix(SHADOW_MAP_ID_DEFAULT);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            // got is column-major as GL stores it, so row r, column c is at 4c + r; the tolerance
            // grows with the value's size.
            EXPECT_NEAR(got[4 * c + r], want.m[r][c], 1e-4 * (1 + std::fabs(want.m[r][c]))) << r << "," << c;
        }
    }
    // Only the default map was made, so the stage map is still the identity.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(s.getMapMatrix(SHADOW_MAP_ID_STAGE)[i], i % 5 == 0 ? 1.0f : 0.0f);

    // An end without a begin changes no matrix, view or binding.
    std::vector<float> before(got, got + 16);
    s.setLightPosition(5, 5, 5);
    s.endMakeShadowMap();
    EXPECT_EQ(std::vector<float>(got, got + 16), before);
    EXPECT_EQ(clGraphics::getInstance().getViewStackIndex(), index);

    // A target at the light: a zero up vector and no division by zero.
    s.setTargetPosition(5, 5, 5);
    // Target and light are both at (5, 5, 5), so the light has no direction; every matrix must
    // still come out finite.
    s.beginMakeShadowMap(SHADOW_MAP_ID_STAGE);
    s.endMakeShadowMap();
    const float* stage = s.getMapMatrix(SHADOW_MAP_ID_STAGE);
    const NNS_MATRIX& cam = s.getLightView().getCameraMatrix();
    const NNS_MATRIX& inv = s.getLightView().getInvertCameraMatrix();
    for (int i = 0; i < 16; ++i) {
        EXPECT_TRUE(std::isfinite(stage[i])) << i;
        EXPECT_TRUE(std::isfinite(cam.M[i])) << i;
        EXPECT_TRUE(std::isfinite(inv.M[i])) << i;
    }
}

// A grey plane on y = 0 and a box of half size 0.5 at y = 1.5 above it; the
// light straight above, the camera up and behind.
Model plane()
{
    // Starts from a box model for its material and texture, then swaps in a single strip of four
    // vertices.
    Model m = boxModel("grey.dds", 1.0f);
    ModelVertexList v;
    std::vector<uint16_t> strip;
    // In the order (-3, -3), (-3, 3), (3, -3), (3, 3) the strip's two triangles cover the 6 x 6
    // square.
    const float xs[4] = {-3, -3, 3, 3}, zs[4] = {-3, 3, -3, 3};  // facing up
    for (int k = 0; k < 4; ++k) {
        strip.push_back(uint16_t(k));
        v.positions.insert(v.positions.end(), {xs[k], 0.0f, zs[k]});
        v.normals.insert(v.normals.end(), {0, 1, 0});
        v.uvs.insert(v.uvs.end(), {xs[k] > 0 ? 1.0f : 0.0f, zs[k] > 0 ? 1.0f : 0.0f});
    }
    m.vtxLists = {v};
    ModelPrimList p;
    p.prims = {strip};
    m.primLists = {p};
    m.materials[0].flag = 0x2;  // not lit: the picture shows the shadow alone
    return m;
}

// The red channel of a map's colour texture.
std::vector<uint8_t> mapRed(GLuint texture)
{
    // One byte a texel for a 512 x 512 map; the alignment of 1 keeps rows packed tight.
    std::vector<uint8_t> red(512 * 512);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RED, GL_UNSIGNED_BYTE, red.data());
    return red;
}

std::vector<uint8_t> readFrame()
{
    // Rows of 64 * 3 = 192 bytes, bottom row first.
    std::vector<uint8_t> px(64 * 64 * 3);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 64, 64, GL_RGB, GL_UNSIGNED_BYTE, px.data());
    return px;
}

// Binary PPM, bottom row first (as GL reads it).
bool readPpm(const std::string& path, std::vector<uint8_t>* px)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int w = 0, h = 0, max = 0;
    in >> magic >> w >> h >> max;
    // Skips the single whitespace byte between the header and the binary pixels.
    in.get();
    // Only 64 x 64 pictures with maximum 255 are accepted, the size readFrame produces.
    if (magic != "P6" || w != 64 || h != 64 || max != 255) return false;
    px->resize(64 * 64 * 3);
    in.read(reinterpret_cast<char*>(px->data()), std::streamsize(px->size()));
    // False when the file holds fewer than 12288 pixel bytes.
    return bool(in);
}

TEST_F(ShadowMap, ABoxCastsASoftShadowOnThePlaneBelow)
{
    // White box over a grey (0xC0) plane, both under s/ in the scene's folder.
    write("s/plane.lno", writeModelFile(plane()));
    write("s/grey.dds", checkerDds(4, 0xFFC0C0C0, 0xFFC0C0C0));
    write("s/box.lno", writeModelFile(boxModel("box.dds", 0.5f)));
    write("s/box.dds", checkerDds(4, 0xFFFFFFFF, 0xFFFFFFFF));
    clDrawObject ground, box;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(ground.load(path("s/plane.lno").c_str(), nullptr, nullptr));
    ASSERT_TRUE(box.load(path("s/box.lno").c_str(), nullptr, nullptr));
    testing::internal::GetCapturedStderr();
    NNS_MATRIX up;
    nnMakeTranslateMatrix(&up, 0, 1.5f, 0);
    // The box's centre goes to y = 1.5, so its bottom face sits 1.0 above the plane.
    box.setPostureMatrix(up);

    lookAt(0, 7, 5);
    clShadowMap& s = clShadowMap::getInstance();
    s.setLightPosition(0, 10, 0);
    s.setTargetPosition(0, 0, 0);
    clMatrix posture;
    posture.identity();
    s.setTargetPosture(posture);
    std::vector<uint8_t> hard, soft;
    // With shadow, the map is made from the box alone; its red channel is copied before and after
    // makeSoftShadow, and the colour and material control are then set for the plane's draw.
    auto frame = [&](bool shadow) {
        clear();
        nnInitPreviousMaterialValueGL();
        if (shadow) {
            s.beginMakeShadowMap(SHADOW_MAP_ID_DEFAULT);
            box.updateDrawShadow(false, false);
            box.drawToShadowMap(DRAW_MODE_ALL, SHADOW_MAP_ID_DEFAULT);
            s.endMakeShadowMap();
            hard = mapRed(s.getMapNameColor(SHADOW_MAP_ID_DEFAULT));
            s.makeSoftShadow(SHADOW_MAP_ID_DEFAULT);
            soft = mapRed(s.getMapNameColor(SHADOW_MAP_ID_DEFAULT));
            s.setShadowColor(SHADOW_MAP_ID_DEFAULT, 0.25f, 0.25f, 0.5f);
            s.setMaterialControlShadowMap(SHADOW_MAP_ID_DEFAULT);
            // Turns on every colour channel again, so the plane's draw writes all of them.
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        }
        // Resets the material cache again so the plane's material is sent in full after the map
        // pass.
        nnInitPreviousMaterialValueGL();
        ground.updateAfterView(false, false);
        if (shadow) {
            ground.drawAndShadow(DRAW_MODE_ALL);
        } else {
            ground.drawAndView(DRAW_MODE_ALL);
        }
        glFinish();
        return readFrame();
    };
    // Both frames share one camera, so pixels can be compared at the same places.
    const std::vector<uint8_t> lit = frame(false);
    const std::vector<uint8_t> shaded = frame(true);
    ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // The blur leaves values between lit and shadowed along the caster's edge.
    auto between = [](const std::vector<uint8_t>& m) {
        int n = 0;
        // Values strictly between 8 and 247 are neither clearly lit nor clearly shadowed.
        for (uint8_t v : m) n += v > 8 && v < 247;
        return n;
    };
    auto dark = [](const std::vector<uint8_t>& m) {
        int n = 0;
        for (uint8_t v : m) n += v < 128;
        return n;
    };
    // The hard map is two-valued; after the blur more than 100 texels are in between, while the
    // dark area stays within a quarter of its size.
    EXPECT_GT(dark(hard), 100);
    EXPECT_EQ(between(hard), 0);
    EXPECT_GT(between(soft), 100);
    EXPECT_NEAR(dark(soft), dark(hard), dark(hard) / 4);

    // The point below the box, (0, 0, 0), and a point of the plane off to the side.
    auto at = [](const std::vector<uint8_t>& px, int x, int y) {
        const uint8_t* p = &px[size_t(y * 64 + x) * 3];
        return std::vector<int>{p[0], p[1], p[2]};
    };
    auto project = [](float x, float y, float z, int* px, int* py) {
        const clView& v = clGraphics::getInstance().getView();
        NNS_VECTOR w = {x, y, z}, e;
        nnTransformVector(&e, &v.getCameraMatrix(), &w);
        // A 45-degree field of view (22.5 on each side) spread over 64 pixels about the centre; a
        // point straight ahead, e.x = e.y = 0, lands at (32, 32). -e.z is used because the eye
        // looks down -z.
        const float f = 1.0f / std::tan(22.5f * 3.14159265f / 180.0f);
        *px = int(32 + 32 * f * e.x / -e.z);
        *py = int(32 + 32 * f * e.y / -e.z);
    };
    int cx, cy, sx, sy;
    project(0, 0, 0, &cx, &cy);
    // (2.2, 0, 1.5) lies on the plane but away from the box's shadow.
    project(2.2f, 0, 1.5f, &sx, &sy);
    const std::vector<int> under = at(shaded, cx, cy), side = at(shaded, sx, sy), bare = at(lit, cx, cy);
    EXPECT_GT(bare[0], 150) << "without the map the plane is lit";
    EXPECT_NEAR(side[0], at(lit, sx, sy)[0], 3) << "outside the shadow the plane stays lit";
    // The plane under the box keeps under 40% of its lit red, and the shadow colour (0.25, 0.25,
    // 0.5) leaves blue above red.
    EXPECT_LT(under[0], bare[0] * 0.4) << "under the box: darkened toward the shadow colour";
    EXPECT_GT(under[2], under[0]) << "the shadow takes the map's bluish colour";

    // The picture as a whole, against the stored one.
    const std::string ref = std::string(KELMOR_SOURCE_DIR) + "/tests/graphics/reference/box_shadow.ppm";
    // With this variable set, the reference is rewritten from this run before it is read back, so
    // the comparison below matches.
    if (std::getenv("KELMOR_WRITE_REFERENCE") != nullptr) {
        std::ofstream out(ref, std::ios::binary);
        out << "P6\n64 64\n255\n";
        out.write(reinterpret_cast<const char*>(shaded.data()), std::streamsize(shaded.size()));
    }
    std::vector<uint8_t> want;
    ASSERT_TRUE(readPpm(ref, &want)) << ref;
    int off = 0;
    for (size_t i = 0; i < want.size(); ++i) {
        // Counts channels off by more than 8; the limit is 12288 / 200 = 61 of them.
        off += std::abs(int(want[i]) - int(shaded[i])) > 8;
    }
    EXPECT_LE(off, int(want.size() / 200)) << "channels off by more than 8";
}

}  // namespace
