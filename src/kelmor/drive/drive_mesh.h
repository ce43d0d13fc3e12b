#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The graphics library's vertex layouts and primitive kinds.
#include "nn/nndrawprim.h"
#include "nn/nnobject.h"

// The meshes of one model file as plain, de-indexed vertex arrays, with the
// model's node-name list (the ".lna" beside it). Course data (route planes,
// mileage gates) is read from it; it is never drawn, so it reads the set-up
// model in memory and needs no GL.
class clDriveMesh {
public:
    class clMesh {
    public:
        NNE_PRIM3D_FMT m_format = NNE_PRIM3D_FMT_P;
        NNE_PRIM_TRIANGLE m_triangle_type = NNE_PRIM_TRIANGLE_LIST;
        int m_num_vertex = 0;
        // m_num_vertex records of the layout, in 32-bit words (a colour is
        // stored as its bits).
        std::vector<float> m_data;
        std::vector<uint32_t> m_color_list;  // the colour layouts only
        float m_center[3] = {0.0f, 0.0f, 0.0f};

        // Words per vertex of a layout.
        static int stride(NNE_PRIM3D_FMT hformat);
        const float* position(int hvertex) const { return &m_data[static_cast<size_t>(hvertex * stride(m_format))]; }
    };

    // A null name leaves an empty, uninitialised mesh. A file that cannot be
    // read, a model with no object, meshes that break the layout rules or a
    // missing node-name file leave it uninitialised with a message naming the
    // file.
    explicit clDriveMesh(const char* hobject_file_name);
    virtual ~clDriveMesh();
    clDriveMesh(const clDriveMesh&) = delete;
    clDriveMesh& operator=(const clDriveMesh&) = delete;

    bool isInitialized() const { return isInitialized_(); }
    int getMeshListSize() const { return getMeshListSize_(); }
    const clMesh& getMesh(int hindex) const { return getMesh_(hindex); }
    const clMesh* getMeshList() const { return getMeshList_(); }
    const NNS_NODENAMELIST* getNodeNameList() const { return getNodeNameList_(); }
    // Each node's translation in its initial pose, by node index (three
    // floats a node), kept from the set-up model before it is released.
    int getNodeNum() const { return static_cast<int>(m_node_translation.size() / 3); }
    const float* getNodeTranslation(int hnode) const
    {
        return hnode >= 0 && hnode < getNodeNum() ? &m_node_translation[static_cast<size_t>(hnode) * 3] : nullptr;
    }

    void draw(const float (*)[4], float) const {}

    // Extraction from a set-up object; false (with the reason) when a mesh
    // breaks the rules, leaving that mesh and the ones after it unfilled.
    bool loadVertexData_(const NNS_OBJECT* hobject, std::string* hwhy);

private:
    bool isInitialized_() const { return m_initialized; }
    int getMeshListSize_() const { return m_mesh_num; }
    const clMesh& getMesh_(int hindex) const { return m_mesh_list[static_cast<size_t>(hindex)]; }
    const clMesh* getMeshList_() const { return m_mesh_list.empty() ? nullptr : m_mesh_list.data(); }
    const NNS_NODENAMELIST* getNodeNameList_() const { return m_node_name_list; }

    bool loadNodeNameList_(const std::string& hnode_file_name);

    bool m_initialized = false;
    int m_mesh_num = 0;
    std::vector<clMesh> m_mesh_list;
    std::vector<uint8_t> m_node_name_buff;
    NNS_NODENAMELIST* m_node_name_list = nullptr;
    std::vector<float> m_node_translation;
    NNS_VECTOR m_center = {0.0f, 0.0f, 0.0f};
    float m_radius = 0.0f;
};
