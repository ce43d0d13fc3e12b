/*
 * Declares the race's sound data. This covers the music file lists, the three race cue-sheet slots
 * and each stage's sheet, the cues for breakable objects, ground classes and result screens, and
 * the full lists of music and voice files. The extern tables are defined in the matching source
 * file and sized by the enums here, so an enum and its table must change together. The nsSoundList
 * lists are inline variables and live in this header itself.
 */
#pragma once

#include <cstdint>

#include "base/game_def-kelmor.h"

// The sound data of a race: music files, race cue sheets and the volume-table
// sheet of each, the listener distance, and the tables of every music and
// voice file by position (a position is also the stream's volume-table id).
namespace nsRaceSound {

// Defined as 2000.0f in the source file. Because it is an extern const, files that only include
// this header cannot see the value at compile time.
extern const float ListenerDist;

// Counts the six entries shared by StreamName and l_BgmFileId.
enum { StreamName_Num = 6 };
// Race music paths; each one also appears in nsSoundList::l_StreamName.
extern const char* const StreamName[StreamName_Num];
// Runs in step with StreamName: entry n is the nsSoundList position of StreamName[n], and so also
// that stream's volume-table id. For example, entry 0 is 5, the position of course1.adx.
extern const int l_BgmFileId[StreamName_Num];

// The values are the cue-sheet slot numbers the loader fills: 0 is common, 1 is stage and 2 is
// menu.
enum _emRaceSheetName { RACESHEET_NAME_COMMON = 0, RACESHEET_NAME_STAGE = 1, RACESHEET_NAME_MENU = 2 };
// RaceSheetNum is the number of slots the loader unloads. StageSheetNum bounds the stage index,
// which the loader clamps into 0 to 3 before looking up l_StageSheet.
enum { RaceSheetNum = 3, StageSheetNum = 4 };
// Entry RACESHEET_NAME_STAGE of both follows the stage at race set-up.
extern const char* l_RaceSheet[RaceSheetNum];
// Both arrays are plain, not const, which is what lets entry 1 be rewritten.
extern int l_RaceSheetId[RaceSheetNum];
// Indexed by stage; every stage shares one file.
extern const char* const l_StageSheet[StageSheetNum];
// Read together with l_StageSheet by stage: the file of stage n loads into slot l_StageSheetId[n],
// which is 1 for every stage.
extern const int l_StageSheetId[StageSheetNum];

// The sound of a breakable kind's hard hit: one cue of the stage sheet each.
enum _emFragileSound : int32_t {
    // The enum's underlying type is fixed at int32_t, and only 0 to 29 index l_FragileSound. This
    // value has no table entry, so it must be tested for before any lookup.
    FGL_SOUND_NONE = -1,  // silent
    FGL_SOUND_BOM = 0,
    FGL_SOUND_WOOD = 1,
    FGL_SOUND_PLATE = 2,
    FGL_SOUND_PYLON = 3,
    FGL_SOUND_TIRE = 4,
    FGL_SOUND_CAMPINGCAR = 5,
    FGL_SOUND_CESSNA = 6,
    FGL_SOUND_CAR = 7,
    FGL_SOUND_ELEPOLE = 8,
    FGL_SOUND_BIGBOM = 9,
    FGL_SOUND_SIGNAL = 10,
    FGL_SOUND_BIGSCREEN = 11,
    FGL_SOUND_IRONTOWER = 12,
    FGL_SOUND_CONIFER = 13,
    FGL_SOUND_KANOO = 14,
    FGL_SOUND_ICEBROCK = 15,
    FGL_SOUND_WATERTANK = 16,
    FGL_SOUND_CONTAINER = 17,
    FGL_SOUND_BIGTREE = 18,
    FGL_SOUND_LODGE = 19,
    FGL_SOUND_ICE = 20,
    FGL_SOUND_YAGURA = 21,
    FGL_SOUND_SNOWBALL = 22,
    FGL_SOUND_CRANE = 23,
    FGL_SOUND_HUGE_PIPE = 24,
    FGL_SOUND_MINI_CAR = 25,
    FGL_SOUND_TANK = 26,
    FGL_SOUND_REBAR = 27,
    FGL_SOUND_STEAM_PIPE = 28,
    FGL_SOUND_BLOCK = 29,
    // Equals the number of kinds and sizes l_FragileSound; it is not itself a sound.
    FGL_SOUND_TERMINATE = 30,
};
typedef _emFragileSound emFragileSound;
// m_sheet is a race sheet slot and m_cue a cue within that sheet. Every entry of l_FragileSound
// uses RACESHEET_NAME_STAGE.
struct stFragileSoundCue {
    int m_sheet;
    int m_cue;
};
// Indexed by the sound kind.
extern const stFragileSoundCue l_FragileSound[FGL_SOUND_TERMINATE];

// Ground classes of the race sound; no ground (a wheel in the air) is -1.
enum _emRaceSoundGrdAtr {
    // NOTHING and FLY share -1, so a switch cannot give each its own case. A std::map keyed by
    // this enum, such as the race sound's ground list, treats them as one key.
    RS_GRDATR_NOTHING = -1,
    RS_GRDATR_FLY = -1,
    RS_GRDATR_ONROAD = 0,
    RS_GRDATR_SAND = 1,
    RS_GRDATR_MAD = 2,
    RS_GRDATR_BOARD_WOOD = 3,
    RS_GRDATR_BOARD_IRON = 4,
    RS_GRDATR_NET = 5,
    RS_GRDATR_DIRT = 6,
    RS_GRDATR_GRASS = 7,
    RS_GRDATR_PUDDLE = 8,
    RS_GRDATR_WATER = 9,
    RS_GRDATR_ICE = 10,
    RS_GRDATR_SNOW = 11,
    RS_GRDATR_SNOW_SOFT = 12,
    RS_GRDATR_SNOW_HARD = 13,
    // Counts the classes 0 to 13 and sizes l_grdatr_se. The value -1 has no entry, so a wheel in
    // the air must be handled before any lookup.
    RS_GRDATR_TERMINATE = 14,
};
typedef _emRaceSoundGrdAtr emRaceSoundGrdAtr;

// m_sheet_no is a race sheet slot and m_cue_no a cue within it. Every entry as defined names slot
// 1.
struct stGrdAtrSE {
    int m_sheet_no;
    int m_cue_no;
};
// The looping cue of each ground class.
extern const stGrdAtrSE l_grdatr_se[RS_GRDATR_TERMINATE];

// Same shape as stGrdAtrSE, with the sheet first. Every entry as defined names slot 0, the common
// sheet.
struct stResultSEData {
    int m_sheet_id;
    int m_cue_id;
};
// Sizes lResultSEData, so a result SE number must lie in 0 to 13.
enum { RESULT_SE_NUM = 14 };
// The result screens' cues, by result SE number.
extern const stResultSEData lResultSEData[RESULT_SE_NUM];

namespace nsSoundList {
// These counts fix the sizes of the two lists. A list given fewer paths than its size leaves the
// rest as null pointers, and one given more fails to compile.
enum { StreamNameNum = 23, VoiceNum = 234 };
// C++17 inline variables: defined in the header, yet a single array across every file that
// includes it, unlike the extern tables. For example, position 5 is course1.adx, the file that
// l_BgmFileId[0] names, and position 18 is result.adx.
inline const char* const l_StreamName[StreamNameNum] = {
    "data-global/sound/bgm/course1mstr.adx",
    "data-global/sound/bgm/course2mstr.adx",
    "data-global/sound/bgm/course3mstr.adx",
    "data-global/sound/bgm/course4mstr.adx",
    "data-global/sound/bgm/timeattackmstr.adx",
    "data-global/sound/bgm/course1.adx",
    "data-global/sound/bgm/course2.adx",
    "data-global/sound/bgm/course3.adx",
    "data-global/sound/bgm/course4.adx",
    "data-global/sound/bgm/time_attack.adx",
    "data-global/sound/bgm/all.adx",
    "data-global/sound/bgm/all_short1.adx",
    "data-global/sound/bgm/ad03.adx",
    "data-global/sound/bgm/ad04.adx",
    "data-global/sound/bgm/goal.adx",
    "data-global/sound/bgm/time_over.adx",
    "data-global/sound/bgm/game_over.adx",
    "data-global/sound/bgm/Advertise_SE.adx",
    "data-global/sound/bgm/result.adx",
    "data-global/sound/bgm/course4_1.adx",
    "data-global/sound/bgm/kl_hana_13a.adx",
    "data-global/sound/bgm/kl_hana_05.adx",
    "data-global/sound/bgm/kl_hana_09a.adx",
};

// Voice file paths by position. The file numbers do not run in step with the positions: position
// 11 is klrv_71b and position 89 is driver01a.
inline const char* const l_Voice[VoiceNum] = {
    "data-global/sound/voice/klrv_60.adx", "data-global/sound/voice/klrv_61.adx", "data-global/sound/voice/klrv_62.adx", "data-global/sound/voice/klrv_63.adx",
    "data-global/sound/voice/klrv_64.adx", "data-global/sound/voice/klrv_65.adx", "data-global/sound/voice/klrv_66.adx", "data-global/sound/voice/klrv_67.adx",
    "data-global/sound/voice/klrv_68.adx", "data-global/sound/voice/klrv_69.adx", "data-global/sound/voice/klrv_70.adx", "data-global/sound/voice/klrv_71b.adx",
    "data-global/sound/voice/klrv_72.adx", "data-global/sound/voice/klrv_73.adx", "data-global/sound/voice/klrv_74.adx", "data-global/sound/voice/klrv_75.adx",
    "data-global/sound/voice/klrv_76.adx", "data-global/sound/voice/klrv_77.adx", "data-global/sound/voice/klrv_78.adx", "data-global/sound/voice/klrv_79.adx",
    "data-global/sound/voice/klrv_80.adx", "data-global/sound/voice/klrv_81.adx", "data-global/sound/voice/klrv_82.adx", "data-global/sound/voice/klrv_83.adx",
    "data-global/sound/voice/klrv_84.adx", "data-global/sound/voice/klrv_84a.adx", "data-global/sound/voice/klrv_85.adx", "data-global/sound/voice/klrv_86.adx",
    "data-global/sound/voice/klrv_87c.adx", "data-global/sound/voice/klrv_88.adx", "data-global/sound/voice/klrv_89.adx", "data-global/sound/voice/klrv_90.adx",
    "data-global/sound/voice/klrv_91.adx", "data-global/sound/voice/klrv_92a.adx", "data-global/sound/voice/klrv_93.adx", "data-global/sound/voice/klrv_94.adx",
    "data-global/sound/voice/klrv_95.adx", "data-global/sound/voice/klrv_96.adx", "data-global/sound/voice/klrv_97.adx", "data-global/sound/voice/klrv_98.adx",
    "data-global/sound/voice/klrv_99.adx", "data-global/sound/voice/klrv_100.adx", "data-global/sound/voice/klrv_101.adx", "data-global/sound/voice/klrv_102.adx",
    "data-global/sound/voice/klrv_103.adx", "data-global/sound/voice/klrv_104.adx", "data-global/sound/voice/klrv_105.adx", "data-global/sound/voice/klrv_106.adx",
    "data-global/sound/voice/klrv_107.adx", "data-global/sound/voice/klrv_108.adx", "data-global/sound/voice/klrv_109.adx", "data-global/sound/voice/klrv_110a.adx",
    "data-global/sound/voice/klrv_111.adx", "data-global/sound/voice/klrv_112.adx", "data-global/sound/voice/klrv_113.adx", "data-global/sound/voice/klrv_114.adx",
    "data-global/sound/voice/klrv_115.adx", "data-global/sound/voice/klrv_116.adx", "data-global/sound/voice/klrv_117a.adx", "data-global/sound/voice/klrv_118.adx",
    "data-global/sound/voice/klrv_119.adx", "data-global/sound/voice/klrv_120.adx", "data-global/sound/voice/klrv_121.adx", "data-global/sound/voice/klrv_122.adx",
    "data-global/sound/voice/klrv_123.adx", "data-global/sound/voice/klrv_124.adx", "data-global/sound/voice/klrv_125.adx", "data-global/sound/voice/klrv_126.adx",
    "data-global/sound/voice/klrv_127.adx", "data-global/sound/voice/klrv_127a.adx", "data-global/sound/voice/klrv_127b.adx", "data-global/sound/voice/klrv_128a.adx",
    "data-global/sound/voice/klrv_130a.adx", "data-global/sound/voice/klrv_131.adx", "data-global/sound/voice/klrv_132.adx", "data-global/sound/voice/klrv_133.adx",
    "data-global/sound/voice/klrv_134.adx", "data-global/sound/voice/klrv_135.adx", "data-global/sound/voice/klrv_136.adx", "data-global/sound/voice/klrv_137.adx",
    "data-global/sound/voice/klrv_138.adx", "data-global/sound/voice/klrv_139.adx", "data-global/sound/voice/klrv_170.adx", "data-global/sound/voice/klrv_171e.adx",
    "data-global/sound/voice/klrv_172.adx", "data-global/sound/voice/klrv_173.adx", "data-global/sound/voice/klrv_174a.adx", "data-global/sound/voice/klrv_176c.adx",
    "data-global/sound/voice/klrv_177.adx", "data-global/sound/voice/driver01a.adx", "data-global/sound/voice/final02b.adx", "data-global/sound/voice/klrv_200.adx",
    "data-global/sound/voice/klrv_200a.adx", "data-global/sound/voice/klrv_200b.adx", "data-global/sound/voice/klrv_201.adx", "data-global/sound/voice/klrv_202.adx",
    "data-global/sound/voice/klrv_203.adx", "data-global/sound/voice/klrv_204.adx", "data-global/sound/voice/klrv_204a.adx", "data-global/sound/voice/klrv_205.adx",
    "data-global/sound/voice/klrv_205a.adx", "data-global/sound/voice/klrv_205b.adx", "data-global/sound/voice/klrv_206.adx", "data-global/sound/voice/klrv_206a.adx",
    "data-global/sound/voice/klrv_206b.adx", "data-global/sound/voice/klrv_207.adx", "data-global/sound/voice/klrv_207a.adx", "data-global/sound/voice/klrv_207b.adx",
    "data-global/sound/voice/klrv_208.adx", "data-global/sound/voice/klrv_208a.adx", "data-global/sound/voice/klrv_208b.adx", "data-global/sound/voice/klrv_209.adx",
    "data-global/sound/voice/klrv_209a.adx", "data-global/sound/voice/klrv_209b.adx", "data-global/sound/voice/klrv_210.adx", "data-global/sound/voice/klrv_211.adx",
    "data-global/sound/voice/klrv_212.adx", "data-global/sound/voice/klrv_213.adx", "data-global/sound/voice/klrv_213a.adx", "data-global/sound/voice/klrv_214.adx",
    "data-global/sound/voice/klrv_214a.adx", "data-global/sound/voice/klrv_215.adx", "data-global/sound/voice/klrv_215a.adx", "data-global/sound/voice/klrv_216.adx",
    "data-global/sound/voice/klrv_217.adx", "data-global/sound/voice/klrv_218.adx", "data-global/sound/voice/klrv_219.adx", "data-global/sound/voice/klrv_220.adx",
    "data-global/sound/voice/klrv_220a.adx", "data-global/sound/voice/klrv_221.adx", "data-global/sound/voice/klrv_222.adx", "data-global/sound/voice/klrv_222a.adx",
    "data-global/sound/voice/klrv_223.adx", "data-global/sound/voice/klrv_223a.adx", "data-global/sound/voice/klrv_224.adx", "data-global/sound/voice/klrv_225.adx",
    "data-global/sound/voice/klrv_226.adx", "data-global/sound/voice/klrv_227.adx", "data-global/sound/voice/klrv_228.adx", "data-global/sound/voice/klrv_229.adx",
    "data-global/sound/voice/klrv_230.adx", "data-global/sound/voice/klrv_231.adx", "data-global/sound/voice/klrv_232.adx", "data-global/sound/voice/klrv_233.adx",
    "data-global/sound/voice/klrv_233a.adx", "data-global/sound/voice/klrv_233b.adx", "data-global/sound/voice/klrv_234.adx", "data-global/sound/voice/klrv_234a.adx",
    "data-global/sound/voice/klrv_234b.adx", "data-global/sound/voice/klrv_235.adx", "data-global/sound/voice/klrv_236.adx", "data-global/sound/voice/klrv_237.adx",
    "data-global/sound/voice/klrv_238.adx", "data-global/sound/voice/klrv_239.adx", "data-global/sound/voice/klrv_240.adx", "data-global/sound/voice/klrv_241.adx",
    "data-global/sound/voice/klrv_242.adx", "data-global/sound/voice/klrv_243.adx", "data-global/sound/voice/klrv_243a.adx", "data-global/sound/voice/klrv_244.adx",
    "data-global/sound/voice/klrv_244a.adx", "data-global/sound/voice/klrv_106a.adx", "data-global/sound/voice/klrv_98a.adx", "data-global/sound/voice/klrv_101b.adx",
    "data-global/sound/voice/klrv_245.adx", "data-global/sound/voice/klrv_245a.adx", "data-global/sound/voice/klrv_245b.adx", "data-global/sound/voice/klrv_300.adx",
    "data-global/sound/voice/klrv_300a.adx", "data-global/sound/voice/klrv_301.adx", "data-global/sound/voice/klrv_301a.adx", "data-global/sound/voice/klrv_302.adx",
    "data-global/sound/voice/klrv_302a.adx", "data-global/sound/voice/klrv_302b.adx", "data-global/sound/voice/klrv_303.adx", "data-global/sound/voice/klrv_303a.adx",
    "data-global/sound/voice/klrv_303b.adx", "data-global/sound/voice/klrv_304.adx", "data-global/sound/voice/klrv_304a.adx", "data-global/sound/voice/klrv_305.adx",
    "data-global/sound/voice/klrv_305a.adx", "data-global/sound/voice/klrv_306.adx", "data-global/sound/voice/klrv_306a.adx", "data-global/sound/voice/klrv_307.adx",
    "data-global/sound/voice/klrv_307a.adx", "data-global/sound/voice/klrv_308.adx", "data-global/sound/voice/klrv_308a.adx", "data-global/sound/voice/klrv_309.adx",
    "data-global/sound/voice/klrv_309a.adx", "data-global/sound/voice/klrv_310.adx", "data-global/sound/voice/klrv_310a.adx", "data-global/sound/voice/klrv_311.adx",
    "data-global/sound/voice/klrv_311a.adx", "data-global/sound/voice/klrv_312.adx", "data-global/sound/voice/klrv_312a.adx", "data-global/sound/voice/klrv_313.adx",
    "data-global/sound/voice/klrv_314.adx", "data-global/sound/voice/klrv_315.adx", "data-global/sound/voice/klrv_316.adx", "data-global/sound/voice/klrv_317.adx",
    "data-global/sound/voice/klrv_318.adx", "data-global/sound/voice/klrv_318a.adx", "data-global/sound/voice/klrv_319.adx", "data-global/sound/voice/klrv_319a.adx",
    "data-global/sound/voice/klrv_320.adx", "data-global/sound/voice/klrv_320a.adx", "data-global/sound/voice/klrv_321.adx", "data-global/sound/voice/klrv_321a.adx",
    "data-global/sound/voice/klrv_321b.adx", "data-global/sound/voice/klrv_322.adx", "data-global/sound/voice/klrv_323.adx", "data-global/sound/voice/klrv_324.adx",
    "data-global/sound/voice/klrv_324a.adx", "data-global/sound/voice/klrv_324b.adx", "data-global/sound/voice/klrv_325.adx", "data-global/sound/voice/klrv_326.adx",
    "data-global/sound/voice/klrv_327.adx", "data-global/sound/voice/klrv_328.adx", "data-global/sound/voice/klrv_328a.adx", "data-global/sound/voice/klrv_329.adx",
    "data-global/sound/voice/klrv_330.adx", "data-global/sound/voice/klrv_331.adx", "data-global/sound/voice/klrv_332.adx", "data-global/sound/voice/klrv_332a.adx",
    "data-global/sound/voice/klrv_332b.adx", "data-global/sound/voice/klrv_333.adx", "data-global/sound/voice/klrv_333a.adx", "data-global/sound/voice/klrv_333b.adx",
    "data-global/sound/voice/klrv_334.adx", "data-global/sound/voice/klrv_335.adx", "data-global/sound/voice/klrv_336.adx", "data-global/sound/voice/klrv_337.adx",
    "data-global/sound/voice/klrv_337a.adx", "data-global/sound/voice/klrv_337b.adx",
};

}  // namespace nsSoundList

}  // namespace nsRaceSound
