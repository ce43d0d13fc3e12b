/*
 * Keeps a mesh as a flat list of position-and-normal vertices and draws it with its own depth
 * settings through DrawShapeTriangles. The list is either a strip taken in order or a triangle
 * list expanded from per-face index tables. clDrawMeshSphere builds a sphere's unmoved vertices,
 * normals and faces once in create. Each update adds the sphere's position and feeds the result
 * through the indexed setMesh.
 */
#include "kernel/draw_mesh.h"

#include <GL/gl.h>

#include <cmath>

#include "kernel/draw_shape.h"

using nsSystem::nsMath::clVector3f;

namespace {

NNS_PRIM3D_PN vertex(const clVector3f& p, const clVector3f& n)
{
    return {{p.m_x, p.m_y, p.m_z}, {n.m_x, n.m_y, n.m_z}};
}

}  // namespace

clDrawMesh::clDrawMesh() {}

clDrawMesh::clDrawMesh(int vertex_num, const clVector3f* vertex, const clVector3f* normal)
{
    setMesh(vertex_num, vertex, normal);
}

clDrawMesh::clDrawMesh(int face_num, const stFace_* face_vtx, const stFace_* face_nrm, const clVector3f* vertex,
                       const clVector3f* normal)
{
    setMesh(face_num, face_vtx, face_nrm, vertex, normal);
}

void clDrawMesh::setMesh(int vertex_num, const clVector3f* vtx, const clVector3f* normal)
{
    m_triangle_type = NNE_PRIM_TRIANGLE_STRIP;
    m_vtx.clear();
    for (int i = 0; i < vertex_num; ++i) {
        m_vtx.push_back(vertex(vtx[i], normal[i]));
    }
}

void clDrawMesh::setMesh(int vertex_num, const clVector3f* vtx)
{
    m_triangle_type = NNE_PRIM_TRIANGLE_STRIP;
    // Existing entries keep their normals and only their positions change; entries added here get
    // a zero normal, and a negative count empties the list.
    m_vtx.resize(size_t(vertex_num > 0 ? vertex_num : 0), NNS_PRIM3D_PN{});
    for (int i = 0; i < vertex_num; ++i) {
        m_vtx[size_t(i)].Pos = {vtx[i].m_x, vtx[i].m_y, vtx[i].m_z};
    }
}

void clDrawMesh::setMesh(int face_num, const stFace_* face_vtx, const stFace_* face_nrm, const clVector3f* vtx,
                         const clVector3f* normal)
{
    m_triangle_type = NNE_PRIM_TRIANGLE_LIST;
    m_vtx.clear();
    for (int i = 0; i < face_num; ++i) {
        for (int k = 0; k < 3; ++k) {
            // Each face gives three vertices, with position and normal looked up through separate
            // index tables, so a vertex shared between faces is repeated.
            m_vtx.push_back(vertex(vtx[face_vtx[i].link[k]], normal[face_nrm[i].link[k]]));
        }
    }
}

void clDrawMesh::draw()
{
    // A hidden or empty mesh leaves the depth state untouched.
    if (!m_draw || m_vtx.empty()) {
        return;
    }
    if (m_depth_test) {
        glEnable(GL_DEPTH_TEST);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    glDepthMask(m_depth_write ? GL_TRUE : GL_FALSE);
    // The blend mode is kept but not consulted: meshes always blend by alpha.
    DrawShapeTriangles(m_vtx.data(), int(m_vtx.size()), m_triangle_type, m_col, 0.5f,
                       NNE_PRIM_LIGHT(m_light_mode), NNE_PRIM_CULL(m_cull_mode));
    // Afterwards depth writes and the depth test are on, whatever they were before the call.
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
}

clDrawMeshSphere::clDrawMeshSphere(int u, int v, float radius, int player_id)
{
    create(u, v, radius, player_id);
}

bool clDrawMeshSphere::create(int u, int v, float radius, int player_id)
{
    // Fewer than 3 slices or 2 rings are raised to those counts, and a radius that is not
    // positive, NaN included, becomes 1.
    if (u < 3) {
        u = 3;
    }
    if (v < 2) {
        v = 2;
    }
    if (!(radius > 0.0f)) {
        radius = 1.0f;
    }
    m_player_id = player_id;
    // There are v + 1 rings of u vertices each, from the top pole (theta 0, y = radius) to the
    // bottom. With u 4 and v 2 this gives 12 vertices and 16 faces, and each pole ring holds 4
    // coincident points.
    const size_t vertex_num = size_t(u) * size_t(v + 1);
    m_vtx_def.resize(vertex_num);
    m_vtx_pos.resize(vertex_num);
    m_nrm_def.resize(vertex_num);
    m_nrm.resize(vertex_num);
    m_face.resize(size_t(2) * size_t(u) * size_t(v));
    const float rad = 3.14159265f / 180.0f;
    size_t k = 0;
    for (int i = 0; i <= v; ++i) {
        const float theta = float(i) * 180.0f / float(v) * rad;
        for (int j = 0; j < u; ++j, ++k) {
            const float phi = float(j) * 360.0f / float(u) * rad;
            const clVector3f n(std::sin(phi) * std::sin(theta), std::cos(theta), std::cos(phi) * std::sin(theta));
            m_nrm_def[k] = n;
            m_vtx_def[k] = clVector3f(radius * n.m_x, radius * n.m_y, radius * n.m_z);
        }
    }
    size_t f = 0;
    for (int b = 0; b < v; ++b) {
        const int base = b * u;
        for (int j = 0; j < u; ++j) {
            // The modulo closes each ring: with u 4, vertex 3 pairs with vertex 0.
            const int a = base + j, c = base + (j + 1) % u;
            m_face[f].s = a;
            m_face[f].m = c;
            m_face[f].e = a + u;
            ++f;
            m_face[f].s = c;
            m_face[f].m = c + u;
            m_face[f].e = a + u;
            ++f;
        }
    }
    return true;
}

void clDrawMeshSphere::update()
{
    if (m_vtx_def.empty()) {
        return;
    }
    for (size_t i = 0; i < m_vtx_def.size(); ++i) {
        m_vtx_pos[i] = clVector3f(m_vtx_def[i].m_x + m_position.m_x, m_vtx_def[i].m_y + m_position.m_y,
                                  m_vtx_def[i].m_z + m_position.m_z);
        m_nrm[i] = m_nrm_def[i];
    }
    // One index table serves positions and normals, since both arrays share the vertex order.
    setMesh(int(m_face.size()), m_face.data(), m_face.data(), m_vtx_pos.data(), m_nrm.data());
}
