/*
 * Builds a four-vertex quad and draws it through DrawShapeTriangles as one triangle strip, only
 * while drawing is switched on. The quad either lies centred at the origin in one axis plane or is
 * made from four corners the caller passes in. Every vertex gets the same normal. Colour, light
 * mode and cull mode are stored separately and passed along on each draw.
 */
#include "kernel/draw_plane.h"

#include "kernel/draw_shape.h"

clDrawPlane::clDrawPlane() {}

// The colour starts as opaque light grey. m_draw stays false, so nothing is drawn until
// setDraw(true).
clDrawPlane::clDrawPlane(float width, float height, emArrangeMent arr) : m_col{0.7f, 0.7f, 0.7f, 1.0f}
{
    setPlane(width, height, arr);
}

void clDrawPlane::setPlane(float width, float height, emArrangeMent arr)
{
    // The half sizes centre the quad on the origin. For example, width 2 and height 4 in XZ give x
    // = ±1 and z = ±2. The vertices alternate between the two opposite edges, so the strip's two
    // triangles cover the whole rectangle.
    const float w = width * 0.5f, h = height * 0.5f;
    switch (arr) {
    case ARRANGEMENT_XZ:
        m_vtx[0].Pos = {-w, 0, h};
        m_vtx[1].Pos = {-w, 0, -h};
        m_vtx[2].Pos = {w, 0, h};
        m_vtx[3].Pos = {w, 0, -h};
        for (NNS_PRIM3D_PN& v : m_vtx) v.Nrm = {0, 1, 0};
        break;
    case ARRANGEMENT_XY:
        m_vtx[0].Pos = {-w, -h, 0};
        m_vtx[1].Pos = {-w, h, 0};
        m_vtx[2].Pos = {w, -h, 0};
        m_vtx[3].Pos = {w, h, 0};
        for (NNS_PRIM3D_PN& v : m_vtx) v.Nrm = {0, 0, 1};
        break;
    case ARRANGEMENT_YZ:
        m_vtx[0].Pos = {0, -h, w};
        m_vtx[1].Pos = {0, h, w};
        m_vtx[2].Pos = {0, -h, -w};
        m_vtx[3].Pos = {0, h, -w};
        for (NNS_PRIM3D_PN& v : m_vtx) v.Nrm = {1, 0, 0};
        break;
    }
}

void clDrawPlane::setPlane(const nsSystem::nsMath::clVector3f* vertex, const nsSystem::nsMath::clVector3f& normal)
{
    // Reads exactly four entries from vertex, in strip order, and copies the one normal into each.
    for (int i = 0; i < 4; ++i) {
        m_vtx[i].Pos = {vertex[i].m_x, vertex[i].m_y, vertex[i].m_z};
        m_vtx[i].Nrm = {normal.m_x, normal.m_y, normal.m_z};
    }
}

void clDrawPlane::draw()
{
    if (m_draw) {
        DrawShapeTriangles(m_vtx, 4, NNE_PRIM_TRIANGLE_STRIP, m_col, 0.0f, NNE_PRIM_LIGHT(m_light_mode),
                           NNE_PRIM_CULL(m_cull_mode));
    }
}
