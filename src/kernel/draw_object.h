#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "kernel/draw_def.h"
#include "kernel/shadow_map.h"
#include "nn/nnmaterialmotion.h"
#include "nn/nnobject.h"

class clCustomDraw;

// A model as the game loads and draws it: the model file bound to GL buffer
// objects, its textures, the optional node names (.lna), material motion
// (.lnv) and node motion (.lnm) beside it, the shader programs its materials
// need, a posture, matrix palettes and a node status list. Updated once a
// frame, then drawn in one or more draw modes. Loading and the GL release
// happen on the main thread only.
class clDrawObject {
public:
    clDrawObject();
    clDrawObject(const char* hobject_file_name, clCustomDraw* hcustom_draw, const char* htexture_path);
    virtual ~clDrawObject();
    clDrawObject(const clDrawObject&) = delete;
    clDrawObject& operator=(const clDrawObject&) = delete;

    // False, changing nothing, off the main thread, when already loaded, or
    // when the model cannot be read or set up (with a message naming it).
    bool load(const char* hobject_file_name, clCustomDraw* hcustom_draw, const char* htexture_path);
    // Builds the model's shader programs ahead of its use; the object is
    // not drawable afterwards.
    bool compileShader(const char* hobject_file_name, clCustomDraw* hcustom_draw);
    bool isLoad() const { return m_load; }

    void setPostureMatrix(const NNS_MATRIX& m) { m_posture_matrix = m; }
    const NNS_MATRIX& getPostureMatrix() const { return m_posture_matrix; }
    void setObjectFrame(float f) { m_object_frame = f; }
    float getObjectFrame() const { return m_object_frame; }
    void setMaterialFrame(float f) { m_frame = f; }
    float getMaterialFrame() const { return m_frame; }

    void update(bool object_motion, bool material_motion);
    void updateAfterView(bool object_motion, bool material_motion);
    void updateDrawShadow(bool object_motion, bool material_motion);
    void draw(emDrawMode mode);
    void drawAndView(emDrawMode mode);
    void drawAndShadow(emDrawMode mode);
    void drawToShadowMap(emDrawMode mode, emShadowMapId id);

    int getNodeIndex(const char* name) const;
    int getNodeSize() const;
    const char* getNodeName(int index) const;
    NNS_VECTOR* getNodeTranslation(int index);
    const NNS_VECTOR* getNodeTranslation(int index) const;
    bool setNodeTranslation(int index, const NNS_VECTOR& v);
    bool setNodeRotate(int index, const NNS_ROTATE_A32& r);
    void setNodeVisibleFlag(int index, bool visible);
    void setNodeVisibleFlag(std::vector<NNS_NODE*>& list, bool visible);
    void setNodeChildVisibleFlag(int index, bool visible);
    void searchNodeChild(std::vector<NNS_NODE*>& list, int index);
    void searchNodeChildSibling(std::vector<NNS_NODE*>& list, int index);
    // The palette matrix of a node (null for a node without one).
    const NNS_MATRIX* getNodeMatrix(int index) const;

    clCustomDraw* getCustomDraw() const { return m_custom_draw; }
    void deleteCustomDraw();

    const NNS_OBJECT* getObject() const { return m_object; }
    const NNS_TEXLIST* getTextureList() const { return m_texture_list; }
    const NNF_NODESTATUS* getNodeStatusList() const { return m_node_status_list.get(); }
    const NNS_MATRIX* getMatrixPalette() const { return m_matrix_palette.get(); }
    const NNS_MOTION* getObjectMotion() const { return m_object_motion; }
    const NNS_MOTION* getMaterialMotion() const { return m_material_motion; }
    NNF_DRAWOBJ getObjectDrawMode() const { return m_object_draw_mode; }

private:
    struct clBuffer;  // a file image kept for the records set up in it

    bool isMainThread_(const char* what) const;
    // Reads and sets up the model; the bound copy is made into m_object.
    bool readObject_(const char* name, NNS_TEXFILELIST** texfiles);
    void registerProfiles_(bool stage_shadow);
    void readCompanions_(const char* name);
    void updatePalette_(const NNS_MATRIX& base, bool clear_status, NNF_SETNODESTATUS clip, bool object_motion,
                        bool material_motion);
    void drawWith_(const NNS_MATRIX* palette, emDrawMode mode, NNF_DRAWOBJ flags);
    void drawResult_(const NNS_MATRIX& view, bool clip, emDrawMode mode, NNF_DRAWOBJ flags);
    void setSiblingsVisibleFlag_(int index, bool visible);
    bool validNode_(int index) const { return m_object != nullptr && index >= 0 && index < m_object->nNode; }

    std::unique_ptr<NNF_NODESTATUS[]> m_node_status_list;
    std::unique_ptr<uint64_t[]> m_texture_list_buff;
    std::unique_ptr<NNS_MATRIX[]> m_matrix_palette;
    std::unique_ptr<NNS_MATRIX[]> m_matrix_palette_result;
    NNS_NODENAMELIST* m_node_name_list = nullptr;
    std::unique_ptr<clBuffer> m_node_buff;
    NNS_TEXLIST* m_texture_list = nullptr;
    NNS_OBJECT* m_object = nullptr;
    std::unique_ptr<uint64_t[]> m_object_buff;
    std::unique_ptr<clBuffer> m_material_motion_buff;
    NNS_MOTION* m_material_motion = nullptr;
    NNS_MATMOTOBJ* m_material_object = nullptr;
    std::unique_ptr<uint64_t[]> m_material_object_buff;
    float m_frame = 0.0f;
    std::unique_ptr<clBuffer> m_object_motion_buff;
    NNS_MOTION* m_object_motion = nullptr;
    float m_object_frame = 0.0f;
    NNF_DRAWOBJ m_object_draw_mode;
    NNF_DRAWOBJ m_shadow_make_mode_car;
    NNF_DRAWOBJ m_shadow_make_mode_stage;
    NNF_DRAWOBJ m_shadow_draw_mode;
    NNF_DRAWOBJ m_double_side_draw_mode;
    clCustomDraw* m_custom_draw = nullptr;
    NNS_MATRIX m_posture_matrix;
    bool m_load = false;
};

// Frame rate motions are advanced by (the configured frame rate); returns the
// previous value.
float DrawObjectDefaultFramecountSet(float count);
// Whether updates clip nodes against the view; returns the previous value.
bool DrawObjectClipFlagSet(bool flag);
// One motion step: past EndFrame restarts at StartFrame, below StartFrame
// jumps to EndFrame, without carrying the excess.
float DrawObjectAdvanceFrame(const NNS_MOTION& motion, float frame);
