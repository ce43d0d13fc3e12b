/*
 * Builds and runs the mini-map. The constructor loads every image the map uses, sets up the stage
 * picture animation (flipped about x in mirror mode) and three marker sprites, and in versus mode
 * builds five named, coloured markers. setPosition records a car's world position by player id.
 * update advances the picture, projects positions through nsConsoleMap into picture pixels and
 * moves the markers that suit the game mode. draw shows the picture in minimap mode and shows the
 * markers only once the intro animation has reached its bound.
 */
#include "kelmor/console/race_console_map.h"

#include <cmath>

#include "kelmor/console/console_link_values.h"
#include "kelmor/console/race_console_map_projection.h"
#include "sprite/sprite_manager.h"

const int clRaceConsoleMap::l_stage_map[4] = {1882, 90, 1756, 1174};
const int clRaceConsoleMap::player_marker[1] = {598};
const int clRaceConsoleMap::enemy_marker[1] = {2639};
const int clRaceConsoleMap::enemy_marker2[1] = {1945};
const int clRaceConsoleMap::MarkerNameList[4] = {2123, 2717, 2513, 344};
const int clRaceConsoleMap::MarkerColorList[4] = {418, 2037, 979, 910};
const int clRaceConsoleMap::RadarMarkerColorList[5] = {990, 1696, 257, 596, 964};

namespace {

const float MARKER_Y = 80.0f;

int stageIndex(nsKelmorGameDef::emStageId hstage)
{
    // Stage ids outside 0..3 fall back to stage 0, the same fallback the projection functions use.
    return hstage >= 0 && hstage < 4 ? int(hstage) : 0;
}

}  // namespace

clRaceConsoleMap::clRaceConsoleMap(clSpriteManager* hsprite_manager, emGameMode hmode, emPlayerId hplayer_id,
                                   emStageId hstage_id)
    : m_game_mode(hmode), m_player_id(hplayer_id), m_stage_id(hstage_id),
      m_disp_mode(unsigned(hmode) < 3u ? DISPLAY_MODE_MINIMAP : DISPLAY_MODE_RADAR),
      m_parent_sprite_manager(ConsoleSpriteManager(hsprite_manager))
{
    loadImages_(true);
    m_anim_map.reset(new clConsoleAnimObj(hsprite_manager, ANIME_MAP, ANM_FEND));
    // Mirror mode flips x with a scale of -1 and moves the origin to x 256, the picture width in
    // stage_info.
    if (ConsoleMirrorMode()) {
        m_anim_map->setScale(-1.0f, 1.0f);
        m_anim_map->setPosition(256.0f, 14.0f);
    } else {
        m_anim_map->setScale(1.0f, 1.0f);
        m_anim_map->setPosition(0.0f, 14.0f);
    }
    // Frames 1 to 45 form the intro. update reads isBound() on this object to decide when markers
    // may appear.
    m_anim_map->setAnim(ANIME_MAP, 1, 45, ANM_FEND);
    // Slot 1882 gets the stage's picture. For stage 0 the table entry is 1882 itself, so the slot
    // keeps its own image.
    m_anim_map->replace(1882, l_stage_map[stageIndex(m_stage_id)]);
    m_anim_marker_player.reset(new clConsoleSprObj(player_marker, 1));
    m_anim_marker_enemy.reset(new clConsoleSprObj(enemy_marker, 1));
    m_anim_marker_enemy2nd.reset(new clConsoleSprObj(enemy_marker2, 1));
    m_anim_marker_player->setCenter();
    m_anim_marker_enemy->setCenter();
    m_anim_marker_enemy2nd->setCenter();
    if (m_game_mode == nsKelmorGameDef::GAME_MODE_VERSUS) {
        makeRadarMarker_();
    }
}

clRaceConsoleMap::~clRaceConsoleMap()
{
    // The radar markers are owning raw pointers, so they are deleted before the vector is cleared.
    // Images are freed last.
    for (clConsoleAnimObj* m : m_mini_map_marker) {
        delete m;
    }
    m_mini_map_marker.clear();
    m_entry_car_list.clear();
    loadImages_(false);
}

void clRaceConsoleMap::loadImages_(bool hload)
{
    auto each = [hload](const int* t, int n) {
        for (int i = 0; i < n; ++i) {
            hload ? ConsoleImageLoad(t[i]) : ConsoleImageFree(t[i]);
        }
    };
    if (hload) {
        each(l_stage_map, 4);
        each(MarkerNameList, 4);
        each(MarkerColorList, 4);
        each(RadarMarkerColorList, 4);
    } else {
        // Tables are freed in the reverse order of loading.
        each(RadarMarkerColorList, 4);
        each(MarkerColorList, 4);
        each(MarkerNameList, 4);
        each(l_stage_map, 4);
    }
}

void clRaceConsoleMap::makeRadarMarker_()
{
    for (int i = 0; i < 5; ++i) {
        clConsoleAnimObj* m = new clConsoleAnimObj(m_parent_sprite_manager, ANIME_MARKER, ANM_FEND);
        // Markers 0..3 stand for cabinets 0..3. Marker 4 is the own car: it takes the
        // MarkerNamePlayer name and the colour of the player's cabinet.
        const int cabinet = i < 4 ? i : int(m_player_id);
        m->replace(2123, i < 4 ? MarkerNameList[i] : MarkerNamePlayer);
        // A colour the link got wrong keeps the placeholder colour.
        const int color = ConsoleCabinetColor(cabinet);
        if (color >= 0) {
            m->replace(2037, MarkerColorList[color]);
        }
        m_mini_map_marker.push_back(m);
    }
}

void clRaceConsoleMap::setPosition(emPlayerId hid, const clVector3& hpos)
{
    // operator[] inserts an entry on the first call for an id. That entry is what makes update and
    // draw treat the car as present.
    _stEntryCarPos& e = m_entry_car_list[hid];
    e.m_pos = hpos;
    e.m_disp = false;
}

void clRaceConsoleMap::calcWorldPosToImagePos_(float hx, float hz, float* houtx, float* houtz) const
{
    nsConsoleMap::calcWorldPosToImagePos(m_stage_id, ConsoleMirrorMode(), hx, hz, houtx, houtz);
}

void clRaceConsoleMap::place_(clConsoleSprObj& hmarker, const clVector3& hpos) const
{
    float x, y;
    calcWorldPosToImagePos_(hpos.x, hpos.z, &x, &y);
    // MARKER_Y (80) is added to every projected y, here and in the versus loop of update.
    hmarker.setPosition(x, y + MARKER_Y);
}

void clRaceConsoleMap::update()
{
    m_anim_map->update();
    // Latched every frame. draw holds the markers back until this is true.
    m_is_begin_motion_end = m_anim_map->isBound();
    switch (m_game_mode) {
    case nsKelmorGameDef::GAME_MODE_SINGLE: {
        // 99 means no rival yet. The lowest m_rank among the other cars wins, and on a tie the
        // first in id order wins because the compare is strict. Example: ranks 2, 0, 1 give best
        // 0, so the POS_1ST sprite is chosen.
        int best = 99;
        const _stEntryCarPos* rival = nullptr;
        for (const auto& e : m_entry_car_list) {
            if (e.first == m_player_id) {
                continue;
            }
            const clGameRule::clCarWork* w = ConsoleCarWork(e.first);
            if (w != nullptr && w->m_rank < best) {
                best = w->m_rank;
                rival = &e.second;
            }
        }
        if (rival != nullptr) {
            place_(*m_anim_marker_enemy, rival->m_pos);
            // Both enemy sprites follow the rival, and draw picks one of them by m_enemy_marker.
            place_(*m_anim_marker_enemy2nd, rival->m_pos);
            m_enemy_marker = best == 0 ? POS_1ST : POS_2ND;
        }
        auto own = m_entry_car_list.find(m_player_id);
        if (own != m_entry_car_list.end()) {
            place_(*m_anim_marker_player, own->second.m_pos);
        }
        break;
    }
    case nsKelmorGameDef::GAME_MODE_TIMEATTACK:
        for (const auto& e : m_entry_car_list) {
            const clGameRule::clCarWork* w = ConsoleCarWork(e.first);
            // Every ghost car moves the one enemy marker, so with several ghosts the highest id
            // placed last wins.
            if (w != nullptr && w->m_ghost) {
                place_(*m_anim_marker_enemy, e.second.m_pos);
            }
            if (e.first == m_player_id) {
                place_(*m_anim_marker_player, e.second.m_pos);
            }
        }
        break;
    case nsKelmorGameDef::GAME_MODE_VERSUS:
        for (int id = 0; id < 4; ++id) {
            auto e = m_entry_car_list.find(emPlayerId(id));
            // The size check keeps the index inside the markers built by makeRadarMarker_.
            if (e == m_entry_car_list.end() || m_mini_map_marker.size() < 5) {
                continue;
            }
            float x, y;
            calcWorldPosToImagePos_(e->second.m_pos.x, e->second.m_pos.z, &x, &y);
            // The own car uses marker 4 so it keeps the player name. Every other id uses its own
            // slot, which leaves the slot numbered m_player_id unmoved.
            m_mini_map_marker[id == m_player_id ? 4 : size_t(id)]->setPosition(x, y + MARKER_Y);
        }
        break;
    default:
        break;
    }
}

void clRaceConsoleMap::draw()
{
    if (m_disp_mode != DISPLAY_MODE_MINIMAP) {
        return;
    }
    m_anim_map->draw(1.0f);
    if (!m_is_begin_motion_end || m_parent_sprite_manager == nullptr) {
        return;
    }
    clSpriteManager& sm = *m_parent_sprite_manager;
    switch (m_game_mode) {
    case nsKelmorGameDef::GAME_MODE_SINGLE:
        if (m_entry_car_list.count(nsKelmorGameDef::emPlayerId(4))) {
            (m_enemy_marker == POS_1ST ? *m_anim_marker_enemy : *m_anim_marker_enemy2nd).draw(sm);
        }
        if (m_entry_car_list.count(m_player_id)) {
            m_anim_marker_player->draw(sm);
        }
        break;
    case nsKelmorGameDef::GAME_MODE_TIMEATTACK:
        m_anim_marker_enemy->draw(sm);
        m_anim_marker_player->draw(sm);
        break;
    case nsKelmorGameDef::GAME_MODE_VERSUS:
        if (m_mini_map_marker.size() < 5) {
            break;
        }
        for (int id = 0; id < 4; ++id) {
            if (id != m_player_id && m_entry_car_list.count(emPlayerId(id))) {
                m_mini_map_marker[size_t(id)]->draw(1.0f);
            }
        }
        // Drawn last, so the own marker lies over the others. It is drawn even before the player's
        // position has been recorded.
        m_mini_map_marker[4]->draw(1.0f);
        break;
    default:
        break;
    }
}
