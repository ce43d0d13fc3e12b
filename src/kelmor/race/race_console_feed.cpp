// The HUD feed, until the race console is built: nothing to feed.
#include "kelmor/race/race.h"

void clRace::updateConsole() {}
