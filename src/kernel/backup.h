#pragma once

#include "kelmor/game_def-kelmor.h"
#include "kernel/singleton.h"

// Declaration the frame loop and the sprite catalogue need until the backup
// image is built.
class clBackup : public teSingleton<clBackup> {
public:
    struct stGameIoSetting {
        int m_language_mode = nsKelmorGameDef::LANGUAGE_MODE_JP;
    };
    struct stData {
        stGameIoSetting m_game_io;
    };

    void update() {}

    stData m_data;
};
