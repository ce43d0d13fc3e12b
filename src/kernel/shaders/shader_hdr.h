#pragma once

#include <memory>

#include "kernel/shader.h"

// The composite program of the HDR glare: base image, blurred glare, depth.
// The setters act on the program in use.
class clShaderHDR {
public:
    clShaderHDR();
    virtual ~clShaderHDR();

    void setupUniform();
    void bind() { m_shader->use(); }
    void unbind() { clShader::unbind(); }

    void setBaseTexture(int unit) { clShader::setUniform1i(m_base_texture_id, unit); }
    void setGlareTexture(int unit) { clShader::setUniform1i(m_glare_texture_id, unit); }
    void setDepthTexture(int unit) { clShader::setUniform1i(m_depth_texture_id, unit); }
    void setGammaThreshold(float v) { clShader::setUniform1f(m_gamma_treshold_id, v); }
    void setLuminanceThreshold(float v) { clShader::setUniform1f(m_liminance_treshold_id, v); }
    void setDepthOffset(float v) { clShader::setUniform1f(m_depth_offset_id, v); }
    void setDepthMax(float v) { clShader::setUniform1f(m_depth_max_id, v); }
    void setDepthScale(float v) { clShader::setUniform1f(m_detph_scale_id, v); }
    void setColorOffset(float v) { clShader::setUniform1f(m_color_offset_id, v); }

    clShader* getShader() { return m_shader.get(); }
    // The nine locations in table order (base, glare, depth, gamma,
    // luminance, depth offset, depth max, depth scale, colour offset).
    void getUniformIds(int ids[9]) const;

private:
    std::unique_ptr<clVertexShader> m_vs;
    std::unique_ptr<clFragmentShader> m_fs;
    std::unique_ptr<clShader> m_shader;
    int m_base_texture_id = 0;
    int m_glare_texture_id = 0;
    int m_depth_texture_id = 0;
    int m_gamma_treshold_id = 0;
    int m_liminance_treshold_id = 0;
    int m_depth_offset_id = 0;
    int m_depth_max_id = 0;
    int m_detph_scale_id = 0;
    int m_color_offset_id = 0;
};
