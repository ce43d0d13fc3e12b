/*
 * Holds one drive log at file scope and either plays it back or records into it. GameReplayInit
 * sets the play or record flag, resets the frame counter and then loads or reuses a log for
 * playback, or starts a fresh one from the current clGameIo settings for recording. During the
 * race, GameReplayReadFrame or GameReplayWriteFrame is called each frame, and IsGameReplayEnd
 * tells when playback is over. Playback reuses a log still held from an earlier recording and only
 * reads the stage's demo file when none is held. GameReplayFinal drops the log, so the next
 * playback reads a file again.
 */
#include "kelmor/playdemo/seq_race_demo.h"

#include <algorithm>
#include <memory>

#include "kelmor/race/game_io.h"

using namespace nsKelmorGameDef;

namespace nsGameReplay {

namespace {

// Shared by playback and recording. It is null before the first init, after GameReplayFinal and
// after a failed load.
std::unique_ptr<clCarDriveLog2> s_pGameReplayData;
// Since hmode holds one value, at most one of these two flags is set; a mode other than play or
// record leaves both off.
bool s_bReplayFlag = false;
bool s_bReplayRecFlag = false;
// Frames consumed since the last init. Playback stops at whichever comes first: s_iReplayFrameMax
// or the log's own frame count.
int s_iReplayFrame = 0;
int s_iReplayFrameMax = 0;

const char* const s_strReplayLogFileName[STAGE_ID_TERMINAL] = {
    "./data-kelmor/howto_demo/replay_demo1.log",
    "./data-kelmor/howto_demo/replay_demo2.log",
    "./data-kelmor/howto_demo/replay_demo3.log",
    "./data-kelmor/howto_demo/replay_demo4.log",
};

// Clamps the enemy count read from a log before it reaches clGameIo: a log saying 25 gives 20, and
// one saying -3 gives 0.
const int ENEMY_CAR_MAX = 20;

bool startPlayback(int hframe_max, int hstage)
{
    clGameIo& io = clGameIo::getInstance();
    bool unison = io.getTwoPlayerSubMode() == SUBMODE_2P_UNISON_MODE;
    // The run recorded in the last race plays again, unless two players
    // steered it together: that one is not shown, the stage's demo is.
    if (s_pGameReplayData == nullptr || unison) {
        s_pGameReplayData.reset(new clCarDriveLog2());
        if (unison) {
            // A unison log is replaced, and the game is set back to one player with play member 1
            // before the demo is shown.
            io.setTwoPlayerSubMode(SUBMODE_2P_NO);
            io.setPlayMember(1);
        }
        s_pGameReplayData->InitLog(GAME_MODE_SINGLE, STAGE_ID_JUNGLE_MOUNTAIN, CAR_ID_Q1_A, 0, 0, hframe_max);
        // On a failed load the fresh log is dropped, so the next playback tries the file again.
        if (!s_pGameReplayData->LoadLogFile(clCarDriveLog2::VERSION, GameReplayDemoFile(hstage))) {
            s_pGameReplayData.reset();
            return false;
        }
    }
    const clCarDriveLog2& log = *s_pGameReplayData;
    // These settings come from the log in both the reused and the loaded case, so the race is
    // built like the recorded one.
    io.setGameMode(static_cast<emGameMode>(log.m_iGameModeId));
    io.setStageId(static_cast<emStageId>(log.m_iStageId));
    io.setCarId(io.getActiveMachineId(), static_cast<emCarId>(log.m_iCarId));
    io.setOtherCarMember(std::min(ENEMY_CAR_MAX, std::max(0, log.m_iEnemyCarNum)));
    return true;
}

bool startRecording(int hframe_max)
{
    const clGameIo& io = clGameIo::getInstance();
    // Every recording starts a new log and discards any held one, including one loaded for
    // playback.
    s_pGameReplayData.reset(new clCarDriveLog2());
    clCarDriveLog2& log = *s_pGameReplayData;
    log.InitLog(io.getGameMode(), io.getStageId(), io.getCarId(io.getActiveMachineId()), io.getOtherCarMember(), 0,
                hframe_max);
    // Room for the longest race whatever the caller asked.
    return log.startSaveLog(clCarDriveLog2::VERSION, log.m_iGameModeId, log.m_iStageId, log.m_iCarId,
                            log.m_iEnemyCarNum, 0, REPLAY_REC_FRAME_MAX);
}

}  // namespace

const char* GameReplayDemoFile(int hstage)
{
    // A stage id inside the range indexes the table directly; anything else, such as -1, gives the
    // first entry.
    return s_strReplayLogFileName[hstage >= STAGE_ID_TOP && hstage <= STAGE_ID_END ? hstage : 0];
}

bool GameReplayInit(EnGAME_REPLAY_MODE hmode, int hframe_max, int hstage)
{
    s_bReplayFlag = hmode == enGAME_REPLAY_MODE_PLAY;
    s_bReplayRecFlag = hmode == enGAME_REPLAY_MODE_REC;
    s_iReplayFrame = 0;
    // hframe_max caps playback even when the log holds more frames.
    s_iReplayFrameMax = hframe_max;
    if (s_bReplayFlag) {
        return startPlayback(hframe_max, hstage);
    }
    if (s_bReplayRecFlag) {
        return startRecording(hframe_max);
    }
    return true;
}

void GameReplayFinal()
{
    s_pGameReplayData.reset();
    s_bReplayFlag = false;
    s_bReplayRecFlag = false;
}

bool IsGameReplay() { return s_bReplayFlag; }

bool IsGameReplayRec() { return s_bReplayRecFlag; }

bool IsGameReplayEnd()
{
    if (!s_bReplayFlag) {
        return false;
    }
    const clCarDriveLog2* log = s_pGameReplayData.get();
    // With a cap of 2100 and a log of 1800 frames, this reports the end once 1800 frames have been
    // read.
    return log == nullptr || s_iReplayFrame >= s_iReplayFrameMax || log->getHeader() == nullptr ||
           s_iReplayFrame >= static_cast<int>(log->getFrame());
}

// Measured against the cap only, not against the log's frame count.
int getReplayRestFrame() { return s_bReplayFlag ? s_iReplayFrameMax - s_iReplayFrame : 0; }

bool GameReplayReadFrame(stDriveLogFrameData_& hrecord, bool hadvance)
{
    const clCarDriveLog2* log = s_pGameReplayData.get();
    // The counter does not move on this path.
    if (log == nullptr || !s_bReplayFlag || s_iReplayFrame >= static_cast<int>(log->getFrame())) {
        return false;
    }
    if (!log->ReadLog(static_cast<unsigned>(s_iReplayFrame), &hrecord)) {
        // A damaged record: the race keeps this frame's live inputs, and the
        // replay moves on.
        if (hadvance) {
            ++s_iReplayFrame;
        }
        return false;
    }
    // With hadvance false, the caller can read the same frame again on the next call.
    if (hadvance) {
        ++s_iReplayFrame;
    }
    return true;
}

bool GameReplayWriteFrame(stDriveLogFrameData_& hrecord)
{
    if (s_pGameReplayData == nullptr || !s_bReplayRecFlag) {
        return false;
    }
    return s_pGameReplayData->updateSaveLog(hrecord);
}

const clCarDriveLog2* GameReplayLog() { return s_pGameReplayData.get(); }

emSeqId SeqRacePlayDemo(EnHOWTO_SEQ) { return SEQ_ID_EXIT; }

emSeqId SeqRacePlayDemoDebug(EnHOWTO_SEQ) { return SEQ_ID_EXIT; }

}  // namespace nsGameReplay
