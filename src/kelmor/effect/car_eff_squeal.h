#pragma once

#include <memory>
#include <vector>

#include "carcore/grdcoll_def.h"
#include "carcore/mmath.h"
#include "nn/nndrawprim.h"

class clEffectTexture;

// A car's skid marks: while the car skids, each tyre on marking ground lays
// one vertex pair a frame into its own strip, which fades over about a
// second and is dropped from its oldest end. The marks darken what lies
// under them.
class clCarEffSqueal {
public:
    struct _stSquealData {
        float m_alpha;
    };
    static constexpr int RESERVE = 1000;

    clCarEffSqueal();
    ~clCarEffSqueal();
    clCarEffSqueal(const clCarEffSqueal&) = delete;
    clCarEffSqueal& operator=(const clCarEffSqueal&) = delete;

    void update(clVector3* htirepos, const clMatrix& hposture, tdGroundAttribute* hattr, bool b_squeal,
                bool* bTireFly);
    void draw();

    const std::vector<NNS_PRIM3D_PCT>& band(int htire) const { return m_PrimitiveContainer[htire]; }
    const std::vector<_stSquealData>& data(int htire) const { return m_SquealContainer[htire]; }
    bool isTextureLoaded() const;

private:
    void createEffect(int htire_id, const clMatrix& hposture, clVector3* vNow, tdGroundAttribute hattr,
                      bool begin_squeal, bool end_squeal);
    void pushData(int htire_id, const NNS_PRIM3D_PCT& hvtx, const _stSquealData& hdata);
    void alphaAttenuation();
    void setOldStatus(const clVector3* htirepos, const bool* bTireFly, const tdGroundAttribute* hattr, bool b_squeal);

    // Every car loads its own copy of the mark texture.
    std::unique_ptr<clEffectTexture> m_texture;
    clVector3 m_old_tire_pos[4];
    bool m_old_bSqueal = false;
    bool m_old_bTireFly[4] = {false, false, false, false};
    bool m_old_bTireSqueal[4] = {false, false, false, false};
    tdGroundAttribute m_old_attr[4] = {0, 0, 0, 0};
    std::vector<NNS_PRIM3D_PCT> m_PrimitiveContainer[4];
    std::vector<_stSquealData> m_SquealContainer[4];
    // A band is a run of strips: a tyre that stops marking closes its strip,
    // so the next mark does not bridge the mud or jump in between.
    std::vector<size_t> m_strip_start[4];
};
