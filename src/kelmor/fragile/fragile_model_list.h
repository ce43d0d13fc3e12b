#pragma once

#include <map>
#include <string>

#include "kelmor/fragile/fragile_conf.h"
#include "base/game_def-kelmor.h"
#include "base/singleton.h"
#include "nn/nntypes.h"

class clDrawObject;

namespace nsFragile {
// The part node names of a broken model, "parts_01" ... "parts_60".
extern const char* const parts_name_list[PARTS_NUM_MAX];
}  // namespace nsFragile

// The standing and broken models of every breakable kind and variation, and
// the rest posture of each part of a kind's broken model. The models live in
// the draw-object cache and are shared by all objects of a kind and
// variation: whatever differs between objects is written into the model just
// before that object draws. A negative variation id ~j names shadow
// variation j. Main thread only.
class clFragileDrawObjectList : public teSingleton<clFragileDrawObjectList> {
public:
    struct _stNodeSRT {
        float m_scale;
        NNS_ROTATE_A32 m_rotate;
        NNS_VECTOR m_translate;
    };
    typedef std::map<int, clDrawObject*> VariationMap;
    typedef std::map<nsFragile::emFragileId, VariationMap> ObjectMap;

    clFragileDrawObjectList(nsKelmorGameDef::emStageId stage_id, bool his_load);
    ~clFragileDrawObjectList() override;
    static void create(nsKelmorGameDef::emStageId stage_id, bool his_load);

    bool pushModel(nsFragile::emFragileId fragile_name, int hvariation_id, const char* modelfile,
                   const char* modelfile_bk, int parts_num);
    clDrawObject* getDrawObject(nsFragile::emFragileId fragile_name, int hvariation_id);
    clDrawObject* getBreakDrawObject(nsFragile::emFragileId fragile_name, int hvariation_id);
    int getVariationNum(nsFragile::emFragileId fragile_name);
    int getShadowVariationNum(nsFragile::emFragileId fragile_name);
    void getBaseNodeTranslation(nsFragile::emFragileId fragile_name, const char* node_name,
                                NNS_VECTORFAST* ret) const;
    void getBaseNodeRotate(nsFragile::emFragileId fragile_name, const char* node_name, NNS_ROTATE_A32* ret) const;
    void getNodeTranslation(nsFragile::emFragileId fragile_name, int hvariation_id, const char* node_name,
                            NNS_VECTOR* ret);

    void draw(clDrawObject* pModelObj, const float (&posture)[16]);
    void draw_break_obj(clDrawObject* pModelObj, const float (&posture)[16]);
    static void setNodePosture(clDrawObject* pModelObj, int node_id, const float (&posture)[16]);
    static void setNodePosture(clDrawObject* pModelObj, const char* node_name, const float (&posture)[16]);

    nsKelmorGameDef::emStageId getStageId() const { return m_StageId; }

private:
    const _stNodeSRT* findSRT_(nsFragile::emFragileId fragile_name, const char* node_name) const;
    clDrawObject* cachedModel_(const char* hname) const;

    ObjectMap m_obj_list;
    ObjectMap m_obj_break_list;
    ObjectMap m_shadow_obj_list;
    ObjectMap m_shadow_obj_break_list;
    std::map<nsFragile::emFragileId, std::map<std::string, _stNodeSRT>> m_obj_break_srt_list;
    nsKelmorGameDef::emStageId m_StageId;
    bool m_is_load;
};
