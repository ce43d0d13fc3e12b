#pragma once

#include <GL/gl.h>
#include <GL/glext.h>

#include <string>

// GLSL shader objects and programs over the ARB shader-object entry points.
// Everything reports to the console and never stops the program: a shader
// that fails to compile or link only draws nothing useful.

class clShaderObject {
public:
    // Reads the file named exactly `name` and compiles it; a file that cannot
    // be read leaves the source empty (the compile then fails).
    clShaderObject(const std::string& name, GLenum type);
    virtual ~clShaderObject();
    clShaderObject(const clShaderObject&) = delete;
    clShaderObject& operator=(const clShaderObject&) = delete;

    virtual bool compile();
    GLhandleARB getHandle() const { return m_handle; }
    const std::string& getSource() const { return m_source; }

private:
    GLhandleARB m_handle = 0;
    std::string m_name;
    std::string m_source;
};

class clVertexShader : public clShaderObject {
public:
    explicit clVertexShader(const std::string& name) : clShaderObject(name, GL_VERTEX_SHADER_ARB) {}
};

class clFragmentShader : public clShaderObject {
public:
    explicit clFragmentShader(const std::string& name) : clShaderObject(name, GL_FRAGMENT_SHADER_ARB) {}
};

// One program. It does not own the shader objects attached to it.
class clShader {
public:
    clShader();
    virtual ~clShader();
    clShader(const clShader&) = delete;
    clShader& operator=(const clShader&) = delete;

    virtual void attach(const clShaderObject* object);
    virtual bool link();
    virtual void use();

    void bind() { use(); }
    static void unbind();
    GLhandleARB getHandle() const { return m_handle; }
    // Whether the last link made a program that can be used.
    bool isLinked() const;

    GLint getUniformLocation(const char* name) const;
    GLint getAttribLocation(const char* name) const;

    // On the program in use.
    static void setUniform1i(GLint location, GLint value);
    static void setUniform1f(GLint location, GLfloat value);
    void setUniform1i(const char* name, GLint value) const { setUniform1i(getUniformLocation(name), value); }
    void setUniform1f(const char* name, GLfloat value) const { setUniform1f(getUniformLocation(name), value); }
    static void setUniform1fv(GLint location, GLsizei count, const GLfloat* v);
    static void setUniform3fv(GLint location, GLsizei count, const GLfloat* v);
    static void setUniform4fv(GLint location, GLsizei count, const GLfloat* v);
    static void setMatrix3fv(GLint location, GLsizei count, GLboolean transpose, const GLfloat* v);
    static void setMatrix4fv(GLint location, GLsizei count, GLboolean transpose, const GLfloat* v);

private:
    GLhandleARB m_handle = 0;
};
