#pragma once

#include <memory>

#include "nn/nnmaterial.h"

// A user shader profile for the draw objects that take it: the profile number
// in their flag word, and the user uniforms and samplers uploaded before each
// of their draws.
class clCustomDraw {
public:
    struct stUniformParam {
        unsigned m_idx;
        float m_x, m_y, m_z, m_w;
    };
    struct stSamplerParam {
        NNE_USER_SAMPLER m_idx;
        unsigned m_tex_id;
    };

    explicit clCustomDraw(unsigned profile_id);
    virtual ~clCustomDraw();
    clCustomDraw(const clCustomDraw&) = delete;
    clCustomDraw& operator=(const clCustomDraw&) = delete;

    void initUniform(const unsigned* indices, unsigned n);
    // Samplers past the six user samplers set no flag bit.
    void initSampler(const NNE_USER_SAMPLER* samplers, unsigned n);
    // Entries outside the list are ignored with a message.
    void setUniform(int i, float x, float y, float z, float w);
    void setSampler(int i, unsigned texture);
    void setup();
    NNF_DRAWOBJ getDrawMode() const { return m_draw_mode; }
    void lock() { m_lock = true; }
    bool isLock() const { return m_lock; }
    int getProfileId() const { return m_profile_id; }

private:
    bool m_lock = false;
    int m_profile_id;
    NNF_DRAWOBJ m_draw_mode;
    std::unique_ptr<stUniformParam[]> m_uniform_list;
    int m_uniform_member = 0;
    std::unique_ptr<stSamplerParam[]> m_sampler_list;
    int m_sampler_member = 0;
};
