/*
 * Owns the input device list: the constructor builds two JVS handles, get hands out an entry by
 * index, and exec polls each device once per call. create must run before getInstance, which ends
 * the process when no list exists.
 */
#include "kernel/input_device.h"

#include <cstdio>
#include <cstdlib>

#include "kernel/input_jvs.h"

clInputDevice::clInputDevice() : m_device_list{}, m_numMaxDevices(0), m_debugPadID(0)
{
    m_device_list[0] = new clInputJVS(0);
    m_device_list[1] = new clInputJVS(1);
    m_numMaxDevices = 2;
    // The debug pad is the last device, which is entry 1 when there are two devices.
    m_debugPadID = m_numMaxDevices - 1;
    std::fprintf(stderr, "DebugPad assigned as Input:%d\n", m_debugPadID);
}

clInputDevice::~clInputDevice()
{
    for (int i = 0; i < m_numMaxDevices; ++i) {
        delete m_device_list[i];
        m_device_list[i] = nullptr;
    }
}

bool clInputDevice::create(bool)
{
    if (sm_instance == nullptr) {
        sm_instance = new clInputDevice();
    }
    return true;
}

clInputDevice& clInputDevice::getInstance()
{
    if (sm_instance == nullptr) {
        std::exit(1);
    }
    return *sm_instance;
}

clInputInterface* clInputDevice::get(unsigned i)
{
    if (sm_instance == nullptr) {
        return nullptr;
    }
    // An index at or past the device count answers null, and so do entries 2 and 3 of the four
    // slots.
    return i < static_cast<unsigned>(sm_instance->m_numMaxDevices) ? sm_instance->m_device_list[i] : nullptr;
}

void clInputDevice::exec()
{
    for (int i = 0; i < m_numMaxDevices; ++i) {
        m_device_list[i]->exec();
    }
}
