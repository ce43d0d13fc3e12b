/*
 * Sets up the graphics library's matrix stack and standard-shader manager on construction, and
 * releases the shader state on destruction. The matrix stack works in a heap buffer this object
 * owns. Two measure records hold draw counters: the running one is restarted by endObjectMeasure
 * after it is copied, so readers see the last finished frame. The two init methods put
 * fixed-function GL and texture-unit state back to the values the library's drawing starts from.
 */
#include "kernel/nn_system.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include "kernel/tallowmir/glprocs_link.h"
#include "nn/nnlight.h"
#include "nn/nnmath.h"
#include "nn/nnstdshader.h"

clNNSystem::clNNSystem()
    : m_matrix_stack{}, m_matrix_buff(new NNS_MATRIX[MATRIX_STACK_SIZE]), m_measure{}, m_old_measure{}
{
    // The stack keeps pointing into m_matrix_buff, so the buffer must stay owned here for as long
    // as the stack is used.
    nnSetUpMatrixStack(&m_matrix_stack, m_matrix_buff.get(), MATRIX_STACK_SIZE);

    NNS_SHADER_CONFIG config;
    // Starts from the library's basic GL defaults, then fixes two parallel lights, no point or
    // spot lights, no fog and two user uniforms.
    nnSetUpShaderConfigBasicGL(&config);
    config.bNormalizeVertexNormal = NNE_TRUE;
    config.nMaxParallelLight = 2;
    config.nMaxPointLight = 0;
    config.nMaxSpotLight = 0;
    config.bLightAmbient = NNE_TRUE;
    config.PointLightDistAtten = 0;
    config.SpotLightDistAtten = 0;
    config.FogModel = 0;
    config.bDistanceFog = NNE_FALSE;
    config.bFragmentFog = NNE_FALSE;
    config.nUserUniform = 2;
    config.bHalfFloat = NNE_FALSE;
    // The work area is sized for SHADER_PROFILE_MAX (1,024) profiles; the destructor body releases
    // the shader manager before this member buffer is freed.
    m_shader_work.reset(new unsigned char[nnCalcShaderManageBufferSizeGL(SHADER_PROFILE_MAX)]);
    nnConfigureShaderGL(&config, m_shader_work.get(), SHADER_PROFILE_MAX);
}

clNNSystem::~clNNSystem()
{
    nnReleaseShaderGL();
    nnClearShaderProfilesGL();
}

void clNNSystem::resetMatrixPalette()
{
    nnClearMatrixStack(&m_matrix_stack);
}

void clNNSystem::startObjectMeasure()
{
    nnSetUpObjectMeasure(&m_measure);
}

void clNNSystem::endObjectMeasure()
{
    // Keeps the finished frame's counters for getObjectMeasure before the count starts afresh.
    m_old_measure = m_measure;
    nnSetUpObjectMeasure(&m_measure);
}

void clNNSystem::initGLState()
{
    static const GLfloat white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    static const GLfloat black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    _glUseProgramObjectARB(0);
    glShadeModel(GL_SMOOTH);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 0);
    glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 1);
    glDisable(GL_VERTEX_PROGRAM_TWO_SIDE_ARB);
    glDisable(GL_CULL_FACE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.0f);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    _glBlendEquation(GL_FUNC_ADD);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    glColor4fv(white);
    _glSecondaryColor3fv(white);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, black);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 128.0f);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, black);
    glEnable(GL_LIGHTING);
    nnPutLightSettings();
    _glBindBuffer(GL_ARRAY_BUFFER, 0);
    _glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_SECONDARY_COLOR_ARRAY);
    glDisable(GL_FOG);
    glMatrixMode(GL_MODELVIEW);
}

void clNNSystem::initGLTextureState()
{
    GLint units = 1;
    // The loop starts at unit 1, so unit 0 keeps its state; with one unit reported, nothing is
    // touched.
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
    for (GLint i = 1; i < units; ++i) {
        // Server and client active units both move, so the texture-coordinate array is disabled on
        // the same unit as the texture targets.
        _glActiveTexture(GL_TEXTURE0 + i);
        _glClientActiveTexture(GL_TEXTURE0 + i);
        glDisable(GL_TEXTURE_1D);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_TEXTURE_3D);
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
        glDisable(GL_TEXTURE_GEN_R);
        glDisable(GL_TEXTURE_GEN_Q);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
}
