// The sound-effect half of our audio kit: cue sheets, players and 48 voices,
// mixed in software so the 3-D law lands on the four speakers exactly.
#include "standin/audio/criau.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "standin/audio/audio_kit.h"
#include "standin/audio/cue_sheet.h"
#include "standin/audio/kit_internal.h"

// Only size is read here, as the cap on the total that criHeap_DebugGetTotalAllocSize reports.
struct CriHeapTag {
    void* mem;
    int size;
};

// index maps a cue number to its position in cues, and bytes sums the decoded waves for the heap
// report. Voices point straight into cues, so a sheet must outlive every voice that uses it.
struct CriAuCueSheetTag {
    int status = CRIAUCUESHEET_STATUS_STOP;
    std::vector<cuesheet::Cue> cues;
    std::map<int, size_t> index;
    float volume = 1.0f;
    size_t bytes = 0;
};

// voice is an index into l_kit.voices, or -1 with none. fx_slot is a zero-based effect slot, or -1
// for no wet send. three_d picks the dry levels over the volume and pan path.
struct CriAuPlyTag {
    int id = 0;
    int status = CRIAUPLY_STATUS_STOP;
    int voice = -1;
    float volume = 1.0f;
    int pitch = 0;
    int control = 0;
    float wet = 0.0f;
    int fx_slot = -1;
    bool three_d = false;
    float dry[4] = {};
    float pan_degrees = 0.0f;
    bool paused = false;
};

namespace {

// pos is a fractional sample position in the cue's wave. started orders voices for stealing. gain
// and wet hold the levels reached at the end of the last block, which the next block ramps from.
// fresh makes the first block start at its target levels instead of ramping up from zero.
struct Voice {
    CriAuPlyTag* ply = nullptr;
    CriAuCueSheetTag* sheet = nullptr;
    const cuesheet::Cue* cue = nullptr;
    double pos = 0.0;
    uint64_t started = 0;
    bool fresh = true;
    float gain[4] = {};
    float wet = 0.0f;
};

// set_up is set by criAu_SetupInitializeParameter_TALLOWMIR and live by criAu_Initialize; both are
// cleared by criAu_Finalize. starts only grows, giving each voice start a unique order.
struct Kit {
    bool set_up = false;
    bool live = false;
    int voicenum = 48;
    std::vector<Voice> voices;
    std::set<CriAuPlyTag*> players;
    std::set<CriAuCueSheetTag*> sheets;
    float master = 1.0f;
    uint64_t starts = 0;
    int players_made = 0;
    CriAuErrCbFunc err = nullptr;
};

Kit l_kit;

enum { ERR_NO_CUE = 1, ERR_NO_SHEET = 2 };

// Codes go to the game's callback only if one was set; otherwise they are dropped.
void kitError(int code)
{
    if (l_kit.err != nullptr) {
        l_kit.err(code);
    }
}

// Resetting the voice to Voice() nulls cue, which marks it free, and sets fresh again for the next
// start.
void release(Voice& v, int status)
{
    if (v.ply != nullptr) {
        v.ply->voice = -1;
        v.ply->status = status;
    }
    v = Voice();
}

// Fills l with the four speaker levels in kit order (front left, front right, rear left, rear
// right).
void panLevels(float c, float s, float* l)
{
    criAu_Calculate3DPanpot(c, s, &l[0], &l[1], &l[2], &l[3]);
}

}  // namespace

void criHeap_Initialize() {}

// A null or empty region yields no heap, which also makes the set-up call fail.
CriHeap criHeap_Create(void* mem, int size)
{
    aukit::KitLock lock;
    if (mem == nullptr || size <= 0) {
        return nullptr;
    }
    return new CriHeapTag{mem, size};
}

void criHeap_Destroy(CriHeap heap)
{
    aukit::KitLock lock;
    delete heap;
}

// Decoded waveforms and voices stand for the heap's use, capped at its size.
int criHeap_DebugGetTotalAllocSize(CriHeap heap)
{
    aukit::KitLock lock;
    if (heap == nullptr) {
        return 0;
    }
    // Decoded waveforms and voices stand for what the cabinet kit takes from its heap.
    size_t bytes = l_kit.voices.size() * sizeof(Voice);
    for (CriAuCueSheetTag* s : l_kit.sheets) {
        bytes += s->bytes;
    }
    return static_cast<int>(std::min<size_t>(bytes, static_cast<size_t>(heap->size)));
}

// voicenum must lie in 1..256 and a heap must be given; the kit cannot go live without this call.
int criAu_SetupInitializeParameter_TALLOWMIR(const tdCriInitParamTMW* iprm)
{
    aukit::KitLock lock;
    if (iprm == nullptr || iprm->heap == nullptr || iprm->voicenum < 1 || iprm->voicenum > 256) {
        return -1;
    }
    l_kit.voicenum = iprm->voicenum;
    l_kit.set_up = true;
    return 0;
}

// Fails when not set up or already live. Player numbering restarts, so trace names begin again at
// ply1.
int criAu_Initialize()
{
    aukit::KitLock lock;
    if (!l_kit.set_up || l_kit.live) {
        return -1;
    }
    l_kit.voices.assign(static_cast<size_t>(l_kit.voicenum), Voice());
    l_kit.players_made = 0;
    l_kit.master = 1.0f;
    l_kit.live = true;
    aukit::outputOpen();
    return 0;
}

// set_up is cleared too, so the set-up call must be made again before the next criAu_Initialize.
// Every playing voice's player ends up STOP.
void criAu_Finalize()
{
    aukit::KitLock lock;
    if (!l_kit.live) {
        return;
    }
    for (Voice& v : l_kit.voices) {
        release(v, CRIAUPLY_STATUS_STOP);
    }
    l_kit.voices.clear();
    l_kit.live = false;
    l_kit.set_up = false;
    aukit::outputClose();
}

void criAu_SetMaxProcessingTime_TALLOWMIR(int) {}
void criAu_SetProcessTimeMode_TALLOWMIR(void*) {}

void criAu_SetupErrCallback(CriAuErrCbFunc func)
{
    aukit::KitLock lock;
    l_kit.err = func;
}

// One output step per call: in silent mode one block is mixed and dropped, and in loopback mode
// one block is queued. A real device is fed by its own thread instead.
void criAu_ExecuteMain()
{
    aukit::KitLock lock;
    if (l_kit.live) {
        aukit::outputStep();
    }
}

void criAu_SetMasterVolume(float volume)
{
    aukit::KitLock lock;
    aukit::trace("criAu_SetMasterVolume(%g)", volume);
    l_kit.master = aukit::finiteOr0(volume);
}

int criAu_GetNumPlayingVoice_TALLOWMIR()
{
    aukit::KitLock lock;
    int n = 0;
    for (const Voice& v : l_kit.voices) {
        n += v.cue != nullptr ? 1 : 0;
    }
    return n;
}

// Constant-power law: the front pair's squares sum to sin²q and the rear pair's to cos²q, so all
// four squares sum to 1. For example, straight ahead (c=0, s=1) gives p=45° and q=90°, so the
// levels are 0.707, 0.707, 0, 0. Hard right (c=1, s=0) gives 0, 0.707, 0, 0.707.
void criAu_Calculate3DPanpot(float c, float s, float* l0, float* l1, float* l2, float* l3)
{
    const float pi = 3.14159265358979f;
    const float x = std::max(-1.0f, std::min(1.0f, c));
    const float y = std::max(-1.0f, std::min(1.0f, s));
    const float p = (x + 1.0f) * 45.0f / 180.0f * pi;
    const float q = (y + 1.0f) * 45.0f / 180.0f * pi;
    *l0 = std::fabs(std::cos(p)) * std::fabs(std::sin(q));
    *l1 = std::fabs(std::sin(p)) * std::fabs(std::sin(q));
    *l2 = std::fabs(std::cos(p)) * std::fabs(std::cos(q));
    *l3 = std::fabs(std::sin(p)) * std::fabs(std::cos(q));
}

void criAu_SetEffect_TALLOWMIR(int slot, int type)
{
    aukit::KitLock lock;
    aukit::effectSet(slot, type);
}

void criAu_SetEffectParameter_TALLOWMIR(int slot, int property, const void* data, int size)
{
    aukit::KitLock lock;
    aukit::effectParameter(slot, property, data, size);
}

void criAu_SetEffectVolume_TALLOWMIR(int slot, int volume)
{
    aukit::KitLock lock;
    aukit::effectVolume(slot, volume);
}

CriAuCueSheet criAuCueSheet_Create(void*)
{
    aukit::KitLock lock;
    CriAuCueSheetTag* s = new CriAuCueSheetTag();
    l_kit.sheets.insert(s);
    return s;
}

// Parsing happens within this call, so the status is COMPLETE or ERROR on return. When two cues
// share a number, the index keeps the later one.
void criAuCueSheet_StartLoadMemory(CriAuCueSheet sheet, const void* buf, int size)
{
    aukit::KitLock lock;
    if (sheet == nullptr) {
        return;
    }
    std::string why;
    if (buf == nullptr || size <= 0 ||
        !cuesheet::parse(static_cast<const uint8_t*>(buf), static_cast<size_t>(size), &sheet->cues, &why)) {
        aukit::report("cue sheet refused: %s", why.empty() ? "empty" : why.c_str());
        sheet->cues.clear();
        sheet->status = CRIAUCUESHEET_STATUS_ERROR;
        return;
    }
    sheet->index.clear();
    sheet->bytes = 0;
    for (size_t i = 0; i < sheet->cues.size(); ++i) {
        sheet->index[sheet->cues[i].number] = i;
        sheet->bytes += sheet->cues[i].wave.size() * sizeof(float);
    }
    sheet->status = CRIAUCUESHEET_STATUS_COMPLETE;
}

int criAuCueSheet_GetStatusLoad(CriAuCueSheet sheet)
{
    aukit::KitLock lock;
    return sheet != nullptr ? sheet->status : CRIAUCUESHEET_STATUS_ERROR;
}

void criAuCueSheet_SetVolume(CriAuCueSheet sheet, float volume)
{
    aukit::KitLock lock;
    if (sheet != nullptr) {
        sheet->volume = aukit::finiteOr0(volume);
    }
}

// Voices using this sheet end with PLAYEND before it is freed, since they point into its cues.
void criAuCueSheet_Destroy(CriAuCueSheet sheet)
{
    aukit::KitLock lock;
    if (sheet == nullptr) {
        return;
    }
    for (Voice& v : l_kit.voices) {
        if (v.sheet == sheet) {
            release(v, CRIAUPLY_STATUS_PLAYEND);
        }
    }
    l_kit.sheets.erase(sheet);
    delete sheet;
}

// The id only names the player in trace lines.
CriAuPly criAuPly_Create(void*)
{
    aukit::KitLock lock;
    CriAuPlyTag* p = new CriAuPlyTag();
    p->id = ++l_kit.players_made;
    l_kit.players.insert(p);
    return p;
}

// Its voice is freed first, so no voice is left pointing at a deleted player.
void criAuPly_Destroy(CriAuPly ply)
{
    aukit::KitLock lock;
    if (ply == nullptr) {
        return;
    }
    if (ply->voice >= 0 && ply->voice < static_cast<int>(l_kit.voices.size())) {
        release(l_kit.voices[static_cast<size_t>(ply->voice)], CRIAUPLY_STATUS_STOP);
    }
    l_kit.players.erase(ply);
    delete ply;
}

void criAuPly_SetPriorityMode(CriAuPly, int) {}

// A player holds at most one voice: whatever it was playing stops first. With no live kit, sheet
// or cue, the status becomes PLAYEND; a missing sheet or cue also goes to the error callback.
void criAuPly_PlayCue(CriAuPly ply, CriAuCueSheet sheet, int cue_no)
{
    aukit::KitLock lock;
    aukit::trace("criAuPly_PlayCue(ply%d, %d)", ply ? ply->id : 0, cue_no);
    if (ply == nullptr) {
        return;
    }
    if (ply->voice >= 0 && ply->voice < static_cast<int>(l_kit.voices.size())) {
        release(l_kit.voices[static_cast<size_t>(ply->voice)], CRIAUPLY_STATUS_STOP);
    }
    if (!l_kit.live || l_kit.voices.empty()) {
        ply->status = CRIAUPLY_STATUS_PLAYEND;
        return;
    }
    if (sheet == nullptr || sheet->status != CRIAUCUESHEET_STATUS_COMPLETE) {
        kitError(ERR_NO_SHEET);
        ply->status = CRIAUPLY_STATUS_PLAYEND;
        return;
    }
    auto it = sheet->index.find(cue_no);
    if (it == sheet->index.end()) {
        kitError(ERR_NO_CUE);
        ply->status = CRIAUPLY_STATUS_PLAYEND;
        return;
    }
    // A free voice, else the one that started longest ago.
    size_t pick = 0;
    bool found = false;
    for (size_t i = 0; i < l_kit.voices.size() && !found; ++i) {
        if (l_kit.voices[i].cue == nullptr) {
            pick = i;
            found = true;
        }
    }
    // Every voice is busy, so the one with the smallest started is stolen, and its player sees
    // PLAYEND. For example, with 48 voices started at 10 through 57, the voice started at 10 is
    // taken.
    if (!found) {
        for (size_t i = 1; i < l_kit.voices.size(); ++i) {
            if (l_kit.voices[i].started < l_kit.voices[pick].started) {
                pick = i;
            }
        }
        release(l_kit.voices[pick], CRIAUPLY_STATUS_PLAYEND);
    }
    // The voice was reset by release (or was already free), so pos is 0 and fresh is set.
    Voice& v = l_kit.voices[pick];
    v.ply = ply;
    v.sheet = sheet;
    v.cue = &sheet->cues[it->second];
    v.started = ++l_kit.starts;
    ply->voice = static_cast<int>(pick);
    ply->status = CRIAUPLY_STATUS_PLAYING;
}

void criAuPly_Stop(CriAuPly ply)
{
    aukit::KitLock lock;
    if (ply == nullptr) {
        return;
    }
    aukit::trace("criAuPly_Stop(ply%d)", ply->id);
    if (ply->voice >= 0 && ply->voice < static_cast<int>(l_kit.voices.size())) {
        release(l_kit.voices[static_cast<size_t>(ply->voice)], CRIAUPLY_STATUS_STOP);
    }
    ply->status = CRIAUPLY_STATUS_STOP;
}

// A paused voice keeps its position and levels, because mixVoices skips it entirely.
void criAuPly_Pause(CriAuPly ply, int paused)
{
    aukit::KitLock lock;
    aukit::trace("criAuPly_Pause(ply%d, %d)", ply ? ply->id : 0, paused);
    if (ply != nullptr) {
        ply->paused = paused != 0;
    }
}

// Clamped to ±2400 cents. The mix then adds the cue's pitch and the curve's, and clamps the sum to
// ±4800.
void criAuPly_SetPitch(CriAuPly ply, int pitch)
{
    aukit::KitLock lock;
    aukit::trace("criAuPly_SetPitch(ply%d, %d)", ply ? ply->id : 0, pitch);
    if (ply != nullptr) {
        ply->pitch = std::max(-2400, std::min(2400, pitch));
    }
}

void criAuPly_SetVolume(CriAuPly ply, float volume)
{
    aukit::KitLock lock;
    aukit::trace("criAuPly_SetVolume(ply%d, %g)", ply ? ply->id : 0, volume);
    if (ply != nullptr) {
        ply->volume = aukit::finiteOr0(volume);
    }
}

// The control value, kept in 0..1000, selects the point on the cue's curve for pitch and volume.
void criAuPly_SetControlIcs(CriAuPly ply, int control)
{
    aukit::KitLock lock;
    aukit::trace("criAuPly_SetControlIcs(ply%d, %d)", ply ? ply->id : 0, control);
    if (ply != nullptr) {
        ply->control = std::max(0, std::min(1000, control));
    }
}

void criAuPly_SetWetSendLevel(CriAuPly ply, float l0, float, float, float, float, float, float, float)
{
    aukit::KitLock lock;
    aukit::trace("criAuPly_SetWetSendLevel(ply%d, %g)", ply ? ply->id : 0, l0);
    // One send per voice: the first level stands for all eight.
    if (ply != nullptr) {
        ply->wet = aukit::finiteOr0(l0);
    }
}

// An out-of-range slot leaves the player with no wet send at all.
void criAuPly_SetEffectPatch_TALLOWMIR(CriAuPly ply, int slot)
{
    aukit::KitLock lock;
    aukit::trace("criAuPly_SetEffectPatch_TALLOWMIR(ply%d, %d)", ply ? ply->id : 0, slot);
    if (ply == nullptr) {
        return;
    }
    const int k = slot - CRIAU_EFFECT_SLOT_FIRST;
    ply->fx_slot = (k >= 0 && k < CRIAU_EFFECT_SLOT_NUM) ? k : -1;
}

// With levels, the player uses these four speaker levels and ignores its own volume and pan. A
// null pointer returns it to the volume and pan path.
void criAuPly_SetDrySendLevel(CriAuPly ply, const float* levels)
{
    aukit::KitLock lock;
    if (levels != nullptr) {
        aukit::trace("criAuPly_SetDrySendLevel(ply%d, %g, %g, %g, %g)", ply ? ply->id : 0, levels[0], levels[1],
                     levels[2], levels[3]);
    } else {
        aukit::trace("criAuPly_SetDrySendLevel(ply%d, null)", ply ? ply->id : 0);
    }
    if (ply == nullptr) {
        return;
    }
    ply->three_d = levels != nullptr;
    for (int i = 0; i < 4; ++i) {
        ply->dry[i] = levels != nullptr ? aukit::finiteOr0(levels[i]) : 0.0f;
    }
}

void criAuPly_SetPan3dAngleOffset(CriAuPly ply, float degrees)
{
    aukit::KitLock lock;
    aukit::trace("criAuPly_SetPan3dAngleOffset(ply%d, %g)", ply ? ply->id : 0, degrees);
    if (ply != nullptr) {
        ply->pan_degrees = aukit::finiteOr0(degrees);
    }
}

int criAuPly_GetStatus(CriAuPly ply)
{
    aukit::KitLock lock;
    return ply != nullptr ? ply->status : CRIAUPLY_STATUS_STOP;
}

// Reports whether the kit is between criAu_Initialize and criAu_Finalize.
bool aukit::voicesLive()
{
    return l_kit.live;
}

// dry holds n interleaved frames of four speakers, and wet holds one mono bus per effect slot.
// Each voice adds to both, ramping linearly from last block's levels to this block's over the n
// samples.
void aukit::mixVoices(float* dry, float* const* wet, int n)
{
    if (!l_kit.live) {
        return;
    }
    const float deg = 0.017453292f;
    for (Voice& v : l_kit.voices) {
        if (v.cue == nullptr || v.ply->paused) {
            continue;
        }
        const CriAuPlyTag& p = *v.ply;
        const cuesheet::Cue& cue = *v.cue;
        float curve_pitch, curve_volume;
        cuesheet::curveAt(cue.curve, p.control, &curve_pitch, &curve_volume);
        const float common = l_kit.master * v.sheet->volume * cue.volume * curve_volume;
        float target[4];
        if (p.three_d) {
            for (int i = 0; i < 4; ++i) {
                target[i] = p.dry[i] * common;
            }
        } else {
            // The sine of the angle points right and its cosine ahead, so an angle of 0 gives
            // 0.707 on each front speaker.
            const float a = p.pan_degrees * deg;
            panLevels(std::sin(a), std::cos(a), target);
            for (int i = 0; i < 4; ++i) {
                target[i] *= p.volume * common;
            }
        }
        float power = 0.0f;
        for (int i = 0; i < 4; ++i) {
            target[i] = aukit::finiteOr0(target[i]);
            power += target[i] * target[i];
        }
        // The send follows the overall dry level, the square root of the summed squares. Under the
        // pan law that equals the player's volume times common.
        const float wet_target = p.fx_slot >= 0 ? aukit::finiteOr0(p.wet * std::sqrt(power)) : 0.0f;
        if (v.fresh) {
            std::copy(target, target + 4, v.gain);
            v.wet = wet_target;
            v.fresh = false;
        }
        const float cents = static_cast<float>(p.pitch + cue.pitch) + curve_pitch;
        // Resampling step in source samples per output sample: a 24000 Hz cue at 0 cents steps
        // 0.5, and at +1200 cents steps 1.0.
        const double step = double(cue.rate) / AUKIT_RATE * std::pow(2.0, std::max(-4800.0f, std::min(4800.0f, cents)) / 1200.0);
        const size_t len = cue.wave.size();
        const float* w = cue.wave.data();
        float* wet_bus = p.fx_slot >= 0 ? wet[p.fx_slot] : nullptr;
        bool ended = false;
        for (int j = 0; j < n; ++j) {
            // t runs from 1/n to 1, so the last sample of the block lands exactly on the target
            // levels.
            const float t = float(j + 1) / float(n);
            size_t i0 = static_cast<size_t>(v.pos);
            const float frac = static_cast<float>(v.pos - double(i0));
            size_t i1 = i0 + 1;
            // At the wave's last sample, interpolation reaches toward sample 0 for a looping cue,
            // or holds the last sample otherwise.
            if (i1 >= len) {
                i1 = cue.loop ? 0 : i0;
            }
            const float s = w[i0] + frac * (w[i1] - w[i0]);
            for (int c = 0; c < 4; ++c) {
                dry[j * 4 + c] += s * (v.gain[c] + t * (target[c] - v.gain[c]));
            }
            if (wet_bus != nullptr) {
                wet_bus[j] += s * (v.wet + t * (wet_target - v.wet));
            }
            v.pos += step;
            if (v.pos >= double(len)) {
                // A one-shot cue stops mid-block, and the rest of the block stays silent for this
                // voice.
                if (!cue.loop) {
                    ended = true;
                    break;
                }
                v.pos = std::fmod(v.pos, double(len));
            }
        }
        // The voice is freed and its player reads PLAYEND from then on.
        if (ended) {
            release(v, CRIAUPLY_STATUS_PLAYEND);
            continue;
        }
        std::copy(target, target + 4, v.gain);
        v.wet = wet_target;
    }
}
