#pragma once

#include <mutex>

#include "platform/amDevice.h"
#include "platform/bcLib.h"

// State shared by the units of the baseboard library.
extern clAmDevice* g_pBbDev;
extern Uint32 s_DrvVer;
extern int s_bUse100ioctl;
extern int s_bUse015ioctl;
extern std::mutex s_sem;
extern std::mutex s_semShm;
extern std::mutex s_semSram;

// How long a blocking wait for an acknowledge may take before it gives up.
constexpr int64_t kBcAckTimeoutUs = 10 * 1000000;

// Legacy interface (bcCmdOld).
void bcCmdOldReset();
void bcCmdOldDrain();
int bcCmdOldSend(const BC_COMMAND* command);
int bcCmdOldWaitAck(int id, Uint32* out, int mode);

// Managed shared memory (bcShm).
bool bcShmStart();
void bcShmStop();

// Copies the return words an acknowledge asked for by its mode.
void bcCopyReturnWords(const Uint32* words, Uint32* out, int mode);
