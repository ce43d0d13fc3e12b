#pragma once

#include "carcore/vector3f.h"
#include "nn/nndrawprim.h"

// A four-vertex plane drawn as a triangle strip in the camera of the current
// view. Main thread only.
class clDrawPlane {
public:
    enum emArrangeMent { ARRANGEMENT_XZ = 0, ARRANGEMENT_XY = 1, ARRANGEMENT_YZ = 2 };
    enum emLightMode { LIGHT_DISABLE = NNE_PRIM_LIGHT_DISABLE, LIGHT_ENABLE = NNE_PRIM_LIGHT_ENABLE,
                       LIGHT_SPECULAR = NNE_PRIM_LIGHT_SPECULAR };
    enum emCullMode { CULL_NONE = NNE_PRIM_CULL_NONE, CULL_R = NNE_PRIM_CULL_R, CULL_L = NNE_PRIM_CULL_L };

    clDrawPlane();
    clDrawPlane(float width, float height, emArrangeMent arr);

    void setPlane(float width, float height, emArrangeMent arr);
    // Four positions in strip order, each with the same normal.
    void setPlane(const nsSystem::nsMath::clVector3f* vertex, const nsSystem::nsMath::clVector3f& normal);
    void draw();
    void setDraw(bool draw) { m_draw = draw; }
    void setColor(float r, float g, float b, float a) { m_col = {r, g, b, a}; }
    void setLightMode(emLightMode mode) { m_light_mode = mode; }
    void setCullMode(emCullMode mode) { m_cull_mode = mode; }
    const NNS_PRIM3D_PN* getVertex() const { return m_vtx; }

private:
    bool m_draw = false;
    NNS_RGBA m_col = {0, 0, 0, 0};
    emLightMode m_light_mode = LIGHT_DISABLE;
    emCullMode m_cull_mode = CULL_NONE;
    NNS_PRIM3D_PN m_vtx[4] = {};
};
