#pragma once

#include <memory>
#include <vector>

#include "carcore/vector3f.h"
#include "kelmor/drive/drive_mesh.h"
#include "base/game_def-kelmor.h"

// How far a car has come along the course, from the stage's mileage model: a
// closed chain of upright gates whose names give their course order. Plane 0
// is the start plane. All geometry is in the x-z plane.
class clDriveMileage {
public:
    typedef nsSystem::nsMath::clVector3f clVector3f;

    struct stSegment {
        clVector3f start;
        clVector3f end;
    };
    struct stPlane {
        stSegment segment2d;
        clVector3f segment2d_vector;
        float segment2d_length;
        clVector3f normal2d;
        clVector3f normal3d;
        clVector3f center2d;
        clVector3f center3d;
        clVector3f center_hi;
        clVector3f center_lo;
        float std_mileage;
        clVector3f between_centers_vector;
        float between_centers_length;
    };

    static const char* const l_stage_drive_mileage_file_name[nsKelmorGameDef::STAGE_ID_TERMINAL];

    // A model that cannot be read or breaks the gate conventions leaves the
    // mileage uninitialised, with a message naming the file.
    explicit clDriveMileage(nsKelmorGameDef::emStageId hstage_id);
    // The same from any model file (tools and tests).
    clDriveMileage(nsKelmorGameDef::emStageId hstage_id, const char* hmodel_file);
    virtual ~clDriveMileage();
    clDriveMileage(const clDriveMileage&) = delete;
    clDriveMileage& operator=(const clDriveMileage&) = delete;

    int getForwardPlaneIndex_(const clVector3f& car_position) const;
    // The same for a car whose forward plane was hprev_forward (-1: unknown)
    // last frame. Where the course passes another part of itself, the nearest
    // gate may belong to the other road; the planes around the car's own last
    // one then decide, so its mileage never jumps to the other road.
    int getForwardPlaneIndexFrom(int hprev_forward, const clVector3f& car_position) const;
    float calcMileage_(int lap_count, const clVector3f& car_position) const;
    // The mileage with the forward plane searched from *hforward, which
    // receives this position's forward plane.
    float calcMileageFrom(int lap_count, const clVector3f& car_position, int* hforward) const;
    int chkStartPlaneCross_(const clVector3f& car_position_prev, const clVector3f& car_position_now,
                            clVector3f* cross_point, float* hdelta) const;

    bool isInitialized() const { return m_initialized; }
    float getStageMileage() const { return m_initialized ? m_stage_mileage : 0.0f; }
    float calcMileage(int lap_count, const clVector3f& car_position) const
    {
        return m_initialized ? calcMileage_(lap_count, car_position) : 0.0f;
    }
    int chkStartPlaneCross(const clVector3f& prev, const clVector3f& now, clVector3f* cross_point = nullptr,
                           float* hdelta = nullptr) const
    {
        return m_initialized ? chkStartPlaneCross_(prev, now, cross_point, hdelta) : 0;
    }
    int getForwardPlaneIndex(const clVector3f& position) const { return getForwardPlaneIndex_(position); }
    clVector3f getPlaneNormal(int plane_idx) const
    {
        if (plane_idx >= 0 && plane_idx < static_cast<int>(m_plane_list.size())) {
            return m_plane_list[static_cast<size_t>(plane_idx)].normal3d;
        }
        return clVector3f(0.0f, 0.0f, 1.0f);
    }
    int getPlaneNum() const { return static_cast<int>(m_plane_list.size()); }
    const stPlane& getPlane(int hindex) const { return m_plane_list[static_cast<size_t>(hindex)]; }
    void draw() const {}

private:
    void build_(const char* hmodel_file);
    static bool buildPlane_(const clDriveMesh::clMesh& hmesh, stPlane* hplane);
    int nearestPlane_(const clVector3f& hpos, int hfrom, int hcount, float* hbest) const;
    int forwardOf_(int hcand, const clVector3f& car_position) const;
    float mileageAt_(int lap_count, int hforward, const clVector3f& car_position) const;

    bool m_initialized = false;
    nsKelmorGameDef::emStageId m_stage_id;
    float m_stage_mileage = 0.0f;
    std::vector<stPlane> m_plane_list;
    std::unique_ptr<clDriveMesh> m_mesh;
};
