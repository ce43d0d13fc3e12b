/*
 * Wraps ARB shader objects and programs. A shader object reads its file and compiles in its
 * constructor; a program attaches objects, links, and is made current with use. The uniform
 * setters act on whichever program is current. Each GL step first empties the error queue, so the
 * glGetError that follows reports only that step. The driver log is printed after every compile
 * and link.
 */
#include "kernel/shader.h"

#include <GL/glu.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "kernel/tallowmir/glprocs_link.h"

namespace {

void clearErrors()
{
    // The loop runs until the queue is empty, because GL can hold several error flags at once.
    while (glGetError() != GL_NO_ERROR) {
    }
}

// The driver's info log, framed, on standard error; nothing when it is empty.
void printLog(GLhandleARB handle, const char* head)
{
    GLint length = 0;
    _glGetObjectParameterivARB(handle, GL_OBJECT_INFO_LOG_LENGTH_ARB, &length);
    if (length <= 0) {
        return;
    }
    // One extra zero byte makes sure the log ends in a terminator, whatever the driver writes.
    std::vector<GLcharARB> log(size_t(length) + 1, 0);
    _glGetInfoLogARB(handle, length, nullptr, log.data());
    std::fprintf(stderr, "\n%s\nlog length : %d\n%s\n", head, int(length), log.data());
    std::fprintf(stderr, "--------------------------------------------------------------------------------------\n\n");
}

}  // namespace

clShaderObject::clShaderObject(const std::string& name, GLenum type) : m_name(name)
{
    clearErrors();
    // The object is created before the file is read, so it exists even when the file is missing.
    m_handle = _glCreateShaderObjectARB(type);
    clearErrors();
    std::ifstream in(name, std::ios::binary);
    if (in) {
        // The whole file is read in binary mode, so line endings reach the compiler unchanged.
        m_source.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const GLcharARB* text = m_source.c_str();
    // The length is passed explicitly, so GL reads exactly the bytes loaded.
    GLint length = GLint(m_source.size());
    _glShaderSourceARB(m_handle, 1, &text, &length);
    clearErrors();
    // The constructor does not keep the result; a failure shows only in the printed log.
    compile();
}

clShaderObject::~clShaderObject()
{
    // A handle of 0 means no object was created, so there is nothing to delete.
    if (m_handle) {
        _glDeleteObjectARB(m_handle);
    }
}

bool clShaderObject::compile()
{
    clearErrors();
    _glCompileShaderARB(m_handle);
    printLog(m_handle, "----- clShaderObject::compile() log --------------------------------------------------");
    GLint status = 0;
    _glGetObjectParameterivARB(m_handle, GL_OBJECT_COMPILE_STATUS_ARB, &status);
    // A pending GL error or a compile status of 0 makes the result false.
    return glGetError() == GL_NO_ERROR && status != 0;
}

clShader::clShader()
{
    clearErrors();
    m_handle = _glCreateProgramObjectARB();
    // A failure is only printed; m_handle keeps whatever the call returned.
    if (glGetError() != GL_NO_ERROR) {
        std::fprintf(stderr, "clShader::clShader(): cannot create program object\n");
    }
}

clShader::~clShader()
{
    if (m_handle) {
        _glDeleteObjectARB(m_handle);
    }
}

void clShader::attach(const clShaderObject* object)
{
    clearErrors();
    _glAttachObjectARB(m_handle, object->getHandle());
    if (glGetError() != GL_NO_ERROR) {
        std::fprintf(stderr, "clShader::Attach(): cannot attach shader object\n");
    } else {
        std::printf("glUseProgramObjectARB() success handle = %u\n", unsigned(m_handle));
    }
}

bool clShader::link()
{
    clearErrors();
    _glLinkProgramARB(m_handle);
    printLog(m_handle, "----- clShader::link() log -----------------------------------------------------------");
    GLint status = 0;
    _glGetObjectParameterivARB(m_handle, GL_OBJECT_LINK_STATUS_ARB, &status);
    if (glGetError() != GL_NO_ERROR || status == 0) {
        std::fprintf(stderr, "clShader::Link(): cannot link program object\n");
        return false;
    }
    return true;
}

bool clShader::isLinked() const
{
    GLint status = 0;
    // Reads the status from the last link without clearing errors first.
    _glGetObjectParameterivARB(m_handle, GL_OBJECT_LINK_STATUS_ARB, &status);
    return status != 0;
}

void clShader::use()
{
    clearErrors();
    _glUseProgramObjectARB(m_handle);
    GLenum err = glGetError();
    if (err != GL_NO_ERROR) {
        std::fprintf(stderr, "clShader::Use(): cannot use program object\n%s\n",
                     reinterpret_cast<const char*>(gluErrorString(err)));
    }
}

void clShader::unbind()
{
    // Program 0 returns to the fixed-function pipeline.
    _glUseProgramObjectARB(0);
}

GLint clShader::getUniformLocation(const char* name) const
{
    // Returns -1 for a name that is not an active uniform; the uniform setters accept -1 and
    // change nothing.
    return _glGetUniformLocationARB(m_handle, name);
}

GLint clShader::getAttribLocation(const char* name) const
{
    return _glGetAttribLocationARB(m_handle, name);
}

void clShader::setUniform1i(GLint location, GLint value)
{
    // This acts on the current program, so the caller must call use() first.
    _glUniform1iARB(location, value);
}

void clShader::setUniform1f(GLint location, GLfloat value)
{
    _glUniform1fARB(location, value);
}

void clShader::setUniform1fv(GLint location, GLsizei count, const GLfloat* v)
{
    _glUniform1fvARB(location, count, v);
}

void clShader::setUniform3fv(GLint location, GLsizei count, const GLfloat* v)
{
    _glUniform3fvARB(location, count, v);
}

void clShader::setUniform4fv(GLint location, GLsizei count, const GLfloat* v)
{
    _glUniform4fvARB(location, count, v);
}

void clShader::setMatrix3fv(GLint location, GLsizei count, GLboolean transpose, const GLfloat* v)
{
    _glUniformMatrix3fvARB(location, count, transpose, v);
}

void clShader::setMatrix4fv(GLint location, GLsizei count, GLboolean transpose, const GLfloat* v)
{
    _glUniformMatrix4fvARB(location, count, transpose, v);
}
