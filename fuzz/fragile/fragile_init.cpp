// The breakable-object manager set up from arbitrary scripts: the input's
// parts, split at NUL bytes, replace one of the stage's kind files, the
// shared variation functions, the layout choice, group 0's layout file, the
// placement reader, the system setting, the common definitions and the car
// list, in that order (a missing part keeps the demo script). The first
// byte picks the stage, the second the kind file. Nothing may crash, no file
// outside the data tree may be opened, and every placed object, once
// dropped onto the stage's ground, has a finite position and posture. Then a
// car drives through every placed object, and the breaks fly and are drawn
// until they are over.
// The target works in a folder of its own, so name the corpus by its whole
// path: scripts/with-display build/fuzz/fuzz/fuzz_fragile_init
// $PWD/fuzz/fragile/init_corpus (its seeds are the demo scripts).
#include <cmath>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "carcore/grdcoll.h"
#include "datawriter/fragile_data.h"
#include "datawriter/std_shader.h"
#include "kelmor/car/draw_object_cache.h"
#include "kelmor/fragile/fragile_break_object.h"
#include "kelmor/fragile/fragile_conf.h"
#include "kelmor/fragile/fragile_manager.h"
#include "kelmor/fragile/fragile_object.h"
#include "kelmor/race/game_io.h"
#include "kernel/draw_object.h"
#include "kernel/graphics.h"

namespace {

const char* const NUT = "data-kelmor/fragile/nut/";
const char* const SHARED[] = {"fragile_data_func.nut", "stage_layout_func.nut", nullptr,
                              "getFragileSetting.nut", "fragile_system_conf.nut", "fragile_conf_def.nut",
                              "car_fragile_list.nut"};
const int PART_NUM = 8;

// Files opened while the manager sets up; the link wraps open and fopen.
bool l_watching = false;
std::string l_outside;

// Relative to the tree (the working folder), without "..", under a data folder.
bool inTree(const char* hpath)
{
    if (hpath == nullptr) return false;
    while (std::strncmp(hpath, "./", 2) == 0) hpath += 2;
    return nsFragile::isDataPath(hpath);
}

void watch(const char* hpath)
{
    if (l_watching && !inTree(hpath) && l_outside.empty()) l_outside = hpath != nullptr ? hpath : "(null)";
}

void check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "fragile init fuzz: %s\n", what);
        std::abort();
    }
}

std::string readAll(const std::string& hpath)
{
    std::string s;
    if (std::FILE* f = std::fopen(hpath.c_str(), "rb")) {
        char b[4096];
        size_t n;
        while ((n = std::fread(b, 1, sizeof b, f)) > 0) s.append(b, n);
        std::fclose(f);
    }
    return s;
}

void writeAll(const std::string& hpath, const char* data, size_t size)
{
    if (std::FILE* f = std::fopen(hpath.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
}

// The demo tree in a folder of its own, the graphics frame for the models, the
// game state and a draw-object cache that outlives each run.
bool prepare()
{
    std::string dir = "/tmp/kelmor-fuzz-fragile-init-" + std::to_string(getpid());
    mkdir(dir.c_str(), 0700);
    std::string error;
    if (chdir(dir.c_str()) != 0 || !demodata::writeFragileData(".", &error) ||
        !demodata::writeStandardShader(".", &error) || !clGraphics::create(clGraphicParam(64, 64, 60, true))) {
        std::fprintf(stderr, "fragile init fuzz: no demo tree: %s\n", error.c_str());
        return false;
    }
    clGameIo::create();
    clDrawObjectCache::create(2048);
    return true;
}

// The stage's kind files, in the manager's table order.
std::vector<std::string> kindFiles(nsKelmorGameDef::emStageId hstage)
{
    const char* const* grd = nullptr;
    const char* const* fly = nullptr;
    nsFragile::getStageFragileFiles(hstage, &grd, &fly);
    std::vector<std::string> out;
    for (const char* const* t : {nsFragile::l_st00_grd_fragile_file, nsFragile::l_st00_fly_fragile_file, grd, fly}) {
        for (int i = 0; t != nullptr && t[i] != nullptr; ++i) out.push_back(t[i]);
    }
    return out;
}

bool finite(const NNS_VECTOR& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

void checkPlaced(const clFragileManager& m)
{
    int icons = 0;
    for (const clFragileObject* o : m.m_FragileContainer) {
        check(finite(o->getTrans()), "a placed object's position is not finite");
        for (float c : o->getPosture().M) check(std::isfinite(c), "a placed object's posture is not finite");
        icons += o->getIconFlag() ? 1 : 0;
        check(m.m_FragileDataContainer.count(o->getFragileName()) == 1, "an object of a kind not loaded");
    }
    check(m.getFragileTotalNum() == m.m_FragileContainer.size(), "the total differs from the objects placed");
    check(m.getIconPositionList()->_nMax >= icons, "more markers than the list holds");
    // Every model the manager asked for lies in the tree.
    for (const clDrawObjectCache::clCacheData* d : clDrawObjectCache::getInstance().getList()) {
        if (d->m_used) check(inTree(d->m_name.c_str()), "a model from outside the tree");
    }
}

// A car moving 30 along X through each standing object, the player's or
// another's and in either view as the seed byte says; then the breaks fly,
// drawn, until every one is over.
void hitAndBreak(clFragileManager& hm, uint8_t hseed)
{
    const std::vector<clFragileObject*> standing(hm.m_FragileContainer.begin(), hm.m_FragileContainer.end());
    const int camera = hseed & 1;
    hm.update(camera);
    for (size_t i = 0; i < standing.size(); ++i) {
        const NNS_VECTOR t = standing[i]->getTrans();
        const bool player = ((hseed >> 1) + i) % 3 != 0;
        hm.hitCheck(clVector3(t.x + 15.0f, t.y + 5.0f, t.z), clVector3(t.x - 15.0f, t.y + 5.0f, t.z),
                    clVector3(1.0f, 0.0f, 0.0f), player ? nsKelmorGameDef::PLAYER_ID_1 : nsKelmorGameDef::PLAYER_ID_2,
                    player);
        check(hm.m_FragileBreakContainer.size() <= size_t(clFragileManager::BREAK_LIST_MAX),
              "more breaks in flight than the cap");
    }
    for (int f = 0; f <= clFragileBreakObject::LIVE_FRAME_MAX + 1; ++f) {
        hm.update(camera);
        hm.draw();
    }
    check(hm.m_FragileBreakContainer.empty(), "a break outlived its frames");
}

// Entries for files that could not be read would fill the cache run by run.
void dropUnloaded()
{
    for (clDrawObjectCache::clCacheData* d : clDrawObjectCache::getInstance().getList()) {
        if (d->m_used && (d->m_obj == nullptr || !d->m_obj->isLoad())) d->release();
    }
}

}  // namespace

extern "C" {
int __real_open(const char* path, int flags, ...);
FILE* __real_fopen(const char* path, const char* mode);

int __wrap_open(const char* path, int flags, ...)
{
    va_list a;
    va_start(a, flags);
    const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) != 0 ? mode_t(va_arg(a, int)) : 0;
    va_end(a);
    watch(path);
    return __real_open(path, flags, mode);
}
FILE* __wrap_fopen(const char* path, const char* mode)
{
    watch(path);
    return __real_fopen(path, mode);
}

int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = prepare();
    if (!ready || size < 2) return 0;
    const auto stage = nsKelmorGameDef::emStageId(data[0] & 3);
    const std::vector<std::string> kinds = kindFiles(stage);
    if (kinds.empty()) return 0;
    std::string paths[PART_NUM];
    paths[0] = kinds[data[1] % kinds.size()];
    for (int i = 1; i < PART_NUM; ++i) {
        paths[i] = SHARED[i - 1] != nullptr
                       ? std::string(NUT) + SHARED[i - 1]
                       : std::string(NUT) + "stage/st0" + std::to_string(int(stage) + 1) + "_0_0.nut";
    }
    // The parts, and the demo scripts they stand in for.
    std::string saved[PART_NUM];
    const char* p = reinterpret_cast<const char*>(data) + 2;
    const char* end = reinterpret_cast<const char*>(data) + size;
    int parts = 0;
    while (parts < PART_NUM && p <= end) {
        const char* cut = static_cast<const char*>(std::memchr(p, 0, size_t(end - p)));
        if (cut == nullptr) cut = end;
        saved[parts] = readAll(paths[parts]);
        writeAll(paths[parts], p, size_t(cut - p));
        ++parts;
        p = cut + 1;
    }

    clGameIo::getInstance().setStageId(stage);
    clGroundColl::setGround(clGameIo::getStageParam(stage)->m_grd_header, nullptr);
    std::srand(data[0]);
    l_watching = true;
    clFragileManager::create(nsKelmorGameDef::GAME_MODE_SINGLE, stage, nsKelmorGameDef::PLAYER_ID_1, false);
    l_watching = false;
    check(l_outside.empty(), ("opened outside the tree: " + l_outside).c_str());
    clFragileManager& m = clFragileManager::getInstance();
    checkPlaced(m);
    // The first frame lists the markers within their room.
    m.update(0);
    check(m.getIconPositionList()->_nNum <= m.getIconPositionList()->_nMax, "markers beyond the list");
    hitAndBreak(m, data[1]);
    clFragileManager::destroy();
    dropUnloaded();

    for (int i = 0; i < parts; ++i) writeAll(paths[i], saved[i].data(), saved[i].size());
    return 0;
}
}
