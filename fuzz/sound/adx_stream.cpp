// Damaged ADX streams decoded from memory, as a memory stream plays them:
// read to the end, then once more after a rewind, as a loop does.
#include <cstdint>
#include <string>
#include <vector>

#include "standin/audio/adx_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    clAdxDecoder d;
    std::string error;
    if (!d.openMemory(data, size, &error)) {
        return 0;
    }
    std::vector<float> block(2 * 512);
    for (int pass = 0; pass < 2; ++pass) {
        // A bound on the work: a stream of a few seconds at most.
        for (int i = 0; i < 1000 && d.read(block.data(), 512) > 0; ++i) {
        }
        if (!d.rewind()) {
            break;
        }
    }
    return 0;
}
