/*
 * A car's collision box: a centre, three axis vectors (left, up, at) and a half-length along each
 * axis. The half-length setters recompute the bounding-sphere radius straight away. The centre and
 * axis setters store only the value, so update must run before corners or faces are read. update
 * writes the eight corners from the sign table in obb.cpp, and getSurface copies the four corners
 * of one face by its emObbSurfaceIndex value.
 */
#pragma once

#include "carcore/vector3f.h"

// Oriented box of a car for car-to-car hits: centre, three unit axes,
// half-lengths, bounding-sphere radius and the eight corners.
class clOBB {
public:
    typedef nsSystem::nsMath::clVector3f clVector3f;

    // Values 0..5 are the faces; OBB_ID_END is the last face included and OBB_ID_TERMINAL is one
    // past it, for loops.
    enum emObbSurfaceIndex {
        OBB_ID_START = 0,
        OBB_ID_F = 0,
        OBB_ID_B = 1,
        OBB_ID_L = 2,
        OBB_ID_R = 3,
        OBB_ID_U = 4,
        OBB_ID_D = 5,
        OBB_ID_END = 5,
        OBB_ID_TERMINAL = 6,
    };

    clOBB();
    clOBB(const clOBB&) = default;
    clOBB& operator=(const clOBB&) = default;

    const clVector3f& getPositionRef() const { return m_position; }
    clVector3f getPosition() const { return m_position; }
    const clVector3f& getPostureLeftRef() const { return m_posture_left; }
    clVector3f getPostureLeft() const { return m_posture_left; }
    const clVector3f& getPostureUpRef() const { return m_posture_up; }
    clVector3f getPostureUp() const { return m_posture_up; }
    const clVector3f& getPostureAtRef() const { return m_posture_at; }
    clVector3f getPostureAt() const { return m_posture_at; }
    float getLengthLeft() const { return m_posture_length_left; }
    float getLengthUp() const { return m_posture_length_up; }
    float getLengthAt() const { return m_posture_length_at; }
    float getRadius() const { return m_radius; }

    void setPosition(const clVector3f& hv) { m_position = hv; }
    void setPostureLeft(const clVector3f& hv) { m_posture_left = hv; }
    void setPostureUp(const clVector3f& hv) { m_posture_up = hv; }
    void setPostureAt(const clVector3f& hv) { m_posture_at = hv; }
    // Each half-length change updates m_radius but not the corners.
    void setLengthLeft(float hl) { m_posture_length_left = hl; calcRadius(); }
    void setLengthUp(float hl) { m_posture_length_up = hl; calcRadius(); }
    void setLengthAt(float hl) { m_posture_length_at = hl; calcRadius(); }

    void update();
    // The four corners of a face; nothing is written for a face outside 0..5.
    void getSurface(emObbSurfaceIndex face, clVector3f* vtx_list) const;

private:
    void calcRadius();

    clVector3f m_position;
    clVector3f m_posture_left;
    clVector3f m_posture_up;
    clVector3f m_posture_at;
    // Half-lengths: each corner lies this far along the matching axis from the centre.
    float m_posture_length_left;
    float m_posture_length_up;
    float m_posture_length_at;
    // sqrt of the sum of the squared half-lengths, or 0 when that sum is not positive.
    float m_radius;
    // Stored corners, valid only after update; getSurface reads them.
    clVector3f m_vtx_list[8];
    clVector3f m_norm_list[6];
};
