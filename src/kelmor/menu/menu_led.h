#pragma once

#include <memory>

#include "base/singleton.h"
#include "service/application.h"

// The button and driver lamps while the menus run: each left alone, on, off
// or blinking; written into the first general-output byte once a frame.
class clMenuLED : public teSingleton<clMenuLED>, public clFrameDevice {
public:
    enum emLampId {
        LAMP_ID_START = 0,
        LAMP_ID_VIEW = 1,
        LAMP_ID_BOOST = 2,
        LAMP_ID_DRIVER_LEFT = 3,
        LAMP_ID_DRIVER_RIGHT = 4,
        LAMP_ID_TERMINATE = 5,
    };
    enum emLampState {
        LAMP_STATE_UNCONTROLLED = 0,
        LAMP_STATE_OFF = 1,
        LAMP_STATE_BLINK_LOW = 2,
        LAMP_STATE_BLINK_HIGH = 3,
        LAMP_STATE_ON = 4,
    };

    static clMenuLED* create();
    ~clMenuLED() override;

    void setLampState(emLampId hid, emLampState hstate, bool hreset);
    emLampState getLampState(emLampId hid) const;
    void exec();
    void runFrame() override { exec(); }

private:
    struct stImpl;

    clMenuLED();
    void setLampBit();

    std::unique_ptr<stImpl> m_impl;
};
