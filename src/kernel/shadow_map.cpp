/*
 * Renders shadow maps from a light camera and hands them to the material system.
 * beginMakeShadowMap binds the map's frame buffer, clears it and installs a view looking from the
 * light position to the target; the caller then draws the casters. endMakeShadowMap puts back the
 * scene view and the previous frame buffer and stores the matrix from scene camera space to map
 * coordinates. m_working_shadow_map_id marks the one map open between these calls; -1 means none
 * is open. makeSoftShadow blurs a map across and then down, passing through the soft buffer.
 * clConfig fills a per-stage, per-kind table from a script.
 */
#include "kernel/shadow_map.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

#include <cmath>
#include <cstring>

#include "kernel/fbo.h"
#include "kernel/graphics.h"
#include "kernel/shaders/shader_gauss.h"
#include "kernel/sq_object.h"
#include "kernel/tallowmir/glprocs_link.h"
#include "nn/nncamera.h"
#include "nn/nnmaterial.h"
#include "nn/nnmath.h"

namespace {

constexpr Angle32 kLightFovy = 0x1FFF;  // 45 degrees
constexpr float kLightNear = 1.0f;
constexpr float kLightFar = 100000.0f;

// i % 5 == 0 holds at 0, 5, 10 and 15, which is the diagonal of a 4x4 matrix.
void unitMatrix(float* m)
{
    for (int i = 0; i < 16; ++i) {
        m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    }
}

// A vector of length not above 0 normalises to zero.
NNS_VECTOR normalised(float x, float y, float z)
{
    float len = std::sqrt(x * x + y * y + z * z);
    // The test is written as !(len > 0) so that a NaN length also returns zero instead of
    // dividing.
    if (!(len > 0.0f)) {
        return {0.0f, 0.0f, 0.0f};
    }
    return {x / len, y / len, z / len};
}

bool linked(clShader* shader)
{
    GLint ok = 0;
    // A null shader or a zero handle skips the GL query, so ok stays 0 and the result is false.
    if (shader != nullptr && shader->getHandle() != 0) {
        _glGetObjectParameterivARB(shader->getHandle(), GL_OBJECT_LINK_STATUS_ARB, &ok);
    }
    return ok != 0;
}

clFrameBufferObjectManager* fbo()
{
    // Null when the frame buffer manager is not live. Callers test this before they bind or query.
    return clFrameBufferObjectManager::isLive() ? &clFrameBufferObjectManager::getInstance() : nullptr;
}

// A square strip over 0..s with the texture's full range.
void drawStrip(float s)
{
    // Vertex order (0,s), (0,0), (s,s), (s,0) makes two triangles covering the square. Texture v
    // is 1 at the top edge.
    glBegin(GL_TRIANGLE_STRIP);
    glTexCoord2f(0, 1);
    glVertex2f(0, s);
    glTexCoord2f(0, 0);
    glVertex2f(0, 0);
    glTexCoord2f(1, 1);
    glVertex2f(s, s);
    glTexCoord2f(1, 0);
    glVertex2f(s, 0);
    glEnd();
}

}  // namespace

clShadowMap::clConfig::clConfig(const char* hfile)
{
    // Zeroing the table first means an unreadable script leaves every state at zero and m_is_load
    // false.
    std::memset(static_cast<void*>(m_drop_shadow_state), 0, sizeof(m_drop_shadow_state));
    clSQObject sq(hfile, 1024);
    if (sq.isError()) {
        return;
    }
    for (int stage = 0; stage < STAGE_NUM; ++stage) {
        for (int kind = 0; kind < DROP_SHADOW_ID_TERMINAL; ++kind) {
            // The && chain stops at the first step that fails, and the slot then keeps its zeros.
            bool called = sq.selectFunction("getParam") && sq.pushInt(stage) && sq.pushInt(kind) && sq.callFunction();
            stShadowState& s = m_drop_shadow_state[stage][kind];
            if (called) {
                s.ligth_pos.init(sq.get<float>("LIGTH_POS_X"), sq.get<float>("LIGTH_POS_Y"),
                                 sq.get<float>("LIGTH_POS_Z"));
                s.target_front_offset = sq.get<float>("TARGET_FRONT_OFFSET");
                s.shadow_col_r = sq.get<float>("COLOR_R");
                s.shadow_col_g = sq.get<float>("COLOR_G");
                s.shadow_col_b = sq.get<float>("COLOR_B");
            }
            // finish runs for every stage and kind pair, whether or not the call succeeded.
            sq.finish();
        }
    }
    // Set once the script has opened, even if some getParam calls failed. Those slots stay zero.
    m_is_load = true;
}

bool clShadowMap::create()
{
    // A second create keeps the existing instance and reports success.
    if (sm_instance != nullptr) {
        return true;
    }
    sm_instance = new clShadowMap();
    if (sm_instance->isError()) {
        // An instance whose blur programs did not link is destroyed, so create returns false with
        // no instance left.
        destroy();
        return false;
    }
    return true;
}

clShadowMap::clShadowMap()
    : m_gauss_shader(new clShaderGauss),
      m_draw_buffer_id{DRAW_BUFFER_ID_SHADOW, DRAW_BUFFER_ID_SHADOW_STAGE, DRAW_BUFFER_ID_SHADOW2},
      m_working_shadow_map_id(emShadowMapId(-1))
{
    // Without the manager, width and height stay 0. The light view then gets an empty draw rect
    // and aspect 1.
    if (fbo() != nullptr) {
        m_width = float(fbo()->getWidth(DRAW_BUFFER_ID_SHADOW));
        m_height = float(fbo()->getHeight(DRAW_BUFFER_ID_SHADOW));
    }
    for (int i = 0; i < 3; ++i) {
        unitMatrix(m_map_matrix[i].M);
        // Each map starts with an identity texture matrix and a shadow colour of 0.2 in all three
        // channels.
        m_shadow_col_r[i] = m_shadow_col_g[i] = m_shadow_col_b[i] = 0.2f;
    }
    m_light_view.setDrawRect(0, 0, int(m_width), int(m_height));
    m_light_view.setFov(45.0f);
    m_light_view.setAspect(m_height > 0.0f ? m_width / m_height : 1.0f);
    m_light_view.setClip(kLightNear, kLightFar);
    m_light_view.setCenter(0.0f, 0.0f);
    m_light_view.make();
    m_light_position.zero();
    m_light_target_position.zero();
    m_light_target_posture.identity();
    // If either blur pass's program failed to link, the error flag is set, and create turns that
    // into failure.
    if (!linked(m_gauss_shader->getShaderX()) || !linked(m_gauss_shader->getShaderY())) {
        std::fprintf(stderr, "shadow map: the blur programs did not build\n");
        m_error = true;
    }
}

clShadowMap::~clShadowMap() {}

unsigned clShadowMap::getMapNameColor(emShadowMapId id) const
{
    // id indexes m_draw_buffer_id, so it must be below SHADOW_MAP_ID_TERMINAL. The result is 0
    // without a manager.
    return fbo() != nullptr ? fbo()->getColorTextureGLId(m_draw_buffer_id[id]) : 0;
}

unsigned clShadowMap::getMapNameDepth(emShadowMapId id) const
{
    return fbo() != nullptr ? fbo()->getDepthTextureGLId(m_draw_buffer_id[id]) : 0;
}

void clShadowMap::setShadowColor(emShadowMapId id, float r, float g, float b)
{
    m_shadow_col_r[id] = r;
    m_shadow_col_g[id] = g;
    m_shadow_col_b[id] = b;
}

void clShadowMap::restoreFrameBuffer_()
{
    // m_restore_fbo holds what bind returned. DRAW_BUFFER_ID_TERMINAL leads to unbind instead of a
    // bind.
    if (m_restore_fbo == DRAW_BUFFER_ID_TERMINAL) {
        fbo()->unbind();
    } else {
        fbo()->bind(m_restore_fbo);
    }
}

void clShadowMap::beginMakeShadowMap(emShadowMapId id)
{
    // A begin while another map is open is ignored, and so is a begin without the manager. In
    // either case the view and the frame buffer stay untouched.
    if (m_working_shadow_map_id != -1 || fbo() == nullptr) {
        return;
    }
    m_working_shadow_map_id = id;
    m_restore_fbo = fbo()->bind(m_draw_buffer_id[id]);

    // The map starts at 1.0 everywhere; only red is written.
    glClearColor(1, 1, 1, 1);
    glColorMask(GL_TRUE, GL_FALSE, GL_FALSE, GL_FALSE);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);

    clGraphics& g = clGraphics::getInstance();
    // Saves the scene view; endMakeShadowMap pops it back before it reads the scene camera.
    g.pushView(false);

    const float* p = m_light_target_posture.list;
    // a is the first three floats of the target posture and d is the direction from the light to
    // the target. Up is a × d, normalised. For example, a=(1,0,0) and d=(0,0,-1) give up=(0,1,0).
    // If a is parallel to d the cross product is zero, and so is up.
    NNS_VECTOR a = normalised(p[0], p[1], p[2]);
    NNS_VECTOR d = normalised(m_light_target_position.x - m_light_position.x,
                              m_light_target_position.y - m_light_position.y,
                              m_light_target_position.z - m_light_position.z);
    NNS_VECTOR up = normalised(a.y * d.z - a.z * d.y, a.z * d.x - a.x * d.z, a.x * d.y - a.y * d.x);

    NNS_CAMERA_TARGET_UPVECTOR cam{};
    // Field of view and clip planes match the setFov(45) and setClip values given in the
    // constructor.
    cam.Fovy = kLightFovy;
    cam.Aspect = m_height > 0.0f ? m_width / m_height : 1.0f;
    cam.ZNear = kLightNear;
    cam.ZFar = kLightFar;
    cam.Position = {m_light_position.x, m_light_position.y, m_light_position.z};
    cam.Target = {m_light_target_position.x, m_light_target_position.y, m_light_target_position.z};
    cam.UpVector = up;
    NNS_MATRIX light;
    nnMakeTargetUpVectorCameraViewMatrix(&light, &cam);
    m_light_view.setCameraMatrix(light);

    // The light view replaces the current view and is set up, so the caster draws that follow
    // render from the light.
    g.getView() = m_light_view;
    g.getView().setup();
}

void clShadowMap::calcShadowMapMatrix_()
{
    // This must run after popView, because it reads the scene camera from the current view.
    const clView& scene = clGraphics::getInstance().getView();
    NNS_MATRIX lc;
    // lc takes a point from scene camera space back to world space and then into light camera
    // space. The light projection is then applied to it.
    nnMultiplyMatrix(&lc, &m_light_view.getCameraMatrix(), &scene.getInvertCameraMatrix());
    NNS_MATRIX44 plc, m;
    nnMultiplyProjectionMatrix(&plc, &m_light_view.getProjectionMatrix(), &lc);
    // The 0.5 scale and 0.5 offset in x and y take the light's clip range -1..1 to the texture
    // range 0..1.
    nnMultiplyScalingMatrix44(&m, 0.5f, 0.5f, 1.0f, &plc);
    nnMultiplyTranslationMatrix44(&m, 0.5f, 0.5f, 1.0f, &m);
    // Stored under the open map; the caller clears m_working_shadow_map_id only after this call.
    m_map_matrix[m_working_shadow_map_id] = m;
}

void clShadowMap::endMakeShadowMap()
{
    if (m_working_shadow_map_id == -1) {
        return;
    }
    // The pop comes first so that calcShadowMapMatrix_ sees the scene camera, not the light
    // camera.
    clGraphics::getInstance().popView();
    calcShadowMapMatrix_();
    // The colour mask stays red only: the next material put sets it.
    glClearColor(0, 0, 0, 0);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    restoreFrameBuffer_();
    m_working_shadow_map_id = emShadowMapId(-1);
}

// The horizontal pass reads map id and writes DRAW_BUFFER_ID_SHADOW2. The vertical pass reads the
// soft map's texture and writes back into map id's buffer.
void clShadowMap::makeSoftShadow(emShadowMapId id)
{
    if (fbo() == nullptr) {
        return;
    }
    clGraphics& g = clGraphics::getInstance();
    g.pushView(false);
    // Only this bind's return value is kept, so restoreFrameBuffer_ returns to the buffer that was
    // bound before this call, not to map id's buffer.
    m_restore_fbo = fbo()->bind(DRAW_BUFFER_ID_SHADOW2);

    // A pixel-space ortho lets drawStrip cover the whole buffer: m_width for the first pass and
    // m_height for the second.
    glViewport(0, 0, int(m_width), int(m_height));
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluOrtho2D(0.0, m_width, 0.0, m_height);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();

    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    // Only red is written, the channel that beginMakeShadowMap renders the map into.
    glColorMask(GL_TRUE, GL_FALSE, GL_FALSE, GL_FALSE);
    glColor4f(1, 1, 1, 1);
    _glActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_2D);

    glBindTexture(GL_TEXTURE_2D, getMapNameColor(id));
    m_gauss_shader->getShaderX()->use();
    m_gauss_shader->setSamplerUnit(0, 0);
    drawStrip(m_width);

    fbo()->bind(m_draw_buffer_id[id]);
    glBindTexture(GL_TEXTURE_2D, getMapNameColor(SHADOW_MAP_ID_SOFT));
    m_gauss_shader->getShaderY()->use();
    m_gauss_shader->setSamplerUnit(1, 0);
    drawStrip(m_height);

    clShader::unbind();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    g.popView();
    restoreFrameBuffer_();
    // Unlike endMakeShadowMap, this turns all colour channels back on and enables alpha test
    // again.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glEnable(GL_ALPHA_TEST);
}

void clShadowMap::setMaterialControlShadowMap(emShadowMapId id)
{
    // Uses the map's colour texture, the matrix from its last endMakeShadowMap (identity before
    // the first one) and its shadow colour.
    nnSetMaterialControlShadowMapGL(NNE_SHADOWMAP_1, getMapNameColor(id),
                                    &m_map_matrix[id], m_shadow_col_r[id],
                                    m_shadow_col_g[id], m_shadow_col_b[id]);
}

void clShadowMap::draw(emShadowMapId id, emShadowMapTexture texture)
{
    clShader::unbind();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // The projection stays identity and the 0..1 ortho goes on the modelview stack. Both stacks
    // are pushed here and popped at the end.
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    gluOrtho2D(0.0, 1.0, 0.0, 1.0);
    glColor4f(1, 1, 1, 1);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_BLEND);
    _glActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_2D);
    // Colour and depth views are drawn side by side: the same 0.16 by 0.2 quad, translated to x
    // 0.02 or x 0.35.
    if (texture == SHADOW_MAP_TEXTURE_COLOR) {
        glTranslatef(0.02f, 1.55f, 0.0f);
        glBindTexture(GL_TEXTURE_2D, getMapNameColor(id));
    } else {
        glTranslatef(0.35f, 1.55f, 0.0f);
        glBindTexture(GL_TEXTURE_2D, getMapNameDepth(id));
    }
    glBegin(GL_TRIANGLE_STRIP);
    glTexCoord2f(0, 1);
    glVertex2f(0, 0.2f);
    glTexCoord2f(0, 0);
    glVertex2f(0, 0);
    glTexCoord2f(1, 1);
    glVertex2f(0.16f, 0.2f);
    glTexCoord2f(1, 0);
    glVertex2f(0.16f, 0);
    glEnd();
    glEnable(GL_ALPHA_TEST);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}
