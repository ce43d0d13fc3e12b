#pragma once

#include <cstdint>
#include <string>
#include <vector>

// In-process stand-in for I2C adapter 0 ("/dev/i2c/0") with the motherboard's
// serial EEPROM at address 0x57: 8 KiB, two address bytes, 16-byte pages that
// wrap within themselves, and a busy time after each write cycle during which
// the part does not answer. Its memory is kept in a file under the path root.

struct EepromStandinConfig {
    bool bMissing = false;                 // the adapter node does not open
    unsigned long Funcs = 0x0FFF0000ul;    // the adapter's capability mask
    int64_t BusyUs = 5000;                 // write cycle time
    bool bStuckBusy = false;               // never answers after the next write
    int FailReadsFrom = -1;                // byte reads from this index on fail
    int64_t NackCostUs = 100;              // clock time of a transfer the part refuses
};

EepromStandinConfig& eepromStandinConfig();
void eepromStandinReset();

// One write transfer that reached the part: where and how many data bytes.
struct EepromStandinWrite {
    bool bPage;  // a block (page) write, else a single byte
    uint16_t Address;
    int Length;
};
std::vector<EepromStandinWrite>& eepromStandinWrites();

std::string eepromStandinPath();
