#pragma once

#include <vector>

#include "kelmor/effect/effect_object.h"
#include "base/game_def-kelmor.h"

class clDrawObject;
class clDrawPrimitive;

// A car's boost: while on, a stretched flame body and a camera-facing ring at
// every muffler; from its start until just after its end, bursts of fire
// particles that leave the mufflers backwards, rise, grow and fade.
class clCarEffBoost {
public:
    static constexpr int EFFECT_NUM = 50;

    clCarEffBoost(nsKelmorGameDef::emCarId hcar_id, int hmuffler_num, nsKelmorGameDef::emPlayerId hplayer_id);
    ~clCarEffBoost() {}
    clCarEffBoost(const clCarEffBoost&) = delete;
    clCarEffBoost& operator=(const clCarEffBoost&) = delete;

    void start();
    void end();
    void setMufflerPos(const std::vector<clVector3>& hpos);
    void update(const clMatrix& hposture);
    void draw();

    bool isBoost() const { return m_bBoost; }
    float getBoostEffectRate() const { return _fBoostEffectRate; }
    int getFireCreateFrameCount() const { return _nFireCreateFrameCount; }
    const std::vector<clEffectObject>& getEffects() const { return m_vecEffect; }
    const std::vector<clVector3>& getMufflerPos() const { return m_vecMufflerPos; }

private:
    void createEffect_(const clMatrix& hposture, int hmode);

    clDrawObject* m_pObject[2];
    clDrawPrimitive* m_pPrimitive;
    std::vector<clEffectObject> m_vecEffect;
    std::vector<clVector3> m_vecMufflerPos;
    bool m_bBoost = false;
    bool _bBoostEnd = false;
    bool m_bMyCarID = false;
    clMatrix m_mPosture;
    nsKelmorGameDef::emCarId m_CarID;
    nsKelmorGameDef::emPlayerId _kPlayerId;
    int _nFireCreateFrameCount = 0;
    float _fBoostEffectRate = 1.0f;
};

// The remaining boost power (0 to 1) of a player's car; 1 without a race.
float EffectBoostPower(nsKelmorGameDef::emPlayerId hplayer_id);
