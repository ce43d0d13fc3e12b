#pragma once

#include "carcore/grdcoll_def.h"
#include "kelmor/effect/effect_pool_set.h"
#include "base/game_def-kelmor.h"
#include "base/singleton.h"

// The puffs tyres raise by ground kind (dust, smoke, snow spray, mud) and
// the herd's dust on the ice stage: 16 fixed pools, one primitive each.
class clCarSmokeManager : public teSingleton<clCarSmokeManager>, public clEffectPoolSet {
public:
    static constexpr int POOL_NUM = 16;
    static constexpr int POOL_CARIBOU = 13;

    static void create();
    ~clCarSmokeManager() override;

    // At most one puff for tyre hid (0 FL, 1 FR, 2 RL, 3 RR). hpos is the
    // tyre's point inside its car effector; a player's puff follows it.
    void createRunSmoke(const clVector3* hpos, const clMatrix& hposture, const clVector3& hforce, int hid,
                        bool bActive, tdGroundAttribute Ground);
    // Up to two herd-dust puffs at a point.
    void createCaribouSmoke(const clVector3* hpos);
    void createLandingSmoke(const clVector3& hpos, const clMatrix& hposture, const clVector3& hforce, int hid,
                            float hheight, tdGroundAttribute Ground);
    void setNoSmokeFlg(bool hflag) { m_no_smoke_flg = hflag; }
    const clVector3& getPos() const { return m_pos; }

private:
    clCarSmokeManager();

    clVector3 m_pos;
    nsKelmorGameDef::emStageId m_stage_id;
    bool m_no_smoke_flg = false;
};

void UpdateDoro(clEffectObject& hobj);
void UpdateLandGravel(clEffectObject& hobj);
