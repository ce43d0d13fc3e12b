#pragma once

#include <cstdint>

#include "sim/sim_serial_device.h"

class JvsBoard;

// The motion seat's motor controller on the far end of the seat line, and the
// seat it moves: the seat travels between two end stops under the commanded
// torque while the I/O board's motor-power output (general output 1, bit
// 0x80) is set, and drives the board's limit switches (player 1 byte bit 0x04
// down, player 2 byte bit 0x80 up; a switch reads 0 when touched) and the
// seat volume (analog channel 3, high byte). The controller answers only the
// status request, with one byte whose low 3 bits are its state.
class SimSeat : public SimSerialDevice {
public:
    enum {
        ST_EMPTY = 0,       // only with the empty-reply fault
        ST_UNCHECKED = 1,   // not self-checked, or the encoder saw no motion
        ST_OVER_CURRENT = 2,
        ST_OVER_HEAT = 3,
        ST_READY = 4,
        ST_BUSY = 5,        // starting after a reset
        ST_CHECKING = 6,    // self check running
    };
    // Seat volume readings of the end stops and of the switch points.
    static constexpr float kBottom = 24.0f;
    static constexpr float kTop = 232.0f;
    static constexpr float kDownSwitch = 30.0f;
    static constexpr float kUpSwitch = 226.0f;

    explicit SimSeat(JvsBoard* board);
    ~SimSeat() override;

    // Faults.
    void setOverCurrent(bool on);
    void setOverHeat(bool on);
    void setEncoderError(bool on);
    void setEmptyReplies(bool on);
    // A volume reading that stays put whatever the seat does (-1: the real one).
    void setVolumeOverride(int volume);
    void setStuckUp(bool touched);
    void setStuckDown(bool touched);
    // A self check that never ends: every status request is answered,
    // "checking", for ever.
    void setEndlessCheck(bool on);
    // A seat too heavy for the gentle self check.
    void setHeavy(bool on);
    // The switches of a cabinet wired the other way round (set when touched).
    void setReversedSensors(bool on);

    void setVolume(float volume);
    float volume();
    int state();
    bool servo();
    bool power();
    int torque();
    int resets();
    int setups();
    int centres();

private:
    std::vector<uint8_t> onFrame(const uint8_t* frame, bool check_ok) override;
    void onTick() override;
    int reportedState() const;
    void drive(int torque);

    JvsBoard* m_board;
    float m_volume = 128.0f;
    int m_state = ST_UNCHECKED;
    int m_busy = 0;
    int m_check = 0;  // self-check ticks left
    int m_check_torque = 0;
    float m_check_low = 0.0f;
    float m_check_high = 0.0f;
    bool m_servo = false;
    bool m_power = false;
    int m_torque = 0;
    int m_resets = 0;
    int m_setups = 0;
    int m_centres = 0;
    bool m_over_current = false;
    bool m_over_heat = false;
    bool m_encoder = false;
    bool m_empty = false;
    int m_volume_override = -1;
    bool m_stuck_up = false;
    bool m_stuck_down = false;
    bool m_heavy = false;
    bool m_reversed = false;
    bool m_endless_check = false;
};
