/*
 * Owns two fixed slot tables, 21 car effectors and 64 break effects, and creates and destroys the
 * effect sub-systems. Every slot filled gets a fresh generation from a counter shared by both
 * tables. A car handle carries slot and generation, a break handle packs both into one int, and
 * lookups refuse a handle whose generation no longer matches its slot. update stores the camera
 * mode, steps the effectors, frees finished break effects and steps the other systems. draw picks
 * its parts by an emTypeId bit mask.
 */
#include "kelmor/effect/effect_manager.h"

#include "kelmor/effect/boost_bonus_manager.h"
#include "kelmor/effect/car_broken_piece_manager.h"
#include "kelmor/effect/car_eff_model_list.h"
#include "kelmor/effect/car_smoke_manager.h"
#include "kelmor/effect/car_spark_manager.h"
#include "kelmor/effect/effect_water.h"
#include "kelmor/effect/fgl_effector.h"

using namespace nsFglEffName;

namespace {

// Live break effects a kind may have at once; other kinds are refused.
int fglCap(_emFglEffType htype)
{
    switch (htype) {
    case FGLEFF_TYPE_SMOKE: return 24;
    case FGLEFF_TYPE_EXPLOSION: return 16;
    case FGLEFF_TYPE_FIRE: return 16;
    case FGLEFF_TYPE_SNOW: return 8;
    case FGLEFF_TYPE_ICE: return 4;
    default: return 0;
    }
}

// A break effect seen from outside the car, from it in the chase view, or
// from the driver's seat.
enum emViewType { VWTYPE_OBJECTIVE_NORMAL = 0, VWTYPE_OBJECTIVE_VOLUME = 1, VWTYPE_SUBJECTIVE = 2 };

// The generation of every effector made, counted on across managers: a
// handle kept from an earlier race's manager never matches an effector of a
// later one. It wraps well before a break handle (generation times 64 plus
// the slot) would overflow the int. Main thread only.
int l_generation = 0;

int nextGeneration()
{
    // Runs from 1 to 1000000 and never returns 0, so an unused slot's generation 0 is never handed
    // out. Example: 1000000 wraps to 1.
    l_generation = l_generation % 1000000 + 1;
    return l_generation;
}

}  // namespace

void clEffectManager::create(bool hattract)
{
    if (sm_instance == nullptr) {
        sm_instance = new clEffectManager(hattract);
    }
}

clEffectManager::clEffectManager(bool hattract)
    : m_vecpCarEffector(CAR_EFFECTOR_NUM, nullptr),
      m_vecpFglEffector(FGL_EFFECTOR_NUM, nullptr),
      m_vecFglEffectorSize(FGL_EFFECTOR_NUM, FGLEFF_TYPE_NONE),
      m_fgl_generation(FGL_EFFECTOR_NUM, 0),
      m_car_generation(CAR_EFFECTOR_NUM, 0)
{
    // Each only when absent: a scene that made one keeps it.
    clCarEffModelList::create();
    clFglEffModelList::create();
    clCarSmokeManager::create();
    clCarSparkManager::create();
    clEffectWater::create(hattract);
    clBoostBonusManager::create();
    clCarBrokenPieceManager::create();
}

clEffectManager::~clEffectManager()
{
    // Effectors are deleted before the sub-systems are destroyed, and the two model lists go last,
    // after every manager.
    for (clCarEffector*& e : m_vecpCarEffector) {
        delete e;
        e = nullptr;
    }
    for (clFglEffector*& e : m_vecpFglEffector) {
        delete e;
        e = nullptr;
    }
    m_vecpCarEffector.clear();
    m_vecpFglEffector.clear();
    clCarBrokenPieceManager::destroy();
    clBoostBonusManager::destroy();
    clEffectWater::destroy();
    clCarSmokeManager::destroy();
    clCarSparkManager::destroy();
    clFglEffModelList::destroy();
    clCarEffModelList::destroy();
}

clCarEffectorHandle clEffectManager::createCarEffector(const clDrawObject* hcar, nsKelmorGameDef::emCarId hcar_id,
                                                       bool hactive, nsKelmorGameDef::emPlayerId player_id)
{
    for (int i = 0; i < CAR_EFFECTOR_NUM; ++i) {
        if (m_vecpCarEffector[size_t(i)] == nullptr) {
            m_vecpCarEffector[size_t(i)] = new clCarEffector(hcar, hcar_id, hactive, player_id);
            // A new generation per fill makes earlier handles to this slot stop matching.
            m_car_generation[size_t(i)] = nextGeneration();
            return clCarEffectorHandle(i, m_car_generation[size_t(i)]);
        }
    }
    return clCarEffectorHandle();
}

void clEffectManager::deleteCarEffector(clCarEffectorHandle& hhandle)
{
    if (clCarEffector* e = findCarEffector_(hhandle)) {
        delete e;
        m_vecpCarEffector[size_t(hhandle.getHandle())] = nullptr;
    }
    // The handle is cleared even when stale, so a second delete does nothing.
    hhandle = clCarEffectorHandle();
}

clCarEffector* clEffectManager::findCarEffector_(const clCarEffectorHandle& hhandle) const
{
    const int h = hhandle.getHandle();
    // A handle finds its effector only while the slot is occupied and still holds the handle's
    // generation.
    if (!checkCarEffectorHandle(h) || m_car_generation[size_t(h)] != hhandle.getGeneration()) {
        return nullptr;
    }
    return m_vecpCarEffector[size_t(h)];
}

clCarEffector* clCarEffectorHandle::get_() const
{
    // Null once the manager is gone, so a handle may outlive it.
    return clEffectManager::isLive() ? clEffectManager::getInstance().findCarEffector_(*this) : nullptr;
}

bool clEffectManager::checkCarEffectorHandle(int hhandle) const
{
    return hhandle >= 0 && hhandle < CAR_EFFECTOR_NUM && m_vecpCarEffector[size_t(hhandle)] != nullptr;
}

int clEffectManager::createFglEffector(_emFglEffType heff_type, const NNS_VECTOR& htrs, const clVector3& hforce,
                                       bool his_player)
{
    int slot = -1;
    for (int i = 0; i < FGL_EFFECTOR_NUM; ++i) {
        if (m_vecpFglEffector[size_t(i)] == nullptr) {
            slot = i;
            break;
        }
    }
    // The free slot is found first, but nothing changes if the cap then refuses.
    if (slot < 0) {
        return -1;
    }
    // Non-player effects use the normal view. A player's effect uses the driver's view when the
    // camera mode stored by the last update is non-zero, otherwise the chase view.
    const int view = !his_player ? VWTYPE_OBJECTIVE_NORMAL
                                 : (m_camera_mode != 0 ? VWTYPE_SUBJECTIVE : VWTYPE_OBJECTIVE_VOLUME);
    int count = 0;
    // Counts live effects of this kind by the kind table; empty slots hold FGLEFF_TYPE_NONE.
    for (_emFglEffType t : m_vecFglEffectorSize) {
        count += t == heff_type ? 1 : 0;
    }
    // A kind with cap 0 is always refused. Example: with 16 explosions live, a 17th gets -1.
    if (count >= fglCap(heff_type)) {
        return -1;
    }
    m_vecpFglEffector[size_t(slot)] = new clFglEffector(heff_type, htrs, hforce, view);
    m_vecFglEffectorSize[size_t(slot)] = heff_type;
    m_fgl_generation[size_t(slot)] = nextGeneration();
    // Handle = generation × 64 + slot. Example: generation 5 in slot 3 gives 323, and 323 % 64 = 3
    // and 323 / 64 = 5 recover them.
    return m_fgl_generation[size_t(slot)] * FGL_EFFECTOR_NUM + slot;
}

bool clEffectManager::checkFglEffectorHandle(int hhandle) const
{
    // Rejects -1, the refusal value, before the modulo.
    if (hhandle < 0) {
        return false;
    }
    const size_t slot = slotOf_(hhandle);
    return m_vecpFglEffector[slot] != nullptr && m_fgl_generation[slot] == hhandle / FGL_EFFECTOR_NUM;
}

void clEffectManager::createAnimalEffector(nsKelmorGameDef::emStageId hstage, clDrawObject* hmodel)
{
    m_vecpAnimalEffector.setup(hstage, hmodel);
}

void clEffectManager::checkDeleteFglEffector_()
{
    for (size_t i = 0; i < m_vecpFglEffector.size(); ++i) {
        clFglEffector* e = m_vecpFglEffector[i];
        if (e == nullptr) {
            continue;
        }
        // Frees effects whose kind has no cap or that report they are no longer shown. Resetting
        // the kind frees its place in the per-kind count.
        if (fglCap(m_vecFglEffectorSize[i]) == 0 || !e->isDisp()) {
            delete e;
            m_vecpFglEffector[i] = nullptr;
            m_vecFglEffectorSize[i] = FGLEFF_TYPE_NONE;
        }
    }
}

void clEffectManager::update(int hcamera_mode)
{
    m_camera_mode = hcamera_mode;
    for (clCarEffector* e : m_vecpCarEffector) {
        if (e != nullptr) e->update();
    }
    for (size_t i = 0; i < m_vecpFglEffector.size(); ++i) {
        if (m_vecpFglEffector[i] != nullptr && fglCap(m_vecFglEffectorSize[i]) > 0) {
            m_vecpFglEffector[i]->update();
        }
    }
    // Runs after the step, so an effect that stops showing frees its slot in the same frame.
    checkDeleteFglEffector_();
    if (clEffectWater::isLive()) clEffectWater::getInstance().update(hcamera_mode);
    if (clBoostBonusManager::isLive()) clBoostBonusManager::getInstance().update(hcamera_mode);
    m_vecpAnimalEffector.Create();
}

void clEffectManager::draw(emTypeId hid)
{
    // Example masks: TYPE_ID_NOT_BONUS (15) draws sparks, break effects, water and car effectors
    // but not the bonus. TYPE_ID_TERM (17) draws only the car effectors and the bonus.
    if ((hid & TYPE_ID_CAR_SPARK) && clCarSparkManager::isLive()) {
        clCarSparkManager::getInstance().draw();
    }
    if (hid & TYPE_ID_FRAGILE) {
        for (size_t i = 0; i < m_vecpFglEffector.size(); ++i) {
            if (m_vecpFglEffector[i] != nullptr && fglCap(m_vecFglEffectorSize[i]) > 0) {
                m_vecpFglEffector[i]->draw();
            }
        }
    }
    if ((hid & TYPE_ID_WATER) && clEffectWater::isLive()) {
        clEffectWater::getInstance().draw();
    }
    if ((hid & TYPE_ID_BOOST_BONUS) && clBoostBonusManager::isLive()) {
        clBoostBonusManager::getInstance().draw();
    }
    if (hid & TYPE_ID_CAR) {
        for (clCarEffector* e : m_vecpCarEffector) {
            if (e != nullptr) e->draw();
        }
    }
}

void clEffectManager::break_light_draw()
{
    for (clCarEffector* e : m_vecpCarEffector) {
        if (e != nullptr) e->break_light_draw();
    }
}
