#include "kernel/tallowmir/glprocs_link.h"

#include <GL/glx.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#define ORVAGL_DEFINE(family, name, NAME) _PFN##NAME##PROC _##name = nullptr;
ORVAGL_PROC_TABLE(ORVAGL_DEFINE)
#undef ORVAGL_DEFINE

int WarningEnable = 1;

static void* glxResolver(const char* procName)
{
    return reinterpret_cast<void*>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(procName)));
}

static ORVAGL_RESOLVER l_resolver = glxResolver;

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

void orvaglInitProcAddress(int warningEnable)
{
    WarningEnable = warningEnable;
#define ORVAGL_FETCH(family, name, NAME) _##name = reinterpret_cast<_PFN##NAME##PROC>(getProcAddress(#name));
    ORVAGL_PROC_TABLE(ORVAGL_FETCH)
#undef ORVAGL_FETCH
}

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
    int major;
    int minor;
    const char* extensions[3];
};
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
    if (version == nullptr || std::sscanf(version, "%d.%d", &major, &minor) != 2) {
        return "OpenGL 1.2";
    }
    for (const FamilyNeed& need : l_family_need) {
        if (major < need.major || (major == need.major && minor < need.minor)) {
            return need.family;
        }
        for (const char* ext : need.extensions) {
            if (ext != nullptr && (extensions == nullptr || !hasExtension(extensions, ext))) {
                return need.family;
            }
        }
    }
    return nullptr;
}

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
