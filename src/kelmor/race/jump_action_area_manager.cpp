/*
 * Holds one owned hit tester per jump panel, built from the stage header's list. A movement query
 * tests the panels in list order and stops at the first one that reports a hit. Each panel is
 * turned into a four-corner wall polygon so the shared plane-hit code can test it. The destructor
 * deletes every tester.
 */
#include "kelmor/race/jump_action_area_manager.h"

#include <algorithm>

namespace {

stPlane wallPolygon(const stJumpActionPlane& hplane)
{
    stPlane p{};
    for (int i = 0; i < 4; ++i) {
        p.m_p[i] = hplane.m_p[i];
    }
    p.m_v_member = 4;
    return p;
}

}  // namespace

clJumpActionAreaManager::clPlaneHit::clPlaneHit(const stJumpActionPlane& hplane)
    : m_plane(hplane), m_hit(wallPolygon(hplane))
{
}

bool clJumpActionAreaManager::clPlaneHit::chk(float* hbox, const clLine2& hline, stVector3& hhit,
                                              stVector3& hnormal, float* hdistance) const
{
    if (!m_hit.chk(hbox, hline, hhit, hnormal)) {
        return false;
    }
    // The jump distance is written only on a hit, and only when a pointer is given; a miss leaves
    // it untouched.
    if (hdistance != nullptr) {
        *hdistance = m_plane.m_distance;
    }
    return true;
}

clJumpActionAreaManager::clJumpActionAreaManager(const stJumpActionPlaneHeader& hheader, int hremain)
{
    // Room is reserved for the header's panels plus hremain more. Negative counts are treated as
    // zero, and a null list adds no panels.
    m_plane_list.reserve(static_cast<size_t>(std::max(0, hheader.m_member) + std::max(0, hremain)));
    for (int i = 0; i < hheader.m_member && hheader.m_list != nullptr; ++i) {
        m_plane_list.push_back(new clPlaneHit(hheader.m_list[i]));
    }
}

clJumpActionAreaManager::clJumpActionAreaManager(int hremain)
{
    m_plane_list.reserve(static_cast<size_t>(std::max(0, hremain)));
}

clJumpActionAreaManager::~clJumpActionAreaManager()
{
    for (clPlaneHit* p : m_plane_list) {
        delete p;
    }
}

bool clJumpActionAreaManager::chk(const stVector3& hfrom, const stVector3& hto, stVector3& hhit, stVector3& hnormal,
                                  float* hdistance) const
{
    clLine2 line(clVector3(hfrom.x, hfrom.y, hfrom.z), clVector3(hto.x, hto.y, hto.z));
    float box[4];
    // The line's box lets each panel reject the line quickly by its bounds.
    line.makeBox(box);
    return chkLoop(box, line, hhit, hnormal, hdistance);
}

bool clJumpActionAreaManager::chkLoop(float* hbox, const clLine2& hline, stVector3& hhit, stVector3& hnormal,
                                      float* hdistance) const
{
    for (const clPlaneHit* p : m_plane_list) {
        // The first panel that reports a hit wins; the panels after it are never tested.
        if (p->chk(hbox, hline, hhit, hnormal, hdistance)) {
            return true;
        }
    }
    return false;
}
