/*
 * Declares the mini-map HUD element. Each frame the caller reports every car's world position with
 * setPosition, then calls update to move the markers and draw to render them. The static image
 * tables are loaded by the constructor and freed by the destructor. The accessors let tests read
 * the markers and flags.
 */
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "carcore/mmath.h"
#include "kelmor/console/console_object.h"
#include "base/game_def-kelmor.h"

class clSpriteManager;

// The mini-map: the stage picture with a short intro, and over it the car
// markers: the own car and the best computer car in single play, the ghost
// in time attack, one named, coloured marker per cabinet in versus.
class clRaceConsoleMap {
public:
    typedef nsKelmorGameDef::emGameMode emGameMode;
    typedef nsKelmorGameDef::emPlayerId emPlayerId;
    typedef nsKelmorGameDef::emStageId emStageId;

    // Selects which enemy sprite draw shows in single play. POS_1ST is used when the best rival's
    // m_rank is 0.
    enum { POS_1ST = 1, POS_2ND = 2 };
    enum { DISPLAY_MODE_RADAR = 0, DISPLAY_MODE_MINIMAP = 1 };

    // The last reported world position of one car. Only x and z are projected onto the picture.
    struct _stEntryCarPos {
        clVector3 m_pos;
        bool m_disp;
    };

    // One picture per stage, indexed like nsConsoleMap::stage_info.
    static const int l_stage_map[4];
    static const int player_marker[1], enemy_marker[1], enemy_marker2[1];
    static const int MarkerNameList[4];
    static constexpr int MarkerNamePlayer = 10;
    static const int MarkerColorList[4];
    static const int RadarMarkerColorList[5];
    static constexpr int ANIME_MAP = 256;
    static constexpr int ANIME_MARKER = 79;

    clRaceConsoleMap(clSpriteManager* hsprite_manager, emGameMode hmode, emPlayerId hplayer_id, emStageId hstage_id);
    virtual ~clRaceConsoleMap();
    clRaceConsoleMap(const clRaceConsoleMap&) = delete;
    clRaceConsoleMap& operator=(const clRaceConsoleMap&) = delete;

    void setPosition(emPlayerId hid, const clVector3& hpos);
    void update();
    void draw();

    // Read by tests.
    bool isBeginMotionEnd() const { return m_is_begin_motion_end; }
    int getEnemyMarker() const { return m_enemy_marker; }
    int getDispMode() const { return m_disp_mode; }
    const clConsoleAnimObj& mapAnime() const { return *m_anim_map; }
    const clConsoleSprObj& playerMarker() const { return *m_anim_marker_player; }
    const clConsoleSprObj& enemyMarker() const { return *m_anim_marker_enemy; }
    const clConsoleSprObj& enemyMarker2nd() const { return *m_anim_marker_enemy2nd; }
    const std::vector<clConsoleAnimObj*>& miniMapMarkers() const { return m_mini_map_marker; }

private:
    void calcWorldPosToImagePos_(float hx, float hz, float* houtx, float* houtz) const;
    void place_(clConsoleSprObj& hmarker, const clVector3& hpos) const;
    void makeRadarMarker_();
    void loadImages_(bool hload);

    std::unique_ptr<clConsoleAnimObj> m_anim_map;
    std::unique_ptr<clConsoleSprObj> m_anim_marker_player;
    std::unique_ptr<clConsoleSprObj> m_anim_marker_enemy;
    std::unique_ptr<clConsoleSprObj> m_anim_marker_enemy2nd;
    int m_enemy_marker = POS_1ST;
    // Owning raw pointers, freed in the destructor. The vector holds five entries in versus mode
    // and is empty otherwise.
    std::vector<clConsoleAnimObj*> m_mini_map_marker;
    bool m_is_begin_motion_end = false;
    emGameMode m_game_mode;
    emPlayerId m_player_id;
    emStageId m_stage_id;
    int m_disp_mode;
    // Ordered by player id. An id is present from its first setPosition call onward.
    std::map<emPlayerId, _stEntryCarPos> m_entry_car_list;
    // The console sprite manager, not the one passed to the constructor. When it is null, draw
    // skips the markers.
    clSpriteManager* m_parent_sprite_manager;
};
