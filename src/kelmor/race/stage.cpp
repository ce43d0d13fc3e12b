/*
 * Builds and drives a race stage's scenery models. clStage picks an implementation by stage id and
 * clipping flag and forwards every pass call to it; the empty base makes every call a no-op.
 * clStageDefault holds up to four models, each in a wrapper that takes it from the draw-object
 * cache or loads and owns it. clStageClip adds per-model clipping data. Each update shows the
 * named node subtrees of the first area holding the position from setPosition, hides the rest,
 * then force-hides the always-hidden nodes, plus the mirror-hidden ones in mirror mode.
 */
#include "kelmor/race/stage.h"

#include <cstdio>
#include <map>
#include <string>

#include "kelmor/car/draw_object_cache.h"
#include "kelmor/race/game_io.h"
#include "kernel/draw_object.h"

using namespace nsKelmorGameDef;

clStage::clStage(emStageId hstage, bool hclip)
{
    // An id outside the table gets the empty base, so no model is loaded or indexed.
    if (hstage < STAGE_ID_TOP || hstage > STAGE_ID_END) {
        std::fprintf(stderr, "stage: no stage %d; nothing is drawn\n", static_cast<int>(hstage));
        m_stage = std::make_unique<clStageInterface>();
    } else if (hclip) {
        m_stage = std::make_unique<clStageClip>(hstage);
    } else {
        m_stage = std::make_unique<clStageDefault>(hstage);
    }
}

clStage::~clStage() {}

void StageLoadModels(emStageId hstage)
{
    // The range test also guards the index into l_stage_params below.
    if (hstage < STAGE_ID_TOP || hstage > STAGE_ID_END || !clDrawObjectCache::isLive()) {
        return;
    }
    const stStageParam& p = l_stage_params[hstage];
    for (const char* path : {p.m_ground_shadow_off, p.m_stage_drop_shadow, p.m_ground_shadow_on, p.m_sky}) {
        if (path != nullptr) {
            clDrawObjectCache::load(path, clDrawObjectCache::LOAD_KEY_RACE, clDrawObjectCache::kLOAD_DEFAULT);
        }
    }
}

clDrawObjectWrapper::clDrawObjectWrapper(const char* hpath)
{
    // The loading before a race puts the stage's models in the cache; a stage
    // whose model is not there loads and owns its own.
    m_object = clDrawObjectCache::isLive() ? clDrawObjectCache::getObject(hpath) : nullptr;
    // m_cache records ownership; the destructor frees only objects loaded here.
    m_cache = m_object != nullptr;
    if (!m_cache) {
        m_object = new clDrawObject(hpath, nullptr, nullptr);
    }
}

clDrawObjectWrapper::~clDrawObjectWrapper()
{
    if (!m_cache) {
        delete m_object;
    }
}

clStageDefault::clStageDefault(emStageId hstage)
{
    // Out of range: all four wrappers stay null, and every pass below skips them.
    if (hstage < STAGE_ID_TOP || hstage > STAGE_ID_END) {
        return;
    }
    const stStageParam& p = l_stage_params[hstage];
    // A kind the stage names no file for gets no wrapper, not an empty one.
    auto make = [](const char* hpath) {
        return hpath != nullptr ? std::make_unique<clDrawObjectWrapper>(hpath) : nullptr;
    };
    m_ground_shadow_on = make(p.m_ground_shadow_on);
    m_ground_shadow_off = make(p.m_ground_shadow_off);
    m_sky = make(p.m_sky);
    m_stage_drop_shadow = make(p.m_stage_drop_shadow);
}

clStageDefault::~clStageDefault()
{
    // Reverse declaration order, the same order the members would be destroyed in anyway.
    m_stage_drop_shadow.reset();
    m_sky.reset();
    m_ground_shadow_off.reset();
    m_ground_shadow_on.reset();
}

clDrawObject* clStageDefault::getModel(emStageModel hmodel) const
{
    const std::unique_ptr<clDrawObjectWrapper>* w = nullptr;
    // Road is the shadow-receiving model and background the non-receiving one; other kinds have no
    // model.
    switch (hmodel) {
    case STAGE_MODEL_SKY: w = &m_sky; break;
    case STAGE_MODEL_ROAD: w = &m_ground_shadow_on; break;
    case STAGE_MODEL_BKG: w = &m_ground_shadow_off; break;
    case STAGE_MODEL_DROP_SHADOW: w = &m_stage_drop_shadow; break;
    default: return nullptr;
    }
    return *w != nullptr ? (*w)->m_object : nullptr;
}

stStageNodeModel clStageDefault::getNodeModel(emStageModel hmodel) const
{
    stStageNodeModel m;
    clDrawObject* obj = getModel(hmodel);
    // An unloaded model yields an empty record, so every clNode built from it is invalid.
    if (obj == nullptr || !obj->isLoad()) {
        return m;
    }
    // The node records belong to the draw object, which hands them out for
    // visibility writes.
    m.m_object = const_cast<NNS_OBJECT*>(obj->getObject());
    // The lambda keeps obj as a raw pointer, so the record must not be used after this stage's
    // wrappers are freed.
    m.m_index_of = [obj](const char* hname) { return obj->getNodeIndex(hname); };
    return m;
}

namespace {
// Runs hf only when both the wrapper and its object exist.
template <class F>
void with(const std::unique_ptr<clDrawObjectWrapper>& hw, F hf)
{
    if (hw != nullptr && hw->m_object != nullptr) {
        hf(*hw->m_object);
    }
}
}  // namespace

void clStageDefault::updateDraw()
{
    // Road, background and sky. The drop-shadow caster is updated only by updateStageDropShadow.
    with(m_ground_shadow_on, [](clDrawObject& o) { o.update(true, true); });
    with(m_ground_shadow_off, [](clDrawObject& o) { o.update(true, true); });
    with(m_sky, [](clDrawObject& o) { o.update(true, true); });
}

void clStageDefault::updateDrawStage()
{
    with(m_ground_shadow_off, [](clDrawObject& o) { o.updateDrawShadow(true, true); });
}

void clStageDefault::updateDrawSky()
{
    with(m_sky, [](clDrawObject& o) { o.update(true, true); });
}

void clStageDefault::drawStage(emDrawMode hmode)
{
    with(m_ground_shadow_on, [hmode](clDrawObject& o) { o.draw(hmode); });
    with(m_ground_shadow_off, [hmode](clDrawObject& o) { o.draw(hmode); });
}

void clStageDefault::drawSky(emDrawMode hmode)
{
    with(m_sky, [hmode](clDrawObject& o) { o.draw(hmode); });
}

void clStageDefault::drawStageAndView(emDrawMode hmode)
{
    // Only the background is drawn here; the road goes through drawStageAndShadow.
    with(m_ground_shadow_off, [hmode](clDrawObject& o) { o.drawAndView(hmode); });
}

void clStageDefault::updateDrawShadowStage()
{
    with(m_ground_shadow_on, [](clDrawObject& o) { o.updateDrawShadow(true, true); });
}

void clStageDefault::drawStageToShadowMap(emDrawMode hmode)
{
    with(m_ground_shadow_off, [hmode](clDrawObject& o) { o.drawToShadowMap(hmode, SHADOW_MAP_ID_STAGE); });
}

void clStageDefault::drawStageAndShadow(emDrawMode hmode, bool huse_shadow)
{
    with(m_ground_shadow_on, [hmode, huse_shadow](clDrawObject& o) {
        // Without shadows the road falls back to the same view draw the background uses.
        if (huse_shadow) {
            o.drawAndShadow(hmode);
        } else {
            o.drawAndView(hmode);
        }
    });
}

void clStageDefault::updateStageDropShadow()
{
    with(m_stage_drop_shadow, [](clDrawObject& o) { o.updateDrawShadow(true, true); });
}

void clStageDefault::drawStageDropShadowToShadowMap(emDrawMode hmode)
{
    with(m_stage_drop_shadow, [hmode](clDrawObject& o) { o.drawToShadowMap(hmode, SHADOW_MAP_ID_STAGE); });
}

// --- clipping -------------------------------------------------------------

clStageClip::clNode::clNode(const stStageNodeModel& hmodel, const char* hname)
{
    // -1 when there is no object, no lookup function or no such name.
    m_node_index = hmodel.m_object != nullptr && hmodel.m_index_of ? hmodel.m_index_of(hname) : -1;
    // Rejects an index past nNode before any node is touched; m_object is non-null here because a
    // null one gave -1 above.
    if (m_node_index < 0 || m_node_index >= hmodel.m_object->nNode) {
        m_node_index = -1;
        return;
    }
    NNS_NODE* nodes = hmodel.m_object->pNodeList;
    const int count = hmodel.m_object->nNode;
    m_nns_node_list.push_back(&nodes[m_node_index]);
    // The node's whole subtree: its first child, then every child and every
    // sibling of each listed node below it. A bounded walk, so a damaged
    // tree with a cycle cannot loop.
    std::vector<int> todo;
    // The walk starts at the child, so the named node's own siblings stay out. For a node with
    // child 4 whose sibling is 5, node 4, node 5 and all their children are listed. Negative links
    // end a chain.
    if (nodes[m_node_index].iChild >= 0) {
        todo.push_back(nodes[m_node_index].iChild);
    }
    std::vector<bool> seen(static_cast<size_t>(count), false);
    seen[static_cast<size_t>(m_node_index)] = true;
    while (!todo.empty()) {
        const int i = todo.back();
        todo.pop_back();
        if (i < 0 || i >= count || seen[static_cast<size_t>(i)]) {
            continue;
        }
        seen[static_cast<size_t>(i)] = true;
        m_nns_node_list.push_back(&nodes[i]);
        todo.push_back(nodes[i].iSibling);
        todo.push_back(nodes[i].iChild);
    }
    // A new node starts shown, matching m_visible and m_old_visible, so the first updateNode
    // writes only a change.
    write_(true);
}

void clStageClip::clNode::write_(bool hvisible)
{
    for (NNS_NODE* n : m_nns_node_list) {
        if (hvisible) {
            n->fType &= ~STAGE_NODE_HIDE_FLAG;
        } else {
            n->fType |= STAGE_NODE_HIDE_FLAG;
        }
    }
}

void clStageClip::clNode::updateNode()
{
    // Writes the node flags only when the wanted state changed since the last write.
    if (m_visible != m_old_visible) {
        write_(m_visible);
        m_old_visible = m_visible;
    }
}

void clStageClip::clNode::setVisibleForce(bool h)
{
    // Writes every time, even when the state is unchanged.
    m_visible = m_old_visible = h;
    write_(h);
}

clStageClip::clData::clData(const stAreaData* hareas, int hmember, const stStageNodeModel& hmodel,
                            const char* const* hhide, int hhide_num, const char* const* hhide_mirror,
                            int hhide_mirror_num)
{
    // One node per distinct name; a name the model lacks makes no node.
    std::map<std::string, clNode*> by_name;
    // A name the model lacks is also stored, as null, so each distinct name is tried once and gets
    // at most one node.
    auto nodeOf = [&](const char* hname) -> clNode* {
        auto it = by_name.find(hname);
        if (it != by_name.end()) {
            return it->second;
        }
        clNode* node = new clNode(hmodel, hname);
        if (!node->isValid()) {
            delete node;
            node = nullptr;
        } else {
            m_node_list.push_back(node);
        }
        by_name[hname] = node;
        return node;
    };
    // First pass makes the shared nodes. Each area's names stop at m_node_num or at the first
    // null.
    for (int r = 0; r < hmember; ++r) {
        for (int k = 0; k < hareas[r].m_node_num && hareas[r].m_node_names[k] != nullptr; ++k) {
            nodeOf(hareas[r].m_node_names[k]);
        }
    }
    for (int r = 0; r < hmember; ++r) {
        clArea* area = new clArea(hareas[r]);
        for (int k = 0; k < hareas[r].m_node_num && hareas[r].m_node_names[k] != nullptr; ++k) {
            // Every name is already in by_name, so this lookup only reads; a null entry adds
            // nothing.
            if (clNode* node = by_name[hareas[r].m_node_names[k]]) {
                area->m_node_list.push_back(node);
            }
        }
        m_area_list.push_back(area);
    }
    // Hide lists get their own nodes, not shared with by_name. A name in both an area and a hide
    // list gives two nodes over the same model nodes.
    auto separate = [&](const char* const* hnames, int hnum, std::vector<clNode*>* hlist) {
        for (int i = 0; i < hnum; ++i) {
            clNode* node = new clNode(hmodel, hnames[i]);
            if (node->isValid()) {
                hlist->push_back(node);
            } else {
                delete node;
            }
        }
    };
    separate(hhide, hhide_num, &m_hide_node_list);
    separate(hhide_mirror, hhide_mirror_num, &m_hide_node_list_mirror);
}

clStageClip::clData::~clData()
{
    // Areas only point into m_node_list, so each node is freed once, by its owning list.
    for (clArea* a : m_area_list) delete a;
    for (clNode* n : m_node_list) delete n;
    for (clNode* n : m_hide_node_list) delete n;
    for (clNode* n : m_hide_node_list_mirror) delete n;
}

void clStageClip::clData::update(float hx, float hz, bool hmirror)
{
    // With the initial 5, calls one to five only count down, and the sixth is the first to clip.
    if (m_wait >= 1) {
        --m_wait;
        return;
    }
    // Every area node is marked hidden first, so outside every area all named parts are hidden.
    for (clNode* n : m_node_list) {
        n->setVisible(false);
    }
    for (clArea* a : m_area_list) {
        if (a->isInside(hx, hz)) {
            for (clNode* n : a->m_node_list) {
                n->setVisible(true);
            }
            // Areas are tried in row order; the first that holds the point wins, even where areas
            // overlap.
            break;
        }
    }
    for (clNode* n : m_node_list) {
        n->updateNode();
    }
    // Forced after the area writes, so a hidden name stays hidden even when its area shows it.
    for (clNode* n : m_hide_node_list) {
        n->setVisibleForce(false);
    }
    if (hmirror) {
        for (clNode* n : m_hide_node_list_mirror) {
            n->setVisibleForce(false);
        }
    }
}

clStageClip::clStageClip(emStageId hstage) : clStageDefault(hstage)
{
    stStageNodeModel models[STAGE_MODEL_TERMINAL];
    for (int m = 0; m < STAGE_MODEL_TERMINAL; ++m) {
        // One node record per model kind, taken from the models just loaded by the base
        // constructor.
        models[m] = getNodeModel(static_cast<emStageModel>(m));
    }
    build_(hstage, models);
}

clStageClip::clStageClip(emStageId hstage, const stStageNodeModel hmodels[STAGE_MODEL_TERMINAL])
{
    // The base was built with its protected no-model constructor here, so only the given records
    // are clipped.
    build_(hstage, hmodels);
}

void clStageClip::build_(emStageId hstage, const stStageNodeModel hmodels[STAGE_MODEL_TERMINAL])
{
    if (hstage < STAGE_ID_TOP || hstage > STAGE_ID_END) {
        return;
    }
    for (int m = 0; m < STAGE_MODEL_TERMINAL; ++m) {
        const stStageModelParam p = getStageModelParam(l_stage_params[hstage], static_cast<emStageModel>(m));
        // A kind with neither an area table nor hide names, or without a model, gets no data and
        // is never clipped.
        if ((p.m_area == nullptr && p.m_hide_num == 0) || hmodels[m].m_object == nullptr) {
            continue;
        }
        m_datas[m] = new clData(p.m_area, p.m_area_member, hmodels[m], p.m_hide, p.m_hide_num, p.m_hide_mirror,
                                p.m_hide_mirror_num);
        const clData& d = *m_datas[m];
        // No listed name matched any node in the model.
        if (d.m_node_list.empty() && d.m_hide_node_list.empty() && d.m_hide_node_list_mirror.empty()) {
            // Its node names come from the .lna beside it: without them every
            // part is drawn wherever the camera is.
            std::string names = p.m_path;
            const size_t dot = names.rfind('.');
            // The last extension is replaced: "a/road.x" names "a/road.lna", and "road" names
            // "road.lna".
            names = (dot == std::string::npos ? names : names.substr(0, dot)) + ".lna";
            std::fprintf(stderr, "stage: no part of %s is named by %s; every part is drawn everywhere\n",
                         p.m_path, names.c_str());
        }
    }
}

clStageClip::~clStageClip()
{
    // Nulls each slot after freeing it, so getData never returns a freed pointer.
    for (clData*& d : m_datas) {
        delete d;
        d = nullptr;
    }
}

void clStageClip::update()
{
    bool mirror = false;
    if (clGameIo::isLive()) {
        const clGameIo& io = clGameIo::getInstance();
        // Mirror hiding needs both flags. Without a live game-io object it stays off.
        mirror = io.m_mirror_mode && io.m_mirror_mode_start_flip;
    }
    for (clData* d : m_datas) {
        if (d != nullptr) {
            // Uses the last position given to setPosition, 0,0 until then.
            d->update(m_x, m_z, mirror);
        }
    }
}
