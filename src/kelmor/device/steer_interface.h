#pragma once

enum emSteerShockType {
    STEER_SHOCK_TYPE_NONE = -1,
    STEER_SHOCK_TYPE_FRAGILE = 0,
    STEER_SHOCK_TYPE_WALL,
    STEER_SHOCK_TYPE_CAR,
    STEER_SHOCK_TYPE_LANDING,
    STEER_SHOCK_TYPE_TAKEDOWN,
    STEER_SHOCK_TYPE_UNISON_MODE,
    STEER_SHOCK_TYPE_TERMINAL
};

// The race's steering interface. This base is the wheel without force
// feedback: every call is harmless.
class clSteerInterface {
public:
    virtual ~clSteerInterface() {}
    virtual void update() {}
    virtual bool checkStatus() const { return true; }
    virtual void stop() {}
    virtual void shock(int, emSteerShockType) {}
    virtual void shock(int, float, float, int) {}
    virtual void setCenter(int, float) {}
    virtual void setDirectTRQ(int, int) {}
    virtual void setViscosity(float, float) {}
    virtual void setVibrate(float, float) {}
};
