#pragma once

#include "carcore/mmath.h"
#include "kelmor/car/car_drive_log.h"
#include "base/game_def-kelmor.h"
#include "netbox/client_receiver.h"

// Small rules of the race frame, kept apart so they can be checked alone.
namespace nsRaceRule {
// Counts the countdown falls per frame at hfps logic frames a second; never 0.
int countStep(int hfps);
// The first value of the accelerator-voice countdown.
int accelVoiceWait(int hfps);
// The mirror start animation at countdown hcnt: rate and flip state.
void mirrorStart(int hcnt, float* hrate, bool* hflip);
// Two members' steering, accelerator and brake merged into one car's input.
float unisonSteer(float hsteer0, float hsteer1, bool hmirror_flip);
float unisonPedal(float hpedal0, float hpedal1);
// The finish speed handed to the referee.
int finishSpeed(float hspeed_kmh, bool hgoal);
// The car id of computer car hi (0 upward): the other cars in order, then
// the first again.
nsKelmorGameDef::emCarId computerCarId(int hi);
// The car of linked cabinet hslot: its own choice when it is in this
// cabinet's match room, else one derived from the own car.
nsKelmorGameDef::emCarId versusCarId(int hslot, int hown_car, bool hin_room, int hroom_car);
// One frame's step of the ghost's opacity.
float ghostAlpha(float halpha, bool hrise);
// A linked cabinet's sample made safe to drive a car with: false (and the
// car keeps its last input) when a value is not finite or out of range.
bool checkLinkedSample(const sPostureBuffer& hsample);
// A car's posture from its angles (rotX, rotY, rotZ, applied Y, Z, X) and
// position, as samples and logs carry them.
clMatrix postureOf(float hrx, float hry, float hrz, float hx, float hy, float hz);
// A drive-log frame's inputs held to their ranges; false when not finite.
bool clampLogFrame(stDriveLogFrameData_* hframe);
}  // namespace nsRaceRule
