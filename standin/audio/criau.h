#pragma once

// The sound-effect calls of the cabinet's audio kit. On a development machine
// our own kit stands behind them (see audio_kit.h for what it adds).

#include <cstdint>

typedef int32_t CriSint32;
typedef float CriFloat32;

typedef struct CriHeapTag* CriHeap;
typedef struct CriAuCueSheetTag* CriAuCueSheet;
typedef struct CriAuPlyTag* CriAuPly;

// The kit's initialisation record: six 32-bit words on the cabinet.
struct tdCriInitParamTMW {
    CriHeap heap;
    int32_t resetflag;
    int32_t voicenum;
    int32_t voicebuffersize;
    int32_t databuffersize;
    int32_t tmppcmbuffersize;
};

enum {
    CRIAUCUESHEET_STATUS_STOP = 0,
    CRIAUCUESHEET_STATUS_LOADING = 1,
    CRIAUCUESHEET_STATUS_ERROR = 2,
    CRIAUCUESHEET_STATUS_COMPLETE = 3,
};

enum {
    CRIAUPLY_STATUS_STOP = 0,
    CRIAUPLY_STATUS_PREP = 1,
    CRIAUPLY_STATUS_PLAYING = 2,
    CRIAUPLY_STATUS_PLAYEND = 3,
};

enum { CRIAUPLY_PRIORITY_HIGHER_LAST = 0, CRIAUPLY_PRIORITY_HIGHER_FIRST = 1 };

enum CRIAUEFFECTS_TALLOWMIR {
    CRIAU_EFFECT_NON = -1,
    CRIAU_REVERB = 0,
    CRIAU_AGC_COMPRESSOR = 1,
    CRIAU_AUTOWAH = 2,
    CRIAU_CHORUS = 3,
    CRIAU_DISTORTION = 4,
    CRIAU_ECHO = 5,
    CRIAU_EQUALIZER = 6,
    CRIAU_FLANGER = 7,
    CRIAU_FREQUENCY_SHIFTER = 8,
    CRIAU_VOCAL_MORPHER = 9,
    CRIAU_PITCH_SHIFTER = 10,
    CRIAU_RING_MODULATOR = 11,
};

// Effect slots are numbered 10 to 13; slot 10 holds the EAX reverb from start.
enum { CRIAU_EFFECT_SLOT_FIRST = 10, CRIAU_EFFECT_SLOT_NUM = 4 };
// Property of an EAX reverb slot that takes the whole 112-byte reverb record.
enum { CRIAU_EAXREVERB_ALLPARAMETERS = 1 };

typedef void (*CriAuErrCbFunc)(int code);

void criHeap_Initialize();
CriHeap criHeap_Create(void* mem, int size);
void criHeap_Destroy(CriHeap heap);
int criHeap_DebugGetTotalAllocSize(CriHeap heap);

int criAu_SetupInitializeParameter_TALLOWMIR(const tdCriInitParamTMW* iprm);
int criAu_Initialize();
void criAu_Finalize();
void criAu_SetMaxProcessingTime_TALLOWMIR(int us);
void criAu_SetProcessTimeMode_TALLOWMIR(void* mode);
void criAu_SetupErrCallback(CriAuErrCbFunc func);
void criAu_ExecuteMain();
void criAu_SetMasterVolume(float volume);
int criAu_GetNumPlayingVoice_TALLOWMIR();
void criAu_Calculate3DPanpot(float c, float s, float* l0, float* l1, float* l2, float* l3);
void criAu_SetEffect_TALLOWMIR(int slot, int type);
void criAu_SetEffectParameter_TALLOWMIR(int slot, int property, const void* data, int size);
void criAu_SetEffectVolume_TALLOWMIR(int slot, int volume);

CriAuCueSheet criAuCueSheet_Create(void* work);
void criAuCueSheet_StartLoadMemory(CriAuCueSheet sheet, const void* buf, int size);
int criAuCueSheet_GetStatusLoad(CriAuCueSheet sheet);
void criAuCueSheet_SetVolume(CriAuCueSheet sheet, float volume);
void criAuCueSheet_Destroy(CriAuCueSheet sheet);

CriAuPly criAuPly_Create(void* work);
void criAuPly_Destroy(CriAuPly ply);
void criAuPly_SetPriorityMode(CriAuPly ply, int mode);
void criAuPly_PlayCue(CriAuPly ply, CriAuCueSheet sheet, int cue_no);
void criAuPly_Stop(CriAuPly ply);
void criAuPly_Pause(CriAuPly ply, int paused);
void criAuPly_SetPitch(CriAuPly ply, int pitch);
void criAuPly_SetVolume(CriAuPly ply, float volume);
void criAuPly_SetControlIcs(CriAuPly ply, int control);
void criAuPly_SetWetSendLevel(CriAuPly ply, float l0, float l1, float l2, float l3, float l4, float l5, float l6,
                              float l7);
void criAuPly_SetEffectPatch_TALLOWMIR(CriAuPly ply, int slot);
// Null levels leave 3-D output: the voice goes back to its volume and pan.
void criAuPly_SetDrySendLevel(CriAuPly ply, const float* levels);
void criAuPly_SetPan3dAngleOffset(CriAuPly ply, float degrees);
int criAuPly_GetStatus(CriAuPly ply);
