// Arbitrary files played as the attract movie: the player refuses them or
// plays them to their end within a bounded number of frames, and writes only
// inside the frame it is given. The player names what it refuses;
// -close_fd_mask=2 quiets it.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "kernel/tallowmir/ca_play_sfd.h"

namespace {

std::string l_path;
const int kW = 1280;
const int kH = 720;
// No picture is held longer than a second (60 frames); a fuzzer's input holds
// far fewer than 1000 pictures.
const int kMaxFrames = 60 * 1000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (l_path.empty()) {
        l_path = "/tmp/kelmor-fuzz-movie-" + std::to_string(getpid()) + ".sfd";
    }
    FILE* f = std::fopen(l_path.c_str(), "wb");
    if (f == nullptr) {
        return 0;
    }
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    caPlaySFD sfd;
    sfd.initMw();
    if (sfd.create(kW, kH) != 0) {
        std::abort();
    }
    if (sfd.playfile(l_path.c_str()) == 0) {
        // Exactly one frame: the address sanitizer sees any write past it.
        std::unique_ptr<uint8_t[]> frame(new uint8_t[size_t(kW) * kH * 4]);
        int n = 0;
        while (sfd.getStatus() != MWE_PLY_STAT_PLAYEND && sfd.getStatus() != MWE_PLY_STAT_ERROR) {
            if (++n > kMaxFrames) {
                std::abort();  // a movie that never ends
            }
            sfd.getFrame(frame.get(), kW, kH);
        }
    }
    sfd.destroy();
    sfd.finishMw();
    return 0;
}
