/*
 * Declares the landing-grade counters and the jump pop-up part. The part owns its result, score
 * and guide animations. For the race it keeps the per-grade counts in stRaceLandData and the
 * landing history in cRaceLandData.
 */
#pragma once

#include <memory>

#include "kelmor/console/console_object.h"
#include "kelmor/console/race_land_data.h"
#include "base/game_def-kelmor.h"
#include "kelmor/race/game_rule.h"

class clSpriteManager;

// Grade counters of the landings of a race.
struct stRaceLandData {
    int bad = 0;
    int good = 0;
    int excellent = 0;
    int fantastic = 0;
    int amazing = 0;
    // Assigns a default-built value, setting all five counters back to 0.
    void init() { *this = stRaceLandData(); }
};

// Follows the player car's special jump: grades each landing with its voice
// and boost score, counts the grades, shouts at every jump start, and after
// bad landings guides the next jump.
class clRaceConsoleJumpPop {
public:
    // NONE hides the guide; the other values name the guide animation's ranges in the order they
    // play.
    enum _emNaviAnim {
        NAVI_ANIM_NONE = -1,
        NAVI_ANIM_START = 0,
        NAVI_ANIM_LOOP = 1,
        NAVI_ANIM_END = 2,
    };
    // Make the global landing types usable as nested names of this class.
    typedef ::stRaceLandData stRaceLandData;
    typedef ::cRaceLandData cRaceLandData;
    static const int image_id_change_num[10];
    static const int image_id_change_num_a[10];

    clRaceConsoleJumpPop(clSpriteManager* hsprite_manager, nsKelmorGameDef::emPlayerId hplayer_id);
    virtual ~clRaceConsoleJumpPop();

    void update();
    void draw() const;
    const stRaceLandData& getLandstatus() const { return m_race_land_status; }
    // The writable overload lets the owner change or reset the counters, for example through
    // init().
    stRaceLandData& getLandstatus() { return m_race_land_status; }
    const cRaceLandData& getLandHistory() const { return m_race_land_history; }
    bool isSuccessLanding() const { return _bSuccessLanding; }

    _emNaviAnim getNaviState() const { return m_navi_state; }
    // Bad landings since the last graded one; a jump that starts while this is above 0 shows the
    // guide.
    int getCatenaBad() const { return m_catena_bad; }
    const clConsoleAnimObj& result() const { return *m_anim_landing_result; }
    const clConsoleAnimObj& score() const { return *m_anim_landing_score; }
    const clConsoleAnimObj& navi() const { return *m_anim_navi; }

private:
    void setNavi_(_emNaviAnim hstate);
    void showScore_(float hboost);

    int m_landing_point = 0;
    int m_landing_add_point = 0;
    nsKelmorGameDef::emPlayerId m_player_id;
    // The status seen by the previous update, compared with the new one to find jump starts and
    // landings.
    emSpecialJumpStatus m_jump_state = SPECIAL_JUMP_STATUS_NOTHING;
    _emNaviAnim m_navi_state = NAVI_ANIM_NONE;
    std::unique_ptr<clConsoleAnimObj> m_anim_landing_result;
    std::unique_ptr<clConsoleAnimObj> m_anim_landing_score;
    std::unique_ptr<clConsoleAnimObj> m_anim_navi;
    int m_catena_bad = 0;
    stRaceLandData m_race_land_status;
    cRaceLandData m_race_land_history;
    bool _bSuccessLanding = false;
};
