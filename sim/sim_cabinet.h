#pragma once

// The simulated cabinet as a development run wires it: the I/O board behind
// the baseboard stand-in, the wheels and the seat on their serial lines. It
// stops at the process's end, after shut-down has let go of the devices and
// before the statics its threads read go.
// hpad_feed: the first board follows the keyboard pad.
void SimCabinetStart(bool hpad_feed);
