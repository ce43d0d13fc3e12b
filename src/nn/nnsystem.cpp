/*
 * Sets up the GL system state. On the first configure call it reads the driver's extension string
 * and limits into nngGLExtensions. On every call it resets the screen projection values and
 * derives the 2D and 3D clip rectangles from the window size. nnIsExtensionSupported matches whole
 * entries of a space-separated extension list.
 */
#include "nn/nnsystem.h"

#include <GL/gl.h>

#include <cstring>

#include "nn/nndrawcircumsphere.h"

NNS_SCREEN nngScreen;
NNS_CLIP nngClip2d;
NNS_CLIP nngClip3d;
NNS_GLEXTENSIONS nngGLExtensions;

namespace {

constexpr GLenum GL_MAX_TEXTURE_IMAGE_UNITS_ARB_ = 0x8872;
constexpr GLenum GL_MAX_SHININESS_NV_ = 0x8504;

void queryExtensions()
{
    const char* ext = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    // A missing string reads as empty, so every extension test answers false.
    if (!ext) {
        ext = "";
    }
    GLint units = 0;
    glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS_ARB_, &units);
    nngGLExtensions.max_texture_units = Sint32(units);
    nngGLExtensions.light_max_exponent = nnIsExtensionSupported(ext, "GL_NV_light_max_exponent");
    // Stays 128 unless the light-exponent extension reports its own limit.
    nngGLExtensions.max_shininess = 128.0f;
    if (nngGLExtensions.light_max_exponent) {
        GLfloat shininess = 128.0f;
        glGetFloatv(GL_MAX_SHININESS_NV_, &shininess);
        nngGLExtensions.max_shininess = shininess;
    }
    nngGLExtensions.half_float = nnIsExtensionSupported(ext, "GL_NV_half_float");
    nngGLExtensions.NV_vertex_program3 = nnIsExtensionSupported(ext, "GL_NV_vertex_program3");
    nngGLExtensions.NV_fragment_program2 = nnIsExtensionSupported(ext, "GL_NV_fragment_program2");
    nnInitCircumsphere();
}

}  // namespace

bool nnIsExtensionSupported(const char* extensions, const char* name)
{
    size_t len = std::strlen(name);
    // A null list or an empty name matches nothing.
    if (!extensions || len == 0) {
        return false;
    }
    // A whole entry: blank or the string's end on both sides.
    for (const char* p = std::strstr(extensions, name); p; p = std::strstr(p + len, name)) {
        char after = p[len];
        // Prefixes are rejected: searching for GL_NV_half_float in a list holding only
        // GL_NV_half_float_x fails the end test, and the search resumes past that hit.
        if ((p == extensions || p[-1] == ' ') && (after == ' ' || after == '\0')) {
            return true;
        }
    }
    return false;
}

void nnConfigureSystemGL(const NNS_CONFIG_GL* config)
{
    // The query runs once per process, even when later calls bring a new window size.
    static bool queried = false;
    if (!queried) {
        queried = true;
        queryExtensions();
    }
    NNS_SCREEN& s = nngScreen;
    s.ax = s.ay = s.aspect = 1.0f;
    s.dist = 500.0f;
    s.xad = 500.0f;
    s.yad = -500.0f;
    s.ooxad = 0.002f;
    s.ooyad = -0.002f;
    s.w = Float(config->WindowWidth);
    s.h = Float(config->WindowHeight);
    s.cx = s.w * 0.5f;
    s.cy = s.h * 0.5f;

    nngClip2d.x0 = 0.0f;
    nngClip2d.y0 = 0.0f;
    nngClip2d.x1 = s.w - 1.0f;
    nngClip2d.y1 = s.h - 1.0f;
    nngClip2d.n_clip = 1.0f;
    nngClip2d.f_clip = 10000.0f;
    // The 3D rectangle is the 2D one relative to the screen centre: a 640x480 window gives x
    // -320..319 and y -240..239.
    nngClip3d.x0 = nngClip2d.x0 - s.cx;
    nngClip3d.x1 = nngClip2d.x1 - s.cx;
    nngClip3d.y0 = nngClip2d.y0 - s.cy;
    nngClip3d.y1 = nngClip2d.y1 - s.cy;
    nngClip3d.n_clip = 1.0f;
    nngClip3d.f_clip = 10000.0f;
}
