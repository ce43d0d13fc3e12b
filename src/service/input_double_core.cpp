/*
 * Keeps one process-wide pair of menu inputs, built for devices 0 and 1. create must run before
 * getInstance or get, because they end the process otherwise, and update runs device 0's input
 * before device 1's.
 */
#include "service/input_double_core.h"

#include <cstdlib>

clInputDoubleCore::clInputDoubleCore() : m_device{new clMenuInput(0), new clMenuInput(1)} {}

clInputDoubleCore::~clInputDoubleCore()
{
    for (clMenuInput* m : m_device) delete m;
}

bool clInputDoubleCore::create()
{
    // Repeated calls keep the first pair.
    if (sm_instance == nullptr) {
        sm_instance = new clInputDoubleCore();
    }
    return true;
}

clInputDoubleCore& clInputDoubleCore::getInstance()
{
    if (sm_instance == nullptr) {
        std::exit(1);
    }
    return *sm_instance;
}

clMenuInput* clInputDoubleCore::get(unsigned i)
{
    // Only 0 and 1; a huge index must not wrap into a negative one.
    return i < 2 ? getInstance().m_device[i] : nullptr;
}

void clInputDoubleCore::update()
{
    m_device[0]->exec();
    m_device[1]->exec();
}
