#pragma once

#include "carcore/grdcoll_def.h"
#include "kelmor/effect/effect_pool_set.h"
#include "base/game_def-kelmor.h"
#include "base/singleton.h"

// The clods of earth, snow and ice that tyres throw up, and the mud
// splashes of muddy ground: 12 fixed pools of 600.
class clCarBrokenPieceManager : public teSingleton<clCarBrokenPieceManager>, public clEffectPoolSet {
public:
    static constexpr int POOL_NUM = 12;
    static constexpr int ARRAY_MAX = 600;

    static void create();
    ~clCarBrokenPieceManager() override;

    // Up to seven pieces (three for a computer car) for tyre hid.
    void createRunSmoke(const clVector3* hpos, const clMatrix& hposture, const clVector3& hforce, int hid,
                        bool bActive, tdGroundAttribute Ground);
    // True when *hpos is nearer to the current camera than the squared distance.
    bool create_clip_check(clVector3* hpos, float hclip_len_sq) const;
    void setNoBreakPieceFlg(bool hflag) { m_no_create_flg = hflag; }

private:
    clCarBrokenPieceManager();
    int choosePool_(tdGroundAttribute Ground) const;

    clVector3 m_pos;
    nsKelmorGameDef::emStageId m_stage_id;
    bool m_no_create_flg = false;
};

void UpdateBrokenPiece(clEffectObject& hobj);
void UpdateDorohane(clEffectObject& hobj);
void UpdateCloudDust(clEffectObject& hobj);
