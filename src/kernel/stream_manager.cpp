/*
 * Plays long sounds through the ADX streaming kit from a fixed pool of stream objects. The
 * constructor starts the kit, and createStreamObj fills the pool; each object owns its own ADXT
 * handle and work area. load binds a free object to the lowest unused id and either just records
 * the file name, or reads the whole file into a buffer registered with the kit as a memory file.
 * Later calls find the object by id through find_ and drive its handle, combining the object's
 * volume with the master volume through levelOf. release and destroy return an object to the pool
 * but keep its handle for reuse.
 */
#include "kernel/stream_manager.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// A read answers at once; the bound only keeps a broken read from hanging us.
const int kReadPolls = 1000;

// Installed as the kit's error callback; it ignores every report.
void adx_err_callback(void*, char*) {}

// Output level of a linear volume: ln(v) x 100 cut toward zero.
int levelOf(float v)
{
    // Zero, negatives and NaN give silence; volumes above 1 are capped at level 0.
    if (!(v > 0.0f)) {
        return ADXT_OUTVOL_SILENT;
    }
    if (v > 1.0f) {
        return 0;
    }
    // 0.5 gives ln 0.5 × 100 = -69.3, cut to -69; 0.1 gives -230.
    return static_cast<int>(std::log(v) * 100.0f);
}

int levelOf(double v)
{
    if (!(v > 0.0)) {
        return ADXT_OUTVOL_SILENT;
    }
    if (v > 1.0) {
        return 0;
    }
    // The log is taken in float, so a double lands on the same level as the float overload for the
    // same value.
    return static_cast<int>(static_cast<float>(std::log(static_cast<float>(v))) * 100.0f);
}

bool nameFits(const char* name)
{
    // A name of FNAME_SIZE characters or more is refused, which keeps room for the terminator in
    // fname.
    if (std::strlen(name) >= clStreamManager::FNAME_SIZE) {
        std::fprintf(stderr, "stream: file name longer than %d characters refused\n", clStreamManager::FNAME_SIZE - 1);
        return false;
    }
    return true;
}

}  // namespace

clStreamManager::clStreamObj::clStreamObj()
    : srm_id(-1), loopflg(0), volume(0.0f), ply_type(-1), fname(), adxt(nullptr), wk(nullptr), adx_buff(nullptr)
{
    // Zeroed work area handed to the handle; the object owns it and frees it in the destructor.
    wk = new unsigned char[ADXT_WORK_SIZE]();
    adxt = ADXT_Create(2, wk, ADXT_WORK_SIZE);
    // If the handle cannot be made, the object stays in the pool without one. play then reports
    // success without sound, and other calls skip it.
    if (adxt == nullptr) {
        delete[] wk;
        wk = nullptr;
    }
}

clStreamManager::clStreamObj::~clStreamObj()
{
    // The handle is stopped and destroyed before the memory file is unregistered and its buffer
    // freed.
    if (adxt != nullptr) {
        ADXT_Stop(adxt);
        ADXT_Destroy(adxt);
    }
    if (adx_buff != nullptr) {
        ADXF_ReleaseMemFile(adx_buff);
    }
    delete[] adx_buff;
    delete[] wk;
}

void clStreamManager::clStreamObj::release()
{
    // Keeps the handle and work area for reuse, and leaves fname as it was.
    if (adxt != nullptr) {
        ADXT_Stop(adxt);
    }
    if (adx_buff != nullptr) {
        ADXF_ReleaseMemFile(adx_buff);
        delete[] adx_buff;
        adx_buff = nullptr;
    }
    // srm_id -1 is what marks the object as free for load.
    srm_id = -1;
    loopflg = 0;
    volume = 0.0f;
    ply_type = -1;
}

clStreamManager::clStreamManager() : b_init(true), m_MasterVolume(1.0f)
{
    // Reserves the pool's maximum, which createStreamObj never exceeds, so the vector never
    // reallocates.
    plylist.reserve(STREAM_OBJ_MAX);
    ADXM_SetCbErr(adx_err_callback, nullptr);
    ADXLINUX_SetupFileSystem(nullptr);
    ADXLINUX_SetupSound(nullptr);
    // A failed framework setup only clears b_init; setup continues.
    if (ADXM_SetupFramework(0, nullptr) == 0) {
        b_init = false;
    }
    ADXT_Init();
    m_MasterVolume = 1.0f;
}

clStreamManager::~clStreamManager()
{
    // Objects are destroyed first, so every handle is gone before ADXT_Finish and the shutdowns.
    plylist.clear();
    ADXT_Finish();
    ADXM_ShutdownFramework();
    ADXLINUX_ShutdownSound();
    ADXLINUX_ShutdownFileSystem();
}

void clStreamManager::deleteObjects_()
{
    int bound = 0;
    // Counts objects still bound to an id, only to warn; they are destroyed regardless.
    for (const auto& o : plylist) {
        bound += o->srm_id >= 0 ? 1 : 0;
    }
    if (bound > 0) {
        std::fprintf(stderr, "stream: stream objects deleted with %d streams still bound\n", bound);
    }
    plylist.clear();
}

bool clStreamManager::createStreamObj(int obj_num)
{
    deleteObjects_();
    // Clamped to 0..STREAM_OBJ_MAX: 20 gives 16, and -3 gives an empty pool. Any earlier pool is
    // destroyed first.
    const int n = obj_num < 0 ? 0 : (obj_num > STREAM_OBJ_MAX ? STREAM_OBJ_MAX : obj_num);
    for (int i = 0; i < n; ++i) {
        plylist.emplace_back(new clStreamObj());
    }
    return true;
}

bool clStreamManager::destroyStreamObj()
{
    deleteObjects_();
    return true;
}

clStreamManager::clStreamObj* clStreamManager::find_(int srm_id) const
{
    if (srm_id < 0) {
        return nullptr;
    }
    for (const auto& o : plylist) {
        if (o->srm_id == srm_id) {
            return o.get();
        }
    }
    return nullptr;
}

int clStreamManager::load(const char* srm_name, bool b_memload)
{
    if (plylist.empty()) {
        return -1;
    }
    if (srm_name != nullptr && !nameFits(srm_name)) {
        return -1;
    }
    int id = -1;
    // Picks the lowest id in 0..pool size-1 not yet bound. With 3 objects and ids 0 and 2 bound,
    // the id is 1.
    for (int i = 0; i < static_cast<int>(plylist.size()) && id < 0; ++i) {
        if (find_(i) == nullptr) {
            id = i;
        }
    }
    if (id < 0) {
        return -1;
    }
    clStreamObj* o = nullptr;
    // The object is the first free one in the pool, whichever id was chosen.
    for (const auto& c : plylist) {
        if (c->srm_id == -1) {
            o = c.get();
            break;
        }
    }
    if (o == nullptr) {
        return -1;
    }
    o->srm_id = id;
    o->loopflg = 0;
    o->volume = 1.0f;
    // ply_type 0 marks a memory copy, 1 a file stream.
    o->ply_type = b_memload ? 0 : 1;
    if (srm_name != nullptr) {
        std::snprintf(o->fname, sizeof o->fname, "%s", srm_name);
    }
    // A file stream needs only its name; nothing is opened until play.
    if (!b_memload) {
        return id;
    }
    ADXF file = ADXF_Open(o->fname, nullptr);
    if (file == nullptr) {
        o->release();
        return -1;
    }
    // Size in whole sectors. An empty file gives 0 and fails below with no buffer.
    const size_t size = static_cast<size_t>(ADXF_GetFsizeSct(file)) * ADXF_SECTOR_SIZE;
    unsigned char* buff = size > 0 ? new (std::nothrow) unsigned char[size]() : nullptr;
    if (buff == nullptr) {
        ADXF_Close(file);
        o->release();
        return -1;
    }
    o->adx_buff = buff;
    ADXF_ReadNw(file, static_cast<int>(size / ADXF_SECTOR_SIZE), buff);
    int stat = ADXF_GetStat(file);
    // Drives the kit's main loop until the read ends or fails, at most kReadPolls times.
    for (int i = 0; i < kReadPolls && stat != ADXF_STAT_READEND && stat != ADXF_STAT_ERROR; ++i) {
        ADXM_ExecMain();
        stat = ADXF_GetStat(file);
    }
    // On a failed read or registration below, release frees buff through adx_buff and -1 is
    // returned.
    ADXF_Close(file);
    // A memory copy is played under a name the kit gives it, never its address.
    if (stat != ADXF_STAT_READEND || !ADXF_EntryMemFile(buff, static_cast<int>(size), o->fname, sizeof o->fname)) {
        std::fprintf(stderr, "stream: %s: cannot read into memory\n", srm_name != nullptr ? srm_name : "");
        o->release();
        return -1;
    }
    return id;
}

bool clStreamManager::changeStreamFile(int srm_id, const char* srm_name)
{
    clStreamObj* o = find_(srm_id);
    // Memory copies cannot switch files. The new name takes effect at the next play.
    if (o == nullptr || o->ply_type == 0 || srm_name == nullptr || !nameFits(srm_name)) {
        return false;
    }
    if (o->adxt != nullptr) {
        ADXT_Stop(o->adxt);
    }
    std::snprintf(o->fname, sizeof o->fname, "%s", srm_name);
    return true;
}

bool clStreamManager::play(int srm_id)
{
    clStreamObj* o = find_(srm_id);
    if (o == nullptr) {
        return false;
    }
    if (o->adxt == nullptr) {
        // An object without a handle reports success without playing.
        return true;
    }
    // A looping stream is entered and started seamless so it repeats; otherwise it plays once.
    if (o->loopflg == 1) {
        ADXT_EntryFname(o->adxt, o->fname);
        ADXT_StartSeamless(o->adxt);
    } else {
        ADXT_StartFname(o->adxt, o->fname);
    }
    // The level is set after the start from object volume times master; 0.5 × 1 gives -69.
    ADXT_SetOutVol(o->adxt, levelOf(o->volume * m_MasterVolume));
    return true;
}

bool clStreamManager::isPlay(int srm_id) const
{
    clStreamObj* o = find_(srm_id);
    // Playing means a handle exists and has not completed; unknown ids read as not playing.
    return o != nullptr && o->adxt != nullptr && ADXT_IsCompleted(o->adxt) == 0;
}

void clStreamManager::stop(int srm_id)
{
    clStreamObj* o = find_(srm_id);
    if (o != nullptr && o->adxt != nullptr) {
        ADXT_Stop(o->adxt);
    }
}

void clStreamManager::pause(int srm_id)
{
    clStreamObj* o = find_(srm_id);
    if (o != nullptr && o->adxt != nullptr) {
        // Toggles: a paused stream resumes, and a running one pauses.
        ADXT_Pause(o->adxt, 1 - ADXT_GetStatPause(o->adxt));
    }
}

void clStreamManager::setLoop(int srm_id)
{
    clStreamObj* o = find_(srm_id);
    if (o == nullptr) {
        return;
    }
    // Flips between 0 and 1 and applies to the handle at once; play reads it on the next start.
    o->loopflg = 1 - o->loopflg;
    if (o->adxt != nullptr) {
        ADXT_SetSeamlessLp(o->adxt, o->loopflg);
    }
}

void clStreamManager::setVolume(int srm_id, double vol)
{
    clStreamObj* o = find_(srm_id);
    if (o == nullptr) {
        return;
    }
    // Stored unclamped; levelOf caps the product at level 0 above 1 and silences it at 0 or below.
    o->volume = static_cast<float>(vol);
    if (o->adxt != nullptr) {
        ADXT_SetOutVol(o->adxt, levelOf(static_cast<double>(m_MasterVolume) * vol));
    }
}

void clStreamManager::setMasterVolume(float vol)
{
    // Clamped to 0..1 (1.5 gives 1), then reapplied to every object with a handle, bound or not.
    m_MasterVolume = vol < 0.0f ? 0.0f : (vol > 1.0f ? 1.0f : vol);
    for (const auto& o : plylist) {
        if (o->adxt != nullptr) {
            ADXT_SetOutVol(o->adxt, levelOf(o->volume * m_MasterVolume));
        }
    }
}

bool clStreamManager::destroy(int srm_id)
{
    clStreamObj* o = find_(srm_id);
    if (o == nullptr) {
        return false;
    }
    // The id becomes free for the next load; the object stays in the pool.
    o->release();
    return true;
}

void clStreamManager::all_destroy()
{
    for (const auto& o : plylist) {
        // Frees every object for reuse but keeps the pool, unlike destroyStreamObj.
        o->release();
    }
}
