#pragma once

#include "carcore/vector3f.h"

// The common geometry of an upright course quad (a route plane or a mileage
// gate) from its first four corners A, B, C, D.
struct stDrivePlaneShape {
    typedef nsSystem::nsMath::clVector3f clVector3f;

    clVector3f normal3d;  // (C - B) x (A - B), normalised when not zero
    clVector3f normal2d;  // its x-z part, normalised
    // The base line at height 0: from the corner with the greatest x to the
    // one with the smallest (by z instead when A, B and C share their x).
    clVector3f segment_start;
    clVector3f segment_end;
    clVector3f segment_vector;
    float segment_length;
    clVector3f center3d;   // mean of the corners
    clVector3f center2d;   // at height 0
    clVector3f center_hi;  // at the mean height of each end's higher corner
    clVector3f center_lo;  // ... and lower corner

    explicit stDrivePlaneShape(const clVector3f hcorner[4]);

    // False when a corner or anything drawn from them is NaN or infinite.
    bool isFinite() const;

    // Into a plane record with the course planes' field names.
    template <class P>
    void copyTo(P* hplane) const
    {
        hplane->normal3d = normal3d;
        hplane->normal2d = normal2d;
        hplane->segment2d.start = segment_start;
        hplane->segment2d.end = segment_end;
        hplane->segment2d_vector = segment_vector;
        hplane->segment2d_length = segment_length;
        hplane->center3d = center3d;
        hplane->center2d = center2d;
        hplane->center_hi = center_hi;
        hplane->center_lo = center_lo;
    }
};
