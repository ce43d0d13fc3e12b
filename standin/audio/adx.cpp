// The stream half of our audio kit: ADX files decoded by FFmpeg from a file
// or from memory, resampled to the kit's rate and mixed on the front pair.
#include "standin/audio/adx.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "standin/audio/adx_decoder.h"
#include "standin/audio/audio_kit.h"
#include "standin/audio/kit_internal.h"
#include "base/regular_file.h"

// One stream handle. It holds a decoder, the list of names it plays in turn, and a buffer of
// stereo frames that the mixer reads at a fractional position.
struct AdxtTag {
    int id = 0;
    clAdxDecoder dec;
    // With seamless play off, only list[0] is played.
    std::vector<std::string> list;  // seamless list
    // Index into list of the entry being decoded.
    size_t entry = 0;
    // Set by each start, so that the next ADXT_EntryFname begins a fresh list instead of appending
    // to the old one.
    bool list_started = false;
    bool loop = false;
    bool seamless = false;
    bool playing = false;
    bool paused = false;
    float gain = 1.0f;
    // The registered block this stream reads from. ADXF_ReleaseMemFile uses it to find and halt
    // the streams that still read a released block.
    const void* mem = nullptr;  // memory file being played, if any
    // Interleaved left/right pairs. Frame k is at src[2k] and src[2k+1].
    std::vector<float> src;     // decoded frames, two channels
    // Position in frames within src, counted at the stream's own rate. Its fraction weights the
    // interpolation between two neighbouring frames.
    double pos = 0.0;
};

// A whole-file reader. The file size is taken when the file is opened, and stat records the
// outcome of the last read.
struct AdxfTag {
    FILE* file = nullptr;
    long long size = 0;
    int stat = ADXF_STAT_STOP;
};

namespace {

// A memory stream is held whole; the kit counts it in 2048-byte sectors as an int.
constexpr long long kMaxMemoryFileBytes = 1LL << 30;

// A registered memory block. The token and the size together form its "MFS:" name.
struct MemFile {
    uint32_t token;
    const uint8_t* data;
    int size;
};

// State shared by all handles. users counts framework setups, so output is opened only on the
// first setup and closed only on the last shutdown.
struct Framework {
    int users = 0;
    std::set<AdxtTag*> handles;
    // Keyed by the caller's buffer address, so registering the same buffer again replaces its
    // entry.
    std::map<const void*, MemFile> mem;
    // Tokens start at 1 and are never reused, so an old name cannot match a newer block.
    uint32_t next_token = 1;
    // Numbers handles for the trace lines. It restarts at 1 when the first user sets up the
    // framework.
    int handles_made = 0;
};

Framework l_fw;

// Opens a file name or a memory file's name for one handle.
bool openSource(AdxtTag* t, const std::string& name)
{
    std::string error;
    t->mem = nullptr;
    // "MFS:7.4096" is parsed as token 7 and size 4096. The stream opens only if a registered block
    // matches both numbers.
    if (name.compare(0, 4, "MFS:") == 0) {
        unsigned token = 0, size = 0;
        char tail = 0;
        // The trailing %c makes any characters after the size count as a third field, so the name
        // is rejected.
        if (std::sscanf(name.c_str() + 4, "%u.%u%c", &token, &size, &tail) == 2) {
            for (const auto& m : l_fw.mem) {
                if (m.second.token == token && static_cast<unsigned>(m.second.size) == size) {
                    if (t->dec.openMemory(m.second.data, static_cast<size_t>(size), &error)) {
                        t->mem = m.first;
                        return true;
                    }
                    aukit::report("%s: %s", name.c_str(), error.c_str());
                    return false;
                }
            }
        }
        aukit::report("%s: no such memory file", name.c_str());
        return false;
    }
    if (!t->dec.openFile(name.c_str(), &error)) {
        aukit::report("stream %s", error.c_str());
        return false;
    }
    return true;
}

// Stops a handle but keeps its list, loop and seamless settings, so a later start can reuse them.
void halt(AdxtTag* t)
{
    t->dec.close();
    t->playing = false;
    t->paused = false;
    t->mem = nullptr;
    t->src.clear();
    t->pos = 0.0;
}

// Always begins at entry 0. An empty list leaves the handle stopped, so it reports completed.
void start(AdxtTag* t)
{
    halt(t);
    t->entry = 0;
    t->list_started = true;
    if (t->list.empty()) {
        return;
    }
    t->playing = openSource(t, t->list[0]);
}

// Decodes more frames into src; at the end of an entry the next one follows
// (or the first again on a seamless loop). False at the real end.
bool refill(AdxtTag* t)
{
    // Holds 1024 frames of up to two channels, which matches the decoder's channel limit.
    float block[2 * 1024];
    // Each failed pass moves to the next entry. The pass limit bounds how many entries that decode
    // nothing are skipped in one call.
    for (int tries = 0; tries < 4; ++tries) {
        if (!t->dec.atEnd()) {
            const int got = t->dec.read(block, 1024);
            if (got > 0) {
                for (int i = 0; i < got; ++i) {
                    // Left comes from the first channel and right from the last, so a mono stream
                    // is copied to both sides.
                    const float l = block[i * t->dec.channels()];
                    const float r = block[i * t->dec.channels() + t->dec.channels() - 1];
                    t->src.push_back(l);
                    t->src.push_back(r);
                }
                return true;
            }
        }
        // Without seamless play, the end of the first entry is the end of the sound.
        if (!t->seamless) {
            return false;
        }
        size_t next = t->entry + 1;
        if (next >= t->list.size()) {
            // Past the last entry, playback wraps to entry 0 only when seamless looping is on.
            if (!t->loop) {
                return false;
            }
            next = 0;
        }
        t->entry = next;
        if (!openSource(t, t->list[next])) {
            return false;
        }
    }
    return false;
}

}  // namespace

// These calls are accepted and do nothing; the framework and output are handled by
// ADXM_SetupFramework and ADXM_ShutdownFramework.
void ADXM_SetCbErr(AdxErrCbFunc, void*) {}
void ADXLINUX_SetupFileSystem(void*) {}
void ADXLINUX_SetupSound(void*) {}
void ADXLINUX_ShutdownSound() {}
void ADXLINUX_ShutdownFileSystem() {}
void ADXT_Init() {}
void ADXT_Finish() {}

// Output opens only on the first setup. Always returns 1.
int ADXM_SetupFramework(int, void*)
{
    aukit::KitLock lock;
    if (l_fw.users++ == 0) {
        l_fw.handles_made = 0;
        aukit::outputOpen();
    }
    return 1;
}

void ADXM_ShutdownFramework()
{
    aukit::KitLock lock;
    // The users > 0 test keeps an extra shutdown from driving the count below zero.
    if (l_fw.users > 0 && --l_fw.users == 0) {
        aukit::outputClose();
    }
}

void ADXM_ExecMain()
{
    aukit::KitLock lock;
    // With the sound-effect kit up, its step drives the output.
    if (l_fw.users > 0 && !aukit::voicesLive()) {
        aukit::outputStep();
    }
}

ADXT ADXT_Create(int maxnch, void* work, int worksize)
{
    aukit::KitLock lock;
    // Only the size of the work area is checked. Handles are allocated on the heap and the work
    // area is not used.
    if (work == nullptr || worksize < ADXT_WORK_SIZE || maxnch < 1 || maxnch > 2) {
        return nullptr;
    }
    AdxtTag* t = new AdxtTag();
    t->id = ++l_fw.handles_made;
    l_fw.handles.insert(t);
    return t;
}

void ADXT_Destroy(ADXT adxt)
{
    aukit::KitLock lock;
    if (adxt != nullptr) {
        l_fw.handles.erase(adxt);
        delete adxt;
    }
}

void ADXT_StartFname(ADXT adxt, const char* fname)
{
    aukit::KitLock lock;
    aukit::trace("ADXT_StartFname(adxt%d, %s)", adxt ? adxt->id : 0, fname ? fname : "null");
    if (adxt == nullptr) {
        return;
    }
    // A null name is stored as an empty string, so openSource gets a name that matches no memory
    // file.
    adxt->list.assign(1, fname != nullptr ? fname : "");
    adxt->seamless = false;
    start(adxt);
}

void ADXT_EntryFname(ADXT adxt, const char* fname)
{
    aukit::KitLock lock;
    aukit::trace("ADXT_EntryFname(adxt%d, %s)", adxt ? adxt->id : 0, fname ? fname : "null");
    if (adxt == nullptr || fname == nullptr) {
        return;
    }
    // The first entry after a start begins a new list.
    if (adxt->list_started) {
        adxt->list.clear();
        adxt->list_started = false;
    }
    adxt->list.push_back(fname);
}

void ADXT_StartSeamless(ADXT adxt)
{
    aukit::KitLock lock;
    aukit::trace("ADXT_StartSeamless(adxt%d)", adxt ? adxt->id : 0);
    if (adxt != nullptr) {
        adxt->seamless = true;
        start(adxt);
    }
}

void ADXT_SetSeamlessLp(ADXT adxt, int flag)
{
    aukit::KitLock lock;
    aukit::trace("ADXT_SetSeamlessLp(adxt%d, %d)", adxt ? adxt->id : 0, flag);
    if (adxt != nullptr) {
        adxt->loop = flag != 0;
    }
}

void ADXT_SetOutVol(ADXT adxt, int level)
{
    aukit::KitLock lock;
    aukit::trace("ADXT_SetOutVol(adxt%d, %d)", adxt ? adxt->id : 0, level);
    if (adxt != nullptr) {
        // For example, level -100 gives e^-1, about 0.37. Positive levels are clamped to 0, which
        // gives 1.0. Level -960 or lower gives 0.
        adxt->gain = level <= ADXT_OUTVOL_SILENT ? 0.0f : std::exp(std::min(level, 0) / 100.0f);
    }
}

void ADXT_Stop(ADXT adxt)
{
    aukit::KitLock lock;
    aukit::trace("ADXT_Stop(adxt%d)", adxt ? adxt->id : 0);
    if (adxt != nullptr) {
        halt(adxt);
        // Clearing seamless means a later ADXT_StartFname plays only its single name.
        adxt->seamless = false;
    }
}

void ADXT_Pause(ADXT adxt, int paused)
{
    aukit::KitLock lock;
    aukit::trace("ADXT_Pause(adxt%d, %d)", adxt ? adxt->id : 0, paused);
    // A pause on a handle that is not playing is ignored, so a pause never outlives a stop.
    if (adxt != nullptr && adxt->playing) {
        adxt->paused = paused != 0;
    }
}

int ADXT_GetStatPause(ADXT adxt)
{
    aukit::KitLock lock;
    return adxt != nullptr && adxt->paused ? 1 : 0;
}

int ADXT_IsCompleted(ADXT adxt)
{
    aukit::KitLock lock;
    // A null handle counts as completed, and so does any handle not playing, including one whose
    // source failed to open.
    return adxt == nullptr || !adxt->playing ? 1 : 0;
}

ADXF ADXF_Open(const char* fname, void*)
{
    aukit::KitLock lock;
    if (fname == nullptr) {
        return nullptr;
    }
    long long size = 0;
    std::string error;
    // Opening fails when the file is larger than kMaxMemoryFileBytes, which keeps the sector count
    // below within an int.
    FILE* f = openRegularStream(fname, kMaxMemoryFileBytes, &size, &error);
    if (f == nullptr) {
        aukit::report("%s", error.c_str());
        return nullptr;
    }
    AdxfTag* a = new AdxfTag();
    a->file = f;
    a->size = size;
    return a;
}

int ADXF_GetFsizeSct(ADXF adxf)
{
    aukit::KitLock lock;
    // The size is rounded up to whole sectors. For example, 5000 bytes gives (5000 + 2047) / 2048
    // = 3 sectors.
    return adxf == nullptr ? 0 : static_cast<int>((adxf->size + ADXF_SECTOR_SIZE - 1) / ADXF_SECTOR_SIZE);
}

void ADXF_ReadNw(ADXF adxf, int nsct, void* buf)
{
    aukit::KitLock lock;
    if (adxf == nullptr) {
        return;
    }
    if (buf == nullptr || nsct < 0) {
        adxf->stat = ADXF_STAT_ERROR;
        return;
    }
    // The request is capped at the file size, so asking for the rounded-up sector count reads only
    // the file's real bytes. The read is synchronous, so the status is final when the call
    // returns.
    const size_t want = std::min<size_t>(size_t(nsct) * ADXF_SECTOR_SIZE, static_cast<size_t>(adxf->size));
    const size_t got = std::fread(buf, 1, want, adxf->file);
    adxf->stat = got == want ? ADXF_STAT_READEND : ADXF_STAT_ERROR;
}

int ADXF_GetStat(ADXF adxf)
{
    aukit::KitLock lock;
    return adxf == nullptr ? ADXF_STAT_ERROR : adxf->stat;
}

void ADXF_Close(ADXF adxf)
{
    aukit::KitLock lock;
    if (adxf != nullptr) {
        std::fclose(adxf->file);
        delete adxf;
    }
}

bool ADXF_EntryMemFile(const void* buf, int size, char* name, int name_size)
{
    aukit::KitLock lock;
    if (buf == nullptr || size <= 0 || name == nullptr) {
        return false;
    }
    // Registering a buffer again first halts any stream playing its old entry.
    ADXF_ReleaseMemFile(buf);
    const MemFile m{l_fw.next_token++, static_cast<const uint8_t*>(buf), size};
    // The name is written into the caller's buffer, for example "MFS:3.65536". If the buffer is
    // too small, the block is not registered.
    const int n = std::snprintf(name, static_cast<size_t>(name_size), "MFS:%" PRIu32 ".%d", m.token, size);
    if (n < 0 || n >= name_size) {
        return false;
    }
    l_fw.mem[buf] = m;
    return true;
}

void ADXF_ReleaseMemFile(const void* buf)
{
    aukit::KitLock lock;
    // A buffer that was never registered is ignored, so releasing twice is harmless.
    if (l_fw.mem.erase(buf) == 0) {
        return;
    }
    for (AdxtTag* t : l_fw.handles) {
        if (t->mem == buf) {
            halt(t);
        }
    }
}

// Adds each playing, unpaused stream into dry, which holds four floats per output frame. Streams
// go into the first two. Each stream is resampled by linear interpolation and its gain is applied.
void aukit::mixStreams(float* dry, int n)
{
    for (AdxtTag* t : l_fw.handles) {
        if (!t->playing || t->paused) {
            continue;
        }
        // The frames advanced per output frame. A stream at half the kit's rate steps 0.5.
        const double step = double(t->dec.rate()) / AUKIT_RATE;
        const float g = t->gain;
        for (int j = 0; j < n; ++j) {
            size_t i0 = static_cast<size_t>(t->pos);
            // Interpolation needs frames i0 and i0+1, that is (i0 + 2) * 2 floats. Refilling stops
            // early if the source is used up.
            while ((i0 + 2) * 2 > t->src.size()) {
                if (!refill(t)) {
                    break;
                }
            }
            const size_t frames = t->src.size() / 2;
            // No frame is left at i0, so the stream has ended: it stops and the rest of this
            // call's output stays silent for it.
            if (i0 >= frames) {
                halt(t);  // the end of the last entry
                aukit::trace("ADXT_STAT_PLAYEND(adxt%d)", t->id);
                break;
            }
            // At the last decoded frame, both neighbours are that frame.
            const size_t i1 = std::min(i0 + 1, frames - 1);
            // For example, at pos 3.25 the sample is 0.75 of frame 3 plus 0.25 of frame 4.
            const float frac = static_cast<float>(t->pos - double(i0));
            for (int c = 0; c < 2; ++c) {
                const float a = t->src[i0 * 2 + c];
                const float b = t->src[i1 * 2 + c];
                dry[j * 4 + c] += g * (a + frac * (b - a));
            }
            t->pos += step;
        }
        // Drop what has been played, keeping the frame the next one leans on.
        const size_t used = static_cast<size_t>(t->pos);
        if (t->playing && used > 0) {
            const size_t drop = std::min(used, t->src.size() / 2);
            // The whole frames already passed are erased and pos is shifted back by the same
            // amount, so only the fraction carries over. Frame i0 stays for the next call.
            t->src.erase(t->src.begin(), t->src.begin() + static_cast<long>(drop * 2));
            t->pos -= double(drop);
        }
    }
}
