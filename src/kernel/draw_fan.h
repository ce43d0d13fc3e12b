#pragma once

#include <memory>
#include <vector>

#include "kernel/draw_mesh.h"

// A flat ring sector in the XZ plane, centred on +z, drawn through a mesh
// that follows a position and a direction. Main thread only.
class clDrawFan {
public:
    clDrawFan() {}
    clDrawFan(float outside_radius, float inside_radius, float angle, int partition);

    // False, leaving the fan uninitialised (and any earlier mesh in place),
    // unless partition > 0 and outside >= inside >= 0 with outside > 0.
    bool makeFan(float outside_radius, float inside_radius, float angle, int partition);
    // Turns the sector's centre line along the horizontal part of dir, its
    // apex at pos.
    void update(const nsSystem::nsMath::clVector3f& pos, const nsSystem::nsMath::clVector3f& dir);
    bool isInitialized() const { return m_initialized; }

    // Passed to the mesh, once there is one.
    void draw();
    void setDraw(bool draw);
    void setColor(float r, float g, float b, float a);
    void setLightMode(clDrawMesh::emLightMode mode);
    void setCullMode(clDrawMesh::emCullMode mode);

    const clDrawMesh* getMesh() const { return m_mesh.get(); }
    int getVertexNum() const { return m_mesh_vtx_num; }

private:
    bool m_initialized = false;
    std::unique_ptr<clDrawMesh> m_mesh;
    int m_mesh_vtx_num = 0;
    std::vector<nsSystem::nsMath::clVector3f> m_mesh_vtx_def;
    std::vector<nsSystem::nsMath::clVector3f> m_mesh_vtx;
    std::vector<nsSystem::nsMath::clVector3f> m_mesh_nrm;
};
