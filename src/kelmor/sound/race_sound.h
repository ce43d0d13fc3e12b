/*
 * Declares the reverb record handed to the reverb effect and the race sound class. The class's
 * public calls cover set-up, per-car sound control by car SE id, voices, jingles, music and the
 * herd's positions, and it has read-only getters for its state. Beside the sound state it keeps a
 * call record of what callers asked, and callRecord exposes that record for inspection. Copying is
 * disabled, so each instance alone holds its list of car entries.
 */
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "carcore/grdcoll_def.h"
#include "carcore/mmath.h"
#include "base/game_def-kelmor.h"
#include "kelmor/sound/race_sound_table.h"
#include "kernel/sound_volume.h"

// The EAX 3.0 reverb record, handed whole to the reverb effect slot.
struct EAXREVERBPROPERTIES {
    uint32_t ulEnvironment;
    float flEnvironmentSize;
    float flEnvironmentDiffusion;
    int32_t lRoom;
    int32_t lRoomHF;
    int32_t lRoomLF;
    float flDecayTime;
    float flDecayHFRatio;
    float flDecayLFRatio;
    int32_t lReflections;
    float flReflectionsDelay;
    float vReflectionsPan[3];
    int32_t lReverb;
    float flReverbDelay;
    float vReverbPan[3];
    float flEchoTime;
    float flEchoDepth;
    float flModulationTime;
    float flModulationDepth;
    float flAirAbsorptionHF;
    float flHFReference;
    float flLFReference;
    float flRoomRolloffFactor;
    uint32_t ulFlags;
};
// The record is 28 four-byte fields with no padding, so 28 × 4 = 112 bytes. Adding, removing or
// resizing a field fails the build here instead of handing the effect slot a record of the wrong
// size.
static_assert(sizeof(EAXREVERBPROPERTIES) == 112, "the reverb record is 112 bytes");

// The sound logic of one race: car engines, tyres, ground, boost and walls,
// the other cars' engines, ambience, reverb and herd, music, voices, one-shots
// and the result screens' sounds. The race service builds one per race.
class clRaceSound {
public:
    // The music's state is held in m_bgm_state and read back through getBgmState. The values are
    // fixed at 0 to 5, so code that compares or stores them as integers relies on these numbers.
    enum _emBgmState {
        BGM_STATE_RACE = 0,
        BGM_STATE_RACE_FADE_WAIT = 1,
        BGM_STATE_RACE_FADE_OUT = 2,
        BGM_STATE_RESULT_BEGIN = 3,
        BGM_STATE_RESULT = 4,
        BGM_STATE_TERMINAL = 5,
    };
    // CAR_SE_MAX sizes the per-car arrays of the call record, m_engine_ctrl and m_position, so
    // those arrays hold 21 cars. VOICE_STREAM_NUM sizes the voice stream handles.
    enum { CAR_SE_MAX = 21, ONE_SHOT_MAX = 24, CARIVOU_POS_MAX = 32, VOICE_STREAM_NUM = 4 };

    // Tuning values of the sound logic, handed out whole and read-only through getSoundLogicConf.
    // The fields named _FRAME or _TIMING are ints; the others are floats.
    struct _stSoundLogicConf {
        float m_FADE_OUT_BGM_MIN;
        float m_BGM_JUMP_FADE_OUT_SCALE;
        float m_BGM_JUMP_FADE_IN_SCALE;
        int m_DELAY_ENGINE_SOUND_FRAME;
        float m_ENGINE_FUTILE_CYCLE_MIN;
        float m_ENGINE_FUTILE_CYCLE_SCALE;
        float m_REGIST_OFF_ENGINE_STD_VOLUME;
        float m_REGIST_OFF_ENGINE_JUMP_VOLUME;
        int m_ENGINE_UP_FRAME;
        int m_ENGINE_UP_WAIT_FRAME;
        int m_ENGINE_UP_CROSS_FRAME;
        int m_ENGINE_DOWN_FRAME;
        int m_ENGINE_DOWN_CROSS_TIMING;
        int m_ENGINE_JUMP_UP_FRAME;
        int m_ENGINE_JUMP_DOWN_FRAME;
        float m_ENGINE_UP_ICS_PER;
        float m_ENGINE_DOWN_ICS_PER;
        float m_ENGINE_JUMP_UP_ICS_PER;
        float m_ENGINE_JUMP_DOWN_ICS_PER;
        float m_EnemyListenerDistFront;
        float m_EnemyListenerDistBack;
    };

    // What callers asked of the race sound, in their terms: the test seam of
    // the screens, cars and effects that drive it.
    struct stCallRecord {
        // Sizes m_carivou, which has room for eleven herd positions.
        static constexpr int CARIVOU_NUM = 11;
        std::vector<std::string> m_calls;
        std::vector<int> m_voices;
        std::vector<int> m_time_limit;
        std::vector<int> m_result_se;
        std::vector<float> m_takedown_alert;
        std::vector<int> m_driver_change_reason;
        int m_engine_play = 0, m_engine_stop = 0, m_boost_play = 0, m_boost_stop = 0;
        int m_squeal_play = 0, m_squeal_stop = 0, m_ctrl_squeal = 0, m_ctrl_grd = 0;
        int m_wall_hit_calls = 0, m_grd_attr_calls = 0;
        unsigned m_grd_attr[2] = {0, 0};
        int m_engine_ctrl[CAR_SE_MAX] = {};
        float m_position[CAR_SE_MAX][3] = {};  // as passed: (z, y, x)
        int m_voice_spin = 0, m_enemy_attack = 0, m_attacked_by_enemy = 0;
        bool m_countup_asked = false;
        int m_countup_starts = 0, m_countup_stops = 0, m_final_lap = 0, m_jump_shout = 0;
        int m_result_score_play = 0, m_result_score_stop = 0, m_takedown_alert_stop = 0;
        int m_driver_change = 0, m_driver_change_count = 0;
        clVector3 m_carivou[CARIVOU_NUM] = {};
        int m_carivou_calls = 0;
        bool m_built_after_game_rule = false;
    };
    // A C++17 inline static, defined here in the header with no separate definition. It is one
    // flag shared by every instance, and it starts false.
    static inline bool sm_game_rule_alive_at_destroy = false;

    clRaceSound(nsKelmorGameDef::emGameMode hgame_mode, nsKelmorGameDef::emStageId hstage_id,
                nsKelmorGameDef::emPlayerId hplayer_id, bool is_race);
    // Virtual, so a derived object deleted through a clRaceSound pointer runs its own destructor.
    virtual ~clRaceSound();
    // Copy and assignment are deleted, so the raw _stCarSE pointers in m_car_se_list never end up
    // in two instances at once.
    clRaceSound(const clRaceSound&) = delete;
    clRaceSound& operator=(const clRaceSound&) = delete;

    // Set-up and configuration.
    void setVolumeConfig(float hse, float hstream, float hplayer, float hother, float hground, float hambient,
                         float hone_shot, float hbgm, float hvoice);
    void stageInit();
    int createCarSE(nsKelmorGameDef::emCarId carKind, bool isPlayer);
    void createBGM();
    void playBGM();
    void stopBGM();
    // Only stores the flag; isEnable reads it back.
    void setEnable(bool h) { m_enable = h; }

    // Car sounds.
    void setFocus(int car_se_id);
    void setPosition(int car_se_id, float x, float y, float z);
    void setListener(float x, float y, float z, float dir);
    void playEngine(int car_se_id);
    void stopEngine(int car_se_id);
    void setCtrlEngine(int car_se_id, int ctrlEngine, float haccel, float hbrake, bool hidle, float speed,
                       bool bDrift, bool h_update);
    void playSqueal(int car_se_id);
    void stopSqueal(int car_se_id);
    void setCtrlSqueal(int car_se_id, int ctrlSkid);
    void setGrdAttr(int car_se_id, tdGroundAttribute hfl, tdGroundAttribute hfr, tdGroundAttribute hrl,
                    tdGroundAttribute hrr);
    void setCtrlGrd(int car_se_id, int ctrlGrd);
    void playBoost(int car_se_id);
    void stopBoost(int car_se_id);
    void setBoostVolume(int car_se_id, float vol_scale);
    // Forwards to the unpositioned playOneShot with cue 110 of sheet 1, which is the
    // RACESHEET_NAME_STAGE slot of the race sound table.
    void playBoostMax() { playOneShot(110, 1); }
    void setWallHit(int car_se_id, bool hhitflag, float hhit_angle);
    void update();

    // Voices, music and jingles.
    void playStreamVoice_Global(int voice_id, float vol_ratio);
    void playOneShot(int cue_no, int sheet_no);
    // Positions here, like the listener's and the cars', are the world's
    // (z, y, x): a caller with a world position passes its z first.
    void playOneShot(int cue_no, int sheet_no, float x, float y, float z);
    void playCount321(int count);
    void playCountGo();
    void playStartCall();
    void playGoal();
    void playTimeUp();
    void playTimeLimit(int time);
    void playFinalLap();
    void playCheckPoint();
    void playDriverChange();
    void playDriverChangeCount();
    void playDriverChangeReason(int hfactor = -1);
    void playGoGoGo();
    void playJumpShout();
    void playFragileAttack();
    void playEnemyAttack();
    void playAttackedByEnemy();
    void playVoiceSpin();
    void playNiceCombo();
    void playCountUp();
    void stopCountUp();
    void playTakeDownAlert(const stVector3& hpos, float ang, float power);
    void stopTakeDownAlert();
    void resetResultSE();
    void playResultOneShotSE(int hresult_se_id);
    void playResultScoreSE();
    void stopResultScoreSE();
    void updateBGM();

    // Ambient, reverb and herd.
    // One animal of the herd, as (z, y, x) of the world like every position here.
    void setCarivouPosition(const clVector3& hpos);

    bool isEnable() const { return m_enable; }
    bool isGoal() const { return m_goal_flag; }
    nsKelmorGameDef::emGameMode getGameMode() const { return m_game_mode; }
    nsKelmorGameDef::emStageId getStageId() const { return m_stage_id; }
    // The index is not checked, so i must lie in 0 to 8. Those are the nine slots, matching the
    // nine volumes that setVolumeConfig takes.
    float getVolumeParam(int i) const { return m_volume_param[i]; }
    const _stSoundLogicConf& getSoundLogicConf() const { return m_sound_logic_conf; }
    int getBgmStream() const { return m_h_srm_bgm; }
    _emBgmState getBgmState() const { return m_bgm_state; }
    float getBgmVolume() const { return m_bgm_volume; }
    // Builds a fresh vector from m_lis_x, m_lis_y and m_lis_z in that order. The direction
    // m_lis_dir is left out.
    clVector3 getListener() const { return clVector3(m_lis_x, m_lis_y, m_lis_z); }

    // Hands out a reference to the member record, so callers may read or change it. The reference
    // stays valid only while this instance lives.
    stCallRecord& callRecord() { return m_record; }
    const stCallRecord& callRecord() const { return m_record; }

private:
    // One car's sound state, reached through the raw pointers of m_car_se_list. It holds three
    // engine ids, two squeal ids and four ground classes, as many as setGrdAttr has wheel
    // arguments.
    struct _stCarSE {
        int m_car_se_id;
        int m_engine_id[3];
        int m_boost_id;
        int m_squeal_id[2];
        int m_hit_id;
        int m_play_lower_frame_wall_hit;
        bool m_on_boost;
        nsRaceSound::emRaceSoundGrdAtr m_grd_attr[4];
        int m_fly_count;
        float m_acc_sum;
        int m_old_engine_ctrl;
        bool m_old_engine;
        float m_x, m_y, m_z;
        bool m_b_focus;
    };
    struct _stEngineParam {
        float m_accel;
        float m_ctrl;
    };
    // One entry of m_SeIdContainer: a handle together with the sheet and cue it came from, plus a
    // counter.
    struct _stSEData {
        int m_se_handle;
        int m_cue_sheet_id;
        int m_cue_id;
        int m_counter;
    };
    struct _stPosition {
        clVector3 m_pos;
        bool m_used;
    };

    _stCarSE* findCar_(int car_se_id);
    float cueVolume_(int sheet, int cue) const;
    float gearCurve_(float speed) const;
    void voice_(int voice_id, float vol_ratio);
    void startOneShot_(int cue_no, int sheet_no, bool hpos, float x, float y, float z);
    void updateEnemyEngine_();
    void updateOneShot_();
    void updateAmbient_();
    void updateReverb_();
    void updateFinalLapVoice_();
    void updateCarivou_();
    void setReverb_(bool hswitch);
    void changeWetOutputState_(bool hswitch);
    bool playerPosture_(clMatrix* hposture) const;

    // Listener position and direction; getListener exposes only the first three.
    float m_lis_x, m_lis_y, m_lis_z, m_lis_dir;
    std::vector<_stCarSE*> m_car_se_list;
    std::map<int, int> m_area_ambient_se_list;
    std::map<nsRaceSound::emRaceSoundGrdAtr, int> m_grdatr_list;
    int m_enemy_entry_num;
    int m_enemy_engine_id[3];
    int m_rival_boost_alert;
    int m_tookdown_se_id;
    // One volume per argument of setVolumeConfig, nine in all; getVolumeParam reads them by index.
    float m_volume_param[9];
    _stSoundLogicConf m_sound_logic_conf;
    clSoundVolume m_sound_volume;
    nsKelmorGameDef::emGameMode m_game_mode;
    nsKelmorGameDef::emStageId m_stage_id;
    nsKelmorGameDef::emPlayerId m_player_id;
    int m_jump_state;
    int m_player_lap_num;
    bool m_startFlag;
    std::vector<_stSEData> m_SeIdContainer;
    int m_reverb_area_id;
    std::vector<int> m_result_se_id;
    int m_countup_se_id;
    int m_h_srm_bgm;
    // One stream handle for each of the VOICE_STREAM_NUM = 4 voice streams.
    int m_h_srm_voice_handle[VOICE_STREAM_NUM];
    int m_h_srm_index;
    int m_final_lap_voice_delay_frame;
    float m_bgm_volume;
    int m_bgm_fade_wait_frame;
    _emBgmState m_bgm_state;
    float m_futile_cycle_volume;
    int m_cross_fade_frame;
    bool m_goal_flag;
    bool m_jump_flag, m_now_jump_flag, m_landing_flag, m_is_wood_attr;
    // Two full reverb records, each laid out as the 112-byte EAX structure above.
    EAXREVERBPROPERTIES m_car_reverb;
    EAXREVERBPROPERTIES m_rvb;
    std::vector<_stEngineParam> m_engine_param;
    int m_engine_count;
    int m_enemy_car_fade_in_frame;
    bool fit_flag;
    bool m_enable;
    std::vector<_stPosition> m_carivou_pos;
    int m_carivou_se_id;
    int m_frame_count;
    int m_last_voice_id, m_last_voice_frame;

    // The record that callRecord hands out. It is a plain member, so it lives and dies with this
    // instance.
    stCallRecord m_record;
};
