#include "kernel/tallowmir/glprocs_link.h"
#include "nn/nnshaderbind.h"

// Weak: the shader binding's own definitions replace these at link time.

__attribute__((weak)) void nnBindFixedShaderGL()
{
    _glUseProgramObjectARB(0);
}

__attribute__((weak)) void nnBindPrintShaderGL()
{
    _glUseProgramObjectARB(0);
}

__attribute__((weak)) void nnBindPrimitive2DShaderGL(NNE_BOOL)
{
    _glUseProgramObjectARB(0);
}

__attribute__((weak)) void nnBindPrimitive3DShaderGL(NNE_BOOL, NNE_BOOL, NNE_PRIM_TEXCOORD)
{
    _glUseProgramObjectARB(0);
}
