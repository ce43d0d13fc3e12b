#pragma once

#include <list>

#include "carcore/obb.h"
#include "carcore/vector3f.h"
#include "base/game_def-kelmor.h"

// The car-to-car hits one car's box took in a frame, by face, as both race
// car actors keep them.
namespace nsCarHitState {

struct _stHitData {
    nsKelmorGameDef::emPlayerId player_id;
    nsSystem::nsMath::clVector3f coll_point;
    nsSystem::nsMath::clVector3f overlap;
};

struct stObbSurfaceHitState {
    bool is_hit = false;
    std::list<_stHitData> data_list;
};

typedef stObbSurfaceHitState tdFaces[clOBB::OBB_ID_TERMINAL];

// Appends one hit to its face; a face outside the box's six is ignored.
inline void add(tdFaces& hfaces, clOBB::emObbSurfaceIndex hface, nsKelmorGameDef::emPlayerId hother,
                const nsSystem::nsMath::clVector3f& hcoll_point, const nsSystem::nsMath::clVector3f& hoverlap)
{
    if (hface < clOBB::OBB_ID_START || hface > clOBB::OBB_ID_END) {
        return;
    }
    hfaces[hface].data_list.push_back({hother, hcoll_point, hoverlap});
    hfaces[hface].is_hit = true;
}

inline void reset(tdFaces& hfaces)
{
    for (stObbSurfaceHitState& s : hfaces) {
        s.data_list.clear();
        s.is_hit = false;
    }
}

}  // namespace nsCarHitState
