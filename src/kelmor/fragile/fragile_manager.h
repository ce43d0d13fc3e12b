#pragma once

#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <vector>

#include "carcore/mmath.h"
#include "carcore/vector3f.h"
#include "kelmor/fragile/fragile_conf.h"
#include "base/game_def-kelmor.h"
#include "base/singleton.h"
#include "nn/nncollision.h"

class clFragileObject;
class clFragileBreakObject;

// One hard hit as the hitting car and the boost display read it.
struct _stFragileParam {
    bool m_is_driver_change;
    unsigned int m_fragile_id;
    clVector3 m_position;
    int m_handle_action;
    int m_score;
    float m_add_boost_per;
    float m_slowdown;
    int m_is_spark;  // 64 when the kind raises the small sparks, else 0
};
typedef _stFragileParam stFragileParam;

// The hits of the last hit check: _nNum of _vParam are valid.
struct _stFragileParams {
    int _nMax = 0;
    int _nNum = 0;
    std::vector<stFragileParam> _vParam;
};
typedef _stFragileParams stFragileParams;

struct _stFragileIconPosition {
    clVector3 m_pos{0.0f, 0.0f, 0.0f};
    float m_object_frame = 0.0f;
};
typedef _stFragileIconPosition stFragileIconPosition;

// The markers of this frame, for the race display: _nNum of _vParam valid.
struct _stFragileIconPositions {
    int _nMax = 0;
    int _nNum = 0;
    std::vector<stFragileIconPosition> _vParam;
};
typedef _stFragileIconPositions stFragileIconPositions;

struct _stFragileSoundItems {
    uint16_t _idCue;
    uint16_t _idSheet;
    int _frameLeft;
};
typedef _stFragileSoundItems stFragileSoundItems;

// All breakable objects of one race: the stage's kinds, three randomly chosen
// layouts, the hit test of the player car against the standing objects, the
// breaking objects in flight, the hit sounds, the markers and who broke how
// many.
class clFragileManager : public teSingleton<clFragileManager> {
public:
    typedef nsSystem::nsMath::clVector3f clVector3f;

    static const int HIT_RECORD_MAX = 16;
    static const int SOUND_HOLD = 2;
    // Breaks in flight at once; at most PARTS_NUM_MAX pieces each.
    static const int BREAK_LIST_MAX = 16;

    static void create(nsKelmorGameDef::emGameMode hgame_mode, nsKelmorGameDef::emStageId hstage_id,
                       nsKelmorGameDef::emPlayerId hplayer, bool his_cache);

    clFragileManager(nsKelmorGameDef::emGameMode hgame_mode, nsKelmorGameDef::emStageId hstage_id,
                     nsKelmorGameDef::emPlayerId hplayer);
    ~clFragileManager() override;
    clFragileManager(const clFragileManager&) = delete;
    clFragileManager& operator=(const clFragileManager&) = delete;

    void init(bool his_cache);
    bool hitCheck(const clVector3& v_now, const clVector3& v_prev, const clVector3& v_forward,
                  nsKelmorGameDef::emPlayerId hplayer_id, bool isPlayer)
    {
        return hitCheck_normal_obj(v_now, v_prev, v_forward, hplayer_id, isPlayer);
    }
    const stFragileParams& getHitFragileParam() const { return m_hit_fragile_info; }
    // Hit checks run so far: the records stay until the next check, so a
    // reader tells a new check's records from ones it has already seen.
    unsigned int getHitCheckCount() const { return m_hit_check_count; }
    const stFragileIconPositions* getIconPositionList() const { return &m_icon_position_list; }
    unsigned int getFragileTotalNum() const { return m_fragile_total_num; }
    unsigned int getFragileBreakNum(nsKelmorGameDef::emPlayerId hplayer_id) const;
    void update(int camera_mode) { update_(camera_mode); }
    void draw() { draw_(); }
    void camebackIdleFragile();

    std::list<clFragileObject*> m_FragileContainer;
    std::list<clFragileBreakObject*> m_FragileBreakContainer;
    std::list<clFragileObject*> m_FragileIdleContainer;
    nsKelmorGameDef::emGameMode m_game_mode;
    nsKelmorGameDef::emStageId m_stage_id;
    nsKelmorGameDef::emPlayerId m_active_machine;
    unsigned int m_fragile_total_num = 0;
    int m_camera_mode = 0;
    std::map<nsFragile::emFragileId, nsFragile::_stFragile> m_FragileDataContainer;
    bool m_offset_y = false;
    std::vector<nsFragile::emFragileId> m_CarFragileContainer;
    bool m_sound_flag = false;
    int _nFrafileIconNum = 0;
    stFragileParams m_hit_fragile_info;
    unsigned int m_hit_check_count = 0;
    stFragileIconPositions m_icon_position_list;
    std::map<nsKelmorGameDef::emPlayerId, unsigned int> m_fragile_break_num;
    std::deque<stFragileSoundItems> m_break_sound_list;

private:
    bool m_said_break_cap = false;

    bool hitCheck_normal_obj(const clVector3& v_now, const clVector3& v_prev, const clVector3& v_forward,
                             nsKelmorGameDef::emPlayerId hplayer_id, bool isPlayer);
    void update_(int camera_mode);
    void draw_();
    void load_config();
    void load_object();
    void load_car_fragile();
    void load_setdata();
    void _load_setdata(int mode_id);
    bool checkOverlapFrafileObject(const clFragileObject* hobj) const;
    void check_stack_object_(const NNS_VECTOR& src_trs, const float (&hposture)[16], NNS_BOX& hbox,
                             const clVector3f& v_force, bool isPlayer);
    bool checkSEQueue(int cue, int sheet);
    void updateSEQueue();
    void playHitSound_(const clFragileObject& hobj, const NNS_VECTOR& htrs);
    void startBreak_(clFragileBreakObject* hbreak, const NNS_MATRIX& hposture, const clVector3f& hforce,
                     bool isPlayer);
};
