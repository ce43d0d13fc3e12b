// Arbitrary model and node-name files fed to the mileage (and so to the drive
// mesh), then queried. The first two bytes split the input between the two
// files. The loaders name what they refuse; -close_fd_mask=2 quiets them.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "kelmor/drive/drive_mileage.h"

namespace {

void put(const std::string& hpath, const uint8_t* hdata, size_t hsize)
{
    if (FILE* f = std::fopen(hpath.c_str(), "wb")) {
        std::fwrite(hdata, 1, hsize, f);
        std::fclose(f);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string base = "/tmp/kelmor-fuzz-drive-" + std::to_string(getpid());
    if (size < 2) return 0;
    size_t split = 2 + ((data[0] | data[1] << 8) % (size - 1));
    put(base + ".lno", data + 2, split - 2);
    put(base + ".lna", data + split, size - split);
    clDriveMileage m(nsKelmorGameDef::STAGE_ID_GRAND_CANYON, (base + ".lno").c_str());
    nsSystem::nsMath::clVector3f p(10.0f, 0.0f, -20.0f), q(-30.0f, 0.0f, 40.0f);
    m.getForwardPlaneIndex(p);
    m.calcMileage(1, p);
    m.chkStartPlaneCross(p, q);
    m.getPlaneNormal(m.getPlaneNum() - 1);
    return 0;
}
