#include <GL/glx.h>
#include <sys/stat.h>

#include <cstdlib>

#include "kernel/tallowmir/glprocs_link.h"
#include "kernel/tallowmir/smpglxh/smpglxsys.h"

namespace {

#ifdef KELMOR_TEST_BUILD
// A test that follows a game process through whole races has its frames drawn
// into one pixel: every GL call still runs, but the software renderer fills
// almost nothing. While the file that KELMOR_TEST_WHOLE_FRAMES_WHILE names
// exists, frames are drawn whole, for the test that reads the window. The
// game itself never scissors, so the state set here holds for the frame.
void chooseNextFrameSize()
{
    static const char* const l_trigger = std::getenv("KELMOR_TEST_WHOLE_FRAMES_WHILE");
    if (l_trigger == nullptr || l_trigger[0] == '\0') {
        return;
    }
    struct stat st;
    glScissor(0, 0, 1, 1);
    if (stat(l_trigger, &st) == 0) {
        glDisable(GL_SCISSOR_TEST);
    } else {
        glEnable(GL_SCISSOR_TEST);
    }
}
#else
void chooseNextFrameSize() {}
#endif

}  // namespace

void smpGlxSwapBuffers()
{
    if (SMPGLX_WINDOW* w = smpGlxSys.CurrentWindow) {
        glXSwapBuffers(smpGlxSys.Display, w->Win);
        orvaglEndFrame();
        chooseNextFrameSize();
    }
}
