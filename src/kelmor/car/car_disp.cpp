/*
 * Loads and draws one car's body, tyre and shadow models. The constructor picks models by car id.
 * A player car's models are loaded with their own custom draws, while texture hooks record which
 * texture slots got a replacement texture. A computer car's models are taken from the draw-object
 * cache where it has them. Each frame the setters store posture, suspension, steering, tyre spin
 * and tint; drawAndShadow_ then applies them, picks a tyre level from the car's depth in view, and
 * draws through a material callback. The file-scope l_ state and the static tint carry data from a
 * load or draw into those callbacks, so loads and draws must not overlap.
 */
#include "kelmor/car/car_disp.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "kelmor/car/car_disp_replist.h"
#include "kelmor/car/draw_object_cache.h"
#include "kelmor/race/game_io.h"
#include "kernel/app_system.h"
#include "kernel/custom_draw.h"
#include "kernel/draw_object.h"
#include "kernel/fbo.h"
#include "kernel/graphics.h"
#include "kernel/tallowmir/smptex.h"
#include "nn/nnmath.h"

using namespace nsKelmorGameDef;

// The tint is used only while s_l_change_color is true, which drawAndShadow_ sets for the length
// of one draw.
bool clCarDisp::s_l_change_color = false;
float clCarDisp::s_l_color_r = 1.0f;
float clCarDisp::s_l_color_g = 1.0f;
float clCarDisp::s_l_color_b = 1.0f;
float clCarDisp::s_l_color_a = 1.0f;

namespace {

// What the texture hooks and material callbacks work on: the model being
// loaded or drawn.
emStageId l_stage_id = STAGE_ID_NO;
emCabinetColor l_car_color = CABINET_COLOR_ORANGE;
// Per texture slot: whether the model being loaded or drawn got a replacement texture there. The
// bind hooks fill it during a load, and it is reloaded from the car's saved copy before each draw.
bool l_bind_ids[clCarDisp::TEXTURE_SLOT_MAX];
// The custom draw whose uniform 1 the material callback sets; null outside a draw.
clCustomDraw* l_cd = nullptr;
const SMPTEX_REPLACE* l_bind_list = nullptr;

// Looked up in each tyre model in this order. Indices 0 and 1 are the wheels that steer in
// updateBasic_, and the same order indexes m_sus.
const char* const l_tire_node_names[4] = {"TIRE_MESH_FR", "TIRE_MESH_FL", "TIRE_MESH_RR", "TIRE_MESH_RL"};

// GL work belongs to the main thread.
bool onMainThread(const char* hwhat)
{
    if (clAppSystem::onMainThread()) {
        return true;
    }
    std::fprintf(stderr, "car display: %s is refused off the main thread\n", hwhat);
    return false;
}

bool mirrorFlip()
{
    // Flipping applies only when the game I/O singleton exists, mirror mode is on and its flip has
    // started.
    return clGameIo::isLive() && clGameIo::getInstance().isMirrorMode() &&
           clGameIo::getInstance().m_mirror_mode_start_flip;
}

// An angle in turns as a word of 65536 to the turn. Truncates like the plain
// conversion, but a wheel that has spun for a long race wraps instead of
// overflowing the word.
int angleWord(float hturns)
{
    // Example: 1.5 turns gives 98304. 70000 turns gives 4587520000, which fmod brings down to
    // 292552704. -0.25 turns keeps its sign through fmod and comes out as -16384.
    const double w = std::fmod(double(hturns) * 65536.0, 4294967296.0);
    return int(int32_t(uint32_t(int64_t(w))));
}

smpTexId lTextureReplace(const char* hname)
{
    // The body's environment map shows the glare buffer; the loader does
    // not own that texture.
    if (hname != nullptr && std::strstr(hname, "tormek_env") != nullptr && clFrameBufferObjectManager::isLive()) {
        return clFrameBufferObjectManager::getInstance().getColorTextureGLId(DRAW_BUFFER_ID_GLARE_X);
    }
    return SMP_TEX_ID_NONE;
}

void markBound(const char* hname, int hslot)
{
    if (hname == nullptr || hslot < 0 || hslot >= clCarDisp::TEXTURE_SLOT_MAX) {
        return;
    }
    // The list ends at the first entry whose def is null. A name containing any def marks its
    // slot, and the walk stops there.
    for (const SMPTEX_REPLACE* r = l_bind_list; r != nullptr && r->def != nullptr; ++r) {
        if (std::strstr(hname, r->def) != nullptr) {
            l_bind_ids[hslot] = true;
            return;
        }
    }
}

void lCarBodyTextureBindCallback(const char* hname, int hslot, int) { markBound(hname, hslot); }
void lCarTireTextureBindCallback(const char* hname, int hslot, int) { markBound(hname, hslot); }

bool anyBound(const NNS_MATERIAL_STDSHADER_DESC& d)
{
    // True when any texture slot the material uses is marked bound.
    for (int k = 0; k < d.nTex && d.pTexDesc != nullptr; ++k) {
        const int slot = d.pTexDesc[k].iTexIdx;
        if (slot >= 0 && slot < clCarDisp::TEXTURE_SLOT_MAX && l_bind_ids[slot]) {
            return true;
        }
    }
    return false;
}

NNE_BOOL materialCallback(NNS_DRAWCALLBACK_VAL* val, const float (&hbound)[4], const float (&hfree)[4])
{
    NNS_MATERIAL_STDSHADER_COLOR* color = nullptr;
    NNS_RGBA diffuse{};
    const NNS_MATERIALPTR* mp = val->pMaterial;
    if (mp != nullptr && mp->pMaterial != nullptr && (mp->fType & NNF_MATTYPE_STDSHADER)) {
        auto* d = static_cast<NNS_MATERIAL_STDSHADER_DESC*>(mp->pMaterial);
        // Tested once; a cached model keeps the answer of its first draw.
        if (d->User == 0) {
            d->User = anyBound(*d) ? 1 : 2;
        }
        if (l_cd != nullptr) {
            const float(&u)[4] = d->User == 1 ? hbound : hfree;
            // Uniform 1 gets the bound or free values, and setup makes them current before the
            // material is applied.
            l_cd->setUniform(1, u[0], u[1], u[2], u[3]);
            l_cd->setup();
        }
        if (clCarDisp::s_l_change_color && d->pColor != nullptr) {
            color = d->pColor;
            diffuse = color->Diffuse;
            color->Diffuse.r *= clCarDisp::s_l_color_r;
            color->Diffuse.g *= clCarDisp::s_l_color_g;
            color->Diffuse.b *= clCarDisp::s_l_color_b;
            // Colour channels are scaled by the tint, but alpha is replaced by it.
            color->Diffuse.a = clCarDisp::s_l_color_a;
        }
    }
    val->bModified = NNE_TRUE;
    const NNE_BOOL r = nnPutMaterialCore(val);
    if (color != nullptr) {
        // The tint is applied, not kept: a shared model must not darken a
        // little more on every draw. The next material is applied afresh.
        color->Diffuse = diffuse;
        nnInitPreviousMaterialValueGL();
    }
    return r;
}

void unit(NNS_MATRIX& m) { nnMakeUnitMatrix(&m); }

NNS_MATRIX fromCl(const clMatrix& m)
{
    NNS_MATRIX r;
    // Copies r.M's size in bytes straight from the clMatrix list, with no reordering.
    std::memcpy(r.M, m.list, sizeof r.M);
    return r;
}

}  // namespace

int lCarTireDetailForDepth(float z)
{
    // Depth is the car's view-space z. -700 gives low and -450 mid; anything from -300 up,
    // including 0 when no graphics exist, gives high.
    if (z < -600.0f) {
        return TIRE_DETAIL_LOW;
    }
    return z < -300.0f ? TIRE_DETAIL_MID : TIRE_DETAIL_HI;
}

clCarDisp::clDrawObjectWrapper::~clDrawObjectWrapper()
{
    // A cached object belongs to the cache, so only objects this wrapper built are deleted.
    if (!m_cache) {
        delete m_object;
    }
}

clCarDisp::clCarDisp(const clCarObjectParam& hparam) : m_ghost(hparam.m_ghost)
{
    // Said here; its models refuse their loads themselves.
    onMainThread("a build");
    unit(m_bonnet_matrix);
    unit(m_posture_matrix);
    unit(m_shadow_posture_matrix);
    std::memset(m_body_bind_ids, 0, sizeof m_body_bind_ids);
    std::memset(m_tire_bind_ids, 0, sizeof m_tire_bind_ids);
    for (auto& level : m_tire_node_index) {
        // -1 marks a node not found or a level not loaded; updateBasic_ skips those wheels.
        for (int& i : level) i = -1;
    }
    const int id = hparam.m_car_id;
    // An id outside the range leaves every model null, and every getter and draw then does
    // nothing.
    if (id < CAR_ID_TOP || id > CAR_ID_END) {
        std::fprintf(stderr, "car display: car id %d has no models; nothing is drawn\n", id);
        return;
    }
    if (hparam.isPlayerCar()) {
        loadPlayerCar_(hparam);
    } else {
        loadComputerCar_(hparam);
    }
    // The shadow model only ever comes from the cache; without it, shadow updates and shadow-map
    // draws do nothing.
    clDrawObject* shadow = clDrawObjectCache::isLive()
                               ? clDrawObjectCache::getInstance().getObject_(
                                     clGameIo::getShadowCarFileName(emCarId(id)))
                               : nullptr;
    if (shadow != nullptr) {
        m_shadow_model.reset(new clDrawObjectWrapper(shadow, true));
    }
    for (int level = 0; level < TIRE_DETAIL_TERMINAL; ++level) {
        if (m_tire_model[level] == nullptr) {
            continue;
        }
        for (int k = 0; k < 4; ++k) {
            m_tire_node_index[level][k] = m_tire_model[level]->m_object->getNodeIndex(l_tire_node_names[k]);
        }
    }
}

void clCarDisp::loadPlayerCar_(const clCarObjectParam& hparam)
{
    const emCarId id = hparam.m_car_id;
    static const unsigned uniforms[2] = {0, 1};
    m_body_cd.reset(new clCustomDraw(id == CAR_ID_Q3_B ? 15 : 14));
    m_tire_cd.reset(new clCustomDraw(13));
    for (clCustomDraw* cd : {m_body_cd.get(), m_tire_cd.get()}) {
        // Both custom draws get uniforms 0 and 1, zeroed. setImageEffect_ later fills uniform 0,
        // and the material callback fills uniform 1 per material.
        cd->initUniform(uniforms, 2);
        cd->setUniform(0, 0.0f, 0.0f, 0.0f, 0.0f);
        cd->setUniform(1, 0.0f, 0.0f, 0.0f, 0.0f);
    }
    l_stage_id = clGameIo::isLive() ? clGameIo::getInstance().getStageId() : STAGE_ID_NO;
    l_car_color = hparam.m_color;
    std::memset(l_bind_ids, 0, sizeof l_bind_ids);

    const smpTexLoadFileCallBack old_load = smpTexSetLoadFileCallBack(lTextureReplace);
    const smpTexLoadFileAfterCallBack old_after = smpTexSetLoadFileAfterCallBack(lCarBodyTextureBindCallback);
    // Must be set before the load, because markBound reads it while the body's textures come in.
    l_bind_list = getCarBodyExtTexReplaceList(l_stage_id, l_car_color);
    const SMPTEX_REPLACE* old_list = smpTexSetReplaceList(l_bind_list);
    m_body_model.reset(new clDrawObjectWrapper(
        new clDrawObject(clGameIo::getCarBodyFileName(id), m_body_cd.get(), nullptr), false));
    smpTexSetReplaceList(old_list);
    // The load hook is restored right after the body, so tyre textures never get the glare-buffer
    // swap.
    smpTexSetLoadFileCallBack(old_load);
    // Saved per car, because the global is overwritten by the next load or draw.
    std::memcpy(m_body_bind_ids, l_bind_ids, sizeof l_bind_ids);

    smpTexSetLoadFileAfterCallBack(lCarTireTextureBindCallback);
    l_bind_list = getCarTireExtTexReplaceList(l_stage_id);
    for (int level = 0; level < TIRE_DETAIL_TERMINAL; ++level) {
        const char* name = clGameIo::getCarTireFileName(id, emTireDetail(level));
        if (name == nullptr) {
            continue;
        }
        // Each tyre level starts with empty marks, so one level's slots never leak into another's.
        std::memset(l_bind_ids, 0, sizeof l_bind_ids);
        const SMPTEX_REPLACE* old = smpTexSetReplaceList(l_bind_list);
        m_tire_model[level].reset(new clDrawObjectWrapper(new clDrawObject(name, m_tire_cd.get(), nullptr), false));
        smpTexSetReplaceList(old);
        std::memcpy(m_tire_bind_ids[level], l_bind_ids, sizeof l_bind_ids);
        // Ends as the last level that loaded.
        m_tire_detail = emTireDetail(level);
    }
    smpTexSetLoadFileAfterCallBack(old_after);
    l_bind_list = nullptr;
}

void clCarDisp::loadComputerCar_(const clCarObjectParam& hparam)
{
    const emCarId id = hparam.m_car_id;
    // A cached object is shared. Anything built here has no custom draw and is owned by its
    // wrapper.
    auto take = [](const char* name) {
        clDrawObject* cached =
            clDrawObjectCache::isLive() ? clDrawObjectCache::getInstance().getObject_(name) : nullptr;
        return cached != nullptr ? new clDrawObjectWrapper(cached, true)
                                 : new clDrawObjectWrapper(new clDrawObject(name, nullptr, nullptr), false);
    };
    m_body_model.reset(take(clGameIo::getCarBodyFileName(id)));
    // Computer cars have no high-detail tyres: that name is never asked for.
    for (int level = TIRE_DETAIL_LOW; level < TIRE_DETAIL_HI; ++level) {
        const char* name = clGameIo::getCarTireFileName(id, emTireDetail(level));
        if (name != nullptr) {
            m_tire_model[level].reset(take(name));
            m_tire_detail = emTireDetail(level);
        }
    }
}

clCarDisp::~clCarDisp()
{
    // Said, not refused: each model hands its GL release to the main thread.
    onMainThread("a destruction");
    // Models are released before the custom draws they were built with, so none outlives its
    // custom draw.
    m_shadow_model.reset();
    for (int level = TIRE_DETAIL_TERMINAL - 1; level >= 0; --level) {
        m_tire_model[level].reset();
    }
    m_body_model.reset();
    m_body_cd.reset();
    m_tire_cd.reset();
}

void clCarDisp::setPostureMatrix_(const NNS_MATRIX& hposture_matrix, bool hadd)
{
    const bool flip = mirrorFlip();
    m_posture_matrix = hposture_matrix;
    for (int axis = 0; axis < 3; ++axis) {
        // Scales the three rotation rows by 8 and negates the first row under mirror flip; the
        // translation row keeps the given position.
        const float k = (flip && axis == 0) ? -8.0f : 8.0f;
        for (int c = 0; c < 3; ++c) {
            m_posture_matrix.M[axis * 4 + c] *= k;
        }
    }
    if (hadd) {
        // With hadd, the height becomes the given one lowered by 4.
        m_posture_matrix.M[13] = hposture_matrix.M[13] - 4.0f;
    }
}

void clCarDisp::setPostureMatrix_(const clMatrix& hposture_matrix, bool hadd)
{
    setPostureMatrix_(fromCl(hposture_matrix), hadd);
}

void clCarDisp::setScale_(float hx, float hy, float hz)
{
    const float k[3] = {hx, hy, hz};
    for (int axis = 0; axis < 3; ++axis) {
        for (int c = 0; c < 3; ++c) {
            m_posture_matrix.M[axis * 4 + c] *= k[axis];
        }
    }
}

void clCarDisp::setSuspensiton_(int hid, float hlength)
{
    // Indices outside 0..3 are ignored.
    if (hid >= 0 && hid < 4) {
        m_sus[hid] = hlength;
    }
}

// Example: hsteer 1 gives 0.075 turns, which angleWord makes 4915 in updateBasic_.
void clCarDisp::setSteer_(float hsteer) { m_steer = hsteer * (mirrorFlip() ? -0.075f : 0.075f); }

void clCarDisp::setTireRotate_(float hfront_rot, float hrear_rot)
{
    m_front_rot = hfront_rot;
    m_rear_rot = hrear_rot;
}

void clCarDisp::setImageEffect_(float hbreak_k, float hdirty_k)
{
    for (clCustomDraw* cd : {m_body_cd.get(), m_tire_cd.get()}) {
        if (cd != nullptr) {
            // A computer car has neither custom draw, so nothing is set.
            cd->setUniform(0, hbreak_k, hdirty_k, 0.0f, 0.0f);
        }
    }
}

void clCarDisp::setColor_(float hr, float hg, float hb, float ha)
{
    m_r = hr;
    m_g = hg;
    m_b = hb;
    m_a = ha;
}

void clCarDisp::setBonnetPostureMatrix_(const NNS_MATRIX& hmatrix)
{
    m_bonnet_matrix = hmatrix;
    // Once set, the bonnet matrix replaces the posture on every later update and hides the tyres;
    // nothing here clears it.
    m_use_bonnet_matrix = true;
}

void clCarDisp::setShadowPostureMatrix_(const NNS_MATRIX& hmatrix)
{
    m_shadow_posture_matrix = hmatrix;
    float* s = m_shadow_posture_matrix.M;
    for (int c = 4; c < 7; ++c) {
        // Squashes the second row to 80%, then moves the shadow 0.3 along the squashed row: a row
        // of (0,1,0) becomes (0,0.8,0) and the position drops by 0.24.
        s[c] *= 0.8f;
    }
    for (int c = 0; c < 3; ++c) {
        s[12 + c] = hmatrix.M[12 + c] + -0.3f * s[4 + c];
    }
}

void clCarDisp::setTireDetail_(emTireDetail hdetail)
{
    // Walks down from hdetail, so it ends on the lowest loaded level at or below it. With none
    // loaded, m_tire_detail is unchanged.
    for (int level = hdetail; level >= 0; --level) {
        if (level < TIRE_DETAIL_TERMINAL && m_tire_model[level] != nullptr) {
            m_tire_detail = emTireDetail(level);
        }
    }
}

clDrawObject* clCarDisp::getDrawObject_() const { return m_body_model ? m_body_model->m_object : nullptr; }

clDrawObject* clCarDisp::getDrawObjectShadow_() const { return m_shadow_model ? m_shadow_model->m_object : nullptr; }

clDrawObject* clCarDisp::getDrawObjectTire_(int hlevel) const
{
    return hlevel >= 0 && hlevel < TIRE_DETAIL_TERMINAL && m_tire_model[hlevel] ? m_tire_model[hlevel]->m_object
                                                                                 : nullptr;
}

void clCarDisp::updateBasic_()
{
    if (m_use_bonnet_matrix) {
        // The bonnet matrix is used as given, without the ×8 scaling or mirror flip.
        m_posture_matrix = m_bonnet_matrix;
    }
    if (clDrawObject* body = getDrawObject_()) {
        body->setPostureMatrix(m_posture_matrix);
    }
    setShadowPostureMatrix_(m_posture_matrix);
    // The front nodes spin with the rear rotation and the rear nodes with
    // the front one, as the models were built.
    const int front_spin = angleWord(m_rear_rot);
    const int steer = angleWord(m_steer);
    const int rear_spin = angleWord(m_front_rot);

    _nTireLODLevel = -1;
    float z = 0.0f;
    // Without a live graphics system the depth stays 0, which picks high detail.
    if (clGraphics::isLive()) {
        NNS_VECTOR at{m_posture_matrix.M[12], m_posture_matrix.M[13], m_posture_matrix.M[14]};
        NNS_VECTOR in_view;
        nnTransformVector(&in_view, &clGraphics::getInstance().getView().getCameraMatrix(), &at);
        z = in_view.z;
    }
    int level = lCarTireDetailForDepth(z);
    // Falls back to lower levels that loaded. With none, _nTireLODLevel stays -1 and the draw
    // skips the tyres.
    while (level >= 0 && m_tire_model[level] == nullptr) {
        --level;
    }
    if (level < 0) {
        return;
    }
    _nTireLODLevel = level;
    clDrawObject* tire = m_tire_model[level]->m_object;
    tire->setPostureMatrix(m_posture_matrix);
    for (int k = 0; k < 4; ++k) {
        const int node = m_tire_node_index[level][k];
        if (node < 0) {
            continue;
        }
        if (NNS_VECTOR* t = tire->getNodeTranslation(node)) {
            // The suspension length becomes the wheel node's height.
            t->y = m_sus[k];
        }
        // Only the first two wheels steer; all four spin about the first axis.
        const NNS_ROTATE_A32 r = k < 2 ? NNS_ROTATE_A32{front_spin, steer, 0} : NNS_ROTATE_A32{rear_spin, 0, 0};
        tire->setNodeRotate(node, r);
    }
}

void clCarDisp::updateDraw_()
{
    if (clDrawObject* body = getDrawObject_()) {
        body->updateDrawShadow(true, true);
    }
    if (clDrawObject* tire = getDrawObjectTire_(_nTireLODLevel)) {
        tire->updateDrawShadow(true, true);
    }
}

void clCarDisp::updateDrawShadow_()
{
    if (clDrawObject* shadow = getDrawObjectShadow_()) {
        shadow->setPostureMatrix(m_shadow_posture_matrix);
        shadow->updateDrawShadow(true, true);
    }
}

void clCarDisp::drawToShadowMap_(emDrawMode hdraw_mode, emShadowMapId hid)
{
    if (clDrawObject* shadow = getDrawObjectShadow_()) {
        shadow->drawToShadowMap(hdraw_mode, hid);
    }
}

void clCarDisp::drawAndShadow_(emDrawMode hdraw_mode, bool bTireDraw)
{
    if (!onMainThread("a draw")) {
        return;
    }
    updateBasic_();
    updateDraw_();
    // The body's saved slot marks go into the global, where the material callback reads them the
    // first time it meets each material.
    std::memcpy(l_bind_ids, m_body_bind_ids, sizeof l_bind_ids);
    l_cd = m_body_cd.get();
    s_l_color_r = m_r;
    s_l_color_g = m_g;
    s_l_color_b = m_b;
    s_l_color_a = m_a;
    // The tint stays on for the tyres too, and is switched off at the end so later models are
    // drawn untinted.
    s_l_change_color = true;
    nnSetMaterialCallback(body_callback_);
    if (clDrawObject* body = getDrawObject_()) {
        body->drawAndShadow(hdraw_mode);
    }
    // Tyres are skipped in the bonnet view and when no tyre level is loaded.
    if (bTireDraw && !m_use_bonnet_matrix && _nTireLODLevel >= 0) {
        std::memcpy(l_bind_ids, m_tire_bind_ids[_nTireLODLevel], sizeof l_bind_ids);
        l_cd = m_tire_cd.get();
        nnSetMaterialCallback(tire_callback_);
        m_tire_model[_nTireLODLevel]->m_object->drawAndShadow(hdraw_mode);
    }
    // Cleared so that draws outside this car do not run through its callbacks or its custom draw.
    nnSetMaterialCallback(nullptr);
    l_cd = nullptr;
    s_l_change_color = false;
}

NNE_BOOL clCarDisp::body_callback_(NNS_DRAWCALLBACK_VAL* val)
{
    // Uniform-1 values for body materials with and without a bound slot. Tyres use their own bound
    // set and the same free one.
    static const float bound[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    static const float free[4] = {1.0f, 1.0f, 0.0f, 0.0f};
    return materialCallback(val, bound, free);
}

NNE_BOOL clCarDisp::tire_callback_(NNS_DRAWCALLBACK_VAL* val)
{
    static const float bound[4] = {1.0f, 0.5f, 0.0f, 0.5f};
    static const float free[4] = {1.0f, 1.0f, 0.0f, 0.0f};
    return materialCallback(val, bound, free);
}
