#pragma once

#include "base/game_def-kelmor.h"
#include "base/singleton.h"

// Loads the race cue sheets (slots 0 to 2) once, and builds and releases the
// SE and stream objects of each race for the race sound.
class clRaceSoundLoader : public teSingleton<clRaceSoundLoader> {
public:
    enum { RACE_SE_HANDLE_NUM = 48, RACE_STREAM_OBJ_NUM = 8 };

    // Needs the sound singleton.
    static bool create();

    clRaceSoundLoader();
    ~clRaceSoundLoader() override;

    void loadSheet();
    void unloadSheet();
    void createHandle();
    void deleteHandle();
    void resetManager();

private:
    nsKelmorGameDef::emStageId m_stage_id;
};
