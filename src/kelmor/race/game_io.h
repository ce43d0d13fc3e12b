#pragma once

#include "carcore/grdcoll_def.h"
#include "base/game_def-kelmor.h"
#include "base/game_io_port.h"
#include "base/singleton.h"

struct stJumpActionPlaneHeader;

// Seconds on the clock at the start, seconds added at each gate (0 = none),
// and laps of the current race.
struct stRaceTimeTableParam {
    int m_first_time;
    int m_lap_add_time[4];
    int m_lap_max;
};

struct stGridSetting {
    float m_x;
    float m_y;
    float m_z;
    float m_dir;  // heading in degrees
};

// x and z of the two ends of a gate line on the ground.
struct stLapLine {
    float m_1[2];
    float m_2[2];
};

// The selection and progress of one play: mode, stage, cars, grid, wins,
// members, difficulty and the race time table, plus the compiled-in stage
// constants. The menus write it, the race reads it. No lock: every user runs
// on the main thread or on a fiber in turn with it.
class clGameIo : public teSingleton<clGameIo>, public clGameIoPort {
public:
    struct sStageParam {
        const stGroundCollHeader* m_grd_header;
        const stPlaneHeader* m_grdw_header;
        const stPlaneHeader* m_grdw_camera_header;
        stGridSetting m_grid_param;      // the time-attack start
        stGridSetting m_grid_param2[3];  // grid origin, column step, row step
        stGridSetting m_grid_param3[10];
        stLapLine m_lap_line[4];  // in course order; gate 0 is the start and finish line
        int m_lap_line_member;
        const stJumpActionPlaneHeader* m_jap_header;
        const char* m_stage_name;
        nsKelmorGameDef::emStageDifficulty m_difficulty;
    };
    static const sStageParam l_stage_param[nsKelmorGameDef::STAGE_ID_TERMINAL];

    // false when the new instance reports an error; it is then discarded.
    static bool create();

    bool begin();
    bool end();

    void setGameMode(nsKelmorGameDef::emGameMode hmode) override;
    void setTwoPlayerSubMode(nsKelmorGameDef::emSubMode2P hmode) { m_sub_mode_2p = hmode; }

    void setDifficulty(nsKelmorGameDef::emDifficulty h) override { m_difficulty = h; }
    nsKelmorGameDef::emDifficulty getDifficulty() const { return m_difficulty; }
    void setWinnerFreeContinue(bool h) override { m_winner_continue = h; }
    bool isWinnerFreeContinue() const { return m_winner_continue; }
    void setMirrorMode(bool h) { m_mirror_mode = h; }
    bool isMirrorMode() const override { return m_mirror_mode; }
    void setMirrorModeStartFlip(bool h) { m_mirror_mode_start_flip = h; }
    bool isMirrorModeStartFlip() const override { return m_mirror_mode_start_flip; }
    nsKelmorGameDef::emGameMode getGameMode() const override { return m_game_mode; }
    nsKelmorGameDef::emSubMode2P getTwoPlayerSubMode() const { return m_sub_mode_2p; }
    void setActiveMachineId(nsKelmorGameDef::emPlayerId h) { m_active_machine_id = h; }
    nsKelmorGameDef::emPlayerId getActiveMachineId() const override { return m_active_machine_id; }
    void setPlayMember(int h) { m_play_member = h; }
    int getPlayMember() const { return m_play_member; }
    void setNavigator(bool h) { m_navigator = h; }
    bool getNavigator() const { return m_navigator; }
    void setMainPlayer(int h) { m_main_player = h; }
    int getMainPlayer() const { return m_main_player; }
    void setStageId(nsKelmorGameDef::emStageId h) { m_stage_id = h; }
    nsKelmorGameDef::emStageId getStageId() const override { return m_stage_id; }
    void setLastStageId(nsKelmorGameDef::emStageId h) { m_last_stage_id = h; }
    nsKelmorGameDef::emStageId getLastStageId() const { return m_last_stage_id; }
    void setCarId(nsKelmorGameDef::emPlayerId p, nsKelmorGameDef::emCarId c) { m_car_id[p] = c; }
    nsKelmorGameDef::emCarId getCarId(nsKelmorGameDef::emPlayerId p) const { return m_car_id[p]; }
    void setOtherCarMember(int h) { m_other_car_member = h; }
    int getOtherCarMember() const { return m_other_car_member; }
    void setCabinetColor(nsKelmorGameDef::emPlayerId p, nsKelmorGameDef::emCabinetColor c) override
    {
        m_cabinet_color[p] = c;
    }
    nsKelmorGameDef::emCabinetColor getCabinetColor(nsKelmorGameDef::emPlayerId p) const { return m_cabinet_color[p]; }
    int getContinuedWinCount(nsKelmorGameDef::emPlayerId p) const { return m_continued_win_counts[p]; }
    nsKelmorGameDef::emPlayerId getRaceWinner() const { return m_idRaceWinner; }
    void setEnding(bool h) { m_ending = h; }
    bool isEnding() const { return m_ending; }
    int getContinueCount() const { return m_continue_num; }
    stRaceTimeTableParam& getRaceTimeTable() { return m_raceTimeTable; }
    const stRaceTimeTableParam& getRaceTimeTable() const { return m_raceTimeTable; }

    void incContinueCount() { ++m_continue_num; }
    void addContinuedWinCount(nsKelmorGameDef::emPlayerId p);
    void updateRaceWinner(nsKelmorGameDef::emPlayerId w);
    int getCurrentStraightWinCount() const { return m_strwin_count; }

    int getStartingGridTable(int i) const { return m_start_grid[i] == -1 ? i : m_start_grid[i]; }
    void setStartingGridTable(int i, int place) { m_start_grid[i] = place; }
    stGridSetting getGridSettingParam(nsKelmorGameDef::emPlayerId p) const;

    static const sStageParam* getStageParam(int hstage) { return &l_stage_param[hstage]; }
    const stGroundCollHeader* getStageColl() const { return stage().m_grd_header; }
    const stPlaneHeader* getStageWall() const { return stage().m_grdw_header; }
    const stPlaneHeader* getStageCameraWall() const { return stage().m_grdw_camera_header; }
    const stJumpActionPlaneHeader* getJumpActionParam() const { return stage().m_jap_header; }
    const stLapLine& getLapLine(int i) const { return stage().m_lap_line[i]; }
    int getLapLineMember() const { return stage().m_lap_line_member; }
    static nsKelmorGameDef::emStageDifficulty getStageDifficulty(nsKelmorGameDef::emStageId s)
    {
        return l_stage_param[s].m_difficulty;
    }
    static int getCourseLapMax(int hstage);
    // The longest a time-attack race on hstage can run, in seconds: the clock
    // at the start and every extension its laps can add, at the most generous
    // difficulty, with the frames the clock stands while they are added.
    static float getTimeAttackLimit(nsKelmorGameDef::emStageId hstage);

    static const char* getCarFileName(nsKelmorGameDef::emCarId id);
    static const char* getCarBodyFileName(nsKelmorGameDef::emCarId id);
    static const char* getCarTireFileName(nsKelmorGameDef::emCarId id, nsKelmorGameDef::emTireDetail d);
    static const char* getShadowCarFileName(nsKelmorGameDef::emCarId id);
    const char* getCarFileName(nsKelmorGameDef::emPlayerId p) const { return getCarFileName(m_car_id[p]); }
    const char* getCarBodyFileName(nsKelmorGameDef::emPlayerId p) const { return getCarBodyFileName(m_car_id[p]); }
    const char* getCarTireFileName(nsKelmorGameDef::emPlayerId p, nsKelmorGameDef::emTireDetail d) const
    {
        return getCarTireFileName(m_car_id[p], d);
    }
    const char* getShadowCarFileName(nsKelmorGameDef::emPlayerId p) const { return getShadowCarFileName(m_car_id[p]); }

    void updateRaceTimeTable();

    bool m_error;
    bool m_navigator;
    bool m_ending;
    bool m_winner_continue;
    bool m_mirror_mode;
    bool m_mirror_mode_start_flip;
    nsKelmorGameDef::emGameMode m_game_mode;
    nsKelmorGameDef::emSubMode2P m_sub_mode_2p;
    nsKelmorGameDef::emStageId m_stage_id;
    nsKelmorGameDef::emStageId m_last_stage_id;
    nsKelmorGameDef::emCarId m_car_id[4];
    int m_start_grid[4];
    int m_continued_win_counts[4];
    int m_strwin_count;
    nsKelmorGameDef::emPlayerId m_idRaceWinner;
    int m_play_member;
    int m_main_player;
    int m_other_car_member;
    nsKelmorGameDef::emPlayerId m_active_machine_id;
    nsKelmorGameDef::emCabinetColor m_cabinet_color[4];
    nsKelmorGameDef::emDifficulty m_difficulty;
    int m_continue_num;
    stRaceTimeTableParam m_raceTimeTable;

    clGameIo();
    ~clGameIo() override;

private:
    const sStageParam& stage() const { return l_stage_param[m_stage_id]; }
    void resetPlay();
};
