/*
 * Holds one user shader profile. The constructor puts the profile number into the high word of the
 * draw flags. The init calls size the uniform and sampler tables, and sampler init also sets one
 * flag bit per user sampler. The set calls fill entries by index, and setup uploads every entry to
 * the graphics library before a draw.
 */
#include "kernel/custom_draw.h"

#include <cstdio>

#include "nn/nnstdshader.h"

// The low byte of profile_id, times four, lands in the upper 32 bits: profile 0x105 gives 0x14 <<
// 32.
clCustomDraw::clCustomDraw(unsigned profile_id)
    : m_profile_id(int(profile_id)), m_draw_mode(NNF_DRAWOBJ((profile_id & 0xFF) << 2) << 32)
{
}

clCustomDraw::~clCustomDraw() {}

void clCustomDraw::initUniform(const unsigned* indices, unsigned n)
{
    // Replaces any earlier table; every value starts at zero until setUniform.
    m_uniform_list.reset(new stUniformParam[n]);
    m_uniform_member = int(n);
    for (unsigned i = 0; i < n; ++i) {
        m_uniform_list[i] = {indices[i], 0.0f, 0.0f, 0.0f, 0.0f};
    }
}

void clCustomDraw::initSampler(const NNE_USER_SAMPLER* samplers, unsigned n)
{
    m_sampler_list.reset(new stSamplerParam[n]);
    m_sampler_member = int(n);
    for (unsigned i = 0; i < n; ++i) {
        // Each texture starts as all ones until setSampler gives one.
        m_sampler_list[i] = {samplers[i], 0xFFFFFFFFu};
        if (unsigned(samplers[i]) <= 5) {
            // This only ORs, so bits set by an earlier initSampler stay set.
            m_draw_mode |= NNF_DRAWOBJ(0x04000000u << unsigned(samplers[i])) << 32;
        }
    }
}

void clCustomDraw::setUniform(int i, float x, float y, float z, float w)
{
    if (i < 0 || i >= m_uniform_member) {
        std::fprintf(stderr, "custom draw %d: no uniform %d\n", m_profile_id, i);
        return;
    }
    m_uniform_list[i].m_x = x;
    m_uniform_list[i].m_y = y;
    m_uniform_list[i].m_z = z;
    m_uniform_list[i].m_w = w;
}

void clCustomDraw::setSampler(int i, unsigned texture)
{
    if (i < 0 || i >= m_sampler_member) {
        std::fprintf(stderr, "custom draw %d: no sampler %d\n", m_profile_id, i);
        return;
    }
    m_sampler_list[i].m_tex_id = texture;
}

void clCustomDraw::setup()
{
    for (int i = 0; i < m_uniform_member; ++i) {
        const stUniformParam& u = m_uniform_list[i];
        nnSetUserUniformGL(Sint32(u.m_idx), u.m_x, u.m_y, u.m_z, u.m_w);
    }
    for (int i = 0; i < m_sampler_member; ++i) {
        nnSetMaterialControlUserSamplerGL(m_sampler_list[i].m_idx, m_sampler_list[i].m_tex_id);
    }
}
