#pragma once

#include <memory>

#include "carcore/mmath.h"
#include "kernel/fbo_id.h"
#include "base/singleton.h"
#include "kernel/view.h"

class clShaderGauss;

enum emShadowMapId : int {
    SHADOW_MAP_ID_DEFAULT = 0,  // car shadows
    SHADOW_MAP_ID_STAGE = 1,
    SHADOW_MAP_ID_SOFT = 2,  // work buffer of the blur
    SHADOW_MAP_ID_TERMINAL = 3,
};

enum emShadowMapTexture {
    SHADOW_MAP_TEXTURE_COLOR = 0,
    SHADOW_MAP_TEXTURE_DEPTH = 1,
    SHADOW_MAP_TEXTURE_TERMINAL = 2,
};

enum emDropShadowId {
    DROP_SHADOW_ID_CAR = 0,
    DROP_SHADOW_ID_STAGE = 1,
    DROP_SHADOW_ID_TERMINAL = 2,
};

// Shadows rendered from a light camera into three square frame buffers, the
// car map softened by a two-pass blur, handed to the standard shader as a
// texture, a texture matrix and a colour; and the per-stage light placement
// read from "data-kelmor/config/shadow_map_conf.nut". Main thread only.
class clShadowMap : public teSingleton<clShadowMap> {
public:
    class clConfig {
    public:
        struct stShadowState {
            clVector3 ligth_pos;
            float target_front_offset;
            float shadow_col_r;
            float shadow_col_g;
            float shadow_col_b;
        };
        static const int STAGE_NUM = 4;

        // Reads the script at hfile; all zero and not loaded when it fails.
        explicit clConfig(const char* hfile = "data-kelmor/config/shadow_map_conf.nut");
        bool isLoad() const { return m_is_load; }
        const stShadowState& getShadowState(int stage, int kind) const { return m_drop_shadow_state[stage][kind]; }

    private:
        bool m_is_load = false;
        stShadowState m_drop_shadow_state[STAGE_NUM][DROP_SHADOW_ID_TERMINAL];
    };

    // False (and no instance) when the blur shader is missing.
    static bool create();
    ~clShadowMap() override;

    bool isError() const { return m_error; }
    emDrawBufferId getDrawBufferId(emShadowMapId id) const { return m_draw_buffer_id[id]; }
    float getWidth() const { return m_width; }
    float getHeight() const { return m_height; }
    unsigned getMapNameColor(emShadowMapId id) const;
    unsigned getMapNameDepth(emShadowMapId id) const;
    clView& getLightView() { return m_light_view; }
    const clView& getLightView() const { return m_light_view; }
    const float* getMapMatrix(emShadowMapId id) const { return m_map_matrix[id].M; }
    emShadowMapId getWorkingShadowMapId() const { return m_working_shadow_map_id; }

    void setLightPosition(float x, float y, float z) { m_light_position.init(x, y, z); }
    void setLightPosition(const clVector3& v) { m_light_position = v; }
    void setTargetPosition(float x, float y, float z) { m_light_target_position.init(x, y, z); }
    void setTargetPosition(const clVector3& v) { m_light_target_position = v; }
    void setTargetPosture(const clMatrix& m) { m_light_target_posture = m; }
    void setShadowColor(emShadowMapId id, float r, float g, float b);

    void beginMakeShadowMap(emShadowMapId id);
    void endMakeShadowMap();
    void makeSoftShadow(emShadowMapId id);
    void setMaterialControlShadowMap(emShadowMapId id);
    // A development view of a map in the screen's corner.
    void draw(emShadowMapId id, emShadowMapTexture texture);

    const clConfig& getConfig() const { return m_config; }
    const clVector3* getConfLigthPos(int stage, int kind) const
    {
        return &m_config.getShadowState(stage, kind).ligth_pos;
    }
    float getConfTargetFrontOffset(int stage, int kind) const
    {
        return m_config.getShadowState(stage, kind).target_front_offset;
    }
    float getConfShadowColorR(int stage, int kind) const { return m_config.getShadowState(stage, kind).shadow_col_r; }
    float getConfShadowColorG(int stage, int kind) const { return m_config.getShadowState(stage, kind).shadow_col_g; }
    float getConfShadowColorB(int stage, int kind) const { return m_config.getShadowState(stage, kind).shadow_col_b; }

private:
    clShadowMap();
    void calcShadowMapMatrix_();
    void restoreFrameBuffer_();

    bool m_error = false;
    std::unique_ptr<clShaderGauss> m_gauss_shader;
    emDrawBufferId m_draw_buffer_id[3];
    emShadowMapId m_working_shadow_map_id;
    float m_width = 0.0f;
    float m_height = 0.0f;
    NNS_MATRIX44 m_map_matrix[3];
    float m_shadow_col_r[3];
    float m_shadow_col_g[3];
    float m_shadow_col_b[3];
    clView m_light_view;
    clVector3 m_light_position;
    clVector3 m_light_target_position;
    clMatrix m_light_target_posture;
    emDrawBufferId m_restore_fbo = DRAW_BUFFER_ID_TERMINAL;
    clConfig m_config;
};
