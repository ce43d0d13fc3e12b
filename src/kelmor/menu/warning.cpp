/*
 * Shows a full-screen warning image once per marker. SeqWarning returns SEQ_ID_EXIT at once when
 * the marker is a regular file. Otherwise its setup hides the coin display and starts a fade, and
 * the fiber waits, restores the coin display, makes the marker and requests exit.
 */
#include "kelmor/menu/warning.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "kelmor/device/coin.h"
#include "kelmor/menu/full_screen_image.h"
#include "kelmor/menu/menu_seq.h"
#include "kernel/fader.h"
#include "kernel/graphics.h"
#include "base/root_path.h"
#include "sprite/sprite_id.h"

namespace {

bool markerExists(const std::string& hpath)
{
    // Only a regular file counts: a link or a folder there is no marker.
    struct stat st;
    return ::lstat(hpath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void makeMarker(const std::string& hpath)
{
    // O_EXCL with O_NOFOLLOW fails when anything already exists at the path, links included; a
    // failure is only logged.
    const int fd = ::open(hpath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        std::fprintf(stderr, "warning: cannot make the marker %s (%s); the warning shows again at the next start\n",
                     hpath.c_str(), std::strerror(errno));
        return;
    }
    ::close(fd);
}

}  // namespace

class clWarning::clPimpl : public clFullScreenImage {
public:
    clPimpl() : clFullScreenImage(nsSpriteId::IMAGE_ID_ATR_WARNING, nullptr) {}

    int m_wait = 300;
};

clWarning::clWarning() : m_pimpl(std::make_unique<clPimpl>()) {}

clWarning::~clWarning() = default;

void* clWarning::run(void*)
{
    // Starting from 300, the loop yields 299 times.
    while (--m_pimpl->m_wait > 0) {
        yield();
    }
    if (clCoin::isLive()) {
        clCoin::getInstance().setDispFlag(true, true);
    }
    clCoin::setDispAdFlag(true);
    // The marker is made only after the full wait, so an earlier exit shows the warning again.
    makeMarker(RootPath(WARNING_MARKER));
    nsMenuSeq::requestSeq(SEQ_ID_EXIT);
    kill();
    return nullptr;
}

emSeqId SeqWarning()
{
    if (markerExists(RootPath(WARNING_MARKER))) {
        return SEQ_ID_EXIT;
    }
    // The setup hides the coin and ad displays that run() turns back on.
    return nsMenuSeq::runScreen<clWarning>("warning", [](clWarning&) {
        if (clCoin::isLive()) {
            clCoin::getInstance().setDispFlag(false, false);
        }
        clCoin::setDispAdFlag(false);
        if (clGraphics::isLive()) {
            clGraphics::getInstance().getFader().setFade(1, 1, 0, true);
        }
    });
}
