#pragma once

// What the seat's board pages read besides the seat device: whether the boot
// initialised the seat (its marker under the path root), whether cabinet
// motion is switched off in the backup image, and whether the seat
// controller answers with a version.
class clKelmorSheetDevice;

// The seat device, null without one.
clKelmorSheetDevice* TestModeSeat();
bool SeatBoardInitialised();
bool SeatMotionOff();
bool SeatBoardAnswers(unsigned char* hmajor, unsigned char* hminor);
