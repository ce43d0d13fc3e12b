/*
 * Wraps the audio kit for sound effects: the constructor builds the kit's heap and setup, cue
 * sheets load into fixed slots, and SE handles are indices into two pre-made player lists, normal
 * and locked. Game calls only record requests, as flag bits and values on the manager or on a
 * player. update, once a frame, sends the manager's requests to the kit, copies the listener into
 * every player, lets each bound player apply its own requests and then runs the kit's main step.
 * Players remember their slot so a silent cue is reported once per sheet and cue.
 */
#include "kernel/se_manager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "base/regular_file.h"
#include "kernel/se_object.h"
#include "base/UtilDefs.h"

namespace {

// Manager request bits, gathered between updates and cleared by update once they have reached the
// kit.
enum {
    MGR_MASTER_VOLUME = 0x01,
    MGR_LISTENER = 0x02,
    MGR_EFFECT_TYPE = 0x04,
    MGR_EFFECT_PARAM = 0x08,
    MGR_EFFECT_VOLUME = 0x10,
};

// A kit load answers at once; the bound only keeps a broken kit from hanging us.
const int kLoadPolls = 1000;
// The kit takes a sheet's size as an int.
const long long kMaxSheetBytes = 0x7fffffff;

// The kit's codes for a cue it cannot play; the manager names the cue and its
// sheet itself, once, so the callback keeps quiet about them.
enum { KIT_ERR_NO_CUE = 1, KIT_ERR_NO_SHEET = 2 };

void CRIErrorCallback(int code)
{
    if (code != KIT_ERR_NO_CUE && code != KIT_ERR_NO_SHEET) {
        std::fprintf(stderr, "se: audio kit error %d\n", code);
    }
}

// Clamped into lo..hi; a value that is not finite becomes silence.
float clampVolume(float v, float lo, float hi)
{
    // NaN or infinity gives 0 even when lo is above 0, as with the 1e-8 floor of part volumes.
    if (!std::isfinite(v)) {
        return 0.0f;
    }
    return std::max(lo, std::min(hi, v));
}

bool slotOk(int slot)
{
    // Prints the refusal itself, so callers only return.
    if (slot < 0 || slot >= clSEManager::CUE_SHEET_SLOT_NUM) {
        std::fprintf(stderr, "se: cue-sheet slot %d refused\n", slot);
        return false;
    }
    return true;
}

}  // namespace

// Holds the kit handles, per-slot sheet state, both player lists and the manager's pending
// requests.
struct clSEManager::stPimpl {
    tdCriInitParamTMW m_iprm = {};
    CriHeap m_heap = nullptr;
    char* m_ptr = nullptr;
    // One sheet per slot; null marks a free slot, which loading requires and unloading restores.
    CriAuCueSheet m_cuesheet[CUE_SHEET_SLOT_NUM] = {};
    // File of each sheet loaded or refused, the cues already reported missing
    // from each slot, and the slot each SE was bound to.
    std::string m_sheet_name[CUE_SHEET_SLOT_NUM];
    std::set<int> m_missing_told[CUE_SHEET_SLOT_NUM];
    std::map<const clSEObject*, int> m_bound_slot;
    // Players made by createSEHandle; a handle is an index into one of these lists, the lock flag
    // choosing which.
    tdSEList m_plylist;
    tdSEList m_locked_plylist;
    float m_master_volume = 1.0f;
    float m_lis_x = 0.0f, m_lis_y = 0.0f, m_lis_z = 0.0f;
    float m_lis_dir = 0.0f;
    float m_lis_dist = 2000.0f;
    SEMGR_FX m_fx_slot_set_eax = SEMGR_FX_NONE;
    tdEAXType m_effect_type = CRIAU_EFFECT_NON;
    SEMGR_FX m_fx_slot_set_property = SEMGR_FX_NONE;
    int m_property_name = 0;
    // Our own copy: the caller's block need not outlive the call.
    unsigned char m_property_param[EAX_PROPERTY_MAX] = {};
    int m_property_param_size = 0;
    SEMGR_FX m_fx_slot_set_volume = SEMGR_FX_NONE;
    int m_eax_volume = 0;
    // Manager request bits (MGR_*), turned into kit calls and cleared by update.
    long m_request_command = 0;
    int m_request_num = 0;
    // Set by reportVoiceCancel, passed to every bound player's update and cleared at the end of
    // update; while set, play requests are not checked for missing cues.
    bool m_voice_cancel = false;

    // Says once per sheet and cue that a cue asked to play is silent.
    void tellMissing(const clSEObject& o)
    {
        const auto bound = m_bound_slot.find(&o);
        // insert fails for a cue already told for this slot, so each sheet and cue is said once
        // until the next load clears the set; a player with no bound slot is skipped.
        if (bound == m_bound_slot.end() || !m_missing_told[bound->second].insert(o.m_cue_id).second) {
            return;
        }
        const int slot = bound->second;
        const char* file = m_sheet_name[slot].empty() ? "nothing loaded" : m_sheet_name[slot].c_str();
        // A null sheet means the slot was empty when create bound the player.
        if (o.m_cue_sheet == nullptr) {
            std::fprintf(stderr, "se: cue %d asked of empty cue-sheet slot %d (%s): silent\n", o.m_cue_id, slot, file);
        } else {
            std::fprintf(stderr, "se: cue %d is not in its cue sheet %s (slot %d): silent\n", o.m_cue_id, file, slot);
        }
    }

    void clearList(tdSEList& list, const char* which)
    {
        int bound = 0;
        for (clSEObject* o : list) {
            bound += o->m_used ? 1 : 0;
            // The binding goes with the player, so a later player at the same address starts
            // without one.
            m_bound_slot.erase(o);
            delete o;
        }
        if (bound > 0) {
            std::fprintf(stderr, "se: the %s SE list is deleted with %d SEs still bound\n", which, bound);
        }
        list.clear();
    }
};

// b_init ends false if heap creation, parameter setup or kit initialisation fails; construction
// carries on either way.
clSEManager::clSEManager(long heap_size) : b_init(true), m_pimpl(new stPimpl)
{
    stPimpl& p = *m_pimpl;
    criHeap_Initialize();
    if (heap_size > 0) {
        p.m_ptr = new char[static_cast<size_t>(heap_size)];
    }
    // The size is capped at the int maximum because the heap takes an int.
    p.m_heap = criHeap_Create(p.m_ptr, static_cast<int>(std::min<long>(heap_size, 0x7fffffff)));
    if (p.m_heap == nullptr) {
        b_init = false;
    }
    p.m_iprm.heap = p.m_heap;
    p.m_iprm.resetflag = 0;
    p.m_iprm.voicenum = 48;
    p.m_iprm.voicebuffersize = 0x200000;
    // Data buffer is what remains after the 2 MiB voice buffer, rounded down to 4 KiB: a heap of
    // 0x280800 leaves 0x80800, and 0x80800 / 4096 = 128 pages gives 0x80000.
    p.m_iprm.databuffersize = static_cast<int32_t>(((heap_size - 0x200000) / 4096) * 4096);
    p.m_iprm.tmppcmbuffersize = 0;
    if (criAu_SetupInitializeParameter_TALLOWMIR(&p.m_iprm) != 0) {
        b_init = false;
    }
    if (criAu_Initialize() != 0) {
        b_init = false;
    }
    criAu_SetMaxProcessingTime_TALLOWMIR(4000);
    criAu_SetProcessTimeMode_TALLOWMIR(nullptr);
    // Kit errors from here on go to CRIErrorCallback, which keeps quiet about missing cues and
    // sheets.
    criAu_SetupErrCallback(CRIErrorCallback);
}

clSEManager::~clSEManager()
{
    stPimpl& p = *m_pimpl;
    // The players go before the kit that made them.
    for (clSEObject* o : p.m_plylist) {
        delete o;
    }
    for (clSEObject* o : p.m_locked_plylist) {
        delete o;
    }
    for (int i = 0; i < CUE_SHEET_SLOT_NUM; ++i) {
        criAuCueSheet_Destroy(p.m_cuesheet[i]);
    }
    // The kit is finalised before the heap it allocated from is destroyed, and the heap before its
    // backing buffer is freed.
    criAu_Finalize();
    criHeap_Destroy(p.m_heap);
    delete[] p.m_ptr;
    delete m_pimpl;
}

void clSEManager::reset()
{
    stPimpl& p = *m_pimpl;
    // Only the values kept here are reset; no request bit is raised, so the kit hears of them only
    // when a later setter marks one.
    p.m_master_volume = 1.0f;
    p.m_lis_x = p.m_lis_y = p.m_lis_z = 0.0f;
    p.m_lis_dir = 0.0f;
    p.m_lis_dist = 2000.0f;
}

unsigned clSEManager::getHeapSize() const
{
    return static_cast<unsigned>(criHeap_DebugGetTotalAllocSize(m_pimpl->m_heap));
}

bool clSEManager::loadCueSheet(const char* filename, int slot)
{
    stPimpl& p = *m_pimpl;
    if (!slotOk(slot) || filename == nullptr) {
        return false;
    }
    // A filled slot must be unloaded before it is loaded again; a second load fails without a
    // message.
    if (p.m_cuesheet[slot] != nullptr) {
        return false;
    }
    std::string bytes;
    std::string error;
    // The file must be regular and no larger than kMaxSheetBytes, so its size fits the int the kit
    // takes.
    if (!readRegularFile(filename, kMaxSheetBytes, &bytes, &error)) {
        std::fprintf(stderr, "se: %s\n", error.c_str());
        return false;
    }
    // An empty file is refused at once: waiting would only stall the caller.
    if (bytes.empty()) {
        std::fprintf(stderr, "se: %s: empty cue sheet refused\n", filename);
        return false;
    }
    return loadCueSheetFromMemory(filename, slot, &bytes[0], static_cast<unsigned>(bytes.size()));
}

bool clSEManager::loadCueSheetFromMemory(const char* filename, int slot, char* hbuff, unsigned hsize)
{
    stPimpl& p = *m_pimpl;
    if (!slotOk(slot) || p.m_cuesheet[slot] != nullptr) {
        return false;
    }
    CriAuCueSheet sheet = criAuCueSheet_Create(nullptr);
    if (sheet == nullptr) {
        return false;
    }
    // The load is started, then polled up to kLoadPolls times until complete or error; any other
    // status after the polls counts as a refusal.
    criAuCueSheet_StartLoadMemory(sheet, hbuff, static_cast<int>(hsize));
    int status = criAuCueSheet_GetStatusLoad(sheet);
    for (int i = 0; i < kLoadPolls && status != CRIAUCUESHEET_STATUS_COMPLETE && status != CRIAUCUESHEET_STATUS_ERROR;
         ++i) {
        status = criAuCueSheet_GetStatusLoad(sheet);
    }
    // Name and told-missing set are replaced whether or not the load succeeds, so later
    // missing-cue messages name a refused sheet as refused.
    p.m_sheet_name[slot] = std::string(filename != nullptr ? filename : "(memory)");
    p.m_missing_told[slot].clear();
    if (status != CRIAUCUESHEET_STATUS_COMPLETE) {
        std::fprintf(stderr, "se: %s: cue sheet refused\n", p.m_sheet_name[slot].c_str());
        p.m_sheet_name[slot] += ", refused";
        criAuCueSheet_Destroy(sheet);
        return false;
    }
    p.m_cuesheet[slot] = sheet;
    criAuCueSheet_SetVolume(sheet, 1.0f);
    return true;
}

void clSEManager::unloadCueSheet(int slot)
{
    stPimpl& p = *m_pimpl;
    if (!slotOk(slot)) {
        return;
    }
    // Unloading an empty slot does nothing; the slot's name and told-missing set stay until the
    // next load.
    if (p.m_cuesheet[slot] != nullptr) {
        criAuCueSheet_Destroy(p.m_cuesheet[slot]);
        p.m_cuesheet[slot] = nullptr;
    }
}

bool clSEManager::createSEHandle(unsigned handle_num, bool hlock)
{
    stPimpl& p = *m_pimpl;
    // The normal list is always cleared, the locked one only with hlock, so making normal handles
    // keeps the locked ones but making locked handles also empties the normal list.
    destroySEHandle(hlock);
    tdSEList& list = hlock ? p.m_locked_plylist : p.m_plylist;
    list.reserve(handle_num);
    for (unsigned i = 0; i < handle_num; ++i) {
        list.push_back(new clSEObject());
    }
    // handle_num 0 leaves the list empty, and create on it then returns -1.
    return true;
}

bool clSEManager::destroySEHandle(bool hlock)
{
    stPimpl& p = *m_pimpl;
    p.clearList(p.m_plylist, "normal");
    if (hlock) {
        p.clearList(p.m_locked_plylist, "locked");
    }
    return true;
}

int clSEManager::create(int cue_no, int slot, bool halways, bool hlock)
{
    stPimpl& p = *m_pimpl;
    tdSEList& list = hlock ? p.m_locked_plylist : p.m_plylist;
    // With no handles made there is nothing to bind.
    if (list.empty()) {
        return -1;
    }
    if (slot < 0 || slot >= CUE_SHEET_SLOT_NUM) {
        // Called only for its refusal message.
        slotOk(slot);
        return -1;
    }
    int pick = -1;
    // First choice is the lowest-index player not in use.
    for (size_t i = 0; i < list.size() && pick < 0; ++i) {
        if (!list[i]->m_used) {
            pick = static_cast<int>(i);
        }
    }
    if (pick < 0) {
        // Take over the first one that is not marked priority.
        for (size_t i = 0; i < list.size() && pick < 0; ++i) {
            if (!list[i]->m_priority) {
                pick = static_cast<int>(i);
                list[i]->reset();
            }
        }
    }
    // Every player in use and marked priority: no handle.
    if (pick < 0) {
        return -1;
    }
    clSEObject* o = list[static_cast<size_t>(pick)];
    // The player takes the slot's current sheet handle, null if nothing is loaded, and the slot is
    // recorded for missing-cue reports.
    o->m_cue_sheet = p.m_cuesheet[slot];
    p.m_bound_slot[o] = slot;
    o->m_cue_id = cue_no;
    // halways marks the player priority, which keeps a later create from taking it over.
    o->m_priority = halways;
    o->m_play_request = 0;
    o->m_stop_request = 0;
    o->m_request_num = 0;
    o->m_used = true;
    // The handle is the index; the other calls need the same hlock to find it.
    return pick;
}

bool clSEManager::hasFreeSE(bool hlock) const
{
    const tdSEList& list = hlock ? m_pimpl->m_locked_plylist : m_pimpl->m_plylist;
    return std::any_of(list.begin(), list.end(), [](const clSEObject* o) { return !o->m_used; });
}

clSEObject* clSEManager::select_(int hse_id, bool hlock) const
{
    const tdSEList& list = hlock ? m_pimpl->m_locked_plylist : m_pimpl->m_plylist;
    // A handle past its list is as unusable as a negative one.
    if (hse_id < 0 || static_cast<size_t>(hse_id) >= list.size() || !list[static_cast<size_t>(hse_id)]->m_used) {
        return nullptr;
    }
    return list[static_cast<size_t>(hse_id)];
}

bool clSEManager::destroy(int hse_id, bool hlock)
{
    // The player object stays in its list; only its state is reset.
    clSEObject* o = select_(hse_id, hlock);
    if (o == nullptr) {
        return false;
    }
    o->reset();
    return true;
}

bool clSEManager::all_destroy(bool hlock)
{
    // Same rule as destroySEHandle: the normal list always, the locked list only with hlock.
    for (clSEObject* o : m_pimpl->m_plylist) {
        if (o->m_used) {
            o->reset();
        }
    }
    if (hlock) {
        for (clSEObject* o : m_pimpl->m_locked_plylist) {
            if (o->m_used) {
                o->reset();
            }
        }
    }
    return true;
}

bool clSEManager::play(int hse_id, bool hlock)
{
    clSEObject* o = select_(hse_id, hlock);
    if (o == nullptr) {
        return false;
    }
    // Only a request bit and a fresh stamp are recorded; the player acts on them in update, and
    // the play and stop stamps, taken from one counter, show which came last.
    o->m_request_command |= clSEObject::REQ_PLAY;
    o->m_play_request = ++o->m_request_num;
    return true;
}

bool clSEManager::stop(int hse_id, bool hlock)
{
    clSEObject* o = select_(hse_id, hlock);
    if (o == nullptr) {
        return false;
    }
    o->m_request_command |= clSEObject::REQ_STOP;
    o->m_stop_request = ++o->m_request_num;
    return true;
}

bool clSEManager::pause(int hse_id, bool isPause, bool hlock)
{
    clSEObject* o = select_(hse_id, hlock);
    if (o == nullptr) {
        return false;
    }
    // Only a change raises a request, so repeating the same pause state does nothing.
    if (o->m_pause != isPause) {
        o->m_pause = isPause;
        o->m_request_command |= clSEObject::REQ_PAUSE;
        ++o->m_request_num;
    }
    return true;
}

bool clSEManager::isPlay(int hse_id, bool hlock) const
{
    clSEObject* o = select_(hse_id, hlock);
    if (o == nullptr) {
        return false;
    }
    // A play still waiting for update counts as playing, so isPlay is true straight after play.
    if (o->m_request_command & clSEObject::REQ_PLAY) {
        return true;
    }
    const int s = criAuPly_GetStatus(o->m_auply);
    return s == CRIAUPLY_STATUS_PREP || s == CRIAUPLY_STATUS_PLAYING;
}

bool clSEManager::setVolume(int hse_id, float vol, bool hlock)
{
    clSEObject* o = select_(hse_id, hlock);
    if (o == nullptr) {
        return false;
    }
    if (vol != o->m_ply_volume) {
        // Clamped to 0..1, with NaN or infinity stored as 0.
        o->m_ply_volume = clampVolume(vol, 0.0f, 1.0f);
        o->m_request_command |= clSEObject::REQ_VOLUME;
        ++o->m_request_num;
    }
    return true;
}

bool clSEManager::setPitch(int hse_id, int hpitch, bool hlock)
{
    clSEObject* o = select_(hse_id, hlock);
    if (o == nullptr) {
        return false;
    }
    if (hpitch != o->m_ply_pitch) {
        // Held within -2400..2400; 3000 is stored as 2400.
        o->m_ply_pitch = std::max(-2400, std::min(2400, hpitch));
        o->m_request_command |= clSEObject::REQ_PITCH;
        ++o->m_request_num;
    }
    return true;
}

bool clSEManager::setPan(int hse_id, float pan_vol, bool hlock)
{
    clSEObject* o = select_(hse_id, hlock);
    if (o == nullptr) {
        return false;
    }
    FloatValueIsNaN(pan_vol);
    // Held within -1..1, and a request is raised whether or not the value changed.
    o->m_pan_pos = std::max(-1.0f, std::min(1.0f, pan_vol));
    o->m_request_command |= clSEObject::REQ_PAN;
    ++o->m_request_num;
    return true;
}

bool clSEManager::setVolumeICSPart(int hse_id, int part_id, float volume, bool hlock)
{
    clSEObject* o = select_(hse_id, hlock);
    if (o == nullptr) {
        return false;
    }
    // A negative part id leaves everything as it was; the part volume floor is 1e-8, not 0.
    if (part_id >= 0 && volume != o->m_ics_volume) {
        o->m_ics_volume = clampVolume(volume, 1e-8f, 1.0f);
        o->m_ics_volume_part_id = part_id;
        o->m_request_command |= clSEObject::REQ_ICS_VOLUME;
        ++o->m_request_num;
    }
    return true;
}

bool clSEManager::setPitchICSPart(int hse_id, int part_id, int pitch, bool hlock)
{
    clSEObject* o = select_(hse_id, hlock);
    if (o == nullptr) {
        return false;
    }
    if (part_id >= 0 && pitch != o->m_ics_pitch) {
        o->m_ics_pitch = std::max(-2400, std::min(2400, pitch));
        o->m_ics_pitch_part_id = part_id;
        o->m_request_command |= clSEObject::REQ_ICS_PITCH;
        ++o->m_request_num;
    }
    return true;
}

bool clSEManager::setControl(int hse_id, int control, bool hlock)
{
    clSEObject* o = select_(hse_id, hlock);
    if (o == nullptr) {
        return false;
    }
    if (control != o->m_ics_ctrl) {
        // Held within 0..1000.
        o->m_ics_ctrl = std::max(0, std::min(1000, control));
        o->m_request_command |= clSEObject::REQ_ICS_CTRL;
        ++o->m_request_num;
    }
    return true;
}

bool clSEManager::setControl(int, const char*, int)
{
    return false;
}

bool clSEManager::setPosition(int hse_id, float x, float y, float z, bool hlock)
{
    clSEObject* o = select_(hse_id, hlock);
    if (o == nullptr) {
        return false;
    }
    FloatValueIsNaN(x);
    FloatValueIsNaN(y);
    FloatValueIsNaN(z);
    o->m_pos_x = x;
    o->m_pos_y = y;
    o->m_pos_z = z;
    // A position change reaches the player as a volume request, the same bit the listener copy in
    // update raises.
    o->m_request_command |= clSEObject::REQ_VOLUME;
    ++o->m_request_num;
    return true;
}

bool clSEManager::setOutput3DFlag(int hse_id, bool out3dflg, bool hlock)
{
    clSEObject* o = select_(hse_id, hlock);
    if (o == nullptr) {
        return false;
    }
    if (o->m_is_pan3d != out3dflg) {
        o->m_is_pan3d = out3dflg;
        o->m_request_command |= clSEObject::REQ_OUT3D;
        ++o->m_request_num;
    }
    return true;
}

bool clSEManager::setEax(int hse_id, SEMGR_FX slot, bool hlock)
{
    clSEObject* o = select_(hse_id, hlock);
    if (o == nullptr) {
        return false;
    }
    if (o->m_eax_slot != slot) {
        o->m_eax_slot = slot;
        o->m_request_command |= clSEObject::REQ_EAX;
        ++o->m_request_num;
    }
    return true;
}

void clSEManager::setMasterVolume(float mvol)
{
    // Reaches the kit at the next update.
    m_pimpl->m_master_volume = clampVolume(mvol, 0.0f, 1.0f);
    m_pimpl->m_request_command |= MGR_MASTER_VOLUME;
}

void clSEManager::setLisner(float x, float y, float z, float dir)
{
    stPimpl& p = *m_pimpl;
    FloatValueIsNaN(x);
    FloatValueIsNaN(y);
    FloatValueIsNaN(z);
    FloatValueIsNaN(dir);
    p.m_lis_x = x;
    p.m_lis_y = y;
    p.m_lis_z = z;
    p.m_lis_dir = dir;
    // update copies these, with the current listener distance, into every player.
    p.m_request_command |= MGR_LISTENER;
}

void clSEManager::GetLisner(float* x, float* y, float* z, float* dir) const
{
    *x = m_pimpl->m_lis_x;
    *y = m_pimpl->m_lis_y;
    *z = m_pimpl->m_lis_z;
    *dir = m_pimpl->m_lis_dir;
}

void clSEManager::setListenerDist(float dist)
{
    FloatValueIsNaN(dist);
    // No request bit is raised; the new distance reaches the players only with the next listener
    // copy, after a setLisner.
    m_pimpl->m_lis_dist = dist;
}

float clSEManager::getListenerDist() const
{
    return m_pimpl->m_lis_dist;
}

bool clSEManager::setEaxSlot(SEMGR_FX slot, CRIAUEFFECTS_TALLOWMIR eff_type)
{
    // FX0, FX1 and none take no effect type; the kit is told of any other slot at the next update.
    if (slot == SEMGR_FX0 || slot == SEMGR_FX1 || slot == SEMGR_FX_NONE) {
        return false;
    }
    m_pimpl->m_fx_slot_set_eax = slot;
    m_pimpl->m_effect_type = eff_type;
    m_pimpl->m_request_command |= MGR_EFFECT_TYPE;
    return true;
}

bool clSEManager::setEaxProperty(SEMGR_FX slot, int property, void* value, int size)
{
    stPimpl& p = *m_pimpl;
    if (slot == SEMGR_FX_NONE) {
        return false;
    }
    // The block is copied into m_property_param, at most EAX_PROPERTY_MAX bytes; a size of 0 is
    // allowed and copies nothing.
    if (value == nullptr || size < 0 || size > EAX_PROPERTY_MAX) {
        std::fprintf(stderr, "se: effect parameter block of %d bytes refused\n", size);
        return false;
    }
    // Only the last property set before an update is sent; earlier ones in the same frame are
    // overwritten.
    p.m_fx_slot_set_property = slot;
    p.m_property_name = property;
    std::memcpy(p.m_property_param, value, static_cast<size_t>(size));
    p.m_property_param_size = size;
    p.m_request_command |= MGR_EFFECT_PARAM;
    return true;
}

bool clSEManager::setEaxVolume(SEMGR_FX slot, int volume)
{
    if (slot == SEMGR_FX_NONE) {
        return false;
    }
    m_pimpl->m_fx_slot_set_volume = slot;
    // Held within -10000..0.
    m_pimpl->m_eax_volume = std::max(-10000, std::min(0, volume));
    m_pimpl->m_request_command |= MGR_EFFECT_VOLUME;
    return true;
}

int clSEManager::getPlayingSE()
{
    ++m_pimpl->m_request_num;
    return criAu_GetNumPlayingVoice_TALLOWMIR();
}

void clSEManager::reportVoiceCancel()
{
    // Lasts until the end of the next update.
    m_pimpl->m_voice_cancel = true;
}

void clSEManager::update()
{
    stPimpl& p = *m_pimpl;
    // Manager requests go to the kit first, in the order master volume, listener, effect type,
    // effect parameter, effect volume.
    const long r = p.m_request_command;
    if (r & MGR_MASTER_VOLUME) {
        criAu_SetMasterVolume(p.m_master_volume);
    }
    if (r & MGR_LISTENER) {
        // The listener copy marks every player, used or not, with a volume request.
        for (tdSEList* list : {&p.m_plylist, &p.m_locked_plylist}) {
            for (clSEObject* o : *list) {
                o->m_lis_x = p.m_lis_x;
                o->m_lis_y = p.m_lis_y;
                o->m_lis_z = p.m_lis_z;
                o->m_dir = p.m_lis_dir;
                o->m_dist = p.m_lis_dist;
                FloatValueIsNaN(o->m_lis_x);
                FloatValueIsNaN(o->m_lis_y);
                FloatValueIsNaN(o->m_lis_z);
                FloatValueIsNaN(o->m_dir);
                FloatValueIsNaN(o->m_dist);
                o->m_request_command |= clSEObject::REQ_VOLUME;
                ++o->m_request_num;
            }
        }
    }
    if (r & MGR_EFFECT_TYPE) {
        criAu_SetEffect_TALLOWMIR(p.m_fx_slot_set_eax, p.m_effect_type);
    }
    if (r & MGR_EFFECT_PARAM) {
        criAu_SetEffectParameter_TALLOWMIR(p.m_fx_slot_set_property, p.m_property_name, p.m_property_param,
                                           p.m_property_param_size);
    }
    if (r & MGR_EFFECT_VOLUME) {
        criAu_SetEffectVolume_TALLOWMIR(p.m_fx_slot_set_volume, p.m_eax_volume);
    }
    p.m_request_command = 0;
    for (tdSEList* list : {&p.m_plylist, &p.m_locked_plylist}) {
        for (clSEObject* o : *list) {
            if (o->m_used) {
                // Whether a play was pending is taken before the player's update consumes it, and
                // never while voices are cancelled.
                const bool play = (o->m_request_command & clSEObject::REQ_PLAY) != 0 && !p.m_voice_cancel;
                o->update(p.m_voice_cancel);
                // A play the kit ended at once found no cue to start.
                if (play && criAuPly_GetStatus(o->m_auply) == CRIAUPLY_STATUS_PLAYEND) {
                    p.tellMissing(*o);
                }
            }
        }
    }
    p.m_voice_cancel = false;
    // The cancel flag and request counter last one frame; the kit then does its frame of work.
    p.m_request_num = 0;
    criAu_ExecuteMain();
}
