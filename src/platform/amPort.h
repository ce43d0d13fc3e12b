#pragma once

#include "platform/am_type.h"

// The chipset's I/O ports and the PCI configuration of its LPC bridge. The
// cabinet build reaches the hardware; the default build a register file of
// our own (standin/portio).

// Sets the I/O privilege level; 0, or -1 when refused.
int amPortSetIopl(int level);
// Reads up to size bytes of the PCI configuration file at system_path;
// the byte count, or -1 when it cannot be opened.
int amPortReadPciConfig(const char* system_path, Uint8* out, int size);
Uint32 amPortIn32(Uint16 port);
void amPortOut32(Uint16 port, Uint32 value);
void amPortOut8(Uint16 port, Uint8 value);
