/*
 * Holds the state the entry menus share: the select scene, camera, light, glare, sounds and
 * choices. The singleton constructor reads the config script, sets sound volumes, creates effect
 * and music handles and sets a fixed camera. loadGraphic then finds the map in the model cache,
 * builds the six cars and loads the select sprites. Each frame, drawModel turns the current camera
 * into a view matrix and light, draws the scene into one of two alternating buffers and runs the
 * glare pass over it. drawSprite then puts the two sprite layers on top, directly or through a
 * buffer. The destructor returns the shared graphics, sound and clip settings it changed.
 */
#include "kelmor/menu/menu_core.h"

#include "kelmor/menu/car_select2.h"
#include "kelmor/menu/mode_select.h"
#include "kelmor/menu/players_select.h"
#include "kelmor/menu/stage_select.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdio>

#include "kelmor/car/draw_object_cache.h"
#include "kelmor/effect/hdr.h"
#include "kelmor/menu/TimeDist.h"
#include "kelmor/menu/menu_sprite_load.h"
#include "kelmor/menu/motion_data.h"
#include "kelmor/menu/select_layout.h"
#include "kelmor/race/game_io.h"
#include "kelmor/sound/race_sound_table.h"
#include "kelmor/sound/volume_conf_master.h"
#include "kernel/draw_line.h"
#include "kernel/draw_object.h"
#include "kernel/fbo.h"
#include "kernel/graphics.h"
#include "kernel/se_manager.h"
#include "kernel/sound_manager.h"
#include "kernel/sq_app_conf.h"
#include "kernel/sq_object.h"
#include "kernel/stream_manager.h"
#include "kernel/tallowmir/glprocs_link.h"
#include "kernel/tallowmir/smptex.h"
#include "nn/nncamera.h"
#include "nn/nnlight.h"
#include "nn/nnmath.h"
#include "nn/nnmotion.h"
#include "sprite/image_resource_manager.h"
#include "sprite/sprite_anime.h"
#include "sprite/sprite_id.h"
#include "sprite/sprite_manager.h"

using namespace nsKelmorGameDef;

namespace {

// Not loaded here: loadGraphic looks this name up among the models already in the draw object
// cache.
const char* const MAP_MODEL = "data-kelmor/menu/map/selectmap2.lno";
const char* const CONFIG_FILE = "data-kelmor/menu/config.nut";

// Cue-sheet slot and cue of each menu effect.
const int SE_CUE[clMenuCore::SE_TERM] = {0, 0, 2, 2, 2, 2, 2, 2, 2};
// Both tables are indexed by emSE. For example, SE_MOVE_CUR1 (2) uses slot 6 with cue 2, and cue 2
// maps through SE_CUE_LIST to volume sheet 2.
const int SE_SLOT[clMenuCore::SE_TERM] = {42, 43, 6, 9, 0, 4, 10, 1, 5};
// Sheet number in the volume tables of each cue-sheet slot.
const int SE_CUE_LIST[3] = {0, -1, 2};
// Stream table index of each music stream.
const int BGM_ID[clMenuCore::BGM_TERM] = {12, 20};

// Indexed by emMotion, as is CAMERA_MOTION_PARAM below.
const emCameraMotionData CAMERA_MOTION_DATA_LIST[clMenuCore::MOTION_TERM] = {
    CAMERA_MOTION_DATA_MENU_COMMON,
    CAMERA_MOTION_DATA_MENU_CAR_SELECT,
    CAMERA_MOTION_DATA_MENU_STAGE_SELECT,
    CAMERA_MOTION_DATA_MENU_CAR_SELECT_DECIDE_Q1A,
    CAMERA_MOTION_DATA_MENU_CAR_SELECT_DECIDE_Q1B,
    CAMERA_MOTION_DATA_MENU_CAR_SELECT_DECIDE_Q2A,
    CAMERA_MOTION_DATA_MENU_CAR_SELECT_DECIDE_Q2B,
    CAMERA_MOTION_DATA_MENU_CAR_SELECT_DECIDE_Q3A,
    CAMERA_MOTION_DATA_MENU_CAR_SELECT_DECIDE_Q3B,
};

// Each table is walked until an entry whose a is -1. The decide tracks share one table.
const stCameraMotionParam* const CAMERA_MOTION_PARAM[clMenuCore::MOTION_TERM] = {
    CAMERA_MOTION_POS_COMMON, CAMERA_MOTION_POS_CAR_SELECT, CAMERA_MOTION_POS_STAGE_SELECT,
    CAMERA_MOTION_POS_DUMMY,  CAMERA_MOTION_POS_DUMMY,      CAMERA_MOTION_POS_DUMMY,
    CAMERA_MOTION_POS_DUMMY,  CAMERA_MOTION_POS_DUMMY,      CAMERA_MOTION_POS_DUMMY,
};

// 182.04443 is about 65536/360, so one full turn comes to about 65536 units. Truncation toward
// zero gives 364 for 2 degrees.
Angle32 degreeAngle(float hdegree) { return nnTruncateToSint32(hdegree * 182.04443f); }

// These helpers return null when their manager is not live, and every caller checks for that.
clSEManager* seManager() { return clSoundManager::isLive() ? &clSoundManager::getInstance().getSEManager() : nullptr; }
clStreamManager* streamManager()
{
    return clSoundManager::isLive() ? &clSoundManager::getInstance().getStreamManager() : nullptr;
}

clFrameBufferObjectManager* fbo()
{
    return clFrameBufferObjectManager::isLive() ? &clFrameBufferObjectManager::getInstance() : nullptr;
}

void clearBuffer(emDrawBufferId hid)
{
    if (clFrameBufferObjectManager* f = fbo()) {
        f->bind(hid);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        f->unbind();
    }
}

}  // namespace

// Only the first call constructs; later calls return the same instance.
clMenuCore* clMenuCore::create()
{
    if (sm_instance == nullptr) {
        sm_instance = new clMenuCore();
    }
    return sm_instance;
}

clMenuCore::clMenuCore()
{
    sound_vol = std::make_unique<clSoundVolume>();
    if (clGraphics::isLive()) {
        // The menu clears its own buffers while it lives; the destructor sets the flag back to
        // true.
        clGraphics::getInstance().setClearBufferFlag(false);
    }
    flip = 0;
    stage_id = STAGE_ID_GRAND_CANYON;
    game_mode = GAME_MODE_SINGLE;
    play_style = clBookkeeping::PLAY_STYLE_ONE_PLAYER_ONLY;
    if (clGameIo::isLive()) {
        const clGameIo& io = clGameIo::getInstance();
        stage_id = io.getStageId();
        game_mode = io.getGameMode();
        // Two players gives the two-player style. Otherwise a navigator gives the side-live style,
        // and with neither the one-player default stays.
        if (io.getPlayMember() == 2) {
            play_style = clBookkeeping::PLAY_STYLE_TWO_PLAYER;
        } else if (io.getNavigator()) {
            play_style = clBookkeeping::PLAY_STYLE_ONE_PLAYER_SIDE_LIVE;
        }
    }

    {
        // A missing file or key reads as 0.
        clSQObject conf(CONFIG_FILE, 1024);
        const bool ok = !conf.isError();
        if (!ok) {
            std::fprintf(stderr, "menu core: %s does not run; its settings read as 0\n", CONFIG_FILE);
        }
        // Every key is read as a float. The specular and ambient alphas are not read and stay at
        // 1.
        auto key = [&](const char* hname) { return ok ? conf.get<float>(hname) : 0.0f; };
        bgm_vol = key("BGM_VOLUME");
        light_direction = key("LIGHT_DIRECTION");
        light_color = {key("LIGHT_COLOR_R"), key("LIGHT_COLOR_G"), key("LIGHT_COLOR_B"), key("LIGHT_COLOR_A")};
        light_intensity = key("LIGHT_INTENSITY");
        light_specular = {key("LIGHT_SPECULAR_R"), key("LIGHT_SPECULAR_G"), key("LIGHT_SPECULAR_B"), 1.0f};
        light_ambient = {key("LIGHT_AMBIENT_R"), key("LIGHT_AMBIENT_G"), key("LIGHT_AMBIENT_B"), 1.0f};
        hdr_gamma_threshold = key("HDR_GAMMA_THRESHOLD");
        hdr_luminance_threshold = key("HDR_LUMINANCE_THRESHOLD");
        hdr_depth_offset = key("HDR_DEPTH_OFFSET");
        hdr_depth_max = key("HDR_DEPTH_MAX");
        hdr_depth_scale = key("HDR_DEPTH_SCALE");
        hdr_color_offset = key("HDR_COLOR_OFFSET");
    }

    hdr = std::make_unique<clHDR>();
    load_3d = false;
    map = nullptr;

    float volume[VOLUME_CONF_NUM];
    loadVolumeConfMaster(volume);
    const float se_master = volume[VOLUME_CONF_SE];
    const float stream_master = volume[VOLUME_CONF_STREAM];
    clSEManager* se = seManager();
    clStreamManager* st = streamManager();
    if (se != nullptr) {
        se->setMasterVolume(se_master);
    }
    if (st != nullptr) {
        st->setMasterVolume(stream_master);
    }

    // Handles start at -1 so that a missing manager or a failed create leaves that effect silent;
    // playSE skips negative handles.
    for (int i = 0; i < SE_TERM; ++i) {
        se_id[i] = -1;
    }
    if (se != nullptr && se->createSEHandle(SE_TERM, false)) {
        for (int i = 0; i < SE_TERM; ++i) {
            se_id[i] = se->create(SE_SLOT[i], SE_CUE[i], false, false);
            if (se_id[i] >= 0) {
                const int sheet = SE_CUE_LIST[SE_CUE[i]];
                // Sheet -1 means the cue has no volume table, so the effect gets volume 0.
                se->setVolume(se_id[i], sheet >= 0 ? sound_vol->getSEVolume(sheet, SE_SLOT[i]) : 0.0f, false);
            }
        }
    }

    vo_id = -1;
    for (int i = 0; i < BGM_TERM; ++i) {
        bgm_id[i] = -1;
    }
    if (st != nullptr && st->createStreamObj(4)) {
        for (int i = 0; i < BGM_TERM; ++i) {
            bgm_id[i] = st->load(nsRaceSound::nsSoundList::l_StreamName[BGM_ID[i]], false);
            if (bgm_id[i] >= 0) {
                // The final level is the config's BGM_VOLUME times the table volume of that
                // stream. A BGM_VOLUME read as 0 mutes the music.
                st->setVolume(bgm_id[i], bgm_vol * sound_vol->getBGMVolume(BGM_ID[i]));
            }
        }
    }

    spr_mng[SPR_LAYER_MAIN] = std::make_unique<clSpriteManager>(100);
    spr_mng[SPR_LAYER_MASK] = std::make_unique<clSpriteManager>(100);

    // Sets a valid view before any track is given: position (0, 0, 1), looking at the origin, roll
    // 0.
    camera.type = stCamera::TYPE_CONSTANT;
    camera.constant = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    makeViewMatrix();
    makeLightVector();

    if (clImageResourceManager::isLive()) {
        clTimeDist::loadSprite();
        loadAnimeSprites(nsSpriteId::ANIME_ID_SEL_COMMON_BOTTOM_DECIDE);
        // Recorded so that the destructor frees these sprites only when this core loaded them.
        m_class_sprites = true;
    }

    // Clipping is switched off for the menu and switched back on in the destructor.
    DrawObjectClipFlagSet(false);
    clMenuModePort::attach(this);
}

clMenuCore::~clMenuCore()
{
    // Detached first, so nothing reaches this core through the mode port while it is torn down.
    clMenuModePort::detach(this);
    clearBuffer(DRAW_BUFFER_ID_MAIN1);
    clearBuffer(DRAW_BUFFER_ID_MAIN2);
    for (auto& s : spr_mng) {
        s.reset();
    }
    for (auto& b : car_body) {
        b.reset();
    }
    for (auto& t : car_tire) {
        t.reset();
    }
    hdr.reset();
    if (clGraphics::isLive()) {
        clGraphics::getInstance().setClearBufferFlag(true);
    }
    if (clSEManager* se = seManager()) {
        for (int i = 0; i < SE_TERM; ++i) {
            if (se_id[i] >= 0) {
                se->destroy(se_id[i], false);
            }
        }
        se->destroySEHandle(false);
        // Master volumes go back to 1.0 after the menu's own settings.
        se->setMasterVolume(1.0f);
    }
    if (clStreamManager* st = streamManager()) {
        // Each of the voice and both music handles that exists is stopped if playing and then
        // destroyed.
        for (int id : {vo_id, bgm_id[BGM_MENU], bgm_id[BGM_CONTINUE]}) {
            if (id >= 0) {
                if (st->isPlay(id)) {
                    st->stop(id);
                }
                st->destroy(id);
            }
        }
        st->destroyStreamObj();
        st->setMasterVolume(1.0f);
    }
    if (m_class_sprites && clImageResourceManager::isLive()) {
        clTimeDist::freeSprite();
        freeAnimeSprites(nsSpriteId::ANIME_ID_SEL_COMMON_BOTTOM_DECIDE);
    }
    if (m_select_sprites && clImageResourceManager::isLive()) {
        FreeSpriteStageSelect();
        FreeSpriteCarSelect2();
        FreeSpriteModeSelect2P();
        FreeSpriteModeSelect();
        FreeSpritePlayersSelect();
    }
    DrawObjectClipFlagSet(true);
    sound_vol.reset();
}

// Runs once. load_3d blocks a second call, and the getters return null until it is set. The map
// pointer belongs to the cache and is never deleted here.
void clMenuCore::loadGraphic()
{
    if (load_3d) {
        return;
    }
    map = nullptr;
    if (clDrawObjectCache::isLive()) {
        for (const clDrawObjectCache::clCacheData* d : clDrawObjectCache::getInstance().getList()) {
            if (d != nullptr && d->m_used && d->m_obj != nullptr && d->m_name == MAP_MODEL) {
                map = d->m_obj;
                break;
            }
        }
    }
    // Pass 0 builds the car bodies and pass 1 the tires, from the same CAR_DATA rows.
    for (int pass = 0; pass < 2; ++pass) {
        for (const stCarData& row : CAR_DATA) {
            // Only ids 0 to 5 fit the six body and tire slots; other rows are skipped.
            if (row.id < 0 || row.id >= 6) {
                continue;
            }
            const emCarId car = static_cast<emCarId>(row.id);
            std::unique_ptr<clDrawObject>& slot = pass == 0 ? car_body[row.id] : car_tire[row.id];
            if (slot == nullptr) {
                const char* name =
                    pass == 0 ? clGameIo::getCarBodyFileName(car) : clGameIo::getCarTireFileName(car, TIRE_DETAIL_HI);
                if (name != nullptr) {
                    slot = std::make_unique<clDrawObject>(name, nullptr, nullptr);
                }
            }
            if (slot != nullptr) {
                NNS_MATRIX r;
                NNS_MATRIX s;
                nnMakeRotateXYZMatrix(&r, degreeAngle(row.rot_x), degreeAngle(row.rot_y), degreeAngle(row.rot_z));
                nnMakeScaleMatrix(&s, row.scale_x, row.scale_y, row.scale_z);
                // The posture is rotation times scale, in degrees converted by degreeAngle. The
                // row's position is then written into elements 12 to 14 as the translation.
                nnMultiplyMatrix(&r, &r, &s);
                r.M[12] = row.pos_x;
                r.M[13] = row.pos_y;
                r.M[14] = row.pos_z;
                slot->setPostureMatrix(r);
            }
        }
        // In versus mode the texture replace list is cleared after the bodies are built and before
        // the tires.
        if (pass == 0 && clGameIo::isLive() && clGameIo::getInstance().getGameMode() == GAME_MODE_VERSUS) {
            smpTexSetReplaceList(nullptr);
        }
    }
    if (clImageResourceManager::isLive()) {
        LoadSpritePlayersSelect();
        LoadSpriteModeSelect();
        LoadSpriteModeSelect2P();
        LoadSpriteCarSelect2();
        LoadSpriteStageSelect();
        m_select_sprites = true;
    }
    load_3d = true;
}

clDrawObject* clMenuCore::getCarBodyDrawObject(int hcar)
{
    return load_3d && hcar >= 0 && hcar < 6 ? car_body[hcar].get() : nullptr;
}

clDrawObject* clMenuCore::getCarTireDrawObject(int hcar)
{
    return load_3d && hcar >= 0 && hcar < 6 ? car_tire[hcar].get() : nullptr;
}

clSpriteManager* clMenuCore::getSpriteManager(emSpriteLayer hlayer)
{
    return hlayer >= 0 && hlayer < SPR_LAYER_TERM ? spr_mng[hlayer].get() : nullptr;
}

// A valid hid fills all seven fields. An invalid one returns before writing, so hout keeps what it
// held.
bool clMenuCore::evalTrack(int hid, float hframe, stCamera::stConstant* hout) const
{
    if (hid < 0 || hid >= MOTION_TERM) {
        return false;
    }
    using C = stCameraMotionData;
    const C& d = CAMERA_MOTION_DATA(CAMERA_MOTION_DATA_LIST[hid]);
    hout->posx = d.getValue(C::POSITION_X, hframe);
    hout->posy = d.getValue(C::POSITION_Y, hframe);
    hout->posz = d.getValue(C::POSITION_Z, hframe);
    hout->intx = d.getValue(C::INTEREST_X, hframe);
    hout->inty = d.getValue(C::INTEREST_Y, hframe);
    hout->intz = d.getValue(C::INTEREST_Z, hframe);
    hout->roll = d.getValue(C::ROLL, hframe);
    return true;
}

// Callers pass only checked track ids. The first entry whose a or b equals hpos gives frame_a or
// frame_b; no match gives frame 0.
float clMenuCore::positionFrame(int hid, int hpos) const
{
    for (const stCameraMotionParam* p = CAMERA_MOTION_PARAM[hid]; p->a != -1; ++p) {
        if (p->a == hpos) {
            return p->frame_a;
        }
        if (p->b == hpos) {
            return p->frame_b;
        }
    }
    return 0.0f;
}

void clMenuCore::getConstantCamera(stCamera* hout)
{
    hout->type = stCamera::TYPE_CONSTANT;
    // Starting from the last view means a camera that names no valid track repeats the previous
    // frame's view.
    stCamera::stConstant v = m_last_view;
    bool ok = true;
    switch (camera.type) {
    case stCamera::TYPE_CONSTANT:
        v = camera.constant;
        break;
    case stCamera::TYPE_MOTION_FRAME:
        ok = evalTrack(camera.motion_frame.id, camera.motion_frame.frame, &v);
        break;
    case stCamera::TYPE_MOTION_POS: {
        const stCamera::stMotionPos& m = camera.motion_pos;
        if (m.prev_id < 0 || m.prev_id >= MOTION_TERM || m.next_id < 0 || m.next_id >= MOTION_TERM) {
            ok = false;
        } else if (m.prev_id != m.next_id) {
            stCamera::stConstant a;
            stCamera::stConstant b;
            evalTrack(m.prev_id, positionFrame(m.prev_id, m.prev_pos), &a);
            evalTrack(m.next_id, positionFrame(m.next_id, m.next_pos), &b);
            const float* pa = &a.posx;
            const float* pb = &b.posx;
            float* pv = &v.posx;
            // The seven floats from posx to roll are read as one array, in the order stConstant
            // declares them.
            for (int i = 0; i < 7; ++i) {
                pv[i] = pa[i] + (pb[i] - pa[i]) * m.rate;
            }
        } else if (m.prev_pos == m.next_pos) {
            evalTrack(m.prev_id, positionFrame(m.prev_id, m.prev_pos), &v);
        } else {
            // Same track, two positions: the entry with a equal to prev_pos and b equal to
            // next_pos gives the frame. For example, frames 20 and 60 at rate 0.5 give 40; with no
            // such entry, frame 0 is used.
            float frame = 0.0f;
            for (const stCameraMotionParam* p = CAMERA_MOTION_PARAM[m.prev_id]; p->a != -1; ++p) {
                if (p->a == m.prev_pos && p->b == m.next_pos) {
                    frame = p->frame_a + (p->frame_b - p->frame_a) * m.rate;
                    break;
                }
            }
            evalTrack(m.prev_id, frame, &v);
        }
        break;
    }
    default:
        ok = false;
        break;
    }
    if (!ok) {
        std::fprintf(stderr, "menu core: the camera names no track (type %d); the last view stays\n",
                     static_cast<int>(camera.type));
    }
    // Stored on every call, including the failure cases.
    m_last_view = v;
    hout->constant = v;
}

void clMenuCore::makeViewMatrix()
{
    stCamera c;
    getConstantCamera(&c);
    NNS_CAMERA_TARGET_ROLL cam = {};
    cam.Fovy = degreeAngle(camera_fov);
    // Used when no app config is live; otherwise the main screen's size gives the ratio.
    float aspect = 960.0f / 576.0f;
    if (clSqAppConf::isLive()) {
        const clSqAppConf& conf = clSqAppConf::getInstance();
        aspect = static_cast<float>(conf.m_main_screen_xsize) / static_cast<float>(conf.m_main_screen_ysize);
    }
    cam.Aspect = aspect;
    cam.ZNear = camera_near;
    cam.ZFar = camera_far;
    cam.Position = {c.constant.posx, c.constant.posy, c.constant.posz};
    cam.Target = {c.constant.intx, c.constant.inty, c.constant.intz};
    cam.Roll = degreeAngle(c.constant.roll);
    nnMakeTargetRollCameraViewMatrix(&view_mtx, &cam);
}

// Aims the light along the camera's horizontal view direction and tilts it down by
// light_direction. A value of 0 or less gives a level light, 0.5 gives tan(45°) = 1, a 45-degree
// drop, and 1 or more keeps straight down.
void clMenuCore::makeLightVector()
{
    stCamera c;
    getConstantCamera(&c);
    const float d = light_direction;
    NNS_VECTOR v = {0.0f, -1.0f, 0.0f};
    if (d < 1.0f) {
        const float t = d > 0.0f ? std::tan(d * 3.14159265f / 2.0f) : 0.0f;
        const float dx = c.constant.intx - c.constant.posx;
        const float dz = c.constant.intz - c.constant.posz;
        const float h = std::sqrt(dx * dx + dz * dz);
        // Straight down (no horizontal direction) keeps the downward light.
        if (h > 0.0f) {
            const NNS_VECTOR raw = {dx, -t * h, dz};
            nnNormalizeVector(&v, &raw);
        }
    }
    light_vector[0] = v.x;
    light_vector[1] = v.y;
    light_vector[2] = v.z;
}

void clMenuCore::drawModel()
{
    if (!load_3d) {
        return;
    }
    // The buffer drawn now is the one flip named before the toggle, so frames alternate between
    // MAIN1 and MAIN2.
    const int b = flip;
    flip = 1 - b;
    makeViewMatrix();
    makeLightVector();
    const emDrawBufferId buffer = b == 0 ? DRAW_BUFFER_ID_MAIN1 : DRAW_BUFFER_ID_MAIN2;
    clFrameBufferObjectManager* f = fbo();
    if (f != nullptr) {
        f->bind(buffer);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    clGraphics& g = clGraphics::getInstance();
    const int w = g.getWidth();
    const int h = g.getHeight();
    g.pushView(false);
    clView& v = g.getView();
    v.setAspect(static_cast<float>(w) / static_cast<float>(h > 0 ? h : 1));
    v.setFov(camera_fov);
    v.setClip(camera_near, camera_far);
    v.setDrawRect(0, 0, w, h);
    v.setCenter(0.0f, 0.0f);
    NNS_MATRIX inv;
    nnInvertMatrix(&inv, &view_mtx);
    v.setCameraMatrix(view_mtx, inv);
    v.setup();

    nnInitLight();
    nnSetLightType(0, NNE_LIGHTTYPE_PARALLEL);
    nnSetLightColor(0, light_color.r, light_color.g, light_color.b);
    nnSetLightAlpha(0, light_color.a);
    nnSetLightIntensity(0, light_intensity);
    nnSetLightDirection(0, light_vector[0], light_vector[1], light_vector[2]);
    nnSetLightSpecularGL(0, light_specular.r, light_specular.g, light_specular.b);
    nnSetLightSwitch(0, NNE_TRUE);
    nnSetAmbientColor(light_ambient.r, light_ambient.g, light_ambient.b);
    // Light 1 is sent with zero intensity, then switched off and sent again, so only light 0
    // lights the draw.
    nnSetLightAlpha(1, 0.0f);
    nnSetLightDiffuseGL(1, 1.0f, 1.0f, 1.0f);
    nnSetLightAmbientGL(1, 0.0f, 0.0f, 0.0f);
    nnSetLightSpecularGL(1, 0.0f, 0.0f, 0.0f);
    nnSetLightIntensity(1, 0.0f);
    nnSetLightSwitch(1, NNE_TRUE);
    nnSetLightMatrix(&view_mtx);
    nnPutLightSettings();
    nnSetLightSwitch(1, NNE_FALSE);
    nnPutLightSettings();

    // Warns once per core, not once per frame.
    if (map == nullptr && !m_said_no_map) {
        std::fprintf(stderr, "menu core: %s is not in the model cache; the select map is not drawn\n", MAP_MODEL);
        m_said_no_map = true;
    }
    // Every object is updated before any is drawn.
    if (map != nullptr) {
        map->update(true, true);
    }
    for (int i = 0; i < 6; ++i) {
        for (clDrawObject* o : {car_body[i].get(), car_tire[i].get()}) {
            if (o != nullptr) {
                o->update(true, true);
            }
        }
    }
    // All opaque parts of the map and cars draw before any alpha part, so transparent surfaces lie
    // over the whole opaque scene.
    for (emDrawMode mode : {DRAW_MODE_OPAQUE, DRAW_MODE_ALPHA}) {
        if (map != nullptr) {
            map->draw(mode);
        }
        for (int i = 0; i < 6; ++i) {
            for (clDrawObject* o : {car_body[i].get(), car_tire[i].get()}) {
                if (o != nullptr) {
                    o->draw(mode);
                }
            }
        }
    }

    // Undoes the frame's setup: light 0 off, and the pushed view popped and set up again.
    nnSetLightSwitch(0, NNE_FALSE);
    g.popView();
    g.getView().setup();
    if (f != nullptr) {
        f->unbind();
    }

    // The glare settings are pushed from the config values each frame. The pass then reads the
    // buffer just filled.
    hdr->setGammaThreshold(hdr_gamma_threshold);
    hdr->setLuminanceThreshold(hdr_luminance_threshold);
    hdr->setDepthOffset(hdr_depth_offset);
    hdr->setDepthMax(hdr_depth_max);
    hdr->setDepthScale(hdr_depth_scale);
    hdr->setColorOffset(hdr_color_offset);
    hdr->draw_(buffer, false, -1.0f);
}

// Both layers begin and end together; sprites are added between beginSprite and endSprite, before
// drawSprite.
void clMenuCore::beginSprite()
{
    for (auto& s : spr_mng) {
        s->begin();
    }
}

void clMenuCore::endSprite()
{
    for (auto& s : spr_mng) {
        s->end();
    }
}

void clMenuCore::drawSprite(bool huse_buf, bool hblend_add)
{
    // Without a buffer, or without a buffer manager, the main layer draws straight to the screen
    // and then the mask layer.
    clFrameBufferObjectManager* f = huse_buf ? fbo() : nullptr;
    if (f == nullptr) {
        spr_mng[SPR_LAYER_MAIN]->draw();
        spr_mng[SPR_LAYER_MASK]->draw();
        return;
    }
    // The layers are drawn into the console-layer buffer, which is then laid over the screen as
    // one quad in a 0-to-1 orthographic space.
    f->bind(DRAW_BUFFER_ID_CONSOLE_LAYER);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    spr_mng[SPR_LAYER_MAIN]->draw();
    spr_mng[SPR_LAYER_MASK]->draw();
    f->unbind();

    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0.0, 1.0, 0.0, 1.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    _glUseProgram(0);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_COLOR_MATERIAL);
    glEnable(GL_BLEND);
    // hblend_add adds the layer's colour; otherwise it is alpha-blended over the scene.
    glBlendFunc(GL_SRC_ALPHA, hblend_add ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, f->getColorTextureGLId(DRAW_BUFFER_ID_CONSOLE_LAYER));
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    drawUnitQuad();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

// An emSE value outside 0 to 8 gives -1, which playSE ignores.
int clMenuCore::getSEHandle(emSE hse) const { return hse >= 0 && hse < SE_TERM ? se_id[hse] : -1; }

void clMenuCore::playSE(emSE hse)
{
    const int id = getSEHandle(hse);
    if (id >= 0) {
        if (clSEManager* se = seManager()) {
            se->play(id, false);
        }
    }
}

void clMenuCore::playBGM(emBGM hbgm)
{
    clStreamManager* st = streamManager();
    if (st != nullptr && hbgm >= 0 && hbgm < BGM_TERM && bgm_id[hbgm] >= 0) {
        st->play(bgm_id[hbgm]);
    }
}

void clMenuCore::stopBGM(emBGM hbgm)
{
    clStreamManager* st = streamManager();
    if (st != nullptr && hbgm >= 0 && hbgm < BGM_TERM && bgm_id[hbgm] >= 0) {
        st->stop(bgm_id[hbgm]);
    }
}

bool clMenuCore::isPlayBGM(emBGM hbgm) const
{
    const clStreamManager* st = streamManager();
    return st != nullptr && hbgm >= 0 && hbgm < BGM_TERM && bgm_id[hbgm] >= 0 && st->isPlay(bgm_id[hbgm]);
}

void clMenuCore::playVoice(int hvoice)
{
    clStreamManager* st = streamManager();
    if (st == nullptr) {
        return;
    }
    // The previous voice is stopped and destroyed first, so even a refused index leaves no voice
    // playing.
    if (vo_id >= 0) {
        if (st->isPlay(vo_id)) {
            st->stop(vo_id);
        }
        st->destroy(vo_id);
        vo_id = -1;
    }
    if (hvoice < 0 || hvoice >= nsRaceSound::nsSoundList::VoiceNum) {
        std::fprintf(stderr, "menu core: voice %d refused (voices 0-%d)\n", hvoice, nsRaceSound::nsSoundList::VoiceNum - 1);
        return;
    }
    const int id = st->load(nsRaceSound::nsSoundList::l_Voice[hvoice], false);
    if (id >= 0) {
        vo_id = id;
        st->play(id);
        // The volume is set right after play, from the voice's entry in the volume table.
        st->setVolume(id, sound_vol->getVoiceVolume(hvoice));
    }
}

bool clMenuCore::isPlayVoice() const
{
    const clStreamManager* st = streamManager();
    return st != nullptr && vo_id >= 0 && st->isPlay(vo_id);
}

void clMenuCore::setBookkeeping()
{
    // The stage, mode and play style are copied only when bookkeeping is live; otherwise this does
    // nothing.
    if (!clBookkeeping::isLive()) {
        return;
    }
    clBookkeeping& b = clBookkeeping::getInstance();
    b.setStage(stage_id);
    b.setMode(game_mode);
    b.setPlayMember(play_style);
}
