// Arbitrary files fed to the replay and the ghost log loaders, every record
// then read back. The loaders name what they refuse; -close_fd_mask=2 quiets them.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "kelmor/car/car_drive_log.h"

namespace {

std::string l_path;

template <class Log>
void loadAndRead(uint32_t hver)
{
    Log log;
    if (!log.LoadLogFile(hver, l_path.c_str())) {
        return;
    }
    stDriveLogFrameData_ r;
    for (unsigned i = 0; i <= log.getFrame(); ++i) {
        log.ReadLog(i, &r);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (l_path.empty()) {
        l_path = "/tmp/kelmor-fuzz-drive-log-" + std::to_string(getpid());
    }
    FILE* f = std::fopen(l_path.c_str(), "wb");
    if (f == nullptr) {
        return 0;
    }
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    // Both kinds, each also offered the other's version code in the header.
    uint32_t ver = size >= 4 ? static_cast<uint32_t>(data[0] | data[1] << 8 | data[2] << 16 | data[3] << 24) : 0;
    loadAndRead<clCarDriveLog2>(clCarDriveLog2::VERSION);
    loadAndRead<clCarDriveLog4GhostCar>(clCarDriveLog4GhostCar::VERSION);
    loadAndRead<clCarDriveLog2>(ver);
    return 0;
}
