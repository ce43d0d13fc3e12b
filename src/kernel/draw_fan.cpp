/*
 * Builds a ring sector as a triangle strip once in makeFan and keeps the unmoved vertices. Each
 * update moves a copy of them by pos and by dir's heading and passes the result to the mesh. draw
 * and the setters pass through to the mesh once makeFan has made one.
 */
#include "kernel/draw_fan.h"

#include <cmath>

#include "nn/nnmath.h"

using nsSystem::nsMath::clVector3f;

clDrawFan::clDrawFan(float outside_radius, float inside_radius, float angle, int partition)
{
    makeFan(outside_radius, inside_radius, angle, partition);
}

bool clDrawFan::makeFan(float outside_radius, float inside_radius, float angle, int partition)
{
    if (!(partition > 0 && outside_radius >= inside_radius && outside_radius > 0.0f && inside_radius >= 0.0f)) {
        m_initialized = false;
        return false;
    }
    // An odd partition is rounded up: 5 gives 6 slices and 2 * 6 + 2 = 14 vertices, an inner and
    // an outer one at each of the 7 angles.
    const int p = partition % 2 ? partition + 1 : partition;
    m_mesh_vtx_num = 2 * p + 2;
    m_mesh_vtx_def.resize(size_t(m_mesh_vtx_num));
    m_mesh_vtx.resize(size_t(m_mesh_vtx_num));
    m_mesh_nrm.assign(size_t(m_mesh_vtx_num), clVector3f(0.0f, 1.0f, 0.0f));
    const float step = angle / float(p);
    // Angles run in degrees from -angle/2 to +angle/2: angle 90 with 6 slices steps by 15 from
    // -45. Angle 0 lies on +z, since x takes the sine.
    const float start = -0.5f * angle;
    for (int k = 0; k <= p; ++k) {
        const float theta = (float(k) * step + start) * (3.14159265f / 180.0f);
        const float s = std::sin(theta), c = std::cos(theta);
        m_mesh_vtx_def[size_t(2 * k)] = clVector3f(s * inside_radius, 0.0f, c * inside_radius);
        m_mesh_vtx_def[size_t(2 * k + 1)] = clVector3f(s * outside_radius, 0.0f, c * outside_radius);
    }
    m_mesh_vtx = m_mesh_vtx_def;
    // Each successful call makes a new mesh, set to draw and coloured translucent green again.
    m_mesh.reset(new clDrawMesh);
    m_mesh->setMesh(m_mesh_vtx_num, m_mesh_vtx_def.data(), m_mesh_nrm.data());
    m_mesh->setDraw(true);
    m_mesh->setColor(0.0f, 1.0f, 0.0f, 0.2f);
    m_initialized = true;
    return true;
}

void clDrawFan::update(const clVector3f& pos, const clVector3f& dir)
{
    if (!m_initialized) {
        return;
    }
    // The heading comes from dir's x and z alone; the radians from atan2 are multiplied by
    // 10430.378, which is 65536 / 2π, to give the Angle32 value.
    const Angle32 ang = Angle32(std::atan2(dir.m_x, dir.m_z) * 10430.378f);
    NNS_MATRIX m;
    nnMakeTranslateMatrix(&m, pos.m_x, pos.m_y, pos.m_z);
    nnRotateYMatrix(&m, &m, ang);
    for (int i = 0; i < m_mesh_vtx_num; ++i) {
        const NNS_VECTOR src = {m_mesh_vtx_def[size_t(i)].m_x, m_mesh_vtx_def[size_t(i)].m_y,
                                m_mesh_vtx_def[size_t(i)].m_z};
        NNS_VECTOR dst;
        nnTransformVector(&dst, &m, &src);
        m_mesh_vtx[size_t(i)] = clVector3f(dst.x, dst.y, dst.z);
    }
    // Passes positions only; the normals set by makeFan stay in the mesh, since the vertex count
    // is unchanged.
    m_mesh->setMesh(m_mesh_vtx_num, m_mesh_vtx.data());
}

void clDrawFan::draw()
{
    if (m_mesh) {
        m_mesh->draw();
    }
}

void clDrawFan::setDraw(bool draw)
{
    if (m_mesh) {
        m_mesh->setDraw(draw);
    }
}

void clDrawFan::setColor(float r, float g, float b, float a)
{
    if (m_mesh) {
        m_mesh->setColor(r, g, b, a);
    }
}

void clDrawFan::setLightMode(clDrawMesh::emLightMode mode)
{
    if (m_mesh) {
        m_mesh->setLightMode(mode);
    }
}

void clDrawFan::setCullMode(clDrawMesh::emCullMode mode)
{
    if (m_mesh) {
        m_mesh->setCullMode(mode);
    }
}
