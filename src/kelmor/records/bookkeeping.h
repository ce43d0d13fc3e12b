#pragma once

#include <cstdint>

#include "kelmor/records/game_backup.h"
#include "base/game_def-kelmor.h"
#include "base/clock.h"
#include "base/singleton.h"
#include "service/bookkeeping_viewer.h"

// The play statistics the operator reads in the test mode. A working copy of
// the image's block collects the counts of a play; endPlay copies it back
// and requests a backup write.
class clBookkeeping : public teSingleton<clBookkeeping>, public clBookkeepingPlayPort {
public:
    enum emPlayStyle {
        PLAY_STYLE_ONE_PLAYER_ONLY = 0,
        PLAY_STYLE_ONE_PLAYER_SIDE_LIVE = 1,
        PLAY_STYLE_TWO_PLAYER = 2,
        PLAY_STYLE_TERMINAL = 3,
    };
    static constexpr int BAND_MAX = 10;
    static constexpr uint32_t PLAY_TIME_LIMIT = 2000;  // seconds a play counts at most

    // Play times are measured on hclock's monotonic reading.
    static bool create(const stBookkeeping& hinitial_data, clClock& hclock = clClock::system());
    ~clBookkeeping() override;

    // The band limits from the script; without it they are all 0.
    bool ReadPlaytimeList();
    stBookkeeping& getBookkeepingWork() override { return m_bookkeeping; }
    bool isRaceRunning() const override;
    bool isError() const { return m_error; }
    int getModeWorkIndex() const;
    int lAverageTimeIndexGet(unsigned long htime) const;
    void setSteerDeviceCenter(int hdevice, unsigned char hvalue);
    unsigned char getSteerDeviceCenter(int hdevice) const;
    bool isPlay() const { return m_play; }

    void startPlay(bool isContinueMode);
    void setStage(nsKelmorGameDef::emStageId hstage);
    void setMode(nsKelmorGameDef::emGameMode hmode);
    void setPlayMember(emPlayStyle hstyle);
    void endPlay();

    void startRace(nsKelmorGameDef::emStageId) {}
    void endRace(float htime, bool hgoal);
    void addDispBoostGuideCount();
    void addBoostUseCount();
    void addBoostFullCount();
    void addDriverChangeCount();
    void addRivalTakedownCount();
    void addOtherTakedownCount();
    void addJumpActionCount(int hstat);
    void addMotionStopCount();
    void addMotionStopResumeCount();
    void addSheetBealtCount() {}
    void addmFloorSensorCount() {}
    void addTeamworkResult(float hpercentage);
    void date_clear();

    // The bookkeeping defaults: every field 0, both steering centres 127.
    static void defaults(stBookkeeping* hdata);

private:
    clBookkeeping(const stBookkeeping& hinitial_data, clClock& hclock);
    // The stage block race counters go to, or null outside a counted play.
    stStage* raceStage_();
    int versusEntry_() const;

    bool m_error = false;
    bool m_play = false;
    bool m_isContinueMode = false;
    int m_num_takedown = 0;
    int64_t m_play_time = -1;  // monotonic microseconds at the play's start; -1 before the first
    nsKelmorGameDef::emGameMode m_game_mode = nsKelmorGameDef::GAME_MODE_NO;
    nsKelmorGameDef::emStageId m_stage_id = nsKelmorGameDef::STAGE_ID_NO;
    uint32_t m_list[BAND_MAX] = {};
    stBookkeeping m_bookkeeping;
    clClock& m_clock;
};
