/*
 * Runs a break's fire: four flame slots and two rings of 24 smoke slots, black and grey, reused by
 * frame number. createEffect_ starts one flame at m_pos carried through m_posture, and on odd
 * frames it also starts one smoke of each colour. The constructor emits frame 0 at once. After
 * that, update emits only while m_frame is below 30 and m_isCreate is set, then advances all three
 * lists and clears the flag. setPosture and setPosition set the flag, so each move yields one
 * emission. draw renders black smoke, then grey smoke, then flames.
 */
#include "kelmor/effect/fgl_eff_fire.h"

#include <cstring>

#include "kelmor/effect/fgl_eff_common.h"
#include "nn/nnmath.h"

using namespace nsFglEffName;

namespace {

void startSmoke(clEffectObject& hobj, const clVector3& hat)
{
    hobj.setup();
    hobj.m_Trans = hat;
    // Smoke rises 1.96 to 3.5 per update, starting at scale 3 and shrinking and fading at random
    // rates.
    hobj.m_TransVec.init(0.0f, getRandomf(1.96f, 3.5f), 0.0f);
    hobj.m_Rot.init(0.0f, 180.0f, 0.0f);
    hobj.m_RotVec.zero();
    hobj.m_fScale = 3.0f;
    hobj.m_fScaleVec = getRandomf(-0.05f, -0.078f);
    hobj.m_fAlpha = 1.0f;
    hobj.m_fAlphaVec = getRandomf(-0.04f, -0.05f);
    hobj.m_pTargetTrans = nullptr;
}

}  // namespace

// Each flame ends at frame 60.
void UpdateFlgFire(clEffectObject& hobj) { FglEffEndAt(hobj, 60); }

clFglEffFire::clFglEffFire(const NNS_VECTOR& hpos, const clVector3&, int)
    : m_fire_name(PRIM_NAME_FIRE),
      m_fire_obj_list(FIRE_NUM),
      m_smoke_blk_name(PRIM_NAME_SMOKE_BLACK),
      m_smoke_blk_obj_list(SMOKE_NUM),
      m_smoke_gry_name(PRIM_NAME_SMOKE_GRAY),
      m_smoke_gry_obj_list(SMOKE_NUM),
      m_pos(hpos.x, hpos.y, hpos.z),
      m_frame(0),
      m_isCreate(true),
      m_disp(true)
{
    // An identity posture makes m_pos a world position until setPosture supplies a piece's matrix.
    nnMakeUnitMatrix(&m_posture);
    createEffect_(0);
}

void clFglEffFire::setPosture(const float (&hposture)[16])
{
    // Copies the 16 floats and asks for an emission in the next update.
    std::memcpy(m_posture.M, hposture, sizeof(m_posture.M));
    m_isCreate = true;
}

void clFglEffFire::setPosition(const NNS_VECTOR& hpos)
{
    m_pos.init(hpos.x, hpos.y, hpos.z);
    m_isCreate = true;
}

void clFglEffFire::createEffect_(int hframe)
{
    // w = 1 transforms m_pos as a point, so the posture's translation applies.
    const NNS_VECTORFAST src = {m_pos.x, m_pos.y, m_pos.z, 1.0f};
    NNS_VECTORFAST dst = {0.0f, 0.0f, 0.0f, 1.0f};
    nnTransformVectorFast(&dst, &m_posture, &src);
    const clVector3 at(dst.x, dst.y, dst.z);

    // Frames 0, 4, 8 and so on share slot 0, so a new flame replaces one that may still burn. For
    // example, frame 6 uses slot 2.
    clEffectObject& f = m_fire_obj_list[size_t(hframe % FIRE_NUM)];
    f.setup();
    f.m_Trans = at;
    f.m_TransVec.zero();
    f.m_Rot.init(0.0f, 180.0f, 0.0f);
    f.m_RotVec.zero();
    f.m_fScale = 2.0f;
    f.m_fScaleVec = -0.05f;
    f.m_fAlpha = 1.0f;
    f.m_fAlphaVec = getRandomf(-0.05f, -0.059f);
    f.m_pTargetTrans = nullptr;
    f.m_pUpdateProc = UpdateFlgFire;

    // Only odd frames emit smoke. Frame 25 takes slot 25 % 24 = 1, replacing the smoke of frame 1.
    if (hframe % 2 == 1) {
        startSmoke(m_smoke_blk_obj_list[size_t(hframe % SMOKE_NUM)], at);
        startSmoke(m_smoke_gry_obj_list[size_t(hframe % SMOKE_NUM)], at);
    }
}

void clFglEffFire::update()
{
    if (m_frame < EMIT_FRAMES && m_isCreate) {
        createEffect_(m_frame);
    }
    const bool flames = FglEffUpdateList(m_fire_obj_list);
    const bool black = FglEffUpdateList(m_smoke_blk_obj_list);
    const bool gray = FglEffUpdateList(m_smoke_gry_obj_list);
    m_disp = flames || black || gray;
    // m_frame stops at 30, so later moves no longer start flames.
    if (m_frame < EMIT_FRAMES) {
        ++m_frame;
    }
    // Cleared every update, so a fire whose position is not set again emits nothing more.
    m_isCreate = false;
}

void clFglEffFire::draw()
{
    if (!m_disp) {
        return;
    }
    float camera[16];
    FglEffCurrentCamera(camera);
    FglEffDrawList(camera, m_smoke_blk_obj_list, m_smoke_blk_name);
    FglEffDrawList(camera, m_smoke_gry_obj_list, m_smoke_gry_name);
    FglEffDrawList(camera, m_fire_obj_list, m_fire_name);
}
