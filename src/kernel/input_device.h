#pragma once

#include <cstdint>

#include "kernel/singleton.h"

// Declaration the frame loop needs until the input devices are built: device
// 0's switch bits, which the development pad sets.
class clInputDevice : public teSingleton<clInputDevice> {
public:
    class clDevice {
    public:
        bool chkSW(uint32_t mask) const { return (m_sw & mask) != 0; }
        bool chkOnSW(uint32_t mask) const { return (m_on_sw & mask) != 0; }
        uint32_t m_sw = 0;     // held
        uint32_t m_on_sw = 0;  // newly pressed this frame
    };

    static bool create()
    {
        if (sm_instance == nullptr) {
            sm_instance = new clInputDevice();
        }
        return true;
    }
    static clDevice* get(int hid) { return (sm_instance != nullptr && hid == 0) ? &sm_instance->m_device : nullptr; }
    void exec() {}

private:
    clDevice m_device;
};
