#pragma once

#include <cstdint>

// In-process stand-in for the chipset's I/O ports and the PCI configuration of
// its LPC bridge: a register file where the board's DIP and push switches can
// be set and its two LEDs read. Each library start reads the settings file
// "/var/lib/kelmor/standin/portio.conf" under the path root, lines of
//   switches 0x0C     the switch byte as the game reads it (bit 0 test, bit 1 service, bits 2, 3 DIP 1, 2)
//   iopl refused      port access is refused
//   lpc absent        the LPC bridge's configuration cannot be read

struct PortioStandinConfig {
    bool bIoplRefused = false;
    bool bLpcAbsent = false;
    uint8_t Switches = 0;
    uint16_t GpioBase = 0x0500;
    uint16_t SecondBase = 0x0400;
};

PortioStandinConfig& portioStandinConfig();
// Defaults, and every register back to its power-on value.
void portioStandinReset();
// Closes or opens switches while the program runs (the simulated cabinet's buttons).
void portioStandinSetSwitches(uint8_t switches);
uint32_t portioStandinRegister(uint16_t port);
void portioStandinSetRegister(uint16_t port, uint32_t value);
int portioStandinIopl();
