/*
 * Draws one car's boost exhaust. start and end switch boosting. While boosting, and once after
 * end, update counts frames down and at zero launches a puff from each muffler; size, speed and
 * interval depend on own car or rival, muffler count and boost power. update also advances every
 * live puff. draw shows a stretched flame and a camera-facing ring at each muffler while boosting,
 * and the puffs at all times; puffs follow muffler positions through pointers into the vector
 * setMufflerPos fills.
 */
#include "kelmor/effect/car_eff_boost.h"

#include <cmath>
#include <cstring>

#include "kelmor/effect/car_eff_model_list.h"
#include "kelmor/effect/effect_pool_set.h"
#include "kelmor/race/game_io.h"
#include "kernel/draw_object.h"
#include "kernel/draw_primitive.h"
#include "kernel/graphics.h"

using namespace nsKelmorGameDef;

namespace {

// Index 0 is the flame stretched along the car; index 1 is the ring that faces the camera.
const char* const OBJECT_FILE_NAME[2] = {"data-kelmor/effect/ef_ch_boostobj.lno",
                                         "data-kelmor/effect/ef_ch_boostcircle.lno"};
const char* const PRIMITIVE_FILE_NAME = "data-kelmor/effect/ef_ch_boostfire.lno";

// default_rate applies below last_border and start_rate above start_border; the periods are the
// puff intervals for strong and weak boost.
struct stBoostParam {
    float default_rate;
    float start_rate;
    float start_border;
    float last_border;
    int short_period;
    int long_period;
};

// The own car splits on four mufflers or not; rivals split on one, four or any other count.
const stBoostParam& boostParam(bool hmy_car, int hmuffler_num)
{
    static const stBoostParam own4 = {0.7f, 0.2f, 0.85f, 0.13f, 3, 8};
    static const stBoostParam own = {1.0f, 0.4f, 0.95f, 0.13f, 1, 4};
    static const stBoostParam other1 = {1.3f, 0.4f, 0.95f, 0.08f, 3, 9};
    static const stBoostParam other4 = {1.0f, 0.2f, 0.8f, 0.06f, 6, 10};
    static const stBoostParam other = {1.2f, 0.4f, 0.95f, 0.08f, 4, 9};
    if (hmy_car) {
        return hmuffler_num == 4 ? own4 : own;
    }
    return hmuffler_num == 1 ? other1 : (hmuffler_num == 4 ? other4 : other);
}

// Each frame past the second, rise speed, fade rate and growth rate all increase, so the puff
// speeds up, fades faster and swells.
void UpdateBoostEffect_MyCar(clEffectObject& o)
{
    if (o.m_Frame > 2) {
        o.m_TransVec.y += 0.08f;
        o.m_fAlphaVec -= 0.06f;
        o.m_fScaleVec += 0.1f;
    }
}

void UpdateBoostEffect_RivalCar(clEffectObject& o)
{
    if (o.m_Frame > 3) {
        o.m_TransVec.y += 0.019f;
        o.m_fAlphaVec -= 0.0086f;
        o.m_fScaleVec += 0.07f;
    }
}

void UpdateBoostEffect_RivalCar1(clEffectObject& o)
{
    if (o.m_Frame > 3) {
        o.m_TransVec.y += 0.019f;
        o.m_fAlphaVec -= 0.0075f;
        o.m_fScaleVec += 0.08f;
    }
}

// Scale matrix with the three factors on the diagonal.
clMatrix diag(float hx, float hy, float hz)
{
    clMatrix m;
    m.identity();
    m.list[0] = hx;
    m.list[5] = hy;
    m.list[10] = hz;
    return m;
}

NNS_MATRIX toNn(const clMatrix& hm)
{
    NNS_MATRIX m;
    std::memcpy(m.M, hm.list, sizeof(m.M));
    return m;
}

}  // namespace

// A negative muffler count gives no mufflers, and the count is fixed here. m_bMyCarID is true only
// when the game IO is live and the player matches.
clCarEffBoost::clCarEffBoost(emCarId hcar_id, int hmuffler_num, emPlayerId hplayer_id)
    : m_vecEffect(EFFECT_NUM),
      m_vecMufflerPos(size_t(hmuffler_num > 0 ? hmuffler_num : 0), clVector3(0.0f, 0.0f, 0.0f)),
      m_CarID(hcar_id),
      _kPlayerId(hplayer_id)
{
    clCarEffModelList& list = clCarEffModelList::getInstance();
    m_pObject[0] = list.createObject(OBJECT_FILE_NAME[0]);
    m_pObject[1] = list.createObject(OBJECT_FILE_NAME[1]);
    m_pPrimitive = list.createPrimitive(PRIMITIVE_FILE_NAME);
    m_bMyCarID = clGameIo::isLive() && hplayer_id == clGameIo::getInstance().getActiveMachineId();
    m_mPosture.identity();
}

void clCarEffBoost::start()
{
    // Zeroing the counter makes the next update's decrement launch puffs at once; calling start
    // while already boosting changes nothing.
    if (!m_bBoost) {
        _nFireCreateFrameCount = 0;
        m_bBoost = true;
    }
}

void clCarEffBoost::end()
{
    // _bBoostEnd makes the next update launch one last, larger burst even though m_bBoost is
    // already false.
    if (m_bBoost) {
        _bBoostEnd = true;
        m_bBoost = false;
    }
}

void clCarEffBoost::setMufflerPos(const std::vector<clVector3>& hpos)
{
    // Copies only as many entries as both hold; extra input is ignored. The vector is never
    // resized, so pointers into it stay valid.
    const size_t n = hpos.size() < m_vecMufflerPos.size() ? hpos.size() : m_vecMufflerPos.size();
    for (size_t i = 0; i < n; ++i) {
        m_vecMufflerPos[i] = hpos[i];
    }
}

void clCarEffBoost::update(const clMatrix& hposture)
{
    if (m_bBoost || _bBoostEnd) {
        --_nFireCreateFrameCount;
        float p = 1.0f;
        int mode = 0;
        // Only players 1 to 4 read power; others use full power and mode 0. Power below 0.3
        // selects mode 1, with the long period and, for rivals, smaller and faster puffs.
        if (_kPlayerId >= PLAYER_ID_1 && _kPlayerId <= PLAYER_ID_4) {
            p = EffectBoostPower(_kPlayerId);
            mode = p < 0.3f ? 1 : 0;
        }
        const stBoostParam& bp = boostParam(m_bMyCarID, int(m_vecMufflerPos.size()));
        // For an own car without four mufflers, power 0.1 gives 1.0, 0.5 gives 0.5 and 0.97 gives
        // 0.4; the middle band is also held to 0.3..1.
        if (p < bp.last_border) {
            _fBoostEffectRate = bp.default_rate;
        } else if (p > bp.start_border) {
            _fBoostEffectRate = bp.start_rate;
        } else {
            _fBoostEffectRate = p < 0.3f ? 0.3f : (p > 1.0f ? 1.0f : p);
        }
        // The counter is reset to the period at each launch and fires once it drops below zero, so
        // a period of 3 launches every fourth frame. _bBoostEnd is cleared only after
        // createEffect_ has read it.
        if (_bBoostEnd || _nFireCreateFrameCount < 0) {
            _nFireCreateFrameCount = mode == 0 ? bp.short_period : bp.long_period;
            createEffect_(hposture, mode);
            _bBoostEnd = false;
        }
    }
    // Live puffs keep updating after boost ends, so they finish their fade.
    for (clEffectObject& o : m_vecEffect) {
        if (o.isUse()) {
            o.update();
        }
    }
    m_mPosture = hposture;
}

void clCarEffBoost::createEffect_(const clMatrix& hposture, int hmode)
{
    // Posture elements 8 to 10, normalized, give the axis that puffs are pushed back along, since
    // every speed is negative.
    clVector3 front(hposture.list[8], hposture.list[9], hposture.list[10]);
    front.normalize();
    const int n = int(m_vecMufflerPos.size());
    size_t search = 0;
    // One puff per muffler, taken by a first-fit scan that resumes after the last slot used; when
    // slots run out, the remaining mufflers get none.
    for (int i = 0; i < n; ++i) {
        while (search < m_vecEffect.size() && m_vecEffect[search].isUse()) {
            ++search;
        }
        if (search >= m_vecEffect.size()) {
            break;
        }
        clEffectObject& o = m_vecEffect[search];
        ++search;
        o.setup();
        // The -4 height offset matches the flame's offset in draw.
        o.m_Trans.init(0.0f, -4.0f, 0.0f);
        o.m_pTargetTrans = &m_vecMufflerPos[size_t(i)];
        o.m_Rot.init(0.0f, 0.0f, getRandomf(0.0f, 360.0f));
        o.m_RotVec.zero();
        o.m_fAlpha = 1.0f;
        o.m_fAlphaVec = 0.0f;
        float speed;
        if (m_bMyCarID) {
            speed = -1.5f;
            if (n != 4) {
                o.m_fScale = 0.3f;
                o.m_fScaleVec = getRandomf(0.0f, 0.16f) - 0.07f;
                o.m_fEndAlpha = 0.7f;
            } else {
                o.m_fScale = 0.2f;
                o.m_fScaleVec = getRandomf(0.0f, 0.15f) - 0.09f;
                o.m_fEndAlpha = 0.8f;
            }
            o.m_pUpdateProc = UpdateBoostEffect_MyCar;
        } else {
            // Rival growth rate falls in -0.07..0.12.
            o.m_fScaleVec = getRandomf(0.0f, 0.19f) - 0.07f;
            if (n == 1) {
                speed = hmode == 0 ? -4.5f : -7.5f;
                o.m_fScale = hmode == 0 ? 1.2f : 0.3f;
                o.m_fEndAlpha = 0.7f;
                o.m_pUpdateProc = UpdateBoostEffect_RivalCar1;
            } else if (n == 4) {
                speed = hmode == 0 ? -2.5f : -5.5f;
                o.m_fScale = hmode == 0 ? 1.3f : 0.2f;
                o.m_fEndAlpha = 0.8f;
                o.m_pUpdateProc = UpdateBoostEffect_RivalCar;
            } else {
                speed = hmode == 0 ? -5.0f : -8.0f;
                o.m_fScale = hmode == 0 ? 1.0f : 0.2f;
                o.m_fEndAlpha = 0.7f;
                o.m_pUpdateProc = UpdateBoostEffect_RivalCar;
            }
        }
        o.m_TransVec.init(front.x * speed, front.y * speed, front.z * speed);
        // The end burst is 3.5 times larger.
        if (_bBoostEnd) {
            o.m_fScale *= 3.5f;
            o.m_fEndAlpha = 0.8f;
        }
    }
}

void clCarEffBoost::draw()
{
    if (!clGraphics::isLive()) {
        return;
    }
    float view[16];
    clVector3 camera;
    EffectCurrentCamera(view, &camera);
    // Flame and ring appear only while boosting. For the own car at rate 1.0 the flame scales 19.5
    // across and 45 to 55.5 along, re-randomized each draw so it flickers.
    if (m_bBoost) {
        float s, sz;
        if (m_bMyCarID) {
            s = _fBoostEffectRate * 1.3f;
            sz = _fBoostEffectRate * 3.0f + getRandomf(0.0f, 0.7f);
        } else {
            s = _fBoostEffectRate * 2.0f;
            sz = _fBoostEffectRate * 4.0f + getRandomf(0.0f, 1.0f);
        }
        clMatrix body = diag(15.0f * s, 15.0f * s, 15.0f * sz);
        body.mul(&m_mPosture);
        if (m_pObject[0] != nullptr && m_pObject[0]->isLoad()) {
            for (size_t i = 0; i < m_vecMufflerPos.size(); ++i) {
                const clVector3& mp = m_vecMufflerPos[i];
                body.setTrans(mp.x, mp.y - 4.0f, mp.z);
                m_pObject[0]->setPostureMatrix(toNn(body));
                const bool first = i == 0;
                m_pObject[0]->update(first, first);
                m_pObject[0]->draw(DRAW_MODE_ALL);
            }
        }
        clMatrix ring;
        EffectBillboardMatrix(&ring, view);
        const clMatrix sc = diag(15.0f * s, 15.0f * s, 15.0f * s);
        ring.mul(&sc);
        // The billboard is turned half a turn about y, and each ring is placed 2 units along minus
        // the posture's z axis from its muffler.
        ring.rotateAY(3.14159265f);
        if (m_pObject[1] != nullptr && m_pObject[1]->isLoad()) {
            const float* z = &m_mPosture.list[8];
            for (const clVector3& mp : m_vecMufflerPos) {
                ring.setTrans(mp.x - 2.0f * z[0], mp.y - 2.0f * z[1] - 4.0f, mp.z - 2.0f * z[2]);
                m_pObject[1]->setPostureMatrix(toNn(ring));
                m_pObject[1]->update(true, true);
                m_pObject[1]->draw(DRAW_MODE_ALL);
            }
        }
    }
    // Puffs draw in one begin/end batch, each with a matrix rebuilt for the current view.
    if (m_pPrimitive != nullptr) {
        m_pPrimitive->begin();
        for (clEffectObject& o : m_vecEffect) {
            if (o.isUse()) {
                o.calcMatrix(view);
                o.draw(*m_pPrimitive);
            }
        }
        m_pPrimitive->end();
    }
}
