#pragma once

#include "kernel/fbo_id.h"

class clShaderHDR;
class clShaderGauss2;

// The last post pass of a 3-D picture: a small blurred copy of the finished
// scene (the glare) is composited over it by the HDR program, and the result
// is copied to the target bound when draw_ was called, optionally mirrored.
// The programs are class-wide (initClass at start-up, freeClass at exit);
// each object holds only its parameters. Main thread only.
class clHDR {
public:
    struct sHDRParam {
        float m_gamma_threshold;
        float m_luminance_threshold;
        float m_depth_offset;
        float m_depth_max;
        float m_depth_scale;
        float m_color_offset;
    };

    static void initClass();
    static void freeClass();
    static void initParam(sHDRParam& hparam);

    clHDR();
    virtual ~clHDR() {}

    void setGammaThreshold(float h) { _Param.m_gamma_threshold = h; }
    void setLuminanceThreshold(float h) { _Param.m_luminance_threshold = h; }
    void setDepthOffset(float h) { _Param.m_depth_offset = h; }
    void setDepthMax(float h) { _Param.m_depth_max = h; }
    void setDepthScale(float h) { _Param.m_depth_scale = h; }
    void setColorOffset(float h) { _Param.m_color_offset = h; }
    void setParam(const sHDRParam& h) { _Param = h; }
    const sHDRParam& getParam() const { return _Param; }

    void draw(emDrawBufferId source, bool mirror, float flip_rate) { draw_(source, mirror, flip_rate); }
    void draw_(emDrawBufferId source, bool mirror, float flip_rate);

private:
    // Without the programs (made before initClass) the picture is only copied.
    void copyOnly_(emDrawBufferId source, bool mirror, float flip_rate);

    clShaderHDR* const m_hdr_shader;
    clShaderGauss2* const m_gauss_c_shader;
    sHDRParam _Param;
    bool m_said_no_program = false;

    static clShaderHDR* sm_hdr_shader;
    static clShaderGauss2* sm_gauss_shader;
};

namespace nsHDR {

// One full-target quad, texture coordinates equal to positions: tex0 on the
// active unit, tex1 on unit 1 and tex2 on unit 2 (a negative one is left alone).
void draw2D(int tex0, int tex1, int tex2);

}  // namespace nsHDR
