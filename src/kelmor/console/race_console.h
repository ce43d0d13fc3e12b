/*
 * Declares the race HUD class and the stage-name plate timer it owns. clRaceConsole holds one
 * unique_ptr per HUD part and result screen; many of them stay null depending on mode, team play,
 * language and demo. Its inline setters forward to a part only when that part exists, and its
 * accessors expose each part and the batcher to readers outside the class.
 */
#pragma once

#include <memory>

#include "carcore/mmath.h"
#include "kelmor/console/console_object.h"
#include "kelmor/console/race_console_boost.h"
#include "kelmor/console/race_console_boost_bonus.h"
#include "kelmor/console/race_console_boost_point.h"
#include "kelmor/console/race_console_driver_change.h"
#include "kelmor/console/race_console_jump_pop.h"
#include "kelmor/console/race_console_lap_count.h"
#include "kelmor/console/race_console_laptime.h"
#include "kelmor/console/race_console_loss_time.h"
#include "kelmor/console/race_console_position.h"
#include "kelmor/console/race_console_ghost_guide.h"
#include "kelmor/console/race_console_fragile_navi.h"
#include "kelmor/console/race_console_map.h"
#include "kelmor/console/race_console_rival_navi.h"
#include "kelmor/console/race_result_single.h"
#include "kelmor/console/race_result_single_2handle.h"
#include "kelmor/console/race_result_vs.h"
#include "kelmor/console/race_result_vs_2handle.h"
#include "kelmor/console/ta_race_result.h"
#include "kelmor/console/race_console_start_finish.h"
#include "kelmor/console/race_console_time.h"
#include "kelmor/console/race_console_takedown.h"
#include "kelmor/console/race_console_time_extend.h"
#include "kelmor/console/race_console_unison_mode.h"
#include "kelmor/console/race_console_vs_position.h"
#include "kelmor/console/race_console_win_num.h"
#include "kelmor/console/race_console_you_lose.h"
#include "base/game_def-kelmor.h"
#include "kernel/fbo_id.h"

class clSpriteManager;

// The stage-name plate of the CN cabinet: shown for 90 run calls after a
// wait of 15.
struct clStageNameDisp {
    // Steps the wait, show, done timer once per call.
    void update();

    clSpriteManager* _pSpriteManager = nullptr;
    int _nSubMode = 0;  // 0 waiting, 1 showing, 2 done
    // Chosen from clRaceConsole::l_stage_plate by stage id; only ids above 0 are drawn.
    int m_id = -1;      // global image id of the plate, -1 none
    // Counts down the first 15 calls, then is reloaded with 90 for the showing time.
    int m_wait = 15;
    // True only while _nSubMode is 1.
    bool m_disp = false;
};

// The race HUD: one per race (and per replay demo), with its own batcher and
// one object per part. It picks the parts by mode, team play and language,
// takes the race's values through small setters, advances the parts in the
// state of a run id, draws them through its batcher and the console layers,
// and at the end of the race makes the result screen of the mode.
class clRaceConsole {
public:
    typedef nsKelmorGameDef::emGameMode emGameMode;
    typedef nsKelmorGameDef::emPlayerId emPlayerId;
    typedef nsKelmorGameDef::emStageId emStageId;
    // Capacity handed to the console's clSpriteManager when it is built.
    static const int SPRITE_PACKET_MAX = 800;
    // Image ids loaded by the constructor and freed by the destructor, so they stay loaded for the
    // console's whole life.
    static const int l_pack_images[5];
    // One plate image per stage id 0..3, used only with the CN language.
    static const int l_stage_plate[4];
    static const int MIRROR_SIGN_IMAGE = 1788;

    // Builds only the parts the mode needs; with his_demo set, only the boost parts exist and the
    // run id starts at 4.
    clRaceConsole(emGameMode hgameMode, emPlayerId hplayer_id, emStageId hstage_id, int hentry_car_num,
                  bool his_demo);
    virtual ~clRaceConsole();
    clRaceConsole(const clRaceConsole&) = delete;
    clRaceConsole& operator=(const clRaceConsole&) = delete;

    // Call at the goal before the goal-data setters, which drop their data until a matching screen
    // exists.
    void createResult(emGameMode hmode);
    // Run ids: 0 runs the race parts, 1 and 2 the single or versus result screens (2 with the
    // start-finish part as well), 3 the time-attack result and 4 the demo boost parts; other ids
    // update nothing.
    void run(int run_id);
    // Draws for the run id stored by the last run call.
    void draw();
    // Draws the rival navi and fragile navi only in run id 0, before the goal and with the
    // countdown flag on.
    void draw_model();
    void setTimeExtend(int add_time, float hlap_time);

    // Each inline setter below does nothing when its part was not built for this mode.
    void setLap(int n) { m_cnsl_lap_count ? m_cnsl_lap_count->setLap(n) : void(); }
    void setLapAll(int n);
    void setTotalTime(float s) { m_cnsl_laptime ? m_cnsl_laptime->setTotalTime(s) : void(); }
    void setLapTime(float s) { m_cnsl_laptime ? m_cnsl_laptime->setZoneTime(s) : void(); }
    void setLapTime_LapOver(float s, int lap) { m_cnsl_laptime ? m_cnsl_laptime->setTrueLapTime(s, lap) : void(); }
    void setTopTime(float s) { m_cnsl_laptime ? m_cnsl_laptime->setTopTime(s) : void(); }
    // The limit time goes to the time part, not the lap-time part.
    void setTimeLimit(float s) { m_cnsl_time ? m_cnsl_time->setTime(s) : void(); }
    void setupLossTime(emPlayerId p);
    void setGoalPlayerLossTime(emPlayerId p);
    // Ranks count from 0; the position part counts from 1.
    void setRank(int r) { m_cnsl_position ? m_cnsl_position->setCarPosition(plusOne_(r)) : void(); }
    // A total of n cars also reaches the part as n + 1.
    void setRankAll(int n) { m_cnsl_position ? m_cnsl_position->setTotalCarPosition(plusOne_(n)) : void(); }
    void setBoostGauge(float power, bool boosting);
    // The boost-point and boost parts always exist, so these two forward without a check.
    void setBoostPoint(int n) { m_cnsl_boost_point->setBoostPoint(n); }
    void setSpeed(int kmh);
    void setSoundFlag(bool h) { m_cnsl_boost->setSoundFlag(h); }
    void setStartFlag(bool h) { m_cnsl_rival_navi ? m_cnsl_rival_navi->setStartFlag(h) : void(); }
    void showRivalNavi(bool h) { m_draw_rival_navi = h; }
    void startTakeDown() { m_cnsl_takedown ? m_cnsl_takedown->startTakeDown() : void(); }
    void setPosition(emPlayerId p, const clVector3& pos, float);
    void setCameraPosition(float x, float y, float z)
    {
        m_cnsl_rival_navi ? m_cnsl_rival_navi->setCameraPosition(x, y, z) : void();
    }
    void setWinNum(int n, bool h) { m_cnsl_win_num ? m_cnsl_win_num->setWinNum(n, h) : void(); }
    void setGhostGuide() { m_cnsl_ghost_guide ? m_cnsl_ghost_guide->start() : void(); }
    // Both give 0 when there is no unison-mode part.
    float getHandleBounce() const { return m_cnsl_unison_mode ? m_cnsl_unison_mode->getHandleBounce() : 0.0f; }
    int getUnisonState() const { return m_cnsl_unison_mode ? int(m_cnsl_unison_mode->getUnisonState()) : 0; }
    void setStart() { m_cnsl_start_finish ? m_cnsl_start_finish->setStart() : void(); }
    // -1 when no start-finish part exists, as in the demo.
    int getNowFrame_StartObj() const { return m_cnsl_start_finish ? m_cnsl_start_finish->getNowFrame_StartObj() : -1; }
    void setTimeUp() { m_cnsl_start_finish ? m_cnsl_start_finish->setTimeUp() : void(); }
    void setFinish() { m_cnsl_start_finish ? m_cnsl_start_finish->setFinish() : void(); }
    // Gates the dial composite, the rival navi and draw_model; the unison-mode part receives the
    // inverse of this flag.
    void setCountDownConsoleDisp(bool h) { _bDispFlag_CountDown = h; }
    bool getCountDownConsoleDisp() const { return _bDispFlag_CountDown; }
    void setYouLose();

    // The single or versus result screen that exists.
    void setGoalData(bool goal, int rank, float time, int point, int landing, int attack, int race_mode,
                     const cRaceLandData* land_data, int rankin_rank);
    void setGoalClose();
    bool getCloseFlg() const;
    void setGoalRankDate(int rank);
    void setVSResultSyncFlag();
    bool isVSResultWaitSync() const;
    // The time-attack result screen.
    void setTAGoalDate(emStageId stage, int lap_num, int lap_max, int rank, float total_time, const float* lap_times,
                       int total_rank, int dayry_rank, int point, const void* land_data);
    void setTAGoalClose();
    int getTARaceStatus() const;

    // Read by the race, the result screens and tests.
    clSpriteManager& getSpriteManager() { return *m_sprite_manager; }
    int getRunId() const { return m_run_id; }
    bool isGoal() const { return m_is_goal; }
    // The race is over for this cabinet: the race parts of the HUD stop.
    void setIsGoal() { m_is_goal = true; }
    // Number of frames the mirror sign has been drawn; this count drives mirrorFlip.
    int getMirrorCount() const { return _nMirrorCount; }
    const clStageNameDisp* stageName() const { return m_stage_name.get(); }
    clRaceConsoleTime* time() const { return m_cnsl_time.get(); }
    clRaceConsoleLapTime* lapTime() const { return m_cnsl_laptime.get(); }
    clRaceConsoleStartFinish* startFinish() const { return m_cnsl_start_finish.get(); }
    clRaceConsoleBoost* boost() const { return m_cnsl_boost.get(); }
    clRaceConsoleBoostBonus* boostBonus() const { return m_cnsl_boost_bonus.get(); }
    clRaceConsoleBoostPoint* boostPoint() const { return m_cnsl_boost_point.get(); }
    clRaceConsoleLapCount* lapCount() const { return m_cnsl_lap_count.get(); }
    clRaceConsolePosition* position() const { return m_cnsl_position.get(); }
    clRaceConsoleTimeExtend* timeExtend() const { return m_cnsl_time_extend.get(); }
    clRaceConsoleJumpPop* jumpPop() const { return m_cnsl_jump_pop.get(); }
    clRaceConsoleGhostGuide* ghostGuide() const { return m_cnsl_ghost_guide.get(); }
    clRaceConsoleMap* map() const { return m_cnsl_map.get(); }
    clRaceConsoleRivalNavi* rivalNavi() const { return m_cnsl_rival_navi.get(); }
    clRaceConsoleFragileNavi* fragileNavi() const { return m_cnsl_fragile_navi.get(); }
    clRaceConsoleLossTime* lossTime() const { return m_cnsl_loss_time.get(); }
    clRaceConsoleYouLose* youLose() const { return m_cnsl_you_lose.get(); }
    clRaceConsoleTakeDown* takeDown() const { return m_cnsl_takedown.get(); }
    clRaceConsoleDriverChange* driverChange() const { return m_cnsl_driver_change.get(); }
    clRaceConsoleUnisonMode* unisonMode() const { return m_cnsl_unison_mode.get(); }
    clRaceConsoleWinNum* winNum() const { return m_cnsl_win_num.get(); }
    clRaceConsoleVSPosition* vsPosition() const { return _pConsoleVSPosition.get(); }
    clRaceResult_Single* resultSingle() const { return _pResult_Single.get(); }
    clRaceResult_Single_2Handle* resultSingle2Handle() const { return _pResult_Single_2Handle.get(); }
    clRaceResult_VS* resultVS() const { return _pResult_VS.get(); }
    clRaceResult_VS_2Handle* resultVS2Handle() const { return _pResult_VS_2Handle.get(); }
    clTARaceResult* resultTA() const { return m_time_attack_result.get(); }

    // The sideways shift of the mirror sign's corners on the draw that
    // counts hcount: it flips during the first 30 of every 180 draws.
    static float mirrorFlip(int hcount);
    // Whole-screen or region composite of a console layer, additive.
    static void compositeLayer(emDrawBufferId hid, float x, float y, float w, float h);
    // Clears a layer to transparent black and keeps the caller's clear colour.
    static void clearLayer_(emDrawBufferId hid);

private:
    // Adds one but stops at the largest int, so 2147483647 stays as it is instead of overflowing.
    static int plusOne_(int n) { return n < 2147483647 ? n + 1 : n; }
    void runRace_();
    void updateBoostGuide_();
    void drawRace_();
    void drawMirrorSign_();
    void drawResults_(bool hwith_start_finish);
    void flush_();

    // Fixed at construction; these decide which parts exist.
    const emGameMode m_game_mode;
    const emPlayerId m_player_id;
    const emStageId m_stage_id;
    std::unique_ptr<clSpriteManager> m_sprite_manager;
    // The last id given to run; the demo starts at 4.
    int m_run_id = 0;
    // Once set it stays set, stopping the race parts and the second draw batch.
    bool m_is_goal = false;
    // Off until setCountDownConsoleDisp turns it on.
    bool _bDispFlag_CountDown = false;
    // Makes the loss-time start in setupLossTime happen only once.
    bool m_is_setup_loss_time = false;
    // Set by showRivalNavi; on by default.
    bool m_draw_rival_navi = true;
    // Indexed by player id 0..3; marks players the loss-time display has already counted.
    bool m_player_goal_flag[4] = {false, false, false, false};
    // Null in the demo, like most parts below; the three boost parts are the exception.
    std::unique_ptr<clRaceConsoleTime> m_cnsl_time;
    std::unique_ptr<clRaceConsoleLapTime> m_cnsl_laptime;
    std::unique_ptr<clRaceConsoleStartFinish> m_cnsl_start_finish;
    std::unique_ptr<clRaceConsoleBoost> m_cnsl_boost;
    std::unique_ptr<clRaceConsoleBoostBonus> m_cnsl_boost_bonus;
    std::unique_ptr<clRaceConsoleBoostPoint> m_cnsl_boost_point;
    std::unique_ptr<clRaceConsoleLapCount> m_cnsl_lap_count;
    std::unique_ptr<clRaceConsolePosition> m_cnsl_position;
    std::unique_ptr<clRaceConsoleDriverChange> m_cnsl_driver_change;
    std::unique_ptr<clRaceConsoleUnisonMode> m_cnsl_unison_mode;
    // The result screens stay null until createResult, which makes at most one per call.
    std::unique_ptr<clRaceResult_Single> _pResult_Single;
    std::unique_ptr<clRaceResult_Single_2Handle> _pResult_Single_2Handle;
    std::unique_ptr<clRaceResult_VS> _pResult_VS;
    std::unique_ptr<clRaceResult_VS_2Handle> _pResult_VS_2Handle;
    std::unique_ptr<clTARaceResult> m_time_attack_result;
    std::unique_ptr<clRaceConsoleTimeExtend> m_cnsl_time_extend;
    std::unique_ptr<clRaceConsoleMap> m_cnsl_map;
    std::unique_ptr<clRaceConsoleJumpPop> m_cnsl_jump_pop;
    std::unique_ptr<clRaceConsoleLossTime> m_cnsl_loss_time;
    std::unique_ptr<clRaceConsoleRivalNavi> m_cnsl_rival_navi;
    std::unique_ptr<clRaceConsoleYouLose> m_cnsl_you_lose;
    std::unique_ptr<clRaceConsoleFragileNavi> m_cnsl_fragile_navi;
    std::unique_ptr<clRaceConsoleTakeDown> m_cnsl_takedown;
    std::unique_ptr<clRaceConsoleWinNum> m_cnsl_win_num;
    std::unique_ptr<clRaceConsoleGhostGuide> m_cnsl_ghost_guide;
    std::unique_ptr<clRaceConsoleVSPosition> _pConsoleVSPosition;
    // Made only for the CN language.
    std::unique_ptr<clStageNameDisp> m_stage_name;
    // Counts draws of the mirror sign, starting from 0.
    int _nMirrorCount = 0;
};
