#pragma once

#include <string>
#include <vector>

#include "carcore/mmath.h"
#include "kelmor/game_def-kelmor.h"

struct stVector3;

// Declaration the race service builds until the race sound is built: it
// records how it was made and whether the referee stood beside it when it
// was made and when it went.
class clRaceSound {
public:
    clRaceSound(nsKelmorGameDef::emGameMode hmode, nsKelmorGameDef::emStageId hstage,
                nsKelmorGameDef::emPlayerId hactive_machine, bool his_race);
    virtual ~clRaceSound();

    // The car sounds the race actors ask for, counted until the race sound
    // plays them. A car's handle is its slot.
    int createCarSE(int, int hplayer_id, bool) { return hplayer_id; }
    void playEngine(int) { ++m_engine_play; }
    void stopEngine(int) { ++m_engine_stop; }
    void stopSqueal(int) { ++m_squeal_stop; }
    void setBoostVolume(int, float hvolume) { m_boost_volume = hvolume; }
    void setWallHit(int, bool hhit, float hangle)
    {
        m_wall_hit = hhit;
        m_wall_hit_angle = hangle;
        ++m_wall_hit_calls;
    }
    void setGrdAttr(int, unsigned hl, unsigned hr, unsigned, unsigned)
    {
        m_grd_attr[0] = hl;
        m_grd_attr[1] = hr;
        ++m_grd_attr_calls;
    }
    void setCtrlGrd(int, int hctrl) { m_ctrl_grd = hctrl; }
    void playSqueal(int) { ++m_squeal_play; }
    void setCtrlSqueal(int, int hctrl) { m_ctrl_squeal = hctrl; }
    void setPosition(int hhandle, float hz, float hy, float hx)
    {
        if (hhandle >= 0 && hhandle < 24) {
            m_position[hhandle][0] = hz;
            m_position[hhandle][1] = hy;
            m_position[hhandle][2] = hx;
        }
    }
    // A car's engine control value of the frame.
    void setCtrlEngine(int hhandle, int hctrl, float, float, bool, float, bool, bool)
    {
        if (hhandle >= 0 && hhandle < 24) m_engine_ctrl[hhandle] = hctrl;
    }
    void playBoost(int) { ++m_boost_play; }
    void stopBoost(int) { ++m_boost_stop; }
    // The herd's places on the ice stage, eleven a frame, for its sound.
    static constexpr int CARIVOU_NUM = 11;
    void setCarivouPosition(const clVector3& hpos)
    {
        if (m_stage == nsKelmorGameDef::STAGE_ID_ICE_SNOW) {
            m_carivou[m_carivou_calls++ % CARIVOU_NUM] = hpos;
        }
    }
    clVector3 m_carivou[CARIVOU_NUM] = {};
    int m_carivou_calls = 0;
    void playVoiceSpin() { ++m_voice_spin; }
    void playEnemyAttack() { ++m_enemy_attack; }
    void playAttackedByEnemy() { ++m_attacked_by_enemy; }

    // The HUD's and result screens' cues and voices, recorded in the order asked.
    void playStreamVoice_Global(int hvoice_id, float) { m_voices.push_back(hvoice_id); }
    void playCountUp()
    {
        if (!m_goal_flag && !m_countup_playing) {
            m_countup_playing = true;
            ++m_countup_starts;
        }
    }
    void stopCountUp() { m_countup_playing = false; }
    void playTimeLimit(int hseconds) { m_time_limit.push_back(hseconds); }
    void playFinalLap() { ++m_final_lap; }
    void playNiceCombo() { playStreamVoice_Global(124, 1.0f); }
    void playJumpShout() { ++m_jump_shout; }
    void playResultOneShotSE(int hresult_se_id) { m_result_se.push_back(hresult_se_id); }
    void playResultScoreSE() { ++m_result_score_play; }
    void stopResultScoreSE() { ++m_result_score_stop; }
    // The versus take-down alert beeps, and the team-play gauges' cues.
    void playTakeDownAlert(const stVector3&, float, float hvolume) { m_takedown_alert.push_back(hvolume); }
    void stopTakeDownAlert() { ++m_takedown_alert_stop; }
    void playDriverChangeReason(int hfactor) { m_driver_change_reason.push_back(hfactor); }
    void playDriverChange() { ++m_driver_change; }
    void playDriverChangeCount() { ++m_driver_change_count; }

    nsKelmorGameDef::emGameMode m_mode;
    nsKelmorGameDef::emStageId m_stage;
    nsKelmorGameDef::emPlayerId m_active_machine;
    // The race's calls, recorded in order until the race sound plays them.
    void setEnable(bool h) { m_enable = h; }
    void setVolumeConfig(float hse, float hstream, float hplayer, float hother, float hground, float hambient,
                         float hone_shot, float hbgm, float hvoice)
    {
        const float v[9] = {hse, hstream, hplayer, hother, hground, hambient, hone_shot, hbgm, hvoice};
        for (int i = 0; i < 9; ++i) {
            if (v[i] >= 0.0f) m_volume[i] = v[i];
        }
        ++m_volume_config_count;
    }
    void createBGM() { m_calls.push_back("createBGM"); }
    void playGoal() { m_calls.push_back("goal"); }
    void playTimeUp() { m_calls.push_back("timeup"); }
    void updateBGM() { ++m_update_bgm_count; }
    void stopBGM() { m_calls.push_back("stopBGM"); }
    void update() { ++m_update_count; }
    void resetResultSE() { m_calls.push_back("resetResultSE"); }
    void playOneShot(int hcue, int hsheet)
    {
        if (m_enable) m_calls.push_back("oneshot " + std::to_string(hcue) + " " + std::to_string(hsheet));
    }
    // A one-shot at a place of the stage: breakable objects' hit sounds.
    void playOneShot(int hcue, int hsheet, float hx, float hy, float hz)
    {
        if (m_enable) {
            m_calls.push_back("oneshot " + std::to_string(hcue) + " " + std::to_string(hsheet) + " at " +
                              std::to_string(int(hx)) + " " + std::to_string(int(hy)) + " " + std::to_string(int(hz)));
        }
    }
    // The breakable-object voice (stream voice 43).
    void playFragileAttack()
    {
        if (m_enable) m_calls.push_back("fragile attack");
    }
    void playCount321(int hn) { m_calls.push_back("count " + std::to_string(hn)); }
    void playCountGo()
    {
        if (!m_count_go_done) m_calls.push_back("go");
        m_count_go_done = true;
    }
    void playStartCall() { m_calls.push_back("startcall"); }
    void playGoGoGo() { m_calls.push_back("gogogo"); }
    void playCheckPoint() { ++m_check_point_count; }

    bool m_enable = true;
    float m_volume[9] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    int m_volume_config_count = 0;
    int m_update_bgm_count = 0;
    int m_update_count = 0;
    int m_check_point_count = 0;
    bool m_count_go_done = false;
    int m_h_srm_bgm = -1;  // the loaded music stream; none until the race sound is built
    std::vector<std::string> m_calls;

    bool m_is_race;
    bool m_built_after_game_rule;
    int m_engine_play = 0;
    int m_engine_stop = 0;
    int m_boost_play = 0;
    int m_boost_stop = 0;
    int m_voice_spin = 0;
    int m_enemy_attack = 0;
    int m_attacked_by_enemy = 0;
    float m_boost_volume = 0.0f;
    bool m_wall_hit = false;
    float m_wall_hit_angle = 0.0f;
    int m_wall_hit_calls = 0;
    unsigned m_grd_attr[2] = {0, 0};
    int m_grd_attr_calls = 0;
    int m_ctrl_grd = 0;
    int m_squeal_play = 0;
    int m_squeal_stop = 0;
    int m_ctrl_squeal = 0;
    // The listener, (z, y, x) of the watched car, and its heading.
    float m_lis_x = 0.0f, m_lis_y = 0.0f, m_lis_z = 0.0f, m_lis_dir = 0.0f;
    bool m_goal_flag = false;
    std::vector<int> m_voices;
    std::vector<int> m_time_limit;
    bool m_countup_playing = false;
    int m_countup_starts = 0;
    int m_final_lap = 0;
    int m_jump_shout = 0;
    int m_engine_ctrl[24] = {};
    float m_position[24][3] = {};
    std::vector<int> m_result_se;
    int m_result_score_play = 0;
    int m_result_score_stop = 0;
    std::vector<float> m_takedown_alert;
    int m_takedown_alert_stop = 0;
    std::vector<int> m_driver_change_reason;
    int m_driver_change = 0;
    int m_driver_change_count = 0;
    static inline bool sm_game_rule_alive_at_destroy = false;
};
