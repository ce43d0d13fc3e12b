#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "nn/nndrawprim.h"
#include "nn/nnobject.h"

// A small model flattened at load into one triangle strip kept in memory and
// drawn through the immediate 3D primitives with a posture and an overall
// alpha; the effects draw their meshes this way. Main thread only.
class clDrawPrimitive {
public:
    // The strip of a model, in the layout of format (every field 4 bytes).
    struct stStrip {
        NNE_PRIM3D_FMT format = NNE_PRIM3D_FMT_PN;
        int num_vertex = 0;
        std::vector<uint32_t> data;
        std::vector<uint32_t> colors;  // colour formats: the colours as loaded
    };

    explicit clDrawPrimitive(const char* hobject_file_name);
    virtual ~clDrawPrimitive();
    clDrawPrimitive(const clDrawPrimitive&) = delete;
    clDrawPrimitive& operator=(const clDrawPrimitive&) = delete;

    bool load(const char* hobject_file_name);
    bool isLoad() const { return m_load; }
    void begin();
    void draw(const NNS_MATRIX& hposture_matrix, float halpha);
    void end();

    NNE_PRIM3D_FMT getFormat() const { return m_format; }
    NNE_PRIM_BLEND getBlend() const { return m_blend; }
    int getVertexNum() const { return m_num_vertex; }
    const void* getData() const { return m_data.get(); }
    float getAlpha() const { return m_alpha; }
    // How often the vertex colours were rewritten for a new alpha.
    int getColorRewriteCount() const { return m_color_rewrite_count; }

    // Flattens the first primitive list of obj, a single strip whose index
    // count equals the first vertex list's vertex count, into strip. False,
    // with a message naming name, for any other model.
    static bool buildStrip(const NNS_OBJECT* obj, stStrip* strip, const char* name);

private:
    std::unique_ptr<uint64_t[]> m_texture_list_buff;
    NNS_TEXLIST* m_texture_list = nullptr;
    bool m_load = false;
    float m_alpha = 1.0f;
    NNS_VECTOR m_center = {0, 0, 0};
    float m_radius = 0.0f;
    int m_num_vertex = 0;
    std::unique_ptr<uint32_t[]> m_data;
    std::unique_ptr<uint32_t[]> m_color_list;
    NNE_PRIM3D_FMT m_format = NNE_PRIM3D_FMT_PN;
    NNE_PRIM_BLEND m_blend = NNE_PRIM_BLEND_BLEND;
    NNE_PRIM_ALPHABLEND m_alpha_blend = NNE_PRIM_ALPHABLEND_ON;
    NNE_PRIM_LIGHT m_light = NNE_PRIM_LIGHT_DISABLE;
    NNE_PRIM_CULL m_cull = NNE_PRIM_CULL_L;
    NNS_MATERIAL_LOGIC m_logic;
    unsigned char m_depth_mask = 0;
    int m_color_rewrite_count = 0;
};
