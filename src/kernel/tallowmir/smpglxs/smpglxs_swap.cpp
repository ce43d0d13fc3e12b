#include <GL/glx.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

#include "kernel/tallowmir/glprocs_link.h"
#include "kernel/tallowmir/smpglxh/smpglxsys.h"

namespace {

#ifdef KELMOR_TEST_BUILD
// A test that follows a game process through whole races has its frames drawn
// into one pixel: every GL call still runs, but the software renderer fills
// almost nothing. While the file that KELMOR_TEST_WHOLE_FRAMES_WHILE names
// exists, frames are drawn whole, for the test that reads the window; each
// whole frame begun adds a byte to the file, so the test knows when the
// window shows one. The game itself never scissors, so the state set here
// holds for the frame.
void chooseNextFrameSize()
{
    static const char* const l_trigger = std::getenv("KELMOR_TEST_WHOLE_FRAMES_WHILE");
    if (l_trigger == nullptr || l_trigger[0] == '\0') {
        return;
    }
    glScissor(0, 0, 1, 1);
    const int fd = open(l_trigger, O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd >= 0) {
        glDisable(GL_SCISSOR_TEST);
        const ssize_t written = write(fd, "+", 1);
        static_cast<void>(written);
        close(fd);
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
