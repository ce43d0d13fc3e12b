#include <GL/glx.h>

#include "kernel/tallowmir/glprocs_link.h"
#include "kernel/tallowmir/smpglxh/smpglxsys.h"

void smpGlxSwapBuffers()
{
    if (SMPGLX_WINDOW* w = smpGlxSys.CurrentWindow) {
        glXSwapBuffers(smpGlxSys.Display, w->Win);
        orvaglEndFrame();
    }
}
