/*
 * Batches 2D sprites into as few fixed-function GL draws as their state allows. A frame runs
 * begin, then entry for each sprite, which copies it into the next packet slot, then draw. Draw
 * resolves each packet's texture, uploads every packet's corners into one buffer object in a
 * single transfer, and walks the packets in order. Consecutive packets with the same texture,
 * offset colour and blend mode form one batch, drawn with one glDrawArrays call. A shared
 * environment object caches the last blend mode and texture so repeated state is skipped, and draw
 * saves and restores the matrices and depth state it changes.
 */
#include "sprite/sprite_manager.h"

#include <cstdio>
#include <cstring>

#include <GL/glx.h>

#include "kernel/tallowmir/glprocs_link.h"
#include "sprite/image_resource_manager.h"
#include "sprite/mmtexctrl.h"

using nsSpriteManager::clSpriteEnvironmentManager;

namespace {

// A corner: position, texture coordinates, colour.
const int CORNER_BYTES = 12 + 8 + 16;
// Initial storage: MEMBER quads of four 36-byte corners. Each pass reallocates the buffer to the
// size that pass needs.
const int VBO_BYTES = clSpriteManager::clDrawBuffer::MEMBER * 4 * CORNER_BYTES;

// Exact component-wise equality, so colours that differ only by rounding still split a batch.
bool sameColor(const clColor4f& a, const clColor4f& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// Texture unit 1 as the offset colour leaves it when unused.
void resetUnit1()
{
    _glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_MODULATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_PREVIOUS);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_COLOR);
    glDisable(GL_TEXTURE_2D);
    // Unit 0 must end active: the pass pushes unit 0's texture matrix and pops it at the end, and
    // each unit has its own texture matrix stack.
    _glActiveTexture(GL_TEXTURE0);
}

// The first three modes share one GL setting, yet as distinct modes they still end a batch and
// count as a blend change. Only DES_ALPHA_ONE turns the alpha test on, and the caller turns it off
// before every change, so once a batch has set its blend the alpha test stays on only for that
// mode. The ZERO and DST modes set factors only and keep whatever equation is already in force.
void setBlend(nsSprite::emBlendMode mode)
{
    using namespace nsSprite;
    switch (mode) {
    case BLEND_MODE_SRC_ALPHA_DES_INVERTSRC_ALPHA:
    case BLEND_MODE_REPLACE:
    case BLEND_MODE_SRC_ALPHA_DES_INVERTSRC_ALPHA_NEGATE:
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        _glBlendEquation(GL_FUNC_ADD);
        break;
    case BLEND_MODE_ADD:
    case BLEND_MODE_ADD_NEGATE:
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        _glBlendEquation(GL_FUNC_ADD);
        break;
    case BLEND_MODE_SUB:
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        _glBlendEquation(GL_FUNC_REVERSE_SUBTRACT);
        break;
    case BLEND_MODE_DES_ALPHA_ONE:
        glBlendFunc(GL_DST_ALPHA, GL_ONE);
        glEnable(GL_ALPHA_TEST);
        _glBlendEquation(GL_FUNC_ADD);
        break;
    case BLEND_MODE_ZERO_SRC_ALPHA:
        glBlendFunc(GL_ZERO, GL_SRC_ALPHA);
        break;
    case BLEND_MODE_ZERO_SRC_INVERTSRC_ALPHA:
        glBlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_ALPHA);
        break;
    case BLEND_MODE_DST_ALPHA_ZERO:
        glBlendFunc(GL_DST_ALPHA, GL_ZERO);
        break;
    case BLEND_MODE_DST_COLOR_ZERO:
        glBlendFunc(GL_DST_COLOR, GL_ZERO);
        break;
    default:  // NEGATE replace, none and terminal keep the blend in force
        break;
    }
}

// GL belongs to the thread that owns the texture table (the main thread); a
// batcher that a screen builds on its fiber makes its buffer object at its
// first draw instead, as does one built where there is no GL context at all
// (a race run without a window).
bool onGlThread()
{
    // Without a current context no GL call may be made, whichever thread this is.
    if (glXGetCurrentContext() == nullptr) {
        return false;
    }
    // With no texture controller there is no owner to check, so a current context is enough.
    return mm_control_texture == nullptr || mm_control_texture->isOwnerThread();
}

}  // namespace

nsSpriteManager::clSpriteEnvironmentManager::clSpriteEnvironmentManager() {}

nsSpriteManager::clSpriteEnvironmentManager::~clSpriteEnvironmentManager()
{
    if (onGlThread()) {
        resetUnit1();
    }
}

bool clSpriteManager::clPacket_::isEqualStatus(const clPacket_& o) const
{
    // The modulate colour goes with the corners, so it does not split a
    // batch; nor does a change of file within one atlas.
    return m_texture == o.m_texture && sameColor(m_offset_color, o.m_offset_color) && m_blend_mode == o.m_blend_mode;
}

clSpriteManager::clVBO::clVBO()
{
    // Off the GL thread, creation waits for trans, which draw_ reaches only with a context
    // current.
    if (onGlThread()) {
        create_();
    }
}

void clSpriteManager::clVBO::create_()
{
    // Drains errors left by earlier calls so that the check below reports only the calls made
    // here.
    while (glGetError() != GL_NO_ERROR) {
    }
    _glGenBuffers(1, &m_bind_id);
    _glBindBuffer(GL_ARRAY_BUFFER, m_bind_id);
    _glBufferData(GL_ARRAY_BUFFER, VBO_BYTES, nullptr, GL_DYNAMIC_DRAW);
    _glBindBuffer(GL_ARRAY_BUFFER, 0);
    GLenum err = glGetError();
    // A failure is only reported. If the id stayed 0, trans tries to create the buffer again at
    // the next pass.
    if (err != GL_NO_ERROR || m_bind_id == 0) {
        std::fprintf(stderr, "sprite batcher buffer object: GL error 0x%04x\n", unsigned(err));
    }
}

clSpriteManager::clVBO::~clVBO()
{
    // A buffer that was never created needs no deletion.
    if (m_bind_id == 0) {
        return;
    }
    if (onGlThread()) {
        _glDeleteBuffers(1, &m_bind_id);
    } else if (mm_control_texture != nullptr) {
        mm_control_texture->deleteBufferLater(m_bind_id);
    }
}

void clSpriteManager::clVBO::trans(const clPoint3f* vertex, const clPoint2f* uv, const clColor4f* color, int corners)
{
    if (m_bind_id == 0) {
        create_();
    }
    _glBindBuffer(GL_ARRAY_BUFFER, m_bind_id);
    // New storage for every pass: writing into the storage the last pass
    // still draws from makes the driver wait for it to finish. One upload
    // and one pair of array pointers a pass, not one a batch: each costs
    // the driver work of its own.
    _glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(corners) * CORNER_BYTES, nullptr, GL_DYNAMIC_DRAW);
    // The layout is by attribute, not by corner: all positions, then all UVs from 12 bytes per
    // corner, then all colours from 20 bytes per corner. With 8 corners (two quads), UVs start at
    // 96, colours at 160, and the buffer holds 288 bytes.
    _glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(corners) * 12, vertex);
    _glBufferSubData(GL_ARRAY_BUFFER, GLintptr(corners) * 12, GLsizeiptr(corners) * 8, uv);
    _glBufferSubData(GL_ARRAY_BUFFER, GLintptr(corners) * 20, GLsizeiptr(corners) * 16, color);
    m_offset = corners * 12;
    m_member = corners;
    // With a buffer bound, these pointers are byte offsets into it. GL records the binding with
    // each pointer, so unbinding later leaves them intact.
    glVertexPointer(3, GL_FLOAT, 0, nullptr);
    glTexCoordPointer(2, GL_FLOAT, 0, reinterpret_cast<const void*>(static_cast<intptr_t>(m_offset)));
    glColorPointer(4, GL_FLOAT, 0, reinterpret_cast<const void*>(static_cast<intptr_t>(corners * 20)));
}

void clSpriteManager::clVBO::draw(int first, int count)
{
    // count is in corners, four per quad, and first is a corner index into the buffer that trans
    // last filled.
    glDrawArrays(GL_QUADS, first, count);
}

clSpriteManager::clDrawBuffer::emResult clSpriteManager::clDrawBuffer::add(const clPacket_& packet)
{
    // The batch is full; the caller must flush before this packet can go in.
    if (m_index >= m_member) {
        return RESULT_BUFFER_MAX;
    }
    // The first packet always fits; each later one must match the copy of the first kept in
    // m_state.
    if (m_index > 0 && !m_state.isEqualStatus(packet)) {
        return RESULT_STATE_CHANGE;
    }
    store(packet);
    return RESULT_NEXT;
}

void clSpriteManager::clDrawBuffer::store(const clPacket_& packet)
{
    // The first packet supplies the state the whole batch is drawn with. store does not check
    // capacity, so it is called only after add has accepted or flush has just emptied the batch.
    if (m_index == 0) {
        m_state = packet;
    }
    ++m_index;
}

int clSpriteManager::clDrawBuffer::draw()
{
    if (m_index == 0) {
        return 0;
    }
    clSpriteEnvironmentManager& env = clSpriteEnvironmentManager::get();
    // Blend state is applied before the texture check, so even a dropped batch updates the blend
    // and its cache.
    if (m_state.m_blend_mode != env.m_blend_mode) {
        glEnable(GL_BLEND);
        glDisable(GL_ALPHA_TEST);
        setBlend(m_state.m_blend_mode);
        env.m_blend_mode = m_state.m_blend_mode;
    }
    const GLuint texture = m_state.m_texture;
    // draw_ stores a name of 0 when the image has no texture name.
    if (texture == 0) {
        // Quads without a texture are dropped, never drawn with another batch's state.
        m_first += m_index * 4;
        m_index = 0;
        return 0;
    }
    // The cache skips the rebind when consecutive batches differ only in offset colour or blend.
    if (texture != env.m_texture) {
        glBindTexture(GL_TEXTURE_2D, texture);
        env.m_texture = texture;
    }
    env.m_file_id = m_state.m_file_id;
    env.m_modulate = m_state.m_modulate_color;
    env.m_offset = m_state.m_offset_color;
    const clColor4f& o = m_state.m_offset_color;
    // Only the offset's RGB decides this. An offset with zero RGB draws plainly, though a
    // different alpha still splits the batch in isEqualStatus.
    const bool offset = o.r != 0.0f || o.g != 0.0f || o.b != 0.0f;
    if (offset) {
        _glActiveTexture(GL_TEXTURE1);
        glEnable(GL_TEXTURE_2D);
        // Unit 1 gets the same texture only so that it has a complete texture and its combiner
        // runs. Both its sources are the previous unit and the constant, so its texel is never
        // read. The result is unit 0's texel times the corner colour, plus the offset RGB, with
        // alpha passed through: a 0.5 red texel at white corners with offset red 0.2 gives 0.7.
        glBindTexture(GL_TEXTURE_2D, texture);
        GLfloat c[4] = {o.r, o.g, o.b, o.a};
        glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, c);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_ADD);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_PREVIOUS);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_CONSTANT);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_COLOR);
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_REPLACE);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, GL_PREVIOUS);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, GL_SRC_ALPHA);
        _glActiveTexture(GL_TEXTURE0);
    } else {
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    }
    m_vbo.draw(m_first, m_index * 4);
    // Only an offset batch moves unit 1 off its defaults.
    if (offset) {
        resetUnit1();
    }
    // m_first moves past the batch's corners whether it was drawn or dropped, which keeps later
    // batches aligned with the upload. For packets A, A, B with different textures, the first
    // batch draws corners 0 to 7 and B then starts at 8 with a count of 4.
    m_first += m_index * 4;
    m_index = 0;
    return 1;
}

// Four corners per packet; a max of zero or less gives empty arrays.
clSpriteManager::clDrawBufferManager::clDrawBufferManager(int max)
    : m_vertex(new clPoint3f[size_t(max > 0 ? max : 0) * 4]),
      m_uv(new clPoint2f[size_t(max > 0 ? max : 0) * 4]),
      m_color(new clColor4f[size_t(max > 0 ? max : 0) * 4])
{
}

void clSpriteManager::clDrawBufferManager::upload(const clPacket_* packets, int count)
{
    const clImageResourceManager& images = clImageResourceManager::getInstance();
    for (int i = 0; i < count; ++i) {
        const clPacket_& p = packets[i];
        // A file whose texture belongs to another file is a cell of an atlas; only such files have
        // their UVs remapped into the atlas rectangle.
        const bool cell = images.getTextureFileId(p.m_file_id) != p.m_file_id;
        const clRect2f& c = images.getAtlasUV(cell ? p.m_file_id : 0);
        for (int k = 0; k < 4; ++k) {
            m_vertex[4 * i + k] = p.m_vertex.m_p[k];
            clPoint2f uv = p.m_uv[k];
            if (cell) {
                // With cell rectangle (0.5,0.25)-(0.75,0.5), UV (0.5,0) becomes (0.625,0.25), and
                // the flip below makes it (0.625,0.75).
                uv = {c.m_lt.x + uv.x * (c.m_rb.x - c.m_lt.x), c.m_lt.y + uv.y * (c.m_rb.y - c.m_lt.y)};
            }
            m_uv[4 * i + k] = {uv.x, 1.0f - uv.y};
            m_color[4 * i + k] = p.m_modulate_color;
        }
    }
    // One transfer for the whole pass. count stays within the arrays because entry never fills
    // more packets than the max that both managers were built with.
    m_buffer.m_vbo.trans(m_vertex.get(), m_uv.get(), m_color.get(), count * 4);
    // Drawing starts again at the first corner of the fresh upload.
    m_buffer.m_first = 0;
    m_buffer.m_index = 0;
}

void clSpriteManager::clDrawBufferManager::draw(const clPacket_& packet)
{
    // Whether the batch was full or the state changed, the current batch is drawn and this packet
    // starts the next one.
    if (m_buffer.add(packet) != clDrawBuffer::RESULT_NEXT) {
        flush();
        m_buffer.store(packet);
    }
}

void clSpriteManager::clDrawBufferManager::flush()
{
    // Read before draw zeroes it. Only batches actually drawn add to the counts, so dropped ones
    // are left out.
    int quads = m_buffer.m_index;
    if (m_buffer.draw() > 0) {
        ++m_draw_calls;
        m_quads += quads;
    }
}

clSpriteManager::clSpriteManager(int max)
    : m_packet_manager(new clPacketManager(max)), m_draw_buffer_manager(new clDrawBufferManager(max))
{
    // Each batcher holds a reference on the shared environment and releases it in the destructor
    // before freeing its own buffers.
    clSpriteEnvironmentManager::addRef();
}

clSpriteManager::~clSpriteManager()
{
    clSpriteEnvironmentManager::decRef();
    m_draw_buffer_manager.reset();
    m_packet_manager.reset();
}

// Unset by default. When set, draw_ passes it the packets with their texture names filled in,
// before any GL drawing.
clSpriteManager::DrawLog clSpriteManager::sm_draw_log = nullptr;

bool clSpriteManager::begin()
{
    // A begin made before end is refused and keeps the packets already entered.
    if (m_begin) {
        return false;
    }
    m_begin = true;
    // Starting a frame discards the previous frame's packets. end leaves them in place, so a draw
    // after end still sees them.
    m_packet_manager->m_use_packet = 0;
    return true;
}

bool clSpriteManager::end()
{
    m_begin = false;
    return true;
}

int clSpriteManager::draw()
{
    return draw_();
}

bool clSpriteManager::entry(clSpriteRootEntry& sprite)
{
    clPacketManager& pm = *m_packet_manager;
    // When the slots are used up or the image manager is not live, nothing is recorded and this
    // sprite is not drawn this frame.
    if (pm.m_use_packet >= pm.m_max || !clImageResourceManager::isLive()) {
        return false;
    }
    clImageResourceManager& images = clImageResourceManager::getInstance();
    if (!images.isFileId(sprite.m_file_id)) {
        return false;
    }
    if (!images.isLive(sprite.m_file_id)) {
        images.load(sprite.m_file_id);
    }
    sprite.apply();
    // The slot is claimed only after every check has passed.
    clPacket_& p = pm.m_packet_data[pm.m_use_packet++];
    p.m_file_id = sprite.m_file_id;
    p.m_blend_mode = sprite.m_blend_mode;
    // Images with alpha get alpha blending and others get replace; as separate modes, the two
    // split batches even though setBlend gives them the same GL setting.
    if (p.m_blend_mode == nsSprite::BLEND_MODE_NONE) {
        p.m_blend_mode = images.getAlpha(sprite.m_file_id) ? nsSprite::BLEND_MODE_SRC_ALPHA_DES_INVERTSRC_ALPHA
                                                           : nsSprite::BLEND_MODE_REPLACE;
    }
    std::memcpy(p.m_uv, sprite.m_uv, sizeof p.m_uv);
    p.m_modulate_color = sprite.m_modulate_color;
    p.m_offset_color = sprite.m_offset_color;
    p.m_vertex = sprite.m_vertex;
    return true;
}

int clSpriteManager::draw_()
{
    clDrawBufferManager& dm = *m_draw_buffer_manager;
    // Cleared on every call, so the counters describe the latest call even when it draws nothing.
    dm.m_draw_calls = 0;
    dm.m_quads = 0;
    // With no GL context (a run without a window) there is nothing to draw
    // into, and the GL entry points may never have been looked up.
    if (glXGetCurrentContext() == nullptr) {
        // Returns 1 whenever nothing is drawn and 0 after a full pass.
        return 1;
    }
    // Textures asked for on fibers are made here, before the pass needs them.
    if (mm_control_texture != nullptr && mm_control_texture->hasPending()) {
        mm_control_texture->execPending();
    }
    const int packets = m_packet_manager->m_use_packet;
    if (packets == 0) {
        return 1;
    }
    if (!clImageResourceManager::isLive()) {
        return 1;
    }
    const clImageResourceManager& images = clImageResourceManager::getInstance();
    for (int i = 0; i < packets; ++i) {
        clPacket_& p = m_packet_manager->m_packet_data[i];
        // Texture names are looked up afresh each pass; any name of 0 or less becomes 0, and the
        // batch holding it is dropped.
        const int name = images.getTextureDisplayID(p.m_file_id);
        p.m_texture = name > 0 ? GLuint(name) : 0;
    }
    if (sm_draw_log != nullptr) {
        sm_draw_log(m_packet_manager->m_packet_data.get(), packets);
    }
    clSpriteEnvironmentManager& env = clSpriteEnvironmentManager::get();
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    env.m_type = clSpriteEnvironmentManager::SPRITE_SHADER_TYPE_NONE;
    env.m_file_id = -1;
    env.m_texture = 0;
    // The cache is reset every pass, so the first batch binds its texture and, unless its mode is
    // TERMINAL, sets its blend.
    env.m_blend_mode = nsSprite::BLEND_MODE_TERMINAL;
    env.m_depth_func = false;
    env.m_depth_write = false;
    env.m_first_depth_setting = true;
    env.m_modulate = {1, 1, 1, 1};
    env.m_offset = {0, 0, 0, 0};
    // The pass uses units 0 and 1 only; every batch binds its own texture.
    for (int unit = 1; unit >= 0; --unit) {
        _glActiveTexture(GL_TEXTURE0 + unit);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glDisable(GL_TEXTURE_1D);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_TEXTURE_3D);
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
        glDisable(GL_TEXTURE_GEN_R);
        glDisable(GL_TEXTURE_GEN_Q);
        _glClientActiveTexture(GL_TEXTURE0 + unit);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    _glUseProgramObjectARB(0);
    // Unit 0 is active here, so this is unit 0's texture matrix; it is popped at the end with the
    // same unit active.
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // Screen-pixel projection with y growing downwards: (0,0) is the top-left corner and
    // (SCREEN_WIDTH, SCREEN_HEIGHT) the bottom-right.
    glOrtho(0, nsSprite::SCREEN_WIDTH, nsSprite::SCREEN_HEIGHT, 0, -0.1, 100);
    // Saves the depth test switch and mask, which the block below turns off, so the pop at the end
    // restores them.
    glPushAttrib(GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glShadeModel(GL_FLAT);
    glDisable(GL_CULL_FACE);
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_ALPHA_TEST);
    // Fragments with alpha at or below 1/255 are discarded, so fully transparent texels never
    // write.
    glAlphaFunc(GL_GREATER, 1.0f / 255.0f);
    _glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_INDEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    _glClientActiveTexture(GL_TEXTURE0);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    // m_first_depth_setting was set above, so this block runs on every pass.
    if (env.m_first_depth_setting || env.m_depth_func || env.m_depth_write) {
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        env.m_first_depth_setting = false;
    }
    dm.upload(m_packet_manager->m_packet_data.get(), packets);
    for (int i = 0; i < packets; ++i) {
        dm.draw(m_packet_manager->m_packet_data[i]);
    }
    // Draws the last batch; the loop draws a batch only when a later packet breaks it.
    dm.flush();
    _glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    // Drawing from a colour array leaves the current colour undefined; later
    // drawing finds the last sprite's colour, as before.
    const clColor4f& last = m_packet_manager->m_packet_data[packets - 1].m_modulate_color;
    // packets is at least 1 here, because of the early return above, so the index is valid.
    glColor4f(last.r, last.g, last.b, last.a);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_CULL_FACE);
    glEnable(GL_LIGHTING);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 1.0f);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
    return 0;
}
