#pragma once

#include "kernel/input_interface.h"
#include "base/singleton.h"

// The list of input devices, run once per frame: entry 0 the left handle,
// entry 1 the right one.
class clInputDevice : public teSingleton<clInputDevice> {
public:
    // The bool (no I/O board found) changes nothing.
    static bool create(bool no_node = false);
    // The list; a caller that finds none ends the process.
    static clInputDevice& getInstance();
    static clInputInterface* get(unsigned i);
    static int getMaxDevicesNum() { return getInstance().m_numMaxDevices; }
    static int getDebugPadID() { return getInstance().m_debugPadID; }
    static clInputInterface* getDebugPad() { return get(static_cast<unsigned>(getDebugPadID())); }
    void exec();
    ~clInputDevice() override;

    // Owned; open so that a test can stand a device of its own in an entry.
    clInputInterface* m_device_list[4];
    int m_numMaxDevices;
    int m_debugPadID;

private:
    clInputDevice();
};
