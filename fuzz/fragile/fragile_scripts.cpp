// Arbitrary bytes as one of the breakable-object scripts: a kind file, the
// shared variation functions, the layout choice or a layout file (by the
// first byte). Nothing may crash; a path that comes out lies under the data
// folders, values the objects index or divide by are in range, and no placed
// object is non-finite.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "datawriter/fragile_data.h"
#include "kelmor/fragile/fragile_conf.h"
#include "kelmor/race/game_io.h"

namespace {

// The four scripts the first byte chooses from, relative to the working folder.
const char* const KIND = "data-kelmor/fragile/nut/fragile/g_01.nut";
const char* const DATA_FUNC = "data-kelmor/fragile/nut/fragile_data_func.nut";
const char* const LAYOUT_FUNC = "data-kelmor/fragile/nut/stage_layout_func.nut";
const char* const LAYOUT = "data-kelmor/fragile/nut/stage/st01_0_0.nut";

// Makes a folder for this process, enters it and writes the demo tree there; false makes every run
// return at once.
bool prepare()
{
    std::string dir = "/tmp/kelmor-fuzz-fragile-" + std::to_string(getpid());
    mkdir(dir.c_str(), 0700);
    if (chdir(dir.c_str()) != 0) return false;
    std::string error;
    clGameIo::create();
    return demodata::writeFragileData(".", &error);
}

// A file that cannot be opened reads as an empty string.
std::string readAll(const char* hpath)
{
    std::string s;
    std::FILE* f = std::fopen(hpath, "rb");
    if (f == nullptr) return s;
    char b[4096];
    size_t n;
    while ((n = std::fread(b, 1, sizeof b, f)) > 0) s.append(b, n);
    std::fclose(f);
    return s;
}

void writeAll(const char* hpath, const void* data, size_t size)
{
    std::FILE* f = std::fopen(hpath, "wb");
    if (f == nullptr) return;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
}

// Aborting lets the fuzzer record the input as a crash.
void check(bool ok)
{
    if (!ok) std::abort();
}

void checkPaths(const std::vector<std::string>& hlist)
{
    // A list of more than 256 entries fails; empty entries pass, any other must lie under a data
    // folder.
    check(hlist.size() <= 256);
    for (const std::string& p : hlist) check(p.empty() || nsFragile::isDataPath(p));
}

void readKind()
{
    nsFragile::stFragile r;
    clSqFragileConf::copyFragileNutTostFragile(KIND, &r);
    checkPaths(r.m_filename_list);
    checkPaths(r.m_break_filename_list);
    checkPaths(r.m_filename_shadow_list);
    checkPaths(r.m_break_filename_shadow_list);
    // Every model has a break model at the same place in its list.
    check(r.m_filename_list.size() == r.m_break_filename_list.size());
    check(r.m_parts_num >= 0 && r.m_parts_num <= nsFragile::PARTS_NUM_MAX);
    check(r.m_sound >= nsRaceSound::FGL_SOUND_NONE && r.m_sound < nsRaceSound::FGL_SOUND_TERMINATE);
    // Mass and rotation power are checked only when there are parts, and must then be finite, mass
    // above zero and power nonzero.
    if (r.m_parts_num > 0) {
        check(r.m_mass > 0.0f && std::isfinite(r.m_mass));
        check(r.m_rot_power != 0.0f && std::isfinite(r.m_rot_power));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = prepare();
    // Declared after ready, so these are read once prepare has written the demo tree and hold the
    // demo scripts.
    static const std::string originals[4] = {readAll(KIND), readAll(DATA_FUNC), readAll(LAYOUT_FUNC), readAll(LAYOUT)};
    static const char* const paths[4] = {KIND, DATA_FUNC, LAYOUT_FUNC, LAYOUT};
    if (!ready || size < 1) return 0;
    // The low two bits pick the script, bits 2 and 3 the stage: 0x0E gives the layout choice on
    // stage 3.
    const int which = data[0] & 3;
    clGameIo::getInstance().setStageId(nsKelmorGameDef::emStageId((data[0] >> 2) & 3));
    writeAll(paths[which], data + 1, size - 1);
    if (which <= 1) {
        readKind();
    } else {
        // Seeding from the first byte makes the layout choice repeat for the same input.
        std::srand(data[0]);
        for (int group = 0; group < 3; ++group) {
            std::string path;
            // A group's path is checked only when the reader reports one.
            if (nsFragile::readStageSetFile(0, group, &path)) check(nsFragile::isDataPath(path));
        }
        // The layout file is read even when only the layout choice was replaced.
        for (const nsFragile::stFragileSetData& d : nsFragile::readSetData(LAYOUT)) {
            const float v[9] = {d.m_trs.x, d.m_trs.y, d.m_trs.z, d.m_rot.x, d.m_rot.y,
                                d.m_rot.z, d.m_scl.x, d.m_scl.y, d.m_scl.z};
            for (float x : v) check(std::isfinite(x));
        }
    }
    // The original goes back, so the next input starts from the demo scripts.
    writeAll(paths[which], originals[which].data(), originals[which].size());
    return 0;
}
