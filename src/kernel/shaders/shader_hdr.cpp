/*
 * Builds the HDR composite program from hdr.vert and hdr.frag. The constructor links it, binds it
 * while setupUniform looks up nine uniform locations, and then unbinds it. The setters in the
 * header write through these locations to whatever program is in use. getUniformIds copies the
 * locations out in a fixed order.
 */
#include "kernel/shaders/shader_hdr.h"

clShaderHDR::clShaderHDR()
    : m_vs(new clVertexShader("data-global/shader/hdr.vert")),
      m_fs(new clFragmentShader("data-global/shader/hdr.frag")),
      m_shader(new clShader)
{
    m_shader->attach(m_vs.get());
    m_shader->attach(m_fs.get());
    m_shader->link();
    m_shader->bind();
    // The locations can only be looked up once link has run, so this comes after link.
    setupUniform();
    clShader::unbind();
}

clShaderHDR::~clShaderHDR()
{
    // The program is released before the shaders it has attached.
    m_shader.reset();
    m_fs.reset();
    m_vs.reset();
}

void clShaderHDR::setupUniform()
{
    m_base_texture_id = m_shader->getUniformLocation("base_texture");
    m_glare_texture_id = m_shader->getUniformLocation("glare_texture");
    m_depth_texture_id = m_shader->getUniformLocation("depth_texture");
    m_gamma_treshold_id = m_shader->getUniformLocation("gamme_threshold");
    m_liminance_treshold_id = m_shader->getUniformLocation("luminance_threshold");
    m_depth_offset_id = m_shader->getUniformLocation("offset_depth");
    m_depth_max_id = m_shader->getUniformLocation("max_depth");
    m_detph_scale_id = m_shader->getUniformLocation("scale_depth");
    m_color_offset_id = m_shader->getUniformLocation("color_offset");
}

// ids must have room for nine ints. The order of the all array is the order the header documents
// for the caller.
void clShaderHDR::getUniformIds(int ids[9]) const
{
    const int all[9] = {m_base_texture_id,      m_glare_texture_id, m_depth_texture_id,
                        m_gamma_treshold_id,    m_liminance_treshold_id, m_depth_offset_id,
                        m_depth_max_id,         m_detph_scale_id,   m_color_offset_id};
    for (int i = 0; i < 9; ++i) {
        ids[i] = all[i];
    }
}
