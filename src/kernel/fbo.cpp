/*
 * Builds the off-screen frame buffers from a table and switches drawing between them. The
 * constructor makes one clDrawBuffer per entry, then works in three passes: each buffer's own
 * colour and depth textures, then textures shared from another entry, then a completeness check of
 * every buffer, setting m_error at the first failure. A shared texture belongs to the entry that
 * made it, and the sharing buffers only count references on it. bind and unbind keep
 * m_bind_buffer_id in step with GL, where the value n stands for the window's frame buffer.
 */
#include "kernel/fbo.h"

#include <GL/glext.h>

#include <cstdio>
#include <cstring>

#include "kernel/tallowmir/glprocs_link.h"

namespace {

struct stTextureFormat {
    GLint m_internal_format;
    GLenum m_format;
    GLenum m_type;
};

// Indexed by emColorBufferType, so its order must follow that enum.
const stTextureFormat l_color_texture_param_list[] = {
    {GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE},
    {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE},
    {GL_RGBA16F_ARB, GL_RGBA, GL_HALF_FLOAT_ARB},
    {GL_RGBA32F_ARB, GL_RGBA, GL_FLOAT},
    {GL_LUMINANCE8, GL_LUMINANCE, GL_UNSIGNED_BYTE},
    {GL_LUMINANCE8_ALPHA8, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE},
    {GL_DEPTH_COMPONENT, GL_DEPTH_COMPONENT, GL_FLOAT},
    {GL_DEPTH_COMPONENT, GL_DEPTH_COMPONENT, GL_FLOAT},
    {GL_DEPTH_COMPONENT, GL_DEPTH_COMPONENT, GL_FLOAT},
};
const GLint l_filter_mode_list[] = {GL_LINEAR, GL_NEAREST, GL_LINEAR_MIPMAP_LINEAR};
const GLint l_clamp_mode_list[] = {GL_CLAMP, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_BORDER, GL_REPEAT};
const GLfloat l_anisotropy_list[] = {1.0f, 2.0f, 4.0f, 8.0f, 16.0f};
const GLfloat l_border_color_list[][4] = {{1.0f, 1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}};
const GLint l_compare_mode_list[] = {GL_COMPARE_R_TO_TEXTURE};
const GLint l_compare_func_list[] = {GL_LEQUAL};
const GLint l_depth_texture_mode_list[] = {GL_LUMINANCE, GL_LUMINANCE_ALPHA};

// Reads the extension string on each call; with no string (no current context) the answer is
// false.
bool hasAnisotropy()
{
    const char* ext = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    return ext != nullptr && std::strstr(ext, "GL_EXT_texture_filter_anisotropic") != nullptr;
}

}  // namespace

// Only the frame-buffer name is made here; textures are attached later by the manager.
clFrameBufferObjectManager::clDrawBuffer::clDrawBuffer()
{
    _glGenFramebuffersEXT(1, &m_fbo_id);
}

// A buffer that shares a texture only lowers its parent's count, so a shared texture is deleted by
// its owner alone.
clFrameBufferObjectManager::clDrawBuffer::~clDrawBuffer()
{
    if (m_color_buffer_parent != nullptr) {
        --m_color_buffer_parent->m_color_buffer_ref_count;
    } else if (m_color_texture_id != 0) {
        glDeleteTextures(1, &m_color_texture_id);
    }
    if (m_depth_buffer_parent != nullptr) {
        --m_depth_buffer_parent->m_depth_buffer_ref_count;
    } else if (m_depth_texture_id != 0) {
        glDeleteTextures(1, &m_depth_texture_id);
    }
    _glDeleteFramebuffersEXT(1, &m_fbo_id);
}

// A second call keeps the first manager and ignores its arguments.
bool clFrameBufferObjectManager::create(const stDrawBufferParam* list, unsigned n)
{
    if (sm_instance != nullptr) {
        return true;
    }
    sm_instance = new clFrameBufferObjectManager(list, n);
    if (sm_instance->m_error) {
        destroy();
        return false;
    }
    return true;
}

// m_buffer_terminal and the starting binding are n, not DRAW_BUFFER_ID_TERMINAL: with a table of
// 12 entries both are 12, meaning the window's own buffer is bound.
clFrameBufferObjectManager::clFrameBufferObjectManager(const stDrawBufferParam* list, unsigned n)
    : m_buffer_terminal(static_cast<emDrawBufferId>(n)), m_bind_buffer_id(static_cast<emDrawBufferId>(n))
{
    // Errors already pending are someone else's: do not blame the buffers.
    while (glGetError() != GL_NO_ERROR) {
    }
    // Every buffer exists before any texture is made, so an entry may share from a later index.
    m_buffer_list.reserve(n);
    for (unsigned i = 0; i < n; ++i) {
        m_buffer_list.push_back(new clDrawBuffer());
    }
    for (unsigned i = 0; i < n && !m_error; ++i) {
        for (emParamId kind : {PARAM_ID_COLOR, PARAM_ID_DEPTH}) {
            // A create type of COLOR_BUFFER_TYPE_TERMINAL means the buffer makes no texture of
            // that kind itself.
            if (!m_error && list[i].m_param_list[kind].m_create_type != COLOR_BUFFER_TYPE_TERMINAL) {
                m_error = !createTexture_(*m_buffer_list[i], list[i], kind);
            }
        }
    }
    // Sharing runs only after every own texture exists, so the parent's texture id copied below is
    // final.
    for (unsigned i = 0; i < n && !m_error; ++i) {
        clDrawBuffer& buffer = *m_buffer_list[i];
        for (emParamId kind : {PARAM_ID_COLOR, PARAM_ID_DEPTH}) {
            const unsigned parent_id = list[i].m_param_list[kind].m_attach_buffer_id;
            if (parent_id == DRAW_BUFFER_ID_TERMINAL) {
                continue;
            }
            // Any id from n upward other than the terminal id fails: with n of 10, sharing buffer
            // 11 is reported and stops the passes.
            if (parent_id >= n) {
                std::fprintf(stderr, "frame buffer \"%s\": shares buffer %u of only %u\n", list[i].m_buffer_name,
                             parent_id, n);
                m_error = true;
                break;
            }
            clDrawBuffer* parent = m_buffer_list[parent_id];
            // Binds this buffer only to attach to it; the window's buffer is bound again right
            // after, so m_bind_buffer_id stays true.
            _glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, buffer.m_fbo_id);
            if (kind == PARAM_ID_COLOR) {
                buffer.m_color_buffer_parent = parent;
                buffer.m_color_texture_id = parent->m_color_texture_id;
                // Copying the parent's entry makes getWidth and getHeight of the sharing buffer
                // answer the parent's size.
                buffer.m_color_param = parent->m_color_param;
                ++parent->m_color_buffer_ref_count;
                _glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D,
                                           buffer.m_color_texture_id, 0);
            } else {
                buffer.m_depth_buffer_parent = parent;
                buffer.m_depth_texture_id = parent->m_depth_texture_id;
                buffer.m_depth_param = parent->m_depth_param;
                ++parent->m_depth_buffer_ref_count;
                _glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_TEXTURE_2D,
                                           buffer.m_depth_texture_id, 0);
            }
            _glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
        }
    }
    // A buffer GL cannot draw into would only show as a black pass later.
    for (unsigned i = 0; i < n && !m_error; ++i) {
        _glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, m_buffer_list[i]->m_fbo_id);
        const GLenum status = _glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT);
        _glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
        if (status != GL_FRAMEBUFFER_COMPLETE_EXT) {
            std::fprintf(stderr, "frame buffer \"%s\": incomplete (status 0x%04X)\n", list[i].m_buffer_name,
                         unsigned(status));
            m_error = true;
        }
    }
}

clFrameBufferObjectManager::~clFrameBufferObjectManager()
{
    // GL is told to unbind only when the manager has a buffer on record as bound.
    if (m_bind_buffer_id != m_buffer_terminal) {
        _glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    }
    for (size_t i = m_buffer_list.size(); i-- > 0;) {
        delete m_buffer_list[i];
    }
}

// Blames the named buffer and step for the first pending GL error.
bool clFrameBufferObjectManager::checkError_(const stDrawBufferParam& param, const char* step)
{
    const GLenum error = glGetError();
    if (error == GL_NO_ERROR) {
        return true;
    }
    std::fprintf(stderr, "frame buffer \"%s\": GL error 0x%04X while %s\n", param.m_buffer_name, unsigned(error),
                 step);
    // Drains the remaining errors so the next step's check starts clean.
    while (glGetError() != GL_NO_ERROR) {
    }
    return false;
}

bool clFrameBufferObjectManager::createTexture_(clDrawBuffer& buffer, const stDrawBufferParam& param,
                                                 emParamId kind)
{
    const stDrawBufferParam::stParam& p = param.m_param_list[kind];
    // Callers pass only kinds whose create type is not the terminal value, so the index stays
    // inside the format table.
    const stTextureFormat& format = l_color_texture_param_list[p.m_create_type];
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Null data gives storage of the entry's size with no pixels uploaded.
    glTexImage2D(GL_TEXTURE_2D, 0, format.m_internal_format, param.m_width, param.m_height, 0, format.m_format,
                 format.m_type, nullptr);
    if (p.m_generate_mipmap) {
        _glGenerateMipmapEXT(GL_TEXTURE_2D);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    // The id is stored before the error check so the buffer's destructor deletes the texture even
    // when this step fails.
    if (kind == PARAM_ID_COLOR) {
        buffer.m_color_texture_id = texture;
        buffer.m_color_param = &param;
    } else {
        buffer.m_depth_texture_id = texture;
        buffer.m_depth_param = &param;
    }
    if (!checkError_(param, kind == PARAM_ID_COLOR ? "making its colour texture" : "making its depth texture")) {
        return false;
    }

    // Each setting indexes its list by enum value; a terminal value skips the call and leaves GL's
    // default in place.
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, l_filter_mode_list[p.m_min_filter_mode]);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, l_filter_mode_list[p.m_mag_filter_mode]);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, l_clamp_mode_list[p.m_h_clamp_mode]);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, l_clamp_mode_list[p.m_v_clamp_mode]);
    // A driver without anisotropic filtering only ever filters at level 1.
    if (p.m_anisotropy_level != ANISOTROPY_NO || hasAnisotropy()) {
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, l_anisotropy_list[p.m_anisotropy_level]);
    }
    if (p.m_texture_border_color != TEXTURE_BORDER_COLOR_TERMINAL) {
        glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, l_border_color_list[p.m_texture_border_color]);
    }
    if (p.m_compare_mode != COMPARE_MODE_TERMINAL) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, l_compare_mode_list[p.m_compare_mode]);
    }
    if (p.m_compare_func != COMPARE_FUNC_TERMINAL) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, l_compare_func_list[p.m_compare_func]);
    }
    if (p.m_depth_texture_mode != DEPTH_TEXTURE_MODE_TERMINAL) {
        glTexParameteri(GL_TEXTURE_2D, GL_DEPTH_TEXTURE_MODE, l_depth_texture_mode_list[p.m_depth_texture_mode]);
    }
    glBindTexture(GL_TEXTURE_2D, 0);

    // Attaches the texture to this buffer's own frame buffer, then returns GL to the window's
    // buffer.
    _glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, buffer.m_fbo_id);
    _glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT,
                               kind == PARAM_ID_COLOR ? GL_COLOR_ATTACHMENT0_EXT : GL_DEPTH_ATTACHMENT_EXT,
                               GL_TEXTURE_2D, texture, 0);
    _glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    // One check covers all the parameter calls and the attachment.
    return checkError_(param, "setting up its textures");
}

// Returns the id that was bound before, so a caller can put it back: bound MAIN1, bind(HDR)
// returns MAIN1.
emDrawBufferId clFrameBufferObjectManager::bind(emDrawBufferId id)
{
    // at() throws for ids from n upward, so the window cannot be bound here; unbind() does that.
    clDrawBuffer* buffer = m_buffer_list.at(id);
    // Binding the id already bound makes no GL call and returns that same id.
    if (id == m_bind_buffer_id) {
        return id;
    }
    _glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, buffer->m_fbo_id);
    emDrawBufferId old = m_bind_buffer_id;
    m_bind_buffer_id = id;
    return old;
}

// Makes no GL call when the window's buffer is already on record as bound.
void clFrameBufferObjectManager::unbind()
{
    if (m_bind_buffer_id != m_buffer_terminal) {
        _glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
        m_bind_buffer_id = m_buffer_terminal;
    }
}

const stDrawBufferParam* clFrameBufferObjectManager::sizeParam_(emDrawBufferId id) const
{
    const clDrawBuffer* buffer = m_buffer_list.at(id);
    return buffer->m_color_param != nullptr ? buffer->m_color_param : buffer->m_depth_param;
}

int clFrameBufferObjectManager::getWidth(emDrawBufferId id) const
{
    const stDrawBufferParam* param = sizeParam_(id);
    // A buffer with neither a colour nor a depth entry answers 0.
    return param != nullptr ? param->m_width : 0;
}

int clFrameBufferObjectManager::getHeight(emDrawBufferId id) const
{
    const stDrawBufferParam* param = sizeParam_(id);
    return param != nullptr ? param->m_height : 0;
}

// Works on the colour texture only.
void clFrameBufferObjectManager::generateMipmap(emDrawBufferId id)
{
    const clDrawBuffer* buffer = m_buffer_list.at(id);
    // Uses texture unit 0 and leaves texture 0 bound there afterwards.
    _glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, buffer->m_color_texture_id);
    _glGenerateMipmapEXT(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
}
