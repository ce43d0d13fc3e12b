#pragma once

#include <memory>

// The platform types come before Xlib's Bool macro (through the graphics header).
#include "platform/arcade/tcl_type.h"
#include "base/clock.h"
#include "kernel/fiber.h"
#include "kernel/graphics.h"
#include "base/seqs.h"

struct ARCADE_CONTEXT;

// Runs the operator test mode: quiets the cabinet, puts the seat in its test
// status, runs the test menus on a fiber until the operator leaves the top
// menu, and takes the seat out again. clock paces the seat's waits.
emSeqId SeqTestMode(clClock& clock = clClock::system());

// The test-mode fiber: owns the text drawer, the menu stack, the top menu and
// the system data; turns the cabinet's switches into the menu event word once
// a frame and draws the menus from the graphics callback.
class clTestMode : public clFiber, public clGraphics::clCallback {
public:
    clTestMode();
    ~clTestMode() override;
    void* run(void* hparam) override;
    void draw() override;

    // The event word of a frame's switch state (held levels).
    static TCL_EVENT MakeEvent(const ARCADE_CONTEXT& context);

private:
    // The frame's copy of the I/O state, and the JVS context pointed into it.
    void refreshContext_();

    struct clPimpl;
    std::unique_ptr<clPimpl> m_pimpl;
};
