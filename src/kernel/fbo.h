#pragma once

#include <GL/gl.h>

#include <vector>

#include "kernel/fbo_id.h"
#include "base/singleton.h"

enum emParamId {
    PARAM_ID_COLOR = 0,
    PARAM_ID_DEPTH = 1,
    PARAM_ID_TERMINAL = 2,
};

enum emColorBufferType {
    COLOR_BUFFER_TYPE_RGBX8 = 0,
    COLOR_BUFFER_TYPE_RGBA8 = 1,
    COLOR_BUFFER_TYPE_FLOAT_RGBA16 = 2,
    COLOR_BUFFER_TYPE_FLOAT_RGBA32 = 3,
    COLOR_BUFFER_TYPE_LUMINANCE8 = 4,
    COLOR_BUFFER_TYPE_LUMINANCE_ALPHA8 = 5,
    COLOR_BUFFER_TYPE_FLOAT_16 = 6,
    COLOR_BUFFER_TYPE_FLOAT_24 = 7,
    COLOR_BUFFER_TYPE_FLOAT_32 = 8,
    COLOR_BUFFER_TYPE_TERMINAL = 9,
};

enum emFilterMode {
    FILTER_MODE_LINEAR = 0,
    FILTER_MODE_NEAREST = 1,
    FILTER_MODE_MIPMAP_LINEAR = 2,
};

enum emClampMode {
    CLAMP_MODE_CLAMP = 0,
    CLAMP_MODE_EDGE_TO_CLAMP = 1,
    CLAMP_MODE_BORDER_TO_CLAMP = 2,
    CLAMP_MODE_REPEAT = 3,
};

enum emAnisotropyLevel {
    ANISOTROPY_NO = 0,
    ANISOTROPY_LEVEL2 = 1,
    ANISOTROPY_LEVEL4 = 2,
    ANISOTROPY_LEVEL8 = 3,
    ANISOTROPY_LEVEL16 = 4,
};

enum emTextureBorderColor {
    TEXTURE_BORDER_COLOR_ALL1 = 0,
    TEXTURE_BORDER_COLOR_ALL0 = 1,
    TEXTURE_BORDER_COLOR_TERMINAL = 2,
};

enum emCompareMode {
    COMPARE_MODE_R_TO_TEXTURE = 0,
    COMPARE_MODE_TERMINAL = 1,
};

enum emCompareFunc {
    COMPARE_FUNC_LEQUAL = 0,
    COMPARE_FUNC_TERMINAL = 1,
};

enum emDepthTextureMode {
    DEPTH_TEXTURE_MODE_LUMINANCE = 0,
    DEPTH_TEXTURE_MODE_LUMINANCE_ALPHA = 1,
    DEPTH_TEXTURE_MODE_TERMINAL = 2,
};

// One entry of the buffer table: a size, a name for messages, and how to make
// (or share) its colour and its depth texture.
struct stDrawBufferParam {
    struct stParam {
        bool m_generate_mipmap;
        emColorBufferType m_create_type;
        emDrawBufferId m_attach_buffer_id;
        emAnisotropyLevel m_anisotropy_level;
        emFilterMode m_min_filter_mode;
        emFilterMode m_mag_filter_mode;
        emClampMode m_h_clamp_mode;
        emClampMode m_v_clamp_mode;
        emTextureBorderColor m_texture_border_color;
        emCompareMode m_compare_mode;
        emCompareFunc m_compare_func;
        emDepthTextureMode m_depth_texture_mode;
    };

    int m_width;
    int m_height;
    const char* m_buffer_name;
    stParam m_param_list[PARAM_ID_TERMINAL];
};

// The off-screen passes' frame-buffer objects, one per id, made once from a
// table. Main thread only. GL's binding follows m_bind_buffer_id only while
// everyone binds through bind() and unbind().
class clFrameBufferObjectManager : public teSingleton<clFrameBufferObjectManager> {
public:
    class clDrawBuffer {
    public:
        clDrawBuffer();
        virtual ~clDrawBuffer();
        clDrawBuffer(const clDrawBuffer&) = delete;
        clDrawBuffer& operator=(const clDrawBuffer&) = delete;

        clDrawBuffer* m_color_buffer_parent = nullptr;
        clDrawBuffer* m_depth_buffer_parent = nullptr;
        int m_color_buffer_ref_count = 0;
        int m_depth_buffer_ref_count = 0;
        GLuint m_fbo_id = 0;
        GLuint m_color_texture_id = 0;
        GLuint m_depth_texture_id = 0;
        const stDrawBufferParam* m_color_param = nullptr;
        const stDrawBufferParam* m_depth_param = nullptr;
    };

    // False, with a message naming the buffer, when a GL error occurs or a
    // buffer is incomplete; nothing is left behind then.
    static bool create(const stDrawBufferParam* list, unsigned n);

    clFrameBufferObjectManager(const stDrawBufferParam* list, unsigned n);
    ~clFrameBufferObjectManager() override;

    bool isError() const { return m_error; }

    emDrawBufferId bind(emDrawBufferId id);
    void unbind();
    emDrawBufferId getBind() const { return m_bind_buffer_id; }
    GLuint getColorTextureGLId(emDrawBufferId id) const { return m_buffer_list.at(id)->m_color_texture_id; }
    GLuint getDepthTextureGLId(emDrawBufferId id) const { return m_buffer_list.at(id)->m_depth_texture_id; }
    int getWidth(emDrawBufferId id) const;
    int getHeight(emDrawBufferId id) const;
    void generateMipmap(emDrawBufferId id);

private:
    bool createTexture_(clDrawBuffer& buffer, const stDrawBufferParam& param, emParamId kind);
    bool checkError_(const stDrawBufferParam& param, const char* step);
    // The entry that gives a buffer its size: its colour entry, else its depth entry.
    const stDrawBufferParam* sizeParam_(emDrawBufferId id) const;

    const emDrawBufferId m_buffer_terminal;
    std::vector<clDrawBuffer*> m_buffer_list;
    emDrawBufferId m_bind_buffer_id;
    bool m_error = false;
};
