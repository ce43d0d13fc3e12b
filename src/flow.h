#pragma once

#include "service/seqs.h"

// The menu chain of one play: makes the menu core, lamps and wheel power,
// runs the wait entry and the selects by the ids they return and deletes
// them again. Returns the race id the stage select asked for, or the id
// another part asked for first.
// hafter_continue: a continued play goes straight to the stage select.
emSeqId SeqFlowMenu(bool henter_game, bool hafter_continue = false);

// For a race id: the tips and loading screens, then its race sequence;
// other ids are returned as they are.
emSeqId SeqFlowRace(emSeqId hrace);

// After a race: the continue, then on a yes the menus from the stage select
// and the next race, until the player declines and the game over has run.
// Returns SEQ_ID_EXIT then, or the id that leaves the game (test mode, an
// error).
emSeqId SeqFlowClosePlay(emSeqId hrace_result);

// Until the attract loop exists: the title, and from a started game the menu
// chain and its race, over and over until an id that leaves the game (test
// mode, an error). hplays counts the plays started; 0 runs on without end.
emSeqId SeqFlowTitleToRace(int hplays);
