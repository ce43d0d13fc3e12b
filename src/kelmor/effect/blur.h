#pragma once

#include <memory>

#include "kernel/fbo_id.h"

class clSpriteManager;

// The race's speed blur: while active it lays zoomed, swinging copies of a
// scene picture over the bound target, opaque at the screen edge and fading
// towards an inner rectangle, and adds flickering speed lines. Main thread only.
class clBlur {
public:
    typedef enum _emBlurType {
        BLUR_TYPE_SUBJECTIVE = 0,  // driver's view
        BLUR_TYPE_OBJECTIVE = 1,   // view from behind
        BULR_TYPE_TERM = 2,
    } emBlurType;

    static constexpr int LayerNumMax = 10;
    static constexpr int LayerNumDef = 4;
    static constexpr float LayerScalingMax = 2.0f;
    static constexpr float LayerScalingDef = 1.6f;
    static constexpr float Alpha = 0.7f;
    static constexpr float UP_K = 0.05f;
    static constexpr float DOWN_K = -0.2f;
    static constexpr float BoostWaight = 1.5f;

    clBlur();
    virtual ~clBlur();
    clBlur(const clBlur&) = delete;
    clBlur& operator=(const clBlur&) = delete;

    void setViewType(emBlurType h) { m_view_type = h; }
    void setState(bool h) { m_state = h; }
    // A fade that is not a number counts as none.
    void setFeadPer(float h);
    void setFocusLine(bool h) { m_focus_line_flag = h; }
    // Held to 0..LayerNumMax and at most LayerScalingMax.
    void setLayerNum(int h);
    void setLayerScaling(float h);

    // Draws into the bound target from the colour picture of source.
    void draw(emDrawBufferId source);

    emBlurType getViewType() const { return m_view_type; }
    float getScaling() const { return m_scaling; }
    float getSwing() const { return m_swing; }
    float getSign() const { return m_sign; }
    float getFead() const { return m_fead; }
    bool getState() const { return m_state; }
    bool getFocusLine() const { return m_focus_line_flag; }
    int getCenterLineAnimFrame() const { return m_center_line_anim_frame; }

private:
    void drawLayers_(float zoom, float edge_alpha);
    void drawLines_(float edge_alpha);

    emBlurType m_view_type = BLUR_TYPE_SUBJECTIVE;
    int m_layer_num = LayerNumDef;
    float m_layer_scaling = LayerScalingDef;
    float m_scaling = 0.0f;
    float m_swing = 0.1f;
    float m_sign = 1.0f;
    float m_fead = 1.0f;
    bool m_state = false;
    bool m_focus_line_flag = false;
    int m_center_line_anim_frame = 0;
    std::unique_ptr<clSpriteManager> m_spr_mgr;
    bool m_said_no_source = false;
};
