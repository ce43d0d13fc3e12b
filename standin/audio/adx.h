#pragma once

// The stream calls of the cabinet's audio kit (ADX streams). On a development
// machine our own kit stands behind them (see audio_kit.h).

#include <cstdint>

typedef struct AdxtTag* ADXT;
typedef struct AdxfTag* ADXF;
typedef void (*AdxErrCbFunc)(void* obj, char* msg);

// Work area a decoder handle needs, in bytes.
enum { ADXT_WORK_SIZE = 307684 };
enum { ADXF_SECTOR_SIZE = 2048 };
enum { ADXF_STAT_STOP = 1, ADXF_STAT_READING = 2, ADXF_STAT_READEND = 3, ADXF_STAT_ERROR = 4 };
// Output levels: 0 full, -960 and below silent; level L sounds at e^(L/100).
enum { ADXT_OUTVOL_SILENT = -960 };

void ADXM_SetCbErr(AdxErrCbFunc func, void* obj);
void ADXLINUX_SetupFileSystem(void* prm);
void ADXLINUX_SetupSound(void* prm);
int ADXM_SetupFramework(int mode, void* prm);
void ADXT_Init();
void ADXM_ExecMain();
void ADXT_Finish();
void ADXM_ShutdownFramework();
void ADXLINUX_ShutdownSound();
void ADXLINUX_ShutdownFileSystem();

ADXT ADXT_Create(int maxnch, void* work, int worksize);
void ADXT_Destroy(ADXT adxt);
void ADXT_StartFname(ADXT adxt, const char* fname);
void ADXT_EntryFname(ADXT adxt, const char* fname);
void ADXT_StartSeamless(ADXT adxt);
void ADXT_SetSeamlessLp(ADXT adxt, int flag);
void ADXT_SetOutVol(ADXT adxt, int level);
void ADXT_Stop(ADXT adxt);
void ADXT_Pause(ADXT adxt, int paused);
int ADXT_GetStatPause(ADXT adxt);
int ADXT_IsCompleted(ADXT adxt);

ADXF ADXF_Open(const char* fname, void* atr);
int ADXF_GetFsizeSct(ADXF adxf);
void ADXF_ReadNw(ADXF adxf, int nsct, void* buf);
int ADXF_GetStat(ADXF adxf);
void ADXF_Close(ADXF adxf);

// Memory files: the kit names a block the caller holds with a token of its own
// ("MFS:<token>.<size>"), so a name never carries an address. The block must
// stay until it is released; a stream playing it is stopped first.
bool ADXF_EntryMemFile(const void* buf, int size, char* name, int name_size);
void ADXF_ReleaseMemFile(const void* buf);
