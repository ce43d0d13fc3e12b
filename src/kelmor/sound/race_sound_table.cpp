#include "kelmor/sound/race_sound_table.h"

namespace nsRaceSound {

const float ListenerDist = 2000.0f;

const char* const StreamName[StreamName_Num] = {
    "data-global/sound/bgm/course1.adx",     "data-global/sound/bgm/course2.adx",
    "data-global/sound/bgm/course3.adx",     "data-global/sound/bgm/time_attack.adx",
    "data-global/sound/bgm/course4.adx",     "data-global/sound/bgm/result.adx",
};
const int l_BgmFileId[StreamName_Num] = {5, 6, 7, 9, 8, 18};

const char* l_RaceSheet[RaceSheetNum] = {
    "data-global/sound/se/common.csb",
    "data-global/sound/se/landform_01.csb",
    "data-global/sound/se/menu.csb",
};
int l_RaceSheetId[RaceSheetNum] = {0, 1, 2};
const char* const l_StageSheet[StageSheetNum] = {
    "data-global/sound/se/landform_01.csb",
    "data-global/sound/se/landform_01.csb",
    "data-global/sound/se/landform_01.csb",
    "data-global/sound/se/landform_01.csb",
};
const int l_StageSheetId[StageSheetNum] = {1, 1, 1, 1};

}  // namespace nsRaceSound
