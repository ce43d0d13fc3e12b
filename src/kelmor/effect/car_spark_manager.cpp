/*
 * Keeps the sparks of car collisions in three lists, one per group, each drawn with its own model
 * primitive and a shared texture. update records the car's movement since the previous call as a
 * force. The two createCollisionSpark forms build sparks through add_, placing face sparks with
 * launchPoint_ and setKindPos. Each spark keeps the car-position pointer it was made with, and
 * endSparksOf matches that pointer to drop a car's sparks. draw or advance runs pass_ once per
 * frame to delete faded sparks and step the rest; only draw issues GL calls.
 */
#include "kelmor/effect/car_spark_manager.h"

#include <GL/gl.h>

#include <cmath>

#include "kelmor/effect/car_eff_model_list.h"
#include "kelmor/effect/car_spark.h"
#include "kelmor/effect/effect_object.h"
#include "kelmor/effect/effect_texture.h"
#include "kernel/draw_primitive.h"
#include "kernel/graphics.h"
#include "nn/nnmath.h"
#include "nn/nnstdshader.h"

using namespace nsKelmorGameDef;

namespace {

// Model files by group index: the constructor pushes them in this order, so group g draws with the
// primitive built from entry g.
const char* const MODEL_FILE_NAME[clCarSparkManager::GROUP_NUM] = {"data-kelmor/effect/ef_ch_hit_line.lno",
                                                                   "data-kelmor/effect/ef_ch_hit_rub.lno",
                                                                   "data-kelmor/effect/ef_ch_hit_rubmaru.lno"};

}  // namespace

void clCarSparkManager::create()
{
    // Only the first call builds the instance; later calls leave it as it is.
    if (sm_instance == nullptr) {
        sm_instance = new clCarSparkManager();
    }
}

clCarSparkManager::clCarSparkManager() : m_force(0.0f, 0.0f, 0.0f), m_befor_pos(0.0f, 0.0f, 0.0f)
{
    m_texture.reset(new clEffectTexture("./data-kelmor/effect/", "ef_ch_hit_rub.dds"));
    m_vecPrimitive.reserve(GROUP_NUM);
    for (const char* f : MODEL_FILE_NAME) {
        // The car model list must already exist here; pass_ tests each primitive for null before
        // calling begin.
        m_vecPrimitive.push_back(clCarEffModelList::getInstance().createPrimitive(f));
    }
    // Paired with finishClass in the destructor.
    clCarSpark::initClass();
}

clCarSparkManager::~clCarSparkManager()
{
    m_texture.reset();
    for (std::list<clCarSpark*>& g : m_vecSparkEffect) {
        for (clCarSpark* s : g) delete s;
        g.clear();
    }
    clCarSpark::finishClass();
}

void clCarSparkManager::update(const clVector3* hnow_pos)
{
    // m_befor_pos starts at zero, so the first call gives the force (1, 1, 1) instead of a
    // displacement, as does any call whose previous x is exactly 0. Otherwise the force is the
    // frame's movement: from (10, 0, 5) to (12, 0, 4) it is (2, 0, -1).
    if (m_befor_pos.x != 0.0f) {
        m_force.init(hnow_pos->x - m_befor_pos.x, hnow_pos->y - m_befor_pos.y, hnow_pos->z - m_befor_pos.z);
    } else {
        m_force.init(1.0f, 1.0f, 1.0f);
    }
    m_befor_pos = *hnow_pos;
}

void clCarSparkManager::setKindPos(clVector3* hpos, emCarId hcar_id, clOBB::emObbSurfaceIndex hdirection) const
{
    // Q1_A is left as is. Q2_B drops 3.0, Q3_B drops 3.5 and any other kind drops 2.5; a left face
    // moves x by -1 and any other face by +1. Example: the left-face point (8, 7.5, 15) of another
    // kind becomes (7, 5.0, 15).
    if (hcar_id == CAR_ID_Q1_A) {
        return;
    }
    hpos->y -= hcar_id == CAR_ID_Q2_B ? 3.0f : (hcar_id == CAR_ID_Q3_B ? 3.5f : 2.5f);
    hpos->x += hdirection == clOBB::OBB_ID_L ? -1.0f : 1.0f;
}

void clCarSparkManager::setDirectionPos(const clMatrix& hposture, clOBB::emObbSurfaceIndex hdirection,
                                        clVector3* hret) const
{
    static const float local[4][3] = {{0, 5, 22}, {0, 10, -22}, {-9, 10, 10}, {9, 10, 10}};
    // Rows are read by the face's enum value; a face outside OBB_ID_F to OBB_ID_R leaves hret
    // untouched.
    if (hdirection < clOBB::OBB_ID_F || hdirection > clOBB::OBB_ID_R) {
        return;
    }
    const float* l = local[hdirection];
    hposture.calcVector(hret, l[0], l[1], l[2]);
}

clVector3 clCarSparkManager::launchPoint_(const clVector3* hpos, const clMatrix& hposture,
                                          clOBB::emObbSurfaceIndex hdirection, emCarId hcar_id) const
{
    // Local launch height is 7.5. Front sets z 20 and back sets z -25; left sets x 8 and right
    // sets x -8, each side with a random z from 10 to 20.
    clVector3 p(0.0f, 7.5f, 0.0f);
    switch (hdirection) {
    case clOBB::OBB_ID_F: p.z = 20.0f; break;
    case clOBB::OBB_ID_B: p.z = -25.0f; break;
    case clOBB::OBB_ID_L: p.x = 8.0f; p.z = getRandomf(10.0f, 20.0f); break;
    default: p.x = -8.0f; p.z = getRandomf(10.0f, 20.0f); break;
    }
    setKindPos(&p, hcar_id, hdirection);
    clVector3 w;
    // The car position is subtracted after the posture transform, so the result is relative to
    // hpos, which add_ hands to the spark as its local centre.
    hposture.calcVector(&w, p.x, p.y, p.z);
    w.sub(hpos);
    return w;
}

bool clCarSparkManager::add_(int hgroup, const clMatrix& hposture, const clVector3& hpos, const clVector3& hforce,
                             clVector3* hlocal, int hcreate_id)
{
    clCarSpark* s = new clCarSpark(hposture, &hpos, hforce, hlocal, hcreate_id);
    if (s == nullptr) {
        return false;
    }
    // A spark that reports an error is discarded, and false makes the caller stop emitting.
    if (s->isError()) {
        delete s;
        return false;
    }
    m_vecSparkEffect[hgroup].push_back(s);
    return true;
}

void clCarSparkManager::createCollisionSpark(clVector3* hpos, const clMatrix& hposture, const clVector3& hforce,
                                             clOBB::emObbSurfaceIndex hdirection, emCarId hcar_id)
{
    if (clCarSpark::isEmpty()) {
        return;
    }
    const float L3 = hforce.calcLength() / 3.0f;
    const bool along = hdirection == clOBB::OBB_ID_F || hdirection == clOBB::OBB_ID_B;
    // Example: the force (3, 0, 4) has length 5. x is then 1.0 to 1.3, plus up to ±5 on the front
    // or back; y is 0 minus up to 0.83; z is 4/3 minus 0.5 to 1.5, about -0.17 to 0.83.
    auto launchForce = [&]() {
        clVector3 f;
        f.x = getRandomf(1.0f, 1.3f) * hforce.x / 3.0f;
        if (along) f.x += getRandomf(-5.0f, 5.0f);
        f.y = hforce.y - getRandomf(0.0f, 0.5f) * L3;
        f.z = hforce.z / 3.0f - getRandomf(0.5f, 1.5f);
        return f;
    };
    // Run 1: five streaks while group 0 is below its limit.
    for (int k = 0; k < 5; ++k) {
        if (groupSize(0) >= ARRAY_MAX) break;
        const clVector3 pos = launchPoint_(hpos, hposture, hdirection, hcar_id);
        clVector3 f = launchForce();
        // Each component is scaled by 0.1 to 1, so group 0 streaks are weaker and vary more than
        // group 1's.
        f.x *= getRandomf(0.1f, 1.0f);
        f.y *= getRandomf(0.1f, 1.0f);
        f.z *= getRandomf(0.1f, 1.0f);
        // One failed build ends the whole call, later runs included.
        if (!add_(0, hposture, pos, f, hpos, 0)) return;
    }
    // Run 2: two streaks into group 1, still under group 0's limit.
    for (int k = 0; k < 2; ++k) {
        if (groupSize(0) >= ARRAY_MAX) break;
        const clVector3 pos = launchPoint_(hpos, hposture, hdirection, hcar_id);
        if (!add_(1, hposture, pos, launchForce(), hpos, 0)) return;
    }
    // Run 3: one point into group 2 while group 1 is below its limit.
    if (groupSize(1) >= ARRAY_MAX) return;
    const clVector3 pos = launchPoint_(hpos, hposture, hdirection, hcar_id);
    // Creation id 1 keeps this spark out of the long-matrix step that pass_ gives id 0 sparks.
    add_(2, hposture, pos, launchForce(), hpos, 1);
}

void clCarSparkManager::createCollisionSpark(clVector3* hpos, const clMatrix& hposture, const clVector3& hforce,
                                             clVector3* hobject_pos)
{
    if (clCarSpark::isEmpty()) {
        return;
    }
    const float L = hforce.calcLength();
    for (int k = 0; k < 18; ++k) {
        // Points rise 5 to 10 above the contact. x and z take a signed random part, up to a third
        // of the force's component. y keeps the force's y minus -0.2 to 0.5 of a third of its
        // length, so it may also gain slightly.
        const clVector3 pos(hobject_pos->x, hobject_pos->y + getRandomf(5.0f, 10.0f), hobject_pos->z);
        clVector3 f;
        f.x = getRandomf(-1.0f, 1.0f) * hforce.x / 3.0f;
        f.y = hforce.y - getRandomf(-0.2f, 0.5f) * L / 3.0f;
        f.z = getRandomf(-1.0f, 1.0f) * hforce.z / 3.0f;
        if (!add_(2, hposture, pos, f, hpos, 2)) return;
    }
}

void clCarSparkManager::endSparksOf(const clVector3* hpos)
{
    for (std::list<clCarSpark*>& g : m_vecSparkEffect) {
        for (auto it = g.begin(); it != g.end();) {
            // Compares addresses, not values: only sparks built with this same position object
            // end.
            if ((*it)->getLocalCenter() == hpos) {
                delete *it;
                it = g.erase(it);
            } else {
                ++it;
            }
        }
    }
}

void clCarSparkManager::draw()
{
    if (clGraphics::isLive()) {
        pass_(true);
    }
}

void clCarSparkManager::advance() { pass_(false); }

void clCarSparkManager::pass_(bool hdraw)
{
    NNS_MATRIX inv;
    // Advancing passes the unit matrix in place of the inverted camera matrix to calcMatrixLong.
    nnMakeUnitMatrix(&inv);
    if (hdraw) {
        inv = clGraphics::getInstance().getView().getInvertCameraMatrix();
    }
    for (int g = 0; g < GROUP_NUM; ++g) {
        std::list<clCarSpark*>& list = m_vecSparkEffect[g];
        // Empty groups skip both the render-state setup and the begin/end pair.
        if (list.empty()) {
            continue;
        }
        if (hdraw) {
            NNS_MATRIX unit, m;
            nnMakeUnitMatrix(&unit);
            nnMultiplyMatrix(&m, &unit, &inv);
            nnSetPrimitive3DMatrix(&m);
            nnSetPrimitiveBlend(NNE_PRIM_BLEND_BLEND);
            nnSetPrimitiveTexNum(m_texture->list(), 0);
            nnBeginDrawPrimitive3D(NNE_PRIM3D_FMT_PCT, NNE_PRIM_ALPHABLEND_ON, NNE_PRIM_LIGHT_ENABLE,
                                   NNE_PRIM_CULL_NONE);
            if (m_vecPrimitive[size_t(g)] != nullptr) {
                m_vecPrimitive[size_t(g)]->begin();
            }
        }
        for (auto it = list.begin(); it != list.end();) {
            clCarSpark* s = *it;
            // A spark at zero opacity is deleted before stepping, so one that fades in this pass
            // is still drawn once and removed on the next.
            if (s->getAlpha() <= 0.0f) {
                delete s;
                it = list.erase(it);
                continue;
            }
            s->update();
            if (s->getCreateId() == 0) {
                s->calcMatrixLong(inv.M);
            }
            if (hdraw) {
                // Color is set to opaque white before each spark's draw and again after the group
                // ends.
                glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
                s->draw();
            }
            ++it;
        }
        if (hdraw) {
            nnEndDrawPrimitive3D();
            glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        }
    }
}
