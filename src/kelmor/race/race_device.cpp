// The race's device output, until it is built: the device hub steps once a
// frame.
#include "kelmor/device.h"
#include "kelmor/race/race.h"

void clRace::updateDevice()
{
    if (m_device != nullptr) {
        m_device->update();
    }
}
