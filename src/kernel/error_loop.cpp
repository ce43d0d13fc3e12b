/*
 * Enters the error stop: asks every fiber to end, starts a fiber that only yields and makes it the
 * graphics callback, then runs the application's frame cycle and returns the sequence id it
 * leaves.
 */
#include "kernel/error_loop.h"

#include "service/application.h"

clErrorLoop::~clErrorLoop()
{
    // Clears the callback only while it still points at this loop.
    if (clGraphics::isLive() && clGraphics::getInstance().getCallback() == this) {
        clGraphics::getInstance().setCallback(nullptr);
    }
}

void* clErrorLoop::run(void*)
{
    for (;;) {
        yield();
    }
    return nullptr;
}

emSeqId SeqErrorLoop(emErrorId herror_id)
{
    clApplication& app = clApplication::getInstance();
    clFiberManager* fm = app.getFiberManager();
    fm->killAll();
    if (clFiberControl* slot = fm->searchFiberControlPtr()) {
        clErrorLoop* loop = slot->place<clErrorLoop>();
        if (clGraphics::isLive()) {
            clGraphics::getInstance().setCallback(loop);
        }
        slot->start<clErrorLoop>(nullptr);
        loop->m_error_id = herror_id;
    }
    l_error_in = true;
    app.runPre();
    app.run();
    app.runPost();
    return app.getSequencer()->getSeqId();
}
