#pragma once

#include "carcore/mmath.h"

// An upright four-cornered panel across a jump ramp: two top corners, then
// two bottom ones, in the order that makes the panel's edge test hold for a
// car driving along the course. m_distance is the jump's reference length.
struct stJumpActionPlane {
    stVector3 m_p[4];
    float m_distance;
};

struct stJumpActionPlaneHeader {
    const stJumpActionPlane* m_list;
    int m_member;
};
