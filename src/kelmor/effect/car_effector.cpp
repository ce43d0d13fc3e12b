/*
 * Connects one car's model and per-frame status to its effects. The constructor finds the tyre,
 * muffler and brake-light nodes by name for the car id. Each frame the car actor sets the posture,
 * force, tyre state and camera values. Then update runs the boost, tyre, skid-mark, light and
 * spark steps in that order, reading node points through nodeWorldPos. Effects are only spawned in
 * view, but the timers and counters run regardless.
 */
#include "kelmor/effect/car_effector.h"

#include <cstdio>

#include "kelmor/effect/car_broken_piece_manager.h"
#include "kelmor/effect/car_eff_boost.h"
#include "kelmor/effect/car_eff_squeal.h"
#include "kelmor/effect/car_light.h"
#include "kelmor/effect/car_smoke_manager.h"
#include "kelmor/effect/car_spark_manager.h"
#include "kelmor/effect/effect_water.h"
#include "kelmor/race/game_io.h"
#include "kernel/draw_object.h"

using namespace nsKelmorGameDef;

namespace {

struct stNullList {
    int tire_num;
    const char* const* tire;
    int brake_light_num;
    const char* const* brake_light;
    int muffler_num;
    const char* const* muffler;
};

const char* const TIRE[4] = {"NULL_TIRE_FL", "NULL_TIRE_FR", "NULL_TIRE_RL", "NULL_TIRE_RR"};
const char* const BRAKE[1] = {"NULL_BRAKE_00"};
const char* const MAFF[4] = {"NULL_MAFF_00", "NULL_MAFF_01", "NULL_MAFF_02", "NULL_MAFF_03"};

namespace nsQ1_A { const stNullList NullList = {4, TIRE, 1, BRAKE, 1, MAFF}; }
namespace nsQ1_B { const stNullList NullList = {4, TIRE, 1, BRAKE, 1, MAFF}; }
namespace nsQ2_A { const stNullList NullList = {4, TIRE, 1, BRAKE, 1, MAFF}; }
namespace nsQ2_B { const stNullList NullList = {4, TIRE, 1, BRAKE, 4, MAFF}; }
namespace nsQ3_A { const stNullList NullList = {4, TIRE, 1, BRAKE, 2, MAFF}; }
namespace nsQ3_B { const stNullList NullList = {4, TIRE, 1, BRAKE, 4, MAFF}; }
namespace nsQ1_OC { const stNullList NullList = {4, TIRE, 1, BRAKE, 1, MAFF}; }
namespace nsQ2_OC { const stNullList NullList = {4, TIRE, 1, BRAKE, 1, MAFF}; }
namespace nsQ3_OC { const stNullList NullList = {4, TIRE, 1, BRAKE, 1, MAFF}; }

// Indexed by car id; several car ids share one list.
const stNullList* const NullNameList[CAR_ID_TERMINAL] = {
    &nsQ1_A::NullList,  &nsQ1_B::NullList,  &nsQ2_A::NullList,  &nsQ2_B::NullList,  &nsQ3_A::NullList,
    &nsQ3_B::NullList,  &nsQ1_OC::NullList, &nsQ1_OC::NullList, &nsQ1_OC::NullList, &nsQ1_OC::NullList,
    &nsQ1_OC::NullList, &nsQ1_OC::NullList, &nsQ1_OC::NullList, &nsQ2_OC::NullList, &nsQ2_OC::NullList,
    &nsQ2_OC::NullList, &nsQ2_OC::NullList, &nsQ2_OC::NullList, &nsQ2_OC::NullList, &nsQ2_OC::NullList,
    &nsQ3_OC::NullList, &nsQ3_OC::NullList, &nsQ3_OC::NullList, &nsQ3_OC::NullList, &nsQ3_OC::NullList,
    &nsQ3_OC::NullList, &nsQ3_OC::NullList,
};

// Indexed by stage and compared with the value set by setCameraLength2; read as squared lengths,
// 160000 is a distance of 400 and 640000 a distance of 800.
const float EffectClipLength[STAGE_ID_TERMINAL] = {160000.0f, 640000.0f, 640000.0f, 360000.0f};

void setupNodeIndex(std::vector<int>& o_vecrIndex, const clDrawObject* i_pCar, int, const char* const* i_pNodeName,
                    int i_IndexMax)
{
    o_vecrIndex.clear();
    // Names not found on the model, or every name when there is no model, are skipped, so the
    // result may hold fewer indices than names.
    o_vecrIndex.reserve(size_t(i_IndexMax));
    for (int i = 0; i < i_IndexMax; ++i) {
        const int index = i_pCar != nullptr ? i_pCar->getNodeIndex(i_pNodeName[i]) : -1;
        if (index >= 0) {
            o_vecrIndex.push_back(index);
        }
    }
}

}  // namespace

clCarEffector::clCarEffector(const clDrawObject* hcar, emCarId hcar_id, bool hactive, emPlayerId player_id)
    : m_pLight(new clCarLight(hcar_id)),
      m_pCar(hcar),
      m_CarId(hcar_id),
      m_bActive(hactive),
      m_OldPos(0.0f, 0.0f, 0.0f),
      m_Force(0.0f, 0.0f, 0.0f),
      m_corpos(0.0f, 0.0f, 0.0f)
{
    m_mPosture.identity();
    for (clVector3& p : m_TirePos) p.zero();
    for (clVector3& p : m_obje_gene_pos) p.zero();
    const int stage = clGameIo::isLive() ? clGameIo::getInstance().getStageId() : STAGE_ID_GRAND_CANYON;
    // Without a game io the default stage is used; a stage id outside the table falls back to
    // entry 0.
    _fEffectClipLength = EffectClipLength[stage >= 0 && stage < STAGE_ID_TERMINAL ? stage : 0];
    // Ids outside the table set m_bError, which makes update and draw return at once; the node
    // vectors then stay empty.
    if (hcar_id >= CAR_ID_TOP && hcar_id <= CAR_ID_END) {
        const stNullList& n = *NullNameList[hcar_id];
        setupNodeIndex(m_vecMufflerIndex, hcar, hcar_id, n.muffler, n.muffler_num);
        setupNodeIndex(m_vecBrakeLightIndex, hcar, hcar_id, n.brake_light, n.brake_light_num);
        setupNodeIndex(m_vecTireIndex, hcar, hcar_id, n.tire, n.tire_num);
    } else {
        m_bError = true;
        std::fprintf(stderr, "car effector: car id %d has no node names; the car shows no effects\n", int(hcar_id));
    }
    // Sized to the mufflers actually found, which is also the count the boost is built with.
    m_vecMufflerPos.assign(m_vecMufflerIndex.size(), clVector3(0.0f, 0.0f, 0.0f));
    m_pBoost.reset(new clCarEffBoost(hcar_id, int(m_vecMufflerIndex.size()), player_id));
    m_pSqueal.reset(new clCarEffSqueal());
    // Only active cars get a water handle; otherwise it stays -1 and the tyre step skips water.
    if (hactive && clEffectWater::isLive()) {
        m_water_handle = clEffectWater::getInstance().getHandle(hcar_id);
    }
}

clCarEffector::~clCarEffector()
{
    // Sparks that read this car's position end first.
    if (clCarSparkManager::isLive()) {
        clCarSparkManager::getInstance().endSparksOf(&m_corpos);
    }
    // Puffs and pieces that ride this car's tyres stop reading them now.
    if (clCarSmokeManager::isLive()) {
        clCarSmokeManager::getInstance().releaseTarget(m_TirePos, m_TirePos + 4);
    }
    if (clCarBrokenPieceManager::isLive()) {
        clCarBrokenPieceManager::getInstance().releaseTarget(m_TirePos, m_TirePos + 4);
    }
}

void clCarEffector::setMatrix(const clMatrix& hm)
{
    // The old translation is saved before it is overwritten, so getMoveLength2 measures the move
    // from one setMatrix to the next.
    m_OldPos.init(m_mPosture.list[12], m_mPosture.list[13], m_mPosture.list[14]);
    m_mPosture = hm;
}

void clCarEffector::setBrake(bool hbrake) { m_pLight->setBrake(hbrake); }

void clCarEffector::setColor(float hr, float hg, float hb, float ha) { m_pLight->setColor(hr, hg, hb, ha); }

void clCarEffector::CreateSparkRequest(clOBB::emObbSurfaceIndex hdirection)
{
    // Faces outside F to R are ignored; a repeat request resets the count to 10 rather than adding
    // to it.
    if (hdirection >= clOBB::OBB_ID_F && hdirection <= clOBB::OBB_ID_R) {
        m_generation_count[hdirection] = GENERATION_COUNT;
    }
}

void clCarEffector::CreateSparkRequest(const clVector3* hpos, clVector3*)
{
    // The offset is taken from m_corpos, the car position at the last spark step. A slot holding a
    // zero vector is free, and when all five are taken the request is dropped.
    for (int j = 0; j < OBJECT_SPARK_NUM; ++j) {
        clVector3& o = m_obje_gene_pos[j];
        if (o.x == 0.0f && o.y == 0.0f && o.z == 0.0f) {
            o.init(hpos->x - m_corpos.x, hpos->y - m_corpos.y, hpos->z - m_corpos.z);
            m_ocje_gene_count[j] = OBJECT_GENERATION_COUNT;
            return;
        }
    }
}

float clCarEffector::getMoveLength2() const
{
    clVector3 d(m_mPosture.list[12] - m_OldPos.x, m_mPosture.list[13] - m_OldPos.y, m_mPosture.list[14] - m_OldPos.z);
    return d.calcLength2();
}

clVector3 clCarEffector::nodeWorldPos(int hindex, float hdown) const
{
    // Without a model or node translation, the result is the world origin, not the car position.
    const NNS_VECTOR* t = m_pCar != nullptr ? m_pCar->getNodeTranslation(hindex) : nullptr;
    clVector3 r(0.0f, 0.0f, 0.0f);
    if (t == nullptr) {
        return r;
    }
    const float m = clGameIo::isLive() && clGameIo::getInstance().isMirrorMode() ? -1.0f : 1.0f;
    // The node translation is scaled by 8 before the posture maps it: a node at x 0.5 lands 4
    // units along the car's X axis, or -4 in mirror mode.
    m_mPosture.calcVector(&r, 8.0f * t->x * m, 8.0f * t->y - hdown, 8.0f * t->z);
    return r;
}

void clCarEffector::update()
{
    if (m_bError) {
        return;
    }
    updateBoostEffect_();
    updateTireEffect_();
    updateSquealEffect_();
    updateLight_();
    updateSpark_();
}

void clCarEffector::updateBoostEffect_()
{
    // The count drops once per update and start is called on each of those updates: startBoost(3)
    // gives three starts, then end on every update after.
    if (m_BoostCount != 0) {
        --m_BoostCount;
        m_pBoost->start();
    } else {
        m_pBoost->end();
    }
    for (size_t i = 0; i < m_vecMufflerIndex.size(); ++i) {
        m_vecMufflerPos[i] = nodeWorldPos(m_vecMufflerIndex[i], 0.0f);
    }
    m_pBoost->setMufflerPos(m_vecMufflerPos);
    m_pBoost->update(m_mPosture);
}

void clCarEffector::updateTireEffect_()
{
    if (m_no_effect_flg) {
        return;
    }
    // Tyre points refresh only when all four tyre nodes were found; otherwise they keep their
    // earlier values.
    if (m_vecTireIndex.size() >= 4) {
        for (int i = 0; i < 4; ++i) {
            m_TirePos[i] = nodeWorldPos(m_vecTireIndex[size_t(i)], 10.0f);
        }
    }
    // Squared values: the car must have moved more than 1 unit since the last setMatrix, and its
    // force must be at least 18 long.
    if (getMoveLength2() > 1.0f && m_Force.calcLength2() >= 324.0f) {
        // The timer counts down only on qualifying updates: from 0 it emits at once, then 2, 1 and
        // 0 pass and the next one emits, so smoke comes every third such update and pieces every
        // fifth.
        if (--m_SmokeTimer < 0) {
            m_SmokeTimer = 2;
            if (inView_() && clCarSmokeManager::isLive()) {
                for (int i = 0; i < 4; ++i) {
                    if (!m_bTireFly[i]) {
                        clCarSmokeManager::getInstance().createRunSmoke(&m_TirePos[i], m_mPosture, m_Force, i,
                                                                        m_bActive, m_TireAttr[i]);
                    }
                }
            }
        }
        if (--m_PieceTimer < 0) {
            m_PieceTimer = 4;
            if (inView_() && clCarBrokenPieceManager::isLive()) {
                for (int i = 0; i < 4; ++i) {
                    if (!m_bTireFly[i]) {
                        clCarBrokenPieceManager::getInstance().createRunSmoke(&m_TirePos[i], m_mPosture, m_Force,
                                                                              i, m_bActive, m_TireAttr[i]);
                    }
                }
            }
        }
    }
    if (m_water_handle >= 0 && clEffectWater::isLive()) {
        clEffectWater& w = clEffectWater::getInstance();
        w.setPostureMatrix(m_water_handle, m_mPosture.list);
        w.setTireFly(m_water_handle, m_bTireFly[0], m_bTireFly[1], m_bTireFly[2], m_bTireFly[3]);
    }
}

void clCarEffector::updateSquealEffect_()
{
    // Skidding counts only inside the clip length with a camera dot that is not positive; passing
    // false still lets the squeal update fade and close the marks.
    const bool flag = _fCameraLength <= _fEffectClipLength && _fCameraDot <= 0.0f ? m_bSqueal : false;
    m_pSqueal->update(m_TirePos, m_mPosture, m_TireAttr, flag, m_bTireFly);
}

void clCarEffector::updateLight_()
{
    // A model without a brake-light node shows no brake light.
    if (m_vecBrakeLightIndex.empty()) {
        return;
    }
    m_pLight->setBrakeLightPos(nodeWorldPos(m_vecBrakeLightIndex[0], 0.0f));
    m_pLight->update(m_mPosture);
}

void clCarEffector::updateSpark_()
{
    // Set before the manager check, so object-spark offsets always refer to this frame's position.
    m_corpos.init(m_mPosture.list[12], m_mPosture.list[13], m_mPosture.list[14]);
    if (!clCarSparkManager::isLive()) {
        return;
    }
    clCarSparkManager& sparks = clCarSparkManager::getInstance();
    sparks.update(&m_corpos);
    for (int k = 0; k < 4; ++k) {
        if (m_generation_count[k] != 0) {
            if (inView_()) {
                sparks.createCollisionSpark(&m_corpos, m_mPosture, m_Force, clOBB::emObbSurfaceIndex(k), m_CarId);
            }
            // Counts fall even while the car is out of view, so a burst first seen late is
            // shorter.
            --m_generation_count[k];
        }
    }
    for (int j = 0; j < OBJECT_SPARK_NUM; ++j) {
        clVector3& o = m_obje_gene_pos[j];
        if (o.x == 0.0f && o.y == 0.0f && o.z == 0.0f) {
            continue;
        }
        // A slot emits for ten updates and is freed on the update after its count reaches zero.
        if (m_ocje_gene_count[j] != 0) {
            if (inView_()) {
                sparks.createCollisionSpark(&m_corpos, m_mPosture, m_Force, &o);
            }
            --m_ocje_gene_count[j];
        } else {
            o.zero();
        }
    }
}

void clCarEffector::draw()
{
    // Skid marks draw even while the car is set to show no effects; only the boost is hidden then.
    if (m_bError || _fCameraLength > _fEffectClipLength || !(_fCameraDot < 0.0f)) {
        return;
    }
    if (!m_no_effect_flg) {
        m_pBoost->draw();
    }
    m_pSqueal->draw();
}

void clCarEffector::break_light_draw()
{
    // Read as squared lengths, half the clip is about 0.71 of the clip distance; with 160000, the
    // light draws up to about 283 units.
    if (_fCameraLength <= 0.5f * _fEffectClipLength && _fCameraDot < 0.0f) {
        m_pLight->draw();
    }
}
