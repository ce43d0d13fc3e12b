/*
 * Declares a triangle mesh that keeps position-and-normal vertices in a vector, along with its own
 * depth, light, blend, cull and colour settings, and a UV-sphere subclass of it. The setters only
 * record values in fields, and the virtual draw reads them. The sphere keeps its definition
 * vertices, moved positions, normals, face list and centre apart from the base vertex vector.
 */
#pragma once

#include <vector>

#include "carcore/vector3f.h"
#include "nn/nndrawprim.h"

// A mesh of position-and-normal vertices with its own depth, light, cull and
// colour settings, drawn in the camera of the current view. Main thread only.
class clDrawMesh {
public:
    // Each enumerator equals the library's matching primitive light constant, so the two sets of
    // values are interchangeable.
    enum emLightMode { LIGHT_DISABLE = NNE_PRIM_LIGHT_DISABLE, LIGHT_ENABLE = NNE_PRIM_LIGHT_ENABLE,
                       LIGHT_SPECULAR = NNE_PRIM_LIGHT_SPECULAR };
    // Blend modes are plain 0 and 1, not library constants as the light and cull modes are.
    enum emBlendMode { BLEND_ADD = 0, BLEND_BLEND = 1 };
    enum emCullMode { CULL_NONE = NNE_PRIM_CULL_NONE, CULL_R = NNE_PRIM_CULL_R, CULL_L = NNE_PRIM_CULL_L };

    // One triangle: three vertex indices.
    struct stFace_ {
        // The anonymous struct and the array share storage, so s, m and e are the same ints as
        // link[0], link[1] and link[2]. A face can be read by name or by loop index.
        union {
            struct {
                int s, m, e;
            };
            int link[3];
        };
    };

    clDrawMesh();
    clDrawMesh(int vertex_num, const nsSystem::nsMath::clVector3f* vertex, const nsSystem::nsMath::clVector3f* normal);
    clDrawMesh(int face_num, const stFace_* face_vtx, const stFace_* face_nrm, const nsSystem::nsMath::clVector3f* vertex,
               const nsSystem::nsMath::clVector3f* normal);
    virtual ~clDrawMesh() {}

    virtual void draw();
    virtual void setDraw(bool draw) { m_draw = draw; }

    void setMesh(int vertex_num, const nsSystem::nsMath::clVector3f* vertex, const nsSystem::nsMath::clVector3f* normal);
    // Positions only: the normals already there stay.
    void setMesh(int vertex_num, const nsSystem::nsMath::clVector3f* vertex);
    // Takes two face arrays: one is passed beside the position array and one beside the normal
    // array.
    void setMesh(int face_num, const stFace_* face_vtx, const stFace_* face_nrm,
                 const nsSystem::nsMath::clVector3f* vertex, const nsSystem::nsMath::clVector3f* normal);

    void setColor(float r, float g, float b, float a) { m_col = {r, g, b, a}; }
    void setLightMode(emLightMode mode) { m_light_mode = mode; }
    void setBlendMode(emBlendMode mode) { m_blend_mode = mode; }
    void setCullMode(emCullMode mode) { m_cull_mode = mode; }
    void setDepthTest(bool on) { m_depth_test = on; }
    void setDepthWrite(bool on) { m_depth_write = on; }

    // Gives read-only access to the built vertices. getTriangleType reports how they group into
    // triangles, which is a list unless a subclass changes it.
    const std::vector<NNS_PRIM3D_PN>& getVertex() const { return m_vtx; }
    NNE_PRIM_TRIANGLE getTriangleType() const { return m_triangle_type; }
    bool isDraw() const { return m_draw; }

protected:
    bool m_draw = false;
    bool m_depth_test = true;
    // By default depth testing is on and depth writing is off; the setters above change them.
    bool m_depth_write = false;
    NNS_RGBA m_col = {0, 0, 0, 0};
    emLightMode m_light_mode = LIGHT_DISABLE;
    emBlendMode m_blend_mode = BLEND_ADD;
    emCullMode m_cull_mode = CULL_NONE;
    NNE_PRIM_TRIANGLE m_triangle_type = NNE_PRIM_TRIANGLE_LIST;
    std::vector<NNS_PRIM3D_PN> m_vtx;
};

// A UV sphere on the mesh: create it, place it, update it, draw it.
class clDrawMeshSphere : public clDrawMesh {
public:
    clDrawMeshSphere() {}
    clDrawMeshSphere(int u, int v, float radius, int player_id);

    bool create(int u, int v, float radius, int player_id);
    void update();
    void setPosition(const nsSystem::nsMath::clVector3f& p) { m_position = p; }
    void setPosition(float x, float y, float z) { m_position = nsSystem::nsMath::clVector3f(x, y, z); }
    void draw() override { clDrawMesh::draw(); }

    // Counts the sphere's definition vertices, not the base class's built vertex vector.
    int getVertexNum() const { return int(m_vtx_def.size()); }
    int getFaceNum() const { return int(m_face.size()); }
    const std::vector<stFace_>& getFace() const { return m_face; }
    const std::vector<nsSystem::nsMath::clVector3f>& getVertexDef() const { return m_vtx_def; }

private:
    int m_player_id = 0;
    // The centre, at the origin until setPosition is called.
    nsSystem::nsMath::clVector3f m_position = nsSystem::nsMath::clVector3f(0.0f);
    std::vector<nsSystem::nsMath::clVector3f> m_vtx_def;
    std::vector<nsSystem::nsMath::clVector3f> m_vtx_pos;  // positions moved to the centre
    // Kept apart from m_nrm, just as m_vtx_def is kept apart from m_vtx_pos.
    std::vector<nsSystem::nsMath::clVector3f> m_nrm_def;
    std::vector<nsSystem::nsMath::clVector3f> m_nrm;
    std::vector<stFace_> m_face;
};
