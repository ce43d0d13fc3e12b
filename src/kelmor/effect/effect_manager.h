#pragma once

#include <vector>

#include "carcore/mmath.h"
#include "kelmor/effect/animal_effector.h"
#include "kelmor/effect/car_effector.h"
#include "kelmor/effect/fgl_eff_model.h"
#include "base/game_def-kelmor.h"
#include "base/singleton.h"
#include "nn/nntypes.h"

class clDrawObject;
class clFglEffector;

typedef std::vector<clCarEffector*> clCarEffectorContainer;
typedef std::vector<clFglEffector*> clFglEffectorContainer;
typedef std::vector<nsFglEffName::_emFglEffType> tdFglEffectorSizeContainer;

// The race's effects: the effector of every car, the live effects of
// breaking objects and the herd dust; it creates and ends the effect
// sub-systems and steps and draws them all.
class clEffectManager : public teSingleton<clEffectManager> {
public:
    enum emTypeId {
        TYPE_ID_CAR = 1,
        TYPE_ID_CAR_SPARK = 2,
        TYPE_ID_FRAGILE = 4,
        TYPE_ID_WATER = 8,
        TYPE_ID_BOOST_BONUS = 16,
        TYPE_ID_TERM = 17,
        TYPE_ID_NOT_BONUS = 15,
        TYPE_ID_ALL = 31,
    };
    static constexpr int CAR_EFFECTOR_NUM = 21;
    static constexpr int FGL_EFFECTOR_NUM = 64;

    static void create(bool hattract);
    explicit clEffectManager(bool hattract);
    ~clEffectManager() override;

    // A handle of the first free slot, or an empty one when all are taken.
    clCarEffectorHandle createCarEffector(const clDrawObject* hcar, nsKelmorGameDef::emCarId hcar_id, bool hactive,
                                          nsKelmorGameDef::emPlayerId player_id);
    // Deletes the handle's effector while the handle still names it, and
    // clears the handle.
    void deleteCarEffector(clCarEffectorHandle& hhandle);
    bool checkCarEffectorHandle(int hhandle) const;
    clCarEffector& getCarEffector(int hhandle) { return *m_vecpCarEffector[size_t(hhandle)]; }

    // A break effect; its handle names the slot and that slot's generation,
    // so a handle of an effect that has ended never reaches the next one.
    // -1 when refused.
    int createFglEffector(nsFglEffName::_emFglEffType heff_type, const NNS_VECTOR& htrs, const clVector3& hforce,
                          bool his_player);
    bool checkFglEffectorHandle(int hhandle) const;
    clFglEffector& getFglEffector(int hhandle) { return *m_vecpFglEffector[slotOf_(hhandle)]; }

    void createAnimalEffector(nsKelmorGameDef::emStageId hstage, clDrawObject* hmodel);
    void update(int hcamera_mode);
    void draw(emTypeId hid);
    void break_light_draw();

    int getCameraMode() const { return m_camera_mode; }
    clAnimalEffector& getAnimalEffector() { return m_vecpAnimalEffector; }

private:
    friend class clCarEffectorHandle;
    clCarEffector* findCarEffector_(const clCarEffectorHandle& hhandle) const;
    static size_t slotOf_(int hhandle) { return size_t(hhandle % FGL_EFFECTOR_NUM); }
    void checkDeleteFglEffector_();

    int m_camera_mode = 0;
    clCarEffectorContainer m_vecpCarEffector;
    clFglEffectorContainer m_vecpFglEffector;
    clAnimalEffector m_vecpAnimalEffector;
    tdFglEffectorSizeContainer m_vecFglEffectorSize;
    std::vector<int> m_fgl_generation;
    std::vector<int> m_car_generation;
};
