// Arbitrary route model and node-name files fed to the route node lists and
// the route planes, then queried. The first two bytes split the input
// between the two files. The loaders name what they refuse; -close_fd_mask=2
// quiets them.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "kelmor/drive/drive_manager.h"

namespace {

void put(const std::string& hpath, const uint8_t* hdata, size_t hsize)
{
    if (FILE* f = std::fopen(hpath.c_str(), "wb")) {
        std::fwrite(hdata, 1, hsize, f);
        std::fclose(f);
    }
}

// A folder of the canyon's route files, the working folder from then on.
bool enterFolder()
{
    // The folder is named by process id, so fuzzing processes running side by side keep apart.
    std::string dir = "/tmp/kelmor-fuzz-routes-" + std::to_string(getpid());
    for (const char* sub : {"", "/data-kelmor", "/data-kelmor/drive", "/data-kelmor/drive/stage_1",
                            "/data-kelmor/drive/nut"}) {
        // Failed mkdir calls are ignored, so a folder left by an earlier run is reused.
        mkdir((dir + sub).c_str(), 0755);
    }
    if (chdir(dir.c_str()) != 0) return false;
    // Two planes, each listing the other as the one after it.
    const std::string order = "NEXT_PLANE_ORDER <- [[\"drive_0010_\", \"drive_0020_\"], [\"drive_0020_\", \"drive_0010_\"]];\n";
    put("data-kelmor/drive/nut/drive_grd_next_plane_order.nut", reinterpret_cast<const uint8_t*>(order.data()),
        order.size());
    // The functions answer through globals, each plane having exactly one next plane, the other
    // one, so the route is a loop of two.
    const std::string fn =
        "function getPlaneListSize() { ::PLANE_LIST_SIZE <- NEXT_PLANE_ORDER.len(); }\n"
        "function getPlaneName(i) { ::PLANE_NAME <- NEXT_PLANE_ORDER[i][0]; }\n"
        "function getNextPlaneListSize(n) { ::NEXT_PLANE_LIST_SIZE <- 1; }\n"
        "function getNextPlaneName(n, j) { ::NEXT_PLANE_NAME <- n == \"drive_0010_\" ? \"drive_0020_\" : \"drive_0010_\"; }\n";
    put("data-kelmor/drive/nut/drive_next_plane_order_function.nut", reinterpret_cast<const uint8_t*>(fn.data()),
        fn.size());
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The folder and scripts are made once per process; if that fails every input is skipped.
    static const bool ready = enterFolder();
    if (!ready || size < 2) return 0;
    // The first two bytes, low byte first, give a split from 2 to size. With size 10 and bytes 5,
    // 0: split is 2 + 5 % 9 = 7, so the model file gets bytes 2 to 6 and the name file bytes 7 to
    // 9; a split of size leaves the name file empty.
    size_t split = 2 + ((data[0] | data[1] << 8) % (size - 1));
    const std::string base = "data-kelmor/drive/stage_1/root_grd";
    put(base + ".lno", data + 2, split - 2);
    put(base + ".lna", data + split, size - split);

    clDriveLoadNodeList::clPimpl set(nsKelmorGameDef::STAGE_ID_GRAND_CANYON, nsKelmorGameDef::GAME_MODE_SINGLE, 1,
                                     (base + ".lno").c_str(), nullptr);
    for (int r = 0; r < set.getRootNum(); ++r) {
        // Each pass point's own plane index is fed back to the index lookup.
        for (int i = 0; i < set.getPassPointNum(r); ++i) set.getPassPointIndex(r, set.getPassPoint(r, i)->plane_idx);
    }
    clDriveLoadNodeList::destroy();
    clDrive d(nsKelmorGameDef::STAGE_ID_GRAND_CANYON, nsKelmorGameDef::GAME_MODE_SINGLE, 1);
    nsSystem::nsMath::clVector3f p(10.0f, 0.0f, -20.0f), q(-30.0f, 0.0f, 40.0f);
    int k = d.getForwardPlaneIndex(p);
    d.getRearPlaneIndex(q);
    // Pass checks run only when the forward index yields a plane, testing the segment from p to q
    // against each of its next planes.
    if (const clDrive::clPlane* pl = d.getPlane(k)) {
        for (int j : pl->m_next_plane_idx_list) d.checkPassPlane(j, p, q);
    }
    return 0;
}
