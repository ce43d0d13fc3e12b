/*
 * Adapts an open stdio file to FFmpeg's custom read and seek callbacks.
 */
#include "standin/av_stdio.h"

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/error.h>
}

int avStdioRead(std::FILE* f, uint8_t* buf, int size)
{
    const size_t got = std::fread(buf, 1, static_cast<size_t>(size), f);
    // fread returns 0 both at end of file and on a read error; both are reported as AVERROR_EOF.
    return got == 0 ? AVERROR_EOF : static_cast<int>(got);
}

int64_t avStdioSeek(std::FILE* f, int64_t offset, int whence)
{
    // AVSEEK_FORCE is only a flag, so it is removed before whence is compared.
    whence &= ~AVSEEK_FORCE;
    // FFmpeg asks for the total size this way; the position is restored after measuring.
    if (whence == AVSEEK_SIZE) {
        const long here = std::ftell(f);
        std::fseek(f, 0, SEEK_END);
        const long size = std::ftell(f);
        std::fseek(f, here, SEEK_SET);
        return size;
    }
    if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) {
        return -1;
    }
    return std::fseek(f, static_cast<long>(offset), whence) == 0 ? std::ftell(f) : -1;
}
