#pragma once

#include "kelmor/playdemo/race_play_demo.h"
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
