#pragma once

#include <cstdint>

#include "sim/sim_serial_device.h"

class JvsBoard;

// The cabinet's force-feedback steering units on the far end of the steering
// line: one or two units, one reply byte each per frame, and a wheel that the
// commanded forces move. The wheel positions go to the I/O board's steering
// channels (0 for unit 0, 4 for unit 1).
class SimSteerUnits : public SimSerialDevice {
public:
    // units: 1 for 4-byte frames, 2 for 7-byte frames. board may be null
    // (the wheel channels are then left to whoever else feeds the board).
    explicit SimSteerUnits(int units, JvsBoard* board = nullptr);
    ~SimSteerUnits() override;

    // Faults. reply: the byte a unit answers to every frame (-1 for normal
    // answers), e.g. 0x11 encoder, 0x22 over-current, 0x33 over-heat, 0x44
    // resend, 0xEE receive error.
    void setReply(int unit, int reply);
    void setAbsent(int unit, bool absent);
    // Replies whose two nibbles disagree.
    void setGarbled(bool on);
    // Of a two-byte reply only the first byte is sent.
    void setPartial(bool on);

    // The wheel: -1 full left .. +1 full right.
    float position(int unit);
    // Turns a wheel by hand, at rest.
    void setPosition(int unit, float position);
    // A hand holding a wheel where it is: no torque moves it until released.
    void setHeld(int unit, bool held);
    bool servo(int unit);
    // What a unit was last told: vibration torque, viscosity saturation, centre.
    float vibrationTorque(int unit);
    float viscosity(int unit);
    float centre(int unit);
    int commands(int unit);  // commands taken, dummies included

    static uint16_t analogValue(float position);

private:
    struct Unit {
        bool absent = false;
        bool held = false;
        int reply = -1;
        int commands = 0;
        bool servo = false;
        float direct = 0.0f;
        float centre = 0.0f;
        float curve_point = 0.0f;
        float curve_scale = 0.0f;
        float visc_accel = 0.0f;
        float visc_saturate = 0.0f;
        float vib_interval = 0.0f;
        float vib_trq = 0.0f;
        int vib_phase = 0;
        float pos = 0.0f;
        float vel = 0.0f;
    };

    std::vector<uint8_t> onFrame(const uint8_t* frame, bool check_ok) override;
    void onTick() override;
    void command(Unit& u, uint8_t code, uint8_t p1, uint8_t p2);
    void move(Unit& u);

    int m_units;
    JvsBoard* m_board;
    Unit m_unit[2];
    bool m_garbled = false;
    bool m_partial = false;
};
