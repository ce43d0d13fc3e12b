#pragma once

#include <memory>
#include <vector>

#include "datawriter/course_grid.h"

#include "kelmor/fragile/fragile_manager.h"
#include "kelmor/fragile/fragile_object.h"

namespace testsupport {

// A flat ground square of +-hhalf in X and Z at height hy, as a ground grid.
inline std::unique_ptr<coursegrid::GroundGrid> flatGround(float hhalf, float hy = 0.0f)
{
    std::vector<coursegrid::Triangle> mesh;
    const float a = -hhalf, b = hhalf;
    mesh.push_back({{{a, hy, a}, {b, hy, b}, {b, hy, a}}, 0x80000});
    mesh.push_back({{{a, hy, a}, {a, hy, b}, {b, hy, b}}, 0x80000});
    return coursegrid::buildGroundGrid(mesh);
}

// A kind record as a kind file would give it: a 10 x 20 x 10 box standing on
// its base corner at (-5, 0, -5), pushed by any car, no effects, no sound.
inline nsFragile::_stFragile boxKind(nsFragile::emFragileId hid = nsFragile::FRAGILE_ID_G01)
{
    nsFragile::_stFragile k;
    k.m_fragile_name = hid;
    k.m_parts_num = 4;
    k.m_boost_point = 0.05f;
    k.m_score_point = 100;
    k.m_hitAction_type = nsFragile::HITACTION_TYPE_NORMAL;
    k.m_slowdown = 1.0f;
    k.m_mass = 2.0f;
    k.m_air_regist = 1.0f;
    k.m_rot_power = 20.0f;
    k.m_hit_force = 1.0f;
    k.m_hit_force2 = 2.0f;
    k.m_hit_force3 = 3.0f;
    k.m_low_speed_action_type = nsFragile::LOWSPEEDACTION_TYPE_PUSH;
    k.m_sound = nsRaceSound::FGL_SOUND_NONE;
    k.m_collision_type = nsFragile::COLLISION_TYPE_BOX;
    k.m_coll_box.p = {-5.0f, 0.0f, -5.0f};
    k.m_coll_box.v[0] = {10.0f, 0.0f, 0.0f};
    k.m_coll_box.v[1] = {0.0f, 20.0f, 0.0f};
    k.m_coll_box.v[2] = {0.0f, 0.0f, 10.0f};
    k.m_coll_sphere.c = {0.0f, 0.0f, 0.0f};
    k.m_coll_sphere.r = 5.0f;
    return k;
}


// The race's breakable-object manager holding only the objects a test
// places: no script is read and no model loaded (objects draw nothing).
class FragileStage {
public:
    explicit FragileStage(nsKelmorGameDef::emStageId hstage = nsKelmorGameDef::STAGE_ID_GRAND_CANYON,
                          nsKelmorGameDef::emPlayerId hactive = nsKelmorGameDef::PLAYER_ID_1)
    {
        clFragileManager::destroy();
        auto* m = new clFragileManager(nsKelmorGameDef::GAME_MODE_SINGLE, hstage, hactive);
        Installer::install(m);
        m->m_hit_fragile_info._nMax = clFragileManager::HIT_RECORD_MAX;
        m->m_hit_fragile_info._vParam.resize(clFragileManager::HIT_RECORD_MAX);
        m->m_sound_flag = true;
    }
    ~FragileStage() { clFragileManager::destroy(); }
    FragileStage(const FragileStage&) = delete;
    FragileStage& operator=(const FragileStage&) = delete;

    // Registers the kind (the first record of a kind stays) and stands one
    // object of it at hat, unscaled and unturned.
    clFragileObject& place(const nsFragile::_stFragile& hkind, const NNS_VECTOR& hat, bool hicon = false)
    {
        clFragileManager& m = clFragileManager::getInstance();
        const nsFragile::_stFragile& k = m.m_FragileDataContainer.emplace(hkind.m_fragile_name, hkind).first->second;
        const NNS_VECTOR scl = {1.0f, 1.0f, 1.0f};
        const NNS_VECTOR rot = {0.0f, 0.0f, 0.0f};
        auto* o = new clFragileObject(k, &scl, &rot, &hat, 0, hicon, false);
        m.m_FragileContainer.push_back(o);
        ++m.m_fragile_total_num;
        if (hicon) {
            ++m.m_icon_position_list._nMax;
            m.m_icon_position_list._vParam.resize(static_cast<size_t>(m.m_icon_position_list._nMax));
        }
        return *o;
    }

private:
    // Publishes a manager without its script loading.
    struct Installer : clFragileManager {
        static void install(clFragileManager* hm) { sm_instance = hm; }
    };
};

}  // namespace testsupport
