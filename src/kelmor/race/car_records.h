#pragma once

#include "carcore/mmath.h"
#include "carcore/vector3f.h"
#include "base/game_def-kelmor.h"

// What the cars' search radars and fans read of the other cars: the
// referee's record of a car slot, through the race service. False, with
// nothing written, for a slot out of range or not in use, or with no race.
bool carRecordPosition(nsKelmorGameDef::emPlayerId hid, nsSystem::nsMath::clVector3f* hpos);
bool carRecordPosture(nsKelmorGameDef::emPlayerId hid, clMatrix* hposture);
// A car writes where it is, how it stands and how it moves; nothing with no
// race.
void carRecordWrite(nsKelmorGameDef::emPlayerId hid, const clVector3& hpos, const clMatrix& hposture,
                    const clVector3& hforce);
// A car's force; zero for a slot not in use, which stands still.
clVector3 carRecordForce(nsKelmorGameDef::emPlayerId hid);

// The course direction ahead of a position: the normal of the route plane
// ahead. False where no route plane lies ahead (or no route is loaded).
bool courseDirectionAhead(const clVector3& hpos, clVector3* hdir);
