#pragma once

#include <memory>
#include <vector>

#include "carcore/mmath.h"
#include "kelmor/car/car_drive_log.h"
#include "base/game_def-kelmor.h"
#include "kelmor/race/race_effect_decl.h"
#include "kelmor/race/race_rule.h"
#include "kernel/fiber.h"
#include "kernel/graphics.h"
#include "kernel/timer.h"
#include "netbox/client_receiver.h"
#include "netbox/nbgp_packet.h"
#include "nn/nnobject.h"
#include "sprite/sprite_anime.h"

class clCarObject;
class clCarEnemyObject;
class clDevice;
class clCamera;
class clStartCamera;
class clStartBeforCamera;
class clPointCameraManage;
class clRaceConsole;
class clRaceLight;
class clStage;
class clgameLED;
class clNameEntry;
class clRankManager;
class clGameRule;
class clNetwork;

// State of the race module shared by the race sequences and the race.
extern bool l_demo;              // an attract replay or the automatic drive, not a played race
extern bool l_initialize_race;   // the start-up automatic drive
extern int l_initialize_count;   // frames run by the automatic drive
extern bool l_sheet;             // the motion seat takes part

// The versus link state of one race.
struct stNetInfo {
    struct clPlayerState {
        bool m_keep_live = false;
        bool m_live = false;
        bool m_goal = false;
        bool m_time_out = false;
    };
    // The last input received from one cabinet and the timing of its samples.
    class clClient {
    public:
        virtual ~clClient() {}
        void setInput(float hsteer, float haccel, float hbrake, bool hboost, float hboost_power)
        {
            m_steer = hsteer;
            m_accel = haccel;
            m_brake = hbrake;
            m_boost = hboost;
            m_boostPower = hboost_power;
        }
        void setRealTime(float ht)
        {
            m_old_real_time = m_real_time;
            m_real_time = ht;
            if (m_first) {
                m_first = false;
                return;
            }
            m_average_time = ht - m_old_real_time;
            m_cumulative_average_time += m_average_time;
        }

        bool m_first = true;
        float m_real_time = 0.0f;
        float m_old_real_time = 0.0f;
        float m_average_time = 0.0f;
        float m_cumulative_average_time = 0.0f;
        float m_steer = 0.0f;
        float m_accel = 1.0f;
        float m_brake = 0.0f;
        float m_boostPower = 0.0f;
        bool m_boost = false;
    };

    clClient m_clients[4];
    nsKelmorGameDef::emPlayerId m_active_machine_id = nsKelmorGameDef::PLAYER_ID_1;
    int m_match_server_id = -1;
    int m_keep_live_player_member = 0;
    bool m_match_owner = false;
    bool m_race_end = false;
    float m_old_time = 0.0f;
    clPlayerState m_players_state[4];
    int m_live_player_member = 0;

    // Once a frame: who is still linked, and who reached the goal or ran out
    // of time. Without its match server this cabinet becomes its own.
    void update(clNetwork& hnet);
};


// One race: built by a race sequence inside a fiber slot, run as the fiber,
// drawn as the frame loop's draw callback, destroyed with the fiber.
class clRace : public clFiber, public clGraphics::clCallback {
public:
    static const int COUNT_START = 390;
    // Frames the result stands after the goal while the race still runs.
    static const int RESULT_HOLD = 360;

    clRace();
    ~clRace() override;
    clRace(const clRace&) = delete;
    clRace& operator=(const clRace&) = delete;

    void* run(void* hparam) override;
    void draw() override;
    void drawLockOn();
    void drawEffects_();

    void setMaster() { m_master = true; }
    void setNoTimeSubtract() { m_time_subtract = false; }
    void setTestAutoDrive();
    void setModelInitMode();

    void initRace();
    void initSingleRace();
    void initTimeAttackRace();
    void initVersusRace();
    void initLockOn();

    void inRace();
    void updateAll();
    void updateGame();
    void updateCar(bool hidle);
    void inputPlayer();
    void updateDevice();
    void updateConsole();
    // Versus link steps of a race frame (race_net.cpp).
    void updateNet();
    void takeEnemyPacket();
    void setupDisconnectUser();
    void syncStartRace();
    void updateGameRule();
    void updatePowerLevel();
    void sendRaceData();
    void afterRace();
    void entryName();
    void syncRaceAfterGoal();
    void syncRaceAfterResult();

    // Readers for the draw and for tests.
    clCarObject* getCar(int hslot) const { return m_car_object_list[hslot]; }
    const std::vector<clCarEnemyObject*>& getEnemyCars() const { return m_car_enemy_object_list; }
    clCamera* getCamera() const { return m_camera.get(); }
    clRaceConsole* getConsole() const { return m_race_console.get(); }
    clStage* getStage() const { return m_stage.get(); }
    clgameLED* getRaceLed() const { return m_race_led.get(); }
    clDevice* getDevice() const { return m_device.get(); }
    int getCount() const { return m_cnt; }
    nsKelmorGameDef::emPlayerId getActiveMachineId() const { return m_active_machine_id; }
    nsKelmorGameDef::emPlayerId getGhostId() const { return m_ghost_id; }
    float getGhostAlpha() const { return m_fAlphaColorForGhostCar; }
    bool isGhostShadow() const { return m_ghost_id >= 0 && m_car_draw_shadow_list[m_ghost_id]; }
    float getMirrorStartRate() const { return _fMirrorStartRate; }
    bool isMirrorModeGame() const { return _bMirrorModeGame; }
    bool isMaster() const { return m_master; }
    bool isTimeSubtract() const { return m_time_subtract; }
    bool isInputDataUse() const { return m_input_data_use; }
    bool isViewChangeEnable() const { return m_view_change_enable; }
    bool isViewChangeCancel() const { return m_view_change_cancel; }
    void getNowInput(float* hsteer, float* haccel, float* hbrake, bool* hboost) const
    {
        *hsteer = m_now_steer;
        *haccel = m_now_accel;
        *hbrake = m_now_brake;
        *hboost = m_now_boost;
    }
    bool isAdvUsePointCamera() const { return _bAdvUsePointCamera; }
    int getBgmWait() const { return m_bgm_wait; }
    int getAccelVoiceWait() const { return m_accel_voice_wait; }
    stNetInfo& getNetInfo() { return m_net_info; }
    void setInputDataUse(bool h) { m_input_data_use = h; }
    void setGhostDisp(bool h) { m_ghost_disp = h; }
    // The cars' display, camera-distance and shadow updates of the race
    // picture, under the race camera's view: all of the picture's work on
    // the cars that issues no drawing.
    void updateDrawCars();

private:
    // The own car's race status as the race loop and the input see it.
    nsKelmorGameDef::emRaceStatus ownStatus_() const;
    nsKelmorGameDef::emRaceStatus carStatus_(int hslot) const;
    // Waits for the fader to reach its target, running the race each frame.
    void waitFade_(float hfrom, float hto, float hseconds);
    void setSeq_(int hid);
    clCarObject* newCar_(nsKelmorGameDef::emPlayerId hid, nsKelmorGameDef::emPlayerId hgrid,
                         nsKelmorGameDef::emCarId hcar, nsKelmorGameDef::emCabinetColor hcolor, bool hghost);
    clCarObject* newOwnCar_();
    void initStartCameras_();
    // The race picture's steps (race_draw.cpp).
    void drawCars_(int hmode);
    void drawBlur_(emDrawBufferId hother);
    void drawLockOnBegin_();
    void drawLockOnEnd_();
    void drawLockOnMarker_(const clVector3& hpos, const NNS_MATRIX& hview, int hstate, int hcount);
    void initComputerCars_();
    void replayRecordJob_(int hslot, float hsteer, float haccel, float hbrake, bool hboost);
    bool replayPlayJob_(stDriveLogFrameData_* hframe, bool hghost);
    void updateGhostCar_();
    void updateCountDownSound_();
    void updateCountDown_();
    void updateGhostAlpha_();
    // Versus: the match server sends the cabinets' ranks, the others take them.
    void exchangeRanks_();
    // Versus: live cabinets whose race has ended (and how many reached the goal).
    int countEnded_(int* hgoals) const;
    // Versus: a flow sync, the devices running each frame it waits.
    void syncFlow_(emGNFlowStatus hflow);

    int frameRate_() const;

public:
    bool m_master = false;
    bool m_time_subtract = true;
    std::unique_ptr<clDevice> m_device;
    std::unique_ptr<clCamera> m_camera;
    std::unique_ptr<clStartCamera> m_start_camera;
    std::unique_ptr<clStartBeforCamera> m_start_befor_camera;
    std::unique_ptr<clPointCameraManage> m_race_point_camera;
    std::unique_ptr<clRaceConsole> m_race_console;
    std::unique_ptr<clRaceLight> m_race_light;
    std::unique_ptr<clStage> m_stage;
    std::unique_ptr<clHDR> m_hdr;
    std::unique_ptr<clgameLED> m_race_led;
    std::unique_ptr<clBlur> m_blur;
    std::unique_ptr<clNameEntry> m_name_entry;
    std::unique_ptr<clRankManager> m_rank_manager;
    stNetInfo m_net_info;
    bool m_first_send = true;
    bool m_ghost_disp = true;
    float m_send_real_time = 0.0f;
    float m_old_send_real_time = 0.0f;
    clTimer m_real_timer;
    int m_flip = 0;
    std::vector<clCarObject*> m_car_object_list;
    std::vector<bool> m_car_draw_shadow_list;
    std::vector<clCarEnemyObject*> m_car_enemy_object_list;
    int m_console_mode = 0;
    nsKelmorGameDef::emPlayerId m_active_machine_id = nsKelmorGameDef::PLAYER_ID_1;
    nsKelmorGameDef::emPlayerId m_ghost_id = nsKelmorGameDef::PLAYER_ID_NO;
    bool m_entry_draw = false;
    bool m_rank_draw = false;
    bool m_go_rank = false;
    bool m_goal_flag = false;
    int m_cnt = COUNT_START;
    int m_cnt2 = COUNT_START;
    int m_bgm_wait = 0;
    int m_ghost_wait = 0;
    int m_accel_voice_wait = 0;
    bool m_fade_set = false;
    bool m_fade_end = false;
    bool m_input_data_use = false;
    bool m_view_change_enable = false;
    bool m_view_change_cancel = false;
    bool m_name_entry_create = false;
    bool m_rank_manager_create = false;
    bool m_result_create = false;
    bool m_steer_effect = true;
    bool _bAdvUsePointCamera = false;
    bool _bPointCameraFlag = false;
    bool _bAdvRaceFadeStart = false;
    clNBGPGNRaceResult m_result_packet;
    float m_PlayerMileage[2] = {0.0f, 0.0f};
    clNBGPGNClientRaceData m_client_race_data_packet;
    bool m_client_race_data_player = false;
    bool m_goal_effect = false;
    bool m_lose_flag = false;
    bool m_gr_sync = true;
    bool m_now_boost = false;
    const bool _bMirrorModeGame;
    bool m_made_effects = false;  // the race made the effect manager
    bool m_made_fragile = false;  // and the breakable objects' manager
    bool m_made_models = false;   // and the model cache with the car displays
    float _fMirrorStartRate = -1.0f;
    float m_now_steer = 0.0f;
    float m_now_accel = 0.0f;
    float m_now_brake = 0.0f;
    float m_players_power_level[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    unsigned short m_frame = 0;
    int m_total_rank_in = -1;
    float m_fAlphaColorForGhostCar = 0.0f;
    clSpriteAnime m_sync_wait_anime;
    int _nLapBackup = 0;
    void* m_lock_on_texture_list_buf = nullptr;
    NNS_TEXLIST* m_lock_on_texture_list = nullptr;
    int _nLandingBlurCount = 0;
    int _nGoalCount = 0;
    clHDR::sHDRParam _HDRParam;
    clHDR::sHDRParam _HDRParam_start;
    bool _bStartAfterRaceHDR = false;

private:
    // Once-only marks of the race loop.
    bool m_start_sign_done = false;
    bool m_countdown_shown = false;
    bool m_replay_fade_done = false;
    bool m_replay_end = false;
    bool m_play_race_synced = false;
    bool m_missing_device_told = false;
};
