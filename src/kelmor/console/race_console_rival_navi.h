#pragma once

#include <memory>
#include <vector>

#include "carcore/mmath.h"
#include "base/game_def-kelmor.h"
#include "nn/nndrawprim.h"

class clSpriteManager;

// Markers over the rivals that matter: a camera-facing arrow and name plate
// 30 units above each marked car in the scene, the same two images at the
// bottom edge for marked cars behind the camera, and in versus a beeping
// alert, faster as a boosting rival closes in.
class clRaceConsoleRivalNavi {
public:
    typedef nsKelmorGameDef::emGameMode emGameMode;
    typedef nsKelmorGameDef::emPlayerId emPlayerId;

    static constexpr int TextureFileNum = 14;
    static const char* const TextureFileName[TextureFileNum];
    static const int SpriteFile[TextureFileNum];
    static const char* const TexturePath;
    static const char* const TexturePath_CN;

    struct _stMakerData {
        clVector3 m_position;
        int m_name_id;
        int m_color_id;
        float _fLength;
        clVector3 _vSubPos;
        bool m_is_used;
        bool m_is_boostNow;
    };

    clRaceConsoleRivalNavi(clSpriteManager* hsprite_manager, emPlayerId hplayer_id, emGameMode hgame_mode);
    virtual ~clRaceConsoleRivalNavi();
    clRaceConsoleRivalNavi(const clRaceConsoleRivalNavi&) = delete;
    clRaceConsoleRivalNavi& operator=(const clRaceConsoleRivalNavi&) = delete;

    void setPosition(emPlayerId hplayer_id, const clVector3& hposition);
    void setCameraPosition(float x, float y, float z) { _vCameraPosition.init(x, y, z); }
    void setStartFlag(bool h) { m_start_flag = h; }
    void update();
    void draw_model();
    void draw();

    // The bottom-edge arrow of a slot, as draw() would place it: false when
    // the slot gets none this frame.
    bool arrowPlace(const _stMakerData& hslot, float* hx, float* hscale) const;

    // Read by tests.
    const std::vector<_stMakerData>& work() const { return m_work; }
    std::vector<_stMakerData>& work() { return m_work; }
    bool isTakedownAlert() const { return m_takedown_alert; }
    int getTakedownAlertCounter() const { return m_takedown_alert_ctr; }
    const clVector3& judgePos() const { return _vPlayerJudgePos; }
    bool isTextureLoaded(int hindex) const;

private:
    void quadState_(int htexture);
    bool blinkOff_(size_t hslot) const;

    emPlayerId m_player_id;
    clVector3 _vPlayerPos;
    clVector3 _vPlayerForward;
    clVector3 _vPlayerJudgePos;
    clVector3 _vBoostAlertPos;
    emGameMode m_game_mode;
    bool m_start_flag = false;
    bool m_takedown_alert = false;
    int m_takedown_alert_ctr = 0;
    float m_takedown_alert_angle = 0.0f;
    std::unique_ptr<uint64_t[]> m_texture_list_buf;
    NNS_TEXLIST* m_texture_list = nullptr;
    clVector3 _vCameraPosition;
    NNS_PRIM3D_PCT m_vtx_marker[4];
    NNS_PRIM3D_PCT m_vtx_name[4];
    std::vector<_stMakerData> m_work;
    clSpriteManager* m_spr_mgr;
    int _nBlinkCounter = 0;
};
