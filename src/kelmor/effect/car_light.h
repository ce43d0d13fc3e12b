#pragma once

#include "carcore/mmath.h"
#include "base/game_def-kelmor.h"

class clDrawObject;

// The glow of a car's brake lights: the lit model while the car brakes, the
// dimmer half model otherwise, at the brake-light node, tinted with the
// car's colour while the car is drawn transparent.
class clCarLight {
public:
    explicit clCarLight(nsKelmorGameDef::emCarId hcar_id);
    ~clCarLight() {}
    clCarLight(const clCarLight&) = delete;
    clCarLight& operator=(const clCarLight&) = delete;

    void setBrakeLightPos(const clVector3& hpos) { m_BrakeLightPos[0] = hpos; }
    void update(const clMatrix& hposture);
    void setBrake(bool hbrake) { m_bBrakeLight = hbrake; }
    void setColor(float hr, float hg, float hb, float ha);
    void draw();

    bool isBrake() const { return m_bBrakeLight; }
    bool isInit() const { return m_InitFlg; }
    const clDrawObject* getObject(int hi) const { return m_pObject[hi]; }
    // The translation the last drawn model was placed at.
    const clVector3& getDrawPos() const { return m_draw_pos; }
    // Whether the last draw installed the tint callback.
    bool wasTinted() const { return m_tinted; }

private:
    clDrawObject* m_pObject[2];
    clMatrix m_mPosture;
    nsKelmorGameDef::emCarId m_CarId;
    clVector3 m_BrakeLightPos[2];
    bool m_bBrakeLight = false;
    bool m_InitFlg = false;
    float m_light_pos = 0.0f;
    float m_r = 1.0f, m_g = 1.0f, m_b = 1.0f, m_a = 1.0f;
    clVector3 m_draw_pos;
    bool m_tinted = false;
};
