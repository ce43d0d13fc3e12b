#pragma once

#include <cstdint>

#include "carcore/mmath.h"

// Glare parameters of the glare pass.
struct stHDRParam {
    float m_gamma_threshold;
    float m_luminance_threshold;
    float m_depth_offset;
    float m_depth_max;
    float m_depth_scale;
};

// One default parallel light of a stage: rotation angles in degrees about
// X, Y and Z (the fourth is not set), colours, intensity and switch.
struct sParallelLight {
    float m_dir[4];
    float m_color[4];
    float m_ambient[4];
    float m_inten;
    bool m_used;
};

// The reverb record the race sound hands to the audio layer.
struct stReverbParam {
    uint32_t m_environment;
    float m_environment_size;
    float m_environment_diffusion;
    int32_t m_room;
    int32_t m_room_hf;
    int32_t m_room_lf;
    float m_decay_time;
    float m_decay_hf_ratio;
    float m_decay_lf_ratio;
    int32_t m_reflections;
    float m_reflections_delay;
    float m_reflections_pan_x;
    float m_reflections_pan_y;
    float m_reflections_pan_z;
    int32_t m_reverb;
    float m_reverb_delay;
    float m_reverb_pan_x;
    float m_reverb_pan_y;
    float m_reverb_pan_z;
    float m_echo_time;
    float m_echo_depth;
    float m_modulation_time;
    float m_modulation_depth;
    float m_air_absorption_hf;
    float m_hf_reference;
    float m_lf_reference;
    float m_room_rolloff_factor;
    uint32_t m_flags;
};

// A zone across the road: a band between the inner edge P1-P2 and the outer
// edge P1-P2 of two quadrilaterals, in the ground plane. P3 and P4 are kept
// but take no part.
class clEventAreaBase {
public:
    virtual ~clEventAreaBase() {}

    // Strictly inside the band I1 -> I2 -> O2 -> O1 (clockwise seen from above
    // with z up); on an edge, or wound the other way, is outside.
    bool chkArea(const clVector3& hp) const;
    // The blend weight of hp across the band: 0 at the inner edge, 1 at the
    // outer one. False when the geometry defeats the construction or the
    // weight is not finite.
    bool calcWeight(const clVector3& hp, float* ht) const;

    stVector3 m_in_p[4];
    stVector3 m_out_p[4];
};

class clHDREventArea : public clEventAreaBase {
public:
    stHDRParam m_in_param;
    stHDRParam m_out_param;
};

class clSEAmbEventArea : public clEventAreaBase {
public:
    int m_ambient_se_id = 0;
    int m_in_ics = 0;
    int m_out_ics = 0;
};

class clReverbEventArea : public clEventAreaBase {
public:
    stReverbParam m_in_reverb_param;
    stReverbParam m_out_reverb_param;
};
