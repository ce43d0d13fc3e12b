#pragma once

#include <memory>

#include "kernel/shader.h"

// The separable Gaussian blur of the shadow maps: an X pass and a Y pass.
class clShaderGauss {
public:
    clShaderGauss();
    virtual ~clShaderGauss();

    clShader* getShaderX() { return m_shader_x.get(); }
    clShader* getShaderY() { return m_shader_y.get(); }
    // Pass 0 (X) or 1 (Y) samples texture unit unit_num; on the program in use.
    void setSamplerUnit(int path, int unit_num);
    // Normalised weights of the centre tap and the taps at 1, 2 and 3; printed.
    void calcWeight(float dispersion);
    const float* getWeight() const { return m_weight; }

private:
    std::unique_ptr<clVertexShader> m_vs_x, m_vs_y;
    std::unique_ptr<clFragmentShader> m_fs_x, m_fs_y;
    std::unique_ptr<clShader> m_shader_x, m_shader_y;
    int m_shader_x_sampler_id = 0;
    int m_shader_y_sampler_id = 0;
    float m_weight[4] = {0, 0, 0, 0};
};
