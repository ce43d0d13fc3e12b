/*
 * Draws one car's brake-light glow model: the lit model while braking, the half model otherwise,
 * scaled by 8 and placed by the car's posture. The constructor loads both models by car id. update
 * stores the posture and marks the light ready, and draw renders nothing until update has run
 * once. When a colour other than all ones is set, draw copies it into file-level globals and
 * installs a material callback for that one draw, removing it afterwards so later draws are
 * untouched.
 */
#include "kelmor/effect/car_light.h"

#include <cstring>

#include "kelmor/effect/car_eff_model_list.h"
#include "kernel/draw_object.h"
#include "nn/nnmaterial.h"

using namespace nsKelmorGameDef;

namespace {

// Indexed by car id: column 0 is the lit model, column 1 the half model. Every row the macro makes
// uses the same lit file and one of three half files, seven rows per half file.
const char* const BRAKE_LIGHT_FILE_NAME[CAR_ID_TERMINAL][2] = {
    {"data-kelmor/effect/ef_Q1a_brake.lno", "data-kelmor/effect/ef_Q1a_brake_harf.lno"},
    {"data-kelmor/effect/ef_Q1b_brake.lno", "data-kelmor/effect/ef_Q1b_brake_harf.lno"},
    {"data-kelmor/effect/ef_Q2a_brake.lno", "data-kelmor/effect/ef_Q2a_brake_harf.lno"},
    {"data-kelmor/effect/ef_Q2b_brake.lno", "data-kelmor/effect/ef_Q2b_brake_harf.lno"},
    {"data-kelmor/effect/ef_Q3a_brake.lno", "data-kelmor/effect/ef_Q3a_brake_harf.lno"},
    {"data-kelmor/effect/ef_Q3b_brake.lno", "data-kelmor/effect/ef_Q3b_brake_harf.lno"},
#define KL_OC(n) {"data-kelmor/effect/ef_Q1a_brake.lno", "data-kelmor/effect/ef_Q" #n "oc_brake_harf.lno"}
    KL_OC(1), KL_OC(1), KL_OC(1), KL_OC(1), KL_OC(1), KL_OC(1), KL_OC(1),
    KL_OC(2), KL_OC(2), KL_OC(2), KL_OC(2), KL_OC(2), KL_OC(2), KL_OC(2),
    KL_OC(3), KL_OC(3), KL_OC(3), KL_OC(3), KL_OC(3), KL_OC(3), KL_OC(3),
#undef KL_OC
};

// The tint the callback reads; they are globals because the callback gets no pointer back to its
// light. draw overwrites them before each tinted draw.
float l_color_r = 1.0f, l_color_g = 1.0f, l_color_b = 1.0f, l_color_a = 1.0f;

// Only materials whose fType has this bit are read as standard-shader descriptions; any other
// material is passed on unchanged, with only bModified set.
const Uint32 MATTYPE_BIT2 = 2;

// Tints the material being set for this draw only: the shared model keeps
// its own colours, so the change is made on a copy.
NNE_BOOL body_callback(NNS_DRAWCALLBACK_VAL* val)
{
    NNS_DRAWCALLBACK_VAL v = *val;
    NNS_MATERIALPTR mp;
    NNS_MATERIAL_STDSHADER_DESC desc;
    NNS_MATERIAL_STDSHADER_COLOR color;
    if (val->pMaterial != nullptr && (val->pMaterial->fType & MATTYPE_BIT2) && val->pMaterial->pMaterial != nullptr) {
        desc = *static_cast<const NNS_MATERIAL_STDSHADER_DESC*>(val->pMaterial->pMaterial);
        const NNS_MATERIAL_STDSHADER_COLOR* own = nullptr;
        // The object's own material at the same index gives the base diffuse, so the tint
        // multiplies the model's colour. When the index is out of range, the tint replaces the
        // colour outright. Example: own red 0.5 times tint 0.8 gives 0.4. Alpha always takes the
        // tint's value.
        if (val->pObject != nullptr && val->iMaterial >= 0 && val->iMaterial < val->pObject->nMaterial) {
            const NNS_MATERIALPTR& om = val->pObject->pMatPtrList[val->iMaterial];
            if ((om.fType & MATTYPE_BIT2) && om.pMaterial != nullptr) {
                own = static_cast<const NNS_MATERIAL_STDSHADER_DESC*>(om.pMaterial)->pColor;
            }
        }
        if (desc.pColor != nullptr) {
            color = *desc.pColor;
            if (own != nullptr) {
                color.Diffuse.r = own->Diffuse.r * l_color_r;
                color.Diffuse.g = own->Diffuse.g * l_color_g;
                color.Diffuse.b = own->Diffuse.b * l_color_b;
            } else {
                color.Diffuse.r = l_color_r;
                color.Diffuse.g = l_color_g;
                color.Diffuse.b = l_color_b;
            }
            color.Diffuse.a = l_color_a;
            desc.pColor = &color;
        }
        // desc, color and mp are locals, so the changed material lives only for the
        // nnPutMaterialCore call below.
        mp = *val->pMaterial;
        mp.pMaterial = &desc;
        v.pMaterial = &mp;
    }
    v.bModified = NNE_TRUE;
    val->bModified = NNE_TRUE;
    return nnPutMaterialCore(&v);
}

}  // namespace

// An id outside the range leaves both models null, and draw then draws nothing.
clCarLight::clCarLight(emCarId hcar_id) : m_CarId(hcar_id), m_draw_pos(0.0f, 0.0f, 0.0f)
{
    m_pObject[0] = m_pObject[1] = nullptr;
    if (hcar_id >= CAR_ID_TOP && hcar_id < CAR_ID_TERMINAL) {
        clCarEffModelList& list = clCarEffModelList::getInstance();
        m_pObject[0] = list.createObject(BRAKE_LIGHT_FILE_NAME[hcar_id][0]);
        m_pObject[1] = list.createObject(BRAKE_LIGHT_FILE_NAME[hcar_id][1]);
    }
    m_mPosture.identity();
    m_BrakeLightPos[0].zero();
    m_BrakeLightPos[1].zero();
}

void clCarLight::update(const clMatrix& hposture)
{
    m_mPosture = hposture;
    // draw checks this flag, so a light that was never updated stays invisible.
    m_InitFlg = true;
}

void clCarLight::setColor(float hr, float hg, float hb, float ha)
{
    m_r = hr;
    m_g = hg;
    m_b = hb;
    m_a = ha;
}

void clCarLight::draw()
{
    // Cleared first so that an early return reports no tint.
    m_tinted = false;
    if (!m_InitFlg) {
        return;
    }
    clMatrix m;
    m.identity();
    m.list[0] = 8.0f;
    m.list[5] = 8.0f;
    m.list[10] = 8.0f;
    m.mul(&m_mPosture);
    // Exact compare: any channel other than 1 turns tinting on.
    const bool tint = m_r != 1.0f || m_g != 1.0f || m_b != 1.0f || m_a != 1.0f;
    if (tint) {
        l_color_r = m_r;
        l_color_g = m_g;
        l_color_b = m_b;
        l_color_a = m_a;
        nnSetMaterialCallback(body_callback);
        m_tinted = true;
    }
    // Drop below the brake-light node: 4.1 for two car ids, 4.4 for the rest. Example: a node at
    // (10, 5, 0) with posture third row (0, 0, 1) puts the model at (10, 0.6, -0.2), which is 0.2
    // back along that row.
    m_light_pos = (m_CarId == CAR_ID_Q2_B || m_CarId == CAR_ID_Q3_B) ? 4.1f : 4.4f;
    const float* z = &m_mPosture.list[8];
    const clVector3& p = m_BrakeLightPos[0];
    m_draw_pos.init(p.x - 0.2f * z[0], p.y - 0.2f * z[1] - m_light_pos, p.z - 0.2f * z[2]);
    m.setTrans(m_draw_pos.x, m_draw_pos.y, m_draw_pos.z);
    clDrawObject* o = m_pObject[m_bBrakeLight ? 0 : 1];
    if (o != nullptr && o->isLoad()) {
        NNS_MATRIX nm;
        std::memcpy(nm.M, m.list, sizeof(nm.M));
        o->setPostureMatrix(nm);
        o->update(true, true);
        o->draw(DRAW_MODE_ALL);
    }
    if (tint) {
        // Removed so that objects drawn later are not tinted.
        nnSetMaterialCallback(nullptr);
    }
}
