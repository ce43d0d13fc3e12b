/*
 * Builds a set of particle pools and pairs each one, by index, with a draw primitive made from a
 * model file. Update, target release and draw are passed on to every pool in turn. Draw reads the
 * camera once and hands each pool that has a primitive the view, the camera position and a squared
 * clip distance. Two free helpers give a tyre's horizontal side vector and the current camera.
 */
#include "kelmor/effect/effect_pool_set.h"

#include <cstring>
#include <string>

#include "kelmor/effect/car_eff_model_list.h"
#include "kernel/draw_primitive.h"
#include "kernel/graphics.h"

namespace {

// A squared distance: 2000 × 2000 = 4,000,000, so pools can compare squared lengths without a
// square root.
const float DRAW_CLIP2 = 4000000.0f;

}  // namespace

clVector3 EffectTireSide(const clMatrix& hposture, int hid)
{
    // Elements 0 and 2 of the posture matrix are the X and Z parts of the car's X axis; the Y part
    // is dropped to keep the vector horizontal.
    clVector3 side(hposture.list[0], 0.0f, hposture.list[2]);
    if (hid == 1 || hid == 3) {
        side.x = -side.x;
        side.z = -side.z;
    }
    side.normalize();
    return side;
}

void EffectCurrentCamera(float (&hview)[16], clVector3* hcamera)
{
    clView& v = clGraphics::getInstance().getView();
    std::memcpy(hview, v.getCameraMatrix().M, sizeof(hview));
    const NNS_MATRIX& inv = v.getInvertCameraMatrix();
    // The camera's world position is the translation part (elements 12 to 14) of the inverse
    // camera matrix.
    hcamera->init(inv.M[12], inv.M[13], inv.M[14]);
}

clEffectPoolSet::clEffectPoolSet(const char* hdir, const char* const* hfiles, const int* hcapacity, int hnum)
{
    // Reserving first means the vector does not reallocate while the pools are added one at a
    // time.
    m_pool.reserve(size_t(hnum));
    for (int i = 0; i < hnum; ++i) {
        const std::string file = std::string(hdir) + hfiles[i];
        // m_vecPrimitive[i] and m_pool[i] stay parallel. A primitive may come back null; that pool
        // still updates but draw skips it.
        m_vecPrimitive.push_back(clCarEffModelList::getInstance().createPrimitive(file.c_str()));
        m_pool.emplace_back(hcapacity[i]);
    }
}

void clEffectPoolSet::update()
{
    for (clEffectPool& p : m_pool) {
        p.update();
    }
}

void clEffectPoolSet::fillForTest()
{
    for (clEffectPool& p : m_pool) {
        // take() is called until it returns null, so every idle particle of the pool is used.
        while (clEffectObject* o = p.take()) {
            o->m_fScale = 1.0f;
            o->m_fAlpha = 1.0f;
            o->m_fAlphaVec = 0.0f;
        }
    }
}

void clEffectPoolSet::releaseTarget(const clVector3* hbegin, const clVector3* hend)
{
    for (clEffectPool& p : m_pool) {
        p.releaseTarget(hbegin, hend);
    }
}

void clEffectPoolSet::draw()
{
    if (!clGraphics::isLive()) {
        return;
    }
    float view[16];
    clVector3 camera;
    // The camera is read once and shared by every pool in this draw.
    EffectCurrentCamera(view, &camera);
    for (size_t i = 0; i < m_pool.size(); ++i) {
        if (m_vecPrimitive[i] != nullptr) {
            m_pool[i].draw(*m_vecPrimitive[i], view, camera, DRAW_CLIP2);
        }
    }
}
