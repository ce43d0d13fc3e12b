/*
 * Declares a function-pointer variable for each GL entry point beyond 1.1 that the program uses,
 * all from one X-macro list. Each row of ORVAGL_PROC_TABLE gives a family, the function name, and
 * the upper-case name that forms the glext.h pointer type PFN<NAME>PROC. Other code expands the
 * same list with its own X to define the pointers, fetch them, find a missing one and wrap them
 * for counting. A row added here therefore reaches every one of those steps. Here ORVAGL_DECLARE
 * turns each row into a typedef and an extern pointer.
 */
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>

// Mesa's gl.h declares these 1.3 functions but not their pointer types.
typedef void(APIENTRYP PFNGLCLIENTACTIVETEXTUREPROC)(GLenum texture);
// These typedefs must come before the table is expanded, because the glClientActiveTexture and
// glMultiTexCoord2fv rows name exactly these type names. APIENTRYP gives them the same calling
// convention as the functions they point at.
typedef void(APIENTRYP PFNGLMULTITEXCOORD2FVPROC)(GLenum target, const GLfloat* v);

// The GL entry points beyond OpenGL 1.1 that the program calls, by family,
// in the order the loader fetches them. X(family, name, NAME).
#define ORVAGL_PROC_TABLE(X)                                                          \
    X("OpenGL 1.2", glBlendColor, GLBLENDCOLOR)                                       \
    X("OpenGL 1.2", glBlendEquation, GLBLENDEQUATION)                                 \
    X("OpenGL 1.3", glActiveTexture, GLACTIVETEXTURE)                                 \
    X("OpenGL 1.3", glClientActiveTexture, GLCLIENTACTIVETEXTURE)                     \
    X("OpenGL 1.3", glMultiTexCoord2fv, GLMULTITEXCOORD2FV)                           \
    X("OpenGL 1.3", glCompressedTexImage2D, GLCOMPRESSEDTEXIMAGE2D)                   \
    X("OpenGL 1.3", glCompressedTexSubImage2D, GLCOMPRESSEDTEXSUBIMAGE2D)             \
    X("OpenGL 1.4", glBlendFuncSeparate, GLBLENDFUNCSEPARATE)                         \
    X("OpenGL 1.4", glMultiDrawElements, GLMULTIDRAWELEMENTS)                         \
    X("OpenGL 1.4", glSecondaryColor3f, GLSECONDARYCOLOR3F)                           \
    X("OpenGL 1.4", glSecondaryColor3fv, GLSECONDARYCOLOR3FV)                         \
    X("OpenGL 1.4", glSecondaryColorPointer, GLSECONDARYCOLORPOINTER)                 \
    X("OpenGL 1.5", glBindBuffer, GLBINDBUFFER)                                       \
    X("OpenGL 1.5", glDeleteBuffers, GLDELETEBUFFERS)                                 \
    X("OpenGL 1.5", glGenBuffers, GLGENBUFFERS)                                       \
    X("OpenGL 1.5", glBufferData, GLBUFFERDATA)                                       \
    X("OpenGL 1.5", glBufferSubData, GLBUFFERSUBDATA)                                 \
    X("OpenGL 1.5", glMapBuffer, GLMAPBUFFER)                                         \
    X("OpenGL 1.5", glUnmapBuffer, GLUNMAPBUFFER)                                     \
    X("OpenGL 2.0", glUseProgram, GLUSEPROGRAM)                                       \
    X("ARB vertex attributes", glVertexAttrib3fARB, GLVERTEXATTRIB3FARB)              \
    X("ARB vertex attributes", glVertexAttrib3fvARB, GLVERTEXATTRIB3FVARB)            \
    X("ARB vertex attributes", glVertexAttribPointerARB, GLVERTEXATTRIBPOINTERARB)    \
    X("ARB vertex attributes", glEnableVertexAttribArrayARB, GLENABLEVERTEXATTRIBARRAYARB)   \
    X("ARB vertex attributes", glDisableVertexAttribArrayARB, GLDISABLEVERTEXATTRIBARRAYARB) \
    X("ARB vertex attributes", glBindAttribLocationARB, GLBINDATTRIBLOCATIONARB)      \
    X("ARB assembly programs", glProgramStringARB, GLPROGRAMSTRINGARB)                \
    X("ARB assembly programs", glBindProgramARB, GLBINDPROGRAMARB)                    \
    X("ARB assembly programs", glDeleteProgramsARB, GLDELETEPROGRAMSARB)              \
    X("ARB assembly programs", glGenProgramsARB, GLGENPROGRAMSARB)                    \
    X("ARB assembly programs", glProgramLocalParameter4fARB, GLPROGRAMLOCALPARAMETER4FARB)   \
    X("ARB assembly programs", glProgramLocalParameter4fvARB, GLPROGRAMLOCALPARAMETER4FVARB) \
    X("ARB shader objects", glDeleteObjectARB, GLDELETEOBJECTARB)                     \
    X("ARB shader objects", glCreateShaderObjectARB, GLCREATESHADEROBJECTARB)         \
    X("ARB shader objects", glShaderSourceARB, GLSHADERSOURCEARB)                     \
    X("ARB shader objects", glCompileShaderARB, GLCOMPILESHADERARB)                   \
    X("ARB shader objects", glCreateProgramObjectARB, GLCREATEPROGRAMOBJECTARB)       \
    X("ARB shader objects", glAttachObjectARB, GLATTACHOBJECTARB)                     \
    X("ARB shader objects", glLinkProgramARB, GLLINKPROGRAMARB)                       \
    X("ARB shader objects", glUseProgramObjectARB, GLUSEPROGRAMOBJECTARB)             \
    X("ARB shader objects", glGetObjectParameterivARB, GLGETOBJECTPARAMETERIVARB)     \
    X("ARB shader objects", glGetInfoLogARB, GLGETINFOLOGARB)                         \
    X("ARB shader objects", glGetUniformLocationARB, GLGETUNIFORMLOCATIONARB)         \
    X("ARB shader objects", glGetAttribLocationARB, GLGETATTRIBLOCATIONARB)           \
    X("ARB shader objects", glUniform1fARB, GLUNIFORM1FARB)                           \
    X("ARB shader objects", glUniform1iARB, GLUNIFORM1IARB)                           \
    X("ARB shader objects", glUniform1fvARB, GLUNIFORM1FVARB)                         \
    X("ARB shader objects", glUniform3fvARB, GLUNIFORM3FVARB)                         \
    X("ARB shader objects", glUniform4fvARB, GLUNIFORM4FVARB)                         \
    X("ARB shader objects", glUniformMatrix3fvARB, GLUNIFORMMATRIX3FVARB)             \
    X("ARB shader objects", glUniformMatrix4fvARB, GLUNIFORMMATRIX4FVARB)             \
    X("EXT", glLockArraysEXT, GLLOCKARRAYSEXT)                                        \
    X("EXT", glUnlockArraysEXT, GLUNLOCKARRAYSEXT)                                    \
    X("EXT", glBindFramebufferEXT, GLBINDFRAMEBUFFEREXT)                              \
    X("EXT", glDeleteFramebuffersEXT, GLDELETEFRAMEBUFFERSEXT)                        \
    X("EXT", glGenFramebuffersEXT, GLGENFRAMEBUFFERSEXT)                              \
    X("EXT", glFramebufferTexture2DEXT, GLFRAMEBUFFERTEXTURE2DEXT)                    \
    X("EXT", glCheckFramebufferStatusEXT, GLCHECKFRAMEBUFFERSTATUSEXT)                \
    X("EXT", glGenerateMipmapEXT, GLGENERATEMIPMAPEXT)

// One pointer per entry point, named after its function with a leading
// underscore; null until the loader runs or when the driver lacks it.
#define ORVAGL_DECLARE(family, name, NAME) \
    typedef PFN##NAME##PROC _PFN##NAME##PROC; \
    extern _PFN##NAME##PROC _##name;
// For the first row the expansion gives typedef PFNGLBLENDCOLORPROC _PFNGLBLENDCOLORPROC; extern
// _PFNGLBLENDCOLORPROC _glBlendColor;. The third field must spell the header's type name exactly,
// or the typedef fails to compile. Row order is the fetch order, and it also decides which null
// pointer orvaglFindMissingProc reports first. That function only reports the family text next to
// the missing name, so the text is never parsed.
ORVAGL_PROC_TABLE(ORVAGL_DECLARE)
#undef ORVAGL_DECLARE
