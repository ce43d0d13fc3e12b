/*
 * Creates a colormap for the window's chosen visual, with no colour cells allocated up front.
 */
#include "kernel/tallowmir/smpglxh/smpglxsys.h"

void smpGlxSetupColormap(XVisualInfo* vi, Colormap* cmap)
{
    *cmap = XCreateColormap(smpGlxSys.Display, smpGlxSys.Root, vi->visual, AllocNone);
}
