/*
 * Declares the water effect records and clEffectWater's implementation. All records live in one
 * owned buffer. Each slot is a union used by any kind, and slots move by pointer between a free
 * list and one in-use list per kind. Per-car state, found by handle, keeps this update's posture
 * and the previous one so motion can be measured. The constructor sets the stage's water pointers
 * and sizes; a stage with none stays inactive.
 */
#pragma once

#include <list>
#include <memory>
#include <vector>

#include "kelmor/coll/water_def.h"
#include "kelmor/effect/effect_water.h"
#include "nn/nntypes.h"

class clDrawPrimitive;

// The water effects' records: time runs from 0 to 1 over a life, range is
// added each update.
struct stDroplet {
    float time, range, scl_x, scl_y, rot_z, pos_x, pos_y, pos_z, alpha;
    float scl_x_add, scl_y_add, pos_x_add, pos_y_add, pos_z_add, alpha_add;
};
struct stSteam {
    float time, range, scl_x, scl_y, pos_x, pos_y, pos_z, alpha;
    float scl_x_add, scl_y_add, pos_x_add, pos_y_add, pos_z_add, alpha_add;
};
// A splash (angles in radians) and a bow wave (angles in degrees).
struct stSplash {
    float time, range, scl_x, scl_y, rot_x, rot_y, pos_x, pos_y, pos_z, alpha;
    float scl_x_add, scl_y_add, rot_x_add, pos_x_add, pos_y_add, pos_z_add, alpha_add;
};
// A slot's kind is known only from the eff_use list that holds it. advance_ reads time and range
// through droplet for every kind.
union stEffect {
    stDroplet droplet;
    stSteam steam;
    stSplash splash;
    stSplash tatenami;
};

class clEffectWater::clImpl {
public:
    // Indexes the CarData rows, with TERM as the row count.
    enum emCarData { CAR_DATA_Q1 = 0, CAR_DATA_Q2 = 1, CAR_DATA_Q3 = 2, CAR_DATA_TERM = 3 };

    struct stCarState {
        // The smallest handle no other car held when getHandle ran.
        int handle = 0;
        emCarData data = CAR_DATA_Q1;
        NNS_MATRIX body_mtx;
        NNS_MATRIX body_mtx_old;
        bool tire_fly[4] = {false, false, false, false};  // FL, FR, RR, RL
        // Flips between 0 and 1 each update while an upper point is under a river; 0 makes
        // droplets and 1 makes bow waves.
        int bit = 0;
        bool has_posture = false;
    };

    clImpl(nsKelmorGameDef::emStageId hstage, bool hattract);
    virtual ~clImpl();

    int getHandle(nsKelmorGameDef::emCarId hcar_id);
    void releaseHandle(int hhandle);
    void setPostureMatrix(int hhandle, const float (&hmtx)[16]);
    void setTireFly(int hhandle, bool hfl, bool hfr, bool hrl, bool hrr);
    void update(int hcamera);
    void draw();
    int liveNum(int hkind) const;

    void setDroplet(const NNS_VECTORFAST& t, const NNS_VECTORFAST& dir, const NNS_VECTORFAST& mov, float s,
                    float uscl, float scl);
    void setDropletW(const NNS_VECTORFAST& t, const NNS_VECTORFAST& dir, const NNS_VECTORFAST& mov, float s,
                     float scl);
    void setSplash(const NNS_VECTORFAST& t, const NNS_VECTORFAST& dir, const NNS_VECTORFAST& mov, float s);
    void setTatenami(const NNS_VECTORFAST& t, float rot, const NNS_VECTORFAST& mov, float s);
    void setSteam(const NNS_VECTORFAST& t, float s);

    const nsKelmorGameDef::emStageId stage_id;
    const bool attract;
    const stWaterPlane* river_list = nullptr;
    int river_size = 0;
    const stWaterPlane* water_list = nullptr;
    int water_size = 0;
    const stCollisionData* coll_list = nullptr;
    int coll_size = 0;
    bool active = false;
    // The camera value from the last update; draw fades effects when it is positive.
    int view_mode = 0;
    std::vector<stCarState> car_state;
    // Owns 200 records; eff_free and eff_use only point into it.
    std::unique_ptr<stEffect[]> eff_buf;
    std::list<stEffect*> eff_free;
    // Indexed by kind: 0 droplet, 1 splash, 2 steam, 3 bow wave.
    std::list<stEffect*> eff_use[4];
    // Indexed by kind. Entries stay null on an inactive stage or when creation fails, and draw
    // then skips that kind.
    clDrawPrimitive* eff_model[4] = {nullptr, nullptr, nullptr, nullptr};

private:
    stEffect* take_(int hkind);
    void emit_(stCarState& cs, unsigned mask, const NNS_VECTORFAST* pt, const NNS_VECTORFAST* hit,
               const NNS_VECTORFAST& mov, const NNS_VECTORFAST& dir, const NNS_VECTORFAST& side, float spd,
               const NNS_VECTORFAST& centre);
    void advance_();
};
