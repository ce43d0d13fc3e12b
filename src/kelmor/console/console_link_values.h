#pragma once

#include "carcore/mmath.h"
#include "kelmor/race/game_rule.h"
#include "nn/nntypes.h"

#include <cstring>
#include <type_traits>

class clInputInterface;

// The link values and devices the HUD parts read, checked where they enter:
// cabinet colours, car ids and wins come from the link, and a cabinet may
// lack a second wheel. Each bad value is reported once.

// The cabinet colour of cabinet slot 0..3 (0..3), or -1 when the slot or its
// colour is out of range.
int ConsoleCabinetColor(int hcabinet);
// The player car of cabinet slot 0..3 as an index 0..5; a car id outside
// 0..5 counts as 0.
int ConsoleCarIndex(int hcabinet);
// The referee's work of car slot 0..23, or null outside that range or when
// there is no referee.
const clGameRule::clCarWork* ConsoleCarWork(int hplayer_id);
// Input device hindex, or null when the device list or the device is
// missing: callers read wheel 0 and no switch.
clInputInterface* ConsoleInput(int hindex);
// Mirror view: the mirror mode and its start flip both set.
bool ConsoleMirrorView();
bool ConsoleMirrorMode();
// Reports a bad value once per key for the run.
void ConsoleReportOnce(const char* hkey, const char* hmessage, int hvalue);
// The batcher given, or the shared one of the graphics frame when none.
class clSpriteManager;
clSpriteManager* ConsoleSpriteManager(clSpriteManager* hsprite_manager);
// A posture that faces the camera: scale s (x scale -s when mirrored), the
// camera matrix's rotation turned back, placed at (x, y, z).
NNS_MATRIX ConsoleFacingPosture(const NNS_MATRIX& hcamera, float hscale, bool hmirrored, float hx, float hy,
                                float hz);

// An enumeration field as its integer: a link or a damaged state may have
// stored a value that is no enumerator, which must not be loaded as one.
template <class E>
int ConsoleRawValue(const E& hvalue)
{
    std::underlying_type_t<E> v;
    std::memcpy(&v, &hvalue, sizeof v);
    return int(v);
}
