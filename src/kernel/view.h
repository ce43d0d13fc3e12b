#pragma once

#include "nn/nnobject.h"

// One view: field of view, clip distances, aspect, draw rectangle, centre
// offset, projection and camera. The projection is rebuilt at the first
// setup() after a projection parameter changed; the draw rectangle alone
// keeps it. Applying a view sets the viewport, the graphics library's
// projection, light matrix and clip planes. Main thread only when applied.
class clView {
public:
    enum kCAMERA_MATRIX_TYPE {
        kCAMERA_DIRECT_MATRIX = 0,
        kCAMERA_TARGET_ROLL = 1,
        kCAMERA_TARGET_UPVEC = 2,
    };

    clView();
    virtual ~clView() {}

    void setFov(float degrees)
    {
        m_fov = degrees;
        m_make = false;
    }
    void setAspect(float a)
    {
        m_aspect = a * sm_global_aspect_scale;
        m_make = false;
    }
    void setClip(float hnear, float hfar)
    {
        m_near = hnear;
        m_far = hfar;
        m_make = false;
    }
    void setCenter(float x, float y)
    {
        m_center_x = x;
        m_center_y = y;
        m_make = false;
    }
    void setDrawRect(int left, int top, int width, int height);
    void getDrawRect(int* left, int* top, int* width, int* height) const;
    void setCameraMatrix(const NNS_MATRIX& m);
    void setCameraMatrix(const NNS_MATRIX& m, const NNS_MATRIX& inv);
    const NNS_MATRIX& getCameraMatrix() const { return m_camera_matrix; }
    const NNS_MATRIX& getInvertCameraMatrix() const { return m_invert_camera_matrix; }
    const NNS_MATRIX44& getProjectionMatrix() const { return m_projection_matrix; }
    float getFov() const { return m_fov; }
    float getAspect() const { return m_aspect; }
    float getNear() const { return m_near; }
    float getFar() const { return m_far; }
    bool isMake() const { return m_make; }

    void make();
    // Applies the view; on a thread without GL (a fiber) it only marks the
    // view, and the main thread applies it at the frame's begin.
    void setup();
    bool isSetupPending() const { return m_setup_pending; }
    void clearBuffer(bool color, bool depth);

    static void setGlobalAspectScale(float s) { sm_global_aspect_scale = s; }

    static float sm_global_aspect_scale;

    float m_fov;
    float m_far;
    float m_near;
    float m_aspect;
    int m_left;
    int m_top;
    int m_width;
    int m_height;
    float m_center_x;
    float m_center_y;
    bool m_make;
    NNS_MATRIX44 m_projection_matrix;
    NNS_MATRIX m_camera_matrix;
    NNS_MATRIX m_invert_camera_matrix;
    kCAMERA_MATRIX_TYPE _kCameraType;
    NNS_CAMERA_TARGET_ROLL _sCameraTargetRoll;
    NNS_CAMERA_TARGET_UPVECTOR _sCameraTargetUpVec;
    bool m_setup_pending = false;

private:
    enum : unsigned { REFUSED_FOV = 1, REFUSED_PROJECTION = 2 };
    // Says each cause of a refused setting once in the view's life: a camera
    // that sets it every frame, or a bad and a good angle in turn, says it
    // once, not once a frame or once a change.
    void sayOnce_(unsigned hcause);

    // The angle of the last projection made: a field of view outside
    // (0, 180) degrees keeps it.
    Angle32 m_fov_angle = 0x1FFF;
    unsigned m_said = 0;
};
