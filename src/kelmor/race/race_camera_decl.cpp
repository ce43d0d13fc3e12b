/*
 * Places the race camera behind the car set by setCarObject. setup counts every call but writes
 * the graphics view only when a car is set and graphics are live.
 */
#include "kelmor/race/race_camera_decl.h"

#include "kelmor/car_object.h"
#include "kernel/graphics.h"
#include "nn/nncamera.h"

clVector3 clCamera::getPosition() const
{
    return m_car != nullptr ? m_car->getPosition_() : clVector3(0.0f, 0.0f, 0.0f);
}

void clCamera::setup(bool)
{
    ++m_setup_count;
    if (m_car == nullptr || !clGraphics::isLive()) {
        return;
    }
    // 95 behind and 30 above the car, looking at a point ahead of it.
    const clMatrix& m = m_car->getPostureMatrix_();
    const clVector3& p = m_car->getPosition_();
    // Elements 8 and 10 give the horizontal heading, so the eye's height stays fixed at 30 above
    // the car whatever its pitch.
    const float fx = m.list[8], fz = m.list[10];
    NNS_CAMERA_TARGET_UPVECTOR cam{};
    cam.Position = NNS_VECTOR{p.x - fx * 95.0f, p.y + 30.0f, p.z - fz * 95.0f};
    cam.Target = NNS_VECTOR{p.x + fx * 40.0f, p.y + 8.0f, p.z + fz * 40.0f};
    cam.UpVector = NNS_VECTOR{0.0f, 1.0f, 0.0f};
    NNS_MATRIX view;
    nnMakeTargetUpVectorCameraViewMatrix(&view, &cam);
    clView& v = clGraphics::getInstance().getView();
    v.setClip(5.0f, 30000.0f);
    v.setCameraMatrix(view);
    v.setup();
}
