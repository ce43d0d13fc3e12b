#pragma once

#include "base/game_def-kelmor.h"
#include "base/seqs.h"

// The game's flow: which sequence runs after which, and what each change of
// sequence does to the seat, the music, the lamps, the bookkeeping and the
// backup. Every level returns SEQ_ID_TEST_MODE as soon as a sequence asks
// for the operator test mode.

// The operator test mode, or the flow until it asks for the test mode;
// always 0.
int SeqMain(bool htest_mode);
// Attract loop, menus, race, ending, continue and game over, round and round;
// returns only SEQ_ID_TEST_MODE.
int SeqFlowMaster();
// The attract cycle, kept in step with linked cabinets; returns the id that
// leaves it (a game or entry start, or the test mode). hgameflag: start on
// the rating screen.
int SeqFlowTitleLoop(bool hgameflag);
// The menu chain entered by hseq_id; returns a race id, SEQ_ID_TITLE or
// SEQ_ID_TEST_MODE.
int SeqFlowMenu(int hseq_id);

// Parks the motion seat at its rest position and waits (bounded) until it is
// there or the seat reports a fault. Nothing without a seat device.
void ParkSeat();

// The application's exit hook: the Escape key of a development run calls it
// before the program ends.
void UserSmpGlxExit();

// The sequences the flow calls, replaceable as one table so the flow's
// decisions can be checked against stand-in screens.
struct stFlowSequences {
    emSeqId (*test_mode)();
    emSeqId (*warning)();
    emSeqId (*logo)();
    emSeqId (*title)(emSeqId hid, bool hafter_attract);
    emSeqId (*rating)();
    emSeqId (*advertise_movie)();
    emSeqId (*replay_demo)(nsKelmorGameDef::emStageId hstage);
    emSeqId (*ranking)(nsKelmorGameDef::emStageId hstage);
    emSeqId (*wait_entry)(bool henter_game);
    emSeqId (*players_select)();
    emSeqId (*mode_select)();
    emSeqId (*mode_select_2p)();
    emSeqId (*car_select)();
    emSeqId (*stage_select)();
    emSeqId (*cancel_versus)();
    emSeqId (*all_tips)();
    emSeqId (*loading)();
    emSeqId (*single_race)();
    emSeqId (*time_attack_race)();
    emSeqId (*versus_race)();
    emSeqId (*ending)();
    emSeqId (*continue_single)();
    emSeqId (*continue_versus)();
    emSeqId (*game_over)();
    emSeqId (*disconnect_network)();
};
// The game's own sequences.
const stFlowSequences& FlowGameSequences();
// Test seam: the table the flow calls from now on (null: the game's own).
void FlowSetSequences(const stFlowSequences* hseqs);
// Test seam: the stage of the next attract replay demo and ranking, -1 before
// the first attract loop.
int FlowAttractStage();
void FlowResetAttractStage();
// Test seam: the clock the seat's parking waits on (null: the system's).
class clClock;
void FlowSetClock(clClock* hclock);
