/*
 * Declares the game's shared enumerations and limits: stages, modes, cars, players, difficulties,
 * cabinet options, and versus and lap constants. The backup records size their arrays by these
 * counts, so STAGE_ID_TERMINAL fixes part of the stored image layout.
 */
#pragma once

// The game definitions every subsystem shares. In each enumeration the
// TERMINAL enumerator is the count; TOP and END name the first and last valid
// values, both inclusive.
namespace nsKelmorGameDef {

enum emStageId {
    // -1 marks no stage. Aliases such as STAGE_ID_DEFAULT share a value with a real stage, so a
    // switch listing both fails to compile.
    STAGE_ID_NO = -1,
    STAGE_ID_GRAND_CANYON = 0,
    STAGE_ID_TOP = STAGE_ID_GRAND_CANYON,
    STAGE_ID_JUNGLE_MOUNTAIN = 1,
    STAGE_ID_DEFAULT = STAGE_ID_JUNGLE_MOUNTAIN,
    STAGE_ID_ICE_SNOW = 2,
    STAGE_ID_FACTORY = 3,
    STAGE_ID_END = STAGE_ID_FACTORY,
    // STAGE_ID_END_ and STAGE_ID_TERMINAL are both 4, one past the last stage.
    STAGE_ID_END_ = 4,
    STAGE_ID_TERMINAL = 4,
};

// GAME_MODE_TERMINAL, 3, matches the first dimension of the stored car-selection counts.
enum emGameMode {
    GAME_MODE_NO = -1,
    GAME_MODE_SINGLE = 0,
    GAME_MODE_TIMEATTACK = 1,
    GAME_MODE_VERSUS = 2,
    GAME_MODE_TERMINAL = 3,
};

enum emSubMode2P {
    SUBMODE_2P_NO = -1,
    SUBMODE_2P_UNISON_MODE = 0,
    SUBMODE_2P_DRIVER_CHANGE = 1,
    SUBMODE_2P_TERMINAL = 2,
};

enum emCarType {
    CAR_TYPE_Q1 = 0,
    CAR_TYPE_TOP = CAR_TYPE_Q1,
    CAR_TYPE_Q2 = 1,
    CAR_TYPE_Q3 = 2,
    CAR_TYPE_END = CAR_TYPE_Q3,
    CAR_TYPE_TERMINAL = 3,
};

// Ids 0 to 5 are player cars, two per car type (A and B), and ids 6 to 26 are the other cars,
// seven per type. The MEMBER values are the sizes of those ranges, 6 and 21.
enum emCarId {
    CAR_ID_Q1_A = 0,
    CAR_ID_Q1_B = 1,
    CAR_ID_Q2_A = 2,
    CAR_ID_Q2_B = 3,
    CAR_ID_Q3_A = 4,
    CAR_ID_Q3_B = 5,
    CAR_ID_Q1_OC1 = 6,
    CAR_ID_Q1_OC2 = 7,
    CAR_ID_Q1_OC3 = 8,
    CAR_ID_Q1_OC4 = 9,
    CAR_ID_Q1_OC5 = 10,
    CAR_ID_Q1_OC6 = 11,
    CAR_ID_Q1_OC7 = 12,
    CAR_ID_Q2_OC1 = 13,
    CAR_ID_Q2_OC2 = 14,
    CAR_ID_Q2_OC3 = 15,
    CAR_ID_Q2_OC4 = 16,
    CAR_ID_Q2_OC5 = 17,
    CAR_ID_Q2_OC6 = 18,
    CAR_ID_Q2_OC7 = 19,
    CAR_ID_Q3_OC1 = 20,
    CAR_ID_Q3_OC2 = 21,
    CAR_ID_Q3_OC3 = 22,
    CAR_ID_Q3_OC4 = 23,
    CAR_ID_Q3_OC5 = 24,
    CAR_ID_Q3_OC6 = 25,
    CAR_ID_Q3_OC7 = 26,
    CAR_ID_TERMINAL = 27,
    CAR_ID_TOP = 0,
    CAR_ID_END = 26,
    CAR_ID_PLAYER_CAR_TOP = 0,
    CAR_ID_PLAYER_CAR_END = 5,
    CAR_ID_OTHER_CAR_TOP = 6,
    CAR_ID_OTHER_CAR_END = 26,
    CAR_ID_PLAYER_CAR_MEMBER = 6,
    CAR_ID_OTHER_CAR_MEMBER = 21,
    CAR_ID_DEFAULT = 0,
};

// Ids 0 to 3 are the player slots and 4 to 23 the PLAYER_COM range of 20 ids, the same count as
// OTHER_CAR_MAX; 24 covers all of them.
enum emPlayerId {
    PLAYER_ID_NO = -1,
    PLAYER_ID_1 = 0,
    PLAYER_ID_2 = 1,
    PLAYER_ID_3 = 2,
    PLAYER_ID_4 = 3,
    PLAYER_ID_TOP = PLAYER_ID_1,
    PLAYER_ID_END = PLAYER_ID_4,
    PLAYER_ID_TERMINAL = 4,
    PLAYER_COM_TOP = 4,
    PLAYER_COM_END = 23,
    PLAYER_ALL_ID_TOP = 0,
    PLAYER_ALL_ID_END = 23,
    PLAYER_ALL_ID_TERMINAL = 24,
};

enum emTireDetail {
    TIRE_DETAIL_LOW = 0,
    TIRE_DETAIL_TOP = TIRE_DETAIL_LOW,
    TIRE_DETAIL_MID = 1,
    TIRE_DETAIL_HI = 2,
    TIRE_DETAIL_END = TIRE_DETAIL_HI,
    TIRE_DETAIL_TERMINAL = 3,
};

// stGameIo stores the difficulty in m_difficulty as a 32-bit integer, so renumbering these values
// changes the meaning of saved settings.
enum emDifficulty {
    DIFFICULTY_VERY_EASY = 0,
    DIFFICULTY_EASY = 1,
    DIFFICULTY_NORMAL = 2,
    DIFFICULTY_HARD = 3,
    DIFFICULTY_VERY_HARD = 4,
    DIFFICULTY_TERMINAL = 5,
};

enum emSpeedMeterMark {
    SPEED_METER_MARK_KM = 0,
    SPEED_METER_MARK_MILE = 1,
    SPEED_METER_MARK_TERMINAL = 2,
};

enum emStageDifficulty {
    STAGE_DIFFICULTY_EASY = 0,
    STAGE_DIFFICULTY_MIDIUM = 1,
    STAGE_DIFFICULTY_HARD = 2,
    STAGE_DIFFICULTY_VERY_HARD = 3,
    STAGE_DIFFICULTY_TERMINAL = 4,
};

// Each stage's difficulty, by stage id: the stage constants of the race and
// the link's stage vote read it.
constexpr emStageDifficulty STAGE_DIFFICULTY[STAGE_ID_TERMINAL] = {
    STAGE_DIFFICULTY_EASY, STAGE_DIFFICULTY_MIDIUM, STAGE_DIFFICULTY_HARD, STAGE_DIFFICULTY_VERY_HARD};

// Cabinet colour and language are also stored as 32-bit values in stGameIo.
enum emCabinetColor {
    CABINET_COLOR_ORANGE = 0,
    CABINET_COLOR_BLUE = 1,
    CABINET_COLOR_YELLOW = 2,
    CABINET_COLOR_GREEN = 3,
    CABINET_COLOR_TERMINAL = 4,
};

enum emLanguageMode {
    LANGUAGE_MODE_JP = 0,
    LANGUAGE_MODE_US = 1,
    LANGUAGE_MODE_CN = 2,
    LANGUAGE_MODE_TERMINAL = 3,
};

enum emUnisonState {
    UNISON_STATE_SEPARATE = 0,
    UNISON_STATE_CONTACT = 1,
    UNISON_STATE_COMBINE = 2,
    UNISON_STATE_TERMINAL = 3,
};

// A car's standing in the race, and the race's as a whole.
enum emRaceStatus {
    // RACE_STATUS_RUNNING is 0, so a zeroed status reads as running.
    RACE_STATUS_RUNNING = 0,
    RACE_STATUS_LOSS_TIME = 1,
    RACE_STATUS_TIME_OUT = 2,
    RACE_STATUS_GOAL = 3,
    RACE_STATUS_TERMINAL = 4,
};

const int LAP_COUNT_MAX = 20;
const int OTHER_CAR_MAX = 20;
const float VERSUS_DIFF_TIME = 1000.0f;
const float VERSUS_MAX_LOSS_TIME = 10.0f;
const float VERSUS_MAX_TIME = 99.0f;

}  // namespace nsKelmorGameDef
