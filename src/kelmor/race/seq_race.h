#pragma once

#include "base/game_def-kelmor.h"
#include "base/seqs.h"

class clRace;

// The race sequences: each prepares what its mode needs, runs one race on a
// fiber through the frame loop and returns the sequence id the race left.
emSeqId SeqSingleRace();
emSeqId SeqTimeAttackRace();
emSeqId SeqVersusRace();
emSeqId SeqReplayDemoRace(nsKelmorGameDef::emStageId hstage);
// Builds the start-up automatic drive's race without running it; null when no
// fiber slot is free.
clRace* SeqAutoDrive();
void SeqAfterAutoDrive();
