#pragma once

#include <memory>

#include "kernel/shader.h"

// A one-program Gaussian blur in one of three channel modes.
class clShaderGauss2 {
public:
    enum emMode {
        MODE_COLOR_TO_COLOR = 0,
        MODE_ALPHA_TO_COLOR = 1,
        MODE_ALPHA_TO_ALPHA = 2,
        MODE_TERMINAL = 3,
    };

    // A mode outside the table builds the colour-to-colour program, with a message.
    explicit clShaderGauss2(emMode mode);
    virtual ~clShaderGauss2();

    void bind() { m_shader->use(); }
    void unbind() { clShader::unbind(); }
    void setBaseTexture(int unit) { clShader::setUniform1i(m_texture_id, unit); }

    clShader* getShader() { return m_shader.get(); }
    int getTextureId() const { return m_texture_id; }

private:
    std::unique_ptr<clVertexShader> m_vs;
    std::unique_ptr<clFragmentShader> m_fs;
    std::unique_ptr<clShader> m_shader;
    int m_texture_id = 0;
};
