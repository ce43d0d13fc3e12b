/*
 * Draws a writer-built box through nnDrawObject and checks that its material reaches
 * fixed-function OpenGL state. A model is edited, loaded and drawn with a small texture list
 * installed. The first test reads back texture-environment state. The second runs a table of cases
 * that set material controls, model material/colour/logic data and draw flags, then compares probe
 * pixels of the back buffer with lighting values worked out by hand. Material controls are global,
 * so each case resets them before it draws, and the test resets them again when it ends.
 */
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "datawriter/model_writer.h"
#include "draw_window.h"
#include "kernel/tallowmir/glprocs_link.h"
#include "motion_fixture.h"
#include "nn/nndrawobject.h"
#include "nn/nnlight.h"
#include "nn/nnmaterial.h"
#include "nn/nnmath.h"
#include "nn/nnsystem.h"
#include "nn/nntexture.h"

using namespace demodata;

// A writer-made kind-1 material with a combiner: its fourteen values and
// environment colour reach the texture unit of its slot.
TEST(NnMaterial, AKindOneCombinerReachesTheTextureEnvironment)
{
    // A GL context is needed both to load the object and to query the texture environment
    // afterwards.
    nntest::openDrawWindow();
    // The fourteen values are in the order of the names array below: the RGB function with three
    // source/operand pairs, then the alpha function with its three pairs.
    const uint16_t combine[14] = {GL_INTERPOLATE, GL_TEXTURE,     GL_SRC_COLOR, GL_PREVIOUS, GL_ONE_MINUS_SRC_COLOR,
                                  GL_CONSTANT,    GL_SRC_ALPHA,   GL_REPLACE,   GL_TEXTURE,  GL_SRC_ALPHA,
                                  GL_PREVIOUS,    GL_SRC_ALPHA,   GL_CONSTANT,  GL_ONE_MINUS_SRC_ALPHA};
    Model m = boxModel("box.dds", 1.0f);
    ModelMaterial fixed;
    fixed.kind = 1;
    ModelTexRef t;
    t.type = 0x100;  // coordinate set 0
    t.envMode = GL_COMBINE;
    t.combine.assign(combine, combine + 14);
    const float envColor[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    std::copy(envColor, envColor + 4, t.envColor);
    fixed.textures = {t};
    m.materials = {fixed};
    LoadedObject model(m);
    ASSERT_NE(model.obj, nullptr);

    // A one-texel white texture is created and installed as the only entry of the texture list.
    // The previous list is saved and put back straight after the draw.
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    const uint32_t texel = 0xFFFFFFFFu;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &texel);
    NNS_TEXINFO info = {name, 0, 0, 0};
    NNS_TEXLIST list = {1, &info};
    const NNS_TEXLIST* old = nullptr;
    nnGetTextureList(&old);
    nnSetTextureList(&list);
    NNS_MATRIX pal;
    nnMakeTranslateMatrix(&pal, 0, 0, -5);
    // After the draw, the texture state left on unit 0 is read back to see what the material set.
    nnDrawObject(model.obj, &pal, nullptr, 0x80000000u, 0);
    nnSetTextureList(old);

    // Unit 0 is selected because the material's only texture is in slot 0.
    _glActiveTexture(GL_TEXTURE0);
    GLint mode = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
    EXPECT_EQ(mode, GL_COMBINE);
    const GLenum names[14] = {GL_COMBINE_RGB,   GL_SOURCE0_RGB,    GL_OPERAND0_RGB,   GL_SOURCE1_RGB,
                              GL_OPERAND1_RGB,  GL_SOURCE2_RGB,    GL_OPERAND2_RGB,   GL_COMBINE_ALPHA,
                              GL_SOURCE0_ALPHA, GL_OPERAND0_ALPHA, GL_SOURCE1_ALPHA,  GL_OPERAND1_ALPHA,
                              GL_SOURCE2_ALPHA, GL_OPERAND2_ALPHA};
    // Each combiner value must come back unchanged under its matching GL name.
    for (int i = 0; i < 14; ++i) {
        GLint v = 0;
        glGetTexEnviv(GL_TEXTURE_ENV, names[i], &v);
        EXPECT_EQ(v, GLint(combine[i])) << "value " << i;
    }
    GLfloat col[4];
    glGetTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, col);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(col[i], envColor[i]);
    }
    glDeleteTextures(1, &name);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

namespace {

// The box straight ahead: its front face covers the middle of the window,
// the corners show the clear colour (blue). Texture coordinates run with x
// and y over the face.
const int kMidX = nntest::kDrawW / 2, kMidY = nntest::kDrawH / 2;
// Middles of the face's quarters: (u, v) about (0.25, 0.25) and (0.75, 0.75).
const int kLowX = kMidX - 7, kLowY = kMidY - 7, kHighX = kMidX + 7, kHighY = kMidY + 7;

// A 2 x 2 texture, nearest texels: red at (0, 0), green at (1, 0), blue at
// (0, 1), white at (1, 1).
struct Quarters {
    // Creates the texture and installs a one-entry texture list pointing at it, keeping the
    // caller's list in old. The destructor puts that list back and deletes the texture. Copies are
    // deleted because two owners would restore and delete twice.
    Quarters()
    {
        const uint32_t texels[4] = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFFFFFFFFu};  // as A B G R
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
        // Nearest filtering makes each quarter of the face read exactly one texel colour, with no
        // blending between them.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        info = {name, 0, 0, 0};
        list = {1, &info};
        nnGetTextureList(&old);
        nnSetTextureList(&list);
    }
    ~Quarters()
    {
        nnSetTextureList(old);
        glDeleteTextures(1, &name);
    }
    Quarters(const Quarters&) = delete;
    Quarters& operator=(const Quarters&) = delete;
    GLuint name = 0;
    NNS_TEXINFO info;
    NNS_TEXLIST list;
    const NNS_TEXLIST* old = nullptr;
};

struct Rgb {
    int r, g, b;
};

// Reads one pixel of the back buffer, where the draw landed, since nothing is swapped. Pack
// alignment 1 lets a single RGBA pixel be read without padding. Alpha is dropped.
Rgb probe(int hx, int hy)
{
    uint8_t px[4] = {0, 0, 0, 0};
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(hx, hy, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    return {px[0], px[1], px[2]};
}

// Turns a lighting value into the 0-255 level the framebuffer should hold: it is clamped to [0, 1]
// and rounded, so 0.84 gives 214 and 1.2 gives 255.
int level(float hv) { return int(std::lround(std::min(1.0f, std::max(0.0f, hv)) * 255.0f)); }

// The material controls are global and last across draws, so each case starts from "no control" on
// every colour, on alpha, on each texture slot and on each texture type, and from alpha blending.
void resetControls()
{
    nnSetMaterialControlDiffuse(NNE_MATCTRLMODE_NONE, 0, 0, 0);
    nnSetMaterialControlAmbient(NNE_MATCTRLMODE_NONE, 0, 0, 0);
    nnSetMaterialControlSpecularGL(NNE_MATCTRLMODE_NONE, 0, 0, 0);
    nnSetMaterialControlAlpha(NNE_MATCTRLMODE_NONE, 0);
    nnSetMaterialControlBlendMode(NNE_MATCTRL_BLEND_ALPHA);
    for (int s = 0; s < NND_TEXSLOT_NUM; ++s) nnSetMaterialControlTextureOffset(s, NNE_MATCTRLMODE_NONE, 0, 0);
    for (int k = 0; k < NND_TEXTURETYPE_NUM; ++k) nnSetMaterialControlTextureOffsetGL(k, NNE_MATCTRLMODE_NONE, 0, 0);
}

}  // namespace

// Each case draws the box's lit front face over a blue clear colour with one
// light shining straight at it (diffuse and specular white, no ambient of
// its own; GL's global ambient 0.2) and the fixed pipeline, and reads probe
// pixels. The default colour block (ambient 0.2, diffuse 0.8, no specular
// or emission) lights the face at 0.2 x 0.2 + 0.8 = 0.84.
TEST(NnMaterial, ControlsFlagsColoursLogicAndTextureMatricesAtProbePixels)
{
    const float lit = 0.84f;
    // Probe (1, 1) is a window corner outside the box, so it must stay the blue clear colour.
    const Rgb plain = {level(lit), level(lit), level(lit)}, blue = {0, 0, 255};
    struct Probe {
        int x, y;
        Rgb want;
    };
    struct Case {
        const char* what;
        std::function<void(Model&)> model;
        std::function<void()> controls;
        NNF_DRAWOBJ flags;
        std::vector<Probe> probes;
    };
    // The material with one texture (the base map), as hset leaves it.
    const auto textured = [](std::function<void(ModelTexRef&)> hset) {
        // The returned editor gives material 0 one texture and lets hset change it. The texture
        // probes read red near (0.25, 0.25) in u, v, green near (0.75, 0.25), blue near (0.25,
        // 0.75) and white near (0.75, 0.75), with x giving u and y giving v.
        return [hset](Model& hm) {
            hm.materials[0].textures.resize(1);
            if (hset) hset(hm.materials[0].textures[0]);
        };
    };
    // The global ambient 0.2 times the block's ambient 0.2 adds 0.04 to each lit channel. Diffuse
    // replaced by (0.5, 0.25, 0) gives 0.54, 0.29, 0.04. Adding (0.1, -0.4, 0) to 0.8 gives 0.94,
    // 0.44, 0.84. Modulating by (0.5, 1, 0) gives 0.44, 0.84, 0.04. An ambient of (0, 1, 0) times
    // 0.2, plus 0.8, gives 0.8, 1.0, 0.8. A specular or emission of 0.1 raises one channel to
    // 0.94.
    const std::vector<Case> cases = {
        {"plain", nullptr, nullptr, 0, {{kMidX, kMidY, plain}, {1, 1, blue}}},
        // Colour controls act only with their bit.
        {"diffuse replaced", nullptr, [] { nnSetMaterialControlDiffuse(NNE_MATCTRLMODE_REPLACE, 0.5f, 0.25f, 0); },
         0x100000, {{kMidX, kMidY, {level(0.54f), level(0.29f), level(0.04f)}}}},
        {"diffuse control without its bit", nullptr,
         [] { nnSetMaterialControlDiffuse(NNE_MATCTRLMODE_REPLACE, 0.5f, 0.25f, 0); }, 0, {{kMidX, kMidY, plain}}},
        {"diffuse added", nullptr, [] { nnSetMaterialControlDiffuse(NNE_MATCTRLMODE_ADD, 0.1f, -0.4f, 0); },
         0x100000, {{kMidX, kMidY, {level(0.94f), level(0.44f), level(lit)}}}},
        {"diffuse modulated", nullptr, [] { nnSetMaterialControlDiffuse(NNE_MATCTRLMODE_MODULATE, 0.5f, 1, 0); },
         0x100000, {{kMidX, kMidY, {level(0.44f), level(lit), level(0.04f)}}}},
        {"ambient replaced", nullptr, [] { nnSetMaterialControlAmbient(NNE_MATCTRLMODE_REPLACE, 0, 1, 0); },
         0x200000, {{kMidX, kMidY, {level(0.8f), level(1.0f), level(0.8f)}}}},
        {"specular from the block", [](Model& m) { m.colors[0].specular[0] = 0.1f; }, nullptr, 0,
         {{kMidX, kMidY, {level(0.94f), level(lit), level(lit)}}}},
        {"specular off by the flag", [](Model& m) { m.colors[0].specular[0] = 0.1f; }, nullptr, 0x400,
         {{kMidX, kMidY, plain}}},
        {"specular replaced", nullptr, [] { nnSetMaterialControlSpecularGL(NNE_MATCTRLMODE_REPLACE, 0, 0, 0.1f); },
         0x400000, {{kMidX, kMidY, {level(lit), level(lit), level(0.94f)}}}},
        {"emission", [](Model& m) { m.colors[0].emission[1] = 0.1f; }, nullptr, 0,
         {{kMidX, kMidY, {level(lit), level(0.94f), level(lit)}}}},
        // Flags.
        {"lighting off by the draw", nullptr, nullptr, 0x80, {{kMidX, kMidY, {255, 255, 255}}}},
        {"lighting off by the material", [](Model& m) { m.materials[0].flag = 0x2; }, nullptr, 0,
         {{kMidX, kMidY, {255, 255, 255}}}},
        {"no colour written", nullptr, nullptr, 0x80000000u, {{kMidX, kMidY, blue}}},
        {"red not written", [](Model& m) { m.materials[0].flag = 0x200; }, nullptr, 0,
         {{kMidX, kMidY, {0, level(lit), level(lit)}}}},
        // Front faces culled: the far face shows its unlit back, ambient only.
        {"front faces culled", nullptr, nullptr, 0x40, {{kMidX, kMidY, {level(0.04f), level(0.04f), level(0.04f)}}}},
        {"front faces culled, two-sided lighting", [](Model& m) { m.materials[0].flag = 0x18; }, nullptr, 0x40,
         {{kMidX, kMidY, plain}}},
        // Logic block and the blend control, over the blue clear colour.
        {"half alpha blended", [](Model& m) { m.logics[0].flag = 0x11; },
         [] { nnSetMaterialControlAlpha(NNE_MATCTRLMODE_REPLACE, 0.5f); }, 0x800000,
         {{kMidX, kMidY, {level(0.42f), level(0.42f), level(0.92f)}}}},
        {"blend control adds", nullptr, [] { nnSetMaterialControlBlendMode(NNE_MATCTRL_BLEND_ADD); }, 0x2000000,
         {{kMidX, kMidY, {level(lit), level(lit), 255}}}},
        {"blend control subtracts", nullptr, [] { nnSetMaterialControlBlendMode(NNE_MATCTRL_BLEND_SUBTRACT); },
         0x2000000, {{kMidX, kMidY, {0, 0, level(1.0f - lit)}}}},
        {"block blends one plus one",
         [](Model& m) {
             // Over the blue clear colour (0, 0, 1), half alpha gives 0.5 x 0.84 = 0.42 in red and
             // green and 0.42 + 0.5 = 0.92 in blue. Adding, here with GL_ONE as both factors,
             // gives 0.84, 0.84 and a blue clamped to 1. The subtract control leaves 0, 0, 1 -
             // 0.84.
             m.logics[0].flag = 0x11;
             m.logics[0].srcRGB = GL_ONE;
             m.logics[0].dstRGB = GL_ONE;
         },
         nullptr, 0, {{kMidX, kMidY, {level(lit), level(lit), 255}}}},
        {"alpha test drops the face", [](Model& m) { m.logics[0].flag = 0x18; },
         [] { nnSetMaterialControlAlpha(NNE_MATCTRLMODE_REPLACE, 0.4f); }, 0x800000, {{kMidX, kMidY, blue}}},
        {"alpha test off by the draw", [](Model& m) { m.logics[0].flag = 0x18; },
         [] { nnSetMaterialControlAlpha(NNE_MATCTRLMODE_REPLACE, 0.4f); }, 0x800000 | (NNF_DRAWOBJ(1) << 32),
         {{kMidX, kMidY, plain}}},
        {"depth test never passes", [](Model& m) { m.logics[0].depthFunc = GL_NEVER; }, nullptr, 0,
         {{kMidX, kMidY, blue}}},
        {"logic xor",
         [](Model& m) {
             // The XOR keeps the face's 214 in red and green, where the clear colour is 0, and
             // turns blue into 214 ^ 255.
             m.logics[0].flag = 0x14;
             m.logics[0].logicOp = GL_XOR;
         },
         nullptr, 0, {{kMidX, kMidY, {level(lit), level(lit), level(lit) ^ 255}}}},
        // Texture matrices: unlit, so the face shows its texels.
        {"texture as drawn", textured(nullptr), nullptr, 0x80,
         {{kLowX, kLowY, {255, 0, 0}}, {kHighX, kLowY, {0, 255, 0}}, {kLowX, kHighY, {0, 0, 255}}}},
        {"texture offset in the material", textured([](ModelTexRef& t) { t.offset[0] = 0.5f; }), nullptr, 0x80,
         {{kLowX, kLowY, {0, 255, 0}}, {kHighX, kLowY, {255, 0, 0}}}},
        {"offset ignored by its type bit",
         textured([](ModelTexRef& t) {
             // An offset of 0.5 in u would read green at the low probe, as in the case above. With
             // the type bit set, the offset has no effect and the probe still reads red.
             t.offset[0] = 0.5f;
             t.type |= 0x40000000;
         }),
         nullptr, 0x80, {{kLowX, kLowY, {255, 0, 0}}}},
        {"offset control of the slot", textured(nullptr),
         [] { nnSetMaterialControlTextureOffset(0, NNE_MATCTRLMODE_REPLACE, 0, 0.5f); }, 0x80 | 0x10000000,
         {{kLowX, kLowY, {0, 0, 255}}, {kLowX, kHighY, {255, 0, 0}}}},
        {"offset control of the base map type", textured(nullptr),
         [] { nnSetMaterialControlTextureOffsetGL(NNE_TEXTURETYPE_BASE, NNE_MATCTRLMODE_ADD, 0.5f, 0.5f); },
         0x80 | 0x10000000, {{kLowX, kLowY, {255, 255, 255}}}},
        // Scaled by 2 about the face's corner: the low quarter reaches
        // (0.5, 0.5), half way through the texture.
        {"texture scale",
         textured([](ModelTexRef& t) {
             // Scaling u and v by 2 about the corner moves the low quarter's middle from 0.25 to
             // 0.5, the texel boundary. Probes 3 pixels to either side of it read red on one side
             // and green on the other.
             t.scale[0] = t.scale[1] = 2.0f;
             t.type |= 0x20000000;
         }),
         nullptr, 0x80, {{kLowX - 3, kLowY - 3, {255, 0, 0}}, {kLowX + 3, kLowY - 3, {0, 255, 0}}}},
        {"kind 1 texture scale",
         [textured](Model& m) {
             textured([](ModelTexRef& t) {
                 // A kind-1 material marks scaling with a different type bit. At the high probe, u
                 // and v of about 0.78, times 2, wrap under GL's default repeat to about 0.56,
                 // which is the white texel.
                 t.type = 0x100 | 0x10000;  // coordinate set 0, scaled
                 t.scale[0] = t.scale[1] = 2.0f;
             })(m);
             m.materials[0].kind = 1;
         },
         nullptr, 0x80, {{kLowX - 3, kLowY - 3, {255, 0, 0}}, {kLowX + 3, kLowY + 3, {255, 255, 255}}}},
    };
    for (const Case& c : cases) {
        // Each case starts from a freshly opened window, cleared to blue, with the same
        // perspective and single light.
        nntest::openDrawWindow();
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        nntest::perspectiveAndOneLight(0, 0, -1);
        resetControls();

        Model m = boxModel("box.dds", 1.0f);
        // The box's own texture is removed, so cases that do not add one draw with colour alone,
        // and Quarters cannot show through.
        m.materials[0].textures.clear();
        // The model is edited before the controls are set, and both happen before loading, so the
        // loaded object carries the case's materials.
        if (c.model) c.model(m);
        if (c.controls) c.controls();
        LoadedObject model(m);
        ASSERT_NE(model.obj, nullptr) << c.what;
        // The texture list must be in place while the object is drawn; it is restored when the
        // iteration ends.
        Quarters texture;
        NNS_MATRIX pal;
        nnMakeTranslateMatrix(&pal, 0, 0, -5);
        // The material binds textures and sets their matrices; switching
        // texturing on in the fixed pipeline is the drawer's part.
        const bool textured = !m.materials[0].textures.empty();
        // Only the enable is done here. If GL_TEXTURE_2D stayed on, later untextured cases would
        // be tinted by the bound texture.
        if (textured) glEnable(GL_TEXTURE_2D);
        nnDrawObject(model.obj, &pal, nullptr, 0x80000000u, c.flags);
        if (textured) glDisable(GL_TEXTURE_2D);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << c.what;
        for (const Probe& p : c.probes) {
            const Rgb got = probe(p.x, p.y);
            // A tolerance of 3 levels absorbs rounding differences between drivers in lighting and
            // blending.
            EXPECT_NEAR(got.r, p.want.r, 3) << c.what << " at " << p.x << ", " << p.y;
            EXPECT_NEAR(got.g, p.want.g, 3) << c.what << " at " << p.x << ", " << p.y;
            EXPECT_NEAR(got.b, p.want.b, 3) << c.what << " at " << p.x << ", " << p.y;
        }
    }
    // Controls and the clear colour are put back so tests that run later start from the defaults.
    resetControls();
    glClearColor(0, 0, 0, 1);
}
