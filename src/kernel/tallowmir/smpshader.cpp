/*
 * Builds the graphics library's standard-shader programs from one vertex and fragment source pair
 * read from disk. Both build entry points first read and vet the two texts through readSources,
 * which refuses empty or non-text files and reports each path once through l_said. smpBuildShader
 * hands the texts to the library's own builder; on failure it writes the error files, then keeps
 * the texts, the waiting profile and the working folder in l_failed, so later calls with nothing
 * changed return -1 at once. smpBuildShaderGLSL instead loops over the waiting profiles, prefixes
 * each text with the library's header, then compiles, links and registers one program per profile.
 */
#include "kernel/tallowmir/smpshader.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/regular_file.h"
#include "kernel/said_once.h"
#include "kernel/tallowmir/glprocs_link.h"

namespace {

const char* const l_vertexSource = "./data-global/nnstdshader/nnstdshader.vert";
const char* const l_fragmentSource = "./data-global/nnstdshader/nnstdshader.frag";
const char* const l_compiledDir = "./data-global/nncompiledshader/";

// A source longer than this is not one of ours.
const long long SOURCE_MAX = 4 * 1024 * 1024;

// Shader text holds no control characters but white space; anything else is
// a damaged or foreign file, refused before the driver sees it.
bool isShaderText(const std::string& htext)
{
    // Bytes are read as unsigned, so UTF-8 bytes from 0x80 up pass; only C0 controls other than
    // the five white-space ones, and DEL, fail. A single NUL byte refuses the whole file.
    for (unsigned char c : htext) {
        if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\v') || c == 0x7F) {
            return false;
        }
    }
    return true;
}

// Returns nothing, so the build's result never depends on whether a log file could be written.
void writeFile(const char* path, const void* data, size_t size)
{
    if (FILE* f = std::fopen(path, "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
}

// GL's length includes the terminating zero; dropping it lets the log be appended to a std::string
// with no embedded NUL. A length of 0 gives an empty vector.
std::vector<char> infoLog(GLhandleARB object)
{
    GLint length = 0;
    _glGetObjectParameterivARB(object, GL_OBJECT_INFO_LOG_LENGTH_ARB, &length);
    std::vector<char> log(size_t(length > 0 ? length : 0));
    if (length > 0) {
        _glGetInfoLogARB(object, length, nullptr, log.data());
        if (log.back() == '\0') {
            log.pop_back();
        }
    }
    return log;
}

// Every model's load builds shaders: a source that is refused or does not
// compile is said once, not once a model.
clSaidOnce l_said;

const char* const l_plain = "models are drawn with the plain fixed-function pipeline";

bool readSources(std::vector<char>* vert, std::vector<char>* frag)
{
    // The vertex file is read first and the first refusal returns, so a bad fragment file is not
    // reported while the vertex file is refused.
    for (auto [path, text] : {std::pair{l_vertexSource, vert}, std::pair{l_fragmentSource, frag}}) {
        std::string bytes, error;
        const bool read = readRegularFile(path, SOURCE_MAX, &bytes, &error);
        if (read && bytes.empty()) {
            error = std::string(path) + ": the file is empty";
        } else if (read && !isShaderText(bytes)) {
            error = std::string(path) + ": not shader text";
        }
        // Refusal is decided by error alone; an empty file or one that fails isShaderText sets it
        // here.
        if (!error.empty()) {
            if (l_said.firstFile(path)) {
                std::fprintf(stderr, "%s; the standard shader is not built and %s\n", error.c_str(), l_plain);
            }
            return false;
        }
        text->assign(bytes.begin(), bytes.end());
    }
    return true;
}

// The sources and profile of the last build that failed. Every model's load
// builds again, and the same texts fail the same profile the same way: they
// are not compiled again, or named again, until the texts change.
struct FailedBuild {
    std::string folder;
    std::vector<char> vert, frag;
    NNS_SHADER_NAME profile{};
    bool set = false;
};
FailedBuild l_failed;

// An empty string when getcwd fails, for example on a folder path of 4096 characters or more.
std::string workingFolder()
{
    std::vector<char> cwd(4096);
    return getcwd(cwd.data(), cwd.size()) != nullptr ? std::string(cwd.data()) : std::string();
}

// Asks for one unbuilt profile; false when none waits. Its name is the key stored in l_failed.
bool firstWaiting(NNS_SHADER_NAME* hname)
{
    NNS_SHADER_PROFILE profile;
    if (nnGetUnbuildShaderProfileOneGL(&profile) <= 0) {
        return false;
    }
    *hname = nnGetShaderNameGL(&profile);
    return true;
}

// Returns 0 when the query leaves the value untouched; used for both compile and link status.
GLint compiled(GLhandleARB object, GLenum which)
{
    GLint v = 0;
    _glGetObjectParameterivARB(object, which, &v);
    return v;
}

}  // namespace

Sint32 smpBuildShader()
{
    std::vector<char> vert, frag;
    if (!readSources(&vert, &frag)) {
        return -1;
    }
    NNS_SHADER_NAME waiting{};
    const bool any = firstWaiting(&waiting);
    // The skip needs a waiting profile and an exact match of profile, both texts and folder; any
    // change builds again.
    if (any && l_failed.set && nnShaderNameEqual(waiting, l_failed.profile) && vert == l_failed.vert &&
        frag == l_failed.frag && workingFolder() == l_failed.folder) {
        return -1;
    }
    // The texts carry no terminating zero; their lengths are passed explicitly.
    std::vector<char> work(nnCalcBuildShaderWorkBufferSizeGL(Uint32(vert.size()), Uint32(frag.size())));
    Sint32 r = nnBuildShaderGL(work.data(), vert.data(), Uint32(vert.size()), frag.data(), Uint32(frag.size()));
    if (r >= 0) {
        return 1;
    }
    // Any negative result other than -1 or -2 is reported as a link failure of the program object.
    const char* headline = "Link error in shader program.\n";
    GLhandleARB failed = nnGetErrorShaderProgramObjectGL();
    if (r == -1) {
        headline = "Compile error in vertex shader.\n";
        failed = nnGetErrorVertexShaderObjectGL();
    } else if (r == -2) {
        headline = "Compile error in fragment shader.\n";
        failed = nnGetErrorFragmentShaderObjectGL();
    }
    std::vector<char> log = infoLog(failed);
    _glDeleteObjectARB(failed);
    std::string text = std::string(headline) + std::string(log.begin(), log.end());
    writeFile("error.log", text.data(), text.size());
    const char* vs = nnGetErrorVertexShaderSourceGL();
    const char* fs = nnGetErrorFragmentShaderSourceGL();
    writeFile("error.vert", vs, std::strlen(vs));
    writeFile("error.frag", fs, std::strlen(fs));
    // The sources stay as they are until someone mends them: say it once.
    l_failed.set = firstWaiting(&l_failed.profile);
    l_failed.folder = workingFolder();
    l_failed.vert = std::move(vert);
    l_failed.frag = std::move(frag);
    const std::string source = r == -1   ? std::string(l_vertexSource)
                               : r == -2 ? std::string(l_fragmentSource)
                                         : std::string(l_vertexSource) + " with " + l_fragmentSource;
    // Drops the trailing ".\n": "Compile error in vertex shader.\n" becomes "Compile error in
    // vertex shader".
    const std::string what(headline, std::strlen(headline) - 2);
    std::fprintf(stderr, "%s: %s (details in error.log); %s\n", source.c_str(), what.c_str(), l_plain);
    return -1;
}

// Returns 0 when no profile waits. The first compile or link failure returns -1; profiles
// registered before it stay registered and later ones stay unbuilt.
Sint32 smpBuildShaderGLSL()
{
    std::vector<char> vert, frag;
    if (!readSources(&vert, &frag)) {
        return -1;
    }
    // The header area in front of each text, a terminating zero behind it.
    std::vector<char> vtext(NND_SHADER_HEADER_SIZE + vert.size() + 1, '\0');
    std::vector<char> ftext(NND_SHADER_HEADER_SIZE + frag.size() + 1, '\0');
    std::copy(vert.begin(), vert.end(), vtext.begin() + NND_SHADER_HEADER_SIZE);
    std::copy(frag.begin(), frag.end(), ftext.begin() + NND_SHADER_HEADER_SIZE);
    NNS_SHADER_PROFILE profile;
    while (nnGetUnbuildShaderProfileOneGL(&profile) > 0) {
        // The header is rewritten in place in front of the same text for each profile.
        nnMakeStdShaderHeaderGL(vtext.data(), &profile);
        nnMakeStdShaderHeaderGL(ftext.data(), &profile);
        GLhandleARB program = _glCreateProgramObjectARB();
        struct Stage {
            GLenum type;
            const char* text;
        };
        for (const Stage& s : {Stage{GL_VERTEX_SHADER_ARB, vtext.data()}, Stage{GL_FRAGMENT_SHADER_ARB, ftext.data()}}) {
            GLhandleARB object = _glCreateShaderObjectARB(s.type);
            const GLcharARB* text = s.text;
            // A null length array makes GL read each text up to its zero, which is why the buffers
            // end in one.
            _glShaderSourceARB(object, 1, &text, nullptr);
            _glCompileShaderARB(object);
            if (!compiled(object, GL_OBJECT_COMPILE_STATUS_ARB)) {
                _glDeleteObjectARB(object);
                _glDeleteObjectARB(program);
                return -1;
            }
            _glAttachObjectARB(program, object);
            // GL only marks an attached object for deletion; it is freed with the program.
            _glDeleteObjectARB(object);
        }
        // Attribute bindings take effect at link, so this must come before _glLinkProgramARB.
        nnBindVertexAttributeGL(program);
        _glLinkProgramARB(program);
        if (!compiled(program, GL_OBJECT_LINK_STATUS_ARB)) {
            _glDeleteObjectARB(program);
            return -1;
        }
        const NNS_COMPILED_SHADER record = {NNE_SHADERTYPE_GLSL, program, 0, 0};
        nnRegistCompiledShaderProfileGL(&record, &profile);
    }
    return 0;
}

Sint32 smpBuildShaderCgc(NNE_BOOL /*recompile*/)
{
    std::fprintf(stderr, "smpBuildShaderCgc: the offline shader compiler is not available; nothing is built\n");
    return -1;
}

namespace {

void compiledName(char* fname, const NNS_SHADER_PROFILE* profile, const char* ext)
{
    NNS_SHADER_NAME n = nnGetShaderNameGL(profile);
    // Four groups of 8 hex digits make 32; the whole name is 81 characters plus a zero, so fname
    // needs at least 82 bytes.
    std::sprintf(fname, "%s/nnstdshader_%08x%08x%08x%08x.%s", l_compiledDir, unsigned(n.high >> 32),
                 unsigned(n.high & 0xFFFFFFFF), unsigned(n.low >> 32), unsigned(n.low & 0xFFFFFFFF), ext);
}

}  // namespace

void smpMakeVertexShaderFileName(char* fname, const NNS_SHADER_PROFILE* profile)
{
    compiledName(fname, profile, "vert");
}

void smpMakeFragmentShaderFileName(char* fname, const NNS_SHADER_PROFILE* profile)
{
    compiledName(fname, profile, "frag");
}
