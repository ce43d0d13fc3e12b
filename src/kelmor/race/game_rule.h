#pragma once

#include <vector>

#include "carcore/mmath.h"
#include "carcore/vector3f.h"
#include "kelmor/records/game_backup.h"
#include "base/game_def-kelmor.h"

class clSqRaceConf;

// A car's special jump, written by the car and read by the referee, HUD,
// sound, lamps and bookkeeping.
enum emSpecialJumpStatus {
    SPECIAL_JUMP_STATUS_CRASH = -1,
    SPECIAL_JUMP_STATUS_NOTHING = 0,
    SPECIAL_JUMP_STATUS_NOW = 1,
    SPECIAL_JUMP_STATUS_NO = 2,
    SPECIAL_JUMP_STATUS_SUCCESS_LV1 = 3,
    SPECIAL_JUMP_STATUS_SUCCESS_LV2 = 4,
    SPECIAL_JUMP_STATUS_SUCCESS_LV3 = 5,
    SPECIAL_JUMP_STATUS_SUCCESS_LV4 = 6,
};

// Where a boost gauge gain comes from.
enum emBoostAddMode {
    BOOST_ADD_FRAGILE = 0,
    BOOST_ADD_TAKEDOWN = 1,
    BOOST_ADD_LANDING = 2,
    BOOST_ADD_OTHERCAR = 3,
    BOOST_ADD_SYSTEM = 4,
};

enum emDriverChangeFactor {
    DRIVER_CHANGE_FACTOR_NO = 0,
    DRIVER_CHANGE_FACTOR_HIT_CAR = 1,
    DRIVER_CHANGE_FACTOR_HIT_WALL = 2,
    DRIVER_CHANGE_FACTOR_HIT_FRAGILE = 3,
    DRIVER_CHANGE_FACTOR_TIME_EXTEND = 4,
    DRIVER_CHANGE_FACTOR_TIME = 5,
    DRIVER_CHANGE_FACTOR_BOOST_USE = 6,
    DRIVER_CHANGE_FACTOR_TERMINAL = 7,
};

enum emDriverChangeStatus {
    DRIVER_CHANGE_STATUS_IDLE = 0,
    DRIVER_CHANGE_STATUS_WAIT = 1,
    DRIVER_CHANGE_STATUS_AFTER_WAIT = 2,
    DRIVER_CHANGE_STATUS_NO = 3,
    DRIVER_CHANGE_STATUS_TERMINAL = 4,
};

// The referee of one race: a record per car slot that the cars write and
// everyone reads, the gates, the clock, the race status and team play in the
// cabinet's car. Built by the race service, stepped once a frame by the race
// after every car has written its record.
class clGameRule {
public:
    typedef nsSystem::nsMath::clVector3f clVector3f;
    typedef nsKelmorGameDef::emPlayerId emPlayerId;
    typedef nsKelmorGameDef::emRaceStatus emRaceStatus;

    static constexpr int LAP_TIME_MAX = 20;
    static constexpr int TAKEDOWN_LOG_MAX = 16;
    static constexpr int LAP_COUNTER_MAX = 19;  // the race lap counter, and crossings to finish

    // One gate line on the ground.
    class clLapLine {
    public:
        void setLine(const clVector3f& h1, const clVector3f& h2);
        // 0 none, 1 forward, 2 backward, for the move a1 -> a2 in the x-z
        // plane; the crossing point and the fraction of the move.
        int chkLineCross(const clVector3f& a1, const clVector3f& a2, clVector3f* hcross, float* ht) const;

        bool m_normal = false;
        int m_add_time = 0;
        clVector3f m_center{0.0f};
        clVector3f m_lap_line_start{0.0f};
        clVector3f m_lap_line_end{0.0f};
        clVector3f m_lap_line_front{0.0f};
        clVector3f m_lap_line_delta{0.0f};
    };

    class clCarWork {
    public:
        struct stSoloWork {
            int m_point = 0;
            float m_start_mileage = 0.0f;
            float m_mileage = 0.0f;
            int m_special_jump_success_count = 0;
            int m_special_jump_failure_count = 0;
            emPlayerId m_takedown_log[TAKEDOWN_LOG_MAX];
            int m_num_playercar_takedown = 0;
            int m_num_othercar_takedown = 0;
            // Takedowns of each car of the race by this member.
            int m_takedown_count[nsKelmorGameDef::PLAYER_ALL_ID_TERMINAL] = {};

            stSoloWork()
            {
                for (emPlayerId& p : m_takedown_log) p = nsKelmorGameDef::PLAYER_ID_NO;
            }
        };

        clCarWork();

        // In the race: used, and running or in loss time.
        bool isAction() const
        {
            return m_used && (m_race_status == nsKelmorGameDef::RACE_STATUS_RUNNING ||
                              m_race_status == nsKelmorGameDef::RACE_STATUS_LOSS_TIME);
        }
        void setCrash(bool h) { m_crash = h; }
        void setGhost() { m_ghost = true; }
        void addSpecialJumpCount(int hside, bool hsuccess);

        static clGameRule* m_pGameRule;

        bool m_used = false;
        bool m_lap_update = false;
        bool m_boost_now = false;
        bool m_lock = false;
        emRaceStatus m_race_status = nsKelmorGameDef::RACE_STATUS_RUNNING;
        int m_lap = -1;
        int m_rev_lap = 0;
        float m_boost_power = 0.0f;
        float m_mileage = -1.0e11f;
        int m_mileage_lap = -1;
        int m_mileage_plane = -1;  // forward mileage plane of the last frame, -1 before the first
        clVector3f m_tns{0.0f};
        clVector3f m_old_tns{0.0f};
        clMatrix m_posture;
        clVector3f m_force{0.0f};
        clVector3f m_tmp_add_force{0.0f};
        float m_lap_time[LAP_TIME_MAX];
        int m_lap_rank[LAP_TIME_MAX];
        int m_lap_players_rank[LAP_TIME_MAX];
        int m_rank = 23;
        int m_players_rank = 3;
        int m_max_rank = 23;
        int m_attack_count = 0;
        int m_boost_hit_combo = 0;
        int m_first_boost_not_use_count = 0;
        stSoloWork m_solo_work[2];
        int m_landing_point = 0;
        int m_boost_use_count = 0;
        emSpecialJumpStatus m_special_jump_status = SPECIAL_JUMP_STATUS_NOTHING;
        bool m_ghost = false;
        bool m_crash = false;
        bool m_boost_guide_cancel = false;
    };

    // Two points per lap line, in course order.
    clGameRule(const std::vector<clVector3f>& hlap_line_list, int hcurrent_player, int hplay_member,
               int hversus_player_num);
    virtual ~clGameRule();
    clGameRule(const clGameRule&) = delete;
    clGameRule& operator=(const clGameRule&) = delete;

    // One frame; htime_dec says whether the clock runs.
    void update(bool htime_dec);
    // Before the first race frame: mileage and ranks without scoring.
    void updateFirst();
    void updateMileage();
    void updatePlayerMileage();
    void updateRank(bool hadd_score);

    // Records written by the cars.
    void setCarPosition(emPlayerId id, const clVector3f& hpos);
    void setCarPosture(emPlayerId id, const clMatrix& hm);
    void setCarForce(emPlayerId id, const clVector3f& hv) { car(id).m_force = hv; }
    void setCarTmpAddForce(emPlayerId id, const clVector3f& hv) { car(id).m_tmp_add_force = hv; }
    void setCarCrash(emPlayerId id, int hcrash) { car(id).m_crash = hcrash != 0; }
    bool isCarCrash(emPlayerId id) const { return car(id).m_crash; }
    bool isCarLive(emPlayerId id) const { return car(id).m_used; }
    void setGhost(emPlayerId id) { car(id).m_ghost = true; }
    bool isGhost(emPlayerId id) const { return car(id).m_ghost; }
    bool getCarPosition(emPlayerId id, float* hx, float* hy, float* hz) const;
    bool getCarPostureForward(emPlayerId id, float* hx, float* hy, float* hz) const;
    bool getCarPostureLeft(emPlayerId id, float* hx, float* hy, float* hz) const;
    bool getCarForce(emPlayerId id, float* hx, float* hy, float* hz) const;
    bool getCarTmpAddForce(emPlayerId id, float* hx, float* hy, float* hz) const;
    bool getCarPosture(emPlayerId id, clMatrix* hm) const;
    void setSpecialJumpStatus(emPlayerId id, emSpecialJumpStatus hs) { car(id).m_special_jump_status = hs; }
    emSpecialJumpStatus getSpecialJumpStatus(emPlayerId id) const { return car(id).m_special_jump_status; }

    // Status.
    void setRaceStatus(emPlayerId id, emRaceStatus hs);
    void lockRaceStatus(emPlayerId id);
    emRaceStatus getRaceStatus(emPlayerId id) const;
    emRaceStatus getRaceStatus() const { return m_race_status; }
    void setNoRule(bool h) { m_no_rule = h; }
    void setTime(float ht);
    void setLossTime(float ht);
    int getCurrentPlayer() const { return m_current_player; }
    int getPlayMember() const { return m_play_member; }
    int getNumPlayers() const { return m_num_players; }
    float getTime() const { return m_time; }
    float getLossTime() const { return m_loss_time; }
    void setRaceStartCount(int h) { m_start_count = h; }
    void setSpeed(int h) { m_speed = h; }

    // Gates, laps and times.
    int getLap(emPlayerId id, bool hreal_lap) const;
    int getLapNum(emPlayerId id, bool hreal_lap) const;
    int getMaxLap() const { return m_lap_max; }
    int getMaxTrueLap() const { return m_true_lap_max; }
    float getLapTime(emPlayerId id, int hgate) const;
    float getTrueLapTime(emPlayerId id, int hlap) const;
    float getTotalTime(emPlayerId id) const;
    bool isLapUpdate(emPlayerId id) const { return car(id).m_lap_update; }
    void updateSpeed(nsKelmorGameDef::emStageId hstage, int hlap);
    void setFinishSpeed(int hspeed);
    bool checkSetSpeedTiming(nsKelmorGameDef::emStageId hstage, int hgate, int hn, float hmileage) const;

    // Mileage and ranks.
    float getMileage(emPlayerId id, bool hreal) const;
    float getPlayerMileage(int hmember) const { return hmember == 0 || hmember == 1 ? m_player_mileage[hmember] : 0.0f; }
    int getRank(emPlayerId id) const { return car(id).m_rank; }
    int getPlayersRank(emPlayerId id) const { return car(id).m_players_rank; }
    void setPlayersRank(emPlayerId id, int hrank);
    void setCheckPointRank(emPlayerId id, int hgate, int hrank);

    // Boost.
    bool addBoostPower(emPlayerId id, float hamount, emBoostAddMode hmode);
    bool isBoostPowerFull(emPlayerId id) const { return car(id).m_boost_power >= 1.0f; }
    float getBoostPower(emPlayerId id) const { return car(id).m_boost_power; }
    void setBoostPower(emPlayerId id, float hpower) { car(id).m_boost_power = hpower; }
    int getBoostUseCount(emPlayerId id) const { return car(id).m_boost_use_count; }
    bool startBoost(emPlayerId id);
    bool endBoost(emPlayerId id);
    bool isBoostNow(emPlayerId id) const { return car(id).m_boost_now; }
    bool isBoostGuideNeeded(emPlayerId id) const;
    int getBoostHitCombo(emPlayerId id) const { return car(id).m_boost_hit_combo; }

    // Scores.
    void hitFragile(emPlayerId id, bool hdriver_change, float hboost, int hpoint, int hhitnum);
    int getPoint(emPlayerId id, int hside) const;
    void addSpecialJumpCount(emPlayerId id, bool hsuccess);
    int getSpecialJumpCount(emPlayerId id, bool hsuccess) const;
    void addPlayerCarTakeDownCount(emPlayerId id, emPlayerId htarget);
    void addOtherCarTakeDownCount(emPlayerId id);
    int getPlayerCarTakeDownCount(emPlayerId id, int hside) const;
    int getOtherCarTakeDownCount(emPlayerId id, int hside) const;
    int getTakeDownLog(emPlayerId id, int hindex, int hside) const;
    void addAttackCount(emPlayerId id);

    // Team play.
    void setUnisonPlayerInput(float hst0, float hst1, float hacc0, float hacc1, float hbrk0, float hbrk1);
    float getUnisonRatio(bool) const;
    void setUnisonStarNum(int h) { m_unison_star_num = h; }
    void calcTeamworkPercentage();
    int getTeamworkPercentage() const { return m_teamwork_percentage; }
    emDriverChangeStatus getDriverChangeState() const;
    emDriverChangeFactor getDriverChangeFactor() const { return m_driver_change_factor; }
    bool isDriverChangeFrame() const { return m_bDriverChangeFrame; }
    void clearDriverChangeFrame() { m_bDriverChangeFrame = false; }
    void hitCar(emPlayerId id);
    void hitWall(emPlayerId id);
    void initDriverChange(emDriverChangeFactor hfactor);

    std::vector<clLapLine> mimp_lap_line_list;
    clCarWork mimp_car_list[nsKelmorGameDef::PLAYER_ALL_ID_TERMINAL];
    stTARaceData mimp_TimeAttackData;
    emRaceStatus m_race_status;
    emDriverChangeFactor m_driver_change_factor;
    int m_lap_max;
    int m_true_lap_max;
    int m_add_time;
    int m_lap;
    int m_current_player;
    int m_play_member;
    int m_num_players;
    int m_start_count = 0;
    int m_speed = 0;
    int m_time_attack_lapin_count;
    float m_time;
    float m_loss_time;
    float m_driver_change_apply_wait;
    float m_driver_change_after_wait;
    float m_driver_change_auto_timer;
    float m_player_mileage[2];
    float m_befor_mileage = 0.0f;
    float m_start_line_distance;
    float m_total_mileage;
    bool m_befor_mileage_set_flag;
    bool m_no_rule;
    bool m_bDriverChangeFrame;
    float m_unison_ratio_total;
    int m_frame_num;
    int m_unison_star_num;
    int m_teamwork_percentage;

private:
    // The record of a slot; outside 0..23 a blank scratch record, so a bad
    // id from outside reads defaults and changes nothing.
    clCarWork& car(int id);
    const clCarWork& car(int id) const;
    static bool validId(int id) { return id >= 0 && id < nsKelmorGameDef::PLAYER_ALL_ID_TERMINAL; }
    int ownId() const;
    float framePeriod() const;
    float lapFramePeriod() const;
    bool mileageReady() const;

    void updateBoost_();
    void updateLap_();
    void countCrossing_(int hslot, int hline, float ht, float hdt);
    void updateDriverChange_();
    void updateGoal_();
    void updateTime_();
    void updateDriverChangeWait_();
    void cancelDriverChange_();
    void hitChange_(emPlayerId id, float hafter, emDriverChangeFactor hfactor);
    float scaleBoost_(const clCarWork& hw, float hamount) const;
    bool changeGauge_(clCarWork& hw, float hamount, emBoostAddMode hmode);
    void boostFull_(int id) const;
    void timeOutCars_();

    const clSqRaceConf* m_conf;
    // The cabinet car's boost in the previous frame, for the driver change
    // at the end of a boost. Kept per race, so a new race does not start
    // with a boost end left over from the last one.
    bool m_befor_boost_now = false;
    mutable clCarWork m_scratch;
};
