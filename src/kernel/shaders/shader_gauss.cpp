/*
 * Builds the X and Y blur programs from fixed shader files and records each one's sampler uniform
 * location. It then computes four normalised Gaussian weights with a dispersion of 8. Weights can
 * be recomputed later through calcWeight.
 */
#include "kernel/shaders/shader_gauss.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace {

void PRINT(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vfprintf(stdout, format, args);
    va_end(args);
}

// The program is made current only for the location lookup, and unbound again afterwards.
int link(clShader* shader, const clShaderObject* vs, const clShaderObject* fs, const char* sampler)
{
    shader->attach(vs);
    shader->attach(fs);
    shader->link();
    shader->bind();
    int id = shader->getUniformLocation(sampler);
    clShader::unbind();
    return id;
}

}  // namespace

clShaderGauss::clShaderGauss()
    : m_vs_x(new clVertexShader("./data-global/shader/gauss_x.vert")),
      m_vs_y(new clVertexShader("./data-global/shader/gauss_y.vert")),
      m_fs_x(new clFragmentShader("./data-global/shader/gauss_x.frag")),
      m_fs_y(new clFragmentShader("./data-global/shader/gauss_y.frag")),
      m_shader_x(new clShader),
      m_shader_y(new clShader)
{
    PRINT("\u25a0\u25a0 clShaderGauss::clShaderGauss()\n");
    m_shader_x_sampler_id = link(m_shader_x.get(), m_vs_x.get(), m_fs_x.get(), "sampler1");
    m_shader_y_sampler_id = link(m_shader_y.get(), m_vs_y.get(), m_fs_y.get(), "sampler2");
    calcWeight(8.0f);
}

clShaderGauss::~clShaderGauss()
{
    PRINT("\u25a0\u25a0 clShaderGauss::~clShaderGauss()\n");
    // Programs first, then the fragment objects, then the vertex objects.
    m_shader_y.reset();
    m_shader_x.reset();
    m_fs_y.reset();
    m_fs_x.reset();
    m_vs_y.reset();
    m_vs_x.reset();
}

void clShaderGauss::setSamplerUnit(int path, int unit_num)
{
    // Any path value other than 0 or 1 does nothing.
    if (path == 0) {
        clShader::setUniform1i(m_shader_x_sampler_id, unit_num);
    } else if (path == 1) {
        clShader::setUniform1i(m_shader_y_sampler_id, unit_num);
    }
}

void clShaderGauss::calcWeight(float dispersion)
{
    float w[4];
    for (int i = 0; i < 4; ++i) {
        // w[i] = exp(-i²/(2·dispersion)). With a dispersion of 8 this gives 1, 0.939, 0.779 and
        // 0.570.
        w[i] = std::exp(float(i * i) * -0.5f * (1.0f / dispersion));
    }
    // The taps at +-1, +-2 and +-3 count twice.
    float total = w[0] + 2.0f * (w[1] + w[2] + w[3]);
    for (int i = 0; i < 4; ++i) {
        // Dividing by the total makes the seven taps sum to 1. With a dispersion of 8 the total is
        // 5.576, so m_weight[0] is about 0.179.
        m_weight[i] = w[i] * (1.0f / total);
        PRINT("weight[%d] = %f \n", i, double(m_weight[i]));
    }
}
