#pragma once

#include "kelmor/game_def-kelmor.h"
#include "kernel/singleton.h"

// The operator's game settings of the backup image, as far as the game state
// reads them.
struct stGameIo {
    nsKelmorGameDef::emDifficulty m_difficulty = nsKelmorGameDef::DIFFICULTY_NORMAL;
};

// Declaration the frame loop and the game state need until the backup image
// is built.
class clBackup : public teSingleton<clBackup> {
public:
    void update() {}
    stGameIo& getGameIo() { return m_game_io; }

private:
    stGameIo m_game_io;
};
