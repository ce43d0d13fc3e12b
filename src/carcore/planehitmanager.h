#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "carcore/grdcoll_def.h"
#include "base/singleton.h"

enum emPlaneLayerId {
    PLANE_LAYER_ID_GROUND = 0,
    PLANE_LAYER_ID_CAMERA = 1,
    PLANE_LAYER_ID_TERMINAL = 2,
};

// One layer of wall polygons, prepared for segment tests. The first polygon
// in list order that a movement hits from the front wins.
class clPlaneHitManager {
public:
    struct clLine2 {
        clVector3 m_p[2];
        clVector3 m_v;

        clLine2(const clVector3& hp1, const clVector3& hp2);
        float dot(const stVector3& hv) const { return m_v.dot(clVector3::castClass(&hv)); }
        // [0] smaller z, [1] larger z, [2] smaller x, [3] larger x.
        void makeBox(float* hretbox) const;
    };

    struct clPlaneHit {
        stPlane m_plane;
        clVector3 m_normal;
        float m_normal_d;
        clVector3 m_edge[4];
        float m_left;
        float m_right;
        float m_top;
        float m_bottom;

        explicit clPlaneHit(const stPlane& hplane);
        static void CalcPlane(clPlaneHit& hinstance, const stPlane& hplane);
        bool chk(float* hbox, const clLine2& hline, stVector3& hret, stVector3& hnormal) const;
    };

    clPlaneHitManager(const stPlaneHeader& hhead, int hremain);
    explicit clPlaneHitManager(int hremain);
    virtual ~clPlaneHitManager();
    clPlaneHitManager(const clPlaneHitManager&) = delete;
    clPlaneHitManager& operator=(const clPlaneHitManager&) = delete;

    void addPlane(const stPlane& hplane);
    bool chkLoop(const clVector3& hp1, const clVector3& hp2, stVector3& hret, stVector3& hnormal) const;
    bool chk(const stVector3& hp1, const stVector3& hp2, stVector3& hret, stVector3& hnormal) const;
    int size() const { return static_cast<int>(m_list.size()); }

private:
    bool chkRange(const uint32_t* hindex, size_t hcount, float* hbox, const clLine2& hline, stVector3& hret,
                  stVector3& hnormal) const;
    bool chkAll(float* hbox, const clLine2& hline, stVector3& hret, stVector3& hnormal) const;

    std::vector<clPlaneHit*> m_list;
    // Which polygons' x/z boxes reach each square of the ground, in list
    // order. A movement only meets polygons whose box meets its own, so
    // testing the listed ones in order finds the same first polygon as a scan
    // of the whole list.
    std::unordered_map<int64_t, std::vector<uint32_t>> m_cells;
    bool m_unindexed = false;
};

class clPlaneHitLayerManager : public teSingleton<clPlaneHitLayerManager> {
public:
    static clPlaneHitLayerManager* create();
    ~clPlaneHitLayerManager() override;

    // Each slot is filled once; a second call does nothing.
    void createLayer(emPlaneLayerId hid, const stPlaneHeader& hhead, int hremain);
    void createLayer(emPlaneLayerId hid, int hremain);
    clPlaneHitManager& getLayer(emPlaneLayerId hid) { return *m_plane_hit_managers[hid]; }
    bool hasLayer(emPlaneLayerId hid) const { return m_plane_hit_managers[hid] != nullptr; }

private:
    clPlaneHitLayerManager() = default;
    clPlaneHitManager* m_plane_hit_managers[PLANE_LAYER_ID_TERMINAL] = {nullptr, nullptr};
};
