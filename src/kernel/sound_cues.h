#pragma once

// Every cue the game plays, by volume sheet: one list for the program, the
// data writer and the tests. A cue's sheet number is the one of the volume
// tables (0 common, 1 stage, 2 menu, 3 system). Header-only, so the data
// writer needs no library of the program.
struct stSoundCue {
    int m_sheet;
    int m_cue;
    bool m_loop;
    const char* m_use;
};

// The cue-sheet file of each volume sheet (the stage sheet of every stage).
inline const char* const l_CueSheetFile[4] = {
    "data-global/sound/se/common.csb",
    "data-global/sound/se/landform_01.csb",
    "data-global/sound/se/menu.csb",
    "data-global/sound/se/system.csb",
};

inline const stSoundCue l_SoundCue[] = {
    // common.csb: cars, countdown, alarms.
    {0, 1, true, "engine, load"},
    {0, 19, true, "engine, off-load"},
    {0, 21, true, "engine, cross-fade"},
    {0, 22, true, "other car engine 1"},
    {0, 36, true, "boost loop"},
    {0, 37, false, "boost start"},
    {0, 39, false, "countdown"},
    {0, 40, false, "countdown go"},
    {0, 41, false, "goal"},
    {0, 42, false, "time alarm 1"},
    {0, 43, false, "time alarm 2"},
    {0, 44, false, "lap"},
    {0, 48, false, "car hit"},
    {0, 49, false, "throttle off"},
    {0, 51, false, "landing"},
    {0, 57, false, "rival boost alert"},
    {0, 63, false, "one-shot"},
    {0, 64, true, "other car engine 2"},
    {0, 66, true, "other car engine 3"},
    // landform_01.csb: the stage: ground, splashes, ambience, herd.
    {1, 1, true, "squeal 0"},
    {1, 7, false, "wood"},
    {1, 8, true, "ground: mud"},
    {1, 14, true, "ground: road, wood, grass, ice, snow"},
    {1, 15, true, "ground: sand, dirt, snow"},
    {1, 22, true, "squeal 1"},
    {1, 38, false, "splash"},
    {1, 39, true, "ground: water"},
    {1, 41, false, "hit"},
    {1, 59, false, "took down"},
    {1, 84, true, "herd"},
    {1, 91, false, "small splash"},
    {1, 92, false, "one-shot"},
    {1, 97, false, "final lap"},
    {1, 105, true, "ground: net"},
    {1, 106, true, "ground: iron board"},
    {1, 110, true, "ambience"},
    {1, 117, true, "factory ambience A"},
    {1, 118, true, "factory ambience B"},
    {1, 120, true, "factory ambience"},
    {1, 121, true, "factory hall"},
    {1, 125, false, "count up"},
    {1, 137, true, "ground: puddle"},
    // menu.csb: the select screens.
    {2, 0, false, "choice"},
    {2, 1, false, "camera move"},
    {2, 4, false, "miss choice"},
    {2, 5, false, "cursor move"},
    {2, 6, false, "cursor move 1"},
    {2, 9, false, "cursor move 2"},
    {2, 10, false, "not choice"},
    // system.csb: coin, credit, game start.
    {3, 1, false, "coin and credit"},
    {3, 56, false, "game start"},
};

inline const int SoundCueNum = static_cast<int>(sizeof l_SoundCue / sizeof l_SoundCue[0]);
