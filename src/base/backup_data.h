#pragma once

#include <cstddef>
#include <cstdint>

#include "base/game_def-kelmor.h"
#include "base/port.h"

// The image kept in the baseboard's backup SRAM: every field at its stored
// offset, little-endian, enums 32 bits, flags one byte. The structures are the
// stored bytes, so an image is read and written as one block.

// Calibration of one input device.
struct stVolumeSetting {
    int32_t m_center;
    int32_t m_width;
    int32_t m_accel[2];  // minimum, maximum
    int32_t m_brake[2];
};
static_assert(sizeof(stVolumeSetting) == 24, "stored size");

struct stHardSetting {
    int32_t m_motion_level;    // emKelmorSheetCabinetMotionLevel; 0: no motion seat
    int32_t m_trq_level;       // emSteerDeviceTRQLevel
    int32_t m_link_id;         // this cabinet's number in the link
    int32_t m_total_machine;   // linked cabinets
    uint8_t m_no_cost_2play;   // bool
    uint8_t m_pad[3];
};
static_assert(offsetof(stHardSetting, m_trq_level) == 4, "stored offset");
static_assert(offsetof(stHardSetting, m_link_id) == 8, "stored offset");
static_assert(offsetof(stHardSetting, m_total_machine) == 12, "stored offset");
static_assert(offsetof(stHardSetting, m_no_cost_2play) == 16, "stored offset");
static_assert(sizeof(stHardSetting) == 20, "stored size");

struct stTeamwork {
    uint32_t m_play_count;
    uint32_t m_percent_hist[10];  // bands of ten per cent; band 9 holds 90 and above
    float m_average_teamwork;
    float m_highest_teamwork;
    float m_worst_teamwork;
};
static_assert(offsetof(stTeamwork, m_percent_hist) == 4, "stored offset");
static_assert(offsetof(stTeamwork, m_average_teamwork) == 44, "stored offset");
static_assert(offsetof(stTeamwork, m_highest_teamwork) == 48, "stored offset");
static_assert(offsetof(stTeamwork, m_worst_teamwork) == 52, "stored offset");
static_assert(sizeof(stTeamwork) == 56, "stored size");

// Plays of one stage in one mode index.
struct stMode {
    uint32_t m_one_player_player_member_one_count;
    uint32_t m_one_player_player_member_two_count;  // reserved
    uint32_t m_two_player_player_member_two_count;
    uint32_t m_play_count;
    uint32_t m_goal_count;
    uint32_t m_continue_count;
};
static_assert(sizeof(stMode) == 24, "stored size");

// Two-entry counters: entry 0 plays that are not versus, entry 1 versus.
struct stStage {
    uint16_t m_motion_stop_count;
    uint16_t m_motion_resume_count;
    uint32_t m_driver_change_count;
    uint32_t m_boost_full_count;
    uint32_t m_sheetbealt_count;     // reserved
    uint32_t m_floor_sensor_count;   // reserved
    uint32_t m_num_play[2];
    uint32_t m_num_boost_info[2];
    uint32_t m_num_boost_use[2];
    uint32_t m_num_no_takedown_game[2];
    uint32_t m_num_rival_takedown[2];
    uint32_t m_num_other_takedown[2];
    uint32_t m_num_landing[2];
    uint32_t m_num_landing_count[2][5];
    stMode m_mode[5];
};
static_assert(offsetof(stStage, m_motion_resume_count) == 2, "stored offset");
static_assert(offsetof(stStage, m_driver_change_count) == 4, "stored offset");
static_assert(offsetof(stStage, m_boost_full_count) == 8, "stored offset");
static_assert(offsetof(stStage, m_sheetbealt_count) == 12, "stored offset");
static_assert(offsetof(stStage, m_floor_sensor_count) == 16, "stored offset");
static_assert(offsetof(stStage, m_num_play) == 20, "stored offset");
static_assert(offsetof(stStage, m_num_boost_info) == 28, "stored offset");
static_assert(offsetof(stStage, m_num_boost_use) == 36, "stored offset");
static_assert(offsetof(stStage, m_num_no_takedown_game) == 44, "stored offset");
static_assert(offsetof(stStage, m_num_rival_takedown) == 52, "stored offset");
static_assert(offsetof(stStage, m_num_other_takedown) == 60, "stored offset");
static_assert(offsetof(stStage, m_num_landing) == 68, "stored offset");
static_assert(offsetof(stStage, m_num_landing_count) == 76, "stored offset");
static_assert(offsetof(stStage, m_mode) == 116, "stored offset");
static_assert(sizeof(stStage) == 236, "stored size");

struct stBookkeeping {
    stTeamwork m_teamwork;
    stStage m_stage[nsKelmorGameDef::STAGE_ID_TERMINAL];
    uint32_t m_play_average_count[11];  // plays per play-time band
    uint32_t m_total_play_time;         // seconds, wraps
    uint32_t m_shortest_play_time;      // 0: no play yet
    uint32_t m_longest_play_time;
    uint8_t m_steer_device_center[2];
    uint8_t m_pad[2];
    uint32_t m_car_selected[3][6];  // [game mode][player car]
};

struct stGameIo {
    int32_t m_difficulty;             // emDifficulty
    int32_t m_befor_play_difficulty;  // reserved
    int32_t m_speed_meter_mark;       // emSpeedMeterMark
    int32_t m_language_mode;          // emLanguageMode
    uint32_t m_total_time;            // operating seconds, held at 0xFFFFFFFF
    int32_t m_cabinet_color;          // emCabinetColor
    uint8_t m_adv_sound;              // bool: sound in the attract mode
    uint8_t m_winner_continue;        // bool: the versus winner continues free
    uint8_t m_adv_motion;             // bool: seat motion in the attract mode
    uint8_t m_teamrank_month;         // month stamp of the last team-ranking reset
};
static_assert(offsetof(stGameIo, m_befor_play_difficulty) == 4, "stored offset");
static_assert(offsetof(stGameIo, m_speed_meter_mark) == 8, "stored offset");
static_assert(offsetof(stGameIo, m_language_mode) == 12, "stored offset");
static_assert(offsetof(stGameIo, m_total_time) == 16, "stored offset");
static_assert(offsetof(stGameIo, m_cabinet_color) == 20, "stored offset");
static_assert(offsetof(stGameIo, m_adv_sound) == 24, "stored offset");
static_assert(offsetof(stGameIo, m_winner_continue) == 25, "stored offset");
static_assert(offsetof(stGameIo, m_adv_motion) == 26, "stored offset");
static_assert(offsetof(stGameIo, m_teamrank_month) == 27, "stored offset");
static_assert(sizeof(stGameIo) == 28, "stored size");

// Ranking rows are packed: a team row's time lies unaligned at byte 13. Read
// and write their multi-byte fields by value (or memcpy), never by reference.
struct __attribute__((packed)) stTimeRanking {
    uint32_t m_time_attack_time;  // milliseconds
    char m_time_attack_str[4];    // no terminator
    uint8_t m_time_attack_car_id;
    uint8_t m_time_attack_use_boost_num;
    uint8_t m_time_attack_motion_button;
    void init(int hrank);
};
static_assert(offsetof(stTimeRanking, m_time_attack_str) == 4, "stored offset");
static_assert(offsetof(stTimeRanking, m_time_attack_car_id) == 8, "stored offset");
static_assert(offsetof(stTimeRanking, m_time_attack_use_boost_num) == 9, "stored offset");
static_assert(offsetof(stTimeRanking, m_time_attack_motion_button) == 10, "stored offset");
static_assert(sizeof(stTimeRanking) == 11, "stored size");

struct __attribute__((packed)) stTeamRanking {
    uint32_t m_team_work_total_score;
    char m_team_work_str_1[4];
    char m_team_work_str_2[4];
    uint8_t m_team_work_car_id;
    uint32_t m_team_work_time;  // milliseconds, unaligned
    uint8_t m_team_work_team_score;
    uint8_t m_team_work_motion_button;
    uint8_t m_team_work_use_boost_num;
    void init(int hrank);
};
static_assert(offsetof(stTeamRanking, m_team_work_str_1) == 4, "stored offset");
static_assert(offsetof(stTeamRanking, m_team_work_str_2) == 8, "stored offset");
static_assert(offsetof(stTeamRanking, m_team_work_car_id) == 12, "stored offset");
static_assert(offsetof(stTeamRanking, m_team_work_time) == 13, "stored offset");
static_assert(offsetof(stTeamRanking, m_team_work_team_score) == 17, "stored offset");
static_assert(offsetof(stTeamRanking, m_team_work_motion_button) == 18, "stored offset");
static_assert(offsetof(stTeamRanking, m_team_work_use_boost_num) == 19, "stored offset");
static_assert(sizeof(stTeamRanking) == 20, "stored size");

struct stRankingMemory {
    static constexpr int RANK_MAX = 20;
    stTimeRanking m_time_ranking[nsKelmorGameDef::STAGE_ID_TERMINAL][RANK_MAX];
    stTeamRanking m_team_ranking[nsKelmorGameDef::STAGE_ID_TERMINAL][RANK_MAX];
    void init();           // every row its default
    void clearTeamwork();  // team rows their default, times kept
};
static_assert(offsetof(stRankingMemory, m_team_ranking) == 880, "stored offset");
static_assert(sizeof(stRankingMemory) == 2480, "stored size");

// A stage's time-attack record run: one row per value of the race lap
// counter; column 0 the speed at the crossing, 1 to 3 at a quarter, half and
// three quarters of the section. -1 is "not sampled".
struct stTARaceData {
    int32_t speed_data[9][4];
    int32_t init_data;  // 1 once a record run is stored
};
static_assert(offsetof(stTARaceData, init_data) == 144, "stored offset");
static_assert(sizeof(stTARaceData) == 148, "stored size");

struct stBackupData {
    uint8_t dummy[12];  // the record header: CRC and id, filled by the record service
    uint8_t m_region;   // emRegionCode the data was written for
    uint8_t m_pad[3];
    stVolumeSetting m_steer_device[2];
    stHardSetting m_hard_setting;
    stBookkeeping m_bookkeeping;
    stGameIo m_game_io;
    stRankingMemory m_ranking_memory;
    stTARaceData m_time_attack_data[nsKelmorGameDef::STAGE_ID_TERMINAL];
};
static_assert(offsetof(stBackupData, m_region) == 12, "stored offset");
static_assert(offsetof(stBackupData, m_steer_device) == 16, "stored offset");
static_assert(offsetof(stBackupData, m_hard_setting) == 64, "stored offset");
static_assert(offsetof(stBackupData, m_bookkeeping) == 84, "stored offset");
static_assert(offsetof(stBackupData, m_bookkeeping.m_teamwork.m_percent_hist) == 88, "stored offset");
static_assert(offsetof(stBackupData, m_bookkeeping.m_teamwork.m_average_teamwork) == 128, "stored offset");
static_assert(offsetof(stBackupData, m_bookkeeping.m_stage) == 140, "stored offset");
static_assert(offsetof(stBackupData, m_bookkeeping.m_stage[1]) == 376, "stored offset");
static_assert(offsetof(stBackupData, m_bookkeeping.m_play_average_count) == 1084, "stored offset");
static_assert(offsetof(stBackupData, m_bookkeeping.m_total_play_time) == 1128, "stored offset");
static_assert(offsetof(stBackupData, m_bookkeeping.m_shortest_play_time) == 1132, "stored offset");
static_assert(offsetof(stBackupData, m_bookkeeping.m_longest_play_time) == 1136, "stored offset");
static_assert(offsetof(stBackupData, m_bookkeeping.m_steer_device_center) == 1140, "stored offset");
static_assert(offsetof(stBackupData, m_bookkeeping.m_car_selected) == 1144, "stored offset");
static_assert(offsetof(stBackupData, m_game_io) == 1216, "stored offset");
static_assert(offsetof(stBackupData, m_ranking_memory) == 1244, "stored offset");
static_assert(offsetof(stBackupData, m_ranking_memory.m_team_ranking) == 2124, "stored offset");
static_assert(offsetof(stBackupData, m_time_attack_data) == 3724, "stored offset");
static_assert(sizeof(stBookkeeping) == 1132, "stored size");
static_assert(sizeof(stBackupData) == 4316, "stored size");

struct stBackupData2 {
    uint8_t dummy[12];
    stVolumeSetting m_steer_device[2];
};
static_assert(offsetof(stBackupData2, m_steer_device) == 12, "stored offset");
static_assert(sizeof(stBackupData2) == 60, "stored size");

// The in-memory image as the libraries below the game reach it: its
// settings, and the frame loop's write of it. The records' backup owner
// implements it.
class clBackupPort : public tePort<clBackupPort> {
public:
    virtual stBackupData& getData() = 0;
    virtual bool write() = 0;
    virtual void update() = 0;
};
