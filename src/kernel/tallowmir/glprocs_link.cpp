/*
 * Loads the GL entry points listed in ORVAGL_PROC_TABLE, checks that the context gives what the
 * program needs, and can count GL work. orvaglInitProcAddress fetches each pointer through a
 * replaceable resolver, GLX by default. orvaglRequireProcs then checks each family's version and
 * extensions and that every pointer is non-null, and exits if not. For counting, the GL 1.1
 * functions are also defined here, each jumping through an l_next_ pointer. That pointer is first
 * a resolving stub, then either the library's function or a counting step. Later entry points are
 * counted by swapping their _gl pointers. Totals build up in l_total, and orvaglEndFrame turns
 * them into per-frame differences.
 */
#include "kernel/tallowmir/glprocs_link.h"

#include <GL/glx.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Every pointer starts null, which orvaglFindMissingProc reads as missing until a fetch fills it.
#define ORVAGL_DEFINE(family, name, NAME) _PFN##NAME##PROC _##name = nullptr;
ORVAGL_PROC_TABLE(ORVAGL_DEFINE)
#undef ORVAGL_DEFINE

int WarningEnable = 1;

namespace {
// Declared early because orvaglInitProcAddress must wrap freshly fetched pointers when counting is
// already on.
void wrapLoaded();
}

static void* glxResolver(const char* procName)
{
    return reinterpret_cast<void*>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(procName)));
}

static ORVAGL_RESOLVER l_resolver = glxResolver;

// A null resolver puts back GLX. The old resolver is returned so the caller can restore it.
// Pointers already fetched keep their values until the next orvaglInitProcAddress.
ORVAGL_RESOLVER orvaglSetResolver(ORVAGL_RESOLVER resolver)
{
    ORVAGL_RESOLVER old = l_resolver;
    l_resolver = resolver != nullptr ? resolver : glxResolver;
    return old;
}

static void* getProcAddress(const char* procName)
{
    void* address = l_resolver(procName);
    if (address == nullptr && WarningEnable != 0) {
        std::fprintf(stderr, "WARNING: %s: 0 address.\n", procName);
    }
    return address;
}

// Fetching overwrites any wrapped pointer with the driver's own. That is why the pointers are
// wrapped again here when counting is on, so counting keeps covering them.
void orvaglInitProcAddress(int warningEnable)
{
    WarningEnable = warningEnable;
#define ORVAGL_FETCH(family, name, NAME) _##name = reinterpret_cast<_PFN##NAME##PROC>(getProcAddress(#name));
    ORVAGL_PROC_TABLE(ORVAGL_FETCH)
#undef ORVAGL_FETCH
    if (orvaglCounting()) {
        wrapLoaded();
    }
}

// Reports the first null pointer in table order and writes its family through hfamily. When none
// is null it returns null and leaves *hfamily untouched. hfamily must point somewhere valid
// whenever a pointer may be missing.
const char* orvaglFindMissingProc(const char** hfamily)
{
#define ORVAGL_CHECK(family, name, NAME) \
    if (_##name == nullptr) {            \
        *hfamily = family;               \
        return #name;                    \
    }
    ORVAGL_PROC_TABLE(ORVAGL_CHECK)
#undef ORVAGL_CHECK
    return nullptr;
}

namespace {
// What each family needs of the context besides its addresses (GLX hands out
// an address for any name, so the address alone proves nothing).
struct FamilyNeed {
    const char* family;
    // A version need of 0.0 can never fail the comparison, so families that depend only on
    // extensions use it.
    int major;
    int minor;
    // Up to three extension names. A shorter list leaves the rest null, and the check skips those.
    const char* extensions[3];
};
// Checked in this order, and the first family not met is the one reported.
const FamilyNeed l_family_need[] = {
    {"OpenGL 1.2", 1, 2, {}},
    {"OpenGL 1.3", 1, 3, {}},
    {"OpenGL 1.4", 1, 4, {}},
    {"OpenGL 1.5", 1, 5, {}},
    {"OpenGL 2.0", 2, 0, {}},
    {"ARB vertex attributes", 0, 0, {"GL_ARB_vertex_program"}},
    {"ARB assembly programs", 0, 0, {"GL_ARB_vertex_program", "GL_ARB_fragment_program"}},
    {"ARB shader objects", 0, 0, {"GL_ARB_shader_objects", "GL_ARB_vertex_shader", "GL_ARB_fragment_shader"}},
    {"EXT", 0, 0, {"GL_EXT_compiled_vertex_array", "GL_EXT_framebuffer_object"}},
};

// Matches only whole words. For GL_ARB_vertex_program in a list holding GL_ARB_vertex_program2,
// the hit is followed by '2' and rejected, and the search carries on past it.
bool hasExtension(const char* list, const char* name)
{
    size_t len = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += len) {
        if ((p == list || p[-1] == ' ') && (p[len] == ' ' || p[len] == '\0')) {
            return true;
        }
    }
    return false;
}
}  // namespace

const char* orvaglFindMissingFamily(const char* version, const char* extensions)
{
    int major = 0;
    int minor = 0;
    // A null or unparsable version reports the first family. "1.4.0" parses as 1 and 4.
    if (version == nullptr || std::sscanf(version, "%d.%d", &major, &minor) != 2) {
        return "OpenGL 1.2";
    }
    for (const FamilyNeed& need : l_family_need) {
        // Version 1.4 against a need of 1.5: majors are equal and 4 < 5, so "OpenGL 1.5" is
        // reported.
        if (major < need.major || (major == need.major && minor < need.minor)) {
            return need.family;
        }
        for (const char* ext : need.extensions) {
            // A null extension string fails every family that needs an extension.
            if (ext != nullptr && (extensions == nullptr || !hasExtension(extensions, ext))) {
                return need.family;
            }
        }
    }
    return nullptr;
}

// glGetString needs a current context, so this must run after one is made. Families are checked
// before pointers so a lacking driver is named by family. Either failure ends the program with
// status 1.
void orvaglRequireProcs()
{
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (const char* family = orvaglFindMissingFamily(version, extensions)) {
        std::fprintf(stderr, "The OpenGL driver (version %s) lacks %s, which the program needs.\n",
                     version != nullptr ? version : "unknown", family);
        std::exit(1);
    }
    const char* family = nullptr;
    if (const char* name = orvaglFindMissingProc(&family)) {
        std::fprintf(stderr, "The OpenGL driver lacks %s (%s), which the program needs.\n", name, family);
        std::exit(1);
    }
}

// ---- GL work counted ----
//
// The GL 1.1 entry points are defined here as well, so every call the program
// makes passes through one pointer: the driver's own while counting is off (a
// jump, as through the dynamic linker's table), a counting step while on. The
// later entry points are the loader's pointers above, swapped the same way.

namespace {

// l_total keeps running. l_frame_start is its value when the current frame began, and l_last_frame
// is the difference over the last finished frame.
OrvaglCounts l_total;
OrvaglCounts l_frame_start;
OrvaglCounts l_last_frame;
bool l_counting = false;
// These track the open glBegin block: its mode and how many vertices it has had so far.
bool l_in_begin = false;
GLenum l_begin_mode = 0;
unsigned long long l_begin_vertices = 0;

unsigned long long primitivesOf(GLenum mode, long long n)
{
    // Non-positive counts give 0 so that a negative GLsizei never subtracts primitives.
    if (n <= 0) {
        return 0;
    }
    // Leftover vertices are dropped. Seven GL_TRIANGLES vertices give 2, a strip of 5 gives 3, a
    // quad strip of 6 gives 2, and a single line-strip vertex gives 0. Unlisted modes count 0.
    switch (mode) {
    case GL_POINTS: return n;
    case GL_LINES: return n / 2;
    case GL_LINE_STRIP: return n - 1;
    case GL_LINE_LOOP: return n >= 2 ? n : 0;
    case GL_TRIANGLES: return n / 3;
    case GL_TRIANGLE_STRIP:
    case GL_TRIANGLE_FAN: return n >= 3 ? n - 2 : 0;
    case GL_QUADS: return n / 4;
    case GL_QUAD_STRIP: return n >= 4 ? (n - 2) / 2 : 0;
    case GL_POLYGON: return n >= 3 ? 1 : 0;
    default: return 0;
    }
}

// Bytes of the pixels handed over, without row padding.
unsigned long long pixelBytes(GLsizei width, GLsizei height, GLenum format, GLenum type, const void* pixels)
{
    // A null pointer or an empty size counts 0 bytes, though countUpload still counts the upload.
    if (pixels == nullptr || width <= 0 || height <= 0) {
        return 0;
    }
    unsigned long long pixel = 0;
    // Packed types give the bytes per pixel directly. Other types multiply component size by
    // component count, so 256x256 GL_RGBA bytes is 4·65536 = 262144 and 2x2 GL_RGB floats is 48.
    // Formats not listed count one component, and types not listed count one byte each.
    switch (type) {
    case GL_UNSIGNED_SHORT_5_6_5:
    case GL_UNSIGNED_SHORT_5_6_5_REV:
    case GL_UNSIGNED_SHORT_4_4_4_4:
    case GL_UNSIGNED_SHORT_4_4_4_4_REV:
    case GL_UNSIGNED_SHORT_5_5_5_1:
    case GL_UNSIGNED_SHORT_1_5_5_5_REV: pixel = 2; break;
    case GL_UNSIGNED_INT_8_8_8_8:
    case GL_UNSIGNED_INT_8_8_8_8_REV:
    case GL_UNSIGNED_INT_10_10_10_2:
    case GL_UNSIGNED_INT_2_10_10_10_REV: pixel = 4; break;
    default: {
        unsigned long long component = 1;
        if (type == GL_SHORT || type == GL_UNSIGNED_SHORT) {
            component = 2;
        } else if (type == GL_INT || type == GL_UNSIGNED_INT || type == GL_FLOAT) {
            component = 4;
        }
        unsigned long long components = 1;
        if (format == GL_RGBA || format == GL_BGRA) {
            components = 4;
        } else if (format == GL_RGB || format == GL_BGR) {
            components = 3;
        } else if (format == GL_LUMINANCE_ALPHA) {
            components = 2;
        }
        pixel = component * components;
    }
    }
    return pixel * static_cast<unsigned long long>(width) * static_cast<unsigned long long>(height);
}

void countState()
{
    ++l_total.stateChanges;
}

// Colour, texture coordinates and normals are vertex data between glBegin and
// glEnd, and state outside.
void countAttribute()
{
    if (!l_in_begin) {
        ++l_total.stateChanges;
    }
}

void countColour()
{
    // Colours set outside glBegin count both as a state change and as a colour set.
    if (!l_in_begin) {
        ++l_total.stateChanges;
        ++l_total.colourSets;
    }
}

void countVertex()
{
    // Vertices outside glBegin, including glArrayElement, count nothing.
    if (l_in_begin) {
        ++l_begin_vertices;
    }
}

void countBegin(GLenum mode)
{
    l_in_begin = true;
    l_begin_mode = mode;
    l_begin_vertices = 0;
}

void countEnd()
{
    // A glEnd with no glBegin counts no draw. glBegin(GL_QUADS) with 8 vertices adds one draw and
    // 2 primitives.
    if (l_in_begin) {
        ++l_total.draws;
        l_total.primitives += primitivesOf(l_begin_mode, static_cast<long long>(l_begin_vertices));
    }
    l_in_begin = false;
}

void countDraw(GLenum mode, long long vertices)
{
    ++l_total.draws;
    l_total.primitives += primitivesOf(mode, vertices);
}

void countMultiDraw(GLenum mode, const GLsizei* count, GLsizei drawcount)
{
    // The whole multi-draw counts as one draw, but primitives add up per sub-draw: strip counts
    // {4, 6} give 2 + 4 = 6.
    ++l_total.draws;
    for (GLsizei i = 0; count != nullptr && i < drawcount; ++i) {
        l_total.primitives += primitivesOf(mode, count[i]);
    }
}

void countUpload(unsigned long long bytes)
{
    ++l_total.uploads;
    l_total.uploadBytes += bytes;
}

void countMade(OrvaglObjectKind kind, GLsizei n)
{
    // Non-positive n adds nothing.
    if (n > 0) {
        l_total.made[kind] += static_cast<unsigned long long>(n);
    }
}

void countDeleted(OrvaglObjectKind kind, GLsizei n, const GLuint* names)
{
    for (GLsizei i = 0; names != nullptr && i < n; ++i) {
        // Name 0 is skipped because GL ignores it on delete. A name that repeats in the array
        // counts each time it appears.
        if (names[i] != 0) {
            ++l_total.deleted[kind];
        }
    }
}

// Declared before the tables because the glDeleteObjectARB hook calls it.
void countDeletedObject(GLhandleARB object);

}  // namespace

// Entry points of GL 1.1 the program calls: name, parameters, arguments, what
// a call counts.
#define ORVAGL_CORE_TABLE(X)                                                                          \
    X(glBegin, (GLenum mode), (mode), countBegin(mode))                                               \
    X(glEnd, (), (), countEnd())                                                                      \
    X(glDrawArrays, (GLenum mode, GLint first, GLsizei count), (mode, first, count), countDraw(mode, count)) \
    X(glDrawElements, (GLenum mode, GLsizei count, GLenum type, const GLvoid* indices), (mode, count, type, indices), \
      countDraw(mode, count))                                                                         \
    X(glClear, (GLbitfield mask), (mask), ++l_total.clears)                                           \
    X(glBindTexture, (GLenum target, GLuint texture), (target, texture), ++l_total.textureBinds)       \
    X(glTexImage2D,                                                                                   \
      (GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height, GLint border, \
       GLenum format, GLenum type, const GLvoid* pixels),                                             \
      (target, level, internalFormat, width, height, border, format, type, pixels),                   \
      countUpload(pixelBytes(width, height, format, type, pixels)))                                   \
    X(glTexSubImage2D,                                                                                \
      (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width, GLsizei height,       \
       GLenum format, GLenum type, const GLvoid* pixels),                                             \
      (target, level, xoffset, yoffset, width, height, format, type, pixels),                         \
      countUpload(pixelBytes(width, height, format, type, pixels)))                                   \
    X(glGenTextures, (GLsizei n, GLuint* textures), (n, textures), countMade(ORVAGL_TEXTURE, n))      \
    X(glDeleteTextures, (GLsizei n, const GLuint* textures), (n, textures),                           \
      countDeleted(ORVAGL_TEXTURE, n, textures))                                                      \
    X(glEnable, (GLenum cap), (cap), countState())                                                    \
    X(glDisable, (GLenum cap), (cap), countState())                                                   \
    X(glMatrixMode, (GLenum mode), (mode), countState())                                              \
    X(glLoadIdentity, (), (), countState())                                                           \
    X(glLoadMatrixf, (const GLfloat* m), (m), countState())                                           \
    X(glMultMatrixf, (const GLfloat* m), (m), countState())                                           \
    X(glPushMatrix, (), (), countState())                                                             \
    X(glPopMatrix, (), (), countState())                                                              \
    X(glTranslatef, (GLfloat x, GLfloat y, GLfloat z), (x, y, z), countState())                       \
    X(glScalef, (GLfloat x, GLfloat y, GLfloat z), (x, y, z), countState())                           \
    X(glRotatef, (GLfloat angle, GLfloat x, GLfloat y, GLfloat z), (angle, x, y, z), countState())    \
    X(glOrtho, (GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f), (l, r, b, t, n, f), \
      countState())                                                                                   \
    X(glFrustum, (GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f), (l, r, b, t, n, f), \
      countState())                                                                                   \
    X(glViewport, (GLint x, GLint y, GLsizei w, GLsizei h), (x, y, w, h), countState())               \
    X(glTexEnvi, (GLenum target, GLenum pname, GLint param), (target, pname, param), countState())    \
    X(glTexEnvf, (GLenum target, GLenum pname, GLfloat param), (target, pname, param), countState())  \
    X(glTexEnvfv, (GLenum target, GLenum pname, const GLfloat* params), (target, pname, params), countState()) \
    X(glTexParameteri, (GLenum target, GLenum pname, GLint param), (target, pname, param), countState()) \
    X(glTexParameterf, (GLenum target, GLenum pname, GLfloat param), (target, pname, param), countState()) \
    X(glTexParameterfv, (GLenum target, GLenum pname, const GLfloat* params), (target, pname, params), \
      countState())                                                                                   \
    X(glTexGeni, (GLenum coord, GLenum pname, GLint param), (coord, pname, param), countState())      \
    X(glTexGenfv, (GLenum coord, GLenum pname, const GLfloat* params), (coord, pname, params), countState()) \
    X(glBlendFunc, (GLenum sfactor, GLenum dfactor), (sfactor, dfactor), countState())                \
    X(glDepthMask, (GLboolean flag), (flag), countState())                                            \
    X(glDepthFunc, (GLenum func), (func), countState())                                               \
    X(glColorMask, (GLboolean r, GLboolean g, GLboolean b, GLboolean a), (r, g, b, a), countState())  \
    X(glAlphaFunc, (GLenum func, GLclampf ref), (func, ref), countState())                            \
    X(glCullFace, (GLenum mode), (mode), countState())                                                \
    X(glFrontFace, (GLenum mode), (mode), countState())                                               \
    X(glPolygonMode, (GLenum face, GLenum mode), (face, mode), countState())                          \
    X(glShadeModel, (GLenum mode), (mode), countState())                                              \
    X(glLogicOp, (GLenum opcode), (opcode), countState())                                             \
    X(glMaterialfv, (GLenum face, GLenum pname, const GLfloat* params), (face, pname, params), countState()) \
    X(glMaterialf, (GLenum face, GLenum pname, GLfloat param), (face, pname, param), countState())    \
    X(glColorMaterial, (GLenum face, GLenum mode), (face, mode), countState())                        \
    X(glLightfv, (GLenum light, GLenum pname, const GLfloat* params), (light, pname, params), countState()) \
    X(glLightf, (GLenum light, GLenum pname, GLfloat param), (light, pname, param), countState())     \
    X(glLightModeli, (GLenum pname, GLint param), (pname, param), countState())                       \
    X(glLightModelfv, (GLenum pname, const GLfloat* params), (pname, params), countState())           \
    X(glFogf, (GLenum pname, GLfloat param), (pname, param), countState())                            \
    X(glFogi, (GLenum pname, GLint param), (pname, param), countState())                              \
    X(glFogfv, (GLenum pname, const GLfloat* params), (pname, params), countState())                  \
    X(glEnableClientState, (GLenum cap), (cap), countState())                                         \
    X(glDisableClientState, (GLenum cap), (cap), countState())                                        \
    X(glVertexPointer, (GLint size, GLenum type, GLsizei stride, const GLvoid* ptr), (size, type, stride, ptr), \
      countState())                                                                                   \
    X(glNormalPointer, (GLenum type, GLsizei stride, const GLvoid* ptr), (type, stride, ptr), countState()) \
    X(glColorPointer, (GLint size, GLenum type, GLsizei stride, const GLvoid* ptr), (size, type, stride, ptr), \
      countState())                                                                                   \
    X(glTexCoordPointer, (GLint size, GLenum type, GLsizei stride, const GLvoid* ptr), (size, type, stride, ptr), \
      countState())                                                                                   \
    X(glInterleavedArrays, (GLenum format, GLsizei stride, const GLvoid* pointer), (format, stride, pointer), \
      countState())                                                                                   \
    X(glPushAttrib, (GLbitfield mask), (mask), countState())                                          \
    X(glPopAttrib, (), (), countState())                                                              \
    X(glPixelStorei, (GLenum pname, GLint param), (pname, param), countState())                       \
    X(glPixelTransferi, (GLenum pname, GLint param), (pname, param), countState())                    \
    X(glPixelMapusv, (GLenum map, GLsizei mapsize, const GLushort* values), (map, mapsize, values), countState()) \
    X(glClearColor, (GLclampf r, GLclampf g, GLclampf b, GLclampf a), (r, g, b, a), countState())     \
    X(glClearDepth, (GLclampd depth), (depth), countState())                                          \
    X(glDrawBuffer, (GLenum mode), (mode), countState())                                              \
    X(glReadBuffer, (GLenum mode), (mode), countState())                                              \
    X(glTexCoord2f, (GLfloat s, GLfloat t), (s, t), countAttribute())                                 \
    X(glTexCoord2d, (GLdouble s, GLdouble t), (s, t), countAttribute())                               \
    X(glTexCoord4f, (GLfloat s, GLfloat t, GLfloat r, GLfloat q), (s, t, r, q), countAttribute())     \
    X(glTexCoord2fv, (const GLfloat* v), (v), countAttribute())                                       \
    X(glNormal3f, (GLfloat x, GLfloat y, GLfloat z), (x, y, z), countAttribute())                     \
    X(glNormal3fv, (const GLfloat* v), (v), countAttribute())                                         \
    X(glColor3f, (GLfloat r, GLfloat g, GLfloat b), (r, g, b), countColour())                         \
    X(glColor3fv, (const GLfloat* v), (v), countColour())                                             \
    X(glColor4f, (GLfloat r, GLfloat g, GLfloat b, GLfloat a), (r, g, b, a), countColour())           \
    X(glColor4fv, (const GLfloat* v), (v), countColour())                                             \
    X(glColor4ub, (GLubyte r, GLubyte g, GLubyte b, GLubyte a), (r, g, b, a), countColour())          \
    X(glVertex2f, (GLfloat x, GLfloat y), (x, y), countVertex())                                      \
    X(glVertex3f, (GLfloat x, GLfloat y, GLfloat z), (x, y, z), countVertex())                        \
    X(glVertex3fv, (const GLfloat* v), (v), countVertex())                                            \
    X(glArrayElement, (GLint i), (i), countVertex())

// Later entry points the loader fetches and counting wraps.
#define ORVAGL_COUNTED_TABLE(X)                                                                        \
    X(glBindBuffer, (GLenum target, GLuint buffer), (target, buffer), ++l_total.bufferBinds)          \
    X(glGenBuffers, (GLsizei n, GLuint* buffers), (n, buffers), countMade(ORVAGL_BUFFER, n))          \
    X(glDeleteBuffers, (GLsizei n, const GLuint* buffers), (n, buffers), countDeleted(ORVAGL_BUFFER, n, buffers)) \
    X(glBufferData, (GLenum target, GLsizeiptr size, const void* data, GLenum usage), (target, size, data, usage), \
      countUpload(data != nullptr && size > 0 ? static_cast<unsigned long long>(size) : 0))          \
    X(glBufferSubData, (GLenum target, GLintptr offset, GLsizeiptr size, const void* data),           \
      (target, offset, size, data), countUpload(size > 0 ? static_cast<unsigned long long>(size) : 0)) \
    X(glMapBuffer, (GLenum target, GLenum access), (target, access),                                  \
      (access != GL_READ_ONLY ? countUpload(0) : void()))                                             \
    X(glCompressedTexImage2D,                                                                         \
      (GLenum target, GLint level, GLenum internalformat, GLsizei width, GLsizei height, GLint border, \
       GLsizei imageSize, const void* data),                                                          \
      (target, level, internalformat, width, height, border, imageSize, data),                        \
      countUpload(data != nullptr && imageSize > 0 ? static_cast<unsigned long long>(imageSize) : 0)) \
    X(glCompressedTexSubImage2D,                                                                      \
      (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width, GLsizei height,       \
       GLenum format, GLsizei imageSize, const void* data),                                           \
      (target, level, xoffset, yoffset, width, height, format, imageSize, data),                      \
      countUpload(imageSize > 0 ? static_cast<unsigned long long>(imageSize) : 0))                   \
    X(glGenerateMipmapEXT, (GLenum target), (target), ++l_total.mipmapBuilds)                         \
    X(glMultiDrawElements,                                                                            \
      (GLenum mode, const GLsizei* count, GLenum type, const void* const* indices, GLsizei drawcount), \
      (mode, count, type, indices, drawcount), countMultiDraw(mode, count, drawcount))                \
    X(glUseProgram, (GLuint program), (program), ++l_total.programChanges)                            \
    X(glUseProgramObjectARB, (GLhandleARB program), (program), ++l_total.programChanges)              \
    X(glBindProgramARB, (GLenum target, GLuint program), (target, program), ++l_total.programChanges) \
    X(glGenProgramsARB, (GLsizei n, GLuint* programs), (n, programs), countMade(ORVAGL_PROGRAM, n))   \
    X(glDeleteProgramsARB, (GLsizei n, const GLuint* programs), (n, programs),                        \
      countDeleted(ORVAGL_PROGRAM, n, programs))                                                      \
    X(glCreateProgramObjectARB, (), (), countMade(ORVAGL_PROGRAM, 1))                                 \
    X(glDeleteObjectARB, (GLhandleARB object), (object), countDeletedObject(object))                  \
    X(glBindFramebufferEXT, (GLenum target, GLuint framebuffer), (target, framebuffer),               \
      ++l_total.framebufferBinds)                                                                     \
    X(glGenFramebuffersEXT, (GLsizei n, GLuint* framebuffers), (n, framebuffers),                     \
      countMade(ORVAGL_FRAMEBUFFER, n))                                                               \
    X(glDeleteFramebuffersEXT, (GLsizei n, const GLuint* framebuffers), (n, framebuffers),            \
      countDeleted(ORVAGL_FRAMEBUFFER, n, framebuffers))                                              \
    X(glActiveTexture, (GLenum texture), (texture), countState())                                     \
    X(glClientActiveTexture, (GLenum texture), (texture), countState())                               \
    X(glBlendColor, (GLfloat r, GLfloat g, GLfloat b, GLfloat a), (r, g, b, a), countState())         \
    X(glBlendEquation, (GLenum mode), (mode), countState())                                           \
    X(glBlendFuncSeparate, (GLenum sr, GLenum dr, GLenum sa, GLenum da), (sr, dr, sa, da), countState()) \
    X(glSecondaryColorPointer, (GLint size, GLenum type, GLsizei stride, const void* pointer),        \
      (size, type, stride, pointer), countState())                                                    \
    X(glVertexAttribPointerARB,                                                                       \
      (GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride, const void* pointer), \
      (index, size, type, normalized, stride, pointer), countState())                                 \
    X(glEnableVertexAttribArrayARB, (GLuint index), (index), countState())                            \
    X(glDisableVertexAttribArrayARB, (GLuint index), (index), countState())                           \
    X(glLockArraysEXT, (GLint first, GLsizei count), (first, count), countState())                    \
    X(glUnlockArraysEXT, (), (), countState())                                                        \
    X(glProgramLocalParameter4fARB, (GLenum target, GLuint index, GLfloat x, GLfloat y, GLfloat z, GLfloat w), \
      (target, index, x, y, z, w), countState())                                                      \
    X(glProgramLocalParameter4fvARB, (GLenum target, GLuint index, const GLfloat* params),            \
      (target, index, params), countState())                                                          \
    X(glUniform1fARB, (GLint location, GLfloat v0), (location, v0), countState())                     \
    X(glUniform1iARB, (GLint location, GLint v0), (location, v0), countState())                       \
    X(glUniform1fvARB, (GLint location, GLsizei count, const GLfloat* value), (location, count, value), countState()) \
    X(glUniform3fvARB, (GLint location, GLsizei count, const GLfloat* value), (location, count, value), countState()) \
    X(glUniform4fvARB, (GLint location, GLsizei count, const GLfloat* value), (location, count, value), countState()) \
    X(glUniformMatrix3fvARB, (GLint location, GLsizei count, GLboolean transpose, const GLfloat* value), \
      (location, count, transpose, value), countState())                                              \
    X(glUniformMatrix4fvARB, (GLint location, GLsizei count, GLboolean transpose, const GLfloat* value), \
      (location, count, transpose, value), countState())                                              \
    X(glSecondaryColor3f, (GLfloat r, GLfloat g, GLfloat b), (r, g, b), countAttribute())             \
    X(glSecondaryColor3fv, (const GLfloat* v), (v), countAttribute())                                 \
    X(glMultiTexCoord2fv, (GLenum target, const GLfloat* v), (target, v), countAttribute())           \
    X(glVertexAttrib3fARB, (GLuint index, GLfloat x, GLfloat y, GLfloat z), (index, x, y, z), countAttribute()) \
    X(glVertexAttrib3fvARB, (GLuint index, const GLfloat* v), (index, v), countAttribute())

namespace {

// The driver's GL 1.1 entry points, found once, on the first call.
void resolveCore();

// For glClear this gives glClear_type, which is the signature gl.h declares. It also gives a null
// l_driver_glClear, the stub and counting step, and l_next_glClear set to the stub until the first
// call.
#define ORVAGL_CORE_DECLARE(name, params, args, hook) \
    using name##_type = decltype(&::name);            \
    name##_type l_driver_##name = nullptr;            \
    void l_first_##name params;                       \
    void l_counted_##name params;                     \
    name##_type l_next_##name = l_first_##name;
ORVAGL_CORE_TABLE(ORVAGL_CORE_DECLARE)
#undef ORVAGL_CORE_DECLARE

#define ORVAGL_CORE_STEPS(name, params, args, hook) \
    void l_first_##name params                      \
    {                                               \
        resolveCore();                              \
        l_next_##name args;                         \
    }                                               \
    void l_counted_##name params                    \
    {                                               \
        ++l_total.calls;                            \
        hook;                                       \
        l_driver_##name args;                       \
    }
ORVAGL_CORE_TABLE(ORVAGL_CORE_STEPS)
#undef ORVAGL_CORE_STEPS

void resolveCore()
{
// dlsym(RTLD_NEXT) skips the definitions made here and finds the library's next one. A missing one
// aborts. Because the stub resolves every entry, the first call to any of them sets up all the
// l_next_ pointers.
#define ORVAGL_CORE_RESOLVE(name, params, args, hook)                                                 \
    l_driver_##name = reinterpret_cast<name##_type>(dlsym(RTLD_NEXT, #name));                        \
    if (l_driver_##name == nullptr) {                                                                \
        std::fprintf(stderr, "The OpenGL library lacks %s, which the program needs.\n", #name);     \
        std::abort();                                                                                \
    }                                                                                                \
    l_next_##name = l_counting ? l_counted_##name : l_driver_##name;
    ORVAGL_CORE_TABLE(ORVAGL_CORE_RESOLVE)
#undef ORVAGL_CORE_RESOLVE
}

void routeCore()
{
    // resolveCore fills every driver pointer or aborts, so a null glBegin means nothing has been
    // resolved yet. Resolving here also sets the route.
    if (l_driver_glBegin == nullptr) {
        resolveCore();
        return;
    }
#define ORVAGL_CORE_ROUTE(name, params, args, hook) l_next_##name = l_counting ? l_counted_##name : l_driver_##name;
    ORVAGL_CORE_TABLE(ORVAGL_CORE_ROUTE)
#undef ORVAGL_CORE_ROUTE
}

// l_driver_ keeps the fetched pointer. The counted step's return type comes from calling it, so
// glMapBuffer's pointer and glCreateProgramObjectARB's handle pass straight through.
#define ORVAGL_COUNTED_STEP(name, params, args, hook) \
    decltype(_##name) l_driver_##name = nullptr;      \
    auto l_counted_##name params->decltype(l_driver_##name args) \
    {                                                 \
        ++l_total.calls;                              \
        hook;                                         \
        return l_driver_##name args;                  \
    }
ORVAGL_COUNTED_TABLE(ORVAGL_COUNTED_STEP)
#undef ORVAGL_COUNTED_STEP

// Shader objects and program objects share one delete call.
void countDeletedObject(GLhandleARB object)
{
    // Only program objects are counted; shader objects are not. The hook runs before the driver's
    // delete, so the object can still be queried. That query pointer is not in the counted table,
    // so it adds no call.
    if (object == 0 || _glGetObjectParameterivARB == nullptr) {
        return;
    }
    GLint type = 0;
    _glGetObjectParameterivARB(object, GL_OBJECT_TYPE_ARB, &type);
    if (type == GL_PROGRAM_OBJECT_ARB) {
        ++l_total.deleted[ORVAGL_PROGRAM];
    }
}

// Puts the counting steps in front of the fetched pointers; a missing entry
// point stays null.
void wrapLoaded()
{
// The current pointer is saved as the driver's before it is replaced. Both callers pass freshly
// fetched or unwrapped pointers, so a wrapper is never saved as a driver.
#define ORVAGL_WRAP(name, params, args, hook) \
    l_driver_##name = _##name;                \
    if (_##name != nullptr) {                 \
        _##name = l_counted_##name;           \
    }
    ORVAGL_COUNTED_TABLE(ORVAGL_WRAP)
#undef ORVAGL_WRAP
}

void unwrapLoaded()
{
// Only pointers that still hold the wrapper are restored; one that was set elsewhere meanwhile is
// kept.
#define ORVAGL_UNWRAP(name, params, args, hook) \
    if (_##name == l_counted_##name) {          \
        _##name = l_driver_##name;              \
    }
    ORVAGL_COUNTED_TABLE(ORVAGL_UNWRAP)
#undef ORVAGL_UNWRAP
}

}  // namespace

// These use the same C names and signatures as gl.h, so the program's GL 1.1 calls land here. Only
// dlsym(RTLD_NEXT) above reaches the library's versions.
#define ORVAGL_CORE_DEFINE(name, params, args, hook) \
    extern "C" void GLAPIENTRY name params           \
    {                                                \
        l_next_##name args;                          \
    }
ORVAGL_CORE_TABLE(ORVAGL_CORE_DEFINE)
#undef ORVAGL_CORE_DEFINE

OrvaglCounts OrvaglCounts::operator-(const OrvaglCounts& earlier) const
{
    // The copy starts from the total, so any counter field not subtracted here would carry its
    // whole total into frame counts. A new field needs a line here.
    OrvaglCounts d = *this;
    d.calls -= earlier.calls;
    d.draws -= earlier.draws;
    d.primitives -= earlier.primitives;
    d.clears -= earlier.clears;
    d.textureBinds -= earlier.textureBinds;
    d.bufferBinds -= earlier.bufferBinds;
    d.programChanges -= earlier.programChanges;
    d.framebufferBinds -= earlier.framebufferBinds;
    d.stateChanges -= earlier.stateChanges;
    d.colourSets -= earlier.colourSets;
    d.uploads -= earlier.uploads;
    d.uploadBytes -= earlier.uploadBytes;
    d.mipmapBuilds -= earlier.mipmapBuilds;
    for (int k = 0; k < ORVAGL_OBJECT_KINDS; ++k) {
        d.made[k] -= earlier.made[k];
        d.deleted[k] -= earlier.deleted[k];
    }
    return d;
}

void orvaglSetCounting(bool on)
{
    // Returning when nothing changes also stops wrapLoaded from running on pointers that are
    // already wrapped.
    if (on == l_counting) {
        return;
    }
    l_counting = on;
    if (on) {
        wrapLoaded();
    } else {
        unwrapLoaded();
    }
    // A glBegin still open when counting switches is dropped, so no block is counted from only
    // half its calls.
    l_in_begin = false;
    routeCore();
}

bool orvaglCounting()
{
    return l_counting;
}

void orvaglResetCounts()
{
    // All three are zeroed together. Otherwise the frame difference would subtract an old, larger
    // start from the fresh total.
    l_total = OrvaglCounts();
    l_frame_start = OrvaglCounts();
    l_last_frame = OrvaglCounts();
}

OrvaglCounts orvaglTotalCounts()
{
    return l_total;
}

OrvaglCounts orvaglFrameCounts()
{
    // The current frame so far, taken from the snapshot made at the last orvaglEndFrame.
    return l_total - l_frame_start;
}

OrvaglCounts orvaglLastFrameCounts()
{
    return l_last_frame;
}

void orvaglEndFrame()
{
    if (!l_counting) {
        return;
    }
    // With 500 draws at the frame start and 620 now, the last frame gets 120 and the next frame
    // starts from 620.
    l_last_frame = l_total - l_frame_start;
    l_frame_start = l_total;
}
