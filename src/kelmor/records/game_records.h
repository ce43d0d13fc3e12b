#pragma once

#include "base/clock.h"

// The records singletons in start-up's order: the backup image (unless one
// exists), the bookkeeping, the ranking memory, the monthly team-ranking
// reset by hclock's local date, and the two ranking grades. False when a
// step failed; what was made stays for RecordsDestroy.
bool RecordsCreate(clClock& hclock = clClock::system());
// Shut-down's order: bookkeeping, team-work and time-attack grades, ranking
// memory, backup. Nothing is written.
void RecordsDestroy();
