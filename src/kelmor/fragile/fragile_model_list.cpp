/*
 * Maps each breakable kind and variation id to its standing and broken models, with separate maps
 * for shadow variations, which carry negative ids. Models come from the draw-object cache;
 * pushModel registers them while the stage loads and also records, per kind, the rest rotation and
 * translation of each numbered part of the broken model. Getters hand out models, variation counts
 * and those rest postures, and the draw helpers set a model's posture, or a node pose decomposed
 * from a matrix, before drawing.
 */
#include "kelmor/fragile/fragile_model_list.h"

#include <cfloat>
#include <cmath>

#include "kelmor/car/draw_object_cache.h"
#include "kernel/draw_object.h"

namespace nsFragile {

// Node names of the broken model's parts in order; part l is looked up by entry l, so parts_num
// counts from the first entry.
const char* const parts_name_list[PARTS_NUM_MAX] = {
    "parts_01", "parts_02", "parts_03", "parts_04", "parts_05", "parts_06", "parts_07", "parts_08", "parts_09",
    "parts_10", "parts_11", "parts_12", "parts_13", "parts_14", "parts_15", "parts_16", "parts_17", "parts_18",
    "parts_19", "parts_20", "parts_21", "parts_22", "parts_23", "parts_24", "parts_25", "parts_26", "parts_27",
    "parts_28", "parts_29", "parts_30", "parts_31", "parts_32", "parts_33", "parts_34", "parts_35", "parts_36",
    "parts_37", "parts_38", "parts_39", "parts_40", "parts_41", "parts_42", "parts_43", "parts_44", "parts_45",
    "parts_46", "parts_47", "parts_48", "parts_49", "parts_50", "parts_51", "parts_52", "parts_53", "parts_54",
    "parts_55", "parts_56", "parts_57", "parts_58", "parts_59", "parts_60",
};

}  // namespace nsFragile

using nsFragile::emFragileId;

clFragileDrawObjectList::clFragileDrawObjectList(nsKelmorGameDef::emStageId stage_id, bool his_load)
    : m_StageId(stage_id), m_is_load(his_load)
{
}

clFragileDrawObjectList::~clFragileDrawObjectList()
{
    // The models belong to the draw-object cache.
    m_obj_list.clear();
    m_obj_break_list.clear();
    m_shadow_obj_list.clear();
    m_shadow_obj_break_list.clear();
    m_obj_break_srt_list.clear();
}

void clFragileDrawObjectList::create(nsKelmorGameDef::emStageId stage_id, bool his_load)
{
    // A second create keeps the first list and its load setting.
    if (sm_instance == nullptr) {
        sm_instance = new clFragileDrawObjectList(stage_id, his_load);
    }
}

clDrawObject* clFragileDrawObjectList::cachedModel_(const char* hname) const
{
    // An empty name is a refused or missing file: no model, and nothing asked
    // of the cache.
    if (hname == nullptr || hname[0] == '\0' || !clDrawObjectCache::isLive()) {
        return nullptr;
    }
    // With loading on, a model missing from the cache is loaded under the race key; with it off,
    // only models already cached are used.
    if (m_is_load && clDrawObjectCache::getObject(hname) == nullptr) {
        clDrawObjectCache::load(hname, clDrawObjectCache::LOAD_KEY_RACE, clDrawObjectCache::kLOAD_DEFAULT);
    }
    clDrawObject* obj = clDrawObjectCache::getObject(hname);
    // A file that could not be read leaves an unloaded entry in the cache;
    // for the objects that is no model at all.
    return obj != nullptr && obj->isLoad() ? obj : nullptr;
}

bool clFragileDrawObjectList::pushModel(emFragileId fragile_name, int hvariation_id, const char* modelfile,
                                        const char* modelfile_bk, int parts_num)
{
    // A negative id, such as the ~s ids from load_object, picks the shadow maps for both the
    // standing and the broken model.
    const bool shadow = hvariation_id < 0;
    ObjectMap& standing = shadow ? m_shadow_obj_list : m_obj_list;
    ObjectMap& broken = shadow ? m_shadow_obj_break_list : m_obj_break_list;
    VariationMap& kind = standing[fragile_name];
    if (kind.count(hvariation_id) != 0) {
        return true;  // the first registration stays
    }
    // The entry is made even when the model is null, so it still counts in the variation number;
    // _load_setdata catches the null through getDrawObject.
    kind[hvariation_id] = cachedModel_(modelfile);
    if (modelfile_bk == nullptr || modelfile_bk[0] == '\0') {
        return true;
    }
    clDrawObject* bk = cachedModel_(modelfile_bk);
    broken[fragile_name][hvariation_id] = bk;
    if (bk == nullptr || parts_num <= 0) {
        return true;
    }
    if (parts_num > nsFragile::PARTS_NUM_MAX) {
        parts_num = nsFragile::PARTS_NUM_MAX;
    }
    // A part the model lacks repeats the previous part's rest posture.
    _stNodeSRT srt = {0.0f, {0, 0, 0}, {0.0f, 0.0f, 0.0f}};
    // Rest postures are keyed by kind, not by variation, so each later variation with a broken
    // model rewrites the kind's entries.
    std::map<std::string, _stNodeSRT>& parts = m_obj_break_srt_list[fragile_name];
    // With parts_num 3 and a model holding only parts_01 and parts_03, parts_02 takes the posture
    // of parts_01; a missing parts_01 leaves the zero posture.
    for (int l = 0; l < parts_num; ++l) {
        const int node = bk->getNodeIndex(nsFragile::parts_name_list[l]);
        if (node >= 0 && node < bk->getNodeSize()) {
            const NNS_NODE& n = bk->getObject()->pNodeList[node];
            srt.m_rotate = n.Rotation;
            srt.m_translate = n.Translation;
        }
        parts[nsFragile::parts_name_list[l]] = srt;
    }
    return true;
}

clDrawObject* clFragileDrawObjectList::getDrawObject(emFragileId fragile_name, int hvariation_id)
{
    ObjectMap& m = hvariation_id < 0 ? m_shadow_obj_list : m_obj_list;
    // operator[] makes an empty entry for an unknown kind or id and returns null from it.
    return m[fragile_name][hvariation_id];
}

clDrawObject* clFragileDrawObjectList::getBreakDrawObject(emFragileId fragile_name, int hvariation_id)
{
    ObjectMap& m = hvariation_id < 0 ? m_shadow_obj_break_list : m_obj_break_list;
    return m[fragile_name][hvariation_id];
}

int clFragileDrawObjectList::getVariationNum(emFragileId fragile_name)
{
    // Creates an empty kind entry reading 0 when the kind is unknown.
    return int(m_obj_list[fragile_name].size());
}

int clFragileDrawObjectList::getShadowVariationNum(emFragileId fragile_name)
{
    return int(m_shadow_obj_list[fragile_name].size());
}

const clFragileDrawObjectList::_stNodeSRT* clFragileDrawObjectList::findSRT_(emFragileId fragile_name,
                                                                             const char* node_name) const
{
    auto kind = m_obj_break_srt_list.find(fragile_name);
    if (kind == m_obj_break_srt_list.end() || node_name == nullptr) {
        return nullptr;
    }
    auto part = kind->second.find(node_name);
    return part != kind->second.end() ? &part->second : nullptr;
}

void clFragileDrawObjectList::getBaseNodeTranslation(emFragileId fragile_name, const char* node_name,
                                                     NNS_VECTORFAST* ret) const
{
    const _stNodeSRT* srt = findSRT_(fragile_name, node_name);
    // An unknown kind or part reads as a zero translation.
    ret->x = srt != nullptr ? srt->m_translate.x : 0.0f;
    ret->y = srt != nullptr ? srt->m_translate.y : 0.0f;
    ret->z = srt != nullptr ? srt->m_translate.z : 0.0f;
}

void clFragileDrawObjectList::getBaseNodeRotate(emFragileId fragile_name, const char* node_name,
                                                NNS_ROTATE_A32* ret) const
{
    const _stNodeSRT* srt = findSRT_(fragile_name, node_name);
    *ret = srt != nullptr ? srt->m_rotate : NNS_ROTATE_A32{0, 0, 0};
}

void clFragileDrawObjectList::getNodeTranslation(emFragileId fragile_name, int hvariation_id, const char* node_name,
                                                 NNS_VECTOR* ret)
{
    clDrawObject* bk = getBreakDrawObject(fragile_name, hvariation_id);
    if (bk == nullptr || node_name == nullptr) {
        return;
    }
    // ret is left untouched when the model, node name or node translation is missing.
    const NNS_VECTOR* t = bk->getNodeTranslation(bk->getNodeIndex(node_name));
    if (t != nullptr) {
        *ret = *t;
    }
}

void clFragileDrawObjectList::draw(clDrawObject* pModelObj, const float (&posture)[16])
{
    if (pModelObj == nullptr) {
        return;
    }
    // The standing model shares its first part with the broken one's pose.
    const int node = pModelObj->getNodeIndex(nsFragile::parts_name_list[0]);
    if (node >= 0) {
        // Zeroing the first part's pose here undoes any pose a setNodePosture call left on that
        // node of this model.
        pModelObj->setNodeRotate(node, NNS_ROTATE_A32{0, 0, 0});
        pModelObj->setNodeTranslation(node, NNS_VECTOR{0.0f, 0.0f, 0.0f});
    }
    draw_break_obj(pModelObj, posture);
}

void clFragileDrawObjectList::draw_break_obj(clDrawObject* pModelObj, const float (&posture)[16])
{
    if (pModelObj == nullptr) {
        return;
    }
    NNS_MATRIX m;
    for (int i = 0; i < 16; ++i) {
        m.M[i] = posture[i];
    }
    // The posture is set and update runs before draw, so the model draws at this posture.
    pModelObj->setPostureMatrix(m);
    pModelObj->update(true, true);
    pModelObj->draw(DRAW_MODE_ALL);
}

void clFragileDrawObjectList::setNodePosture(clDrawObject* pModelObj, int node_id, const float (&posture)[16])
{
    // A posture that is not finite has no angle; the node keeps its last one.
    if (pModelObj == nullptr || !std::isfinite(posture[0] + posture[1] + posture[2] + posture[4] + posture[5] +
                                                posture[6] + posture[10] + posture[12] + posture[13] + posture[14])) {
        return;
    }
    const NNS_VECTOR t = {posture[12], posture[13], posture[14]};
    // Clamping keeps asin defined when rounding pushes the entry past ±1.
    const float s = std::fmax(-1.0f, std::fmin(1.0f, posture[2]));
    const float ay = std::asin(s);
    const float c = std::cos(-ay);
    float gz;
    int x;
    // While the cosine of the y angle is usable, x comes from asin of entry 6 over it, turned to
    // 180 - x degrees when entry 10 is negative, and z from atan2 of entries 1 and 0. For the
    // identity all three are 0; with entry 2 at 0, entry 6 at 0.5 and entry 10 negative, x is 150
    // degrees and int(150 * 182.04443) = 27306.
    if (std::fabs(c) >= FLT_EPSILON) {
        const float d = std::fmax(-1.0f, std::fmin(1.0f, posture[6] / c));
        float gx = std::asin(d) * 57.29578f;
        if (posture[10] < 0.0f) {
            gx = 180.0f - gx;
        }
        gz = float(std::atan2(double(posture[1]), double(posture[0])) * 57.29578f);
        x = int(gx * 182.04443f);
    } else {
        x = 0;
        gz = std::atan2(-posture[4], posture[5]) * 57.29578f;
    }
    // 57.29578 turns radians into degrees and 182.04443 turns degrees into the integer angle;
    // 10430.378 is their product, taking y from radians in one step, with its sign flipped.
    const NNS_ROTATE_A32 r = {x, int(-ay * 10430.378f), int(gz * 182.04443f)};
    pModelObj->setNodeRotate(node_id, r);
    pModelObj->setNodeTranslation(node_id, t);
}

void clFragileDrawObjectList::setNodePosture(clDrawObject* pModelObj, const char* node_name,
                                             const float (&posture)[16])
{
    if (pModelObj == nullptr || node_name == nullptr) {
        return;
    }
    // An unknown node name leaves the model unchanged.
    const int node = pModelObj->getNodeIndex(node_name);
    if (node >= 0) {
        setNodePosture(pModelObj, node, posture);
    }
}
