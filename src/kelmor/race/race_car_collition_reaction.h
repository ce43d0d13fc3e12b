/*
 * Declares the collision reaction service: the mode enum, the reaction state per car, the tuning
 * per mode read from a script, and a small wrapper that reads and writes a registered car's force,
 * posture and steering. The public wrappers forward to the underscore methods. Getters expose the
 * tuning and the crash values, which are only stored here.
 */
#pragma once

#include "carcore/vector3f.h"
#include "kelmor/car/enemycar.h"
#include "base/game_def-kelmor.h"
#include "kelmor/car/playercar.h"

// Modes name two car kinds, P for player and E for computer, each in a FORWARD and a BACK form.
// setReaction_ treats odd values as BACK. TERMINAL marks an idle reaction and is also the count of
// modes.
enum emCarCollitionMode {
    CAR_COLLITION_MODE_PP_FORWARD = 0,
    CAR_COLLITION_MODE_PP_BACK = 1,
    CAR_COLLITION_MODE_PE_FORWARD = 2,
    CAR_COLLITION_MODE_PE_BACK = 3,
    CAR_COLLITION_MODE_EP_FORWARD = 4,
    CAR_COLLITION_MODE_EP_BACK = 5,
    CAR_COLLITION_MODE_EE_FORWARD = 6,
    CAR_COLLITION_MODE_EE_BACK = 7,
    CAR_COLLITION_MODE_TERMINAL = 8,
};

// A car struck by another holds a fixed reaction force for a few frames; two
// cars rubbing side by side are turned onto a common heading. Also holds the
// takedown crash values of the race. One per race, built by the race service.
class clRaceCarCollitionReaction {
public:
    typedef nsSystem::nsMath::clVector3f clVector3f;

    // Reaction state per car, indexed by car id across player and computer cars.
    struct sReaction {
        // TERMINAL means no reaction is running.
        emCarCollitionMode mode;
        // Frames left. update_ decrements it before use and ends the reaction at 0 or below.
        int time;
        // Passed unchanged to setForce on each active frame.
        clVector3f force;
        float force_power;
        // Length of the car's own force at the moment the reaction was set.
        float prev_force_power;
    };

    struct stCarCollitionParam_ {
        // Multiplies the base vector chosen in setReaction_.
        float speed_scale;
        int speed_scale_time;
        // Checked on the running mode: when true, a new reaction may replace it.
        bool multiple_reaction_enable;
    };

    // Non-owning handle to a registered car. Every accessor except isAlive_ and the flag methods
    // dereferences car_logic, so callers check isAlive_ first.
    template <class T>
    struct stCarWork {
        T* car_logic;
        // Set by updateSideBySide_ and cleared at the end of each update_.
        bool side_by_side;

        void init_() { car_logic = nullptr; side_by_side = false; }
        void setCarLogic_(T* hcar) { car_logic = hcar; }
        bool isAlive_() const { return car_logic != nullptr; }
        clVector3f getPosition_() const { return copyVector(car_logic->m_tns); }
        clVector3f getForce_() const { return copyVector(car_logic->m_force); }
        void setForce_(const clVector3f& hv)
        {
            clVector3 v = copyVector(hv);
            car_logic->setForce(&v);
        }
        const clMatrix& getPosture_() const { return car_logic->m_posture; }
        float getExecSteer_() const { return car_logic->m_exec_steer; }
        void enableSideBySide_() { side_by_side = true; }
        void disableSideBySide_() { side_by_side = false; }
        bool isSideBySide_() const { return side_by_side; }
    };

    // Converts between clVector3 and clVector3f one component at a time.
    static clVector3f copyVector(const clVector3& hv) { return clVector3f(hv.x, hv.y, hv.z); }
    static clVector3 copyVector(const clVector3f& hv) { return clVector3(hv.m_x, hv.m_y, hv.m_z); }

    clRaceCarCollitionReaction();
    // The same, from another script file (tests).
    explicit clRaceCarCollitionReaction(const char* hfile);
    virtual ~clRaceCarCollitionReaction() {}
    clRaceCarCollitionReaction(const clRaceCarCollitionReaction&) = delete;
    clRaceCarCollitionReaction& operator=(const clRaceCarCollitionReaction&) = delete;

    void registPlayerCar(clPlayerCar* hcar) { registPlayerCar_(hcar); }
    void registEnemyCar(clEnemyCar* hcar) { registEnemyCar_(hcar); }
    void setReaction(nsKelmorGameDef::emPlayerId hplayer_id, emCarCollitionMode hcoll_mode,
                     const clVector3f& hmy_car_pos, const clVector3f& hmy_car_force,
                     const clVector3f& hother_car_force)
    {
        setReaction_(hplayer_id, hcoll_mode, hmy_car_pos, hmy_car_force, hother_car_force);
    }
    void cancel(nsKelmorGameDef::emPlayerId hplayer_id) { cancel_(hplayer_id); }
    void update() { update_(); }
    void updateSideBySide(nsKelmorGameDef::emPlayerId hid1, nsKelmorGameDef::emPlayerId hid2)
    {
        updateSideBySide_(hid1, hid2);
    }

    void registPlayerCar_(clPlayerCar* hcar);
    void registEnemyCar_(clEnemyCar* hcar);
    void setReaction_(nsKelmorGameDef::emPlayerId hplayer_id, emCarCollitionMode hcoll_mode,
                      const clVector3f& hmy_car_pos, const clVector3f& hmy_car_force,
                      const clVector3f& hother_car_force);
    void cancel_(nsKelmorGameDef::emPlayerId hplayer_id);
    void update_();
    void updateSideBySide_(nsKelmorGameDef::emPlayerId hid1, nsKelmorGameDef::emPlayerId hid2);

    // No range check here: valid ids are 0 to CAR_NUM-1. getParam likewise needs a mode below
    // TERMINAL.
    const sReaction& getReaction(nsKelmorGameDef::emPlayerId hplayer_id) const { return m_reaction[hplayer_id]; }
    const stCarCollitionParam_& getParam(emCarCollitionMode hmode) const { return m_param[hmode]; }

    float getCrashDir() const { return m_crash_dir; }
    float getCrashPower() const { return m_crash_power; }
    float getCrashSpin() const { return m_crash_spin; }
    int getCrashTimer() const { return m_crash_timer; }
    float getCrashDirEnemy() const { return m_enemy_crash_dir; }
    float getCrashPowerEnemy() const { return m_enemy_crash_power; }
    float getCrashSpinEnemy() const { return m_enemy_crash_spin; }
    int getCrashTimerEnemy() const { return m_enemy_crash_timer; }

private:
    // Sizes the reaction array and the computer car list, which is indexed by raw id.
    static const int CAR_NUM = 24;
    static const int MODE_NUM = CAR_COLLITION_MODE_TERMINAL;

    void read(const char* hfile);
    template <class T1, class T2>
    void updateSideBySide_template(stCarWork<T1>& rCar1, stCarWork<T2>& rCar2);

    sReaction m_reaction[CAR_NUM];
    stCarCollitionParam_ m_param[MODE_NUM];
    stCarWork<clPlayerCar> m_player_car_list[nsKelmorGameDef::PLAYER_ID_TERMINAL];
    stCarWork<clEnemyCar> m_enemy_car_list[CAR_NUM];
    // Crash values read from the CRASH_* keys; nothing in this class uses them except the getters.
    float m_crash_dir;
    float m_crash_power;
    float m_crash_spin;
    int m_crash_timer;
    float m_enemy_crash_dir;
    float m_enemy_crash_power;
    float m_enemy_crash_spin;
    int m_enemy_crash_timer;
};
