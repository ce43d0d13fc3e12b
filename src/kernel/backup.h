#pragma once

#include "kernel/singleton.h"

// Declaration the frame loop needs until the backup image is built.
class clBackup : public teSingleton<clBackup> {
public:
    void update() {}
};
