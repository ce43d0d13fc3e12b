/*
 * Plays the sound of one race: the focused car's engine, squeal, ground and boost effects, three
 * shared engine slots for the nearest other cars, one-shots, voice streams, music, area ambients,
 * reverb and the ice-stage herd. All of it is silent when no sound manager exists. The constructor
 * reads the tuning and reverb scripts, sets category volumes and creates the long-lived SEs. The
 * race then feeds per-car data each frame, and update() ages one-shots and drives the other-car
 * engines, ambients, reverb, final-lap voice and herd. Goal or time-up sets m_goal_flag; after
 * that, most car sounds and every one-shot are skipped.
 */
#include "kelmor/sound/race_sound.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kelmor/race/race_service.h"
#include "kelmor/sound/race_sound_loader.h"
#include "kelmor/sound/volume_conf_master.h"
#include "kernel/sound_manager.h"
#include "kernel/sq_object.h"

using namespace nsKelmorGameDef;
using namespace nsRaceSound;

namespace {

// Engine and music tuning, read once in the constructor; a frame count of 0 from it is handled by
// per().
const char* const SoundCarLogicFile = "data-kelmor/sound/sound_car_logic_conf.nut";
const char* const ReverbParamCarFile = "data-global/sound/nut/set_reverb_param_car.nut";

// Indices into m_volume_param; setVolumeConfig takes its nine arguments in this same order.
enum {
    VOL_SE = 0,
    VOL_STREAM,
    VOL_PLAYER_CAR,
    VOL_OTHER_CAR,
    VOL_GRD,
    VOL_AMBIENT,
    VOL_ONE_SHOT,
    VOL_BGM,
    VOL_VOICE,
};
static_assert(int(VOL_VOICE) == int(VOLUME_CONF_VOICE) && VOLUME_CONF_NUM == 9, "the script's keys in the race's order");

// The highest voice id voice_ accepts; valid ids run from 0 to VoiceNum - 1.
const int VOICE_ID_MAX = nsSoundList::VoiceNum - 1;
// One engine cue per other-car slot; slot s of updateEnemyEngine_ always uses cue s.
const int l_EnemyEngineCue[3] = {22, 64, 66};

// The SE manager, or none when the race runs without a sound system.
clSEManager* seMgr()
{
    // Every wrapper below does nothing when this is null, so the race runs silent without a sound
    // manager.
    return clSoundManager::isLive() ? &clSoundManager::getInstance().getSEManager() : nullptr;
}
clStreamManager* srmMgr()
{
    return clSoundManager::isLive() ? &clSoundManager::getInstance().getStreamManager() : nullptr;
}

// NaN gives 0.
float clamp01(float v) { return v > 1.0f ? 1.0f : (v > 0.0f ? v : 0.0f); }

// Every race SE is in the normal list. Volumes reach the kit as 0..1 and
// controls as 0..1000 whatever the scripts hold.
int seCreate(int cue, int slot, bool hpriority)
{
    clSEManager* m = seMgr();
    return m != nullptr ? m->create(cue, slot, hpriority, false) : -1;
}
void sePlay(int h) { if (clSEManager* m = seMgr()) m->play(h, false); }
void seStop(int h) { if (clSEManager* m = seMgr()) m->stop(h, false); }
void sePause(int h, bool hp) { if (clSEManager* m = seMgr()) m->pause(h, hp, false); }
bool seIsPlay(int h) { clSEManager* m = seMgr(); return m != nullptr && m->isPlay(h, false); }
void seVolume(int h, float v) { if (clSEManager* m = seMgr()) m->setVolume(h, clamp01(v), false); }
// Controls outside 0..1000 are held to the range: 1200 sends 1000 and -5 sends 0.
void seControl(int h, int c) { if (clSEManager* m = seMgr()) m->setControl(h, std::max(0, std::min(1000, c)), false); }
void seOutput3D(int h, bool on) { if (clSEManager* m = seMgr()) m->setOutput3DFlag(h, on, false); }
void seEax(int h, SEMGR_FX slot) { if (clSEManager* m = seMgr()) m->setEax(h, slot, false); }
void seDestroy(int h) { if (clSEManager* m = seMgr()) m->destroy(h, false); }
void sePosition(int h, float x, float y, float z)
{
    // A position gone non-finite would spread through the panning.
    if (std::isfinite(x) && std::isfinite(y) && std::isfinite(z)) {
        if (clSEManager* m = seMgr()) m->setPosition(h, x, y, z, false);
    }
}


// A control value truncated toward zero and held to lo..hi; NaN gives lo.
int truncLimit(float v, int lo, int hi)
{
    if (!(v > float(lo))) return lo;
    if (v >= float(hi)) return hi;
    // With lo 150 and hi 998, 500.9 gives 500, 100 gives 150 and 999 gives 998.
    return std::max(lo, std::min(hi, static_cast<int>(v)));
}

emRaceSoundGrdAtr classify(tdGroundAttribute a)
{
    static const struct {
        tdGroundAttribute mask;
        emRaceSoundGrdAtr cls;
    } table[] = {
        {0x61000, RS_GRDATR_ONROAD},     {0x4003, RS_GRDATR_DIRT},     {0x100, RS_GRDATR_SNOW},
        {0x200, RS_GRDATR_SNOW_SOFT},    {0x400, RS_GRDATR_SNOW_HARD}, {0x4, RS_GRDATR_MAD},
        {0x8, RS_GRDATR_NET},            {0x10, RS_GRDATR_GRASS},      {0x200020, RS_GRDATR_PUDDLE},
        {0x100800, RS_GRDATR_ICE},       {0x40, RS_GRDATR_WATER},      {0x80, RS_GRDATR_BOARD_WOOD},
        {0x2000, RS_GRDATR_BOARD_IRON},  {0x80000, RS_GRDATR_SAND},
    };
    // The first row whose mask shares a bit with the attribute wins, so a mixed attribute takes
    // the earlier class; no shared bit gives NOTHING.
    for (const auto& t : table) {
        if ((a & t.mask) != 0) return t.cls;
    }
    return RS_GRDATR_NOTHING;
}

// Tested on the raw attributes in setGrdAttr to set m_is_wood_attr, separately from classify's
// result.
const tdGroundAttribute ATTR_WOOD = 0x80;

clGameRule* gameRule()
{
    // Null unless the race service exists and holds a game rule; callers read car work only when
    // both are present.
    return clRaceService::isLive() && clRaceService::getInstance().m_game_rule != nullptr
               ? &clRaceService::getInstance().getGameRule()
               : nullptr;
}

clRaceEvent* raceEvent()
{
    // Null unless the race service exists and holds a race event; the ambient and reverb updates
    // then treat every area id as -1.
    return clRaceService::isLive() && clRaceService::getInstance().m_race_event != nullptr
               ? &clRaceService::getInstance().getRaceEvent()
               : nullptr;
}

void applyReverb(EAXREVERBPROPERTIES* hrvb)
{
    if (clSEManager* m = seMgr()) {
        // Only effect slot FX0 is set; engines and wet one-shots are routed through it.
        m->setEaxProperty(SEMGR_FX0, 1, hrvb, sizeof *hrvb);
        m->setEaxVolume(SEMGR_FX0, 0);
    }
}

}  // namespace

clRaceSound::clRaceSound(emGameMode hgame_mode, emStageId hstage_id, emPlayerId hplayer_id, bool is_race)
{
    // Recorded first: whether a game rule already existed when this sound was built.
    m_record.m_built_after_game_rule = gameRule() != nullptr;

    // 1. Engine and music tuning; a missing script or key reads 0.
    {
        clSQObject sq(SoundCarLogicFile, 1024);
        _stSoundLogicConf& c = m_sound_logic_conf;
        c.m_FADE_OUT_BGM_MIN = sq.get<float>("FADE_OUT_BGM_MIN");
        c.m_BGM_JUMP_FADE_OUT_SCALE = sq.get<float>("BGM_JUMP_FADE_OUT_SCALE");
        c.m_BGM_JUMP_FADE_IN_SCALE = sq.get<float>("BGM_JUMP_FADE_IN_SCALE");
        c.m_DELAY_ENGINE_SOUND_FRAME = sq.get<int>("DELAY_ENGINE_SOUND_FRAME");
        c.m_ENGINE_FUTILE_CYCLE_MIN = sq.get<float>("ENGINE_FUTILE_CYCLE_MIN");
        c.m_ENGINE_FUTILE_CYCLE_SCALE = sq.get<float>("ENGINE_FUTILE_CYCLE_SCALE");
        c.m_REGIST_OFF_ENGINE_STD_VOLUME = sq.get<float>("REGIST_OFF_ENGINE_STD_VOLUME");
        c.m_REGIST_OFF_ENGINE_JUMP_VOLUME = sq.get<float>("REGIST_OFF_ENGINE_JUMP_VOLUME");
        c.m_ENGINE_UP_FRAME = sq.get<int>("ENGINE_UP_FRAME");
        c.m_ENGINE_UP_WAIT_FRAME = sq.get<int>("ENGINE_UP_WAIT_FRAME");
        c.m_ENGINE_UP_CROSS_FRAME = sq.get<int>("ENGINE_UP_CROSS_FRAME");
        c.m_ENGINE_DOWN_FRAME = sq.get<int>("ENGINE_DOWN_FRAME");
        c.m_ENGINE_DOWN_CROSS_TIMING = sq.get<int>("ENGINE_DOWN_CROSS_TIMING");
        c.m_ENGINE_JUMP_UP_FRAME = sq.get<int>("ENGINE_JUMP_UP_FRAME");
        c.m_ENGINE_JUMP_DOWN_FRAME = sq.get<int>("ENGINE_JUMP_DOWN_FRAME");
        c.m_EnemyListenerDistFront = sq.get<float>("ENEMY_LISTENER_DIST_FRONT");
        c.m_EnemyListenerDistBack = sq.get<float>("ENEMY_LISTENER_DIST_BACK");
        // Control units per frame for a ramp of that many frames: 20 frames gives 50, so a 0 to
        // 1000 ramp takes 20 calls; 0 frames gives 10000, which reaches the top in one call.
        auto per = [](int frames) { return frames != 0 ? 1000.0f / float(frames) : 10000.0f; };
        c.m_ENGINE_UP_ICS_PER = per(c.m_ENGINE_UP_FRAME);
        c.m_ENGINE_DOWN_ICS_PER = per(c.m_ENGINE_DOWN_FRAME);
        c.m_ENGINE_JUMP_UP_ICS_PER = per(c.m_ENGINE_JUMP_UP_FRAME);
        c.m_ENGINE_JUMP_DOWN_ICS_PER = per(c.m_ENGINE_JUMP_DOWN_FRAME);
    }

    // 2. Containers.
    m_SeIdContainer.assign(ONE_SHOT_MAX, _stSEData{-1, -1, -1, -1});
    // Result SE handles stay -1 until resetResultSE creates them.
    m_result_se_id.assign(RESULT_SE_NUM, -1);
    // Herd positions start unused; setCarivouPosition fills them and updateCarivou_ empties them
    // every frame.
    m_carivou_pos.assign(CARIVOU_POS_MAX, _stPosition{clVector3(0.0f, 0.0f, 0.0f), false});

    // 3. A fresh set of SE and stream objects.
    if (clSoundManager::isLive() && clRaceSoundLoader::isLive()) {
        // The loader rebuilds the manager's SE and stream objects before any handle below is
        // created.
        clRaceSoundLoader::getInstance().resetManager();
        clRaceSoundLoader::getInstance().createHandle();
    }

    // 4.
    m_game_mode = hgame_mode;
    m_stage_id = hstage_id;
    m_player_id = hplayer_id;
    m_jump_state = 2;
    m_cross_fade_frame = 0;
    m_player_lap_num = 0;
    m_frame_count = 0;
    m_jump_flag = m_now_jump_flag = m_landing_flag = m_is_wood_attr = false;
    m_goal_flag = false;
    m_last_voice_id = -1;
    m_last_voice_frame = 0;
    // A single engine-history entry; m_engine_count always indexes it, and it holds the last
    // call's accel and control.
    m_engine_param.assign(1, _stEngineParam{0.0f, 0.0f});
    m_engine_count = 0;

    // 5. Category volumes.
    if (is_race) {
        // A race takes the configured category volumes.
        loadVolumeConfMaster(m_volume_param);
    } else {
        // Outside a race only the SE and stream masters are full; the other seven categories start
        // at 0, which silences cars, ground, ambient, one-shots, music and voices until
        // setVolumeConfig changes them.
        m_volume_param[VOL_SE] = m_volume_param[VOL_STREAM] = 1.0f;
        std::fill(m_volume_param + 2, m_volume_param + 9, 0.0f);
    }
    // Master volumes apply to every SE or stream; the other categories only scale the volumes this
    // class sets.
    if (clSEManager* m = seMgr()) m->setMasterVolume(m_volume_param[VOL_SE]);
    if (clStreamManager* s = srmMgr()) s->setMasterVolume(m_volume_param[VOL_STREAM]);

    // 6. The stage's sheet.
    const int st = (hstage_id >= 1 && hstage_id <= 3) ? int(hstage_id) : 0;
    // Stages 1 to 3 use their own sheet and any other stage uses entry 0's, so cueVolume_ and
    // one-shots on the stage sheet read that table.
    l_RaceSheetId[RACESHEET_NAME_STAGE] = l_StageSheetId[st];
    l_RaceSheet[RACESHEET_NAME_STAGE] = l_StageSheet[st];

    // 7, 8.
    m_countup_se_id = seCreate(125, 1, true);
    // The count-up SE is made once here and replayed by playCountUp.
    seVolume(m_countup_se_id, m_volume_param[VOL_ONE_SHOT] * cueVolume_(1, 125));
    m_carivou_se_id = -1;
    // Only the ice stage gets the positioned herd SE; elsewhere the handle stays -1 and
    // updateCarivou_ returns early.
    if (hstage_id == STAGE_ID_ICE_SNOW) {
        m_carivou_se_id = seCreate(84, 1, false);
        seVolume(m_carivou_se_id, m_volume_param[VOL_AMBIENT] * cueVolume_(1, 84));
        seOutput3D(m_carivou_se_id, true);
    }

    // 9.
    std::fill(m_h_srm_voice_handle, m_h_srm_voice_handle + VOICE_STREAM_NUM, -1);
    // Voice streams rotate through VOICE_STREAM_NUM handles, starting at slot 0.
    m_h_srm_index = 0;
    m_h_srm_bgm = -1;
    // -1 means no final-lap voice is pending; playFinalLap arms it with 32.
    m_final_lap_voice_delay_frame = -1;
    m_reverb_area_id = -1;
    m_bgm_volume = 1.0f;
    m_bgm_fade_wait_frame = 0;
    // Music starts in race state at full fade level; playGoal or playTimeUp later moves updateBGM
    // to the wait state.
    m_bgm_state = BGM_STATE_RACE;
    m_futile_cycle_volume = 1.0f;
    m_enemy_car_fade_in_frame = 0;

    // 10.
    if (clSEManager* m = seMgr()) m->setListenerDist(ListenerDist);
    m_lis_x = m_lis_y = m_lis_z = m_lis_dir = 0.0f;

    // 11, 12.
    stageInit();
    // Other-car engines stay paused until playCountGo sets this.
    m_startFlag = false;

    // 13. The reverb outside reverb areas.
    {
        // Zeroed first, so any field the script does not set, and all of m_rvb until an area fills
        // it, reads 0.
        std::memset(&m_car_reverb, 0, sizeof m_car_reverb);
        std::memset(&m_rvb, 0, sizeof m_rvb);
        clSQObject sq(ReverbParamCarFile, 1024);
        EAXREVERBPROPERTIES& r = m_car_reverb;
        r.ulEnvironment = 3;
        r.flEnvironmentSize = sq.get<float>("EnvironmentSize");
        r.flEnvironmentDiffusion = sq.get<float>("EnvironmentDiffusion");
        r.lRoom = sq.get<int>("Room");
        r.lRoomHF = sq.get<int>("RoomHF");
        r.lRoomLF = sq.get<int>("RoomLF");
        r.flDecayTime = sq.get<float>("DecayTime");
        r.flDecayHFRatio = sq.get<float>("DecayHFRatio");
        r.flDecayLFRatio = sq.get<float>("DecayLFRatio");
        r.lReflections = sq.get<int>("Reflections");
        r.flReflectionsDelay = sq.get<float>("ReflectionsDelay");
        r.vReflectionsPan[0] = sq.get<float>("vReflectionsPanX");
        r.vReflectionsPan[1] = sq.get<float>("vReflectionsPanY");
        r.vReflectionsPan[2] = sq.get<float>("vReflectionsPanZ");
        r.lReverb = sq.get<int>("Reverb");
        r.flReverbDelay = sq.get<float>("ReverbDelay");
        r.vReverbPan[0] = sq.get<float>("ReverbPanX");
        r.vReverbPan[1] = sq.get<float>("ReverbPanY");
        r.vReverbPan[2] = sq.get<float>("ReverbPanZ");
        r.flEchoTime = sq.get<float>("EchoTime");
        r.flEchoDepth = sq.get<float>("EchoDepth");
        r.flModulationTime = sq.get<float>("ModulationTime");
        r.flModulationDepth = sq.get<float>("ModulationDepth");
        r.flAirAbsorptionHF = sq.get<float>("AirAbsorptionHF");
        r.flHFReference = sq.get<float>("HFReference");
        r.flLFReference = sq.get<float>("LFReference");
        r.flRoomRolloffFactor = sq.get<float>("RoomRolloffFactor");
        r.ulFlags = 0x3f;
        // The car reverb is the default outside reverb areas; updateReverb_ switches back to it on
        // leaving one.
        applyReverb(&m_car_reverb);
    }

    // 14.
    fit_flag = false;
    // update() and voice_ do nothing until this is set.
    m_enable = true;
}

clRaceSound::~clRaceSound()
{
    // Recorded before teardown: whether the game rule still existed when this sound was destroyed.
    sm_game_rule_alive_at_destroy = gameRule() != nullptr;
    // Car records are owned here and deleted; their SE handles are not destroyed one by one.
    for (_stCarSE* c : m_car_se_list) delete c;
    m_car_se_list.clear();
    m_area_ambient_se_list.clear();
    m_grdatr_list.clear();
    m_SeIdContainer.clear();
    if (clSoundManager::isLive()) {
        if (clRaceSoundLoader::isLive()) clRaceSoundLoader::getInstance().deleteHandle();
        clSEManager& se = clSoundManager::getInstance().getSEManager();
        // Masters go back to full, so whatever plays after the race is not left at this race's
        // levels.
        se.setMasterVolume(1.0f);
        clSoundManager::getInstance().getStreamManager().setMasterVolume(1.0f);
        se.reset();
    }
}

float clRaceSound::cueVolume_(int sheet, int cue) const
{
    // The per-cue volume from the volume table, looked up by the sheet id that the sheet index
    // maps to.
    return m_sound_volume.getSEVolume(l_RaceSheetId[sheet], cue);
}

void clRaceSound::setVolumeConfig(float hse, float hstream, float hplayer, float hother, float hground,
                                  float hambient, float hone_shot, float hbgm, float hvoice)
{
    // Arguments are in VOL_ order; a negative value keeps that category. For example, all -1
    // except hbgm 1.5 changes only music, and sets it to 1.
    const float v[9] = {hse, hstream, hplayer, hother, hground, hambient, hone_shot, hbgm, hvoice};
    for (int i = 0; i < 9; ++i) {
        // Negative or NaN keeps the category; above 1 is held to 1.
        if (v[i] >= 0.0f) m_volume_param[i] = std::min(v[i], 1.0f);
    }
    if (clSEManager* m = seMgr()) m->setMasterVolume(m_volume_param[VOL_SE]);
    if (clStreamManager* s = srmMgr()) s->setMasterVolume(m_volume_param[VOL_STREAM]);

    // Live SEs are rescaled now; one-shots and ambients take the new values when they are next
    // started or updated.
    const float pc = m_volume_param[VOL_PLAYER_CAR];
    for (_stCarSE* c : m_car_se_list) {
        const int cues[3] = {1, 21, 19};
        for (int k = 0; k < 3; ++k) {
            // Engine handles use cues 1, 21 and 19 in handle order, each scaled by the player-car
            // category; the hit SE uses the one-shot category.
            if (c->m_engine_id[k] != -1) seVolume(c->m_engine_id[k], pc * cueVolume_(0, cues[k]));
        }
        if (c->m_boost_id != -1) seVolume(c->m_boost_id, pc * cueVolume_(0, 36));
        if (c->m_squeal_id[0] != -1) seVolume(c->m_squeal_id[0], pc * cueVolume_(1, 1));
        if (c->m_squeal_id[1] != -1) seVolume(c->m_squeal_id[1], pc * cueVolume_(1, 22));
        if (c->m_hit_id != -1) seVolume(c->m_hit_id, m_volume_param[VOL_ONE_SHOT] * cueVolume_(1, 41));
    }
    for (int k = 0; k < 3; ++k) {
        // Other-car engines are rescaled here too, though updateEnemyEngine_ sets their volume
        // again on every call once they sound.
        if (m_enemy_engine_id[k] != -1) {
            seVolume(m_enemy_engine_id[k], m_volume_param[VOL_OTHER_CAR] * cueVolume_(0, l_EnemyEngineCue[k]));
        }
    }
    // Each ground class's SE gets the new ground volume, including ones that are not playing.
    for (const auto& g : m_grdatr_list) {
        seVolume(g.second, m_volume_param[VOL_GRD] * cueVolume_(l_grdatr_se[g.first].m_sheet_no,
                                                                 l_grdatr_se[g.first].m_cue_no));
    }
}

void clRaceSound::stageInit()
{
    // One SE per ground class for the whole race; wheels on the same class share it.
    for (int i = RS_GRDATR_ONROAD; i < RS_GRDATR_TERMINATE; ++i) {
        const stGrdAtrSE& g = l_grdatr_se[i];
        const int h = seCreate(g.m_cue_no, g.m_sheet_no, false);
        seVolume(h, m_volume_param[VOL_GRD] * cueVolume_(g.m_sheet_no, g.m_cue_no));
        m_grdatr_list[static_cast<emRaceSoundGrdAtr>(i)] = h;
    }
    // With no other cars counted, update() never runs the other-car engine pass.
    m_enemy_entry_num = clGameIo::isLive() ? clGameIo::getInstance().getOtherCarMember() : 0;
    for (int k = 0; k < 3; ++k) {
        m_enemy_engine_id[k] = seCreate(l_EnemyEngineCue[k], 0, false);
        seVolume(m_enemy_engine_id[k], m_volume_param[VOL_OTHER_CAR] * cueVolume_(0, l_EnemyEngineCue[k]));
    }
    m_rival_boost_alert = seCreate(57, 0, false);
    seVolume(m_rival_boost_alert, m_volume_param[VOL_ONE_SHOT] * cueVolume_(0, 57));
    m_tookdown_se_id = seCreate(59, 1, false);
    seVolume(m_tookdown_se_id, m_volume_param[VOL_ONE_SHOT] * cueVolume_(1, 59));
    // Started paused at control 0, so updateEnemyEngine_ only has to unpause and steer them.
    for (int h : m_enemy_engine_id) {
        seControl(h, 0);
        sePause(h, true);
        sePlay(h);
    }
}

int clRaceSound::createCarSE(emCarId, bool isPlayer)
{
    int id = -1;
    // Takes the lowest id not in use; when all CAR_SE_MAX ids are taken, the call returns -1 and
    // makes nothing.
    for (int i = 0; i < CAR_SE_MAX && id < 0; ++i) {
        if (findCar_(i) == nullptr) id = i;
    }
    if (id < 0) return -1;
    _stCarSE* c = new _stCarSE();
    c->m_car_se_id = id;
    std::fill(c->m_engine_id, c->m_engine_id + 3, -1);
    c->m_boost_id = c->m_hit_id = -1;
    c->m_squeal_id[0] = c->m_squeal_id[1] = -1;
    // Only a player car gets SE objects; other cars keep -1 handles and are heard through the
    // three shared engine slots.
    if (isPlayer) {
        c->m_engine_id[0] = seCreate(1, 0, true);
        c->m_engine_id[1] = seCreate(21, 0, true);
        c->m_engine_id[2] = seCreate(19, 0, true);
        c->m_boost_id = seCreate(36, 0, true);
        c->m_squeal_id[0] = seCreate(1, 1, true);
        c->m_squeal_id[1] = seCreate(22, 1, true);
        c->m_hit_id = seCreate(41, 1, true);
        // Engines go through effect slot FX0, so the current reverb colours them.
        for (int h : c->m_engine_id) seEax(h, SEMGR_FX0);
        seVolume(c->m_hit_id, m_volume_param[VOL_ONE_SHOT] * cueVolume_(1, 41));
    }
    c->m_play_lower_frame_wall_hit = 0;
    c->m_on_boost = false;
    std::fill(c->m_grd_attr, c->m_grd_attr + 4, RS_GRDATR_NOTHING);
    c->m_fly_count = 0;
    c->m_acc_sum = 0.0f;
    c->m_old_engine_ctrl = 0;
    c->m_old_engine = true;
    c->m_x = c->m_y = c->m_z = 0.0f;
    c->m_b_focus = false;
    m_car_se_list.push_back(c);
    return id;
}

void clRaceSound::createBGM()
{
    m_record.m_calls.push_back("createBGM");
    // Only stages 0 to 3 have music; any other stage leaves m_h_srm_bgm unchanged.
    if (m_stage_id < 0 || m_stage_id > 3) {
        std::fprintf(stderr, "race sound: no race music for stage %d\n", static_cast<int>(m_stage_id));
        return;
    }
    clStreamManager* s = srmMgr();
    if (s == nullptr) return;
    // Loaded and given its volume but not started; playBGM starts it.
    m_h_srm_bgm = s->load(StreamName[m_stage_id], false);
    // Music volume is the BGM category times the stage's table entry, held to 0..1.
    s->setVolume(m_h_srm_bgm, clamp01(m_volume_param[VOL_BGM] * m_sound_volume.getBGMVolume(l_BgmFileId[m_stage_id])));
}

void clRaceSound::playBGM()
{
    if (clStreamManager* s = srmMgr()) s->play(m_h_srm_bgm);
}

void clRaceSound::stopBGM()
{
    m_record.m_calls.push_back("stopBGM");
    if (clStreamManager* s = srmMgr()) s->stop(m_h_srm_bgm);
}

clRaceSound::_stCarSE* clRaceSound::findCar_(int car_se_id)
{
    for (_stCarSE* c : m_car_se_list) {
        if (c->m_car_se_id == car_se_id) return c;
    }
    return nullptr;
}

// ---- Car sounds.

void clRaceSound::setFocus(int car_se_id)
{
    // After the goal, focus stays as it is.
    if (m_goal_flag) return;
    for (_stCarSE* c : m_car_se_list) {
        if (c->m_car_se_id == car_se_id) {
            c->m_b_focus = true;
            // The focused car is heard at the listener: its engines go non-3D and start at volume
            // 0 until setCtrlEngine sets their levels.
            if (c->m_engine_id[0] != -1) {
                for (int h : c->m_engine_id) seOutput3D(h, false);
                for (int h : c->m_engine_id) {
                    sePlay(h);
                    seVolume(h, 0.0f);
                }
            }
            if (c->m_squeal_id[0] != -1) {
                for (int h : c->m_squeal_id) seOutput3D(h, false);
            }
        } else {
            // stopEngine acts only on a focused car, so it must run before the flag is cleared.
            if (c->m_b_focus) stopEngine(c->m_car_se_id);
            c->m_b_focus = false;
            if (c->m_engine_id[0] != -1) {
                // An unfocused car's SEs play in 3D; only player cars have handles, so this
                // matters when focus moves away from one.
                for (int h : c->m_engine_id) seOutput3D(h, true);
            }
            if (c->m_squeal_id[0] != -1) {
                for (int h : c->m_squeal_id) seOutput3D(h, true);
            }
        }
    }
}

void clRaceSound::setPosition(int car_se_id, float x, float y, float z)
{
    // Positions are recorded for any id in range, even after the goal and for ids with no car
    // record.
    if (car_se_id >= 0 && car_se_id < CAR_SE_MAX) {
        m_record.m_position[car_se_id][0] = x;
        m_record.m_position[car_se_id][1] = y;
        m_record.m_position[car_se_id][2] = z;
    }
    if (m_goal_flag) return;
    _stCarSE* c = findCar_(car_se_id);
    if (c == nullptr) return;
    c->m_x = x;
    c->m_y = y;
    c->m_z = z;
    // Focused-car SEs play non-3D and get no position; every car's position is also kept in
    // m_x..m_z for the other-car engine slots.
    const bool focus = c->m_b_focus;
    for (int h : c->m_engine_id) {
        if (h == -1) continue;
        seOutput3D(h, !focus);
        if (!focus) sePosition(h, x, y, z);
    }
    for (int h : c->m_squeal_id) {
        if (h == -1) continue;
        seOutput3D(h, !focus);
        if (!focus) sePosition(h, x, y, z);
    }
}

void clRaceSound::setListener(float x, float y, float z, float dir)
{
    // Stored even when non-finite; updateEnemyEngine_ checks these copies before picking cars.
    m_lis_x = x;
    m_lis_y = y;
    m_lis_z = z;
    m_lis_dir = dir;
    // A non-finite listener would reach the panning of every SE.
    if (std::isfinite(x) && std::isfinite(y) && std::isfinite(z) && std::isfinite(dir)) {
        if (clSEManager* m = seMgr()) m->setLisner(x, y, z, dir);
    }
}

void clRaceSound::playEngine(int car_se_id)
{
    ++m_record.m_engine_play;
    _stCarSE* c = findCar_(car_se_id);
    // Unknown or unfocused cars are ignored; engine sounds exist only for the focused player car.
    if (c == nullptr || !c->m_b_focus) return;
    for (int h : c->m_engine_id) {
        sePlay(h);
        seVolume(h, 0.0f);
    }
}

void clRaceSound::stopEngine(int car_se_id)
{
    ++m_record.m_engine_stop;
    _stCarSE* c = findCar_(car_se_id);
    if (c == nullptr || !c->m_b_focus) return;
    // Engines stop even after the goal.
    for (int h : c->m_engine_id) seStop(h);
    // After the goal the ground SEs keep playing; before it, the ones under this car's wheels stop
    // with the engine.
    if (m_goal_flag) return;
    for (emRaceSoundGrdAtr g : c->m_grd_attr) {
        if (g >= RS_GRDATR_ONROAD && g < RS_GRDATR_TERMINATE) seStop(m_grdatr_list[g]);
    }
}

float clRaceSound::gearCurve_(float speed) const
{
    // Four bands, each restarting lower than the last one ended: 54 gives 1.08 but 55 gives 0.67;
    // 100 gives 0.77 and 150 gives 0.76.
    if (speed < 55.0f) return 0.02f * speed;
    if (speed < 90.0f) return (speed - 30.0f) * (0.6f / 55.0f) + 0.4f;
    if (speed < 138.0f) return (speed - 50.0f) * (0.5f / 93.0f) + 0.5f;
    return (speed - 85.0f) * (0.45f / 140.0f) + 0.55f;
}

void clRaceSound::setCtrlEngine(int car_se_id, int ctrlEngine, float haccel, float hbrake, bool hidle, float speed,
                                bool bDrift, bool h_update)
{
    // The control value is recorded for any id in range, before the goal and volume checks.
    if (car_se_id >= 0 && car_se_id < CAR_SE_MAX) m_record.m_engine_ctrl[car_se_id] = ctrlEngine;
    // Nothing changes after the goal or with the player-car category at 0, not even
    // m_old_engine_ctrl.
    if (m_goal_flag || m_volume_param[VOL_PLAYER_CAR] == 0.0f) return;
    _stCarSE* c = findCar_(car_se_id);
    if (c == nullptr) return;
    // Non-finite inputs count as 0, so the curves below stay finite.
    if (!std::isfinite(haccel)) haccel = 0.0f;
    if (!std::isfinite(hbrake)) hbrake = 0.0f;
    if (!std::isfinite(speed)) speed = 0.0f;

    // Without h_update only m_old_engine_ctrl is refreshed (at the end); the other-car engine
    // slots use it for pitch.
    if (h_update) {
        if (!c->m_b_focus) return;
        const _stSoundLogicConf& k = m_sound_logic_conf;
        const float vpc = m_volume_param[VOL_PLAYER_CAR];
        _stEngineParam& prm = m_engine_param[m_engine_count];
        // Pa and Pc are the last call's accel and control, read from the single history entry;
        // they turn each curve into a ramp across calls.
        const float Pa = prm.m_accel;
        const float Pc = prm.m_ctrl;
        const int E0 = c->m_engine_id[0], E1 = c->m_engine_id[1], E2 = c->m_engine_id[2];
        float C = 0.0f;

        for (int h : c->m_engine_id) {
            // All three engine SEs must be running; pausing decides which ones are heard.
            if (!seIsPlay(h)) sePlay(h);
        }
        // Jumping or idling: only E2 sounds. Its control ramps up by the jump-up rate per call
        // while the last accel was non-zero, and down by the jump-down rate otherwise.
        if (m_jump_flag || hidle) {
            // On the call the jump starts, all three controls restart at 0.
            if (m_now_jump_flag) {
                sePause(E0, true);
                seControl(E0, 0);
                sePause(E1, true);
                seControl(E1, 0);
                sePause(E2, false);
                seControl(E2, 0);
            }
            sePause(E0, true);
            sePause(E1, true);
            sePause(E2, false);
            // Example: Pc 400, Pa 0.5 and a 20-frame jump-up ramp (50 per frame) give 425.
            C = Pa != 0.0f ? Pc + Pa * k.m_ENGINE_JUMP_UP_ICS_PER : Pc - k.m_ENGINE_JUMP_DOWN_ICS_PER;
            C = std::max(0.0f, std::min(1000.0f, C));
            seControl(E2, static_cast<int>(C));
            m_futile_cycle_volume = 1.0f;
            // E2's jump volume resets the futile-cycle factor to 1 first.
            seVolume(E2, k.m_REGIST_OFF_ENGINE_JUMP_VOLUME * vpc * m_futile_cycle_volume * cueVolume_(0, 19));
        } else if (c->m_on_boost || Pa > 0.0f) {
            // Throttle or boost: E0 and E1 sound; boost counts as full accel, with extra pitch and
            // loudness.
            const bool boost = c->m_on_boost;
            const float A = boost ? 1.0f : Pa;
            const float U = boost ? 0.15f : 0.15f * Pa;
            const float T = boost ? 1.0f : 0.04f * Pa + 0.96f;
            const float O = boost ? 0.05f : 0.05f * Pa;
            // m_acc_sum climbs by U per call and is held to 0.5..1; at Pa 1 it gains 0.15 per
            // call.
            c->m_acc_sum = std::max(0.5f, std::min(1.0f, c->m_acc_sum + U));
            // Coming from the off-throttle state or from a landing, the three SEs restart: E0
            // audible, E1 silent, E2 paused, and the cross-fade starts over.
            if (!c->m_old_engine || m_landing_flag) {
                sePause(E0, false);
                seControl(E0, 0);
                seVolume(E0, vpc * cueVolume_(0, 1));
                sePause(E1, false);
                seControl(E1, 0);
                seVolume(E1, 0.0f);
                sePause(E2, true);
                seControl(E2, 0);
                seVolume(E2, 0.0f);
                m_cross_fade_frame = 0;
            }
            sePause(E0, false);
            sePause(E1, false);
            sePause(E2, true);
            // A drift adds a random wobble of 0.02 to about 0.05.
            const float D = bDrift ? float(std::rand() % 1000) * 0.00003f + 0.02f : 0.0f;
            const float S = gearCurve_(speed);
            const float Pc2 = std::max(0.0f, std::min(1000.0f, Pc + A * k.m_ENGINE_UP_ICS_PER));
            const float X = S * 0.89f * T + O + (boost ? 0.07f : 0.0f) + D + Pc2 * 0.0001f;
            // Control from X: X 0.5 gives 1000 × (0.1 + 0.3) = 400.
            C = 1000.0f * (0.4f * X * X + 0.6f * X);
            // After m_ENGINE_UP_WAIT_FRAME calls, E0 fades out and E1 fades in over
            // m_ENGINE_UP_CROSS_FRAME calls: wait 10, cross 20 and frame 20 give F 0.5, so both
            // play at half.
            const int K = m_cross_fade_frame - k.m_ENGINE_UP_WAIT_FRAME;
            float Fout = 1.0f, Fin = 0.0f;
            if (K >= 0) {
                // A zero cross-fade length fades at once.
                const float F = k.m_ENGINE_UP_CROSS_FRAME > 0
                                    ? float(std::min(K, k.m_ENGINE_UP_CROSS_FRAME)) / float(k.m_ENGINE_UP_CROSS_FRAME)
                                    : 1.0f;
                Fout = clamp01(1.0f - F);
                Fin = clamp01(F);
            }
            // Loudness follows m_acc_sum: 0.5 gives 0.45, and 1 with boost gives 1.0.
            const float L = 0.9f * c->m_acc_sum + (boost ? 0.1f : 0.0f);
            seVolume(E0, L * vpc * cueVolume_(0, 1) * Fout);
            seVolume(E1, L * vpc * cueVolume_(0, 21) * m_futile_cycle_volume * Fin);
            // E0 and E1 share one control, held to 150..998.
            const int ctrl = truncLimit(C, 150, 998);
            seControl(E0, ctrl);
            seControl(E1, ctrl);
            // The fade frame stops at wait plus cross, so E1 stays fully in while the throttle
            // holds.
            m_cross_fade_frame = std::max(
                0, std::min(m_cross_fade_frame + 1, k.m_ENGINE_UP_WAIT_FRAME + k.m_ENGINE_UP_CROSS_FRAME));
            c->m_old_engine = true;
        } else {
            // Off throttle: m_acc_sum decays by 5% per call, and E0 and E2 take over.
            c->m_acc_sum *= 0.95f;
            // Entering this state, or landing, restarts the controls, puts E2 at its off-throttle
            // level and plays a one-shot.
            if (c->m_old_engine || m_landing_flag) {
                sePause(E0, false);
                seControl(E0, 0);
                seVolume(E0, 0.0f);
                sePause(E1, true);
                seControl(E1, 0);
                sePause(E2, false);
                seControl(E2, 0);
                seVolume(E2, k.m_REGIST_OFF_ENGINE_STD_VOLUME * vpc * cueVolume_(0, 19));
                m_cross_fade_frame = 0;
                playOneShot(49, 0);
            }
            sePause(E0, false);
            sePause(E1, true);
            sePause(E2, false);
            // Braking harder than 0.2 ties the pitch to speed alone (110 gives 0.5); otherwise it
            // uses the gear curve, slightly lowered.
            const float S2 = hbrake > 0.2f ? speed / 220.0f : 0.96f * gearCurve_(speed);
            // S2 0.5 gives 950 × (0.2 + 0.15) = 332.5, then held to 150..1000.
            C = std::max(150.0f, std::min(1000.0f, 950.0f * (0.4f * S2 + 0.6f * S2 * S2)));
            const int T = k.m_ENGINE_DOWN_CROSS_TIMING;
            // Up to the cross timing the mix follows R = C/T: T 500 and C 250 give R 0.5, so E2
            // and E0 each play at half; a lower C favours E0.
            if (C <= float(T)) {
                // T is above 0 here: C is at least 150.
                const float R = (1000.0f / float(T)) * C * 0.001f;
                seVolume(E2, clamp01(R) * k.m_REGIST_OFF_ENGINE_STD_VOLUME * vpc * cueVolume_(0, 19));
                seVolume(E0, vpc * cueVolume_(0, 1) * clamp01(1.0f - R));
            } else {
                seVolume(E2, vpc * k.m_REGIST_OFF_ENGINE_STD_VOLUME * cueVolume_(0, 19));
                seVolume(E0, 0.0f);
            }
            const int ctrl = truncLimit(C, 0, 998);
            seControl(E0, ctrl);
            seControl(E2, ctrl);
            c->m_old_engine = false;
        }
        // This call's accel and control become the next call's Pa and Pc.
        prm.m_accel = haccel;
        prm.m_ctrl = C;
        m_engine_count = 0;
    }
    // Stored for every known car, focused or not, and read as ctrl by updateEnemyEngine_.
    c->m_old_engine_ctrl = std::max(0, std::min(1000, ctrlEngine));
}

void clRaceSound::playSqueal(int car_se_id)
{
    ++m_record.m_squeal_play;
    _stCarSE* c = findCar_(car_se_id);
    // Squeal sounds exist only for the focused car.
    if (c == nullptr || !c->m_b_focus) return;
    sePlay(c->m_squeal_id[0]);
    seVolume(c->m_squeal_id[0], m_volume_param[VOL_PLAYER_CAR] * cueVolume_(1, 1));
    sePlay(c->m_squeal_id[1]);
    seVolume(c->m_squeal_id[1], m_volume_param[VOL_PLAYER_CAR] * cueVolume_(1, 22));
}

void clRaceSound::stopSqueal(int car_se_id)
{
    ++m_record.m_squeal_stop;
    _stCarSE* c = findCar_(car_se_id);
    if (c == nullptr || !c->m_b_focus) return;
    seStop(c->m_squeal_id[0]);
    seStop(c->m_squeal_id[1]);
}

void clRaceSound::setCtrlSqueal(int car_se_id, int ctrlSkid)
{
    m_record.m_ctrl_squeal = ctrlSkid;
    if (m_goal_flag) return;
    _stCarSE* c = findCar_(car_se_id);
    if (c == nullptr || !c->m_b_focus) return;
    const int K = std::max(0, std::min(1000, ctrlSkid));
    int s0 = K, s1 = 0;
    // Judged by wheel 0 only: on the four listed classes only the second squeal sounds, on water
    // neither sounds, and on any other class only the first.
    switch (c->m_grd_attr[0]) {
    case RS_GRDATR_ONROAD:
    case RS_GRDATR_BOARD_IRON:
    case RS_GRDATR_NET:
    case RS_GRDATR_ICE:
        s0 = 0;
        s1 = K;
        break;
    case RS_GRDATR_WATER:
        s0 = s1 = 0;
        break;
    default:
        break;
    }
    seControl(c->m_squeal_id[0], s0);
    seControl(c->m_squeal_id[1], s1);
}

void clRaceSound::setGrdAttr(int car_se_id, tdGroundAttribute hfl, tdGroundAttribute hfr, tdGroundAttribute hrl,
                             tdGroundAttribute hrr)
{
    // Only the front two wheels are recorded.
    m_record.m_grd_attr[0] = hfl;
    m_record.m_grd_attr[1] = hfr;
    ++m_record.m_grd_attr_calls;
    if (m_goal_flag) return;
    const tdGroundAttribute attr[4] = {hfl, hfr, hrl, hrr};
    emRaceSoundGrdAtr cls[4];
    for (int i = 0; i < 4; ++i) cls[i] = classify(attr[i]);
    // The flags are rebuilt on every call, so for an unknown or unfocused car they stay false;
    // setCtrlEngine reads them as this call left them.
    m_now_jump_flag = m_jump_flag = m_landing_flag = m_is_wood_attr = false;
    _stCarSE* c = findCar_(car_se_id);
    if (c == nullptr || !c->m_b_focus) return;

    const bool all_air_now = std::all_of(cls, cls + 4, [](emRaceSoundGrdAtr g) { return g == RS_GRDATR_NOTHING; });
    const bool none_air_now = std::none_of(cls, cls + 4, [](emRaceSoundGrdAtr g) { return g == RS_GRDATR_NOTHING; });
    // Uses the classes stored by the previous call, before the loop at the end replaces them.
    const bool all_air_before = std::all_of(c->m_grd_attr, c->m_grd_attr + 4,
                                            [](emRaceSoundGrdAtr g) { return g == RS_GRDATR_NOTHING; });
    if (all_air_now) {
        // Counts consecutive all-air calls up to 99; the jump flag holds from the 16th call on,
        // and m_now_jump_flag is set only on the 16th.
        c->m_fly_count = std::min(99, c->m_fly_count + 1);
        if (c->m_fly_count >= 16) {
            m_jump_flag = true;
            if (c->m_fly_count == 16) m_now_jump_flag = true;
        }
    }
    // Dropping from all-air onto all-water plays a splash chosen by air time: over 20 calls one
    // cue, 11 to 20 another, 6 to 10 a third, and under 6 none.
    if (cls[0] == RS_GRDATR_WATER && all_air_before &&
        std::all_of(cls, cls + 4, [](emRaceSoundGrdAtr g) { return g == RS_GRDATR_WATER; })) {
        if (c->m_fly_count > 20) {
            playOneShot(38, 1);
        } else if (c->m_fly_count >= 11) {
            playOneShot(91, 1);
        } else if (c->m_fly_count >= 6) {
            playOneShot(92, 1);
        }
    }
    bool landed = false;
    // Only a full landing from full air resets the air count; a landing after more than 16 calls
    // also plays the landing one-shot.
    if (all_air_before && none_air_now) {
        if (c->m_fly_count > 16) {
            playOneShot(51, 0);
            landed = true;
        }
        c->m_fly_count = 0;
    }
    for (tdGroundAttribute a : attr) {
        if ((a & ATTR_WOOD) != 0) m_is_wood_attr = true;
    }
    // The first landing of the race only arms fit_flag; later landings set m_landing_flag, which
    // restarts the engine mix in setCtrlEngine.
    if (landed) {
        if (fit_flag) {
            m_landing_flag = true;
        } else {
            fit_flag = true;
        }
    }
    // A wheel that changes class stops its old class's SE and starts the new class's; wheels whose
    // class is unchanged leave theirs alone.
    for (int i = 0; i < 4; ++i) {
        if (cls[i] == c->m_grd_attr[i]) continue;
        if (c->m_grd_attr[i] >= RS_GRDATR_ONROAD) seStop(m_grdatr_list[c->m_grd_attr[i]]);
        c->m_grd_attr[i] = cls[i];
        if (cls[i] >= RS_GRDATR_ONROAD) sePlay(m_grdatr_list[cls[i]]);
    }
}

void clRaceSound::setCtrlGrd(int car_se_id, int ctrlGrd)
{
    m_record.m_ctrl_grd = ctrlGrd;
    if (m_goal_flag) return;
    _stCarSE* c = findCar_(car_se_id);
    if (c == nullptr || !c->m_b_focus) return;
    // Every wheel's class gets the same clamped control.
    const int v = std::max(0, std::min(1000, ctrlGrd));
    for (emRaceSoundGrdAtr g : c->m_grd_attr) {
        if (g >= RS_GRDATR_ONROAD && g < RS_GRDATR_TERMINATE) seControl(m_grdatr_list[g], v);
    }
    // Wood under any wheel with a positive control asks for the wood one-shot on each call;
    // startOneShot_ refuses it while an earlier one is live with frames left on its counter.
    if (m_is_wood_attr && ctrlGrd > 0) playOneShot(7, 1);
}

void clRaceSound::playBoost(int car_se_id)
{
    ++m_record.m_boost_play;
    if (m_goal_flag) return;
    _stCarSE* c = findCar_(car_se_id);
    if (c == nullptr || !c->m_b_focus) return;
    // m_on_boost makes setCtrlEngine treat the car as at full throttle.
    c->m_on_boost = true;
    playOneShot(37, 0);
    // The boost SE plays after the boost one-shot; the boost voice follows, subject to voice_'s
    // repeat window.
    sePlay(c->m_boost_id);
    seVolume(c->m_boost_id, m_volume_param[VOL_ONE_SHOT] * cueVolume_(0, 36));
    voice_(71, 1.0f);
}

void clRaceSound::stopBoost(int car_se_id)
{
    ++m_record.m_boost_stop;
    _stCarSE* c = findCar_(car_se_id);
    if (c == nullptr || !c->m_b_focus) return;
    seStop(c->m_boost_id);
    c->m_on_boost = false;
}

void clRaceSound::setBoostVolume(int car_se_id, float vol_scale)
{
    _stCarSE* c = findCar_(car_se_id);
    if (c == nullptr || !c->m_b_focus) return;
    seVolume(c->m_boost_id, m_volume_param[VOL_ONE_SHOT] * clamp01(vol_scale) * cueVolume_(0, 36));
}

void clRaceSound::setWallHit(int car_se_id, bool hhitflag, float)
{
    ++m_record.m_wall_hit_calls;
    if (m_goal_flag) return;
    _stCarSE* c = findCar_(car_se_id);
    if (c == nullptr) return;
    // A countdown of 32 calls that ticks for every known car; a hit sounds only at 0, so a car
    // scraping a wall plays one hit per 32 calls.
    c->m_play_lower_frame_wall_hit = std::max(0, std::min(32, c->m_play_lower_frame_wall_hit - 1));
    if (hhitflag && c->m_b_focus && c->m_play_lower_frame_wall_hit == 0) {
        playOneShot(48, 0);
        c->m_play_lower_frame_wall_hit = 32;
    }
}

void clRaceSound::update()
{
    if (!m_enable) return;
    // The other-car engine pass runs only when the game io counted other cars at stageInit.
    if (m_enemy_entry_num != 0) updateEnemyEngine_();
    updateOneShot_();
    updateAmbient_();
    updateReverb_();
    updateFinalLapVoice_();
    updateCarivou_();
    // m_frame_count is the clock for voice_'s repeat window.
    ++m_frame_count;
}

bool clRaceSound::playerPosture_(clMatrix* hposture) const
{
    const clGameRule* r = gameRule();
    // False without a game rule, a valid player id or a used car work; the caller then keeps its
    // default forward axis.
    if (r == nullptr || m_player_id < 0 || m_player_id >= PLAYER_ALL_ID_TERMINAL) return false;
    const clGameRule::clCarWork& w = r->mimp_car_list[m_player_id];
    if (!w.m_used) return false;
    *hposture = w.m_posture;
    return true;
}

void clRaceSound::updateEnemyEngine_()
{
    // Three slots for the nearest unfocused cars, each starting at ListenerDist, so farther cars
    // never enter.
    struct Slot {
        int index;
        float dist;
        float ctrl;
    } slot[3] = {{-1, ListenerDist, 0.0f}, {-1, ListenerDist, 0.0f}, {-1, ListenerDist, 0.0f}};
    float lx = 0.0f, ly = 0.0f, lz = 0.0f, ldir = 0.0f;
    // Distances are measured from the manager's listener, while the finite check uses this
    // object's stored copy.
    if (clSEManager* m = seMgr()) m->GetLisner(&lx, &ly, &lz, &ldir);
    const bool listener_ok = std::isfinite(m_lis_x) && std::isfinite(m_lis_y) && std::isfinite(m_lis_z);
    for (size_t i = 0; i < m_car_se_list.size() && listener_ok; ++i) {
        const _stCarSE* c = m_car_se_list[i];
        if (c->m_b_focus) continue;
        const float dx = c->m_x - lx, dy = c->m_y - ly, dz = c->m_z - lz;
        const float D = std::sqrt(dx * dx + dy * dy + dz * dz);
        int r;
        // r is the slot with the largest distance, ties going to the later slot: distances 10, 30,
        // 20 give slot 1, which a closer car replaces.
        if (slot[0].dist <= slot[1].dist) {
            r = slot[1].dist <= slot[2].dist ? 2 : 1;
        } else {
            r = slot[0].dist <= slot[2].dist ? 2 : 0;
        }
        // A non-finite distance is never below a slot's.
        if (D < slot[r].dist) slot[r] = {static_cast<int>(i), D, float(c->m_old_engine_ctrl)};
    }
    // The nearest three are chosen on every call, but nothing is heard before the go or while the
    // other-car category is 0.
    if (!m_startFlag || m_volume_param[VOL_OTHER_CAR] == 0.0f) return;

    // Ahead or behind: along the player car's forward axis (row 2 of its
    // posture) from the listener, which rides with the watched car. The race
    // sound's positions have x and z exchanged.
    clMatrix posture;
    // Forward defaults to +z when no posture is available.
    float fx = 0.0f, fy = 0.0f, fz = 1.0f;
    if (playerPosture_(&posture)) {
        fx = posture.list[8];
        fy = posture.list[9];
        fz = posture.list[10];
    }
    const _stSoundLogicConf& k = m_sound_logic_conf;
    for (int s = 0; s < 3; ++s) {
        const int H = m_enemy_engine_id[s];
        if (H == -1) continue;
        // An empty slot is paused at control 0.
        if (slot[s].index < 0) {
            seControl(H, 0);
            sePause(H, true);
            continue;
        }
        const _stCarSE* c = m_car_se_list[slot[s].index];
        const float D = slot[s].dist;
        // Projection onto the forward axis with the position's x and z exchanged; ahead of or
        // level with the listener counts as in front.
        const float ahead = (c->m_z - lz) * fx + (c->m_y - ly) * fy + (c->m_x - lx) * fz;
        float V;
        if (ahead >= 0.0f) {
            // Beyond the front or back range, or with a NaN distance, the slot keeps whatever it
            // did on the last call.
            if (!(D <= k.m_EnemyListenerDistFront)) continue;
            V = D * (1000.0f / k.m_EnemyListenerDistFront);
        } else {
            if (!(D <= k.m_EnemyListenerDistBack)) continue;
            V = -D * (1000.0f / k.m_EnemyListenerDistBack);
        }
        sePause(H, false);
        // Pitch follows the car's engine control: 1000 gives 0, 500 gives -1200 and 0 gives -2400.
        if (clSEManager* m = seMgr()) m->setPitch(H, truncLimit(slot[s].ctrl * 2.4f - 2400.0f, -2400, 0), false);
        // In front, 0..range maps to control 500..1000; behind, it maps to 500..0. Behind at half
        // the back range gives V -500 and control 250.
        seControl(H, truncLimit((V + 1000.0f) * 0.5f, 0, 1000));
        sePosition(H, c->m_x, c->m_y, c->m_z);
        seOutput3D(H, true);
        seVolume(H, cueVolume_(0, l_EnemyEngineCue[s]) * float(m_enemy_car_fade_in_frame / 60) *
                        m_volume_param[VOL_OTHER_CAR]);
    }
    // The fade counter rises by one on each call that gets this far, and stops at 60.
    m_enemy_car_fade_in_frame = std::min(60, m_enemy_car_fade_in_frame + 1);
}

// ---- Voices, music and jingles.

void clRaceSound::playStreamVoice_Global(int voice_id, float vol_ratio)
{
    // Logged before voice_ filters it, so refused and repeated ids are logged too.
    m_record.m_voices.push_back(voice_id);
    voice_(voice_id, vol_ratio);
}

void clRaceSound::voice_(int voice_id, float vol_ratio)
{
    if (!m_enable) return;
    if (voice_id < 0 || voice_id > VOICE_ID_MAX) {
        std::fprintf(stderr, "race sound: no voice %d\n", voice_id);
        return;
    }
    // The same voice within 5 frames is dropped: asked at frame 100, it is dropped at 105 and
    // plays at 106.
    if (voice_id == m_last_voice_id && m_frame_count - m_last_voice_frame <= 5) return;
    // The repeat window is stamped before the stream check, so it applies even when no stream
    // manager exists.
    m_last_voice_frame = m_frame_count;
    m_last_voice_id = voice_id;
    clStreamManager* s = srmMgr();
    if (s == nullptr) return;
    const int start = m_h_srm_index;
    // Starting from the current slot, the first one not playing takes the voice; when all are
    // busy, the starting slot's voice is cut.
    for (int n = 0; n < VOICE_STREAM_NUM && s->isPlay(m_h_srm_voice_handle[m_h_srm_index]); ++n) {
        m_h_srm_index = (m_h_srm_index + 1) % VOICE_STREAM_NUM;
    }
    if (s->isPlay(m_h_srm_voice_handle[m_h_srm_index])) m_h_srm_index = start;
    int& h = m_h_srm_voice_handle[m_h_srm_index];
    // The slot's old stream is destroyed before the new voice is loaded into the same handle.
    s->destroy(h);
    h = s->load(nsSoundList::l_Voice[voice_id], false);
    s->setVolume(h, clamp01(m_volume_param[VOL_VOICE] * vol_ratio * m_sound_volume.getVoiceVolume(voice_id)));
    s->play(h);
}

void clRaceSound::playOneShot(int cue_no, int sheet_no)
{
    // Logged only once enabled; startOneShot_ decides whether it sounds.
    if (m_enable) m_record.m_calls.push_back("oneshot " + std::to_string(cue_no) + " " + std::to_string(sheet_no));
    startOneShot_(cue_no, sheet_no, false, 0.0f, 0.0f, 0.0f);
}

void clRaceSound::playOneShot(int cue_no, int sheet_no, float x, float y, float z)
{
    if (m_enable) {
        m_record.m_calls.push_back("oneshot " + std::to_string(cue_no) + " " + std::to_string(sheet_no) + " at " +
                                   std::to_string(int(x)) + " " + std::to_string(int(y)) + " " +
                                   std::to_string(int(z)));
    }
    startOneShot_(cue_no, sheet_no, true, x, y, z);
}

void clRaceSound::startOneShot_(int cue_no, int sheet_no, bool hpos, float x, float y, float z)
{
    // No one-shot starts after the goal; result sounds use their own SEs.
    if (!m_enable || m_goal_flag) return;
    if (sheet_no < 0 || sheet_no >= RaceSheetNum) {
        std::fprintf(stderr, "race sound: no cue sheet %d (cue %d)\n", sheet_no, cue_no);
        return;
    }
    // The same sheet and cue is refused while an earlier one still holds a record with frames left
    // on its counter.
    for (const _stSEData& d : m_SeIdContainer) {
        if (d.m_cue_sheet_id == sheet_no && d.m_cue_id == cue_no && d.m_counter != 0) return;
    }
    auto rec = std::find_if(m_SeIdContainer.begin(), m_SeIdContainer.end(),
                            [](const _stSEData& d) { return d.m_se_handle == -1; });
    if (rec == m_SeIdContainer.end()) return;
    // Only a free SE object: taking one from a ground, ambient or other-car
    // sound would silence it for the rest of the race.
    clSEManager* m = seMgr();
    // Needs both a free record and a free SE in the manager; if either is missing, the sound is
    // dropped without a message.
    if (m == nullptr || !m->hasFreeSE(false)) return;
    const int h = m->create(cue_no, sheet_no, false, false);
    if (h == -1) return;
    // The frame count comes from the volume table, or 5 when the table has none; it blocks repeats
    // of this cue while it runs.
    int frame = m_sound_volume.getSEFrame(l_RaceSheetId[sheet_no], cue_no);
    if (frame == -1) frame = 5;
    *rec = _stSEData{h, sheet_no, cue_no, frame};
    seVolume(h, m_volume_param[VOL_ONE_SHOT] * cueVolume_(sheet_no, cue_no));
    if (hpos) sePosition(h, x, y, z);
    sePlay(h);
}

void clRaceSound::updateOneShot_()
{
    for (_stSEData& d : m_SeIdContainer) {
        if (d.m_se_handle == -1) continue;
        // Counts down while playing; a finished SE is destroyed and its record freed, whatever its
        // counter holds.
        if (d.m_counter > 0) --d.m_counter;
        if (!seIsPlay(d.m_se_handle)) {
            seDestroy(d.m_se_handle);
            d = _stSEData{-1, -1, -1, -1};
        }
    }
}

void clRaceSound::updateFinalLapVoice_()
{
    // Held to -1..32 and decremented each update; playFinalLap's 32 fires voice 35 on the 32nd
    // update, and -1 means idle.
    const int n = std::max(-1, std::min(32, m_final_lap_voice_delay_frame - 1));
    m_final_lap_voice_delay_frame = n;
    if (n == 0) voice_(35, 1.0f);
}

void clRaceSound::playCount321(int count)
{
    m_record.m_calls.push_back("count " + std::to_string(count));
    // Indexed by count 0 to 3; each count plays its voice at 0.8 with the same one-shot.
    static const int l_CountDownFileId[4] = {32, 31, 30, 29};
    if (count < 0 || count > 3) {
        std::fprintf(stderr, "race sound: no count-down voice for %d\n", count);
        return;
    }
    voice_(l_CountDownFileId[count], 0.8f);
    playOneShot(39, 0);
}

void clRaceSound::playCountGo()
{
    // Plays once per race; m_startFlag also lets updateEnemyEngine_ make other cars heard.
    if (m_startFlag) return;
    m_record.m_calls.push_back("go");
    voice_(32, 1.0f);
    playOneShot(40, 0);
    m_startFlag = true;
}

void clRaceSound::playStartCall()
{
    m_record.m_calls.push_back("startcall");
    // The unison two-player sub-mode has its own start call; without a game io the normal one
    // plays.
    const bool unison = clGameIo::isLive() && clGameIo::getInstance().getTwoPlayerSubMode() == SUBMODE_2P_UNISON_MODE;
    voice_(unison ? 195 : 26, 1.0f);
}

void clRaceSound::playGoal()
{
    m_record.m_calls.push_back("goal");
    voice_(56, 1.0f);
    // Set after the voice: from here on, most car sounds, every one-shot and the goal-checked
    // voices are skipped, and updateBGM leaves race state.
    m_goal_flag = true;
}

void clRaceSound::playTimeUp()
{
    m_record.m_calls.push_back("timeup");
    voice_(50, 1.0f);
    // Same effect as the goal.
    m_goal_flag = true;
}

void clRaceSound::playTimeLimit(int time)
{
    m_record.m_time_limit.push_back(time);
    // Times 9 to 5 play one tick cue and 4 to 0 another; at 5 a voice joins unless the race is
    // over.
    if (time >= 5 && time <= 9) {
        playOneShot(42, 0);
        if (time == 5 && !m_goal_flag) voice_(36, 1.0f);
    } else if (time >= 0 && time <= 4) {
        playOneShot(43, 0);
    }
}

void clRaceSound::playFinalLap()
{
    ++m_record.m_final_lap;
    if (m_goal_flag) return;
    voice_(84, 1.0f);
    // Arms the delayed second voice, which updateFinalLapVoice_ plays 32 updates later.
    m_final_lap_voice_delay_frame = 32;
    playOneShot(97, 1);
}

void clRaceSound::playCheckPoint()
{
    if (m_goal_flag) return;
    const clGameRule* r = gameRule();
    if (r == nullptr || m_player_id < 0 || m_player_id >= PLAYER_ALL_ID_TERMINAL) return;
    const clGameRule::clCarWork& w = r->mimp_car_list[m_player_id];
    // Negative laps count as 0.
    const int L = std::max(0, w.m_lap);
    const int lines = (m_stage_id >= 0 && m_stage_id < STAGE_ID_TERMINAL)
                          ? clGameIo::l_stage_param[m_stage_id].m_lap_line_member
                          : 0;
    // A voice plays when the lap changed, the new lap is not the max lap minus the stage's
    // lap-line count, and, in versus, only for the leading player; the lap is stored either way.
    if (L != m_player_lap_num && L != r->getMaxLap() - lines &&
        (m_game_mode != GAME_MODE_VERSUS || w.m_players_rank == 0)) {
        voice_(35, 1.0f);
        playOneShot(41, 0);
    }
    m_player_lap_num = L;
}

void clRaceSound::playDriverChange()
{
    ++m_record.m_driver_change;
    voice_(200, 1.0f);
    playOneShot(44, 0);
}

void clRaceSound::playDriverChangeCount()
{
    ++m_record.m_driver_change_count;
    playOneShot(63, 0);
}

void clRaceSound::playDriverChangeReason(int hfactor)
{
    m_record.m_driver_change_reason.push_back(hfactor);
    // Other factors change drivers without a voice.
    switch (hfactor) {
    case DRIVER_CHANGE_FACTOR_HIT_CAR:
        voice_(204, 1.0f);
        break;
    case DRIVER_CHANGE_FACTOR_HIT_WALL:
        voice_(202, 1.0f);
        break;
    case DRIVER_CHANGE_FACTOR_BOOST_USE:
        voice_(207, 1.0f);
        break;
    default:
        break;
    }
}

void clRaceSound::playGoGoGo()
{
    m_record.m_calls.push_back("gogogo");
    if (!m_goal_flag) voice_(36, 1.0f);
}

void clRaceSound::playJumpShout()
{
    ++m_record.m_jump_shout;
    if (!m_goal_flag) voice_(70, 1.0f);
}

void clRaceSound::playFragileAttack()
{
    if (m_enable) m_record.m_calls.push_back("fragile attack");
    if (!m_goal_flag) voice_(43, 1.0f);
}

void clRaceSound::playEnemyAttack()
{
    ++m_record.m_enemy_attack;
    if (!m_goal_flag) voice_(118, 1.0f);
}

void clRaceSound::playAttackedByEnemy()
{
    ++m_record.m_attacked_by_enemy;
    if (m_goal_flag) return;
    // Played at volume 1.0, not scaled by the one-shot category.
    seVolume(m_tookdown_se_id, 1.0f);
    sePlay(m_tookdown_se_id);
    voice_(86, 1.0f);
}

void clRaceSound::playVoiceSpin()
{
    ++m_record.m_voice_spin;
    if (!m_goal_flag) voice_(86, 1.0f);
}

void clRaceSound::playNiceCombo() { playStreamVoice_Global(124, 1.0f); }

void clRaceSound::playCountUp()
{
    // Counts a start once per request; stopCountUp clears the request.
    if (!m_goal_flag && !m_record.m_countup_asked) {
        m_record.m_countup_asked = true;
        ++m_record.m_countup_starts;
    }
    // Never restarted while it is already playing.
    if (m_goal_flag || seIsPlay(m_countup_se_id)) return;
    sePlay(m_countup_se_id);
}

void clRaceSound::stopCountUp()
{
    ++m_record.m_countup_stops;
    m_record.m_countup_asked = false;
    if (seIsPlay(m_countup_se_id)) seStop(m_countup_se_id);
}

void clRaceSound::playTakeDownAlert(const stVector3&, float, float power)
{
    m_record.m_takedown_alert.push_back(power);
    // power scales the alert; seVolume holds the product to 0..1.
    seVolume(m_rival_boost_alert, m_volume_param[VOL_ONE_SHOT] * power * cueVolume_(0, 57));
    sePlay(m_rival_boost_alert);
}

void clRaceSound::stopTakeDownAlert()
{
    ++m_record.m_takedown_alert_stop;
    seStop(m_rival_boost_alert);
}

void clRaceSound::resetResultSE()
{
    m_record.m_calls.push_back("resetResultSE");
    if (clStreamManager* s = srmMgr()) {
        // Voice streams are destroyed and live one-shot records freed before the result SEs are
        // made.
        for (int h : m_h_srm_voice_handle) s->destroy(h);
    }
    for (_stSEData& d : m_SeIdContainer) {
        if (d.m_se_handle == -1) continue;
        seDestroy(d.m_se_handle);
        d.m_se_handle = d.m_cue_sheet_id = d.m_cue_id = -1;
    }
    for (int i = 0; i < RESULT_SE_NUM; ++i) {
        const stResultSEData& r = lResultSEData[i];
        m_result_se_id[i] = seCreate(r.m_cue_id, r.m_sheet_id, true);
        // Result SEs take the cue table volume only, without a category.
        seVolume(m_result_se_id[i], cueVolume_(r.m_sheet_id, r.m_cue_id));
    }
}

void clRaceSound::playResultOneShotSE(int hresult_se_id)
{
    m_record.m_result_se.push_back(hresult_se_id);
    // The unsigned cast turns negatives into large values, so only 0 to 11 play; index 12 belongs
    // to playResultScoreSE.
    if (static_cast<unsigned>(hresult_se_id) <= 11u) sePlay(m_result_se_id[hresult_se_id]);
}

void clRaceSound::playResultScoreSE()
{
    ++m_record.m_result_score_play;
    sePlay(m_result_se_id[12]);
}

void clRaceSound::stopResultScoreSE()
{
    ++m_record.m_result_score_stop;
    seStop(m_result_se_id[12]);
}

void clRaceSound::updateBGM()
{
    if (m_bgm_state == BGM_STATE_RACE) {
        const clGameRule* r = gameRule();
        // The player's special-jump status, or NOTHING when it cannot be read.
        const emSpecialJumpStatus J = (r != nullptr && m_player_id >= 0 && m_player_id < PLAYER_ALL_ID_TERMINAL)
                                          ? r->mimp_car_list[m_player_id].m_special_jump_status
                                          : SPECIAL_JUMP_STATUS_NOTHING;
        const _stSoundLogicConf& k = m_sound_logic_conf;
        float level;
        // During a special jump the music fades down by the out scale per call, to no lower than
        // the minimum; otherwise it rises by the in scale up to 1. From 1.0 with scale 0.05 and
        // minimum 0.3, the fade down takes 14 calls.
        if (J == SPECIAL_JUMP_STATUS_NOW) {
            level = m_bgm_volume - k.m_BGM_JUMP_FADE_OUT_SCALE;
            level = k.m_FADE_OUT_BGM_MIN > level ? k.m_FADE_OUT_BGM_MIN : std::min(level, 1.0f);
        } else {
            level = clamp01(m_bgm_volume + k.m_BGM_JUMP_FADE_IN_SCALE);
        }
        // A non-finite level from bad tuning keeps the current fade.
        if (std::isfinite(level)) m_bgm_volume = level;
        if (clStreamManager* s = srmMgr()) {
            const float table = (m_stage_id >= 0 && m_stage_id <= 3)
                                    ? m_sound_volume.getBGMVolume(l_BgmFileId[m_stage_id])
                                    : 0.0f;
            s->setVolume(m_h_srm_bgm, clamp01(m_bgm_volume * m_volume_param[VOL_BGM] * table));
        }
        m_jump_state = J;
        // Once the goal is set the music is no longer faded; the wait state only counts frames.
        if (m_goal_flag) m_bgm_state = BGM_STATE_RACE_FADE_WAIT;
    } else if (m_bgm_state == BGM_STATE_RACE_FADE_WAIT) {
        ++m_bgm_fade_wait_frame;
    }
}

// ---- Ambient, reverb and herd.

void clRaceSound::setCarivouPosition(const clVector3& hpos)
{
    // Only the ice stage tracks the herd.
    if (m_stage_id != STAGE_ID_ICE_SNOW) return;
    // The record keeps a ring of the latest positions, even when all herd slots are full.
    m_record.m_carivou[m_record.m_carivou_calls++ % stCallRecord::CARIVOU_NUM] = hpos;
    for (_stPosition& p : m_carivou_pos) {
        // The first free slot takes the position; positions beyond CARIVOU_POS_MAX in one frame
        // are dropped.
        if (!p.m_used) {
            p.m_pos = hpos;
            p.m_used = true;
            return;
        }
    }
}

void clRaceSound::updateAmbient_()
{
    clRaceEvent* ev = raceEvent();
    // Without a race event, A and C stay -1, so only the factory stop logic below runs.
    int A = -1, C = -1, I = 0;
    if (ev != nullptr) {
        A = ev->getAmbientAreaId();
        ev->getAmbientParam(&C, &I);
    }
    const bool factory = m_stage_id == STAGE_ID_FACTORY;
    if (A != -1 && C != -1) {
        auto it = m_area_ambient_se_list.find(C);
        int H;
        // An area's SE is made the first time its cue is seen and kept for the rest of the race.
        if (it == m_area_ambient_se_list.end()) {
            H = seCreate(C, 1, false);
            m_area_ambient_se_list[C] = H;
            sePlay(H);
            // Cue 121 on the factory stage brings two companion cues, created with a volume but
            // not played here.
            if (factory && C == 121) {
                for (int cue : {117, 118}) {
                    const int h = seCreate(cue, 1, false);
                    m_area_ambient_se_list[cue] = h;
                    seVolume(h, m_volume_param[VOL_AMBIENT] * cueVolume_(1, cue));
                }
            }
        } else {
            H = it->second;
        }
        // A stopped area SE is restarted each frame while the player is inside the area.
        if (!seIsPlay(H)) sePlay(H);
        seControl(H, I);
        // Volume scales with the area intensity: cue volume 1, intensity 500 and ambient 0.8 give
        // 0.4.
        seVolume(H, clamp01(cueVolume_(1, C) * (float(I) * m_volume_param[VOL_AMBIENT] * 0.001f)));
        if (factory && C == 121) {
            const clGameRule* r = gameRule();
            const int L = (r != nullptr && m_player_id >= 0 && m_player_id < PLAYER_ALL_ID_TERMINAL)
                              ? r->mimp_car_list[m_player_id].m_lap
                              : -1;
            const int N = r != nullptr ? static_cast<int>(r->mimp_lap_line_list.size()) : 0;
            // The companion alternates by lap block: lap 3 with 2 lap lines gives block 1, which
            // is odd, so cue 118; even blocks and unknown laps give 117.
            const int cue = (L >= 0 && N > 0 && (L / N) % 2 == 1) ? 118 : 117;
            const int h = m_area_ambient_se_list[cue];
            if (!seIsPlay(h)) sePlay(h);
        }
    }
    if (factory) {
        auto stopIfPlaying = [this](int cue) {
            auto it = m_area_ambient_se_list.find(cue);
            if (it != m_area_ambient_se_list.end() && seIsPlay(it->second)) seStop(it->second);
        };
        // On the factory stage, leaving cue 120's area stops it, and leaving 121's stops it along
        // with both companions.
        if (C != 120) stopIfPlaying(120);
        if (C != 121 && m_area_ambient_se_list.count(121) != 0) {
            for (int cue : {121, 117, 118}) stopIfPlaying(cue);
        }
    }
}

void clRaceSound::changeWetOutputState_(bool hswitch)
{
    for (const _stSEData& d : m_SeIdContainer) {
        // Live one-shots are routed through FX0 or sent dry.
        if (d.m_se_handle != -1) seEax(d.m_se_handle, hswitch ? SEMGR_FX0 : SEMGR_FX_NONE);
    }
}

void clRaceSound::setReverb_(bool hswitch)
{
    if (hswitch) {
        if (clRaceEvent* ev = raceEvent()) {
            static_assert(sizeof(stReverbParam) == sizeof(EAXREVERBPROPERTIES), "same record");
            // The race event's area reverb is copied over m_rvb; without an event, the last copy
            // is applied again.
            std::memcpy(&m_rvb, &ev->getReverbParam(), sizeof m_rvb);
        }
        applyReverb(&m_rvb);
    } else {
        applyReverb(&m_car_reverb);
    }
}

void clRaceSound::updateReverb_()
{
    clRaceEvent* ev = raceEvent();
    const int R = ev != nullptr ? ev->getReverbAreaId() : -1;
    if (R != -1) {
        // Entering from outside only switches the reverb; moving straight from one area into
        // another also routes live one-shots through FX0.
        if (R != m_reverb_area_id && m_reverb_area_id != -1) changeWetOutputState_(true);
        // The area reverb is reapplied every frame while inside.
        setReverb_(true);
    } else if (m_reverb_area_id != -1) {
        // Leaving every area sends one-shots dry and restores the car reverb.
        changeWetOutputState_(false);
        setReverb_(false);
    }
    m_reverb_area_id = R;
}

void clRaceSound::updateCarivou_()
{
    if (m_stage_id != STAGE_ID_ICE_SNOW) return;
    float px = 0.0f, py = 0.0f, pz = 0.0f, pdir = 0.0f;
    if (clSEManager* m = seMgr()) m->GetLisner(&px, &py, &pz, &pdir);
    int nearest = -1;
    // Only positions within ListenerDist can be heard.
    float best = ListenerDist;
    for (int i = 0; i < CARIVOU_POS_MAX; ++i) {
        const _stPosition& p = m_carivou_pos[i];
        if (!p.m_used) continue;
        // A position exactly at the listener is taken at distance 0, which no later position can
        // beat.
        if (p.m_pos.x == px && p.m_pos.y == py && p.m_pos.z == pz) {
            nearest = i;
            best = 0.0f;
            continue;
        }
        const float dx = p.m_pos.x - px, dy = p.m_pos.y - py, dz = p.m_pos.z - pz;
        const float D = std::sqrt(dx * dx + dy * dy + dz * dz);
        if (D < best) {
            nearest = i;
            best = D;
        }
    }
    const int H = m_carivou_se_id;
    // With no herd in range, the SE is paused at control 0.
    if (nearest < 0) {
        seControl(H, 0);
        sePause(H, true);
    } else {
        // Restarted if stopped, unpaused, set to full control and placed at the nearest herd
        // position as a 3D source.
        if (!seIsPlay(H)) sePlay(H);
        sePause(H, false);
        seControl(H, 1000);
        const clVector3& q = m_carivou_pos[nearest].m_pos;
        sePosition(H, q.x, q.y, q.z);
        seOutput3D(H, true);
    }
    // Every slot is freed each frame, so the herd must be fed positions before every update.
    for (_stPosition& p : m_carivou_pos) p.m_used = false;
}
