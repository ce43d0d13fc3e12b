#pragma once

#include <vector>

#include "base/singleton.h"
#include "service/menu_input.h"

// One menu input per player position, run every frame after the input devices.
class clInputDoubleCore : public teSingleton<clInputDoubleCore> {
public:
    static bool create();
    // The pair; a caller that finds none ends the process.
    static clInputDoubleCore& getInstance();
    static clMenuInput* get(unsigned i);
    void update();
    ~clInputDoubleCore() override;

private:
    clInputDoubleCore();
    std::vector<clMenuInput*> m_device;
};
