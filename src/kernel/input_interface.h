/*
 * Defines the switch bits and a base input device whose every query answers a neutral value: no
 * switch, zero analog and raw readings, and device ID 0. A device class overrides what it can read
 * and refreshes it in exec.
 */
#pragma once

#include <cstdint>

// A logical input device: one steering position's switches and analog values.
typedef uint32_t tdSwitch;
typedef int tdDeviceNO;
typedef int tdDeviceID;

// Each switch is one bit, so several switches can be tested at once by ORing them into one mask.
const tdSwitch SW_VIEW = 0x1;
const tdSwitch SW_LEFT = 0x10;
const tdSwitch SW_RIGHT = 0x20;
const tdSwitch SW_BOOST = 0x40;
const tdSwitch SW_ACCEL = 0x100;
const tdSwitch SW_BRAKE = 0x200;
const tdSwitch SW_START = 0x400;
const tdSwitch SW_SERVICE = 0x800;
const tdSwitch SW_TEST = 0x1000;
const tdSwitch SW_MOTION_STOP = 0x40000;

class clInputInterface {
public:
    virtual ~clInputInterface() {}
    virtual tdDeviceID getDeviceID() const { return 0; }
    virtual float getAnalogAX() const { return 0.0f; }
    virtual float getGameAnalogAX() const { return 0.0f; }
    virtual float getAnalogAY() const { return 0.0f; }
    virtual float getAnalogR() const { return 0.0f; }
    virtual float getAnalogL() const { return 0.0f; }
    virtual uint8_t getRealAX() const { return 0; }
    virtual uint8_t getRealR() const { return 0; }
    virtual uint8_t getRealL() const { return 0; }
    virtual bool chkSW(tdSwitch) const { return false; }
    virtual bool chkOnSW(tdSwitch) const { return false; }
    virtual bool chkRepSW(tdSwitch) const { return false; }
    virtual tdSwitch getSW(tdSwitch) const { return 0; }
    virtual tdSwitch getOnSW(tdSwitch) const { return 0; }
    virtual void exec() {}

    // Frames a held switch waits before it repeats.
    static inline int _nRepFrame = 10;
};
