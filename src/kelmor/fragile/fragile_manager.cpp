/*
 * Keeps every breakable object of a race in three lists: standing objects in m_FragileContainer,
 * knocked-out ones in m_FragileIdleContainer, and breaks in flight in m_FragileBreakContainer.
 * create builds the single instance, and init loads the kind records and their models into the
 * draw-object list, then places objects from up to three stage layouts. Each hit check moves
 * hard-hit objects to the idle list, records the active machine's hits, starts their breaks and
 * flags objects stacked with them. update_ moves flagged objects to idle, rebuilds the marker list
 * and unlists finished breaks, draw_ draws what remains, and camebackIdleFragile returns every
 * idle object to play.
 */
#include "kelmor/fragile/fragile_manager.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "kelmor/effect/fgl_eff_model.h"
#include "kelmor/fragile/fragile_break_object.h"
#include "kelmor/fragile/fragile_model_list.h"
#include "kelmor/fragile/fragile_object.h"
#include "kelmor/race/race_service.h"
#include "nn/nnmath.h"

using namespace nsKelmorGameDef;

namespace {

// Objects taken along by a broken neighbour: at most this far above it and
// within this horizontal reach (squared).
const float STACK_REACH_Y = 150.0f;
// Horizontal reach, squared: dx 12 and dz 16 give 144 + 256 = 400, which is not below this, so
// that object is out of reach.
const float STACK_REACH_XZ_SQ = 400.0f;
const int COMMON_EXTRA_CUE = 48;

// Squared clip distance, handed to clFragileObject through a static setter, so one stage's value
// holds for all its objects; stages not listed get the default.
float clipDist2(emStageId hstage)
{
    switch (hstage) {
    case STAGE_ID_GRAND_CANYON: return 4840000.0f;
    case STAGE_ID_FACTORY: return 6760000.0f;
    default: return 9000000.0f;
    }
}

// A kind's hit box moved into the world by a posture, its corner set to
// height 0, so objects stacked on one another meet whatever their heights.
NNS_BOX flatBox(const NNS_BOX& hbox, const NNS_MATRIX& hposture)
{
    NNS_BOX b;
    nnTransformVector(&b.p, &hposture, &hbox.p);
    for (int i = 0; i < 3; ++i) {
        nnTransformNormalVector(&b.v[i], &hposture, &hbox.v[i]);
    }
    // Only the corner is flattened; the three edge vectors keep their y parts.
    b.p.y = 0.0f;
    return b;
}

}  // namespace

void clFragileManager::create(emGameMode hgame_mode, emStageId hstage_id, emPlayerId hplayer, bool his_cache)
{
    // A second create while an instance exists is ignored, together with its mode, stage and
    // player.
    if (sm_instance != nullptr) {
        return;
    }
    sm_instance = new clFragileManager(hgame_mode, hstage_id, hplayer);
    sm_instance->init(his_cache);
}

clFragileManager::clFragileManager(emGameMode hgame_mode, emStageId hstage_id, emPlayerId hplayer)
    : m_game_mode(hgame_mode), m_stage_id(hstage_id), m_active_machine(hplayer)
{
    clFragileObject::setClipDist2(clipDist2(hstage_id));
}

clFragileManager::~clFragileManager()
{
    // The breaking objects belong to their standing objects.
    m_FragileBreakContainer.clear();
    // Standing and idle objects are owned here and deleted; objects only move between these two
    // lists, by splice or by push_back followed by clear, so none is deleted twice.
    for (clFragileObject* o : m_FragileContainer) {
        delete o;
    }
    for (clFragileObject* o : m_FragileIdleContainer) {
        delete o;
    }
    m_FragileContainer.clear();
    m_FragileIdleContainer.clear();
    m_FragileDataContainer.clear();
    m_hit_fragile_info = stFragileParams();
    m_icon_position_list = stFragileIconPositions();
    m_fragile_break_num.clear();
    // The draw-object list goes last, after the objects that draw with it.
    clFragileDrawObjectList::destroy();
}

void clFragileManager::init(bool his_cache)
{
    m_camera_mode = 0;
    m_hit_fragile_info._nMax = HIT_RECORD_MAX;
    m_hit_fragile_info._nNum = 0;
    m_hit_fragile_info._vParam.resize(HIT_RECORD_MAX);
    for (int p = PLAYER_ID_1; p <= PLAYER_ID_4; ++p) {
        m_fragile_break_num[static_cast<emPlayerId>(p)] = 0;
    }
    // his_cache is inverted: with a cache the list only takes models already in the draw-object
    // cache, without one it loads missing files itself. The list must exist before load_object
    // registers models in it.
    clFragileDrawObjectList::create(m_stage_id, !his_cache);
    m_break_sound_list.clear();
    m_sound_flag = true;
    load_config();
    load_object();
    load_car_fragile();
    _nFrafileIconNum = 0;
    m_fragile_total_num = 0;
    // Kinds and their models must be loaded before load_setdata looks both up for each placed
    // object.
    load_setdata();
    // Counted once, right after placement and before any hit moves an object to idle, so it is the
    // race's full count.
    m_fragile_total_num = static_cast<unsigned int>(m_FragileContainer.size());
}

void clFragileManager::load_config()
{
    m_offset_y = nsFragile::readSystemOffsetY();
}

void clFragileManager::load_object()
{
    const char* const* grd = nullptr;
    const char* const* fly = nullptr;
    nsFragile::getStageFragileFiles(m_stage_id, &grd, &fly);
    // The shared ground and flying tables come before the stage's own; a table the stage lacks
    // stays null and the loop test skips it.
    const char* const* tables[4] = {nsFragile::l_st00_grd_fragile_file, nsFragile::l_st00_fly_fragile_file, grd, fly};
    clFragileDrawObjectList& models = clFragileDrawObjectList::getInstance();
    // A kind that does not split names no broken model.
    const auto bk = [](const std::string& hname) { return hname.empty() ? nullptr : hname.c_str(); };
    for (const char* const* table : tables) {
        nsFragile::_stFragile record;
        // Each table is a null-terminated array of names; a name whose record fails to convert is
        // skipped.
        for (int i = 0; table != nullptr && table[i] != nullptr; ++i) {
            if (!clSqFragileConf::copyFragileNutTostFragile(table[i], &record)) {
                continue;
            }
            // emplace keeps the first record of a kind, so a kind in both the shared and the stage
            // tables keeps the shared record.
            m_FragileDataContainer.emplace(record.m_fragile_name, record);
            const int parts = record.m_parts_num;
            // Texture variations register as 0, 1, 2 and so on; shadow variation s registers as
            // ~s, so 0 gives -1 and 1 gives -2, and that negative id is what sends it to the
            // shadow maps. Each index also reads the matching broken file list, which must be at
            // least as long.
            for (size_t v = 0; v < record.m_filename_list.size(); ++v) {
                models.pushModel(record.m_fragile_name, static_cast<int>(v), record.m_filename_list[v].c_str(),
                                 bk(record.m_break_filename_list[v]), parts);
            }
            for (size_t s = 0; s < record.m_filename_shadow_list.size(); ++s) {
                models.pushModel(record.m_fragile_name, ~static_cast<int>(s), record.m_filename_shadow_list[s].c_str(),
                                 bk(record.m_break_filename_shadow_list[s]), parts);
            }
        }
    }
}

void clFragileManager::load_car_fragile()
{
    m_CarFragileContainer = nsFragile::readCarFragileList();
}

void clFragileManager::load_setdata()
{
    // Up to three layout files per stage, all adding to the same container; a file that does not
    // read is skipped.
    _load_setdata(0);
    _load_setdata(1);
    _load_setdata(2);
}

void clFragileManager::_load_setdata(int mode_id)
{
    std::string layout;
    if (!nsFragile::readStageSetFile(m_stage_id, mode_id, &layout)) {
        return;
    }
    clFragileDrawObjectList& models = clFragileDrawObjectList::getInstance();
    int icons = 0;
    for (const nsFragile::stFragileSetData& e : nsFragile::readSetData(layout)) {
        auto kind = m_FragileDataContainer.find(e.m_fragile_id);
        if (kind == m_FragileDataContainer.end()) {
            std::fprintf(stderr, "fragile: %s places kind %d, which this stage does not load; skipped\n",
                         layout.c_str(), int(e.m_fragile_id));
            continue;
        }
        const int count = e.m_shadow ? models.getShadowVariationNum(e.m_fragile_id)
                                     : models.getVariationNum(e.m_fragile_id);
        if (count <= 0) {
            std::fprintf(stderr, "fragile: %s places kind %d without a %s variation; skipped\n", layout.c_str(),
                         int(e.m_fragile_id), e.m_shadow ? "shadow" : "texture");
            continue;
        }
        // With count 3 a texture pick is rand() % 3, in 0..2; a shadow pick of 2 becomes ~2 = -3,
        // the id load_object gave the third shadow variation.
        const int variation = e.m_shadow ? ~(std::rand() % count) : std::rand() % count;
        if (models.getDrawObject(e.m_fragile_id, variation) == nullptr) {
            std::fprintf(stderr, "fragile: %s places kind %d, whose model of variation %d is missing; skipped\n",
                         layout.c_str(), int(e.m_fragile_id), variation);
            continue;
        }
        // Icons are counted before the overlap test and taken back if the object is dropped, so
        // only placed markers size the list.
        if (e.m_icon) {
            ++icons;
        }
        auto* obj = new clFragileObject(kind->second, &e.m_scl, &e.m_rot, &e.m_trs, variation, e.m_icon, m_offset_y);
        if (checkOverlapFrafileObject(obj)) {
            delete obj;
            if (e.m_icon) {
                --icons;
            }
        } else {
            m_FragileContainer.push_back(obj);
        }
    }
    // The marker list is resized to the running icon total over all layouts read so far; its count
    // restarts and update_ refills it each frame.
    _nFrafileIconNum += icons;
    m_icon_position_list._nMax = _nFrafileIconNum;
    m_icon_position_list._nNum = 0;
    m_icon_position_list._vParam.resize(static_cast<size_t>(_nFrafileIconNum));
}

bool clFragileManager::checkOverlapFrafileObject(const clFragileObject* hobj) const
{
    const NNS_VECTOR& t = hobj->getTrans();
    for (const clFragileObject* o : m_FragileContainer) {
        const NNS_VECTOR& u = o->getTrans();
        // A duplicate is the same kind at exactly equal coordinates, checked against everything
        // placed so far, earlier layouts included; the same kind slightly apart, or another kind
        // on the same spot, both stay.
        if (o->getFragileName() == hobj->getFragileName() && u.x == t.x && u.y == t.y && u.z == t.z) {
            return true;
        }
    }
    return false;
}

unsigned int clFragileManager::getFragileBreakNum(emPlayerId hplayer_id) const
{
    auto it = m_fragile_break_num.find(hplayer_id);
    // A player that has broken nothing reads 0 without an entry being made.
    return it == m_fragile_break_num.end() ? 0u : it->second;
}

void clFragileManager::startBreak_(clFragileBreakObject* hbreak, const NNS_MATRIX& hposture, const clVector3f& hforce,
                                   bool isPlayer)
{
    // A break still in flight when its object is hit again is started over,
    // not listed twice.
    const bool listed = std::find(m_FragileBreakContainer.begin(), m_FragileBreakContainer.end(), hbreak) !=
                        m_FragileBreakContainer.end();
    // Only new entries count against the cap, so restarting a listed break still goes through when
    // the list is full.
    if (!listed && m_FragileBreakContainer.size() >= size_t(BREAK_LIST_MAX)) {
        // Every piece costs its step each frame: past the cap an object
        // leaves play without pieces.
        if (!m_said_break_cap) {
            std::fprintf(stderr, "fragile: %d breaks in flight; further objects break without pieces\n",
                         BREAK_LIST_MAX);
            // The warning prints once for the manager's life.
            m_said_break_cap = true;
        }
        return;
    }
    // The camera mode stored by the last update_ goes into the break.
    hbreak->initialize(&hposture, hforce, isPlayer, m_camera_mode);
    if (!listed) {
        m_FragileBreakContainer.push_back(hbreak);
    }
}

void clFragileManager::playHitSound_(const clFragileObject& hobj, const NNS_VECTOR& htrs)
{
    if (!clRaceService::isLive() || clRaceService::getInstance().m_race_sound == nullptr) {
        return;
    }
    clRaceSound& sound = clRaceService::getInstance().getRaceSound();
    const nsFragile::_stFragile& k = hobj.getFragile();
    // A sound kind outside the table is silent.
    if (k.m_sound >= 0 && k.m_sound < nsRaceSound::FGL_SOUND_TERMINATE) {
        const nsRaceSound::stFragileSoundCue& s = nsRaceSound::l_FragileSound[k.m_sound];
        // checkSEQueue refuses a cue and sheet pair still held, so hits of one kind close together
        // play that cue once.
        if (checkSEQueue(s.m_cue, s.m_sheet)) {
            sound.playOneShot(s.m_cue, s.m_sheet, htrs.z, htrs.y, htrs.x);
            // These three kinds also play a common-sheet cue, only when their own cue played.
            if (k.m_fragile_name == nsFragile::FRAGILE_ID_S52 || k.m_fragile_name == nsFragile::FRAGILE_ID_S53 ||
                k.m_fragile_name == nsFragile::FRAGILE_ID_S54) {
                sound.playOneShot(COMMON_EXTRA_CUE, nsRaceSound::RACESHEET_NAME_COMMON, htrs.z, htrs.y, htrs.x);
            }
        }
    }
    // The marker sound is not held back by the queue.
    if (hobj.getIconFlag()) {
        sound.playFragileAttack();
    }
}

bool clFragileManager::hitCheck_normal_obj(const clVector3& v_now, const clVector3& v_prev,
                                           const clVector3& v_forward, emPlayerId hplayer_id, bool isPlayer)
{
    // The records describe only the latest check: they restart at zero, and the counter lets
    // readers tell a new check from one already read.
    m_hit_fragile_info._nNum = 0;
    ++m_hit_check_count;
    unsigned int hits = 0;
    // Movement since the previous position; objects knocked out with a stack get it as their
    // force.
    const clVector3f motion(v_now.x - v_prev.x, v_now.y - v_prev.y, v_now.z - v_prev.z);
    for (auto it = m_FragileContainer.begin(); it != m_FragileContainer.end();) {
        // next is taken before a possible splice, which moves this node into the idle list and
        // would leave the loop walking that list.
        auto next = std::next(it);
        clFragileObject* o = *it;
        if (o->hitCheck(v_now, v_prev, v_forward, isPlayer, m_camera_mode) != nsFragile::HIT_ST_FC_HIGH_SPEED_HIT) {
            it = next;
            continue;
        }
        const nsFragile::_stFragile& k = o->getFragile();
        const NNS_VECTOR t = o->getTrans();
        const NNS_MATRIX p = o->getPosture();
        NNS_BOX b = k.m_coll_box;
        // Only the active machine's hits are recorded and heard; a hit by any player still breaks
        // the object and counts toward that player's total.
        if (hplayer_id == m_active_machine) {
            stFragileParams& rec = m_hit_fragile_info;
            // At most _nMax, HIT_RECORD_MAX or 16, hits are kept per check; later ones still break
            // but go unrecorded.
            if (rec._nNum < rec._nMax) {
                stFragileParam& h = rec._vParam[static_cast<size_t>(rec._nNum)];
                h.m_is_driver_change = k.m_is_driver_change;
                h.m_fragile_id = static_cast<unsigned int>(k.m_fragile_name);
                h.m_position = clVector3(t.x, t.y, t.z);
                h.m_handle_action = k.m_hitAction_handle;
                h.m_score = k.m_score_point;
                h.m_add_boost_per = k.m_boost_point;
                h.m_slowdown = k.m_slowdown;
                h.m_is_spark = k.m_effect_type & nsFglEffName::FGLEFF_TYPE_SPARK_S;
                ++rec._nNum;
            }
            if (m_sound_flag) {
                playHitSound_(*o, t);
            }
        }
        if (o->getBreakObject() != nullptr) {
            startBreak_(o->getBreakObject(), p, o->getForce(), isPlayer);
        }
        // Moved to idle before the stack test so the hit object is not found among the standing
        // ones and flagged as its own neighbour.
        m_FragileIdleContainer.splice(m_FragileIdleContainer.end(), m_FragileContainer, it);
        // Objects knocked out here are neither counted in hits nor recorded.
        check_stack_object_(t, p.M, b, motion, isPlayer);
        ++hits;
        it = next;
    }
    // operator[] creates the player's entry on its first check.
    m_fragile_break_num[hplayer_id] += hits;
    return hits > 0;
}

void clFragileManager::check_stack_object_(const NNS_VECTOR& src_trs, const float (&hposture)[16], NNS_BOX& hbox,
                                           const clVector3f& v_force, bool isPlayer)
{
    NNS_MATRIX posture;
    std::copy(hposture, hposture + 16, posture.M);
    const NNS_BOX s = flatBox(hbox, posture);
    for (clFragileObject* o : m_FragileContainer) {
        const NNS_VECTOR& t = o->getTrans();
        // An upper bound only: an object anywhere lower than 150 above the hit one, however far
        // below, goes on to the horizontal test.
        if (t.y - src_trs.y >= STACK_REACH_Y) {
            continue;
        }
        const float dx = t.x - src_trs.x;
        const float dz = t.z - src_trs.z;
        if (dx * dx + dz * dz >= STACK_REACH_XZ_SQ) {
            continue;
        }
        const NNS_BOX u = flatBox(o->getCollisionBox(), o->getPosture());
        if (nnCheckCollisionBB(&s, &u) == NNE_FALSE) {
            continue;
        }
        if (o->getBreakObject() != nullptr) {
            startBreak_(o->getBreakObject(), o->getPosture(), v_force, isPlayer);
        }
        // Only flagged, not spliced: the object may be the node the caller's loop steps to next;
        // update_ moves it to idle.
        o->setDestroyFlag(true);
    }
}

bool clFragileManager::checkSEQueue(int cue, int sheet)
{
    for (const stFragileSoundItems& s : m_break_sound_list) {
        if (s._idCue == static_cast<uint16_t>(cue) && s._idSheet == static_cast<uint16_t>(sheet)) {
            return false;
        }
    }
    // A new entry is held for SOUND_HOLD; with 2 it reads 1, 0, then -1 over three updateSEQueue
    // calls and is removed on the third.
    m_break_sound_list.push_back({static_cast<uint16_t>(cue), static_cast<uint16_t>(sheet), SOUND_HOLD});
    return true;
}

void clFragileManager::updateSEQueue()
{
    for (stFragileSoundItems& s : m_break_sound_list) {
        --s._frameLeft;
    }
    m_break_sound_list.erase(std::remove_if(m_break_sound_list.begin(), m_break_sound_list.end(),
                                            [](const stFragileSoundItems& s) { return s._frameLeft < 0; }),
                             m_break_sound_list.end());
}

void clFragileManager::update_(int camera_mode)
{
    m_camera_mode = camera_mode;
    updateSEQueue();
    stFragileIconPositions& icons = m_icon_position_list;
    // The marker list is rebuilt each frame; markers beyond _nMax are dropped for that frame.
    icons._nNum = 0;
    for (auto it = m_FragileContainer.begin(); it != m_FragileContainer.end();) {
        auto next = std::next(it);
        clFragileObject* o = *it;
        o->update();
        // Objects flagged by the stack test, or destroyed by their own update, leave play here.
        if (o->isDestroy()) {
            m_FragileIdleContainer.splice(m_FragileIdleContainer.end(), m_FragileContainer, it);
        } else if (o->getIconFlag() && icons._nNum < icons._nMax) {
            stFragileIconPosition& m = icons._vParam[static_cast<size_t>(icons._nNum)];
            o->getIconPosition(&m.m_pos.x, &m.m_pos.y, &m.m_pos.z);
            o->getIconFrame(&m.m_object_frame);
            ++icons._nNum;
        }
        it = next;
    }
    for (auto it = m_FragileBreakContainer.begin(); it != m_FragileBreakContainer.end();) {
        (*it)->update();
        if ((*it)->getDestroyFlag()) {
            // Finished breaks are unlisted, not deleted, since their standing objects own them.
            it = m_FragileBreakContainer.erase(it);
        } else {
            ++it;
        }
    }
}

void clFragileManager::draw_()
{
    for (clFragileObject* o : m_FragileContainer) {
        // Standing objects are clipped at the stage's distance; breaking pieces are drawn without
        // a clip check.
        if (o->clip_check_()) {
            o->draw();
        }
    }
    for (clFragileBreakObject* b : m_FragileBreakContainer) {
        b->draw();
    }
}

void clFragileManager::camebackIdleFragile()
{
    for (clFragileObject* o : m_FragileIdleContainer) {
        // Idle objects are reset and appended to the standing list; break counts, hit records and
        // listed breaks are left as they are.
        o->initializeFragileParam(false);
        m_FragileContainer.push_back(o);
    }
    m_FragileIdleContainer.clear();
}
