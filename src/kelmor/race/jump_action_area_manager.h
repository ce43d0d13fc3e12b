#pragma once

#include <vector>

#include "carcore/planehitmanager.h"
#include "kelmor/coll/jump_action_plane_def.h"

// The stage's jump panels. Each frame a car asks whether its movement since
// the previous frame passed through one of them from the front; a hit gives
// the point, the panel's facing and its jump distance. A panel is tested as a
// wall polygon is: the same front-side, plane and edge rules.
class clJumpActionAreaManager {
public:
    // The tested movement and its x-z box {min z, max z, min x, max x}.
    typedef clPlaneHitManager::clLine2 clLine2;

    struct clPlaneHit {
        explicit clPlaneHit(const stJumpActionPlane& hplane);
        bool chk(float* hbox, const clLine2& hline, stVector3& hhit, stVector3& hnormal, float* hdistance) const;

        stJumpActionPlane m_plane;
        clPlaneHitManager::clPlaneHit m_hit;  // normal, edges and x-z bounds
    };

    clJumpActionAreaManager(const stJumpActionPlaneHeader& hheader, int hremain);
    explicit clJumpActionAreaManager(int hremain);
    ~clJumpActionAreaManager();
    clJumpActionAreaManager(const clJumpActionAreaManager&) = delete;
    clJumpActionAreaManager& operator=(const clJumpActionAreaManager&) = delete;

    // The first panel, in stage order, that the movement from hfrom to hto
    // passes against its facing.
    bool chk(const stVector3& hfrom, const stVector3& hto, stVector3& hhit, stVector3& hnormal,
             float* hdistance) const;
    bool chkLoop(float* hbox, const clLine2& hline, stVector3& hhit, stVector3& hnormal, float* hdistance) const;

    // The one rule both car actors follow: the line runs from this frame's
    // front point back to the previous one, and a crossing starts a jump
    // only when it went against the reported normal, which is the way along
    // the course.
    bool chkCarFrontPoint(const stVector3& hfront_now, const stVector3& hfront_prev, stVector3& hhit,
                          stVector3& hnormal, float* hdistance) const
    {
        return chk(hfront_now, hfront_prev, hhit, hnormal, hdistance);
    }
    static bool isJumpStart(const stVector3& hnormal, const stVector3& hfront_now, const stVector3& hfront_prev)
    {
        float d = hnormal.x * (hfront_prev.x - hfront_now.x) + hnormal.y * (hfront_prev.y - hfront_now.y) +
                  hnormal.z * (hfront_prev.z - hfront_now.z);
        return d > 0.0f;
    }

    int getPlaneNum() const { return static_cast<int>(m_plane_list.size()); }
    const clPlaneHit& getPlane(int hi) const { return *m_plane_list[hi]; }

private:
    std::vector<clPlaneHit*> m_plane_list;
};
