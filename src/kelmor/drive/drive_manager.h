#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "carcore/vector3f.h"
#include "kelmor/drive/drive_load_node_list.h"
#include "kelmor/drive/drive_mesh.h"
#include "base/game_def-kelmor.h"

// The route planes of one stage: upright quads standing across the road,
// each listing the planes that may follow it. Cars notice when they cross
// one of their current plane's followers; computer drivers take their next
// target from there; crash recovery reads the road direction off the plane
// ahead. Built once per race; read-only afterwards.
class clDrive {
public:
    typedef nsSystem::nsMath::clVector3f clVector3f;

    class clCarConfigNut {
    public:
        std::vector<int> m_pass_ptn_car_list;  // route of each car slot, 24
    };

    typedef clDriveMesh::clMesh clMesh;

    struct stSegment {
        clVector3f start{0.0f, 0.0f, 0.0f};
        clVector3f end{0.0f, 0.0f, 0.0f};
    };

    class clPlane {
    public:
        int m_idx = 0;
        std::string m_name;
        int m_plane_no = -1;
        clVector3f m_pos[4] = {clVector3f(0.0f), clVector3f(0.0f), clVector3f(0.0f), clVector3f(0.0f)};
        stSegment segment2d;
        clVector3f segment2d_vector{0.0f, 0.0f, 0.0f};
        float segment2d_length = 0.0f;
        clVector3f normal2d{0.0f, 0.0f, 0.0f};
        clVector3f normal3d{0.0f, 0.0f, 0.0f};
        clVector3f m_left{0.0f, 0.0f, 0.0f};
        clVector3f m_up{0.0f, 1.0f, 0.0f};
        clVector3f m_center{0.0f, 0.0f, 0.0f};
        clVector3f center2d{0.0f, 0.0f, 0.0f};
        clVector3f center3d{0.0f, 0.0f, 0.0f};
        clVector3f center_hi{0.0f, 0.0f, 0.0f};
        clVector3f center_lo{0.0f, 0.0f, 0.0f};
        float m_half_width = 0.0f;
        float m_half_height = 0.0f;
        clVector3f m_seg_left{0.0f, 0.0f, 0.0f};
        clVector3f m_seg_right{0.0f, 0.0f, 0.0f};
        std::vector<int> m_next_plane_idx_list;
    };

    // Orders corners by height, highest first.
    struct clCompareFunc {
        bool operator()(const clVector3f* a, const clVector3f* b) const { return a->m_y > b->m_y; }
    };

    static const char* const l_stage_drive_next_plane_order_nut[nsKelmorGameDef::STAGE_ID_TERMINAL];
    static const char* const l_stage_drive_next_plane_order_function_nut;

    // The routes of a stage for a kind of play; car slot i follows route
    // hslot_routes[i] (route A where the list is short).
    clDrive(nsKelmorGameDef::emStageId hstage_id, nsKelmorGameDef::emGameMode hmode, int hplay_member,
            const std::vector<int>& hslot_routes = std::vector<int>());
    virtual ~clDrive();
    clDrive(const clDrive&) = delete;
    clDrive& operator=(const clDrive&) = delete;

    bool checkPassPlane(int hplane_idx, const clVector3f& hprev, const clVector3f& hnow,
                        clVector3f* hcross = nullptr) const
    {
        return checkPassPlane_(hplane_idx, hprev, hnow, hcross);
    }
    int getForwardPlaneIndex(const clVector3f& hpos) const { return getForwardPlaneIndex_(hpos); }
    int getRearPlaneIndex(const clVector3f& hpos) const { return getRearPlaneIndex_(hpos); }
    int getPassPatternIndex(nsKelmorGameDef::emPlayerId hplayer, bool hown) const;

    bool checkPassPlane_(int hplane_idx, const clVector3f& hprev, const clVector3f& hnow, clVector3f* hcross) const;
    // The nearest main-line plane ahead of / behind a place; -1 when none.
    int getForwardPlaneIndex_(const clVector3f& hpos) const;
    int getRearPlaneIndex_(const clVector3f& hpos) const;

    // Range-checked reads of the planes: null (or the +z direction) outside.
    int getPlaneNum() const { return static_cast<int>(m_plane_list.size()); }
    const clPlane* getPlane(int hplane_idx) const
    {
        return hplane_idx >= 0 && hplane_idx < getPlaneNum() ? &m_plane_list[static_cast<size_t>(hplane_idx)]
                                                             : nullptr;
    }
    clVector3f getPlaneNormal(int hplane_idx) const
    {
        const clPlane* p = getPlane(hplane_idx);
        return p != nullptr ? p->normal3d : clVector3f(0.0f, 0.0f, 1.0f);
    }
    const std::vector<clPlane>& getPlaneList() const { return m_plane_list; }

    // A driver's next target from the followers of a plane, in list order:
    // the first follower with a pass point of the route gives its point and
    // status (true); each one without sets the follower's centre at height
    // 0 (side planes skipped when asked) and the no-limit status (false).
    bool searchTarget(int hplane_idx, int hroute, bool hskip_side, clVector3f* htarget,
                      stPassPointStatus* hstatus = nullptr) const;

    // The next-plane order of a stage script: plane name to its followers'
    // names. A script that cannot be read leaves the order empty.
    bool nut_loadNextPlaneOrder_(const char* hfile);
    // Reads the route model and builds the planes.
    bool load_(const char* hfile);

    void draw() const {}

    bool m_initialized = false;
    bool m_load_nut = false;
    std::map<std::string, std::vector<std::string>> m_nut_plane_name_list;
    clCarConfigNut m_nut_car_config;
    int m_nn_find_node_idx = -1;
    int m_nn_find_plane_no = 0;
    bool m_load = false;
    int m_mesh_num = 0;
    const clDriveLoadNodeList* m_drive_node_list = nullptr;  // the process's node lists
    std::vector<clPlane> m_plane_list;
    float m_stage_mileage = 0.0f;
    std::vector<float> m_plane_mileage;

private:
    // False when the plane holds a NaN or infinite value.
    bool buildPlane_(const clMesh& hmesh, clPlane* hplane) const;
    int nearestPlane_(const clVector3f& hpos, bool hrear) const;

    std::unique_ptr<clDriveMesh> m_mesh;
    // The main-line planes' crossing segments, ready for the searches.
    struct stSearchPlane {
        float lx, lz;  // m_seg_left
        float dx, dz;  // unit direction to m_seg_right
        float len;
        float rx, rz;  // m_seg_right
        float nx, nz;  // normal3d, x and z
        int idx;
    };
    std::vector<stSearchPlane> m_search_list;
};
