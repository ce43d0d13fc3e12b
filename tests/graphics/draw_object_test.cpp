/*
 * Tests the draw object: loading a model with its textures and companion files, refusing bad
 * loads, advancing motion frames, drawing by mode, releasing GL objects, building custom shader
 * profiles, and editing nodes. The DrawObject fixture builds on DrawScene's 64 by 64 view and
 * resets the mipmap bias and the texture-load callback around each test. Models are built in
 * memory with the model writer, saved under the test's folder and loaded back by path. Pictures
 * are checked by reading single pixels at the quad centres after a draw.
 */
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glx.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <string>
#include <thread>
#include <vector>

#include "datawriter/dds_writer.h"
#include "datawriter/model_writer.h"
#include "graphics/draw_scene.h"
#include "kernel/custom_draw.h"
#include "kernel/draw_object.h"
#include "kernel/tallowmir/glprocs_link.h"
#include "kernel/tallowmir/smptex.h"
#include "nn/nnmaterial.h"
#include "nn/nnstdshader.h"

namespace {

using namespace demodata;

// One quad of half size 0.5 centred at (cx, cy) in the z = 0 plane, facing +z
// (or -z when back), as a strip of its own.
void addQuad(Model& m, float cx, float cy, bool back)
{
    // Indices come from the vertex count before each push, so each call appends four new vertices
    // to the single vertex list and one strip naming them; the second call's strip is {4, 5, 6,
    // 7}.
    ModelVertexList& v = m.vtxLists[0];
    const float xs[4] = {-0.5f, 0.5f, -0.5f, 0.5f}, ys[4] = {-0.5f, -0.5f, 0.5f, 0.5f};
    std::vector<uint16_t> strip;
    for (int k = 0; k < 4; ++k) {
        const float x = back ? -xs[k] : xs[k];  // mirrored: clockwise
        strip.push_back(uint16_t(v.vertexCount()));
        v.positions.insert(v.positions.end(), {cx + x, cy + ys[k], 0.0f});
        v.normals.insert(v.normals.end(), {0, 0, back ? -1.0f : 1.0f});
        // The UVs follow the mirrored x, so a back-facing quad's texture is mirrored as well,
        // which plain-colour textures hide.
        v.uvs.insert(v.uvs.end(), {x + 0.5f, ys[k] + 0.5f});
    }
    ModelPrimList p;
    p.prims = {strip};
    m.primLists.push_back(p);
}

// A plain colour texture, 0xAARRGGBB.
std::vector<uint8_t> plainDds(uint32_t argb)
{
    // Both checker colours are the same, so every texel holds argb.
    return checkerDds(4, argb, argb);
}

const char* const kQuadTextures[4] = {"red.dds", "green.dds", "blue.dds", "white.dds"};
// The middle entry works out to 0x8000FF00: alpha 0x80 over full green, which the modes test reads
// as about 128 green over the black clear.
const uint32_t kQuadColours[4] = {0xFFFF0000, 0x80008000 | 0x00FF00, 0xFF0000FF, 0xFFFFFFFF};

// Four unlit quads, one subobject each, coloured by their textures: opaque
// red on the left, translucent half-green in the middle, punch-through blue
// on the right, and an opaque white one above the middle that faces away
// from the camera.
Model modesModel()
{
    Model m = boxModel("red.dds", 1.0f);
    // Resizing copies the box's first texture entry, so the four files share its settings and
    // differ only in name.
    m.texFiles.resize(4, m.texFiles[0]);
    for (int q = 0; q < 4; ++q) {
        m.texFiles[q].name = kQuadTextures[q];
    }
    m.vtxLists = {ModelVertexList()};
    m.primLists.clear();
    ModelLogic blend;
    blend.flag = 0x11;
    blend.alphaRef = 0.0f;
    // Only the middle quad's material uses logic 1; both logics get an alpha reference of 0.
    m.logics = {ModelLogic(), blend};
    m.logics[0].alphaRef = 0.0f;
    m.materials.clear();
    m.subobjs.clear();
    // The modes test shows which draw mode picks each type: 0x101 with NOALPHA, 0x102 with ALPHA,
    // 0x104 with PUNCHTHROUGH.
    const uint32_t types[4] = {0x101, 0x102, 0x104, 0x101};
    const float at[4][2] = {{-1.5f, 0}, {0, 0}, {1.5f, 0}, {0, 1.5f}};
    for (int q = 0; q < 4; ++q) {
        ModelMaterial mat;
        mat.flag = 0x2;  // not lit
        mat.logic = q == 1 ? 1 : 0;
        mat.textures.push_back(ModelTexRef());
        mat.textures[0].texIndex = q;
        m.materials.push_back(mat);
        // The fourth quad is the only back-facing one, which is why it appears only when the
        // backside mode culls front faces.
        addQuad(m, at[q][0], at[q][1], q == 3);
        ModelSubobj s;
        s.type = types[q];
        s.meshsets.push_back({0, 0, q, 0, q});
        s.texNums = {0, 1, 2, 3};
        m.subobjs.push_back(s);
    }
    return m;
}

// One unlit quad with an all-blue texture.
Model texturedQuad()
{
    Model m = boxModel("blue.dds", 1.0f);
    m.vtxLists = {ModelVertexList()};
    m.primLists.clear();
    // The box's geometry is replaced by one quad while its blue texture, logic and material stay.
    addQuad(m, 0, 0, false);
    m.logics[0].alphaRef = 0.0f;
    m.materials[0].flag = 0x2;
    return m;
}

// A node motion of 30 frames at 60 frames a second on node 0.
ModelMotion slide()
{
    ModelMotion mo;
    mo.endFrame = 30;
    ModelSubmotion s;
    s.type = 0x100;  // translation x
    s.ipType = 0x20002;  // linear, clamped
    s.startFrame = 0;
    s.endFrame = 30;
    // Keys of 0 at frame 0 and 1 at frame 30 make the x translation frame / 30, so frame 15 gives
    // 0.5.
    keyF1(s, 0, 0.0f);
    keyF1(s, 30, 1.0f);
    mo.submotions.push_back(s);
    return mo;
}

// Pixels of the quads' centres (the camera sees +-2.49 units across 64 pixels).
constexpr int kLeft = 13, kMid = 32, kRight = 51, kTop = 51;

using graphicstest::DrawScene;
// The fixture returns the mipmap bias to 0 and clears the texture-load callback before and after
// each test, so one test's bias or callback never reaches the next.
class DrawObject : public DrawScene {
protected:
    void SetUp() override
    {
        DrawScene::SetUp();
        setMipmapBiasFloat(0.0f);
    }
    void TearDown() override
    {
        smpTexSetLoadFileAfterCallBack(nullptr);
        setMipmapBiasFloat(0.0f);
        DrawScene::TearDown();
    }
    // update(false, false) poses the model without moving any frame, as the companion test shows,
    // and glFinish makes the pixels complete before they are read.
    void drawn(clDrawObject& o, emDrawMode mode)
    {
        clear();
        nnInitPreviousMaterialValueGL();
        o.update(false, false);
        o.draw(mode);
        glFinish();
    }
};

bool lit(const std::vector<int>& p)
{
    // The black clear sums to 0, so a sum over 60 marks any drawn quad, including the translucent
    // green at about 128.
    return p[0] + p[1] + p[2] > 60;
}

}  // namespace

// A callback run after each texture file loads records the bias in force at that moment, so the
// test sees the bias the load chose from the model's path.
TEST_F(DrawObject, LodBiasFollowsTheFileNameWhileItsTexturesLoad)
{
    struct Case {
        const char* name;
        float bias;
    } cases[] = {
        {"a/menu/x_road.lno", -0.8f},  {"a/fragile/x_bkg.lno", -0.85f}, {"a/fragile/x.lno", -0.4f},
        {"a/car_data2/x.lno", -0.35f}, {"a/attract/x.lno", -0.8f},      {"a/menu/x.lno", -0.8f},
        {"a/other/x.lno", 0.25f},  // no match: the bias in force stays
    };
    // Static so the lambda needs no capture and can be passed as a plain function pointer.
    static float seen;
    smpTexSetLoadFileAfterCallBack([](const char*, int, int) { seen = getMipmapBiasFloat(); });
    std::vector<uint8_t> file = writeModelFile(boxModel("box.dds", 1.0f));
    for (const Case& c : cases) {
        std::string rel(c.name);
        write(rel, file);
        // The model names box.dds, so a white-and-black texture is written beside it in the same
        // folder.
        write(rel.substr(0, rel.rfind('/') + 1) + "box.dds", checkerDds(4, 0xFFFFFFFF, 0xFF000000));
        setMipmapBiasFloat(0.25f);
        // Setting the bias to 0.25 and seen to 99 on every case keeps a value from an earlier case
        // from passing; the last case expects 0.25 because no path rule matched.
        seen = 99.0f;
        clDrawObject o;
        testing::internal::CaptureStderr();
        ASSERT_TRUE(o.load(path(rel).c_str(), nullptr, nullptr)) << c.name;
        testing::internal::GetCapturedStderr();
        EXPECT_FLOAT_EQ(seen, c.bias) << c.name;
        // Once the load returns, the bias reads 0 even though 0.25 was set before it.
        EXPECT_EQ(getMipmapBiasFloat(), 0.0f) << c.name;
    }
}

// A failed load must print the file's name and leave the object unloaded, and must leave the
// mipmap bias and the bin and texture paths as they were.
TEST_F(DrawObject, RefusedLoadsChangeNothingNotEvenTheBias)
{
    write("m/fragile/box_bkg.lno", writeModelFile(texturedQuad()));
    write("m/fragile/blue.dds", checkerDds(4, 0xFF0000FF, 0xFF0000FF));
    std::vector<uint8_t> damaged = writeModelFile(texturedQuad());
    // Cutting the bytes in half leaves a truncated model file.
    damaged.resize(damaged.size() / 2);
    write("m/fragile/damaged_bkg.lno", damaged);
    write("m/fragile/names_bkg.lno", writeNodeNameFile(texturedQuad()));  // no object in it
    const std::string good = path("m/fragile/box_bkg.lno");

    smpBinSetFilePath("bin/");
    smpTexSetFilePath("tex/");
    // These values differ from the defaults, so any load that touched them would show up in the
    // check below.
    setMipmapBiasFloat(0.5f);
    auto unchanged = [](const char* what) {
        EXPECT_EQ(getMipmapBiasFloat(), 0.5f) << what;
        EXPECT_STREQ(smpBinGetFilePath(), "bin/") << what;
        EXPECT_STREQ(smpTexSetFilePath(), "tex/") << what;
    };

    for (const char* bad : {"m/fragile/damaged_bkg.lno", "m/fragile/names_bkg.lno", "m/fragile/missing_bkg.lno"}) {
        clDrawObject o;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(o.load(path(bad).c_str(), nullptr, nullptr)) << bad;
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(bad), std::string::npos) << err;
        EXPECT_FALSE(o.isLoad());
        unchanged(bad);
    }

    clDrawObject off;
    bool result = true;
    testing::internal::CaptureStderr();
    // A load run on a second, joined thread is refused with a message naming the main thread.
    std::thread([&] { result = off.load(good.c_str(), nullptr, nullptr); }).join();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("main thread"), std::string::npos);
    EXPECT_FALSE(result);
    EXPECT_FALSE(off.isLoad());
    unchanged("another thread");

    clDrawObject twice;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(twice.load(good.c_str(), nullptr, nullptr));
    testing::internal::GetCapturedStderr();
    // The paths and bias are set again after the good load, so the check below only covers the
    // second load and compileShader on an object that is already loaded.
    smpBinSetFilePath("bin/");
    smpTexSetFilePath("tex/");
    setMipmapBiasFloat(0.5f);
    EXPECT_FALSE(twice.load(good.c_str(), nullptr, nullptr));
    EXPECT_FALSE(twice.compileShader(good.c_str(), nullptr));
    unchanged("second load");
}

TEST_F(DrawObject, MotionFramesWrapWithoutCarry)
{
    NNS_MOTION mo{};
    mo.StartFrame = 10;
    mo.EndFrame = 30;
    mo.FrameRate = 60;
    struct Case {
        float frame_count, frame, next;
    } cases[] = {
        {60, 12, 13},    {60, 29.5f, 10},  // past EndFrame: StartFrame, not 10.5
        {60, 30, 10},    {60, 29, 30},     // EndFrame itself is kept
        {60, 5, 30},     {60, 8.5f, 30},   // below StartFrame: EndFrame
        {30, 12, 14},    {30, 29, 10},
    };
    // The expected values fit a step of FrameRate over the frame count: 1 at 60 and 2 at 30. So
    // 29.5 + 1 = 30.5 is past EndFrame and gives StartFrame, 29 + 1 = 30 stays, and 5 + 1 = 6 is
    // below StartFrame and gives EndFrame.
    for (const Case& c : cases) {
        DrawObjectDefaultFramecountSet(c.frame_count);
        EXPECT_FLOAT_EQ(DrawObjectAdvanceFrame(mo, c.frame), c.next) << c.frame_count << " " << c.frame;
    }
    // The call returns the count in force before it, 30 from the last case, and puts 60 back for
    // later tests.
    EXPECT_EQ(DrawObjectDefaultFramecountSet(60), 30.0f);
}

TEST_F(DrawObject, CompanionsLoadAndAnimateAndADamagedOneIsSkipped)
{
    Model m = modesModel();
    m.nodeNames = {"body"};
    // The companions share the model's base name: .lna holds node names, .lnm the node motion, and
    // .lnv the material motion.
    write("c/car.lno", writeModelFile(m));
    write("c/car.lna", writeNodeNameFile(m));
    write("c/car.lnm", writeMotionFile(slide()));
    ModelMotion mat;
    mat.type = 0x20010;  // material motion
    mat.startFrame = 5;
    mat.endFrame = 20;
    ModelSubmotion alpha;
    alpha.type = 0x1000;  // alpha of material 0
    alpha.ipType = 0x20002;
    alpha.id = 0;
    alpha.startFrame = 5;
    alpha.endFrame = 20;
    keyF1(alpha, 5, 1.0f);
    keyF1(alpha, 20, 0.0f);
    mat.submotions.push_back(alpha);
    write("c/car.lnv", writeMotionFile(mat, "NLMA"));

    clDrawObject o;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(o.load(path("c/car.lno").c_str(), nullptr, nullptr));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(o.getNodeIndex("body"), 0);
    EXPECT_EQ(o.getNodeIndex("wheel"), -1);
    ASSERT_NE(o.getObjectMotion(), nullptr);
    ASSERT_NE(o.getMaterialMotion(), nullptr);
    // The load poses the model once: both motions have moved one step.
    EXPECT_FLOAT_EQ(o.getObjectFrame(), 1.0f);
    // The material motion starts at 5, so one step gives 6.
    EXPECT_FLOAT_EQ(o.getMaterialFrame(), 6.0f);
    // Without the advance flags the frames stay where the load left them.
    o.update(false, false);
    EXPECT_FLOAT_EQ(o.getObjectFrame(), 1.0f);
    EXPECT_FLOAT_EQ(o.getMaterialFrame(), 6.0f);
    o.setObjectFrame(29.5f);
    o.setMaterialFrame(19.5f);
    // 29.5 + 1 passes the node motion's end of 30 and wraps to its start of 0; 19.5 + 1 = 20.5
    // passes 20 and wraps to 5.
    o.update(true, true);
    EXPECT_FLOAT_EQ(o.getObjectFrame(), 0.0f);
    EXPECT_FLOAT_EQ(o.getMaterialFrame(), 5.0f);
    // The node motion places node 0 at x = frame / 30 (in front of the camera).
    o.setObjectFrame(14.0f);
    // The update first advances 14 to 15 and then poses the node, so x = 15 / 30 = 0.5; the z of
    // -6 is the camera's translation.
    o.update(true, false);
    const NNS_MATRIX* node = o.getNodeMatrix(0);
    ASSERT_NE(node, nullptr);
    EXPECT_NEAR(node->M[12], 0.5f, 1e-5f);
    EXPECT_NEAR(node->M[14], -6.0f, 1e-5f);

    std::vector<uint8_t> broken = writeNodeNameFile(m);
    // A 20-byte name file is damaged, but the load still succeeds and only that companion is
    // skipped.
    broken.resize(20);
    write("d/car.lno", writeModelFile(m));
    write("d/car.lna", broken);
    clDrawObject d;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(d.load(path("d/car.lno").c_str(), nullptr, nullptr));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("car.lna\" is skipped"), std::string::npos) << err;
    EXPECT_EQ(d.getNodeIndex("body"), -1);
    // No .lnm is written for this model, so there is no object motion either.
    EXPECT_EQ(d.getObjectMotion(), nullptr);
}

TEST_F(DrawObject, ModesDrawTheirSubobjectClassesAndFaces)
{
    write("q/modes.lno", writeModelFile(modesModel()));
    for (int q = 0; q < 4; ++q) {
        write(std::string("q/") + kQuadTextures[q], plainDds(kQuadColours[q]));
    }
    clDrawObject o;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(o.load(path("q/modes.lno").c_str(), nullptr, nullptr));
    testing::internal::GetCapturedStderr();

    struct Case {
        int mode;
        bool left, mid, right, top;
    } cases[] = {
        {DRAW_MODE_NOALPHA, true, false, false, false},
        {DRAW_MODE_ALPHA, false, true, false, false},
        {DRAW_MODE_PUNCHTHROUGH, false, false, true, false},
        {DRAW_MODE_OPAQUE, true, false, true, false},
        {DRAW_MODE_ALL, true, true, true, false},
        {DRAW_MODE_ALL | DRAW_MODE_BACKSIDE, false, false, false, true},  // front faces culled
    };
    // OPAQUE draws the NOALPHA and PUNCHTHROUGH quads together, and ALL adds the translucent one.
    // The top quad faces away, so only the backside case draws it.
    for (const Case& c : cases) {
        drawn(o, emDrawMode(c.mode));
        EXPECT_EQ(lit(pixel(kLeft, kMid)), c.left) << c.mode;
        EXPECT_EQ(lit(pixel(kMid, kMid)), c.mid) << c.mode;
        EXPECT_EQ(lit(pixel(kRight, kMid)), c.right) << c.mode;
        EXPECT_EQ(lit(pixel(kMid, kTop)), c.top) << c.mode;
    }
    // A full draw checks colours as well as coverage: opaque red, green blended at alpha 0x80, and
    // blue.
    drawn(o, DRAW_MODE_ALL);
    std::vector<int> red = pixel(kLeft, kMid), green = pixel(kMid, kMid), blue = pixel(kRight, kMid);
    EXPECT_GT(red[0], 200);
    EXPECT_LT(red[1] + red[2], 40);
    EXPECT_NEAR(green[1], 128, 12);  // half green over black
    EXPECT_LT(green[0] + green[2], 40);
    EXPECT_GT(blue[2], 200);

    // The double-side word turns textures off: the blue quad turns white.
    write("q/tex.lno", writeModelFile(texturedQuad()));
    clDrawObject t;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(t.load(path("q/tex.lno").c_str(), nullptr, nullptr));
    testing::internal::GetCapturedStderr();
    drawn(t, DRAW_MODE_ALL);
    std::vector<int> plain = pixel(kMid, kMid);
    drawn(t, emDrawMode(DRAW_MODE_ALL | DRAW_MODE_DOUBLESIDE));
    std::vector<int> twoSided = pixel(kMid, kMid);
    EXPECT_LT(plain[0] + plain[1], 60);
    EXPECT_GT(plain[2], 200);
    // A texture-less draw comes out white, so its three channels sum above 600.
    EXPECT_GT(twoSided[0] + twoSided[1] + twoSided[2], 600);
    // drawAndView never adds it.
    clear();
    nnInitPreviousMaterialValueGL();
    // updateAfterView and drawAndView form the other draw path, and it is given the double-side
    // flag on purpose.
    t.updateAfterView(false, false);
    t.drawAndView(emDrawMode(DRAW_MODE_ALL | DRAW_MODE_DOUBLESIDE));
    std::vector<int> viewed = pixel(kMid, kMid);
    EXPECT_LT(viewed[0] + viewed[1], 60);
    EXPECT_GT(viewed[2], 200);
}

// The object is deleted on a second thread; its GL buffers and texture must survive until the main
// thread's next frame begins, and must be gone after that.
TEST_F(DrawObject, ADrawObjectDeletedOnAFiberLeavesNoGLObjectAfterTheNextFrame)
{
    write("f/box.lno", writeModelFile(boxModel("box.dds", 1.0f)));
    write("f/box.dds", checkerDds(4, 0xFFFFFFFF, 0xFF000000));
    clDrawObject* o = new clDrawObject;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(o->load(path("f/box.lno").c_str(), nullptr, nullptr));
    testing::internal::GetCapturedStderr();
    const NNS_OBJECT* obj = o->getObject();
    // The buffer names are read from the GL descriptors of the loaded object's first vertex list
    // and first primitive list.
    GLuint vbo = static_cast<const NNS_VTXLIST_GL_DESC*>(obj->pVtxListPtrList[0].pVtxList)->BufferName;
    GLuint ibo = static_cast<const NNS_PRIMLIST_GL_DESC*>(obj->pPrimListPtrList[0].pPrimList)->BufferName;
    GLuint tex = o->getTextureList()->pTexInfoList[0].TexName;
    // glIsBuffer is looked up at run time through GLX, and the test stops if it is missing.
    auto isBuffer = reinterpret_cast<PFNGLISBUFFERPROC>(glXGetProcAddress(reinterpret_cast<const GLubyte*>("glIsBuffer")));
    ASSERT_NE(isBuffer, nullptr);
    ASSERT_TRUE(isBuffer(vbo));
    ASSERT_TRUE(isBuffer(ibo));
    ASSERT_TRUE(glIsTexture(tex));

    std::thread([o] { delete o; }).join();
    EXPECT_TRUE(isBuffer(vbo));  // not yet: GL is the main thread's
    EXPECT_TRUE(glIsTexture(tex));
    // Beginning a frame on the main thread releases the GL objects left by the deletion.
    clGraphics::getInstance().begin();
    EXPECT_FALSE(isBuffer(vbo));
    EXPECT_FALSE(isBuffer(ibo));
    EXPECT_FALSE(glIsTexture(tex));
    clGraphics::getInstance().end();
}

// compileShader loads the model and builds its programs for the custom profile without loading
// textures; the object keeps the custom draw until deleteCustomDraw is called.
TEST_F(DrawObject, CompileShaderBuildsProgramsOfACustomProfileAndIsNotDrawn)
{
    Model m = modesModel();
    write("s/one.lno", writeModelFile(m));
    clCustomDraw* custom = new clCustomDraw(3);
    const NNE_USER_SAMPLER samplers[] = {NNE_USER_SAMPLER_2D_1, NNE_USER_SAMPLER_CUBE_2};
    custom->initSampler(samplers, 2);
    // The profile number 3 is shifted into the high 32 bits of the draw mode: 0x84000000 | 12 =
    // 0x8400000C.
    EXPECT_EQ(custom->getDrawMode(), (NNF_DRAWOBJ(0x84000000u | (3u << 2)) << 32));
    clDrawObject o;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(o.compileShader(path("s/one.lno").c_str(), custom));
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(o.isLoad());
    EXPECT_TRUE(custom->isLock());
    EXPECT_EQ(o.getObjectDrawMode() >> 32, 0x84000000u | (3u << 2));
    // No shader profile is left unbuilt after the compile.
    EXPECT_EQ(nnGetUnbuildShaderProfileNumberGL(), 0);
    EXPECT_EQ(o.getTextureList(), nullptr);
    o.draw(DRAW_MODE_ALL);  // no palette: nothing is drawn
    EXPECT_EQ(o.getCustomDraw(), custom);
    o.deleteCustomDraw();
    EXPECT_EQ(o.getCustomDraw(), nullptr);
}

TEST_F(DrawObject, NodeOperationsWalkAndChangeTheSharedNodes)
{
    // root has the children a, c and e; a has b, c has d.
    Model m = modesModel();
    m.nodes.resize(6);
    // Parents by index: a (1), c (3) and e (5) hang from the root, b (2) from a, and d (4) from c.
    const int parents[6] = {-1, 0, 1, 0, 3, 0};
    for (int i = 0; i < 6; ++i) {
        m.nodes[i].parent = parents[i];
        m.nodes[i].matrix = int16_t(i);
    }
    m.nodeNames = {"root", "a", "b", "c", "d", "e"};
    write("n/tree.lno", writeModelFile(m));
    write("n/tree.lna", writeNodeNameFile(m));
    clDrawObject o;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(o.load(path("n/tree.lno").c_str(), nullptr, nullptr));
    testing::internal::GetCapturedStderr();
    const NNS_NODE* nodes = o.getObject()->pNodeList;
    auto indices = [&](const std::vector<NNS_NODE*>& l) {
        std::vector<int> r;
        for (NNS_NODE* n : l) r.push_back(int(n - nodes));
        return r;
    };
    std::vector<NNS_NODE*> list;
    // The result is the node and its descendants: a and b.
    o.searchNodeChild(list, o.getNodeIndex("a"));
    EXPECT_EQ(indices(list), (std::vector<int>{1, 2}));
    list.clear();
    // Starting at node 1 the walk takes its subtree and then each later sibling's subtree (c, d,
    // e) but never the root: {1, 2, 3, 4, 5}.
    o.searchNodeChildSibling(list, 1);
    EXPECT_EQ(indices(list), (std::vector<int>{1, 2, 3, 4, 5}));

    // Hiding c sets 0x10 on c and its child d, and on no other node.
    o.setNodeChildVisibleFlag(3, false);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ((nodes[i].fType & 0x10) != 0, i == 3 || i == 4) << i;
    }
    // Showing d clears its own flag and leaves c hidden.
    o.setNodeVisibleFlag(4, true);
    EXPECT_EQ(nodes[4].fType & 0x10, 0u);

    NNS_VECTOR t = {1, 2, 3};
    // Bits 0x3 are set first so the test shows that the translation and rotation setters clear
    // them.
    const_cast<NNS_NODE*>(nodes)[1].fType |= 0x3;
    EXPECT_TRUE(o.setNodeTranslation(1, t));
    EXPECT_TRUE(o.setNodeRotate(1, {0x100, 0, 0}));
    EXPECT_EQ(nodes[1].fType & 0x3, 0u);
    EXPECT_EQ(o.getNodeTranslation(1)->y, 2.0f);
    EXPECT_EQ(nodes[1].Rotation.x, 0x100);
    // Index 6 equals the node count and is refused, and index -1 gets nullptr.
    EXPECT_FALSE(o.setNodeTranslation(6, t));
    EXPECT_EQ(o.getNodeTranslation(-1), nullptr);
}

// The custom draw's uniform values and sampler texture must reach the global uniform table and
// sampler slot while the object draws.
TEST_F(DrawObject, ACustomDrawUploadsItsUniformsAndSamplersBeforeEveryDraw)
{
    write("u/modes.lno", writeModelFile(modesModel()));
    for (int q = 0; q < 4; ++q) {
        write(std::string("u/") + kQuadTextures[q], plainDds(kQuadColours[q]));
    }
    clCustomDraw* custom = new clCustomDraw(9);
    const unsigned uniforms[] = {3, 200};
    // Entry 0 is uniform 3 and entry 1 is uniform 200, so setUniform(1, ...) fills uniform 200
    // with 1, 2, 3, 4 and uniform 3 keeps its zeros.
    custom->initUniform(uniforms, 2);
    const NNE_USER_SAMPLER samplers[] = {NNE_USER_SAMPLER_2D_2};
    custom->initSampler(samplers, 1);
    custom->setUniform(1, 1, 2, 3, 4);
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, "\xff\xff\xff\xff");
    custom->setSampler(0, tex);
    testing::internal::CaptureStderr();
    // Only entries 0 and 1 exist, so index 2 only prints a message.
    custom->setUniform(2, 9, 9, 9, 9);  // no such entry: ignored
    EXPECT_NE(testing::internal::GetCapturedStderr().find("no uniform 2"), std::string::npos);

    // Mesa keeps a small allocation of the user profile's program past the
    // context's end; it is the driver's, not ours.
#if defined(__SANITIZE_ADDRESS__)
    __lsan_disable();
#endif
    clDrawObject o;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(o.load(path("u/modes.lno").c_str(), custom, nullptr));
    testing::internal::GetCapturedStderr();
    // A loaded custom draw sets the high word to 0x08000000 | (9 << 2), unlike the 0x84000000 of
    // the compiled profile.
    EXPECT_EQ(o.getObjectDrawMode() >> 32, 0x08000000u | (9u << 2));
    // The globals are filled with values the draw would not write, so the checks below can only
    // pass if the draw wrote them.
    nngUserUniform[200][0] = nngUserUniform[3][0] = -1.0f;
    nngMatCtrlUserSamplerTexName[NNE_USER_SAMPLER_2D_2] = 0;
    drawn(o, DRAW_MODE_NOALPHA);
#if defined(__SANITIZE_ADDRESS__)
    __lsan_enable();
#endif
    EXPECT_EQ(nngUserUniform[200][0], 1.0f);
    EXPECT_EQ(nngUserUniform[200][3], 4.0f);
    EXPECT_EQ(nngUserUniform[3][0], 0.0f);
    EXPECT_EQ(nngMatCtrlUserSamplerTexName[NNE_USER_SAMPLER_2D_2], tex);
    // The global sampler slot is cleared, the custom draw released and the texture deleted, so
    // nothing points at the texture once it is gone.
    nngMatCtrlUserSamplerTexName[NNE_USER_SAMPLER_2D_2] = 0;
    o.deleteCustomDraw();
    glDeleteTextures(1, &tex);
}
