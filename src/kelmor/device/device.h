#pragma once

#include <memory>

#include "kernel/kelmor_device-sheet.h"
#include "kelmor/device/steer_interface.h"
#include "base/clock.h"
#include "sprite/sprite_anime.h"

class clFiber;

// The race's device hub: the steering interface and the seat's part of a
// race, with the seat's wake-up notice at the start.
class clDevice {
public:
    // The steering interface for a race with hsteer handles: force feedback
    // when the torque level is not off, the I/O board was found and there are
    // handles; otherwise the inert wheel (and *hsteer becomes 0).
    static std::unique_ptr<clSteerInterface> createSteer(int* hsteer, clClock& clock = clClock::system(),
                                                         clFiber* fiber = nullptr);

    // hsteer: the configuration's number of handles, 0 for races without force
    // feedback. Each end-wait pass is one frame: a yield of fiber when given,
    // else a sleep of 1/30 s on clock.
    clDevice(clKelmorSheetDevice* hsheet_device, int hsteer, bool hsheet, clClock& clock = clClock::system(),
             clFiber* fiber = nullptr);
    ~clDevice();
    clDevice(const clDevice&) = delete;
    clDevice& operator=(const clDevice&) = delete;

    void update();
    // The steering unit has finished its start-up and runs.
    bool checkStatus() const { return m_steer_device->checkStatus(); }
    void stop() { m_steer_device->stop(); }
    // No more car data goes to the seat, and its motion is off.
    void stopTransData() { m_send_data = false; }
    void disableMotion() { m_motion_stop = true; }
    clSteerInterface& steer() { return *m_steer_device; }
    int getSteer() const { return m_steer; }
    int getSheetWakeWait() const { return m_sheet_wake_wait; }

    clKelmorSheetDevice* m_sheet_device;
    int m_steer;
    bool m_sheet;
    bool m_motion_stop_once = false;
    int m_sheet_wake_wait;
    std::unique_ptr<clSteerInterface> m_steer_device;
    float m_old_rx = 0.0f, m_old_ry = 0.0f, m_old_rz = 0.0f, m_old_down = 0.0f;
    emKelmorSheetRoadStatus m_road_left = KSRS_DART1;
    emKelmorSheetRoadStatus m_road_right = KSRS_DART1;
    bool m_motion_stop = false;
    unsigned long m_sw = 0, m_seat_belt = 0, m_floor_sensor = 0;
    bool m_actuator_safty = false;
    int m_send_input_data_wait = 8;
    bool m_send_data = true;
    clSpriteAnime m_anim;
    bool m_players[2] = {false, false};

private:
    clClock& m_clock;
    clFiber* m_fiber;
};
