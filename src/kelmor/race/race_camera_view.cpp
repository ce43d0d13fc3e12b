/*
 * Builds the race cameras' views. raceCameraView chooses the live graphics view or a fallback.
 * makeLookAtWorld turns an eye and a target into a world matrix, which setRaceCameraWorld inverts
 * into the camera matrix. putLookAtView sets the screen rect, aspect and field of view before
 * applying them.
 */
#include "kelmor/race/race_camera_view.h"

#include <cmath>
#include <cstring>

#include "kelmor/race/race_service.h"
#include "kernel/graphics.h"
#include "kernel/sq_app_conf.h"
#include "kernel/view.h"
#include "nn/nnmath.h"

clView& raceCameraView()
{
    if (clGraphics::isLive()) {
        return clGraphics::getInstance().getView();
    }
    // A function-local static, built on the first headless call and shared afterwards, so settings
    // persist between calls.
    static clView s_headless;
    return s_headless;
}

void setRaceCameraWorld(clView& hview, const clMatrix& hw)
{
    // A clMatrix's rows are the library matrix's columns: the same 16 floats.
    NNS_MATRIX w;
    std::memcpy(w.M, hw.list, sizeof w.M);
    NNS_MATRIX inv;
    nnInvertMatrix(&inv, &w);
    hview.setCameraMatrix(inv, w);
    hview.m_make = false;
}

clMatrix makeLookAtWorld(const clVector3& heye, const clVector3& htarget)
{
    float vx = heye.x - htarget.x;
    float vy = heye.y - htarget.y;
    float vz = heye.z - htarget.z;
    // The angles come from the vector from target to eye. An eye straight above its target gives a
    // pitch of -atan2(y, 0), that is -90 degrees.
    float yaw = std::atan2(vx, vz);
    float pitch = -std::atan2(vy, std::sqrt(vx * vx + vz * vz));
    clMatrix w;
    w.identity();
    w.rotateAY(yaw);
    w.rotateAX(pitch);
    w.setTrans(&heye);
    return w;
}

void putLookAtView(const clVector3& heye, const clVector3& htarget, bool hset_center)
{
    clView& view = raceCameraView();
    int w = clSqAppConf::DEFAULT_MAIN_SCREEN_XSIZE, h = clSqAppConf::DEFAULT_MAIN_SCREEN_YSIZE;
    if (clSqAppConf::isLive()) {
        w = clSqAppConf::getInstance().m_main_screen_xsize;
        h = clSqAppConf::getInstance().m_main_screen_ysize;
    }
    view.setDrawRect(0, 0, w, h);
    // A zero height skips the aspect to avoid dividing by zero; the rect is still set.
    if (h > 0) {
        view.setAspect(float(w) / float(h));
    }
    if (clRaceService::isLive()) {
        view.setFov(clRaceService::getInstance().getRaceConf().m_race_camera_fov);
    }
    if (hset_center) {
        view.setCenter(0.0f, 0.0f);
    }
    setRaceCameraWorld(view, makeLookAtWorld(heye, htarget));
    view.setup();
}
