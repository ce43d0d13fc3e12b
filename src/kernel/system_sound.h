#pragma once

#include <vector>

#include "base/singleton.h"
#include "kernel/sound_volume.h"

// The cabinet's own sounds (coin, credit, game start) from the system cue
// sheet on locked SEs, which survive every rebuild of the normal list.
class clSystemSound : public teSingleton<clSystemSound> {
public:
    enum _emSystemSound { SYS_COIN_IN = 0, SYS_CREDIT = 1, SYS_GAME_START = 2, SYS_SOUND_NUM = 3 };
    enum { SYSTEM_CUE_SHEET_SLOT = 7, SE_HANDLE_MAX = 4, SYSTEM_VOLUME_SHEET = 3 };

    // Needs the sound singleton.
    static bool create();

    clSystemSound();
    ~clSystemSound() override;

    void play(_emSystemSound hsound_id);
    void stop(_emSystemSound hsound_id);

private:
    bool valid_(int hsound_id) const;

    std::vector<int> m_se_id_container;
    clSoundVolume m_sound_volume;
};

extern const char* const SystemCueSheetFile;
