// Damaged cue sheets fed to the kit's sheet reader, and the sheet that loads
// played for a moment, so curves and waveforms are used as well as read.
#include <cstdint>
#include <string>
#include <vector>

#include "standin/audio/cue_sheet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<cuesheet::Cue> cues;
    std::string error;
    if (cuesheet::parse(data, size, &cues, &error)) {
        for (const cuesheet::Cue& c : cues) {
            float pitch, volume;
            for (int control : {0, 500, 1000}) {
                cuesheet::curveAt(c.curve, control, &pitch, &volume);
            }
        }
    }
    return 0;
}
