/*
 * Builds one Gaussian blur program from the vertex and fragment file pair that the mode selects,
 * and keeps the location of its base_texture uniform. The program is bound only long enough to
 * read that location.
 */
#include "kernel/shaders/shader_gauss2.h"

#include <cstdio>

namespace {

// Rows are indexed by emMode, and MODE_TERMINAL sizes the table. Column 0 is the vertex file and
// column 1 the fragment file.
const char* const l_files[clShaderGauss2::MODE_TERMINAL][2] = {
    {"data-global/shader/gauss2.vert", "data-global/shader/gauss2.frag"},
    {"data-global/shader/gauss2_a_to_c.vert", "data-global/shader/gauss2_a_to_c.frag"},
    {"data-global/shader/gauss2_a.vert", "data-global/shader/gauss2_a.frag"},
};

}  // namespace

clShaderGauss2::clShaderGauss2(emMode mode)
{
    if (mode < MODE_COLOR_TO_COLOR || mode >= MODE_TERMINAL) {
        std::fprintf(stderr, "clShaderGauss2: no blur mode %d, using colour to colour\n", int(mode));
        mode = MODE_COLOR_TO_COLOR;
    }
    m_vs.reset(new clVertexShader(l_files[mode][0]));
    m_fs.reset(new clFragmentShader(l_files[mode][1]));
    m_shader.reset(new clShader);
    m_shader->attach(m_vs.get());
    m_shader->attach(m_fs.get());
    m_shader->link();
    m_shader->bind();
    m_texture_id = m_shader->getUniformLocation("base_texture");
    clShader::unbind();
}

clShaderGauss2::~clShaderGauss2()
{
    // The program is released before the two shaders attached to it.
    m_shader.reset();
    m_fs.reset();
    m_vs.reset();
}
