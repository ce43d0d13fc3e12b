#pragma once

#include "kelmor/playdemo/race_play_demo.h"
#include "kernel/graphics.h"
#include "service/application.h"

// The ending screen's part around its name roll: the replay behind it set up,
// started, run by the frame loop until it ends, and removed. Returns the
// sequence id it left.
inline emSeqId runEndingReplay()
{
    nsGameReplay::SetReplayDemo(true);
    nsGameReplay::SeqReplayDemoEnding();
    clApplication& app = clApplication::getInstance();
    app.runPre();
    app.run();
    app.runPost();
    const emSeqId id = app.getSequencer()->getSeqId();
    nsGameReplay::SetReplayDemo(false);
    return id;
}

// The replay the frame loop draws now, or null when it draws something else.
inline clRacePlayDemo* currentEnding()
{
    return dynamic_cast<clRacePlayDemo*>(clGraphics::getInstance().getCallback());
}
