/*
 * Lists every sound cue as a sheet number, a cue number within that sheet, a loop flag and a short
 * description of its use, and names the cue-sheet file of each of the four sheets. A cue is found
 * by taking m_sheet as the index into l_CueSheetFile and m_cue as the cue inside that file. The
 * same sheet and cue pair is the key clSoundVolume uses for a cue's volume and frame count.
 * Everything is inline constant data, so each file that includes it sees the same table.
 */
#pragma once

// Every cue the game plays, by volume sheet: one list for the program, the
// data writer and the tests. A cue's sheet number is the one of the volume
// tables (0 common, 1 stage, 2 menu, 3 system). Header-only, so the data
// writer needs no library of the program.
struct stSoundCue {
    // Index into l_CueSheetFile and the first key of clSoundVolume::getSEVolume, from 0 to 3;
    // every entry below uses one of these four.
    int m_sheet;
    // Cue number inside that sheet's file; the same number can appear on different sheets, as 1
    // does on sheets 0, 1 and 3.
    int m_cue;
    // True for cues that keep playing, such as engines, ground surfaces and ambience; false for
    // single-shot cues.
    bool m_loop;
    // Description only; it can repeat across sheets ("one-shot" on 0 and 1), and its numbers are
    // labels, not cue numbers.
    const char* m_use;
};

// The cue-sheet file of each volume sheet (the stage sheet of every stage).
inline const char* const l_CueSheetFile[4] = {
    "data-global/sound/se/common.csb",
    "data-global/sound/se/landform_01.csb",
    "data-global/sound/se/menu.csb",
    "data-global/sound/se/system.csb",
};

// Entries are grouped by sheet from 0 to 3 and, within a sheet, ordered by rising cue number, with
// no sheet and cue pair repeated.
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
    {0, 55, false, "race frame 1"},
    {0, 56, false, "race frame 2"},
    {0, 57, false, "rival boost alert"},
    {0, 62, false, "lock-on"},
    {0, 63, false, "one-shot"},
    {0, 64, true, "other car engine 2"},
    {0, 66, true, "other car engine 3"},
    {0, 71, false, "result 1"},
    {0, 72, false, "race frame 3, result 2"},
    {0, 73, false, "result 3"},
    {0, 74, false, "result 4"},
    {0, 75, false, "result 5"},
    {0, 76, false, "result 14"},
    {0, 77, false, "result 6"},
    {0, 78, false, "result 7"},
    {0, 79, false, "result 8"},
    {0, 80, false, "result 13"},
    {0, 81, false, "result 9"},
    {0, 82, false, "result 10"},
    {0, 83, false, "result 11"},
    {0, 85, false, "result 12"},
    // landform_01.csb: the stage: ground, splashes, ambience, herd.
    {1, 1, true, "squeal 0"},
    {1, 7, false, "wood"},
    {1, 8, true, "ground: mud"},
    {1, 12, true, "ambience"},
    {1, 14, true, "ground: road, wood, grass, ice, snow"},
    {1, 15, true, "ground: sand, dirt, snow"},
    {1, 22, true, "squeal 1"},
    {1, 23, false, "breakable 1"},
    {1, 24, false, "breakable 2"},
    {1, 27, false, "breakable 3"},
    {1, 38, false, "splash"},
    {1, 39, true, "ground: water"},
    {1, 41, false, "hit"},
    {1, 48, false, "breakable 4"},
    {1, 49, false, "breakable 22"},
    {1, 50, false, "breakable 6"},
    {1, 51, false, "breakable 7"},
    {1, 52, false, "breakable 8"},
    {1, 56, false, "breakable 9"},
    {1, 57, false, "breakable 10"},
    {1, 58, false, "breakable 11"},
    {1, 59, false, "took down, breakable 12"},
    {1, 66, false, "breakable 17"},
    {1, 67, false, "breakable 18"},
    {1, 81, false, "breakable 13"},
    {1, 82, false, "breakable 14"},
    {1, 83, false, "breakable 16"},
    {1, 84, true, "herd"},
    {1, 89, false, "breakable 19"},
    {1, 90, false, "breakable 20"},
    {1, 91, false, "small splash"},
    {1, 92, false, "one-shot"},
    {1, 93, false, "breakable 15"},
    {1, 97, false, "final lap"},
    {1, 102, false, "breakable 21"},
    {1, 105, true, "ground: net"},
    {1, 106, true, "ground: iron board"},
    {1, 110, false, "boost full"},
    {1, 113, false, "breakable 5"},
    {1, 116, false, "breakable 23"},
    {1, 117, true, "factory ambience A"},
    {1, 118, true, "factory ambience B"},
    {1, 120, true, "factory ambience"},
    {1, 121, true, "factory hall"},
    {1, 125, false, "count up"},
    {1, 126, false, "breakable 24"},
    {1, 127, false, "breakable 25"},
    {1, 130, false, "breakable 26"},
    {1, 133, false, "breakable 27"},
    {1, 134, false, "breakable 28"},
    {1, 135, false, "breakable 29"},
    {1, 136, false, "breakable 30"},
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

// Entry count taken from the array size, 98 here (36, 53, 7 and 2 per sheet), so adding an entry
// needs no count change.
inline const int SoundCueNum = static_cast<int>(sizeof l_SoundCue / sizeof l_SoundCue[0]);
