#pragma once

#include "kelmor/game_def-kelmor.h"
#include "kernel/singleton.h"

// The operator's game settings of the backup image, as far as the game state,
// the link and the sprite catalogue read them.
struct stGameIo {
    nsKelmorGameDef::emDifficulty m_difficulty = nsKelmorGameDef::DIFFICULTY_NORMAL;
    nsKelmorGameDef::emCabinetColor m_cabinet_color = nsKelmorGameDef::CABINET_COLOR_YELLOW;
    bool m_winner_continue = true;
    int m_language_mode = nsKelmorGameDef::LANGUAGE_MODE_JP;
    int m_speed_meter_mark = nsKelmorGameDef::SPEED_METER_MARK_KM;
    bool m_attract_sound = true;   // attract replays play sound
    bool m_attract_motion = true;  // attract replays move the seat
};

// Declaration the frame loop, the game state, the link and the sprite
// catalogue need until the backup image is built.
class clBackup : public teSingleton<clBackup> {
public:
    struct stHardSetting {
        int m_motion_level = 0;  // the cabinet motion level; 0: no motion
    };
    struct stData {
        stGameIo m_game_io;
        stHardSetting m_hard_setting;
    };

    void update() {}
    stGameIo& getGameIo() { return m_data.m_game_io; }

    // A stage's best time-attack run: its speed record as the race keeps it.
    static constexpr int TIME_ATTACK_DATA_BYTES = 148;
    unsigned char m_time_attack_data[nsKelmorGameDef::STAGE_ID_TERMINAL][TIME_ATTACK_DATA_BYTES] = {};

    // Hard setting: the number of linked cabinets.
    int m_total_machine = 1;

    stData m_data;
};
