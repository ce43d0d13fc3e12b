#pragma once

#include "kelmor/device/steer_interface.h"
#include "base/clock.h"

class clFiber;
class clSteerDualDevice;

// Race force feedback on the cabinet's steering units: a self-centring torque
// that fades in for the driving member, ground viscosity and vibration, and
// shocks, one command per unit per acknowledged frame in a five-frame cycle;
// and the stop sequence that parks the wheels when the race ends.
class clSteerDual : public clSteerInterface {
public:
    struct stParam {
        float trq_curve_point = 0.0f;
        float trq_curve_scale = 0.0f;
        float center = 0.0f;
        float viscosity_max_accel = 0.0f;
        float viscosity_saturate = 0.0f;
        float vibrate_interval = 0.0f;
        float vibrate_trq = 0.0f;
    };
    enum emStopStatus {
        STOP_STATUS_VIBRATE = 0,
        STOP_STATUS_VISCOSITY,
        STOP_STATUS_CENTER,
        STOP_STATUS_OFF,
        STOP_STATUS_TERMINAL
    };

    // Each poll of the stop sequence waits one frame: on fiber, when given, by
    // yielding it; otherwise by sleeping a frame period on clock.
    explicit clSteerDual(clClock& clock = clClock::system(), clFiber* fiber = nullptr);
    ~clSteerDual() override;

    void update() override;
    bool checkStatus() const override { return m_status == 24; }
    void stop() override;
    void shock(int h, emSteerShockType type) override;
    void shock(int h, float steer, float trq, int time) override;
    void setCenter(int h, float center) override;
    void setDirectTRQ(int h, int trq) override;
    void setViscosity(float max_accel, float saturate) override;
    void setVibrate(float interval, float trq) override;

    // For tests and diagnostics.
    int getStatus() const { return m_status; }
    bool isInit() const { return m_init; }
    float getTrqLevel(int h) const { return m_trq_level[h & 1]; }
    int getPhase(int h) const { return m_cur[h & 1]; }
    emSteerShockType getVibrateType(int h) const { return m_vibrate_type[h & 1]; }
    const stParam& getTarget(int h) const { return m_tar_prm[h & 1]; }
    bool isSteerError() const { return m_steer_error; }

private:
    void params(int h, int current_player, bool unison);
    void queueStage(emStopStatus stage);
    void waitFrame();

    clSteerDualDevice* m_steer_dual_device;
    bool m_init = false;
    int m_status = -1;
    bool m_use[2] = {false, false};
    float m_trq_level[2] = {0.0f, 0.0f};
    emSteerShockType m_vibrate_type[2] = {STEER_SHOCK_TYPE_NONE, STEER_SHOCK_TYPE_NONE};
    int m_vibrate_time[2] = {0, 0};
    int m_shock[2] = {0, 0};
    float m_trq_offset[2] = {0.0f, 0.0f};
    float m_center_offset[2] = {0.0f, 0.0f};
    float m_center[2] = {0.0f, 0.0f};
    float m_viscosity_max_accel = 0.0f;
    float m_viscosity_saturate = 0.0f;
    float m_vibrate_interval = 0.0f;
    float m_vibrate_trq = 0.0f;
    int m_cur[2] = {0, 0};
    stParam m_cur_prm[2];
    stParam m_tar_prm[2];
    // The steering error shows as a line of debug text while it lasts.
    bool m_steer_error = false;
    clClock& m_clock;
    clFiber* m_fiber;
};
