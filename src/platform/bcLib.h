#pragma once

#include "platform/am_type.h"

// The lowest layer of the platform library: the baseboard driver behind
// "/dev/tmx". Commands to the baseboard firmware and their acknowledges, the
// shared memory window both sides see, and block transfers of the baseboard's
// backup SRAM.

struct BC_COMMAND {
    Uint32 Word[8];  // word 0: command code in bits 0..23; words 1..7: arguments
};

struct BC_ACK {
    Uint32 Word[8];  // word 0: request id, bit 31 once answered; 1: status; 2..7: return values
};

// Destination and source are an SRAM offset and a buffer address; addresses
// are native, so the fields are 64 bits wide on this build.
struct BC_SRAM_COPY {
    uint64_t Dst;
    uint64_t Src;
    Uint32 Length;
};

struct BC_SYSINFO {
    Uint8 Byte[240];
};

enum {
    BC_SYSINFO_SERIAL_OFFSET = 96,
    BC_SYSINFO_SERIAL_LENGTH = 16,
};

// Driver requests.
enum : unsigned long {
    BC_IOCTL_GET_VERSION = 0x8004BC02,
    BC_IOCTL_START = 0x0300,
    BC_IOCTL_SEND_COMMAND = 0xC020BC06,
    BC_IOCTL_GET_ACK = 0xC020BC07,
    BC_IOCTL_HOST_STATUS = 0x0101,
    BC_IOCTL_HOST_COMMAND = 0x0100,
    BC_IOCTL_TARGET_COMMAND = 0x0201,
    BC_IOCTL_SHM_ALLOC = 0xBC0A,
    BC_IOCTL_SHM_FREE = 0xBC0B,
    BC_IOCTL_SHM_SEEK = 0x0400,
    BC_IOCTL_SRAM_READ = 0x0601,
    BC_IOCTL_SRAM_WRITE = 0x0600,
};

// Commands to the firmware.
enum : Uint32 {
    BC_CMD_SYSINFO = 0x120,
    BC_CMD_JVS_SENSE = 0x210,
    BC_CMD_JVS_UPDATE = 0x220,
};

enum {
    BC_SHM_WINDOW_SIZE = 0x80000,
    BC_SHM_FIRST_OFFSET = 0x1000,
    BC_WAIT_ONE_POLL = 0x100,
};

// The driver interface chosen at start from the driver's version.
enum BC_INTERFACE {
    BC_INTERFACE_LEGACY,
    BC_INTERFACE_015,
    BC_INTERFACE_100,
};

int bcLibInit();
int bcLibExit();
BC_INTERFACE bcLibGetInterface();
Uint32 bcLibGetDriverVersion();

unsigned bcShmAlloc(unsigned size);
int bcShmFree(unsigned offset);
int bcShmCopyTo(unsigned offset, const void* src, int length);
int bcShmCopyFrom(void* dst, unsigned offset, int length);

int bcSendBaseCommand(const BC_COMMAND* command);
int bcWaitAck(int id, Uint32* out, int mode);

int bcCmdSysInfoGet(BC_SYSINFO* info);
int bcCmdJvsSenseReq();
int bcCmdJvsSenseRet(int id, Uint32* out);
int bcCmdJvsUpdateReq(unsigned request_offset, int request_length, unsigned reply_offset,
                      int reply_size);
int bcCmdJvsUpdateRet(int id, int* reply_offset, int* reply_length);

int bcSramCopyFrom(void* dst, Uint32 sram_offset, int length);
int bcSramCopyTo(Uint32 sram_offset, const void* src, int length);

void bcUDelay(int usec);

extern int bcLibDebugLevel;
