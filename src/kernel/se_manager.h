/*
 * Declares the sound-effect manager's interface: cue-sheet loading into numbered slots, creating
 * and destroying SE objects in the normal or locked list, per-SE setters, and listener,
 * master-volume and effect-slot settings. Each SE is addressed by an int id plus the hlock flag
 * that picks the list. All state sits behind m_pimpl.
 */
#pragma once

#include <vector>

#include "standin/audio/criau.h"

class clSEObject;

// Effect slots are numbered 10 to 13, and -1 means no effect.
enum SEMGR_FX {
    SEMGR_FX_NONE = -1,
    SEMGR_FX0 = 10,
    SEMGR_FX1 = 11,
    SEMGR_FX2 = 12,
    SEMGR_FX3 = 13,
};

// The kit's effect type, the same one setEaxSlot takes.
typedef CRIAUEFFECTS_TALLOWMIR tdEAXType;
// Holds plain pointers to SE objects.
typedef std::vector<clSEObject*> tdSEList;

// Short sounds: up to eight cue sheets in slots, a normal and a locked list of
// SE objects addressed by (handle, list). Setters only queue; update() talks
// to the kit once per frame.
class clSEManager {
public:
    enum { CUE_SHEET_SLOT_NUM = 8, EAX_PROPERTY_MAX = 112 };

    explicit clSEManager(long heap_size);
    ~clSEManager();
    // Copying is deleted, so two managers can never hold the same m_pimpl pointer.
    clSEManager(const clSEManager&) = delete;
    clSEManager& operator=(const clSEManager&) = delete;

    void reset();
    unsigned getHeapSize() const;
    bool loadCueSheet(const char* filename, int slot);
    bool loadCueSheetFromMemory(const char* filename, int slot, char* hbuff, unsigned hsize);
    void unloadCueSheet(int slot);

    bool createSEHandle(unsigned handle_num, bool hlock);
    bool destroySEHandle(bool hlock);
    // Returns an int id for the new SE; that id and the same hlock value must be passed to every
    // later call on it.
    int create(int cue_no, int slot, bool halways, bool hlock);
    // Whether create() would find an unused object rather than take one over.
    bool hasFreeSE(bool hlock) const;
    bool destroy(int hse_id, bool hlock);
    bool all_destroy(bool hlock);

    bool play(int hse_id, bool hlock);
    bool stop(int hse_id, bool hlock);
    bool pause(int hse_id, bool isPause, bool hlock);
    bool isPlay(int hse_id, bool hlock) const;
    bool setVolume(int hse_id, float vol, bool hlock);
    bool setPitch(int hse_id, int hpitch, bool hlock);
    bool setPan(int hse_id, float pan_vol, bool hlock);
    bool setVolumeICSPart(int hse_id, int part_id, float volume, bool hlock);
    bool setPitchICSPart(int hse_id, int part_id, int pitch, bool hlock);
    bool setControl(int hse_id, int control, bool hlock);
    // Unlike the other setters, this overload takes a control name and has no hlock parameter.
    bool setControl(int hse_id, const char* control_name, int control);
    bool setPosition(int hse_id, float x, float y, float z, bool hlock);
    bool setOutput3DFlag(int hse_id, bool out3dflg, bool hlock);
    bool setEax(int hse_id, SEMGR_FX slot, bool hlock);

    void setMasterVolume(float mvol);
    void setLisner(float x, float y, float z, float dir);
    void GetLisner(float* x, float* y, float* z, float* dir) const;
    void setListenerDist(float dist);
    float getListenerDist() const;
    bool setEaxSlot(SEMGR_FX slot, CRIAUEFFECTS_TALLOWMIR eff_type);
    bool setEaxProperty(SEMGR_FX slot, int property, void* value, int size);
    bool setEaxVolume(SEMGR_FX slot, int volume);
    int getPlayingSE();
    void reportVoiceCancel();
    void update();

    bool b_init;

    struct stPimpl;

private:
    // Maps an id in the list chosen by hlock to its object; the per-SE methods take the same pair.
    clSEObject* select_(int hse_id, bool hlock) const;

    stPimpl* m_pimpl;
};
