/*
 * Simulates the LPC bridge's GPIO I/O ports as a map of 32-bit registers keyed by port number,
 * filled with start values during static initialisation. amPortReadPciConfig reports GpioBase and
 * SecondBase in a PCI config image. amPortIn32 and amPortOut32 read and write the map. The switch
 * byte appears as active-low levels in the register at GpioBase + 0x38. Each amPortSetIopl call
 * with a positive level rereads a settings file that can refuse the call, hide the bridge or set
 * the switches. The portioStandin calls give tests the same state, with every map access taken
 * under l_mutex.
 */
#include "standin/portio/portio_standin.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>

#include "base/root_path.h"
#include "platform/amPort.h"

namespace {

const char* const kSettingsFile = "/var/lib/kelmor/standin/portio.conf";

std::mutex l_mutex;
PortioStandinConfig l_config;
// A port not in the map reads as 0xFFFFFFFF.
std::map<uint16_t, uint32_t> l_regs;
int l_iopl = 0;

// Level register bits of the switch byte's bits 0..7 (levels are active low).
const int kSwitchPins[8] = {2, 3, 4, 7, 8, 9, 10, 11};

// Switches 0x05 (bits 0 and 2) clear register bits 2 and 4, giving 0xFFFFFFEB.
uint32_t SwitchLevels(uint8_t switches)
{
    uint32_t levels = 0xFFFFFFFFu;
    for (int bit = 0; bit < 8; ++bit) {
        if (switches & (1 << bit)) {
            levels &= ~(1u << kSwitchPins[bit]);
        }
    }
    return levels;
}

// Each line is "key value", and a line whose first word begins with # is skipped. A missing file
// changes nothing. Flags already set stay set, because a later load never clears them.
void LoadSettings()
{
    std::ifstream in(RootPath(kSettingsFile));
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        std::istringstream words(line);
        std::string key, value;
        if (!(words >> key) || key[0] == '#') {
            continue;
        }
        words >> value;
        if (key == "switches") {
            char* end = nullptr;
            // Base 0 accepts decimal, 0x hexadecimal and leading-zero octal; trailing text or a
            // value above 255 is rejected.
            unsigned long v = std::strtoul(value.c_str(), &end, 0);
            if (value.empty() || *end != '\0' || v > 0xFF) {
                std::fprintf(stderr, "%s:%d: switches wants a byte, not \"%s\"\n", kSettingsFile,
                             number, value.c_str());
                continue;
            }
            l_config.Switches = uint8_t(v);
        } else if (key == "iopl" && value == "refused") {
            l_config.bIoplRefused = true;
        } else if (key == "lpc" && value == "absent") {
            l_config.bLpcAbsent = true;
        } else {
            std::fprintf(stderr, "%s:%d: unknown setting \"%s\"\n", kSettingsFile, number,
                         line.c_str());
        }
    }
    // The level register is rewritten so that switches from the file take effect without a reset.
    l_regs[uint16_t(l_config.GpioBase + 0x38)] = SwitchLevels(l_config.Switches);
}

void ResetRegisters()
{
    l_regs.clear();
    // Only these ports start with values; every other port reads 0xFFFFFFFF until it is written.
    l_regs[uint16_t(l_config.GpioBase + 0x00)] = 0x1A003180u;
    l_regs[uint16_t(l_config.GpioBase + 0x0C)] = 0x00180000u;  // LEDs dark
    l_regs[uint16_t(l_config.GpioBase + 0x30)] = 0x00000003u;
    l_regs[uint16_t(l_config.SecondBase + 0x34)] = 0x00000060u;
    l_regs[uint16_t(l_config.GpioBase + 0x38)] = SwitchLevels(l_config.Switches);
}

// l_config is defined earlier in this file, so it is initialised before this constructor reads its
// bases.
struct Init {
    Init() { ResetRegisters(); }
} l_init;

}  // namespace

PortioStandinConfig& portioStandinConfig()
{
    return l_config;
}

void portioStandinReset()
{
    std::lock_guard<std::mutex> lock(l_mutex);
    // The reset does not reread the settings file.
    l_config = PortioStandinConfig();
    l_iopl = 0;
    ResetRegisters();
}

void portioStandinSetSwitches(uint8_t switches)
{
    std::lock_guard<std::mutex> lock(l_mutex);
    l_config.Switches = switches;
    l_regs[uint16_t(l_config.GpioBase + 0x38)] = SwitchLevels(switches);
}

uint32_t portioStandinRegister(uint16_t port)
{
    std::lock_guard<std::mutex> lock(l_mutex);
    auto it = l_regs.find(port);
    return it != l_regs.end() ? it->second : 0xFFFFFFFFu;
}

void portioStandinSetRegister(uint16_t port, uint32_t value)
{
    std::lock_guard<std::mutex> lock(l_mutex);
    l_regs[port] = value;
}

int portioStandinIopl()
{
    std::lock_guard<std::mutex> lock(l_mutex);
    return l_iopl;
}

#ifndef KELMOR_CABINET_HARDWARE
int amPortSetIopl(int level)
{
    std::lock_guard<std::mutex> lock(l_mutex);
    if (level > 0) {
        LoadSettings();
        if (l_config.bIoplRefused) {
            return -1;
        }
    }
    l_iopl = level;
    return 0;
}

int amPortReadPciConfig(const char* system_path, Uint8* out, int size)
{
    std::lock_guard<std::mutex> lock(l_mutex);
    // Both bases lie below 0x5C, with the last one written at 0x58..0x5B, so a smaller buffer is
    // refused; the reported length is capped at 256.
    if (l_config.bLpcAbsent || std::strcmp(system_path, "/proc/bus/pci/00/1f.0") != 0 ||
        size < 0x5C) {
        return -1;
    }
    std::memset(out, 0, size_t(size));
    uint32_t gpio = l_config.GpioBase | 1u;  // bit 0 marks an I/O space base
    uint32_t second = l_config.SecondBase | 1u;
    std::memcpy(out + 0x58, &gpio, 4);
    std::memcpy(out + 0x40, &second, 4);
    return size < 256 ? size : 256;
}

Uint32 amPortIn32(Uint16 port)
{
    std::lock_guard<std::mutex> lock(l_mutex);
    auto it = l_regs.find(port);
    return it != l_regs.end() ? it->second : 0xFFFFFFFFu;
}

void amPortOut32(Uint16 port, Uint32 value)
{
    std::lock_guard<std::mutex> lock(l_mutex);
    // Writes to the level register are dropped, so the switches change only through the
    // configuration.
    if (port != uint16_t(l_config.GpioBase + 0x38)) {  // levels are inputs
        l_regs[port] = value;
    }
}

void amPortOut8(Uint16, Uint8)
{
    // Port 0x80 is only a bus delay.
}
#endif
