/*
 * Copies the four recorded attract replays and the four ghost logs from the log source folder into
 * the tree, byte for byte. A missing or unreadable source stops the copy at that file, with its
 * message.
 */
#include "datawriter/drive_logs.h"

#include <fstream>
#include <iterator>

#include "datawriter/demo_tree.h"
#include "datawriter/source_dirs.h"

namespace demodata {

namespace {

bool copyLog(const std::string& from, const std::string& to, std::string* error)
{
    std::ifstream in(from, std::ios::binary);
    if (!in) {
        *error = from + ": cannot read";
        return false;
    }
    // Reads the whole file in binary, so a log passes through unchanged.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return writeFile(to, bytes, error);
}

}  // namespace

bool writeDriveLogs(const std::string& dir, std::string* error)
{
    const std::string logs = driveLogDir();
    for (int n = 1; n <= 4; ++n) {
        std::string k = std::to_string(n);
        // Both logs of a stage are copied before the next stage, and the first failure ends the
        // run.
        if (!copyLog(logs + "/replay_demo" + k + ".log", dir + "/data-kelmor/howto_demo/replay_demo" + k + ".log",
                     error) ||
            !copyLog(logs + "/ghost_car_stage" + k + ".log", dir + "/data-kelmor/ghost_car/ghost_car_stage" + k + ".log",
                     error)) {
            return false;
        }
    }
    return true;
}

}  // namespace demodata
