#pragma once

#include "kelmor/car/car_drive_log.h"
#include "base/seqs.h"

// Recording of the cabinet's own car in single and time-attack races, and
// playback of a recorded run (the attract replays, the replay behind the
// ending). One replay log is held at a time.
namespace nsGameReplay {

enum EnGAME_REPLAY_MODE {
    enGAME_REPLAY_MODE_PLAY = 0,
    enGAME_REPLAY_MODE_REC = 1,
};

// The how-to demo races, 0 to 5; none of them is run.
enum EnHOWTO_SEQ {
    enHOWTO_SEQ_BOOST_REC = 0,
    enHOWTO_SEQ_DRIVER_PLAY = 5,
};

const int REPLAY_REC_FRAME_MAX = 20000;
const int REPLAY_ENDING_FRAME_MAX = 2100;

bool GameReplayInit(EnGAME_REPLAY_MODE hmode, int hframe_max, int hstage);
void GameReplayFinal();
bool IsGameReplay();
bool IsGameReplayRec();
bool IsGameReplayEnd();
int getReplayRestFrame();
bool GameReplayReadFrame(stDriveLogFrameData_& hrecord, bool hadvance);
bool GameReplayWriteFrame(stDriveLogFrameData_& hrecord);

// The held log, for the replay behind the ending and for tests.
const clCarDriveLog2* GameReplayLog();
// The demo log of a stage (the first for a stage outside 0..3).
const char* GameReplayDemoFile(int hstage);

emSeqId SeqRacePlayDemo(EnHOWTO_SEQ hseq);
emSeqId SeqRacePlayDemoDebug(EnHOWTO_SEQ hseq);

}  // namespace nsGameReplay
