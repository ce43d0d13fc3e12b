#pragma once

#include "carcore/grdcoll_def.h"

// Ground questions on the active stage grid (slot 0 of headlist): height,
// normal and kind under a point, and wall hits of a movement.
class clGroundColl {
public:
    struct _st_result_ {
        const stGroundColl* block;          // the cell; null outside the grid
        const stGroundCollPlane* hit_grd;   // the triangle under the point, or null
        stVector3 pos;                      // y is the ground height when a triangle was found
        bool flag;
    };

    _st_result_ res[2];
    stVector3 hit_normal;
    stVector3 wall_hit_pos;
    int flick;
    float reflect_power;
    stVector3 return_vector;

    static const stGroundCollHeader* headlist[2];

    static void setGround(const stGroundCollHeader* hhead0, const stGroundCollHeader* hhead1);
    static bool chkPoint(const stVector3* htns, float* hret, stVector3* hnormal, tdGroundAttribute* hattr);
    static bool chkPointHeightDifference(const stVector3* htns, float hofsy, float* hret, stVector3* hnormal,
                                         tdGroundAttribute* hattr);
    static bool chk2Point(const stVector3* hsrc, const stVector3* hdes, stVector3* hret, stVector3* hnormal);
    // Adds every ground triangle flagged as a wall to the ground wall layer.
    static int createWall();

    clGroundColl(float hx, float hy, float hz);
    virtual ~clGroundColl() {}

    void setPosition(float hx, float hy, float hz);
    void chkGround_(float tx, float ty, float tz);
    bool chkWall();
    bool stop();

private:
    bool chkPlaneWall_(const stGroundCollPlane* hplane, const stLine* hline);
    bool chkBlockWall_(const stGroundColl* hblock, const stLine* hline);
    void setWallHit(float hx, float hz, float px, float pz, float qx, float qz);
};
