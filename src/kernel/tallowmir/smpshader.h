#pragma once

#include "kernel/tallowmir/smptypes.h"
#include "nn/nnstdshader.h"

// Builds the graphics library's waiting standard-shader profiles from the
// source pair "./data-global/nnstdshader/nnstdshader.vert" and ".frag". A
// failed build leaves "error.log" (headline and GL info log), "error.vert"
// and "error.frag" (the failing profile's texts) in the working folder.

// 1 when every profile is built, -1 on a missing source or a failure.
Sint32 smpBuildShader();
// The same, compiling the sources itself: 0 or -1.
Sint32 smpBuildShaderGLSL();
// The offline assembly path needs the "cgc" compiler, which no machine of
// ours has: it runs nothing and returns -1 with a message.
Sint32 smpBuildShaderCgc(NNE_BOOL recompile);
// "./data-global/nncompiledshader//nnstdshader_<32 hex digits>.vert" / ".frag"
void smpMakeVertexShaderFileName(char* fname, const NNS_SHADER_PROFILE* profile);
void smpMakeFragmentShaderFileName(char* fname, const NNS_SHADER_PROFILE* profile);
