#pragma once

#include "kernel/singleton.h"

// Declaration the frame loop needs until the motion seat is built.
class clKelmorSheetDevice : public teSingleton<clKelmorSheetDevice> {
public:
    bool cancelTestMode() { return false; }
};
