#pragma once

#include <memory>
#include <vector>

#include "carcore/grdcoll_def.h"
#include "carcore/mmath.h"
#include "carcore/obb.h"
#include "base/game_def-kelmor.h"

class clDrawObject;
class clCarEffBoost;
class clCarEffSqueal;
class clCarLight;

// The effects of one car. Each frame its car actor hands over the car's
// status; update turns it into tyre smoke and debris by ground kind, water
// splashes, the boost flame, skid marks, the brake-light place and
// collision sparks. Tyres, mufflers and brake light are found on the car
// model by node name.
class clCarEffector {
public:
    static constexpr int GENERATION_COUNT = 10;
    static constexpr int OBJECT_GENERATION_COUNT = 10;
    static constexpr int OBJECT_SPARK_NUM = 5;

    clCarEffector(const clDrawObject* hcar, nsKelmorGameDef::emCarId hcar_id, bool hactive,
                  nsKelmorGameDef::emPlayerId player_id);
    virtual ~clCarEffector();
    clCarEffector(const clCarEffector&) = delete;
    clCarEffector& operator=(const clCarEffector&) = delete;

    // The tyre state of a player truck or a computer truck.
    template <class T>
    void setupStatus(const T& hcar)
    {
        m_TireAttr[0] = m_TireAttr[2] = hcar.m_left_grdid;
        m_TireAttr[1] = m_TireAttr[3] = hcar.m_right_grdid;
        for (int i = 0; i < 4; ++i) {
            m_bTireFly[i] = !hcar.m_grd[i];
        }
        m_bSqueal = hcar.getSkidFlag();
    }
    void setMatrix(const clMatrix& hm);
    void setForce(const clVector3& hv) { m_Force = hv; }
    void startBoost(int hcount) { m_BoostCount = hcount; }
    void endBoost() { m_BoostCount = 0; }
    void setBrake(bool hbrake);
    void setColor(float hr, float hg, float hb, float ha);
    void setNoEffectflg(bool hflag) { m_no_effect_flg = hflag; }
    void setCameraLength2(float hlength2) { _fCameraLength = hlength2; }
    void setCameraVecDot(float hdot) { _fCameraDot = hdot; }
    void CreateSparkRequest(clOBB::emObbSurfaceIndex hdirection);
    void CreateSparkRequest(const clVector3* hpos, clVector3* hforce);
    float getMoveLength2() const;

    void update();
    void draw();
    void break_light_draw();

    // Read back by the car actors and tests.
    bool isError() const { return m_bError; }
    float getEffectClipLength() const { return _fEffectClipLength; }
    const clVector3* getTirePos() const { return m_TirePos; }
    const std::vector<clVector3>& getMufflerPos() const { return m_vecMufflerPos; }
    int getTireNodeNum() const { return int(m_vecTireIndex.size()); }
    int getWaterHandle() const { return m_water_handle; }
    const clMatrix& getMatrix() const { return m_mPosture; }
    const clVector3& getOldPos() const { return m_OldPos; }
    int getBoostCount() const { return m_BoostCount; }
    float getCameraLength2() const { return _fCameraLength; }
    float getCameraVecDot() const { return _fCameraDot; }
    int getGenerationCount(int hface) const { return m_generation_count[hface]; }
    int getObjectGenerationCount(int hslot) const { return m_ocje_gene_count[hslot]; }
    const clVector3& getObjectGenerationPos(int hslot) const { return m_obje_gene_pos[hslot]; }
    clCarEffBoost& getBoost() { return *m_pBoost; }
    clCarEffSqueal& getSqueal() { return *m_pSqueal; }
    clCarLight& getLight() { return *m_pLight; }
    // The size factor of the flame shown now, 0 while the boost is off: it
    // sets the boost sound's volume.
    float getBoostFlameScale() const;
    // The world point of a car-model node (scale 8, mirrored in X while the
    // course is), lowered by hdown along the car's own Y axis.
    clVector3 nodeWorldPos(int hindex, float hdown) const;

private:
    void updateBoostEffect_();
    void updateTireEffect_();
    void updateSquealEffect_();
    void updateLight_();
    void updateSpark_();
    bool inView_() const { return _fCameraLength < _fEffectClipLength && _fCameraDot < 0.0f; }

    std::unique_ptr<clCarEffBoost> m_pBoost;
    std::unique_ptr<clCarEffSqueal> m_pSqueal;
    std::unique_ptr<clCarLight> m_pLight;
    std::vector<int> m_vecBrakeLightIndex;
    std::vector<int> m_vecMufflerIndex;
    std::vector<int> m_vecTireIndex;
    const clDrawObject* m_pCar;
    nsKelmorGameDef::emCarId m_CarId;
    bool m_bActive;
    bool m_bSqueal = false;
    clMatrix m_mPosture;
    clVector3 m_OldPos;
    clVector3 m_Force;
    int m_BoostCount = 0;
    int m_SmokeTimer = 0;
    int m_PieceTimer = 0;
    tdGroundAttribute m_TireAttr[4] = {0, 0, 0, 0};
    clVector3 m_TirePos[4];
    bool m_bTireFly[4] = {false, false, false, false};
    std::vector<clVector3> m_vecMufflerPos;
    int m_water_handle = -1;
    int m_generation_count[4] = {0, 0, 0, 0};
    clVector3 m_obje_gene_pos[OBJECT_SPARK_NUM];
    int m_ocje_gene_count[OBJECT_SPARK_NUM] = {0, 0, 0, 0, 0};
    clVector3 m_corpos;
    bool m_no_effect_flg = false;
    bool m_bError = false;
    float _fEffectClipLength = 0.0f;
    // Until the car actor first says, the car counts as out of view.
    float _fCameraLength = 1.0e30f;
    float _fCameraDot = 1.0f;
};

// What a car actor keeps of its effector: the manager's slot and the
// generation the manager gave the effector there, both empty when none was
// made. Every call asks the live manager for the effector and does nothing
// when it is gone: deleted (deleting clears the handle, but a copy may
// remain), or made by an earlier manager. Generations never repeat across
// managers, so a stale handle never reaches the effector that took its slot.
class clCarEffectorHandle {
public:
    clCarEffectorHandle() {}
    virtual ~clCarEffectorHandle() {}

    template <class T>
    void setupStatus(const T& hcar)
    {
        if (clCarEffector* e = get_()) e->setupStatus(hcar);
    }
    void startBoost(int hcount)
    {
        if (clCarEffector* e = get_()) e->startBoost(hcount);
    }
    void endBoost()
    {
        if (clCarEffector* e = get_()) e->endBoost();
    }
    void setBrake(bool hbrake)
    {
        if (clCarEffector* e = get_()) e->setBrake(hbrake);
    }
    void setMatrix(const clMatrix& hm)
    {
        if (clCarEffector* e = get_()) e->setMatrix(hm);
    }
    void setForce(const clVector3& hv)
    {
        if (clCarEffector* e = get_()) e->setForce(hv);
    }
    void setCameraLength2(float hv)
    {
        if (clCarEffector* e = get_()) e->setCameraLength2(hv);
    }
    void setCameraVecDot(float hv)
    {
        if (clCarEffector* e = get_()) e->setCameraVecDot(hv);
    }
    void CreateSpark(clOBB::emObbSurfaceIndex hdirection)
    {
        if (clCarEffector* e = get_()) e->CreateSparkRequest(hdirection);
    }
    void CreateObjectSpark(const clVector3* hcreate_pos, clVector3* hforce)
    {
        if (clCarEffector* e = get_()) e->CreateSparkRequest(hcreate_pos, hforce);
    }
    void setColor(float hr, float hg, float hb, float ha)
    {
        if (clCarEffector* e = get_()) {
            e->setColor(hr, hg, hb, ha);
            e->setNoEffectflg(ha <= 0.0f);
        }
    }
    int getHandle() const { return m_Handle; }
    // Null once the effector is gone.
    clCarEffector* getCarEffector() const { return get_(); }
    int getGeneration() const { return m_generation; }
    float getBoostFlameScale() const
    {
        const clCarEffector* e = get_();
        return e != nullptr ? e->getBoostFlameScale() : 0.0f;
    }

private:
    friend class clEffectManager;
    clCarEffectorHandle(int hhandle, int hgeneration) : m_Handle(hhandle), m_generation(hgeneration) {}
    // The live manager's effector in the slot while it still holds this
    // generation; otherwise null.
    clCarEffector* get_() const;

    int m_Handle = -1;
    int m_generation = 0;
};
