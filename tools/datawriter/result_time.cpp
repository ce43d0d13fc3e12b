/*
 * Writes ten play-time band limits as script globals, RACE_PLAY_TIME_0 to RACE_PLAY_TIME_9, and
 * saves that script under dir.
 */
#include "datawriter/result_time.h"

#include "datawriter/demo_tree.h"

namespace demodata {

std::string resultTimeNutText()
{
    std::string text = "// Upper limits (seconds) of the play-time bands of the bookkeeping.\n";
    for (int k = 0; k < 10; ++k) {
        // Band k ends at 30 × (k + 1) seconds, so k = 3 gives 120.
        text += "RACE_PLAY_TIME_" + std::to_string(k) + " <- " + std::to_string(30 * (k + 1)) + "\n";
    }
    return text;
}

bool writeResultTimeNut(const std::string& dir, std::string* error)
{
    return writeFile(dir + "/data-kelmor/console/nut/result_time.nut", resultTimeNutText(), error);
}

}  // namespace demodata
