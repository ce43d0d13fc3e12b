#pragma once

#include <memory>

#include "kernel/error_disp.h"
#include "base/singleton.h"
#include "service/application.h"

enum emMotionControlAlertMode {
    MOTION_CONTROL_ALERT_MODE_FLOOR_SENSOR = 0,
    MOTION_CONTROL_ALERT_MODE_SEATBELT,
    MOTION_CONTROL_ALERT_MODE_STOP,
    MOTION_CONTROL_ALERT_MODE_RESETTING_SEATBELT,
    MOTION_CONTROL_ALERT_MODE_NOTHING,
    MOTION_CONTROL_ALERT_MODE_TERMINAL
};

// The motion-stop switch during a race: the first press stops the seat and
// shows the stop notice, the second releases it with the resume notice.
// Runs on the main thread; the seat's service step calls reset().
class clMotionControlAlert : public teSingleton<clMotionControlAlert>, public clFrameDevice, public clMotionAlertPort {
public:
    static bool create(bool hleft, bool hright);
    // The seat's service step reaches the alert through the singleton, so
    // the singleton is set and cleared under the seat's slot lock.
    static void destroy();
    ~clMotionControlAlert() override;

    bool run();
    void draw();
    emMotionControlAlertMode getAlertMode() const;
    void reset();
    void disable();
    bool isAction() const override { return false; }
    void drawOverlay() override { draw(); }
    void runFrame() override { run(); }
    static bool checkAlert() { return false; }
    void setDrawFlag(bool on);
    // The image the notice shows now (-1 before the first).
    int getImage() const;

    class clPimpl;

private:
    clMotionControlAlert(bool hleft, bool hright);
    // Sets the process's alert under the seat's slot lock; returns the one before.
    static clMotionControlAlert* exchange_(clMotionControlAlert* a);
    std::unique_ptr<clPimpl> m_pimpl;
};
