/*
 * Defines the race sound tables declared in the matching header.
 */
#include "kelmor/sound/race_sound_table.h"

namespace nsRaceSound {

const float ListenerDist = 2000.0f;

const char* const StreamName[StreamName_Num] = {
    "data-global/sound/bgm/course1.adx",     "data-global/sound/bgm/course2.adx",
    "data-global/sound/bgm/course3.adx",     "data-global/sound/bgm/time_attack.adx",
    "data-global/sound/bgm/course4.adx",     "data-global/sound/bgm/result.adx",
};
// Each entry is the position of the same file in nsSoundList::l_StreamName. For example,
// course1.adx is entry 5 there and result.adx is entry 18.
const int l_BgmFileId[StreamName_Num] = {5, 6, 7, 9, 8, 18};

// Not const, unlike the other tables, so entry 1 can be rewritten.
const char* l_RaceSheet[RaceSheetNum] = {
    "data-global/sound/se/common.csb",
    "data-global/sound/se/landform_01.csb",
    "data-global/sound/se/menu.csb",
};
int l_RaceSheetId[RaceSheetNum] = {0, 1, 2};
// All four stages name the same file and slot 1.
const char* const l_StageSheet[StageSheetNum] = {
    "data-global/sound/se/landform_01.csb",
    "data-global/sound/se/landform_01.csb",
    "data-global/sound/se/landform_01.csb",
    "data-global/sound/se/landform_01.csb",
};
const int l_StageSheetId[StageSheetNum] = {1, 1, 1, 1};

// Indexed by emRaceSoundGrdAtr 0 to 13, and every entry is on sheet 1. Classes may share a cue:
// ONROAD, BOARD_WOOD, GRASS, ICE, SNOW_SOFT and SNOW_HARD all use cue 14.
const stGrdAtrSE l_grdatr_se[RS_GRDATR_TERMINATE] = {
    {1, 14}, {1, 15}, {1, 8},  {1, 14}, {1, 106}, {1, 105}, {1, 15},
    {1, 14}, {1, 137}, {1, 39}, {1, 14}, {1, 15},  {1, 14},  {1, 14},
};

// Every entry is on sheet 0. The cue numbers are not in index order, so entry 12 is cue 80 and
// entry 13 is cue 76.
const stResultSEData lResultSEData[RESULT_SE_NUM] = {
    {0, 71}, {0, 72}, {0, 73}, {0, 74}, {0, 75}, {0, 77}, {0, 78},
    {0, 79}, {0, 81}, {0, 82}, {0, 83}, {0, 85}, {0, 80}, {0, 76},
};

// Entry n belongs to emFragileSound n; FGL_SOUND_NONE has no entry.
const stFragileSoundCue l_FragileSound[FGL_SOUND_TERMINATE] = {
    {RACESHEET_NAME_STAGE, 23}, {RACESHEET_NAME_STAGE, 24}, {RACESHEET_NAME_STAGE, 27}, {RACESHEET_NAME_STAGE, 48},
    {RACESHEET_NAME_STAGE, 113}, {RACESHEET_NAME_STAGE, 50}, {RACESHEET_NAME_STAGE, 51}, {RACESHEET_NAME_STAGE, 52},
    {RACESHEET_NAME_STAGE, 56}, {RACESHEET_NAME_STAGE, 57}, {RACESHEET_NAME_STAGE, 58}, {RACESHEET_NAME_STAGE, 59},
    {RACESHEET_NAME_STAGE, 81}, {RACESHEET_NAME_STAGE, 82}, {RACESHEET_NAME_STAGE, 93}, {RACESHEET_NAME_STAGE, 83},
    {RACESHEET_NAME_STAGE, 66}, {RACESHEET_NAME_STAGE, 67}, {RACESHEET_NAME_STAGE, 89}, {RACESHEET_NAME_STAGE, 90},
    {RACESHEET_NAME_STAGE, 102}, {RACESHEET_NAME_STAGE, 49}, {RACESHEET_NAME_STAGE, 116}, {RACESHEET_NAME_STAGE, 126},
    {RACESHEET_NAME_STAGE, 127}, {RACESHEET_NAME_STAGE, 130}, {RACESHEET_NAME_STAGE, 133}, {RACESHEET_NAME_STAGE, 134},
    {RACESHEET_NAME_STAGE, 135}, {RACESHEET_NAME_STAGE, 136},
};

}  // namespace nsRaceSound
