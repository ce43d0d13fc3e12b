#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include "datawriter/model_writer.h"
#include "draw_window.h"
#include "kernel/tallowmir/glprocs_link.h"
#include "motion_fixture.h"
#include "nn/nndrawobject.h"
#include "nn/nnmath.h"
#include "nn/nntexture.h"

using namespace demodata;

// A writer-made kind-1 material with a combiner: its fourteen values and
// environment colour reach the texture unit of its slot.
TEST(NnMaterial, AKindOneCombinerReachesTheTextureEnvironment)
{
    nntest::openDrawWindow();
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
    nnDrawObject(model.obj, &pal, nullptr, 0x80000000u, 0);
    nnSetTextureList(old);

    _glActiveTexture(GL_TEXTURE0);
    GLint mode = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
    EXPECT_EQ(mode, GL_COMBINE);
    const GLenum names[14] = {GL_COMBINE_RGB,   GL_SOURCE0_RGB,    GL_OPERAND0_RGB,   GL_SOURCE1_RGB,
                              GL_OPERAND1_RGB,  GL_SOURCE2_RGB,    GL_OPERAND2_RGB,   GL_COMBINE_ALPHA,
                              GL_SOURCE0_ALPHA, GL_OPERAND0_ALPHA, GL_SOURCE1_ALPHA,  GL_OPERAND1_ALPHA,
                              GL_SOURCE2_ALPHA, GL_OPERAND2_ALPHA};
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
