/*
 * Reads a frame-buffer rectangle with GL and writes it as an uncompressed 24-bit BMP with the
 * 12-byte info header, padding each row to four bytes.
 */
#include "kernel/screen_shot.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

void put16(uint8_t* p, unsigned v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

void put32(uint8_t* p, uint32_t v)
{
    // Little-endian whatever the host order: low half first.
    put16(p, v & 0xFFFF);
    put16(p + 2, v >> 16);
}

}  // namespace

bool SavePixelsBMP(const char* hfile, int hx, int hy, int hw, int hh)
{
    // The 12-byte info header stores width and height as 16-bit fields, hence the 0xFFFF limit.
    if (hw <= 0 || hh <= 0 || hw > 0xFFFF || hh > 0xFFFF) {
        std::fprintf(stderr, "screen shot \"%s\": %d x %d is no picture a BMP can hold\n", hfile, hw, hh);
        return false;
    }
    // BMP rows are padded to four bytes; reading with GL's own alignment of
    // one keeps the rows tight, and the padding goes in as we write.
    const size_t tight = size_t(hw) * 3;
    // Rounds up to a multiple of four: width 5 gives 15 tight bytes and 16 padded.
    const size_t padded = (tight + 3) & ~size_t(3);
    std::vector<uint8_t> pixels(tight * size_t(hh));
    glFinish();
    GLint old_alignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &old_alignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(hx, hy, hw, hh, GL_BGR, GL_UNSIGNED_BYTE, pixels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, old_alignment);

    // The 14-byte file header and 12-byte info header put the pixels at offset 26; the zero fill
    // supplies the row padding.
    std::vector<uint8_t> file(26 + padded * size_t(hh), 0);
    file[0] = 'B';
    file[1] = 'M';
    put32(&file[2], uint32_t(file.size()));
    put32(&file[10], 26);
    put32(&file[14], 12);
    put16(&file[18], unsigned(hw));
    put16(&file[20], unsigned(hh));
    put16(&file[22], 1);
    put16(&file[24], 24);
    // Rows keep GL's bottom-up order, which is the order BMP uses for a positive height.
    for (int y = 0; y < hh; ++y) {
        std::memcpy(&file[26 + padded * size_t(y)], &pixels[tight * size_t(y)], tight);
    }

    FILE* f = std::fopen(hfile, "wb");
    if (f == nullptr) {
        std::fprintf(stderr, "screen shot \"%s\": cannot open: %s\n", hfile, std::strerror(errno));
        return false;
    }
    const bool written = std::fwrite(file.data(), 1, file.size(), f) == file.size();
    // errno is kept before fclose can change it, so a failed write reports its own cause.
    const int write_errno = errno;
    if (std::fclose(f) != 0 || !written) {
        std::fprintf(stderr, "screen shot \"%s\": cannot write: %s\n", hfile,
                     std::strerror(written ? errno : write_errno));
        return false;
    }
    return true;
}
