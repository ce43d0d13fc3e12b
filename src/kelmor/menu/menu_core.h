#pragma once

#include <memory>

#include "kelmor/records/bookkeeping.h"
#include "base/game_def-kelmor.h"
#include "base/singleton.h"
#include "service/application.h"
#include "kernel/sound_volume.h"
#include "nn/nntypes.h"

class clDrawObject;
class clHDR;
class clSpriteManager;

// What the entry menus share: the select scene (map and the six player
// cars), the menu camera on its keyframed tracks, the light and glare, two
// sprite layers, the menu sounds and music, and the choices made.
class clMenuCore : public teSingleton<clMenuCore>, public clMenuModePort {
public:
    enum emSE {
        SE_TIME_ALARM1 = 0,
        SE_TIME_ALARM2 = 1,
        SE_MOVE_CUR1 = 2,
        SE_MOVE_CUR2 = 3,
        SE_CHOICE1 = 4,
        SE_MISS_CHOICE = 5,
        SE_NOT_CHOICE = 6,
        SE_MOVE_CAMERA = 7,
        SE_MOVE_CURSOR = 8,
        SE_TERM = 9,
    };
    enum emBGM {
        BGM_MENU = 0,
        BGM_CONTINUE = 1,
        BGM_TERM = 2,
    };
    enum emSpriteLayer {
        SPR_LAYER_MAIN = 0,
        SPR_LAYER_MASK = 1,
        SPR_LAYER_TERM = 2,
    };
    enum emMotion {
        MOTION_COMMON = 0,
        MOTION_CAR_SELECT = 1,
        MOTION_STAGE_SELECT = 2,
        MOTION_CAR_SELECT_DECIDE_Q1A = 3,
        MOTION_CAR_SELECT_DECIDE_Q1B = 4,
        MOTION_CAR_SELECT_DECIDE_Q2A = 5,
        MOTION_CAR_SELECT_DECIDE_Q2B = 6,
        MOTION_CAR_SELECT_DECIDE_Q3A = 7,
        MOTION_CAR_SELECT_DECIDE_Q3B = 8,
        MOTION_TERM = 9,
    };

    struct stCamera {
        enum emType {
            TYPE_CONSTANT = 0,
            TYPE_MOTION_POS = 1,
            TYPE_MOTION_FRAME = 2,
        };
        struct stConstant {
            float posx, posy, posz;
            float intx, inty, intz;
            float roll;
        };
        struct stMotionPos {
            emMotion prev_id;
            int prev_pos;
            emMotion next_id;
            int next_pos;
            float rate;
        };
        struct stMotionFrame {
            emMotion id;
            float frame;
        };
        emType type;
        union {
            stConstant constant;
            stMotionPos motion_pos;
            stMotionFrame motion_frame;
        };
    };

    static clMenuCore* create();
    ~clMenuCore() override;

    void loadGraphic();
    bool isLoadGraphic() const { return load_3d; }

    void drawModel();
    void drawSprite(bool huse_buf, bool hblend_add);
    void beginSprite();
    void endSprite();
    clSpriteManager* getSpriteManager(emSpriteLayer hlayer);
    clDrawObject* getCarBodyDrawObject(int hcar);
    clDrawObject* getCarTireDrawObject(int hcar);

    void setCamera(const stCamera& hcamera) { camera = hcamera; }
    void getConstantCamera(stCamera* hout);
    // The view matrix and the light vector from the camera as it is now;
    // drawModel makes both each frame.
    void makeViewMatrix();
    void makeLightVector();
    const NNS_MATRIX& getViewMatrix() const { return view_mtx; }
    const float* getLightVector() const { return light_vector; }
    // The frame buffer the next drawModel draws into: 0 or 1.
    int getFlip() const { return flip; }

    void playSE(emSE hse);
    int getSEHandle(emSE hse) const;
    void playBGM(emBGM hbgm);
    void stopBGM(emBGM hbgm);
    bool isPlayBGM(emBGM hbgm) const;
    void playVoice(int hvoice);
    bool isPlayVoice() const;

    void setStage(nsKelmorGameDef::emStageId hstage) { stage_id = hstage; }
    void setMode(nsKelmorGameDef::emGameMode hmode) override { game_mode = hmode; }
    void setPlayMember(clBookkeeping::emPlayStyle hstyle) { play_style = hstyle; }
    nsKelmorGameDef::emStageId getStage() const { return stage_id; }
    nsKelmorGameDef::emGameMode getMode() const { return game_mode; }
    clBookkeeping::emPlayStyle getPlayMember() const { return play_style; }
    void setBookkeeping();

private:
    clMenuCore();
    // The seven values of track hid at hframe; false for a track past the table.
    bool evalTrack(int hid, float hframe, stCamera::stConstant* hout) const;
    float positionFrame(int hid, int hpos) const;

    int flip = 0;
    std::unique_ptr<clHDR> hdr;
    bool load_3d = false;
    clDrawObject* map = nullptr;
    std::unique_ptr<clDrawObject> car_body[6];
    std::unique_ptr<clDrawObject> car_tire[6];
    int se_id[SE_TERM];
    int vo_id = -1;
    int bgm_id[BGM_TERM];
    float bgm_vol = 0.0f;
    std::unique_ptr<clSoundVolume> sound_vol;
    std::unique_ptr<clSpriteManager> spr_mng[SPR_LAYER_TERM];
    float camera_fov = 58.0f;
    float camera_near = 1.0f;
    float camera_far = 1000000.0f;
    stCamera camera;
    NNS_MATRIX view_mtx;
    float light_vector[3] = {0.0f, -1.0f, 0.0f};
    float light_direction = 0.0f;
    NNS_RGBA light_color = {0, 0, 0, 0};
    float light_intensity = 0.0f;
    NNS_RGBA light_specular = {0, 0, 0, 1};
    NNS_RGBA light_ambient = {0, 0, 0, 1};
    float hdr_gamma_threshold = 0.0f;
    float hdr_luminance_threshold = 0.0f;
    float hdr_depth_offset = 0.0f;
    float hdr_depth_max = 0.0f;
    float hdr_depth_scale = 0.0f;
    float hdr_color_offset = 0.0f;
    nsKelmorGameDef::emStageId stage_id;
    nsKelmorGameDef::emGameMode game_mode;
    clBookkeeping::emPlayStyle play_style;
    // The last camera a track gave, kept for a camera that names no track.
    stCamera::stConstant m_last_view = {0, 0, 1, 0, 0, 0, 0};
    bool m_said_no_map = false;
    // The class-wide sprites this core loaded, freed once by it alone.
    bool m_class_sprites = false;
    // The select screens' sprite sets, loaded with the models.
    bool m_select_sprites = false;
};
