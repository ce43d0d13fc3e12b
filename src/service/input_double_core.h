#pragma once

#include "kernel/singleton.h"

// Declaration the frame loop needs until menu input is built.
class clInputDoubleCore : public teSingleton<clInputDoubleCore> {
public:
    void update() {}
};
