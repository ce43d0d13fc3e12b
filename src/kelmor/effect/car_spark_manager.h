#pragma once

#include <vector>

#include "carcore/mmath.h"
#include "carcore/obb.h"
#include "kelmor/game_def-kelmor.h"
#include "kernel/singleton.h"

// The collision sparks, as the car effectors reach them until the sparks
// themselves are built: each call is kept so it can be read back.
class clCarSparkManager : public teSingleton<clCarSparkManager> {
public:
    struct stRequest {
        int face;  // -1 for a contact
        clVector3 offset;
        nsKelmorGameDef::emCarId car_id;
    };

    static void create()
    {
        if (sm_instance == nullptr) {
            sm_instance = new clCarSparkManager();
        }
    }
    void update(const clVector3* hnow_pos)
    {
        m_befor_pos = *hnow_pos;
        ++m_update_count;
    }
    void createCollisionSpark(clVector3*, const clMatrix&, const clVector3&, clOBB::emObbSurfaceIndex hdir,
                              nsKelmorGameDef::emCarId hcar_id)
    {
        m_requests.push_back({int(hdir), clVector3(0.0f, 0.0f, 0.0f), hcar_id});
    }
    void createCollisionSpark(clVector3*, const clMatrix&, const clVector3&, clVector3* hobject_pos)
    {
        m_requests.push_back({-1, *hobject_pos, nsKelmorGameDef::CAR_ID_TERMINAL});
    }
    void draw() {}

    std::vector<stRequest> m_requests;
    clVector3 m_befor_pos{0.0f, 0.0f, 0.0f};
    int m_update_count = 0;
};
