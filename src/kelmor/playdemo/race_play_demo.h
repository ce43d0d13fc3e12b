#pragma once

#include <memory>
#include <vector>

#include "carcore/mmath.h"
#include "kelmor/car/car_drive_log.h"
#include "base/game_def-kelmor.h"
#include "kernel/draw_def.h"
#include "kernel/fiber.h"
#include "kernel/graphics.h"
#include "base/seqs.h"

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
class clHDR;
class clBlur;
class clSpriteManager;
class clSpriteAnime;

namespace nsGameReplay {

// The replay behind the ending is set up (SetReplayDemo(true) until false).
extern bool l_end;

// The ending screen's calls around its name roll: prepare the recorded run
// (or the stage's demo) and the race service, start the replay's fiber, and
// afterwards remove what the replay shared.
void SetReplayDemo(bool hon);
void SeqReplayDemoEnding();

}  // namespace nsGameReplay

// The replay behind the ending: the recorded run of the cabinet's own car
// driven again by the car simulation, with freshly driven computer cars,
// seen through the after-goal point cameras. A fiber of its own and the
// graphics callback while it runs.
class clRacePlayDemo : public clFiber, public clGraphics::clCallback {
public:
    static const int START_WAIT = 390;
    static const int m_seq_max = 3;

    clRacePlayDemo();
    ~clRacePlayDemo() override;
    clRacePlayDemo(const clRacePlayDemo&) = delete;
    clRacePlayDemo& operator=(const clRacePlayDemo&) = delete;

    void* run(void* hparam) override;
    void draw() override;

    void initRace();
    void initSingleRace();
    void inRaceEnding();
    void endingUpdate();
    void updateCarEnding(bool hidle);
    void inputPlayerEnding();
    bool replayPlayJobEnding(stDriveLogFrameData_* hrecord);
    void inputEnemyCar();
    void updateCamera();
    void updateStage();
    void updateConsole();
    void effectCamera();
    void drawCarAndShadow(nsKelmorGameDef::emPlayerId hplayer_id, emDrawMode hdraw_mode, bool hdraw_player_car);
    // Whether a car other than the own one is drawn, seen from a camera of
    // this world matrix: not from 2000 away, always within 200, else when
    // it lies in front (the camera looks along -z).
    static bool isCarDrawn(const float* hcamera_world, const clVector3& hpos);

    clCarObject* getCar(int hslot) const { return m_car_object_list[hslot]; }
    const std::vector<clCarEnemyObject*>& getEnemyCars() const { return m_car_enemy_object_list; }
    // Frames the replay loop has run (the counter of its end checks).
    int getLoopFrame() const { return m_loop_frame; }

    std::unique_ptr<clDevice> m_device;
    std::unique_ptr<clCamera> m_camera;
    std::unique_ptr<clStartCamera> m_start_camera;
    std::unique_ptr<clStartBeforCamera> m_start_befor_camera;
    std::unique_ptr<clPointCameraManage> m_race_point_camera;
    std::unique_ptr<clStage> m_stage;
    std::unique_ptr<clRaceConsole> m_race_console;
    std::unique_ptr<clRaceLight> m_race_light;
    std::unique_ptr<clHDR> m_hdr;
    std::unique_ptr<clBlur> m_blur;
    std::unique_ptr<clSpriteManager> m_cSpriteMgr;
    std::unique_ptr<clSpriteAnime> m_cSprite2D_shere;
    std::unique_ptr<clSpriteAnime> m_cSprite2D_arrow;
    std::unique_ptr<clSpriteAnime> m_cSprite2D_bg;
    std::vector<clCarObject*> m_car_object_list;
    std::vector<clCarEnemyObject*> m_car_enemy_object_list;
    int m_console_mode = 4;
    nsKelmorGameDef::emPlayerId m_active_machine_id = nsKelmorGameDef::PLAYER_ID_1;
    nsKelmorGameDef::emPlayerId m_ghost_id = nsKelmorGameDef::PLAYER_ID_2;
    int m_iFrameCount = 0;
    int m_index = 0;
    int m_flip = 0;
    int m_start_wait = START_WAIT;
    int m_start_wait_2 = START_WAIT;
    int m_bgm_id = -1;
    int m_send_input_data_wait = 8;
    int m_eConsoleMode = 4;
    bool m_goal_flag = false;
    bool m_bDrawFlag = true;
    bool m_bPlayRecFlag = false;
    bool m_bCockpitCamera = false;
    bool m_bCameraStop = false;
    float m_fFixCarRotX = 0.0f;
    float m_fFixCarRotY = 0.0f;
    float m_fFixCarRotZ = 0.0f;
    bool m_clear = true;
    bool m_input_data_use = true;
    int m_load_log_frame = 0;

private:
    // The countdown's fall per frame at the configured frame count.
    int countStep_() const;
    bool startPressed_();
    bool versusRaceEnd_() const;
    void updateOwnCarVisibility_();
    // The console in its demo form: the boost parts without their sounds.
    void initConsole_();

    int m_loop_frame = 0;
    bool m_missing_device_told = false;
};
