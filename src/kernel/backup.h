#pragma once

#include "kelmor/game_def-kelmor.h"
#include "kernel/singleton.h"

// The operator's game settings of the backup image, as far as the game state
// and the link read them.
struct stGameIo {
    nsKelmorGameDef::emDifficulty m_difficulty = nsKelmorGameDef::DIFFICULTY_NORMAL;
    nsKelmorGameDef::emCabinetColor m_cabinet_color = nsKelmorGameDef::CABINET_COLOR_YELLOW;
    bool m_winner_continue = true;
};

// Declaration the frame loop, the game state and the link need until the
// backup image is built.
class clBackup : public teSingleton<clBackup> {
public:
    void update() {}
    stGameIo& getGameIo() { return m_game_io; }

    // Hard setting: the number of linked cabinets.
    int m_total_machine = 1;

private:
    stGameIo m_game_io;
};
