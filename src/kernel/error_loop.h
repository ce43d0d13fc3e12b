#pragma once

#include "kernel/error_disp.h"
#include "kernel/fiber.h"
#include "kernel/graphics.h"
#include "base/seqs.h"

// The fiber of the error stop: it only yields; the error display draws.
class clErrorLoop : public clFiber, public clGraphics::clCallback {
public:
    clErrorLoop() {}
    ~clErrorLoop() override;
    void* run(void* hparam) override;
    void draw() override {}

    int m_flick = 0;
    emErrorId m_error_id = ERROR_ID_NO;
};

// Ends every sequence and keeps the frame loop in its error mode until the
// test switch asks for test mode. Called by the error display, on the main
// thread, from within a frame.
emSeqId SeqErrorLoop(emErrorId herror_id);
