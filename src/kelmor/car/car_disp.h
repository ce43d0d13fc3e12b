#pragma once

#include <memory>

#include "carcore/mmath.h"
#include "kelmor/car/car_object_param.h"
#include "base/game_def-kelmor.h"
#include "kernel/draw_def.h"
#include "kernel/shadow_map.h"
#include "nn/nnmaterial.h"
#include "nn/nntypes.h"

class clCustomDraw;
class clDrawObject;

// Draws one race car: body, tyres at one of three levels of detail and a flat
// shadow. Turns the wheel nodes, swaps body and tyre textures by stage and
// cabinet colour while the models load, and tints the car while it draws.
// Player cars load their own models; computer cars and all shadows share
// those of the draw-object cache. Main thread only.
class clCarDisp {
public:
    enum { TEXTURE_SLOT_MAX = 256 };

    // A model and whether the draw-object cache owns it.
    class clDrawObjectWrapper {
    public:
        clDrawObjectWrapper(clDrawObject* hobject, bool hcache) : m_object(hobject), m_cache(hcache) {}
        virtual ~clDrawObjectWrapper();
        clDrawObjectWrapper(const clDrawObjectWrapper&) = delete;
        clDrawObjectWrapper& operator=(const clDrawObjectWrapper&) = delete;

        clDrawObject* m_object;
        bool m_cache;
    };

    explicit clCarDisp(const clCarObjectParam& hparam);
    virtual ~clCarDisp();
    clCarDisp(const clCarDisp&) = delete;
    clCarDisp& operator=(const clCarDisp&) = delete;

    void setPostureMatrix_(const NNS_MATRIX& hposture_matrix, bool hadd);
    void setPostureMatrix_(const clMatrix& hposture_matrix, bool hadd);
    void setScale_(float hx, float hy, float hz);
    void setSuspensiton_(int hid, float hlength);
    void setSteer_(float hsteer);
    void setTireRotate_(float hfront_rot, float hrear_rot);
    void setImageEffect_(float hbreak_k, float hdirty_k);
    void setColor_(float hr, float hg, float hb, float ha);
    void setBonnetPostureMatrix_(const NNS_MATRIX& hmatrix);
    void setShadowPostureMatrix_(const NNS_MATRIX& hmatrix);
    void setTireDetail_(nsKelmorGameDef::emTireDetail hdetail);
    NNS_MATRIX* getPostureMatrixPtr_() { return &m_posture_matrix; }
    clDrawObject* getDrawObject_() const;
    clDrawObject* getDrawObjectShadow_() const;
    clDrawObject* getDrawObjectTire_(int hlevel) const;

    void update()
    {
        m_use_bonnet_matrix = false;
        update_();
    }
    void update_() { updateBasic_(); }
    void updateDraw_();
    void updateDrawShadow_();
    void drawToShadowMap_(emDrawMode hdraw_mode, emShadowMapId hid);
    void drawAndShadow_(emDrawMode hdraw_mode, bool bTireDraw);

    bool m_ghost = false;
    bool m_use_bonnet_matrix = false;
    NNS_MATRIX m_bonnet_matrix;
    std::unique_ptr<clCustomDraw> m_body_cd;
    std::unique_ptr<clCustomDraw> m_tire_cd;
    std::unique_ptr<clDrawObjectWrapper> m_body_model;
    std::unique_ptr<clDrawObjectWrapper> m_tire_model[nsKelmorGameDef::TIRE_DETAIL_TERMINAL];
    int m_tire_node_index[nsKelmorGameDef::TIRE_DETAIL_TERMINAL][4];
    nsKelmorGameDef::emTireDetail m_tire_detail = nsKelmorGameDef::TIRE_DETAIL_LOW;
    std::unique_ptr<clDrawObjectWrapper> m_shadow_model;
    bool m_body_bind_ids[TEXTURE_SLOT_MAX];
    bool m_tire_bind_ids[nsKelmorGameDef::TIRE_DETAIL_TERMINAL][TEXTURE_SLOT_MAX];
    float m_steer = 0.0f;
    float m_front_rot = 0.0f;
    float m_rear_rot = 0.0f;
    NNS_MATRIX m_posture_matrix;
    NNS_MATRIX m_shadow_posture_matrix;
    float m_sus[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float m_r = 1.0f, m_g = 1.0f, m_b = 1.0f, m_a = 1.0f;
    int _nTireLODLevel = -1;

    // The tint handed to the material callbacks while one car draws.
    static bool s_l_change_color;
    static float s_l_color_r, s_l_color_g, s_l_color_b, s_l_color_a;

    static NNE_BOOL body_callback_(NNS_DRAWCALLBACK_VAL* val);
    static NNE_BOOL tire_callback_(NNS_DRAWCALLBACK_VAL* val);

    void updateBasic_();

private:
    void loadPlayerCar_(const clCarObjectParam& hparam);
    void loadComputerCar_(const clCarObjectParam& hparam);
};

// The tyre detail level for a car at view depth z (negative in front of the
// camera): 0 beyond 600, 1 beyond 300, else 2.
int lCarTireDetailForDepth(float z);
